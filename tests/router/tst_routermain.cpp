/*
 * Builds the router window and its record list without a server: the DB objects carry only a host
 * and a user name, and server replies are written by hand and passed straight to the list's slots.
 * Window settings go through a real SQLite file in a temporary folder, whose rows are told apart
 * by host and login, so the tests use different logins to stay out of each other's way. The client
 * mode is a global switch that has to be set before a window is built and put back afterwards.
 */
#include "OstTest.h"

#include "net/DB.h"
#include "net/DBEvent.h"
#include "router/KeysDialog.h"
#include "router/RouterList.h"
#include "router/RouterMain.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"
#include "widgets/ScreenFit.h"

#include <QAction>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

// The router window's menus in both client modes, what nothing selected
// leaves enabled, and where it opens (a stored top of 0 opens at 22; the web
// client opens maximized and tells nothing of the last logout).
class RouterMainTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after the folder and therefore destroyed before it, so the database is closed when
    // its file is deleted.
    std::unique_ptr<VXsqlite> sqlDB;

private slots:
    void initTestCase()
    {
        sqlDB = std::make_unique<VXsqlite>(dir.filePath(QStringLiteral("r.db")));
        QVERIFY(sqlDB->openDB());
        QVERIFY(sqlDB->execSQL(PreferenceDb::createStatement(QStringLiteral("ROUTERPREF"))));
    }

    void init() { ModalSeam::clear(); }

    void menusFollowTheClientMode_data()
    {
        QTest::addColumn<bool>("web");
        QTest::newRow("desktop") << false;
        QTest::newRow("web") << true;
    }
    void menusFollowTheClientMode()
    {
        QFETCH(bool, web);
        setWebClient(web);
        DB offline;
        offline.host = QStringLiteral("vx:4443");
        offline.userName = QStringLiteral("anna");
        RouterMain w(&offline);
        // Put back before the first check, because a failing check returns at once and would leave
        // the web mode on for later tests. The checks below still see the web menus, so the mode
        // is settled when the window is built.
        setWebClient(false);
        QCOMPARE(w.windowTitle(), QStringLiteral("VXrouter [anna]"));
        QCOMPARE(w.action(QStringLiteral("Print..."))->isVisible(), !web);
        QCOMPARE(w.action(QStringLiteral("Email..."))->isVisible(), web);
        QCOMPARE(w.action(QStringLiteral("Export as PDF..."))->isVisible(), !web);
        QCOMPARE(w.action(QStringLiteral("Move..."))->isVisible(), !web);
        QCOMPARE(w.action(QStringLiteral("&New Study..."))->isVisible(), !web);
        // Only one of the two is visible in either mode, which is why they can share a shortcut.
        QCOMPARE(w.action(QStringLiteral("Print..."))->shortcut(), w.action(QStringLiteral("Email..."))->shortcut());
        QCOMPARE(
            w.action(QStringLiteral("Rotate 90 CCW Scale"))->shortcut(), QKeySequence(QStringLiteral("Shift+Right")));

        // Nothing selected: only the list moves and the File and Help menus.
        const QStringList enabled
            = { "Update Records", "&New Study...", "&Close Router", "&Exit", "Previous", "Next", "Topics", "About" };
        for (const char *label : { "Update Records", "&New Study...", "&Close Router", "&Exit", "Rotate...", "Shift...",
                 "Flip", "Cut...", "Truncate Length", "Trim Width", "Rotate 90", "Rotate 90 CCW", "Rotate 90 CCW Scale",
                 "Rotate 90 Scale", "Print...", "Email...", "Export as PDF...", "Previous", "Next", "Context", "Reset",
                 "Rotate/Shift/Identify...", "Move...", "Discard...", "Topics", "About" }) {
            QAction *a = w.action(QString::fromLatin1(label));
            // An unknown label has to stop the test here, with the label as message, before the
            // pointer is used.
            QVERIFY2(a, label);
            if (a->isVisible()) // a hidden action is never enabled
                QCOMPARE(a->isEnabled(), enabled.contains(QString::fromLatin1(label)));
        }
        QVERIFY(!w.keys()->isEnabled());
        QCOMPARE(w.keys()->zoom_combo->currentIndex(), 9);
        QVERIFY(w.contextMenu());
        QCOMPARE(w.contextMenu()->actions().size(), 2);
    }

    void listFollowsTheGenerations()
    {
        RouterList list(nullptr);
        QSignalSpy counts(&list, &RouterList::recordCounts);
        // A reply is a generation line, a count line and then one line for each page or fax. The
        // returned owner is a temporary that lives until the end of the calling statement, so the
        // pointer from get() is valid throughout the slot.
        auto reply = [](const QByteArray &body) {
            auto e = std::make_unique<DBEvent>(nullptr, QString());
            e->body.write(body);
            return e;
        };
        auto states = [&] {
            QList<int> out;
            for (int r = 0; r < list.count(); ++r)
                out.append(list.pageAt(r)->status);
            return out;
        };
        const QColor text = list.palette().color(QPalette::Text);
        const QColor faint = list.palette().color(QPalette::Midlight);

        list.slotPopulateRecords(reply("5\n2\n2612.0004001|\n2612.0003001|\n").get());
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.pageAt(0)->name, QStringLiteral("2612.0003001")); // sorted
        QCOMPARE(list.recordCount(), 2);
        // The same generation changes nothing, whatever its lines.
        list.slotPopulateRecords(reply("5\n1\n2612.0009001|\n").get());
        QCOMPARE(list.count(), 2);
        // A page missing from a newer list is gone, at its place.
        list.slotPopulateRecords(reply("6\n1\n2612.0004001|\n").get());
        // The vanished page keeps its row with status 0 and the other stays at row 1, so row
        // numbers do not shift while the window is open.
        QCOMPARE(states(), QList<int>({ 0, 1 }));
        QCOMPARE(list.pageAt(0)->foreground().color(), faint);
        // Page lists leave the lock generation alone. The two are counted separately, which is why
        // a lock state of generation 3 is accepted below although the page list is at 7.
        QCOMPARE(list.lockGeneration(), 0u);
        // Named again, it is back.
        list.slotPopulateRecords(reply("7\n2\n2612.0004001|\n2612.0003001|\n").get());
        QCOMPARE(states(), QList<int>({ 1, 1 }));
        QCOMPARE(list.pageAt(0)->foreground().color(), text);
        QCOMPARE(list.recordCount(), 2);

        list.slotUpdateRecordStatus(reply("3\n1\n2612.0003|0\n").get());
        // Flag 0 means that someone else holds the fax: the page turns busy, status 3, and is
        // drawn faint like a vanished one.
        QCOMPARE(states(), QList<int>({ 3, 1 }));
        QCOMPARE(list.pageAt(0)->foreground().color(), faint);
        // The three page lists taken over so far sent no counts; only the lock state did, with 2
        // pages of which 1 is busy.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.last(), QList<QVariant>({ 2, 1 }));
        list.slotUpdateRecordStatus(reply("3\n1\n2612.0004|1\n").get());
        // Generation 3 was already applied, so this reply is dropped although its content differs,
        // and no counts go out.
        QCOMPARE(counts.count(), 1);
        list.slotUpdateRecordStatus(reply("4\n1\n2612.0004|1\n").get());
        // A lock state replaces the one before it. 2612.0003 is no longer named and becomes free,
        // status 1, while flag 1 marks 2612.0004 as held by this session, status 2, which does not
        // count as busy.
        QCOMPARE(states(), QList<int>({ 1, 2 }));
        QCOMPARE(counts.last(), QList<QVariant>({ 2, 0 }));
        QCOMPARE(list.pageAt(1)->foreground().color(), text);
    }

    void opensWhereItWasLeft()
    {
        DB offline;
        offline.host = QStringLiteral("vx:4443");
        offline.userName = QStringLiteral("ben");
        {
            RouterSetting row(offline.host, offline.userName);
            // The database has to be set before save() here, and before restoreSetting() on the
            // window below, since both work on the stored row.
            row.setSqlDB(sqlDB.get());
            row.Xpos = 10;
            row.Ypos = 0;
            row.Width = 700;
            row.Height = 500;
            row.Logout = 1;
            row.OutTime = QStringLiteral("Fri Dec 18 03:00:00 2026");
            row.save();
        }
        RouterMain w(&offline);
        w.setSqlDB(sqlDB.get());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w.restoreSetting();
        QCOMPARE(w.size(), QSize(700, 500));
        QCOMPARE(w.settings().Ypos, 22);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("VXrouter - Auto Logout"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>You were automatically logged out of your previous session at </b>Fri Dec 18 03:00:00 "
                           "2026"));
        // The reason is cleared once it has been told; otherwise the same notice would come up at
        // the next start too.
        QCOMPARE(w.settings().Logout, 0);
        w.close(); // stores the row with no logout pending
        // A fresh object, so the values can only come from the stored row and not from the
        // window's memory.
        RouterSetting row(offline.host, offline.userName);
        row.setSqlDB(sqlDB.get());
        row.read();
        QCOMPARE(row.Logout, 0);
        QVERIFY(!row.OutTime.isEmpty());

        // The web client: maximized, and no notice.
        row.Logout = 2;
        row.save();
        setWebClient(true);
        RouterMain web(&offline);
        web.setSqlDB(sqlDB.get());
        web.restoreSetting();
        setWebClient(false);
        QVERIFY(web.isMaximized());
        // The web client clears the pending reason as well, although it shows no notice for it.
        QCOMPARE(web.settings().Logout, 0);
        QCOMPARE(ModalSeam::pending(), 0);
        web.close();
    }

    // Closed against the screen's bottom right corner, the window reopens
    // exactly there, its own area where it was, with the placement that
    // moves dialogs onto the screen watching: a dialog's frame would be
    // moved in by its thickness. Closed and opened twice, it stays put.
    void reopensInPlaceNotFittedAsADialog()
    {
        ScreenFit::install();
        DB offline;
        offline.host = QStringLiteral("vx:4443");
        offline.userName = QStringLiteral("cleo");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size(qMin(700, area.width() - 20), qMin(500, area.height() - 20));
        // QRect::bottomRight() is the last pixel inside, hence the - 1. On an area of 1024 x 768
        // at the origin it is (1023, 767), and a 700 x 500 window starts at (324, 268), ending
        // exactly on the edge since 324 + 700 = 1024.
        const QRect corner(area.bottomRight() - QPoint(size.width() - 1, size.height() - 1), size);
        {
            RouterSetting row(offline.host, offline.userName);
            row.setSqlDB(sqlDB.get());
            row.Xpos = corner.x();
            row.Ypos = corner.y();
            row.Width = size.width();
            row.Height = size.height();
            row.save();
        }
        // The second round opens from the row that the first one stored on closing, so a shift by
        // the frame's thickness would show up even if it arose only while saving.
        for (int session = 0; session < 2; ++session) {
            RouterMain w(&offline);
            w.setSqlDB(sqlDB.get());
            w.restoreSetting();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Past the placement's second look.
            QTest::qWait(50);
            QCOMPARE(windowPlace(&w), corner);
            w.close();
        }
    }
};

OST_TEST(RouterMainTest)
#include "tst_routermain.moc"
