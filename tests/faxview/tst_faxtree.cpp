/*
 * Feeds hand-written newrecords lines, queue counts and receipts to a session's fax list and
 * checks the rows, bookmarks, statuses and texts that come out. One server and one site-user
 * session serve the whole class, so the list's state passes from test to test; the list builder
 * therefore empties the list before it parses. The tests on blinded fields have the server answer
 * with altered records instead, then read the stored page's copy from a row listed at its keys.
 * Two of them repeat the read in a monitor session with wider rights, so a copy emptied for
 * everyone does not pass.
 */
#include "BlindedReply.h"
#include "CutLines.h"
#include "FaxFixture.h"
#include "ShiftedLines.h"

#include "model/Record.h"

#include <QSignalSpy>

// The fax page list on its own: the lines of the newrecords reply, the
// order of its rows, the row statuses and the queue count.
class FaxTreeListTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Opened once in initTestCase and shared from then on: a test that changes the tree's flags or
    // sort order has to put them back.
    std::unique_ptr<FaxSession> s;

    // Replaces the list by these lines, joined without a newline after the last. Emptying the tree
    // first makes faxItem(0) a row of this call. The stream reads a local string, so parsing has
    // to be finished when this returns.
    void build(const QStringList &lines)
    {
        s->tree->deleteAllFax();
        QString text = lines.join(QLatin1Char('\n'));
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
    }

    // The stored page 0916/0001002 (PID 1001/1/2) listed alone in the
    // session's tree, and read beside a new page at its keys: `r` the stored
    // page's copy.
    static void readStoredCopy(FaxSession &f, const Record *&r)
    {
        // A failed QVERIFY here returns from this helper only, not from the test, and can leave
        // `r` null. Callers must test currentTestFailed() before they use `r`.
        f.tree->deleteAllFax();
        QString text = QStringLiteral("0|0|0916/0001002|254|2|1|1001|");
        QTextStream stream(&text);
        f.tree->buildFaxList(stream);
        FaxTreeItem *item = f.tree->faxItem(0);
        QVERIFY(item);
        QVERIFY(f.tree->requestRecord(item, true));
        // The copy is reached through the row, so callers finish with it before they list anything
        // else in the same tree.
        r = item->getSecondary();
        QVERIFY(r);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<FaxSession>();
        // The site user sees plates 1 to 3 only.
        QVERIFY(s->open(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
    }

    void cleanup() { server.clearFaults(); }

    // The stored page read beside a new page at its keys keeps nothing of
    // its blinded fields for the site user, who has no right to them,
    // whatever the reply carries: no query, reason, value or missing-value
    // code of the masked weight or the hidden systolic pressure.
    void theStoredPageBesideANewOneKeepsNoBlindedNotes()
    {
        const QList<unsigned int> blinded = ost::blindedVitals(*s->study);
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        // The altered body is bound to the keys 1001/1/2, the same ones the line below lists:
        // plate 2, visit 1, patient 1001.
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        build({ QStringLiteral("0|0|0916/0001002|254|2|1|1001|") });
        FaxTreeItem *item = s->tree->faxItem(0);
        QVERIFY(item);
        QVERIFY(s->tree->requestRecord(item, true));
        server.clearFaults();
        const Record *r = item->getSecondary();
        QVERIFY(r);
        // Shows that the reply was really read into the copy: an empty record would pass all the
        // checks on blinded fields below.
        QCOMPARE(r->getPatientID(), 1001LL);
        for (unsigned int index : blinded) {
            QCOMPARE(r->getQcList(index).size(), 0);
            QVERIFY(!r->getRSN(index, true));
            QCOMPARE(r->getField(index), QString());
        }
    }

    // The same stored page as the server sends it cut short after any of
    // its fields, or longer than its plate: the site user's copy holds
    // nothing blinded and no stamp where the line does not reach the
    // plate's place for it; the monitor's holds every value of the line.
    void aCutStoredPageBesideANewOneKeepsNothingBlinded_data() { ost::cutline::addRows(6); }

    void aCutStoredPageBesideANewOneKeepsNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        // A session of its own for each data row, with its own tree, so that the monitor's rights
        // and list never mix with the site user's.
        FaxSession monitor;
        QVERIFY(monitor.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        for (FaxSession *f : { s.get(), &monitor }) {
            const Record *r = nullptr;
            readStoredCopy(*f, r);
            // Stops before `r` is dereferenced, since a failure inside the helper does not end
            // this function.
            if (QTest::currentTestFailed())
                return;
            // The last argument says whose copy is judged: true for the monitor, who is to hold
            // the blinded values too.
            const QStringList amiss = ost::cutline::amissIn(*r, last, f == &monitor);
            QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(QStringLiteral("; "))));
        }
    }

    // The same stored page as the server sends its lines shifted (one field
    // long, one short, a field added after the visit date, the visit date
    // missing, under plate 501's keys, a lost page's status with fields past
    // the plate, its notes shifted): the site user's copy holds no masked
    // weight (300), hidden pressure (163) or note text; the monitor's holds
    // the whole page's.
    void aShiftedStoredPageKeepsNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedStoredPageKeepsNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        // The qualified name is the enumeration of line shapes, not the model's Record class used
        // for `r` below. Test data carries both enumerations as plain int columns, so they are
        // cast back here.
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        FaxSession monitor;
        QVERIFY(monitor.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        for (FaxSession *f : { s.get(), &monitor }) {
            const Record *r = nullptr;
            readStoredCopy(*f, r);
            if (QTest::currentTestFailed())
                return;
            const QString held = ost::shifted::heldBy(*r);
            const QStringList shown = ost::shifted::blindedIn(held);
            // The site user's copy must be free of blinded values in every shape. The monitor's is
            // judged only when record and notes are both whole, where all six searched items must
            // be found; this shows that the search itself can find them.
            if (f != &monitor)
                QVERIFY2(shown.isEmpty(), qPrintable(held));
            else if (shape == ost::shifted::Record::Whole && ost::shifted::Notes(notes) == ost::shifted::Notes::Whole)
                QVERIFY2(shown.size() == 6, qPrintable(held));
        }
    }

    // A line gives name, study, plate, visit and patient from its third place on, while `rows`
    // lists name, patient, visit and plate. So "0916/0001002|254|2|1|1001" is expected as
    // "0916/0001002|1001|1|2".
    void newPageLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The shortest line accepted here: it ends after the plate, and its row has an empty
        // patient and visit.
        QTest::newRow("five bars") << QStringList { "0|0|0916/0001001|254|2|" } << QStringList { "0916/0001001|||2" }
                                   << 0 << "0916/0001001"
                                   << "0916/0001001";
        QTest::newRow("three bars") << QStringList { "0|0|0916/0001001|254" } << QStringList {} << 0 << ""
                                    << "";
        // Such lines are dropped altogether: they give no row, do not count as hidden and leave
        // both bookmarks empty.
        QTest::newRow("plate 0 and empty plate")
            << QStringList { "0|0|0916/0001001|254|0|1|1001|", "0|0|0916/0001002|254||1|1001|" } << QStringList {} << 0
            << ""
            << "";
        // Leading zeros go from the shown keys: visit 007 becomes 7 and patient 01001 becomes
        // 1001.
        QTest::newRow("keys as numbers") << QStringList { "0|0|0916/0001001|254|1|007|01001|ABC|" }
                                         << QStringList { "0916/0001001|1001|7|1" } << 0 << "0916/0001001"
                                         << "0916/0001001";
        // Plate 12 is outside the site user's plates. Its line gives no row but is counted, and it
        // still sets the first bookmark, so the bookmarks span what the server sent and not just
        // what is shown.
        QTest::newRow("hidden plate") << QStringList { "0|0|0916/0001001|254|12|1|1001|",
            "0|0|0916/0001002|254|2|1|1001|" }
                                      << QStringList { "0916/0001002|1001|1|2" } << 1 << "0916/0001001"
                                      << "0916/0001002";
        QTest::newRow("all hidden") << QStringList { "0|0|0916/0001001|254|12|1|1001|",
            "0|0|0916/0002001|254|12|1|1001|" }
                                    << QStringList {} << 2 << "0916/0001001"
                                    << "0916/0002001";
        // The first line of a name wins, even when the second has other keys; the repeat is not
        // counted as hidden.
        QTest::newRow("repeated name") << QStringList { "0|0|0916/0001001|254|1|0|1001|",
            "0|0|0916/0001001|254|2|1|1002|" }
                                       << QStringList { "0916/0001001|1001|0|1" } << 0 << "0916/0001001"
                                       << "0916/0001001";
    }

    void newPageLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, rows);
        QFETCH(int, hidden);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Cleared because the tree is shared and rows such as "three bars" expect both names to
        // stay empty.
        s->tree->firstFaxName.clear();
        s->tree->lastFaxName.clear();
        build(lines);
        QStringList shown;
        for (int i = 0; i < s->tree->faxCount(); ++i) {
            FaxTreeItem *item = s->tree->faxItem(i);
            shown << QStringList { item->text(0), item->text(1), item->text(2), item->text(3) }.join(QLatin1Char('|'));
            QCOMPARE(item->getFaxStatus(), int(FAX_NEW));
            QVERIFY(item->getRecord() && item->getRecord()->isNew);
        }
        QCOMPARE(shown, rows);
        QCOMPARE(s->tree->hiddenCount, hidden);
        QCOMPARE(s->tree->firstFaxName, first);
        QCOMPARE(s->tree->lastFaxName, last);
    }

    void recognisedValuesFillTheRecord()
    {
        build({ "0|0|2612/0015001|254|1|0|1002|DEF|01/01/1980|1|1|10:05|" });
        QCOMPARE(s->tree->faxCount(), 1);
        Record *r = s->tree->faxItem(0)->getRecord();
        // Plate 1: seven fields, eight more for the keys and stamps.
        QCOMPARE(r->count(), 15);
        // Position 0 reads 3 although the line starts with 0. From the image name at 2 to the time
        // at 11, a value's place in the line is its place in the record; the line ends there, so
        // 12 is empty.
        QCOMPARE(r->getField(0u), QStringLiteral("3"));
        QCOMPARE(r->getField(1u), QStringLiteral("0"));
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0015001"));
        QCOMPARE(r->getField(7u), QStringLiteral("DEF"));
        QCOMPARE(r->getField(11u), QStringLiteral("10:05"));
        QVERIFY(r->getField(12u).isEmpty());
    }

    // With forwardSet off the lines arrive newest first, so the last line read gives the first
    // bookmark and the first line the last one.
    void backwardsSetSwapsItsBookmarks()
    {
        s->tree->forwardSet = false;
        build({ "0|0|0916/0001002|254|1|0|1001|", "0|0|0916/0001001|254|1|0|1002|" });
        QCOMPARE(s->tree->firstFaxName, QStringLiteral("0916/0001001"));
        QCOMPARE(s->tree->lastFaxName, QStringLiteral("0916/0001002"));
        // Planted values that must be overwritten, even by a list whose single page is hidden.
        s->tree->firstFaxName = QStringLiteral("a");
        s->tree->lastFaxName = QStringLiteral("b");
        build({ "0|0|0916/0001001|254|12|0|1001|" });
        QCOMPARE(s->tree->firstFaxName, QStringLiteral("0916/0001001"));
        QCOMPARE(s->tree->lastFaxName, QStringLiteral("0916/0001001"));
        // Put back for the tests that follow, which share this tree.
        s->tree->forwardSet = true;
    }

    // The name's two-digit year becomes the first such year not before startYear. From 2009, year
    // 09 gives 2009, but 08 has already passed and gives 2108; from 1995, year 04 gives 2004.
    void yearKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("startYear");
        QTest::addColumn<QString>("key");
        QTest::newRow("1990, year 99") << "9901/0001001" << 1990 << "199901/0001001";
        QTest::newRow("1990, year 00") << "0001/0001001" << 1990 << "200001/0001001";
        QTest::newRow("2005, year 09") << "0916/0001001" << 2005 << "200916/0001001";
        QTest::newRow("2005, year 05") << "0516/0001001" << 2005 << "200516/0001001";
        QTest::newRow("2009, year 08") << "0816/0001001" << 2009 << "210816/0001001";
        QTest::newRow("2009, year 09") << "0916/0001001" << 2009 << "200916/0001001";
        QTest::newRow("1995, year 04") << "0416/0001001" << 1995 << "200416/0001001";
        // A name starting with 0000 is not put in a century: its key starts with 000000, not with
        // the 2100 that year 00 would give from 2005, so it sorts before the dated names.
        QTest::newRow("raw name") << "0000/0000001" << 2005 << "000000/0000001";
    }

    void yearKey()
    {
        QFETCH(QString, name);
        QFETCH(int, startYear);
        QFETCH(QString, key);
        QCOMPARE(FaxTree::name4(name, startYear), key);
    }

    void descendingFaxNameKeepsPagesInOrder()
    {
        build({ "0|0|0916/0001001|254|1|0|1001|", "0|0|0917/0000001|254|1|0|1002|", "0|0|0916/0001002|254|2|1|1001|" });
        QCOMPARE(s->tree->faxCount(), 3);
        // Inserted in fax-name order.
        QCOMPARE(FaxTree::getFaxName(s->tree->faxItem(0)), QStringLiteral("0916/0001001"));
        // Makes 0916/0001001 the working page while it is in the first row. The spy is created
        // afterwards, so it records only what the sorting sends.
        s->tree->slotAboutToChange(s->tree->faxItem(0));
        QSignalSpy message(s->tree.get(), &FaxTree::TaskMessage);
        s->tree->sortColumnChanged(0);
        // A click on the header may flip the order left by earlier use, so a second one is made if
        // the first did not end in descending order.
        if (s->tree->sortOrder() != Qt::DescendingOrder)
            s->tree->sortColumnChanged(0);
        QCOMPARE(s->tree->sortOrder(), Qt::DescendingOrder);
        QStringList order;
        for (int i = 0; i < 3; ++i)
            order << FaxTree::getFaxName(s->tree->faxItem(i));
        // Only the faxes are reversed: 0917 comes before 0916, while pages 001 and 002 of fax
        // 0916/0001 keep their reading order.
        QCOMPARE(order, QStringList({ "0917/0000001", "0916/0001001", "0916/0001002" }));
        QVERIFY(!message.isEmpty());
        // The working page moved from the first row to the second, and the position message has to
        // follow it.
        QCOMPARE(message.last().at(0).toString(), QStringLiteral("2 of 3"));
    }

    void idColumnSortsAsNumbers()
    {
        build({ "0|0|0916/0001001|254|1|0|10|", "0|0|0916/0001002|254|1|0|9|" });
        // Compared as text, "10" would come before "9".
        s->tree->sortItems(FaxTreeItem::ColId, Qt::AscendingOrder);
        QCOMPARE(s->tree->faxItem(0)->text(FaxTreeItem::ColId), QStringLiteral("9"));
        // Back to ascending names, because the next test takes row 0 to be 0916/0001001.
        s->tree->sortItems(FaxTreeItem::ColName, Qt::AscendingOrder);
    }

    void statusesAndKeyBackups()
    {
        build({ "0|0|0916/0001001|254|1|0|1001|ABC|", "0|0|0916/0001002|254|1|0|1001|" });
        FaxTreeItem *item = s->tree->faxItem(0);
        QCOMPARE(item->getFaxStatus(), 0);
        QVERIFY(item->text(FaxTreeItem::ColStatus).isEmpty());
        // 9 is not accepted as a status, so the row stays new.
        item->setFaxStatus(9, true);
        QCOMPARE(item->getFaxStatus(), 0);
        // The backup keeps the text as given: after the restore the column shows 1001, while the
        // record's patient field holds "01001" with its zero.
        item->backupKeys(QStringLiteral("01001"), QStringLiteral("0"), QStringLiteral("1"));
        item->setText(FaxTreeItem::ColId, QStringLiteral("2002"));
        item->restoreKeys();
        QCOMPARE(item->text(FaxTreeItem::ColId), QStringLiteral("1001"));
        QCOMPARE(item->getRecord()->getField(6u), QStringLiteral("01001"));

        item->setFaxStatus(FAX_FINAL, true);
        // Discarding empties the data, here the ABC at position 7, and leaves a new record, but
        // the row's status stays as it was set.
        item->initOnDiscard();
        QCOMPARE(item->getFaxStatus(), int(FAX_FINAL));
        QCOMPARE(item->getRecord()->getField(0u), QStringLiteral("3"));
        QVERIFY(item->getRecord()->getField(7u).isEmpty());
        QVERIFY(item->getRecord()->isNew);

        // A review's key change without another row at the keys.
        s->tree->updateFaxStatus(QStringLiteral("0916/0001002"), 1001, 0, 1, false);
        QCOMPARE(s->tree->faxItem(1)->getFaxStatus(), int(FAX_FINAL));
        // No listed page has this name, so there is no row to update.
        s->tree->updateFaxStatus(QStringLiteral("0916/0009999"), 5, 5, 5, true);
        item->setFaxStatus(FAX_NEW, true);
        s->tree->updateFaxStatus(QStringLiteral("0916/0001002"), 3001, 1, 3, false);
        QCOMPARE(s->tree->faxItem(1)->getFaxStatus(), int(FAX_INCOMPLETE));
    }

    void queueCount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("inUse");
        // The total adds both lines, 12 + 3 = 15, and the locked pages are also counted alone.
        QTest::newRow("both") << "unlocked 12\nlocked 3\n" << 15 << 3;
        QTest::newRow("neither") << "pages 4\n" << 0 << 0;
        QTest::newRow("keyword case") << "Unlocked 12\nLOCKED 3\n" << 0 << 0;
        // A repeated keyword replaces the earlier number: 2 is expected, not 3.
        QTest::newRow("later line wins") << "unlocked 1\nunlocked 2\n" << 2 << 0;
    }

    void queueCount()
    {
        QFETCH(QString, body);
        QFETCH(int, total);
        QFETCH(int, inUse);
        // Zeroed because "neither" expects 0 and must not be judged by the counts of the row
        // before it.
        s->tree->newPageCount = s->tree->pagesInUse = 0;
        QTextStream stream(&body);
        s->tree->buildNewRecordCount(stream);
        QCOMPARE(s->tree->newPageCount, total);
        QCOMPARE(s->tree->pagesInUse, inUse);
    }

    void queueCountFromTheServer()
    {
        // In a full run the last queueCount row leaves newPageCount at 2, so the 0 below has to
        // come from this request.
        QVERIFY(s->tree->requestNewRecordCount());
        // The site user's roles open no Faxes tab, so the queue lists it no
        // page, and its count tells it of none either (the Faxes tab's own
        // users count the queue in FaxViewTest).
        QCOMPARE(s->tree->newPageCount, 0);
        QCOMPARE(s->tree->pagesInUse, 0);
    }

    // Only the last line of a receipt counts, empty or not.
    void receiptContext_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("context");
        const QString failed = QStringLiteral("Unable to determine context for this page.");
        const QString filled = QStringLiteral("<b>Fax Name:</b> 2612/0016003<br><b>Page:</b> 3 of 4<br><b>Sender "
                                              "ID:</b> 555-0101<br><b>Received On:</b> 26/12/06 11:00:00");
        // The sender, the time and the number of pages come from the receipt. Page 3 comes from
        // the fax name, whose last three digits are 003.
        QTest::newRow("one line") << QStringLiteral("555-0101|26/12/06 11:00:00|4|\n") << filled;
        QTest::newRow("the second of two") << QStringLiteral("x|y|9|\n555-0101|26/12/06 11:00:00|4|") << filled;
        QTest::newRow("quotes removed") << QStringLiteral("\"555-0101\"|26/12/06 11:00:00|4") << filled;
        // One newline at the end closes the last line, as in the first row; a second one adds an
        // empty line, which then is the one that counts.
        QTest::newRow("an empty last line") << QStringLiteral("555-0101|26/12/06 11:00:00|4|\n\n") << failed;
        // Without the third field there is no page total, and the whole receipt is refused.
        QTest::newRow("two fields") << QStringLiteral("555-0101|26/12/06 11:00:00") << failed;
    }
    void receiptContext()
    {
        QFETCH(QString, reply);
        QFETCH(QString, context);
        build({ QStringLiteral("0|0|2612/0016003|254|2|1|2001|10/12/2026|||2|0|") });
        QCOMPARE(s->tree->faxCount(), 1);
        // The text that the failing rows expect to find after the call.
        s->tree->contextText = QStringLiteral("Unable to determine context for this page.");
        QTextStream stream(&reply);
        s->tree->buildContext(stream, s->tree->faxItem(0));
        QCOMPARE(s->tree->contextText, context);
    }

    void taskNamesAreTakenWhole()
    {
        // Counted from 0, item 9 is the level (2), items 11 to 15 are the settings returned as
        // "1|25|1|0|3" after the "a", and item 16 holds the visits, 1-2.
        const QStringList task = QString("AE-2|Adverse events|Enter them|||||||2|1|1|25|1|0|3|1-2").split('|');
        const QString summary = FaxTree::taskSummaryText(task, QStringLiteral("AE-2 - Adverse events"));
        QVERIFY(summary.startsWith(QStringLiteral("Task:\n  AE-2 - Adverse events\n\n")));
        QVERIFY(summary.contains(QStringLiteral("level=2, edit check=true\n  by fax:\n   age=newest to oldest")));
        QCOMPARE(FaxTree::taskSettings(task), QStringLiteral("a|1|25|1|0|3"));
        QStringList byKeys = task;
        // Item 14 chooses the order: 0 is described as "by fax", 2 as "keys" with the visits of
        // item 16. With item 15 empty, the age heading is still written.
        byKeys[14] = QStringLiteral("2");
        byKeys[15].clear();
        // The picker's entry names its task by the text before " - ".
        s->tree->slotFaxTaskSelected(QStringLiteral("AE-2 - Adverse events"));
        QCOMPARE(s->tree->faxTaskName, QStringLiteral("AE-2"));
        // receiptContext leaves a page listed when the whole class runs; choosing a task must not
        // keep it.
        QCOMPARE(s->tree->faxCount(), 0);
        QVERIFY(FaxTree::taskSummaryText(byKeys, QStringLiteral("AE-2"))
                    .contains(QStringLiteral("keys:\n   visits=1-2\n   age=")));
    }
};
OST_TEST(FaxTreeListTest)

#include "tst_faxtree.moc"
