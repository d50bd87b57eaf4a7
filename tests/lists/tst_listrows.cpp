#include "ListFixture.h"
#include "OstTest.h"
#include <memory>

#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"

using namespace listtest;

// The current row on the wire: locks, the refetch, blank rows and the
// values loaded for editing; and the page requests of the current record.
class ListRowsTest : public QObject, DemoLists
{
    Q_OBJECT

    // The requests since the last clear, without the heartbeats.
    QStringList requests()
    {
        QStringList out;
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!l.contains(QLatin1String("cmd=heartbeat")))
                out.append(l.section(QStringLiteral("cmd="), 1));
        server.clearLog();
        return out;
    }

    ListData *loaded(ListDataMap &map, int plate)
    {
        auto *l = new ListData(plate);
        map.addListData(l);
        return l->requestRecords() ? l : nullptr;
    }

private slots:
    void initTestCase() { OST_OPEN_LIST_DEMO(); }

    void theRowLoaderLocksFetchesAndReleases()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        // Plate 501 pages are the ones the list locks.
        Plate plate(monitor.study.get(), 501);
        auto list = std::make_unique<ListData>(501);
        list->init(map.getEventLoop(), monitor.study.get(), &task, &plate);
        list->setWorkMode(2);
        feed(list.get(), &ListData::buildRecords,
            "d|1|1|0000/0000000|254|501|1|1001|a|b|\nd|1|1|0000/0000000|254|501|1|1002|a|b|\n");
        requests();

        QVERIFY(list->setCurrentCell(0, 3));
        QCOMPARE(requests(), QStringList({ "lock&id=1001&visit=1&plate=501", "getrecord&id=1001&visit=1&plate=501" }));
        // The server has no such page (404): a blank record stands in.
        Record *blank = list->getCurrentRecord();
        QVERIFY(blank && blank->isNew);
        QCOMPARE(list->getRecord(0), blank);
        QCOMPARE(blank->getField(0), QString());
        QCOMPARE(blank->getField(6), QStringLiteral("1001"));
        QCOMPARE(list->getCurrentField(), 3);
        QVERIFY(list->isLocked(1001, 1, 501));

        // The same row again loads nothing.
        QVERIFY(list->setCurrentCell(0, 1));
        QCOMPARE(requests(), QStringList());

        // The row left lets its lock go through its handle, with no wait
        // for the answer.
        QVERIFY(list->setCurrentCell(1, 0));
        QStringList sent;
        QTRY_COMPARE(sent += requests(),
            QStringList({ "lock&id=1002&visit=1&plate=501", "getrecord&id=1002&visit=1&plate=501",
                "unlock&id=1001&visit=1&plate=501" }));
        QVERIFY(!list->isLocked(1001, 1, 501));

        // A cleared list gives its locks back.
        list->clear();
        sent.clear();
        QTRY_COMPARE(sent += requests(), QStringList({ "unlock&id=1002&visit=1&plate=501" }));
        QVERIFY(list->getLocks().isEmpty());
        QCOMPARE(list->numRows(), 0);
        QCOMPARE(list->getCurrentIndex(), -1);
        QCOMPARE(list->numCols(), 8);

        // So does a destroyed one.
        QVERIFY(list->requestLock(1001, 2, 501));
        requests();
        list.reset();
        QTest::qWait(200);
        QCOMPARE(requests(), QStringList({ "unlock&id=1001&visit=2&plate=501" }));
        QVERIFY(prompts.errors.isEmpty());
    }

    void lockRules()
    {
        ListDataMap map(monitor.study.get(), &task);
        Plate plate(monitor.study.get(), 501);
        ListData list(501);
        list.init(map.getEventLoop(), monitor.study.get(), &task, &plate);
        requests();
        QVERIFY(list.requestLock(1001, 1, 7));
        QVERIFY(list.requestLock(1001, 1, 501)); // work mode 0
        QVERIFY(list.getLocks().isEmpty());
        list.setWorkMode(2);
        QVERIFY(list.requestLock(1001, 1, 501));
        QVERIFY(list.requestLock(1001, 1, 501));
        list.requestUnlock(1001, 9, 501);
        QCOMPARE(requests(), QStringList({ "lock&id=1001&visit=1&plate=501" }));
        // A lock taken elsewhere (the key dialog's) is the list's through
        // the handle handed to it; an empty one makes no entry.
        list.transferLock(1001, 3, 501, EdcRequest(&monitor.db).takeLock(1001, 3, 501));
        list.transferLock(1001, 4, 501, LockHandle());
        QCOMPARE(list.getLocks().size(), 2);
        QCOMPARE(monitor.db.lockHandles(DB::lockPath(1001, 3, 501).path()), 1);
        list.unlock();
        QStringList sent;
        QTRY_COMPARE((sent += requests()).size(), 3);
        QVERIFY2(sent.contains("unlock&id=1001&visit=3&plate=501"), qPrintable(sent.join(' ')));
        QVERIFY(monitor.db.handledLocks().isEmpty());

        // Another user's lock is refused without a message.
        Prompts prompts;
        prompts.install();
        ListDataMap siteMap(site.study.get(), &task);
        Plate sitePlate(site.study.get(), 501);
        ListData other(501);
        other.init(siteMap.getEventLoop(), site.study.get(), &task, &sitePlate);
        other.setWorkMode(2);
        QVERIFY(list.requestLock(1001, 1, 501));
        QVERIFY(!other.requestLock(1001, 1, 501));
        QVERIFY(other.getLocks().isEmpty());
        QVERIFY(prompts.errors.isEmpty());
        list.unlock();
    }

    void aFetchedRowLoadsItsVisibleValues()
    {
        ListDataMap mapM(monitor.study.get(), &task);
        ListDataMap mapS(site.study.get(), &task);
        ListData *mon = loaded(mapM, 2);
        ListData *sit = loaded(mapS, 2);
        QVERIFY(mon && sit);
        QVERIFY(mon->setCurrentCell(0, 0));
        QVERIFY(sit->setCurrentCell(0, 0));
        QVERIFY(mon->isRecordReceived());
        QCOMPARE(mon->getCurrentRecord()->getQcList().size(), 1);
        QCOMPARE(mon->getFieldDataByNumber(7)->db_value, QStringLiteral("05/11/2026"));
        QCOMPARE(mon->getFieldDataByNumber(8)->db_value, QStringLiteral("72.5"));
        QCOMPARE(mon->getFieldDataByNumber(9)->mem_value, QStringLiteral("128"));
        // The site user's masked and hidden values stay out of the editors.
        QCOMPARE(sit->getFieldDataByNumber(7)->db_value, QStringLiteral("05/11/2026"));
        QCOMPARE(sit->getFieldDataByNumber(8)->db_value, QString());
        QCOMPARE(sit->getFieldDataByNumber(9)->mem_value, QString());
        // The patient id is padded to its display length.
        const FieldData *pid = mon->getFieldDataByNumber(6);
        QCOMPARE(pid->db_value, QStringLiteral("1001").rightJustified(int(pid->field->getDisplayLen()), '0'));
        // Its cell shows it as stored, as the other rows show theirs.
        const int idColumn = mon->getFieldColumn(6);
        QCOMPARE(mon->cell(0, idColumn), QStringLiteral("1001"));

        // The working copy has the blank record's fields.
        Record *current = mon->getCurrentRecord();
        QVERIFY(!mon->aboutToEdit(nullptr));
        QVERIFY(mon->aboutToEdit(current));
        QCOMPARE(current->getNewRecPtr()->count(), std::unique_ptr<Record>(mon->newRecord())->count());
        QCOMPARE(current->getNewRecPtr()->getField(9), QStringLiteral("128"));
        auto *other = new Record(LocalLine::ofFile(QStringLiteral("1|1|x|254|2|1|5|")));
        QVERIFY(!mon->aboutToEdit(other));
        delete other;
        QCOMPARE(mon->replaceRecord(-1, nullptr), nullptr);
        QCOMPARE(mon->replaceRecord(mon->numRows(), current), nullptr);
    }

    void selectingAMissingRowAddsABlankOne()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *queries = loaded(map, 511);
        QVERIFY(queries);
        const int before = queries->numRows();
        // No such query on the weight of patient 1001.
        const int row = queries->selectQcRecord(1001, 1, 2, 8, 9);
        QVERIFY(row >= 0);
        QCOMPARE(queries->numRows(), before + 1);
        QC_record *blank = queries->getQcRecord(row);
        QCOMPARE(blank, queries->getCurrentQcRecord());
        QCOMPARE(blank->status, 7);
        QCOMPARE(queries->cell(row, 0), QString());
        // A query that exists is refetched and its texts loaded.
        const int weight = queries->selectQcRecord(1001, 1, 2, 8, 3);
        QVERIFY(weight >= 0);
        QCOMPARE(queries->getFieldDataByNumber(16)->db_value, QStringLiteral("Please confirm the weight"));

        // With the filter view on, a record outside it joins the view.
        ListData *plate1 = loaded(map, 1);
        QVERIFY(plate1);
        plate1->getRecord(0)->inFilter = true;
        plate1->showFilter();
        QCOMPARE(plate1->numRows(), 1);
        QCOMPARE(plate1->selectRecord(3001, 0), 1);
        QCOMPARE(plate1->numRows(), 2);
        QCOMPARE(plate1->getCurrentRecord()->getField(7), QStringLiteral("JKL"));
    }

    void contextHistoryAndRouter()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *plate1 = loaded(map, 1);
        QVERIFY(plate1);
        QCOMPARE(plate1->requestContext(), false);
        QCOMPARE(plate1->getContextText(), QStringLiteral("Unable to determine context for this page."));
        QVERIFY(plate1->selectRecord(3001, 0) >= 0);
        requests();
        QVERIFY(plate1->requestContext());
        QCOMPARE(requests(), QStringList({ "getincomingreceipt&faxid=2612%2F0001" }));
        QCOMPARE(plate1->getContextText(),
            QStringLiteral("<b>ID:</b> 2612/0001002<br><b>Page:</b> 2 of 2<br><b>Sender ID:</b> +44 1000 "
                           "000001<br><b>Received On:</b> 26/12/01 09:00:00"));

        QVERIFY(plate1->requestHistory());
        QVERIFY(requests().first().startsWith(QStringLiteral(
            "run&&type=vxreport&name=VX_ATmods&param=-t%2020260101~today%20-I%203001%20-S%200%20-P%201")));
        QVERIFY(!plate1->getHistoryText().isEmpty());
        QVERIFY(plate1->getHistoryText().endsWith(QLatin1Char('\n')));

        // The page's own image goes to the router.
        QVERIFY(plate1->requestSendToRouter());
        const QStringList sent = requests();
        QVERIFY(sent.contains(QStringLiteral(
            "newrouterimage&info=2612.0001002%7CMoved%20from%20study%20254%7C254%7C3001%7C0%7C1&useserverimage")));
        QVERIFY(prompts.errors.isEmpty());

        // A page's secondary page image goes with it, before it.
        ListData *plate3 = loaded(map, 3);
        QVERIFY(plate3);
        QVERIFY(plate3->selectRecord(3001, 1) >= 0);
        requests();
        QVERIFY(plate3->requestSendToRouter());
        QStringList routed;
        for (const QString &r : requests())
            if (r.startsWith(QLatin1String("newrouterimage")))
                routed.append(r.section(QStringLiteral("%7C"), 0, 0));
        QCOMPARE(routed, QStringList({ "newrouterimage&info=2612.0004002", "newrouterimage&info=2612.0004001" }));
        QVERIFY(prompts.errors.isEmpty());

        // A page without a fax image has no receipt to show.
        QVERIFY(plate1->selectRecord(1001, 0) >= 0);
        QVERIFY(!plate1->requestContext());
        QVERIFY(prompts.errors.isEmpty());
    }

    void receiptAndProgramReplies()
    {
        ListData list(7);
        feed(&list, &ListData::buildContext, "x|y|z\n\"fax01\"|2015/03/02 10:11|4|<i>\n");
        // Without a current record there is no image name.
        QCOMPARE(list.getContextText(),
            QStringLiteral("<b>ID:</b> <br><b>Page:</b> 0 of 4<br><b>Sender ID:</b> fax01<br><b>Received On:</b> "
                           "2015/03/02 10:11"));
        feed(&list, &ListData::buildContext, "fax01|2015/03/02\n");
        QCOMPARE(list.getContextText(), QString());

        const QByteArray drf = "#Id|Visit|Plate\n1001|3|7\n1002||7\n 1003|4|7 \n1004|1|8\n";
        feed(&list, &ListData::buildDrfList, drf);
        QCOMPARE(list.progKeyCount(), 2);
        QVERIFY(list.findProgKey(1001, 3, 7));
        QVERIFY(!list.findProgKey(1002, 0, 7));
        ListData other(8);
        feed(&other, &ListData::buildDrfList, drf.left(drf.indexOf("1004")));
        QCOMPARE(other.progKeyCount(), 0);
        QVERIFY(!other.findProgKey(1001, 3, 7));
        QVERIFY(!list.requestByProgram(QString()));
    }

    void theTaskChangeRebuildsTheFlags()
    {
        FakeTask t;
        ListDataMap map(monitor.study.get(), &t);
        ListData *plate1 = loaded(map, 1);
        QVERIFY(plate1);
        plate1->getRecord(0)->inFilter = true;
        plate1->showFilter();
        t.keys = { QStringLiteral("2001|0|1"), QStringLiteral("3001|0|1") };
        plate1->updateTaskRecords();
        QVERIFY(!plate1->isFilterOn());
        QCOMPARE(plate1->getShownRows(), QList<int>({ 2, 3 }));
        QVERIFY(!plate1->getRecord(0)->inFilter);
        plate1->setShowSelected(true);
        QCOMPARE(plate1->numRows(), 2);
    }
};

OST_TEST(ListRowsTest)
#include "tst_listrows.moc"
