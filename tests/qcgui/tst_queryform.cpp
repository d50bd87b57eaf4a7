#include "OstTest.h"

#include "../entrygui/EntryGuiFixture.h"
#include "../net/NetTestHelpers.h"
#include "DemoSession.h"
#include "ShiftedLines.h"
#include "TestSupport.h"

#include "app/menus/QueryMenu.h"
#include "app/menus/RsnMenu.h"
#include "dataview/DataForm.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/VXdateTime.h"
#include "net/DBEvent.h"
#include "output/gui/EmailForm.h"
#include "qc/gui/QcListCommon.h"
#include "qc/gui/QcPrintForm.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// A query line as the qcs reply carries it. `field` is the line's field
// number (the record index less 2).
QString qLine(int status, int plate, int visit, qint64 pid, int field, int problem, int type = 1, int usage = 1,
    const QString &modified = QStringLiteral("monitor 26/12/10 10:00:00"), const QString &value = QString(),
    const QString &reply = QString(), const QString &text = QString())
{
    return QStringLiteral("%1|1|0000/0000000|254|%2|%3|%4|%5|1|||%6|Field %5|%7|%8|%9|%10||monitor 26/11/01 09:00:00|")
               .arg(status)
               .arg(plate)
               .arg(visit)
               .arg(pid)
               .arg(field)
               .arg(reply, value)
               .arg(problem)
               .arg(type)
               .arg(text)
        + modified + QLatin1Char('|') + (status >= 3 && status <= 5 ? modified : QString()) + QLatin1Char('|')
        + QString::number(usage) + QLatin1Char('|');
}

QString stamp(int daysAgo)
{
    return QStringLiteral("monitor ") + QDate(2026, 12, 17).addDays(-daysAgo).toString(QStringLiteral("yy/MM/dd"))
        + QStringLiteral(" 10:00:00");
}

QString longDate(int daysAgo)
{
    return QLocale::system().toString(QDate(2026, 12, 17).addDays(-daysAgo), QLocale::LongFormat);
}

QImage pictureOf(const QTreeWidgetItem *item)
{
    return item->icon(0).pixmap(QSize(24, 16)).toImage();
}

} // namespace

// The Queries view against the stand-in server's demo study: the site
// tree, the items a reply builds, the show modes and message line, keeping
// in step with saved records, the Data view's field, the site fetch's
// failures and the list printout.
class QueryFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    struct View
    {
        DemoSession session;
        std::unique_ptr<EdcTask> task;
        QMenuBar bar;
        std::unique_ptr<QueryMenu> menu;
        std::unique_ptr<QueryForm> page;
    };

    std::unique_ptr<View> open(const QString &user, const QString &password)
    {
        auto v = std::make_unique<View>();
        if (!v->session.openStudy(server.port(), user, password))
            return nullptr;
        v->task = std::make_unique<EdcTask>(v->session.study.get());
        v->menu = std::make_unique<QueryMenu>(&v->bar);
        v->page = std::make_unique<QueryForm>(v->menu.get());
        v->page->setStudy(v->session.study.get(), v->task.get());
        v->page->slotLockModeChanged(EDC_LOCK_PATIENT);
        return v;
    }
    std::unique_ptr<View> monitor() { return open(nettest::monitor, nettest::monitorPassword); }

    static QTreeWidgetItem *site(QueryForm *page, int number)
    {
        for (int i = 0; i < page->tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *s = page->tree()->topLevelItem(i);
            if (s->text(QueryForm::COL_KEY).toInt() == number)
                return s;
        }
        return nullptr;
    }

    static QStringList keys(const QTreeWidgetItem *site)
    {
        QStringList out;
        for (int i = 0; site && i < site->childCount(); ++i)
            out.append(site->child(i)->text(QueryForm::COL_KEY));
        return out;
    }

    // Builds a site's items from reply lines and opens it without a fetch.
    static QTreeWidgetItem *fill(QueryForm *page, int number, const QStringList &lines)
    {
        QTreeWidgetItem *s = site(page, number);
        QString text = lines.join(QLatin1Char('\n'));
        QTextStream stream(&text);
        page->buildQCsForCenter(stream, static_cast<VXtreeWidgetItem *>(s));
        page->fetchOnExpand = false;
        page->slotAboutToExpand(s);
        page->fetchOnExpand = true;
        return s;
    }

    // A record tree from the site down to one page holding the record.
    struct PageItems
    {
        RecordTreeItem site;
        RecordTreeItem *patient;
        RecordTreeItem *visit;
        RecordTreeItem *page;
        std::unique_ptr<Record> record;

        PageItems(int siteNumber, const QString &line)
            : patient(new RecordTreeItem(&site))
            , visit(new RecordTreeItem(patient))
            , page(new RecordTreeItem(visit))
            , record(std::make_unique<Record>(LocalLine::ofFile(line)))
        {
            site.setText(3, QString::number(siteNumber));
            page->setRecord(record.get());
        }
    };

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(12, 0, 0)));
    }

    void cleanupTestCase() { VXdateTime::setClockForTests(QDateTime()); }

    void init()
    {
        ModalSeam::clear();
        server.clearFaults();
    }

    void sitesAreListedInNumberOrder()
    {
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QCOMPARE(page->tree()->topLevelItemCount(), 4);
        QCOMPARE(page->tree()->topLevelItem(0)->text(0), QStringLiteral("Site 1 - Northfield Clinic"));
        QCOMPARE(page->tree()->topLevelItem(3)->text(0), QStringLiteral("Site 99 - Error monitor (Error Monitor)"));
        page->setPreference(0x10000000);
        QCOMPARE(page->tree()->topLevelItem(3)->text(0), QStringLiteral("Site 99 (Error Monitor)"));
        page->setPreference(0x20000000);
        QCOMPARE(page->tree()->topLevelItem(0)->text(0), QStringLiteral("Northfield Clinic"));
        page->setPreference(0);
        QCOMPARE(page->messageLabel()->text(), QStringLiteral("No active site"));
    }

    // Reply lines become items in key order; what the user may not see, or
    // what the list never shows, gives no item and the rest still counts.
    void replyLinesBuildItemsInKeyOrder()
    {
        auto v = monitor();
        QVERIFY(v);
        Study *study = v->session.study.get();
        auto *plate501 = new Plate(study);
        plate501->number = 501;
        study->plates.append(plate501);
        QueryForm *page = v->page.get();
        const QStringList lines {
            qLine(1, 2, 1, 1010, 6, 3, 1, 1, stamp(7), QStringLiteral("72.5")), // the masked weight: seen here
            qLine(1, 1, 0, 1001, 5, 1), // problem 1 sorts after 30 and 31
            qLine(1, 1, 0, 1001, 5, 30), qLine(0, 1, 0, 1001, 4, 31), qLine(1, 1, 2, 1001, 3, 3),
            qLine(1, 3, 1, 999, 5, 44), // a code without a label
            qLine(1, 501, 1, 1001, 5, 3), // the query report page
            qLine(1, 77, 1, 1001, 5, 3), // a plate the setup lacks
            qLine(7, 1, 0, 1001, 6, 3), // pending delete
        };
        QTreeWidgetItem *s = fill(page, 1, lines);
        // The study sorts its problems 2 to 6, 21 to 23, 30, 31, then 1: the
        // order comes before the code.
        QCOMPARE(keys(s),
            QStringList({ "0000000000000000999:000001:0003:0000007:00:44",
                "0000000000000001001:000000:0001:0000006:10:31", "0000000000000001001:000000:0001:0000007:09:30",
                "0000000000000001001:000000:0001:0000007:11:01", "0000000000000001001:000002:0001:0000005:02:03",
                "0000000000000001010:000001:0002:0000008:02:03" }));
        // The menu starts on the outstanding queries: the pending one is hidden.
        QCOMPARE(page->shownQueryCount(), 5);
        QVERIFY(s->child(1)->isHidden());
        // Columns of one item: patient, visit and page, problem, status and
        // the hidden columns the find dialog and the printout read.
        const QTreeWidgetItem *weight = s->child(5);
        QCOMPARE(weight->text(QueryForm::COL_PATIENT), QStringLiteral("1010"));
        QVERIFY(weight->text(QueryForm::COL_VISIT_PAGE).contains(QStringLiteral(" : ")));
        QCOMPARE(weight->text(QueryForm::COL_FIELD_PROBLEM), QStringLiteral("Field 6 := 72.5 (Inconsistent)"));
        QCOMPARE(s->child(0)->text(QueryForm::COL_FIELD_PROBLEM), QStringLiteral("Field 5 : (QC Problem Code 44)"));
        QVERIFY(weight->text(QueryForm::COL_STATUS_REPLY).startsWith(QStringLiteral("Outstanding")));
        QCOMPARE(weight->text(QueryForm::COL_STATUS), QStringLiteral("1"));
        QCOMPARE(weight->text(QueryForm::COL_NODE), QStringLiteral("4"));
        QCOMPARE(weight->text(QueryForm::COL_DAYS), QStringLiteral("7"));
        QCOMPARE(pictureOf(weight), QcListCommon::picture(QStringLiteral("red_x_xpm")).toImage());
        QCOMPARE(pictureOf(s->child(1)), QcListCommon::picture(QStringLiteral("yellow_dash_xpm")).toImage());
    }

    // The site user may neither see internal queries nor blinded fields.
    void hiddenInternalAndBlindedQueriesGiveNoItem()
    {
        const QStringList lines {
            qLine(1, 1, 0, 1001, 5, 3, 1, 2), // internal, outstanding
            qLine(5, 1, 0, 1001, 6, 3, 1, 2), // internal, resolved
            qLine(1, 2, 1, 1001, 6, 3), // masked weight
            qLine(1, 2, 1, 1001, 7, 3), // hidden systolic pressure
            qLine(1, 2, 1, 1001, 8, 3), // the pain score, seen by everyone
        };
        auto v = open(nettest::siteUser, QStringLiteral("Site254go"));
        QVERIFY(v);
        QCOMPARE(keys(fill(v->page.get(), 1, lines)), QStringList({ "0000000000000001001:000001:0002:0000010:02:03" }));
        auto m = monitor();
        QVERIFY(m);
        QCOMPARE(keys(fill(m->page.get(), 1, lines)).size(), 5);
    }

    void showModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("message");
        const QString between = QStringLiteral(" modified between %1 and %2");
        QTest::newRow("all") << 1 << 6
                             << QStringLiteral("Site 3 - 6 queries (4 resolved and 2 outstanding)")
                + between.arg(longDate(16), longDate(2));
        QTest::newRow("outstanding") << 2 << 2
                                     << QStringLiteral("Site 3 - 2 outstanding queries")
                + between.arg(longDate(6), longDate(5));
        QTest::newRow("resolved") << 3 << 3
                                  << QStringLiteral("Site 3 - 3 resolved queries")
                + between.arg(longDate(16), longDate(3));
        QTest::newRow("pending") << 4 << 1
                                 << QStringLiteral("Site 3 - 1 pending queries modified on %1").arg(longDate(2));
        QTest::newRow("overdue visit")
            << 5 << 1 << QStringLiteral("Site 3 - 1 overdue visit queries modified on %1").arg(longDate(5));
        QTest::newRow("missing page") << 6 << 0 << QStringLiteral("Site 3 - 0 missing page queries");
        QTest::newRow("correction")
            << 7 << 1
            << QStringLiteral("Site 3 - 1 outstanding data field correction queries modified on %1").arg(longDate(6));
        QTest::newRow("clarification") << 8 << 0
                                       << QStringLiteral("Site 3 - 0 outstanding information clarification queries");
        QTest::newRow("past 5 days")
            << 100 << 1
            << QStringLiteral("Site 3 - 1 outstanding queries modified in past 5 days on %1").arg(longDate(5));
        QTest::newRow("more than 5 days")
            << 200 << 1
            << QStringLiteral("Site 3 - 1 outstanding queries modified more than 5 days ago on %1").arg(longDate(6));
    }

    // Site 3 with 3 resolved, 1 pending and 2 outstanding queries: an overdue
    // visit 5 days old and a data correction 6 days old.
    void showModes()
    {
        QFETCH(int, mode);
        QFETCH(int, shown);
        QFETCH(QString, message);
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QTreeWidgetItem *s = fill(page, 3,
            { qLine(3, 1, 0, 3001, 5, 30, 1, 1, stamp(16)), qLine(4, 1, 0, 3002, 5, 30, 1, 1, stamp(5)),
                qLine(5, 1, 0, 3003, 5, 30, 1, 1, stamp(3)), qLine(0, 1, 0, 3004, 5, 30, 1, 1, stamp(2)),
                qLine(1, 1, 3, 3005, 4, 22, 1, 1, stamp(5)), qLine(2, 2, 1, 3006, 6, 31, 2, 1, stamp(6)) });
        QCOMPARE(s->childCount(), 6);
        v->menu->setShowMode(mode);
        page->slotShowQueryByMenu(v->menu->currentMode());
        int visible = 0;
        for (int i = 0; i < s->childCount(); ++i)
            visible += s->child(i)->isHidden() ? 0 : 1;
        QCOMPARE(visible, shown);
        QCOMPARE(page->shownQueryCount(), shown);
        QCOMPARE(page->messageLabel()->text(), message);
        QCOMPARE(page->isListOutputAllowed(), shown > 0);
        QCOMPARE(v->menu->fileMenu()->row(EDC_StatusFilePrint)->isEnabled(), shown > 0);
    }

    // A saved page adds its query in key order, a resolved one changes its
    // picture and status, a deleted one goes; a query still being edited is
    // left out.
    void savedRecordAddsRepicturesAndRemovesItems()
    {
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QTreeWidgetItem *s = site(page, 1);
        page->slotAboutToExpand(s);
        QVERIFY(page->tree()->isItemExpanded(s));
        const QStringList before = keys(s);
        QCOMPARE(before.size(), 7);

        PageItems items(1, QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|"));
        auto *query = new QC_record(qLine(1, 2, 1, 1001, 9, 30));
        auto *editing = new QC_record(qLine(1, 2, 1, 1001, 5, 30));
        editing->changed = true;
        items.record->addQC(query);
        items.record->addQC(editing);
        page->slotUpdateQc(items.page);
        const QString key = QStringLiteral("0000000000000001001:000001:0002:0000011:09:30");
        QStringList expected = before;
        expected.append(key);
        std::sort(expected.begin(), expected.end());
        QCOMPARE(keys(s), expected);
        QTreeWidgetItem *added = page->findQcItem(s, 1001, 1, 2, 11, 30);
        QVERIFY(added);
        QCOMPARE(pictureOf(added), QcListCommon::picture(QStringLiteral("red_x_xpm")).toImage());
        // The first query in key order is current after the update.
        QCOMPARE(page->tree()->currentItem(), s->child(0));

        query->status = 5;
        query->resolved = stamp(0);
        page->slotUpdateQc(items.page);
        QCOMPARE(page->findQcItem(s, 1001, 1, 2, 11, 30), added);
        QCOMPARE(pictureOf(added), QcListCommon::picture(QStringLiteral("green_ck_xpm")).toImage());
        QVERIFY(added->text(QueryForm::COL_STATUS_REPLY).startsWith(QStringLiteral("Resolved corrected")));
        QCOMPARE(added->text(QueryForm::COL_STATUS), QStringLiteral("5"));

        query->status = 7;
        page->slotUpdateQc(items.page);
        QVERIFY(!page->findQcItem(s, 1001, 1, 2, 11, 30));
        QCOMPARE(keys(s), before);
        QVERIFY(!page->shownQueryItems().contains(added));
    }

    // A reloaded record drops the items of queries only added in memory and
    // the missing-page query of a page that now exists; changed keys move
    // the items to the new patient's site.
    void reloadAndChangedKeys()
    {
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QTreeWidgetItem *s
            = fill(page, 1, { qLine(1, 2, 1, 1001, 4, 21), qLine(1, 2, 1, 1001, 8, 30), qLine(1, 3, 1, 1001, 5, 30) });
        Record copy(LocalLine::ofFile(QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|")));
        PageItems items(1, QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|"));
        items.record->setNewRecPtr(&copy);
        auto *added = new QC_record(qLine(1, 2, 1, 1001, 8, 30));
        added->added = true;
        copy.addQC(added);
        page->slotReloadQc(items.page);
        QCOMPARE(keys(s), QStringList({ "0000000000000001001:000001:0003:0000007:09:30" }));

        page->slotUpdateKeys(1, 1001, 1, 3, 2, 2005, 1, 3);
        QCOMPARE(s->childCount(), 0);
        QTreeWidgetItem *moved = site(page, 2)->child(0);
        QCOMPARE(moved->text(QueryForm::COL_PATIENT), QStringLiteral("2005"));
        QCOMPARE(moved->text(QueryForm::COL_KEY), QStringLiteral("0000000000000002005:000001:0003:0000007:09:30"));
    }

    // Choosing the Queries view on a field with two queries selects the one
    // whose problem the Data view's problem list names.
    void workingSiteSelectsTheQueryOfTheDataField()
    {
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        DataForm data(nullptr, nullptr);
        page->dataWin = &data;
        QTreeWidgetItem *s = fill(page, 1, { qLine(1, 2, 1, 1001, 6, 30), qLine(1, 2, 1, 1001, 6, 31) });
        page->slotAboutToCollapse(s);
        QCOMPARE(page->getWorkingSite(), -1);

        entrygui::Page p;
        p.field(Field::TYPE_STRING, 8, { QRect(10, 10, 80, 22) });
        p.open({ QStringLiteral("05/11/2026") });
        Record record(LocalLine::ofFile(QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|")));
        record.addQC(new QC_record(qLine(1, 2, 1, 1001, 6, 30)));
        record.addQC(new QC_record(qLine(1, 2, 1, 1001, 6, 31)));
        EDC::setRecord(&record, &p.canvas, false);
        QVERIFY(EDC::enterField(p.at(0), false, false));
        QCOMPARE(EDC::currentRecord(), &record);

        // The site is fetched anew: its items come from the server, then the
        // Data view's page brings its own.
        page->setWorkingSite(1);
        QVERIFY(page->tree()->isItemExpanded(s));
        PageItems items(1, record.getRecordString());
        items.record->addQC(new QC_record(qLine(1, 2, 1, 1001, 6, 30)));
        items.record->addQC(new QC_record(qLine(1, 2, 1, 1001, 6, 31)));
        page->slotUpdateQc(items.page);
        data.currentProbCode = 31;
        page->setWorkingSite(1);
        QTreeWidgetItem *second = page->findQcItem(s, 1001, 1, 2, 8, 31);
        QVERIFY(second);
        QCOMPARE(page->tree()->currentItem(), second);
        page->tree()->setCurrentItem(s);
        page->setCurrentView(3);
        QCOMPARE(page->tree()->currentItem(), second);
        EDC::setRecord(nullptr, nullptr, false);
        page->dataWin = nullptr;
    }

    // The site fetch against the server: a site with no query opens empty, a
    // failed fetch or an unreadable body leaves it closed.
    void siteFetchFailures()
    {
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QTreeWidgetItem *two = site(page, 2);
        page->slotAboutToExpand(two);
        QVERIFY(page->tree()->isItemExpanded(two));
        QCOMPARE(two->childCount(), 0);
        QCOMPARE(page->messageLabel()->text(), QStringLiteral("Site 2 - 0 outstanding queries"));
        QCOMPARE(page->getWorkingSite(), 2);

        QVERIFY(server.faultStatus(QStringLiteral("qcs"), 500, QStringLiteral("Broken")));
        QTreeWidgetItem *one = site(page, 1);
        page->slotAboutToExpand(one);
        QVERIFY(!page->tree()->isItemExpanded(one));
        QCOMPARE(one->childCount(), 0);
        QVERIFY(!page->inRequest());
        QVERIFY(server.clearFaults());

        // A body that does not uncompress fails the fetch.
        QSignalSpy done(page, &QueryForm::RequestProcessed);
        page->pendingRequests.insert(77, static_cast<VXtreeWidgetItem *>(one));
        DBEvent ev(page, QStringLiteral("/DEdid?cmd=qcs&site=1&compress"));
        ev.requestId = 77;
        ev.contentType = QStringLiteral("vessaro/qcs");
        ev.status = 200;
        ev.body.write("not compressed at all");
        QVERIFY(page->event(&ev));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), 500);
        QCOMPARE(one->childCount(), 0);
        QVERIFY(!page->inRequest());
    }

    // The server's lists: bare lines, compressed, only what the session may
    // see, 404 for a site with none.
    void serverListsQueriesAndReasons()
    {
        auto v = monitor();
        QVERIFY(v);
        Collector c;
        DB *db = v->session.db.get();
        auto fetch = [&](bool queries, unsigned siteNumber) {
            const int before = int(c.got.size());
            if (queries)
                db->getQCsForCenter(&c, siteNumber);
            else
                db->getReasonsForCenter(&c, siteNumber);
            if (!c.waitFor(before + 1))
                return Collector::Reply();
            return c.got.at(before);
        };
        Collector::Reply r = fetch(true, 1);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QStringLiteral("vessaro/qcs"));
        QByteArray text;
        QVERIFY(QcListCommon::uncompressList(r.body, text));
        QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 7);
        QSet<int> statuses;
        for (const QString &l : lines) {
            QVERIFY2(!l.startsWith(QLatin1String("q|")), qPrintable(l));
            statuses.insert(QC_record(l).status);
        }
        QCOMPARE(statuses, QSet<int>({ 0, 1, 2, 3, 4, 5 }));
        QCOMPARE(fetch(true, 2).status, 404);
        QCOMPARE(fetch(true, 65535).status, 200);

        r = fetch(false, 1);
        QCOMPARE(r.contentType, QStringLiteral("vessaro/reasons"));
        QVERIFY(QcListCommon::uncompressList(r.body, text));
        lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(!lines.first().startsWith(QLatin1String("r|")));
        QCOMPARE(fetch(false, 3).status, 404);

        // The site user gets neither the internal query, nor 1002's page
        // above its levels, nor the query on the masked weight.
        auto s = open(nettest::siteUser, QStringLiteral("Site254go"));
        QVERIFY(s);
        db = s->session.db.get();
        r = fetch(true, 1);
        QCOMPARE(r.status, 200);
        QVERIFY(QcListCommon::uncompressList(r.body, text));
        lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        for (const QString &l : lines) {
            const QC_record q(l);
            QVERIFY(q.usage != 2);
            QVERIFY(q.pid != 1002);
            QVERIFY(q.plate != 2);
        }
    }

    // The Queries and Reasons lists of site 1 as the server sends their
    // lines on 1001's masked weight and hidden pressure shifted (a field
    // added after the patient id, the field number missing, under plate
    // 501's keys), each line twice: the reviewer, without the right to
    // blinded fields, is shown no item of them, no weight (300), pressure
    // (163) or note text; the monitor is shown one item a line of the whole
    // listing.
    void aShiftedNoteReachesNoListItem_data()
    {
        QTest::addColumn<int>("notes");
        QTest::newRow("whole") << int(ost::shifted::Notes::Whole);
        QTest::newRow("field added after the patient id") << int(ost::shifted::Notes::AddedAfterPatient);
        QTest::newRow("field number missing") << int(ost::shifted::Notes::FieldMissing);
        QTest::newRow("under plate 501's keys") << int(ost::shifted::Notes::OtherPlateKeys);
    }

    void aShiftedNoteReachesNoListItem()
    {
        QFETCH(int, notes);
        const auto shape = ost::shifted::Notes(notes);
        const QByteArray queries = ost::shifted::listing('q', shape);
        const QByteArray reasons = ost::shifted::listing('r', shape);
        QVERIFY(server.faultAnswer(QStringLiteral("qcs"), queries + queries));
        QVERIFY(server.faultAnswer(QStringLiteral("reasons"), reasons + reasons));
        const auto texts = [](const QTreeWidgetItem *s, int columns, int *items) {
            QStringList out;
            *items = s ? s->childCount() : -1;
            for (int i = 0; s && i < s->childCount(); ++i)
                for (int c = 0; c < columns; ++c)
                    out << s->child(i)->text(c);
            return out.join(QLatin1Char('|'));
        };
        for (const bool sees : { false, true }) {
            auto v = sees ? monitor() : open(QStringLiteral("reviewer"), QStringLiteral("Review254!"));
            QVERIFY(v);
            QueryForm *page = v->page.get();
            QTreeWidgetItem *one = site(page, 1);
            QVERIFY(one);
            page->slotAboutToExpand(one);
            int items = 0;
            const QString shownQueries = texts(one, page->tree()->columnCount(), &items);
            // The Queries list leaves out the QC report plate's lines.
            const bool whole = shape == ost::shifted::Notes::Whole;
            if (sees && whole)
                QCOMPARE(items, 2);
            RsnMenu menu(&v->bar);
            RsnForm reasonsPage(&menu);
            reasonsPage.setStudy(v->session.study.get(), v->task.get());
            QTreeWidgetItem *reasonSite = nullptr;
            for (int i = 0; i < reasonsPage.tree()->topLevelItemCount() && !reasonSite; ++i)
                if (reasonsPage.tree()->topLevelItem(i)->text(RsnForm::ColKey).toInt() == 1)
                    reasonSite = reasonsPage.tree()->topLevelItem(i);
            QVERIFY(reasonSite);
            reasonsPage.slotAboutToExpand(reasonSite);
            int reasonItems = 0;
            const QString shownReasons
                = texts(reasonsPage.openSiteItem(), reasonsPage.tree()->columnCount(), &reasonItems);
            if (sees && whole)
                QCOMPARE(reasonItems, 2);
            const QStringList shown = ost::shifted::blindedIn(shownQueries + '|' + shownReasons);
            if (sees) {
                QVERIFY2(!whole || shown.size() == 6, qPrintable(shown.join(QStringLiteral(", "))));
            } else {
                QVERIFY2(shown.isEmpty(), qPrintable(shownQueries + '\n' + shownReasons));
                QCOMPARE(items, 0);
                QCOMPARE(reasonItems, 0);
            }
        }
    }

    // The printed list of an open site through the options dialog: a PDF
    // that qpdf accepts; the printed text joins wrapped lines.
    void listPdfAndMail()
    {
        QCOMPARE(QueryForm::printText(QStringLiteral("Field := v\n(label)\nmore\nDetails: text\nwrapped")),
            QStringLiteral("Field := v\n(label) more\nDetails: text wrapped"));
        QCOMPARE(QueryForm::printText(QStringLiteral("a\nb\nNote: x")), QStringLiteral("a\nb Note: x"));

        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        QVERIFY(!page->doPrint(true, QStringLiteral("/tmp/none.pdf")));
        page->slotAboutToExpand(site(page, 1));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("site1.pdf"));
        QTimer::singleShot(0, this, [] {
            if (auto *d = qobject_cast<QcPrintForm *>(QApplication::activeModalWidget()))
                d->slotOK();
        });
        QVERIFY(page->doPrint(true, pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
        if (qpdf.waitForStarted(10000)) {
            QVERIFY(qpdf.waitForFinished(60000));
            QCOMPARE(qpdf.exitCode(), 0);
        }

        // Mailing the list: the PDF is made in a folder of the run's own and
        // gone afterwards, whether or not the mail went.
        EmailForm mail;
        page->setEmailWin(&mail);
        mail.setMailTo(QStringLiteral("monitor@example.org"));
        mail.setPdfFolder(dir.path());
        mail.setPdfName(QStringLiteral("mailed.pdf"));
        v->task->recordCount = 0;
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QString shownPdf;
        QTimer::singleShot(0, this, [&shownPdf] {
            if (auto *d = qobject_cast<QcPrintForm *>(QApplication::activeModalWidget())) {
                shownPdf = d->getPdfFileName();
                d->slotOK();
            }
        });
        qputenv("VESSARO_DIR", dir.path().toLocal8Bit());
        page->slotEmail();
        qunsetenv("VESSARO_DIR");
        QVERIFY(shownPdf.endsWith(QStringLiteral("mailed.pdf")));
        QVERIFY(!QFileInfo::exists(shownPdf));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mailed.pdf"))));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Unable to send above email.")));
    }

    // Cancel in the list's progress window once its rows are being drawn:
    // a save keeps the old file byte for byte and a mail sends nothing;
    // the same save without the cancel then writes the list.
    void aCancelledListLeavesTheOldFileAndSendsNothing_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("save as PDF") << false;
        QTest::newRow("email") << true;
    }
    void aCancelledListLeavesTheOldFileAndSendsNothing()
    {
        QFETCH(bool, mail);
        auto v = monitor();
        QVERIFY(v);
        QueryForm *page = v->page.get();
        page->slotAboutToExpand(site(page, 1));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("site1.pdf"));
        const QByteArray old("old list, kept\n");
        QVERIFY(ost::writeFileBytes(pdf, old));

        // Options accepted as the user would, then Cancel pressed once the
        // progress window stands over the rows.
        bool accepted = false;
        bool cancelled = false;
        auto *poll = new QTimer(this);
        poll->setInterval(0);
        connect(poll, &QTimer::timeout, this, [&accepted, &cancelled, poll] {
            auto *d = qobject_cast<QcPrintForm *>(QApplication::activeModalWidget());
            if (d && !accepted) {
                accepted = true;
                if (QFileInfo::exists(d->getPdfFileName()))
                    ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                d->slotOK();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<QProgressDialog *>(w);
                if (p && p->windowTitle() == QStringLiteral("Ostrella - Save As PDF...")) {
                    poll->stop();
                    poll->deleteLater();
                    auto *button = p->findChild<QPushButton *>();
                    cancelled = button != nullptr;
                    if (button)
                        button->click();
                    return;
                }
            }
        });
        poll->start();

        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        EmailForm mailForm;
        if (mail) {
            QVERIFY(QDir().mkpath(bin));
            QVERIFY(ost::writeFakeMailPacker(bin, args, kept, 0));
            page->setEmailWin(&mailForm);
            mailForm.setMailTo(QStringLiteral("monitor@example.org"));
            mailForm.setPdfFolder(dir.path());
            mailForm.setPdfName(QStringLiteral("site1.pdf"));
            v->task->recordCount = 0;
            ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
            // A mail that went would report itself: answered, not waited on.
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            qputenv("VESSARO_DIR", dir.path().toLocal8Bit());
            page->slotEmail();
            qunsetenv("VESSARO_DIR");
            QVERIFY(!QFile::exists(args));
            QVERIFY(!QFile::exists(kept));
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("EmailForm"));
            ModalSeam::clear();
        } else {
            QVERIFY(!page->doPrint(true, pdf));
        }
        QVERIFY(cancelled);
        QCOMPARE(ost::fileBytes(pdf), old);
        QCOMPARE(ost::filesIn(dir.path()), QStringList({ QStringLiteral("site1.pdf") }));
        QCOMPARE(ModalSeam::pending(), 0);

        QTimer::singleShot(0, this, [] {
            if (auto *d = qobject_cast<QcPrintForm *>(QApplication::activeModalWidget())) {
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                d->slotOK();
            }
        });
        QVERIFY(page->doPrint(true, pdf));
        QVERIFY(ost::fileBytes(pdf).startsWith("%PDF-"));
    }
};

OST_TEST(QueryFormTest)
#include "tst_queryform.moc"
