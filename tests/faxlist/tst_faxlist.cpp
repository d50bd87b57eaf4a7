/*
 * Drives the new-page list and the table built on it against a real server process, with test
 * sessions logged in to the demo study. One test class feeds hand-written reply lines and
 * hand-made events to a single FaxDataList shared by its tests, so each test first rebuilds or
 * clears that list and sets the direction it relies on. The other builds a fresh FaxTable on
 * session a for most tests, while session b claims and releases pages through its own list to show
 * what the server really holds. Claims live on the server and outlast a test, so a test that takes
 * pages has to see them released before the next one starts. Error dialogs go through ModalSeam,
 * where an answer still pending means that no dialog was opened.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "fax/FaxDataList.h"
#include "fax/FaxTable.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

namespace {

// The names of the listed pages, in row order.
QStringList names(const FaxDataList &list)
{
    QStringList out;
    for (int r = 0; r < list.numRows(); ++r)
        out << list.cell(r, FaxDataList::ColName);
    return out;
}

// The cells of one column as text, in row order, so that a whole sort result can be compared in
// one step.
QStringList column(const FaxDataList &list, int c)
{
    QStringList out;
    for (int r = 0; r < list.numRows(); ++r)
        out << list.cell(r, c);
    return out;
}

// Replaces the rows with those read from the given lines, bypassing the server. The direction set
// by an earlier sort survives the clear, and fourDigitYearKeys() depends on that.
void build(FaxDataList &list, const QStringList &lines)
{
    list.clear();
    // The stream reads through a pointer to this string, so it has to be a named local that lives
    // until the list is built.
    QString text = lines.join(QLatin1Char('\n'));
    QTextStream stream(&text);
    list.buildFaxList(stream);
}

// A new page line as the server sends it: image in field 2, plate, visit
// and patient id in fields 4 to 6.
QString pageLine(const QString &raster, const QString &plate, const QString &visit, const QString &pid)
{
    return QStringLiteral("0|0|%1|254|%2|%3|%4|").arg(raster, plate, visit, pid);
}

// Sets the order the list reads in (a sort sets it, and needs two pages).
void setOrder(FaxDataList &list, bool ascending)
{
    // Both pages have plate 1, so the sort has nothing to tell apart and is used for its direction
    // alone. The rows are throwaway: callers build their own afterwards.
    build(list, { pageLine("2612/0000001", "1", "0", "1"), pageLine("2612/0000002", "1", "0", "1") });
    list.sort(FaxDataList::ColPlate, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QCOMPARE(list.isAscending(), ascending);
}

} // namespace

// The new-page list on its own: the lines of the list reply, the order
// kept while it is read, sorting, and the reply kinds that end a wait.
class FaxDataListTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared before the list because the list is given a plain pointer to this session's study.
    // Members are destroyed in reverse order, so the list goes first even if cleanupTestCase() is
    // not reached.
    std::unique_ptr<DemoSession> s;
    std::unique_ptr<FaxDataList> list;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<DemoSession>();
        QVERIFY(s->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        list = std::make_unique<FaxDataList>();
        list->setStudy(s->study.get());
        // The demo study starts in 2026: years 26 to 99 are this century,
        // 00 to 25 the next one.
        QCOMPARE(list->getStartYear(), 2026);
    }

    // Runs after every test and every data row, so an answer queued for a dialog that did not open
    // cannot be taken by a later test.
    void cleanup() { ModalSeam::clear(); }

    void cleanupTestCase()
    {
        // The list goes before the session whose study it points to.
        list.reset();
        s.reset();
    }

    void fourDigitYearKeys_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        // With a start year of 2026 these read as no century, 2026, 2099 and 2125. That is why
        // 2512 comes last, although as plain text it would sort before 2612.
        const QStringList up { "0000/0000005", "2612/0001001", "9912/0001001", "2512/0001001" };
        QStringList down = up;
        std::reverse(down.begin(), down.end());
        QTest::newRow("oldest first") << true << up;
        QTest::newRow("newest first") << false << down;
    }

    void fourDigitYearKeys()
    {
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        // The list keeps its order while the reply is read...
        setOrder(*list, ascending);
        // The lines arrive in neither expected order, so the rows can match only if each page is
        // put in its place as it is read.
        build(*list,
            { pageLine("9912/0001001", "1", "0", "1001"), pageLine("2512/0001001", "1", "0", "1002"),
                pageLine("0000/0000005", "1", "0", "1003"), pageLine("2612/0001001", "1", "0", "1004") });
        QCOMPARE(names(*list), order);
        // The four-digit key is the century put in front of the raster: 2512/0001001 becomes
        // 212512/0001001, and 0000/0000005 becomes 000000/0000005, which keeps it first.
        const QHash<QString, QString> century { { "0000/0000005", "00" }, { "2612/0001001", "20" },
            { "9912/0001001", "20" }, { "2512/0001001", "21" } };
        for (int r = 0; r < list->numRows(); ++r)
            QCOMPARE(list->cell(r, FaxDataList::ColName4), century.value(order.at(r)) + order.at(r));
        // ... and a sort on "Fax Name" follows the same key.
        list->sort(FaxDataList::ColId, Qt::DescendingOrder);
        // The id sort just before leaves 2612, 0000, 2512, 9912, which is neither expected order,
        // so a name sort that did nothing would be noticed.
        list->sort(FaxDataList::ColName, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCOMPARE(names(*list), order);
    }

    void numericColumnsPutEmptyCellsFirst_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("sorted");
        // 2147483648 is one more than a signed 32-bit integer holds, so a narrower key would wrap
        // and misplace it. A text sort fails too, as it puts "12" before "3".
        QTest::newRow("patient ids past 32 bits")
            << int(FaxDataList::ColId) << QStringList { "12", "", "3000000000", "-5", "3", "2147483648" }
            << QStringList { "", "-5", "3", "12", "2147483648", "3000000000" };
        QTest::newRow("visits") << int(FaxDataList::ColVisit) << QStringList { "10", "9", "", "1" }
                                << QStringList { "", "1", "9", "10" };
    }

    void numericColumnsPutEmptyCellsFirst()
    {
        QFETCH(int, col);
        QFETCH(QStringList, values);
        QFETCH(QStringList, sorted);
        QStringList lines;
        // Every line needs a raster of its own, because a page that repeats a raster is dropped
        // while the reply is read. The value under test goes into the id or the visit field, and
        // the other field gets a constant.
        for (int i = 0; i < values.size(); ++i) {
            const QString v = values.at(i);
            lines << pageLine(QStringLiteral("2612/00%1001").arg(i + 10), "1", col == FaxDataList::ColVisit ? v : "0",
                col == FaxDataList::ColId ? v : "1001");
        }
        setOrder(*list, true);
        build(*list, lines);
        list->sort(col, Qt::AscendingOrder);
        QCOMPARE(column(*list, col), sorted);
        list->sort(col, Qt::DescendingOrder);
        // The values are all different, so descending has to be the exact reverse, with the empty
        // cell last. Equal values would make this reversal an unreliable expectation.
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(column(*list, col), sorted);
    }

    void twoKeySort()
    {
        setOrder(*list, true);
        build(*list,
            { pageLine("2612/0001001", "1", "0", "7"), pageLine("2612/0001002", "3", "0", "5"),
                pageLine("2612/0001003", "2", "0", "7"), pageLine("2612/0001004", "1", "0", "5") });
        // The direction applies to both keys. Id 7 comes first with plate 2 (page 1003) before
        // plate 1 (page 1001), then id 5 with plate 3 (page 1002) before plate 1 (page 1004).
        list->sort(FaxDataList::ColId, FaxDataList::ColPlate, Qt::DescendingOrder);
        QCOMPARE(names(*list), QStringList({ "2612/0001003", "2612/0001001", "2612/0001002", "2612/0001004" }));
    }

    void readingTheListReply_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("pages");
        // The second line differs in plate, visit and id, so the expected row shows which of the
        // two was kept and that nothing was merged from the other.
        QTest::newRow("a repeated raster keeps the first") << QStringList { pageLine("2612/0001001", "1", "0", "1001"),
            pageLine("2612/0001001", "2", "1", "1002") } << QStringList { "2612/0001001|1001|0|1" };
        // The first line ends after field 3 and so has no plate field. The second reaches field 4,
        // which gives plate 2, and its missing visit and patient id read as empty text.
        QTest::newRow("three bars skipped, four give empty keys")
            << QStringList { "0|0|2612/0001001|254", "0|0|2612/0001002|254|2" } << QStringList { "2612/0001002|||2" };
        // A page is listed only with a plate above zero, so all four lines are dropped without
        // failing the read.
        QTest::newRow("plates 0, negative, a word, none") << QStringList { pageLine("2612/0001001", "0", "0", "1"),
            pageLine("2612/0001002", "-3", "0", "1"), pageLine("2612/0001003", "x", "0", "1"),
            pageLine("2612/0001004", "", "0", "1") } << QStringList {};
        QTest::newRow("no raster") << QStringList { pageLine("", "1", "0", "1") } << QStringList {};
    }

    void readingTheListReply()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, pages);
        setOrder(*list, true);
        build(*list, lines);
        QStringList shown;
        for (int r = 0; r < list->numRows(); ++r) {
            const FaxData *p = list->getRecord(r);
            // Raster, patient id, visit and plate joined by bars, which is not the field order of
            // the reply line. An empty key shows up as two bars in a row.
            shown << QStringList { p->getRaster(), p->getPatient(), p->getVisit(), p->getPlate() }.join('|');
            // Reading a list claims nothing, so each page starts out free.
            QCOMPARE(p->lockState, 0);
        }
        QCOMPARE(shown, pages);
    }

    void insertAscKeepsNameOrder()
    {
        // The list holds plain pointers to pages on the stack. The comparison is therefore by
        // address, which is what tells a from d although they have the same name.
        QList<FaxData *> pages;
        FaxData a("2612/0002001", "", "", "1", ""), b("2612/0001001", "", "", "1", ""),
            c("2612/0003001", "", "", "1", ""), d("2612/0002001", "", "", "1", "");
        for (FaxData *p : { &a, &b, &c, &d })
            insertAsc(&pages, p);
        // A page goes in front of one with an equal name: d is inserted last, yet stands before a.
        QCOMPARE(pages, QList<FaxData *>({ &b, &d, &a, &c }));
    }

    // Each reply kind and status: the status the wait ends with, and the
    // error dialog's text (none for an empty text).
    void replies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("ends");
        QTest::addColumn<QString>("shown");
        // Status 404 means there is nothing to list. It still ends the wait with 404, but without
        // a dialog, whether the reply has the list's own kind or none at all.
        QTest::newRow("no pages") << "vessaro/newrecords" << 404 << "No new records" << 404 << "";
        QTest::newRow("list refused") << "vessaro/newrecords" << 403 << "No permission" << 403 << "No permission";
        QTest::newRow("lock refused") << "vessaro/newrecordop" << 500 << "Bad op" << 500 << "Bad op";
        // The error code is added to the text only when a failing reply has no kind. Failures that
        // do carry a kind show the server's message as it is.
        QTest::newRow("transport failure") << "" << 500 << "Server error" << 500 << "Server error (error code: 500)";
        QTest::newRow("transport 404") << "" << 404 << "Not found" << 404 << "";
        // A 200 of a kind the list does not handle must not pass for success, so it is turned into
        // 500 with a fixed text. If such a reply carries a failing status already, that status and
        // message are kept, as with 409 in the next row.
        QTest::newRow("another kind") << "vessaro/record" << 200 << "OK" << 500 << "Unexpected reply from the server";
        QTest::newRow("another kind failing") << "vessaro/lock" << 409 << "Held" << 409 << "Held";
        QTest::newRow("no kind but 200") << "" << 200 << "OK" << 500 << "Unexpected reply from the server";
    }

    void replies()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, ends);
        QFETCH(QString, shown);
        list->clear();
        QSignalSpy processed(list.get(), &FaxDataList::RequestProcessed);
        // Queued for every row, also those that expect no dialog: an answer left over at the end
        // proves that none was opened.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // Handed straight to event() and not posted, so it can live on the stack. A posted event
        // would be deleted by Qt and has to come from the heap.
        DBEvent ev(list.get(), QStringLiteral("/DEdid"));
        ev.contentType = kind;
        ev.status = status;
        ev.message = message;
        // A well-formed page line, so the later check for zero rows shows that the body of a
        // failed or foreign reply is not read into the list.
        ev.body.write("0|0|2612/0001001|254|1|0|1001|\n");
        QVERIFY(list->event(&ev));
        QCOMPARE(processed.size(), 1);
        QCOMPARE(processed.at(0).at(0).toInt(), ends);
        QCOMPARE(list->numRows(), 0);
        if (shown.isEmpty()) {
            QCOMPARE(ModalSeam::pending(), 1);
        } else {
            QCOMPARE(ModalSeam::pending(), 0);
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QCOMPARE(ModalSeam::lastText(), shown);
        }
    }

    void emptyListIsNoError()
    {
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        list->clear();
        // A request that matches no page counts as success: it returns true, leaves no rows and
        // opens no dialog. The request without a filter that follows shows that the list remains
        // usable.
        QVERIFY(list->reqFaxList(QStringLiteral("99"), QString(), true));
        QCOMPARE(list->numRows(), 0);
        QCOMPARE(ModalSeam::pending(), 1);
        QVERIFY(list->reqFaxList(QString(), QString(), true));
        QCOMPARE(names(*list), QStringList({ "2612/0015001", "2612/0015002", "2612/0016001" }));
        list->clear();
    }

    // A reply of a kind the list never asked for ends the wait at once, as
    // a failure, instead of waiting for the list's own reply.
    void unexpectedReplyEndsTheWait()
    {
        DemoSession other;
        QVERIFY(other.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // Declared after its session, so it is destroyed first and its study pointer stays valid.
        auto waiting = std::make_unique<FaxDataList>();
        waiting->setStudy(other.study.get());
        // The real reply is held back for 20 seconds, so the posted event is sure to arrive first
        // and a wait that ignored it would show.
        QVERIFY(server.faultStall(QStringLiteral("newrecords"), 20000));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // The test runs no event loop of its own before the request, so the zero timer fires
        // inside the wait of reqFaxList(). Posting passes ownership of the event to Qt.
        QTimer::singleShot(0, waiting.get(), [&] {
            auto *ev = new DBEvent(waiting.get(), QStringLiteral("/DEdid"));
            ev->contentType = QStringLiteral("vessaro/studyinfo");
            QCoreApplication::postEvent(waiting.get(), ev);
        });
        QVERIFY(!waiting->reqFaxList(QString(), QString(), true));
        QCOMPARE(waiting->numRows(), 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Unexpected reply from the server"));
        QVERIFY(server.clearFaults());
    }
};
OST_TEST(FaxDataListTest)

// The new-page table against the server with a second session that holds
// pages of its own.
class FaxTableTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Two sessions of the same user: claims belong to the session, so what a holds is refused to
    // b. Each list or table is declared after the sessions, and is therefore destroyed before the
    // session it uses.
    std::unique_ptr<DemoSession> a;
    std::unique_ptr<DemoSession> b;
    std::unique_ptr<FaxDataList> bList;
    std::unique_ptr<FaxTable> table;

    // The other session claims (or gives back) one page.
    bool otherClaims(const QString &raster)
    {
        // A local page is enough, since the server finds the page by its raster. Success takes
        // both a true result and an emptied list; a page still in the list was not granted.
        FaxData page(raster, "", "", "1", "");
        QList<FaxData *> pages { &page };
        return bList->reqFaxLockList(&pages) && pages.isEmpty();
    }
    bool otherReleases(const QString &raster)
    {
        FaxData page(raster, "", "", "1", "");
        QList<FaxData *> pages { &page };
        return bList->reqFaxUnlockList(&pages);
    }

    // The lock state of each row: 0 is free, 1 is claimed and checked here, 2 is held by another
    // session. State 2 appears after a claim has met the other holder; a plain listing shows 0 for
    // such a page too.
    QList<int> states() const
    {
        QList<int> out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->getRecord(r)->lockState;
        return out;
    }

    // visualRect() answers in viewport coordinates, which is why click() sends its events to the
    // viewport and not to the table itself.
    QPoint cellPoint(int row, int col) const { return table->visualRect(table->faxModel()->index(row, col)).center(); }

    void click(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, mods, cellPoint(row, col));
    }

    // Shows a table for session a with the ten pages written by initTestCase(). It has to be
    // exposed before any click or key, as cell positions and focus depend on a shown window.
    void makeTable()
    {
        table = std::make_unique<FaxTable>();
        table->resize(700, 500);
        table->setStudy(a->study.get());
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        QVERIFY(table->reqFaxList(QString(), QString(), true));
        QCOMPARE(table->rowCount(), 10);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // Ten new pages: a fax of four pages and two of three.
        QFile f(server.dataDir() + QStringLiteral("/studies/254/incoming"));
        // Truncating replaces the pages the study came with, so row numbers are fixed: rows 0 to 3
        // are fax 20, rows 4 to 6 fax 21, rows 7 to 9 fax 22. The first line starts with
        // 2612/0020001.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QList<QPair<int, int>> faxes { { 20, 4 }, { 21, 3 }, { 22, 3 } };
        for (const auto &fax : faxes)
            for (int p = 1; p <= fax.second; ++p)
                f.write(QStringLiteral("2612/00%1%2||0|1|f26120%1|26/12/05 09:10:00|\n")
                            .arg(fax.first)
                            .arg(p, 3, 10, QLatin1Char('0'))
                            .toUtf8());
        f.close();
        a = std::make_unique<DemoSession>();
        QVERIFY(a->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        b = std::make_unique<DemoSession>();
        QVERIFY(b->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        bList = std::make_unique<FaxDataList>();
        bList->setStudy(b->study.get());
    }

    void cleanup()
    {
        // Some tests reset the table themselves or never make one. For the others, claims left on
        // the server are given back here, even if the test stopped halfway.
        if (table)
            table->clearAndRelease();
        table.reset();
        ModalSeam::clear();
    }

    void cleanupTestCase()
    {
        bList.reset();
        b.reset();
        a.reset();
    }

    void listsEveryPageWithoutClaiming()
    {
        QVERIFY(otherClaims(QStringLiteral("2612/0020002")));
        makeTable();
        // Row 1 is held by the other session at this moment and still reads 0, because listing
        // does not ask who holds a page.
        QCOMPARE(states(), QList<int>(10, 0));
        QCOMPARE(table->getRecord(0)->getRaster(), QStringLiteral("2612/0020001"));
        QCOMPARE(table->currentRow(), 0);
        QVERIFY(table->horizontalHeader()->isSortIndicatorShown());
        QVERIFY(table->isColumnHidden(FaxDataList::ColName4));
        // Listing claimed nothing: the other session can take any page.
        QVERIFY(otherClaims(QStringLiteral("2612/0022003")));
        QVERIFY(otherReleases(QStringLiteral("2612/0022003")));
        QVERIFY(otherReleases(QStringLiteral("2612/0020002")));
    }

    void doubleClickClaimsTheFaxsFreePages()
    {
        // Claimed before the table exists, so the double click has to find out for itself that
        // page 2 of the fax is taken.
        QVERIFY(otherClaims(QStringLiteral("2612/0020002")));
        makeTable();
        QSignalSpy selected(table.get(), &FaxTable::FaxSelected);
        // A plain click on the name only moves the current cell.
        click(2, FaxDataList::ColName);
        QCOMPARE(table->currentRow(), 2);
        QCOMPARE(states(), QList<int>(10, 0));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(2, FaxDataList::ColName));
        // Rows 0, 2 and 3 are claimed and row 1 is marked as held elsewhere. Row 4 belongs to the
        // next fax and stays free, and the count of 3 leaves out the held page.
        QCOMPARE(states().mid(0, 5), QList<int>({ 1, 2, 1, 1, 0 }));
        QCOMPARE(table->getSelectedCount(), 3);
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last().at(0).toBool(), true);
        // A claimed page carries its line in the same layout as pageLine(): raster in field 2,
        // plate 1 in field 4, visit 0 in field 5.
        QVERIFY(table->getRecord(0)->lockLine.startsWith(QStringLiteral("0|0|2612/0020001|254|1|0|")));
        FaxTableModel *m = table->faxModel();
        QCOMPARE(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A held page has no check state at all, not an unchecked one, and shows a pixmap in its
        // place.
        QVERIFY(!m->data(m->index(1, 0), Qt::CheckStateRole).isValid());
        QVERIFY(m->data(m->index(1, 0), Qt::DecorationRole).canConvert<QPixmap>());
        // The padlocked page does not check.
        click(1, 0);
        QCOMPARE(states().at(1), 2);
        QCOMPARE(table->getSelectedCount(), 3);
        // A second double click gives the fax's checked pages back.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(3, FaxDataList::ColName));
        // Row 1 keeps state 2, since its claim is not this session's to give back.
        QCOMPARE(states().mid(0, 4), QList<int>({ 0, 2, 0, 0 }));
        QCOMPARE(table->getSelectedCount(), 0);
        QCOMPARE(selected.last().at(0).toBool(), false);
        // The states above are what the table believes. A claim by the other session proves that
        // the release reached the server.
        QVERIFY(otherClaims(QStringLiteral("2612/0020001")));
        QVERIFY(otherReleases(QStringLiteral("2612/0020001")));
        QVERIFY(otherReleases(QStringLiteral("2612/0020002")));
    }

    void shiftClickRuns()
    {
        makeTable();
        // A plain click makes row 3 the fixed end of the Shift runs that follow.
        click(3, FaxDataList::ColName);
        struct Step
        {
            int row;
            QList<int> checked;
        };
        // Each step starts from the result of the one before. From row 3 the run grows to row 7,
        // shrinks to row 5 (6 and 7 are given back), flips over to rows 1 to 3, and a Shift-click
        // on row 3 itself leaves nothing checked.
        const QList<Step> steps { { 7, { 3, 4, 5, 6, 7 } }, { 5, { 3, 4, 5 } }, { 1, { 1, 2, 3 } }, { 3, {} } };
        for (const Step &step : steps) {
            click(step.row, 0, Qt::ShiftModifier);
            QList<int> checked;
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->getRecord(r)->lockState == 1)
                    checked << r;
            QCOMPARE(checked, step.checked);
            QCOMPARE(table->getSelectedCount(), int(step.checked.size()));
            // The current row must not follow the Shift-clicks, or the next run would start from
            // the wrong end.
            QCOMPARE(table->currentRow(), 3);
            QCOMPARE(table->getShiftRows(), step.checked);
        }
    }

    void keysAndHeaderSort()
    {
        makeTable();
        // Space checks the current page; "|" only beeps.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == table.get() || focus == table->viewport());
        QTest::keyClick(focus, Qt::Key_Space);
        QCOMPARE(states().at(0), 1);
        QTest::keyClick(focus, Qt::Key_Bar);
        // From row 0, Down goes to row 1 and Return to row 2; Shift+Return then goes back to row
        // 1. The states checked afterwards show that the bar key and these moves left every check
        // as it was.
        QTest::keyClick(focus, Qt::Key_Down);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(table->currentRow(), 2);
        QTest::keyClick(focus, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(states().mid(0, 3), QList<int>({ 1, 0, 0 }));
        // A click on the sorted column turns the order round.
        table->slotSortByColumn(FaxDataList::ColName);
        QCOMPARE(table->getRecord(0)->getRaster(), QStringLiteral("2612/0022003"));
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        table->sortFax(true);
        QCOMPARE(table->getRecord(0)->getRaster(), QStringLiteral("2612/0020001"));
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    // Header clicks: a click on another column keeps the direction, a
    // second click turns it round, a Shift-click adds a second key and the
    // indicator stays on the first.
    void headerClicks()
    {
        makeTable();
        // Keys to sort by: patient ids and plates from lines of our own.
        const QStringList lines { pageLine("2612/0030001", "2", "0", "7"), pageLine("2612/0030002", "1", "0", "5"),
            pageLine("2612/0030003", "1", "0", "7"), pageLine("2612/0030004", "2", "0", "5") };
        // The rows are filled in behind the model's back, so the model has to be told of the new
        // count before the header is clicked.
        table->faxDataList()->clear();
        QString text = lines.join('\n');
        QTextStream stream(&text);
        table->faxDataList()->buildFaxList(stream);
        table->faxModel()->rowCountChanged();
        QHeaderView *h = table->horizontalHeader();
        auto clickHeader = [&](int col, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(
                h->viewport(), Qt::LeftButton, mods, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
        };
        // The last digit of each page name from top to bottom, so "1342" stands for pages 0030001,
        // 0030003, 0030004 and 0030002.
        auto order = [&] {
            QStringList out;
            for (int r = 0; r < table->rowCount(); ++r)
                out << table->text(r, FaxDataList::ColName).right(1);
            return out.join("");
        };
        // The table starts out sorted by name ascending. The first click changes the column and
        // keeps that direction; the second, on the same column, reverses it.
        clickHeader(FaxDataList::ColId, Qt::NoModifier);
        QCOMPARE(h->sortIndicatorSection(), int(FaxDataList::ColId));
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(table->text(0, FaxDataList::ColId), QStringLiteral("5"));
        clickHeader(FaxDataList::ColId, Qt::NoModifier);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(table->text(0, FaxDataList::ColId), QStringLiteral("7"));
        clickHeader(FaxDataList::ColPlate, Qt::ShiftModifier);
        // Ids descending, and within an id the plates descending.
        QCOMPARE(order(), QStringLiteral("1342"));
        QCOMPARE(h->sortIndicatorSection(), int(FaxDataList::ColId));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        table->clear();
        QVERIFY(!h->isSortIndicatorShown());
    }

    // Row heights are fitted to their contents only up to 20000 rows.
    void longListsKeepTheirRowHeights_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("3 rows") << 3 << true;
        QTest::newRow("20001 rows") << 20001 << false;
    }

    void longListsKeepTheirRowHeights()
    {
        QFETCH(int, rows);
        QFETCH(bool, fitted);
        table = std::make_unique<FaxTable>();
        table->setStudy(a->study.get());
        // An unusual height used as a marker: if row 0 still has 90 pixels after the resize, its
        // height was not fitted.
        table->verticalHeader()->setDefaultSectionSize(90);
        QString text;
        // The number is padded to seven digits and differs in every line, because repeated rasters
        // would be dropped and the row count would fall short.
        for (int i = 0; i < rows; ++i)
            text += pageLine(QStringLiteral("2612/%1").arg(i, 7, 10, QLatin1Char('0')), "1", "0", "1") + '\n';
        QTextStream stream(&text);
        table->faxDataList()->buildFaxList(stream);
        table->faxModel()->rowCountChanged();
        QCOMPARE(table->rowCount(), rows);
        table->resizeRowsToContents();
        QCOMPARE(table->rowHeight(0) != 90, fitted);
        table->clear();
    }

    // A refused claim or release changes no page and no count: released
    // pages the server still holds stay checked.
    void refusedRequests_data()
    {
        QTest::addColumn<bool>("claimFirst");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("count");
        // Both rows expect the state from before the refused request: nothing checked after a
        // failed claim, all ten still checked after a failed release.
        QTest::newRow("claim refused") << false << QList<int>({ 0, 0, 0 }) << 0;
        QTest::newRow("release refused") << true << QList<int>({ 1, 1, 1 }) << 10;
    }

    void refusedRequests()
    {
        QFETCH(bool, claimFirst);
        QFETCH(QList<int>, after);
        QFETCH(int, count);
        makeTable();
        if (claimFirst) {
            QVERIFY(table->selectAllFax());
            QCOMPARE(table->getSelectedCount(), 10);
        }
        // The fault is set after the first claim, which has to succeed, and cleared before the
        // clean-up below needs the same operation. In both cases the call returns true despite the
        // refusal, so its result does not tell whether pages changed hands.
        QVERIFY(server.faultStatus(QStringLiteral("newrecordop"), 500, QStringLiteral("Queue unavailable")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (claimFirst)
            QVERIFY(table->deselectAllFax());
        else
            QVERIFY(table->selectAllFax());
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Queue unavailable"));
        QCOMPARE(states().mid(0, 3), after);
        QCOMPARE(table->getSelectedCount(), count);
        if (claimFirst) {
            // The pages are still held on the server until they are given
            // back again.
            FaxDataList aList;
            // Another list on the same session may release the pages, since the claim belongs to
            // the session and not to the table that made it.
            aList.setStudy(a->study.get());
            std::vector<std::unique_ptr<FaxData>> held;
            QList<FaxData *> pages;
            for (int r = 0; r < table->rowCount(); ++r) {
                // The request takes plain pointers, so this vector owns the pages until it
                // returns. Holding them by unique_ptr keeps their addresses fixed while the vector
                // grows.
                held.push_back(std::make_unique<FaxData>(table->getRecord(r)->getRaster(), "", "", "1", ""));
                pages << held.back().get();
            }
            QVERIFY(aList.reqFaxUnlockList(&pages));
        }
    }

    // A lock-and-fetch whose wait ended without it (here by a reply of
    // another kind) gives back what it was granted when it comes late.
    void lateGrantIsGivenBack()
    {
        FaxDataList late;
        late.setStudy(a->study.get());
        FaxData page(QStringLiteral("2612/0021001"), "", "", "1", "");
        QList<FaxData *> pages { &page };
        // The grant is delayed by 1.5 seconds, long enough for the event posted by the zero timer
        // to end the wait first.
        QVERIFY(server.faultStall(QStringLiteral("newrecordop"), 1500));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QTimer::singleShot(0, &late, [&late] {
            auto *ev = new DBEvent(&late, QStringLiteral("/DEdid"));
            ev->contentType = QStringLiteral("vessaro/studyinfo");
            QCoreApplication::postEvent(&late, ev);
        });
        QVERIFY(!late.reqFaxLockList(&pages));
        QVERIFY(server.clearFaults());
        // The failed call leaves the page in the caller's list and its state unchanged, so the
        // caller sees it as not claimed.
        QCOMPARE(pages.size(), 1);
        QCOMPARE(page.lockState, 0);
        // Retried with the event loop running, so that the delayed grant can arrive and be given
        // back in the meantime. The other session gets the page only after that.
        QTRY_VERIFY(otherClaims(QStringLiteral("2612/0021001")));
        QCOMPARE(page.lockState, 0);
        QVERIFY(otherReleases(QStringLiteral("2612/0021001")));
    }

    // However the table is given up, other than by taking its pages, the
    // pages it claimed are free again for others.
    void givingUpReleases_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("clear and release") << false;
        QTest::newRow("table destroyed") << true;
    }

    void givingUpReleases()
    {
        QFETCH(bool, destroy);
        makeTable();
        QVERIFY(table->selectAllFax());
        QCOMPARE(table->getSelectedCount(), 10);
        // Checks that the claim is real on the server; without it the later success of the other
        // session would prove nothing.
        QVERIFY(!otherClaims(QStringLiteral("2612/0021002")));
        if (destroy) {
            table.reset();
        } else {
            table->clearAndRelease();
            QCOMPARE(table->rowCount(), 0);
            QCOMPARE(table->getSelectedCount(), 0);
        }
        // Retried because the release may reach the server a little after the table has been given
        // up. When the table was destroyed, cleanup() finds a null pointer and skips it.
        QTRY_VERIFY(otherClaims(QStringLiteral("2612/0021002")));
        QVERIFY(otherReleases(QStringLiteral("2612/0021002")));
    }

    void clearKeepsTheClaims()
    {
        makeTable();
        QVERIFY(table->selectAllFax());
        std::vector<std::unique_ptr<FaxData>> held;
        QList<FaxData *> pages;
        // The names are copied before clear(), which removes the rows they are read from.
        for (int r = 0; r < table->rowCount(); ++r) {
            held.push_back(std::make_unique<FaxData>(table->getRecord(r)->getRaster(), "", "", "1", ""));
            pages << held.back().get();
        }
        table->clear();
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->getSelectedCount(), 0);
        // After clear() the table has no claimed pages left to know of, so destroying it releases
        // nothing. This is the opposite of givingUpReleases(), where the table is destroyed with
        // its pages still checked.
        table.reset();
        QVERIFY(!otherClaims(QStringLiteral("2612/0020001")));
        // The first session still holds them; it lets them go for the next
        // tests.
        FaxDataList aList;
        aList.setStudy(a->study.get());
        QVERIFY(aList.reqFaxUnlockList(&pages));
        QVERIFY(otherClaims(QStringLiteral("2612/0020001")));
        QVERIFY(otherReleases(QStringLiteral("2612/0020001")));
    }
};
OST_TEST(FaxTableTest)

#include "tst_faxlist.moc"
