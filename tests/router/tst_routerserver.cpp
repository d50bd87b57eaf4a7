/*
 * Runs complete router windows against a local server process, with a real sign-in, and checks
 * both what the windows show and which requests reached the server's log. The server is restarted
 * with the demo data before each test, so locks, cuts and discards of one test do not reach the
 * next; the settings database, the answer queues and the view's last folder do outlive a test.
 * Dialogs are answered from queues that are filled beforehand. The row statuses used throughout
 * are 0 for gone, 1 for free, 2 for locked by this session and 3 for busy elsewhere.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "TestSupport.h"

#include "output/gui/EmailForm.h"
#include "router/FaxViewer.h"
#include "router/KeysDialog.h"
#include "router/RouterList.h"
#include "router/RouterMain.h"
#include "router/RouterView.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using ost::VxHttpClient;
using ost::VxServerProcess;

namespace {
const QString monitorPassword = QStringLiteral("Monitor254!");

QByteArray qpdf(const QStringList &args, int *exitCode)
{
    // Both output channels are joined so that a failed check can print whatever the tool said. A
    // crash is reported as -1, which cannot be mistaken for success.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/qpdf"), args);
    p.waitForFinished(30000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}
} // namespace

// The router window against the stand-in server with two router sessions of
// the monitor: fax locks, busy rows, identification of one page and of
// several, a cut, a discard, the PDF export and mail, the locks given back
// on close, the logout notice of the next run and the identify panel's
// checks (plate 3 codes its visit in the barcode here).
class RouterServerTest : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    QTemporaryDir home;
    // Declared after the folder, so the database closes before its file is deleted.
    std::unique_ptr<VXsqlite> sqlDB;

    struct Session
    {
        // Declared before the connection and so destroyed after it: the sink handed over at
        // sign-in is still there while the connection is taken down.
        SignInSink sink;
        DB db;
    };

    std::unique_ptr<Session> signIn()
    {
        // On the heap because the windows keep the address of db, which has to stay the same when
        // the owner is handed around. Callers declare the session before its window, so the window
        // goes first.
        auto s = std::make_unique<Session>();
        // A failed sign-in gives a null pointer, which the callers check before they build a
        // window.
        if (!signInToServer(s->db, s->sink, server.port(), QStringLiteral("monitor"), monitorPassword))
            return nullptr;
        return s;
    }

    std::unique_ptr<RouterMain> window(Session &s)
    {
        // The list is already filled when this returns; the tests read its rows without an update.
        // The database is set here because the window's settings are read and stored through it.
        auto w = std::make_unique<RouterMain>(&s.db);
        w->setSqlDB(sqlDB.get());
        return w;
    }

    static void select(RouterList *list, const QList<int> &rows)
    {
        // Rows are selected one after the other, so the list handles a selection change for each
        // of them, as it would with a user adding pages.
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }

    // Counts a piece of text in the log since it was last cleared. The leading cmd= matters:
    // without it, a search for lockrouterfax would also count the unlockrouterfax requests.
    int logged(const char *what) { return int(server.requestLog().count(what)); }

    QList<int> statuses(RouterList *list)
    {
        QList<int> out;
        for (int r = 0; r < list->count(); ++r)
            out.append(list->pageAt(r)->status);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        sqlDB = std::make_unique<VXsqlite>(home.filePath(QStringLiteral("router.db")));
        QVERIFY(sqlDB->openDB());
        QVERIFY(sqlDB->execSQL(PreferenceDb::createStatement(QStringLiteral("ROUTERPREF"))));
    }

    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        // Every test begins with the demo's queue; plate 3 codes its visit
        // in the barcode.
        server.stop();
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Asked for only after the start, so that the path is the one of the running server's
        // data.
        const QString setupPath = server.dataDir() + QStringLiteral("/studies/254/setup.json");
        QFile f(setupPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Qt's JSON types are values: at() and toObject() return copies. The changed plate
        // therefore has to be put back into the array, the array into the study and the study into
        // the document, or the edit would be lost.
        QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonObject study = doc.value(QStringLiteral("study")).toObject();
        QJsonArray plates = study.value(QStringLiteral("plates")).toArray();
        for (int i = 0; i < plates.size(); ++i) {
            QJsonObject p = plates.at(i).toObject();
            if (p.value(QStringLiteral("number")).toInt() == 3) {
                p.insert(QStringLiteral("sequenceCoded"), QStringLiteral("Barcode"));
                plates.replace(i, p);
            }
        }
        study.insert(QStringLiteral("plates"), plates);
        doc.insert(QStringLiteral("study"), study);
        // Truncated, so that a shorter text cannot leave the tail of the old one behind.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(doc).toJson());
        f.close();
        // The server has to come up again on the edited file. The log is cleared last, so a test
        // counts only its own requests.
        QVERIFY2(server.restart(&error), qPrintable(error));
        server.clearLog();
    }

    void locksFollowTheSelection()
    {
        // A third page of the fax, queued by a cut of another session.
        {
            // A bare client takes the lock before it queues the page. It lives in its own block,
            // so its session is over before the windows open, and the first window can then report
            // 0 busy pages.
            VxHttpClient raw(server.port());
            QVERIFY(raw.open() && raw.signIn(QStringLiteral("monitor"), monitorPassword));
            QCOMPARE(raw.get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
            // Decoded, the info is 2612.0003|cut from 2612.0003002||||: the fax, a note and empty
            // fields. The body is only the first four bytes of a PNG, enough for a page that is
            // never displayed here.
            QCOMPARE(raw.post("/DEdid?cmd=newrouterimage&info=2612.0003%7Ccut%20from%202612.0003002%7C%7C%7C%7C"
                              "&format=png",
                            QByteArray("\x89PNG"))
                         .status,
                200);
        }
        // Both sessions use the same login. Locks belong to the session, so they still exclude
        // each other.
        auto sa = signIn();
        auto sb = signIn();
        QVERIFY(sa && sb);
        auto a = window(*sa);
        auto b = window(*sb);
        RouterList *la = a->list();
        RouterList *lb = b->list();
        QCOMPARE(la->count(), 3);
        QCOMPARE(la->pageAt(2)->name, QStringLiteral("2612.0003003"));
        QCOMPARE(a->statusLabel(1)->text(), QStringLiteral("3 routable pages (0 busy)"));

        server.clearLog();
        select(la, { 0, 1, 2 });
        // A lock covers a whole fax: the first of the three pages asks for it, and the other two
        // only raise its count, to 3 in the lock table.
        QCOMPARE(logged("cmd=lockrouterfax"), 1);
        QCOMPARE(la->lockTable().value(QStringLiteral("2612.0003")), 3);
        QCOMPARE(statuses(la), QList<int>({ 2, 2, 2 }));
        QVERIFY(a->action(QStringLiteral("Discard..."))->isEnabled());
        // Discarding works on several pages at once, but turning needs exactly one page in the
        // view.
        QVERIFY(!a->action(QStringLiteral("Rotate..."))->isEnabled());
        QCOMPARE(a->keys()->ok_button->text(), QStringLiteral("Identify All"));

        // The other session sees the fax busy; selecting it asks nothing.
        lb->updateRecords();
        // The whole fax is busy for the other session, not just a single page of it. Its window
        // was built before the lock was taken, so it has to fetch the state first.
        QCOMPARE(statuses(lb), QList<int>({ 3, 3, 3 }));
        QCOMPARE(b->statusLabel(1)->text(), QStringLiteral("3 routable pages (3 busy)"));
        server.clearLog();
        select(lb, { 0 });
        QCOMPARE(logged("cmd=lockrouterfax"), 0);
        // The list takes a busy row out of the selection again by itself, so the identify panel is
        // not enabled for it.
        QVERIFY(lb->selectedItems().isEmpty());
        QVERIFY(!b->keys()->isEnabled());

        server.clearLog();
        la->item(0)->setSelected(false);
        la->item(1)->setSelected(false);
        // The count goes from 3 to 1. The server hears of it only when the last page is let go,
        // after which the entry is removed and not kept at 0.
        QCOMPARE(logged("cmd=unlockrouterfax"), 0);
        QVERIFY(a->action(QStringLiteral("Rotate..."))->isEnabled());
        QCOMPARE(a->keys()->ok_button->text(), QStringLiteral("Identify"));
        la->item(2)->setSelected(false);
        QCOMPARE(logged("cmd=unlockrouterfax"), 1);
        QVERIFY(la->lockTable().isEmpty());
        QVERIFY(!a->action(QStringLiteral("Discard..."))->isEnabled());
        QVERIFY(a->action(QStringLiteral("Next"))->isEnabled());
        // With nothing selected the view gets an empty name.
        QVERIFY(a->view()->faxName().isEmpty());
    }

    void identifiesOnePageAndSeveral()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        RouterList *list = w->list();
        KeysDialog *keys = w->keys();
        select(list, { 0 });
        QCOMPARE(w->view()->faxName(), QStringLiteral("2612.0003001"));
        // By the time select() returns the image has been loaded, so the view can be checked
        // straight away.
        QCOMPARE(w->view()->image().size(), QSize(1100, 850));
        keys->study_combo->setEditText(QStringLiteral("254"));
        keys->plate_lineedit->setText(QStringLiteral("2"));
        keys->visit_lineedit->setText(QStringLiteral("1"));
        keys->ok_button->click();
        // Plate 2 does not code its visit: the page goes without it.
        QVERIFY(
            server.requestLog().contains("cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C254%7C2&format=png"));
        // The row is marked gone as soon as the request succeeds, without waiting for a new page
        // list.
        QCOMPARE(list->pageAt(0)->status, 0);

        list->updateRecords();
        QCOMPARE(statuses(list), QList<int>({ 0, 2 })); // the selection moved on

        // A plate that codes its visit keeps it.
        w->close();
        // Destroys the window and with it the panel that keys points to, so keys is set again from
        // the second window before it is used.
        w.reset();
        auto s2 = signIn();
        QVERIFY(s2);
        auto w2 = window(*s2);
        // A new window lists only what the server still has. The row of an identified page stays
        // only in the window in which it disappeared.
        QCOMPARE(w2->list()->count(), 1);
        select(w2->list(), { 0 });
        keys = w2->keys();
        keys->study_combo->setEditText(QStringLiteral("254"));
        keys->plate_lineedit->setText(QStringLiteral("3"));
        keys->visit_lineedit->setText(QStringLiteral("4"));
        keys->ok_button->click();
        // Decoded, the record is 0|0|2612/0003002|254|3|4. The dot of the page name is sent as a
        // slash, and the visit is an extra last field that the record for plate 2 does not have.
        QVERIFY(server.requestLog().contains(
            "cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003002%7C254%7C3%7C4&format=png"));
        w2->list()->updateRecords();
        QCOMPARE(w2->list()->pageAt(0)->status, 0);
        QVERIFY(server.requestLog().contains("cmd=getrouterids"));
    }

    void identifiesSeveralLockedPages()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 0, 1 });
        KeysDialog *keys = w->keys();
        // The text of a list item is accepted as well as a bare number: its leading 254 is what
        // the request carries.
        keys->study_combo->setEditText(QStringLiteral("254 - Ostrella demo"));
        keys->plate_lineedit->setText(QStringLiteral("2"));
        keys->ok_button->click();
        // Several pages go out in one request as a list of names separated by an encoded |, in
        // place of a record for each.
        QVERIFY(server.requestLog().contains(
            "cmd=identifyrouterimage&faxlist=2612.0003001%7C2612.0003002&study=254&plate=2"));
        QCOMPARE(statuses(w->list()), QList<int>({ 0, 0 }));
        // Both pages are gone and no other is left to move on to, so the selection ends up empty.
        QVERIFY(w->list()->selectedItems().isEmpty());
    }

    void aCutMakesANewPage()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 1 });
        RouterView *view = w->view();
        QCOMPARE(view->image().height(), 2200);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        view->finishCutOperation(1100);
        // A cut sends two images. The part below row 1100 is filed under the fax, which gives it
        // the next page number, and the part above it replaces page 2612.0003002 under its own
        // name.
        QCOMPARE(logged("cmd=newrouterimage&info=2612.0003%7Ccut%20from%202612.0003002%7C%7C%7C%7C&format=png"), 1);
        QCOMPARE(logged("cmd=newrouterimage&info=2612.0003002%7Ccut%20in%20two%7C%7C%7C%7C&format=png"), 1);
        // The view goes on showing the shortened page, 1100 of its 2200 rows, and not the new one.
        QCOMPARE(view->image().height(), 1100);
        QCOMPARE(w->list()->count(), 3);
        QCOMPARE(w->list()->pageAt(2)->name, QStringLiteral("2612.0003003"));
        QCOMPARE(w->list()->pageAt(2)->status, 2); // the fax is still ours

        // The server holds both halves.
        w->list()->clearSelection();
        select(w->list(), { 2 });
        QCOMPARE(w->list()->pageImage().height(), 1100);
        select(w->list(), { 1 });
        QCOMPARE(w->list()->pageImage().height(), 1100);
    }

    void previousAndNextStopAtTheEnds()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        RouterList *list = w->list();
        QVERIFY(list->moveToNextAvail()); // nothing selected: the first row
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(list->moveToNextAvail());
        QCOMPARE(w->view()->faxName(), QStringLiteral("2612.0003002"));
        // A refused move leaves the selection as it was; it neither wraps round nor clears it.
        QVERIFY(!list->moveToNextAvail());
        QCOMPARE(list->selectedItems().size(), 1);
        QVERIFY(list->moveToPrevAvail());
        QVERIFY(!list->moveToPrevAvail());
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>({ list->item(0) }));
        // Two selected pages show the current row's page.
        list->item(1)->setSelected(true);
        QCOMPARE(w->view()->faxName(), QStringLiteral("2612.0003001"));
        // With one page the receipt tells where it came from.
        list->item(1)->setSelected(false);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        list->recordContext();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Record Context"));
        QVERIFY(
            ModalSeam::lastText().contains(QStringLiteral("page 1 of a 2 page fax<br>received on 26/12/03 08:15:00")));
    }

    void discardAsksFirst()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 0 });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        // Declined: the call returns false and nothing is sent. The count of 1 further down
        // therefore belongs to the second, confirmed call.
        QVERIFY(!w->list()->confirmDeleteAndMoveToNext());
        QCOMPARE(logged("cmd=deleterouterimage"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QVERIFY(w->list()->confirmDeleteAndMoveToNext());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Confirm delete"));
        QCOMPARE(logged("cmd=deleterouterimage&imgid=2612.0003001"), 1);
        QCOMPARE(w->list()->pageAt(0)->status, 0);
        // The selection moved on to the next page.
        QCOMPARE(w->view()->faxName(), QStringLiteral("2612.0003002"));
    }

    void serverTextsAreShownAsText_data()
    {
        // Both statuses must be handled as a plain error message: no logout, and the idle watch
        // goes on.
        QTest::addColumn<int>("status");
        QTest::newRow("599") << 599;
        QTest::newRow("603") << 603;
    }
    void serverTextsAreShownAsText()
    {
        QFETCH(int, status);
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        QSignalSpy logout(w.get(), &RouterMain::autoLogout);
        select(w->list(), { 0 });
        QVERIFY(server.faultStatus(QStringLiteral("deleterouterimage"), status, QStringLiteral("<b>Not</b> now")));
        // Two dialogs follow each other, the confirmation and then the error message, and each
        // takes the answer queued under its own name.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->list()->confirmDeleteAndMoveToNext();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("error"));
        // The server's markup arrives escaped inside the <qt> element, so the user reads the tags
        // as text and they do not format the message.
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<qt>&lt;b&gt;Not&lt;/b&gt; now</qt>"));
        // The page stays; the window stays usable.
        QCOMPARE(w->list()->pageAt(0)->status, 2);
        QVERIFY(w->idleTracking());
        QCOMPARE(logout.count(), 0);
        QVERIFY(server.clearFaults());
    }

    void aMovedPageLeavesTheRouter()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 0 });
        // The folder is static and so shared by all views. Setting it makes the suggested path
        // predictable whatever ran before.
        RouterView::setLastFolder(home.path());
        const QString path = home.filePath(QStringLiteral("2612_0003001.png"));
        FileDialogSeam::setNextAnswer({ path });
        w->view()->moveOperation();
        // The dots of the name became underscores for the suggested file.
        QCOMPARE(FileDialogSeam::lastStartFolder(), path);
        QCOMPARE(QImage(path).size(), QSize(1100, 850));
        // Moving is saving followed by deleting. The delete request comes only after the file has
        // been written, which is why the failed save below leaves the page locked and in place.
        QCOMPARE(logged("cmd=deleterouterimage&imgid=2612.0003001"), 1);
        QCOMPARE(w->list()->pageAt(0)->status, 0);

        // A file that cannot be written says so and keeps the page.
        select(w->list(), { 1 });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        FileDialogSeam::setNextAnswer({ QStringLiteral("/nonexistent-folder/p.png") });
        w->view()->moveOperation();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Save Failed"));
        QCOMPARE(w->list()->pageAt(1)->status, 2);
    }

    // Move... asks as the program's other file dialogs do: titled by the
    // client and, before any page was moved, in the user's own folder, which
    // exists (a user without a desktop folder starts at home, not in the
    // program's working folder).
    void theMoveDialogIsTitledAndStartsInTheUsersFolder()
    {
        QTemporaryDir userHome;
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(userHome.path()));
        // Runs on every way out, including a failed check that returns early, so later tests get
        // the real home folder back. Declared before the session and the window, it acts after
        // both are gone.
        const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 0 });
        // Forgets the folder that an earlier move may have left in the static setting, since the
        // start folder is chosen from the home folder only when none is remembered.
        RouterView::setLastFolder(QString());
        // An empty list of files stands for a cancelled dialog.
        FileDialogSeam::setNextAnswer({});
        w->view()->moveOperation();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save File"));
        QCOMPARE(FileDialogSeam::lastStartFolder(), QDir(userHome.path()).filePath(QStringLiteral("2612_0003001.png")));
        // Cancelled: the page stays in the router.
        QCOMPARE(w->list()->pageAt(0)->status, 2);
        QCOMPARE(logged("cmd=deleterouterimage"), 0);
    }

    void exportsAPdfThatChecks()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        select(w->list(), { 0, 1 });
        const QString path = home.filePath(QStringLiteral("pages.pdf"));
        FileDialogSeam::setNextAnswer({ path });
        w->list()->exportPDFSelectedRecords();
        // Exporting is logged on the server with the same action as printing, once for the page.
        QCOMPARE(logged("cmd=logrouteraction&imgid=2612.0003001&action=printed"), 1);
        int code = 0;
        const QByteArray check = qpdf({ QStringLiteral("--check"), path }, &code);
        QVERIFY2(code == 0, check.constData());
        // One PDF page for each of the two selected records. The tool ends its answer with a line
        // break, hence the trim.
        QCOMPARE(qpdf({ QStringLiteral("--show-npages"), path }, &code).trimmed(), QByteArray("2"));

        // A path that cannot be written says so.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        FileDialogSeam::setNextAnswer({ QStringLiteral("/nonexistent-folder/x.pdf") });
        w->list()->exportPDFSelectedRecords();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Export PDF Failed"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // Called directly, the same job reports failure through its return value too, and the
        // message names the path and the system's reason.
        QVERIFY(!w->list()->printSelectedRecords(QStringLiteral("/nonexistent-folder/x.pdf")));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<qt>Unable to save /nonexistent-folder/x.pdf<br>No such file or directory</qt>"));
    }

    void mailsThePagesAndRemovesThePdf()
    {
        QTemporaryDir vessaro;
        const QString args = vessaro.filePath(QStringLiteral("args"));
        const QString kept = vessaro.filePath(QStringLiteral("kept.pdf"));
        QVERIFY(QDir().mkpath(vessaro.filePath(QStringLiteral("bin"))));
        // The program written here takes the place of the real mailer. It records its arguments in
        // one file and copies the PDF to another, because the client deletes its own copy once the
        // mail is sent.
        QVERIFY(ost::writeFakeMailPacker(vessaro.filePath(QStringLiteral("bin")), args, kept, 0));
        qputenv("VESSARO_DIR", vessaro.path().toLocal8Bit());
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        EmailForm mail;
        mail.setMailTo(QStringLiteral("dm@example.org"));
        mail.setPdfName(QStringLiteral("router"));
        w->setEmailWin(&mail);
        select(w->list(), { 0 });
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->list()->emailSelectedRecords();
        // Unset before the outcome is checked, so a failing check below does not leave the
        // variable pointing to a deleted folder.
        qunsetenv("VESSARO_DIR");
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The above email has been sent successfully.")));
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll().startsWith("%PDF"));
        QFile argsFile(args);
        QVERIFY(argsFile.open(QIODevice::ReadOnly));
        // One argument on each line, the recipient last and the path of the PDF just before it.
        // The final check uses that path to show that the temporary file is gone.
        const QStringList lines = QString::fromUtf8(argsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.last(), QStringLiteral("dm@example.org"));
        QVERIFY(!QFile::exists(lines.value(lines.size() - 2)));
    }

    void locksGoBackOnClose_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("window closed") << 0;
        QTest::newRow("Close Router") << 1;
        QTest::newRow("window destroyed") << 2;
    }
    void locksGoBackOnClose()
    {
        QFETCH(int, how);
        auto s = signIn();
        auto other = signIn();
        QVERIFY(s && other);
        auto w = window(*s);
        select(w->list(), { 0 });
        QCOMPARE(w->list()->pageAt(0)->status, 2);
        // The spy keeps what it has recorded after the window is deleted, so the third case can
        // still read its count.
        QSignalSpy closed(w.get(), &RouterMain::closeRouter);
        if (how == 0)
            w->close();
        else if (how == 1)
            w->action(QStringLiteral("&Close Router"))->trigger();
        else
            w.reset(); // the release is sent, not waited for
        // The signal comes only from the menu entry. Closing the window or deleting it gives the
        // locks back without it.
        QCOMPARE(closed.count(), how == 1 ? 1 : 0);
        // Polled, because a window that is being destroyed does not wait for the answer and the
        // request may reach the log a little later.
        QTRY_COMPARE(logged("cmd=unlockrouterfax&faxid=2612.0003"), 1);
        auto seen = window(*other);
        // The second window is built only after the release has been logged, so the page list it
        // loads shows both pages free.
        QCOMPARE(statuses(seen->list()), QList<int>({ 1, 1 }));
    }

    void aLostConnectionIsToldAtTheNextStart()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        QSignalSpy logout(w.get(), &RouterMain::autoLogout);
        QVERIFY(server.faultDrop(QStringLiteral("getrouterids")));
        w->list()->updateRecords();
        // wait() counts only signals sent while it runs, so the logout has to come from the event
        // loop after updateRecords() has returned.
        QVERIFY(logout.wait(10000));
        QCOMPARE(logout.at(0).at(0).toString(), QStringLiteral("VXrouter - Network Error"));
        QVERIFY(!w->idleTracking());
        // The fault has to be lifted first, or the new window would lose its connection as well
        // when it asks for the page list.
        QVERIFY(server.clearFaults());
        // The window is deleted without close(); the reason for the logout must have been stored
        // all the same, as the next window reads it from the shared database.
        w.reset();

        auto again = signIn();
        QVERIFY(again);
        auto next = window(*again);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        next->restoreSetting();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("VXrouter - Logout"));
        // Only the start is compared, because the time of the failure follows it.
        QVERIFY(ModalSeam::lastText().startsWith(
            QStringLiteral("<b>Your previous session was closed due to connection failure at </b>")));
        QCOMPARE(next->settings().Logout, 0);
        // Clearing the reason in memory is not enough: it has to be stored, and the separate row
        // object shows that it was.
        next->saveSetting();
        RouterSetting row(next->settings().server, next->settings().login);
        row.setSqlDB(sqlDB.get());
        row.read();
        QCOMPARE(row.Logout, 0);
        next->close();
    }

    void theIdleTimerStartsWithInput()
    {
        auto s = signIn();
        QVERIFY(s);
        auto w = window(*s);
        // Before the first input nothing is timed, so a window that nobody has touched is not
        // logged out for being idle.
        QVERIFY(!w->idleTimerActive());
        w->setIdleInterval(50);
        QSignalSpy logout(w.get(), &RouterMain::autoLogout);
        // Shift alone counts as input but changes neither the selection nor the locks.
        QTest::keyClick(w->list(), Qt::Key_Shift);
        QVERIFY(w->idleTimerActive());
        QVERIFY(logout.wait(5000));
        QCOMPARE(logout.at(0).at(0).toString(), QStringLiteral("VXrouter - Auto Logout"));
        // The reason stays in the settings for the next start to tell: 1 is an automatic logout.
        QCOMPARE(w->settings().Logout, 1);
    }

    void identifyPanelChecksTheKeys_data()
    {
        QTest::addColumn<QString>("study");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("visit");
        // Title and sent are not simply opposites. A plate the study does not have leaves both
        // empty: no message box and no signal.
        QTest::addColumn<QString>("title"); // empty: identified
        QTest::addColumn<QString>("sent"); // what Identified carried
        // 501 is the last plate number let through and 502 the first refused; for studies the same
        // line lies between 255 and 256.
        QTest::newRow("plate 501 passes") << "254"
                                          << "501"
                                          << ""
                                          << ""
                                          << "254|501|0|0";
        QTest::newRow("study 255") << "255"
                                   << "1"
                                   << ""
                                   << ""
                                   << "255|1|0|0";
        QTest::newRow("study 256") << "256"
                                   << "1"
                                   << ""
                                   << "Invalid Study"
                                   << "";
        QTest::newRow("study 0") << "0"
                                 << "1"
                                 << ""
                                 << "Invalid Study"
                                 << "";
        QTest::newRow("plate 502") << "254"
                                   << "502"
                                   << ""
                                   << "Invalid Plate"
                                   << "";
        QTest::newRow("plate 0") << "254"
                                 << "0"
                                 << ""
                                 << "Invalid Plate"
                                 << "";
        // The last field of the expected text is 1 when the plate codes its visit. 65535 is the
        // largest visit taken, and 65536 gets a message.
        QTest::newRow("coded, 65535") << "254"
                                      << "3"
                                      << "65535"
                                      << ""
                                      << "254|3|65535|1";
        QTest::newRow("coded, 65536") << "254"
                                      << "3"
                                      << "65536"
                                      << "VXrouter - Bad Visit"
                                      << "";
        QTest::newRow("coded, no visit") << "254"
                                         << "3"
                                         << ""
                                         << "VXrouter - Visit Coded"
                                         << "";
        // The same 65536 raises no message here: plate 2 does not code its visit, so the field is
        // ignored and 0 is sent.
        QTest::newRow("not coded, 65536 dropped") << "254"
                                                  << "2"
                                                  << "65536"
                                                  << ""
                                                  << "254|2|0|0";
        QTest::newRow("no such plate") << "254"
                                       << "9"
                                       << ""
                                       << ""
                                       << "";
    }
    void identifyPanelChecksTheKeys()
    {
        QFETCH(QString, study);
        QFETCH(QString, plate);
        QFETCH(QString, visit);
        QFETCH(QString, title);
        QFETCH(QString, sent);
        auto s = signIn();
        QVERIFY(s);
        // The handler is declared before the panel that uses it, so the panel is destroyed first.
        DBhandler broker(&s->db, nullptr);
        KeysDialog keys(&broker, nullptr, nullptr);
        QCOMPARE(keys.windowTitle(), QStringLiteral("Identify"));
        // The study list, in order, with the empty item last.
        QCOMPARE(keys.study_combo->count(), 3);
        QVERIFY(keys.study_combo->itemText(0).startsWith(QStringLiteral("254 - ")));
        QVERIFY(keys.study_combo->itemText(2).isEmpty());

        QSignalSpy identified(&keys, &KeysDialog::Identified);
        keys.study_combo->setEditText(study);
        keys.plate_lineedit->setText(plate);
        keys.visit_lineedit->setText(visit);
        QVERIFY(keys.ok_button->isEnabled());
        // Queued only when a message is expected. That none is pending afterwards shows that the
        // message really came up and took it.
        if (!title.isEmpty())
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        keys.okPressed();
        QCOMPARE(ModalSeam::pending(), 0);
        if (!title.isEmpty())
            QCOMPARE(ModalSeam::lastTitle(), title);
        if (sent.isEmpty()) {
            QCOMPARE(identified.count(), 0);
        } else {
            QCOMPARE(identified.count(), 1);
            const QList<QVariant> a = identified.at(0);
            // The four values study, plate, visit and coded are joined into one text, so a
            // mismatch prints all of them at once.
            QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                         .arg(a.at(0).toInt())
                         .arg(a.at(1).toInt())
                         .arg(a.at(2).toInt())
                         .arg(a.at(3).toBool() ? 1 : 0),
                sent);
        }
    }

    void preservedKeysStay()
    {
        DBhandler broker(nullptr, nullptr);
        KeysDialog keys(&broker, nullptr, nullptr);
        // A plate of spaces counts as none, and without a plate there is nothing to confirm.
        keys.plate_lineedit->setText(QStringLiteral(" "));
        QVERIFY(!keys.ok_button->isEnabled());
        // The last argument tells whether the visit is valid; here the 7 is to be shown.
        keys.setValues(254, 2, 7, true);
        QCOMPARE(keys.study_combo->currentText(), QStringLiteral("254"));
        QCOMPARE(keys.visit_lineedit->text(), QStringLiteral("7"));
        QVERIFY(keys.ok_button->isEnabled());
        keys.lock_checkbox->setChecked(true);
        QVERIFY(
            !keys.study_combo->isEnabled() && !keys.plate_lineedit->isEnabled() && !keys.visit_lineedit->isEnabled());
        // While the keys are preserved, new barcode values are ignored and 2 and 7 stay, so a user
        // can give several pages the same keys.
        keys.setValues(1, 1, 1, false);
        QCOMPARE(keys.plate_lineedit->text(), QStringLiteral("2"));
        QCOMPARE(keys.visit_lineedit->text(), QStringLiteral("7"));
        keys.lock_checkbox->setChecked(false);
        // Barcode values of 0 and no visit empty the open fields.
        keys.setValues(0, 0, 0, false);
        QVERIFY(keys.study_combo->currentText().isEmpty());
        QVERIFY(keys.plate_lineedit->text().isEmpty());
        QVERIFY(keys.visit_lineedit->text().isEmpty());
        QVERIFY(!keys.ok_button->isEnabled());
    }
};

OST_TEST(RouterServerTest)
#include "tst_routerserver.moc"
