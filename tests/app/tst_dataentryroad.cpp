#include "AnsweredStatus.h"
#include "AttachSteps.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "NoisePicture.h"
#include "OstTest.h"
#include "PatientLockTaker.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/EdcLogin.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/RequestPath.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>

using attachsteps::answerPassword;

namespace {

// A slow link between the client and the server: what the client sends
// goes on at most `perTick` bytes every 20 ms, the server's replies at once.
// A held link takes in no more than the little a link's buffers hold, so
// the client's system queues what the link has not taken, as a real link's
// would.
class SlowLink : public QObject
{
public:
    SlowLink(quint16 serverPort, qint64 perTick, bool held = false)
        : port(serverPort)
        , budget(perTick)
    {
        listener.listen(QHostAddress::LocalHost);
        if (held) {
            // Taken on by the connections accepted.
            const int size = 16 * 1024;
            ::setsockopt(int(listener.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        QObject::connect(&listener, &QTcpServer::newConnection, this, [this, held] {
            while (QTcpSocket *client = listener.nextPendingConnection()) {
                if (held)
                    client->setReadBufferSize(budget);
                clients.append(client);
                auto *server = new QTcpSocket(client);
                server->connectToHost(QHostAddress::LocalHost, port);
                QObject::connect(
                    server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
                QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                auto *pace = new QTimer(client);
                const bool late = holdingNew;
                QObject::connect(pace, &QTimer::timeout, client, [this, client, server, late] {
                    if (server->state() == QAbstractSocket::ConnectedState && !(late && holdingNew)) {
                        const QByteArray bytes = client->read(budget);
                        passed += bytes.size();
                        server->write(bytes);
                    }
                });
                pace->start(20);
            }
        });
    }
    quint16 linkPort() const { return listener.serverPort(); }
    // While on, a connection the link takes from now on passes nothing on
    // to the server; once off, it goes on as the others.
    void holdNewConnections(bool on) { holdingNew = on; }
    // What the link has taken from the client: passed on, or held.
    qint64 taken() const
    {
        qint64 held = 0;
        for (const QPointer<QTcpSocket> &c : clients) {
            int queued = 0;
            if (c && ::ioctl(int(c->socketDescriptor()), FIONREAD, &queued) == 0)
                held += c->bytesAvailable() + queued;
        }
        return passed + held;
    }

private:
    quint16 port;
    qint64 budget;
    qint64 passed = 0;
    bool holdingNew = false;
    QTcpServer listener;
    QList<QPointer<QTcpSocket>> clients;
};

// The stand-in's pace limits on a request's body, set through its control
// path.
bool setLimits(const ost::VxServerProcess &server, const QByteArray &query)
{
    ost::VxHttpClient c(server.port());
    return c.open() && c.get("/control/limits?" + query + "&token=" + server.token()).status == 200;
}

// Types the open vital signs page's visit date, weight and systolic
// pressure as a user does, leaving the last field; false when a field took
// no text or the page took no change.
bool typeVitals(DataForm *form, const QString &date, const QString &weight, const QString &pressure)
{
    if (!typeInto(form, QStringLiteral("VisitDate"), date) || !typeInto(form, QStringLiteral("Weight"), weight)
        || !typeInto(form, QStringLiteral("SystolicBP"), pressure))
        return false;
    QTest::keyClick(fieldOf(form, QStringLiteral("SystolicBP"))->line_widget, Qt::Key_Tab);
    return form->imageView()->isValueChanged();
}

// Attaches a picture of noise (about 1.4 MB), written to the file, to the
// open page through Page > Attach: the password prompt answered, the
// attach's message taken and the dialog closed. False when the dialog never
// came.
bool attachNoise(DataMenu *menu, const QString &file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(noisePng(700)) <= 0)
        return false;
    out.close();
    FileDialogSeam::setNextAnswer({ file });
    bool attached = false;
    whenModal<MediaForm>([&attached](MediaForm *dialog) {
        answerPassword();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        dialog->slotAttach();
        attached = true;
        dialog->slotCancel();
    });
    menu->slotPageAttach();
    return attached;
}

// The main window signed in as the monitor through a link of 8 KiB a turn,
// its Data page on patient 1002's vital signs of a visit, the date, weight
// and pressure typed and not saved.
struct TypedOnASlowLink
{
    explicit TypedOnASlowLink(quint16 serverPort)
        : link(serverPort, 8 * 1024)
    { }
    bool open(int visit, const QString &date, const QString &weight, const QString &pressure)
    {
        if (link.linkPort() == 0)
            return false;
        form = signedInDataView(w, link.linkPort(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        menu = form ? static_cast<DataMenu *>(w.edcMenu->menuSet(2)) : nullptr;
        return menu && openFromTree(form, 1, 1002, visit, 2) && typeVitals(form, date, weight, pressure);
    }
    SlowLink link;
    DEdid w { nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost") };
    DataForm *form = nullptr;
    DataMenu *menu = nullptr;
    QTemporaryDir dir;
};

} // namespace

// One page's road through the real main window against the stand-in
// server: sign in, choose the study, open the page from the record tree,
// type its values (the study's checks run as the fields are entered and
// left), save it final and read it back from the server.
class DataEntryRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    QByteArray stored(const QByteArray &keys) { return server.storedPage(keys); }
    bool limits(const QByteArray &query) { return setLimits(server, query); }

private slots:
    void aPageIsTypedCheckedSavedFinalAndReadBack()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);

        // Site 1, patient 1002, the vital signs page of the baseline visit:
        // not entered yet.
        RecordTreeItem *vitals = openFromTree(form, 1, 1002, 1, 2);
        QVERIFY(vitals);
        QVERIFY(vitals->getRecord() && vitals->getRecord()->isNew);

        QVERIFY(typeInto(form, QStringLiteral("VisitDate"), QStringLiteral("12/11/2026")));
        QVERIFY(typeInto(form, QStringLiteral("Weight"), QStringLiteral("80")));
        QVERIFY(typeAndLeave(form, QStringLiteral("SystolicBP"), QStringLiteral("120")));
        QVERIFY(form->imageView()->isValueChanged());

        // Saved final: the page moves on to the adverse event page of the
        // same visit.
        form->slotSaveFinal();
        QByteArray line = stored("id=1002&visit=1&plate=2");
        QVERIFY2(line.startsWith("d|1|") && line.contains("|12/11/2026|080.0|120|"), line.constData());
        RecordTreeItem *ae = form->openPage();
        QVERIFY(ae && ae != vitals);
        QCOMPARE(RecordTree::numberKey(ae), 3);

        // Entering the start date fills it from the visit date just saved
        // (the field's entry check); the term is typed, and the page saved
        // final.
        FieldWidget *start = fieldOf(form, QStringLiteral("AEStart"));
        QVERIFY(start && start->line_widget);
        QVERIFY(typeInto(form, QStringLiteral("AETerm"), QStringLiteral("Headache")));
        QTest::mouseClick(start->line_widget, Qt::LeftButton);
        QTRY_COMPARE(start->line_widget->text(), QStringLiteral("12/11/2026"));
        QTest::keyClick(start->line_widget, Qt::Key_Tab);
        form->slotSaveFinal();
        line = stored("id=1002&visit=1&plate=3");
        QVERIFY2(
            line.startsWith("d|1|") && line.contains("|Headache|") && line.contains("|12/11/2026|"), line.constData());
        QVERIFY(RecordTree::iconNameOf(ae).contains(QStringLiteral("_f_")));
    }

    // An attach the server refuses for its pace is told in the attach
    // dialog, and costs neither the session (nor so the page's lock) nor the
    // page's typed values: the page saves them afterwards. The client's link
    // carries 400 KiB/s; the server here asks 2 MiB/s of a body over half a
    // second.
    void aRefusedAttachKeepsTheSessionAndThePage()
    {
        // Patient 1002's vital signs of week 2, typed and not saved.
        TypedOnASlowLink page(server.port());
        QVERIFY(page.open(2, QStringLiteral("19/11/2026"), QStringLiteral("79"), QStringLiteral("118")));
        DataForm *form = page.form;
        DataMenu *menu = page.menu;
        QTemporaryDir &dir = page.dir;

        QVERIFY(limits("bodywindow=500&bodyrate=2097152"));
        auto restore = qScopeGuard([&] { limits("bodywindow=60000&bodyrate=8192"); });
        QSignalSpy lost(page.w.loginForm, &LoginForm::LostConnection);
        QVERIFY(attachNoise(menu, dir.filePath(QStringLiteral("scan.png"))));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Attach Patient Document"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("took too long")), qPrintable(ModalSeam::lastText()));
        QVERIFY(lost.isEmpty());
        restore.dismiss();
        QVERIFY(limits("bodywindow=60000&bodyrate=8192"));

        // The page still holds what was typed, and saves it.
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("079.0"));
        QVERIFY(form->imageView()->isValueChanged());
        form->slotSaveFinal();
        const QByteArray line = stored("id=1002&visit=2&plate=2");
        QVERIFY2(line.startsWith("d|1|") && line.contains("|19/11/2026|079.0|118|"), line.constData());
        QVERIFY(lost.isEmpty());
    }

    // A refused attach frees the link at once, however much of the document
    // is left: the rest would take minutes here (about 4 MiB at 20 KiB/s),
    // and the next requests (the session set up again, the save) go at
    // once. The session stays signed in, holds the page's lock again, and
    // the page saves what was typed; the bar showed no more than the link
    // had taken, and Attach is offered again.
    void aRefusedAttachFreesTheLinkAtOnce()
    {
        SlowLink link(server.port(), 400, true);
        QVERIFY(link.linkPort() != 0);
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, link.linkPort(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w.study->getDB();
        auto *menu = static_cast<DataMenu *>(w.edcMenu->menuSet(2));
        QVERIFY(menu);
        QVERIFY(openFromTree(form, 1, 1002, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("083.4")));
        QVERIFY(form->imageView()->isValueChanged());

        QVERIFY(limits("bodywindow=1000&bodyrate=1048576"));
        auto restore = qScopeGuard([&] { limits("bodywindow=60000&bodyrate=8192"); });
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("scan.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray document = noisePng(1200);
        QVERIFY(document.size() > 4000000);
        out.write(document);
        out.close();
        FileDialogSeam::setNextAnswer({ file });
        QSignalSpy lost(w.loginForm, &LoginForm::LostConnection);
        qint64 shownAhead = 0;
        qint64 shownMost = 0;
        bool offeredAgain = false;
        bool attached = false;
        whenModal<MediaForm>([&](MediaForm *dialog) {
            connect(dialog->mediaStack, &MediaStack::UploadProgress, this, [&](qint64 sent, qint64) {
                shownAhead = qMax(shownAhead, sent - link.taken());
                shownMost = qMax(shownMost, sent);
            });
            answerPassword();
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            dialog->slotAttach();
            attached = true;
            offeredAgain = dialog->attachBtn->isEnabled();
            dialog->mediaStack->disconnect(this);
            dialog->slotCancel();
        });
        menu->slotPageAttach();
        QVERIFY(attached);
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("took too long")), qPrintable(ModalSeam::lastText()));
        restore.dismiss();
        QVERIFY(limits("bodywindow=60000&bodyrate=8192"));
        QVERIFY(offeredAgain);
        QVERIFY2(shownMost > 0 && shownMost < document.size() / 2, QByteArray::number(shownMost).constData());
        QVERIFY2(shownAhead <= 0, QByteArray::number(shownAhead).constData());

        // The program's next request, its heartbeat, is answered while most
        // of the document would still be on its way, the session set up
        // again; it holds the page: another session cannot lock it.
        AnsweredStatus probe;
        db->enqueue(&probe, RequestPath("heartbeat"));
        QTRY_VERIFY2_WITH_TIMEOUT(probe.status != 0, "the heartbeat waits behind the rest of the body", 30000);
        QCOMPARE(probe.status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(!db->http->hasPendingRequests(), 10000);
        {
            std::unique_ptr<ost::VxHttpClient> other
                = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
            QVERIFY(other);
            QCOMPARE(other->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status, 409);
        }
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));
        form->slotSaveFinal();
        const QByteArray line = stored("id=1002&visit=1&plate=2");
        QVERIFY2(line.contains("|083.4|"), line.constData());
        QVERIFY(lost.isEmpty());
        QVERIFY(db->connected && !db->lostConnection);
    }

    // A missing-value code the server holds for a field opens as that code
    // (not as a value too large for the field), shows its label in the
    // Missing Value box, and a save keeps it: the page reads the study's
    // own missing-value map as the study was opened.
    void aStoredMissingCodeOpensAsTheCodeAndASaveKeepsIt()
    {
        {
            std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
            QVERIFY(c);
            // Patient 1001's date of birth: "Not done".
            const ost::VxReply put = c->post("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1",
                "d|1|1|2645R0001001|254|1|0|1001|ABC|.N|2|1|09:30|1|monitor 26/11/02 10:00:00|*|\r\n");
            QCOMPARE(put.status, 200);
        }
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);

        // The page shows the code as stored: the window that would tell what
        // it could not show never comes, and the answer queued for it stays.
        RecordTreeItem *page = openFromTree(form, 1, 1001, 0, 1);
        QVERIFY(page);
        QVERIFY2(ModalSeam::pending() == 1, qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();

        FieldWidget *birth = fieldOf(form, QStringLiteral("BirthDate"));
        QVERIFY(birth && birth->line_widget);
        QCOMPARE(birth->getMissingValue(), QStringLiteral(".N"));
        QTest::mouseClick(birth->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), birth);
        QCOMPARE(form->missingValueDisplay()->text(), QStringLiteral("Not done"));

        form->slotSavePending();
        const QByteArray line = stored("id=1001&visit=0&plate=1");
        QVERIFY2(line.startsWith("d|3|") && line.contains("|1001|ABC|.N|2|"), line.constData());
    }

    // The help line under the save buttons tells the page's problems while
    // Incomplete or Pending has the focus; once the page is closed it is
    // empty, whichever of the two had the focus.
    void aClosedPageLeavesNoProblemsInTheHelpLine_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("medication");
        QTest::newRow("Incomplete") << QStringLiteral("incompleteBtn") << QStringLiteral("Metoprolol");
        QTest::newRow("Pending") << QStringLiteral("pendingBtn") << QStringLiteral("Metamizole");
    }
    void aClosedPageLeavesNoProblemsInTheHelpLine()
    {
        QFETCH(QString, button);
        QFETCH(QString, medication);
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *help = form->findChild<QLineEdit *>(QStringLiteral("helpMesg"));
        auto *focused = form->findChild<QPushButton *>(button);
        QVERIFY(help && focused);

        // Patient 3002's medication page holds two unresolved queries on
        // its second dose.
        RecordTreeItem *page = openFromTree(form, 3, 3002, 1, 12);
        QVERIFY(page);
        DataWidget *canvas = form->imageView()->dataWidget();
        QVERIFY(canvas && canvas->fieldCount() == 6);
        FieldWidget *second = canvas->getFieldWidget(4);
        QVERIFY(second && second->line_widget);
        QTest::mouseClick(second->line_widget, Qt::LeftButton);
        second->line_widget->selectAll();
        QTest::keyClicks(second->line_widget, medication);
        QTest::keyClick(second->line_widget, Qt::Key_Tab);
        QTRY_VERIFY(focused->isEnabled());
        focused->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(help->text(), QStringLiteral("2 unresolved queries"));

        // Patient > Close All Visits, the page saved incomplete from the
        // window that asks.
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        QVERIFY(form->recordTree()->slotCloseAllVisit());
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        const QByteArray line = stored("id=3002&visit=1&plate=12");
        QVERIFY2(line.startsWith("d|2|") && line.contains(("|" + medication + "|").toUtf8()), line.constData());
        QVERIFY(!form->openPage());
        QVERIFY(!focused->isEnabled());
        QCOMPARE(help->text(), QString());
        QTest::qWait(50);
        QCOMPARE(help->text(), QString());
    }

    // The record tree reads an open patient's pages again (its expand step
    // run while the patient is open, as a go-to of the tree does): the page
    // on screen keeps its record, its typed weight stays a change that
    // leaving asks about, and the other pages take the server's keys.
    void aPatientReadAgainKeepsTheOpenPagesRecord()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        RecordTreeItem *vitals = openFromTree(form, 1, 1001, 1, 2);
        QVERIFY(vitals);
        Record *shown = form->imageView()->getRecord();
        QVERIFY(shown && shown == vitals->getRecord());
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("75")));
        QVERIFY(form->imageView()->isValueChanged());

        RecordTree *tree = form->recordTree();
        RecordTreeItem *patient = tree->findPatient(tree->findSite(1), 1001);
        QVERIFY(patient && patient->isExpanded());
        tree->slotAboutToExpand(patient);
        QCOMPARE(form->imageView()->getRecord(), shown);
        QCOMPARE(vitals->getRecord(), shown);
        QVERIFY(form->imageView()->isValueChanged());

        // Leaving for the next page asks; Cancel keeps the page and its
        // weight.
        RecordTreeItem *next = tree->findPlate(tree->findVisit(patient, 1), 3);
        QVERIFY(next);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        tree->slotAboutToChange(next);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QCOMPARE(form->openPage(), vitals);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("075.0"));
    }
};
OST_TEST(DataEntryRoadTest)

using ost::PatientLockTaker;

// The page's road when the connection the server ended for a refused attach
// is set up again and another client of the same login has taken the
// page's patient meanwhile: the server answers, so nothing is lost. The
// user is told in words which lock the session could not take back and
// what the server says of who holds it; the page stays open with what was
// typed, and saves it once the lock is free.
class ResumeRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    bool limits(const QByteArray &query) { return setLimits(server, query); }

    // A step that lost its road fails by name: a dialog no one answers at
    // once, anything else before the suite's timeout.
    std::unique_ptr<ost::HangGuard> guard;

private slots:
    void init()
    {
        guard = std::make_unique<ost::HangGuard>(
            qPrintable(QStringLiteral("ResumeRoadTest::%1").arg(QLatin1String(QTest::currentTestFunction()))), 280, 20);
    }
    void cleanup()
    {
        MainWindowRoadTest::cleanup();
        server.clearFaults();
        guard.reset();
    }

    void anotherSessionOfTheLoginHoldsThePage()
    {
        TypedOnASlowLink page(server.port());
        QVERIFY(page.open(1, QStringLiteral("12/11/2026"), QStringLiteral("083.4"), QStringLiteral("120")));
        DEdid &w = page.w;
        SlowLink &link = page.link;
        DataForm *form = page.form;
        DataMenu *menu = page.menu;
        QTemporaryDir &dir = page.dir;
        DB *db = w.study->getDB();

        QVERIFY(limits("bodywindow=500&bodyrate=2097152"));
        auto restore = qScopeGuard([&] { limits("bodywindow=60000&bodyrate=8192"); });
        QSignalSpy lost(w.loginForm, &LoginForm::LostConnection);
        // Asking from before the attach, it takes the patient as soon as the
        // ended connection's session lets the page go. The link holds the
        // connection set up again until the other client has the patient:
        // which of the two asks first is never left to chance.
        PatientLockTaker other(server.port(), "1002");
        link.holdNewConnections(true);
        QVERIFY(attachNoise(menu, dir.filePath(QStringLiteral("scan.png"))));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("took too long")), qPrintable(ModalSeam::lastText()));
        restore.dismiss();
        QVERIFY(limits("bodywindow=60000&bodyrate=8192"));
        QTRY_VERIFY2_WITH_TIMEOUT(other.state() != 0, "the other client never took the patient", 30000);
        QCOMPARE(other.state(), 1);
        link.holdNewConnections(false);

        // The session set up again asks for the page for as long as the
        // ended one could last, then goes on without it and says so.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(ModalSeam::lastTitle() == QLatin1String("Ostrella - Server Lock"),
            "the user was never told the page's lock was not taken back", 120000);
        const QString told = ModalSeam::lastText();
        QVERIFY2(told.startsWith(QLatin1String("The lock of patient 1002 could not be taken back"))
                && told.contains(QLatin1String("&quot;Locked by another user: monitor&quot;"))
                && told.contains(QLatin1String("Another session of the login &quot;monitor&quot;")),
            qPrintable(told));
        QVERIFY(lost.isEmpty());
        QVERIFY(db->connected && !db->lostConnection);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));
        QVERIFY(form->imageView()->isValueChanged());

        // The page no longer takes itself for locked: while the other
        // client holds the patient a save asks for the lock again and is
        // refused in the server's words, and nothing is stored.
        const QByteArray keys = "id=1002&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveFinal();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("Locked by another user: monitor")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));

        // The other client stores the page under the patient's lock, then
        // lets the patient go. The save takes the lock again, reads the page
        // anew and finds it changed: it stores nothing over it, says who
        // changed it, and keeps what was typed while the user keeps it.
        QVERIFY2(other.storedAndReleased(keys, "d|2|1|0000/0000000|254|2|1|1002|01/12/2026|070.0|140|77|1|2|*|*|\r\n"),
            "the other client did not store the page and give the patient back");
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.startsWith("d|2|1|") && theirs.contains("|01/12/2026|070.0|140|77|1|2|monitor "),
            theirs.constData());
        for (const int answer : { 0, 1 }) {
            // First kept, the page is still not saved over; then opened as
            // it now stands.
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer);
            form->slotSaveFinal();
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
            const QString changed = ModalSeam::lastText();
            QVERIFY2(changed.startsWith(QLatin1String("The page was not saved: another session changed it (by "
                                                      "monitor on "))
                    && changed.contains(QLatin1String("while the session had lost its lock"))
                    && changed.contains(QLatin1String("Open the page as it now stands?")),
                qPrintable(changed));
            QCOMPARE(server.storedPage(keys), theirs);
            if (answer == 0) {
                QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));
                QVERIFY(form->imageView()->isValueChanged());
            }
        }
        QCOMPARE(form->openPage(),
            form->recordTree()->findPlate(
                form->recordTree()->findVisit(
                    form->recordTree()->findPatient(form->recordTree()->findSite(1), 1002), 1),
                2));
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("070.0"));
        QCOMPARE(fieldOf(form, QStringLiteral("SystolicBP"))->line_widget->text(), QStringLiteral("140"));
        QVERIFY(!form->imageView()->isValueChanged());

        // Opened as it stands, the page saves as ever: the values typed
        // again are stored, and the patient is this session's again, kept
        // from any other.
        QVERIFY(typeVitals(form, QStringLiteral("12/11/2026"), QStringLiteral("083.4"), QStringLiteral("120")));
        form->slotSaveFinal();
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|1|") && line.contains("|12/11/2026|083.4|120|"), line.constData());
        const std::unique_ptr<ost::VxHttpClient> third = ost::studySession(server.port());
        QVERIFY(third);
        QCOMPARE(third->get("/DEdid?cmd=lock&id=1002").status, 409);
        QVERIFY(lost.isEmpty());
    }

    // The same road, but the other client stores the page and lets the
    // patient go at once: the session set up again takes the lock back
    // within its wait. The lock was free meanwhile, so it is a lock lost:
    // Save Final reads the page anew, stores nothing over the other's page,
    // says who changed it and keeps what was typed; opened as it now
    // stands, the page saves as ever.
    void aLockTakenBackAfterAnotherSessionHeldItIsALockLost()
    {
        // The store as the demo has it: the road before saved this page.
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        TypedOnASlowLink page(server.port());
        QVERIFY(page.open(1, QStringLiteral("12/11/2026"), QStringLiteral("083.4"), QStringLiteral("120")));
        DEdid &w = page.w;
        SlowLink &link = page.link;
        DataForm *form = page.form;
        DB *db = w.study->getDB();

        QVERIFY(limits("bodywindow=500&bodyrate=2097152"));
        auto restore = qScopeGuard([&] { limits("bodywindow=60000&bodyrate=8192"); });
        QSignalSpy lostLink(w.loginForm, &LoginForm::LostConnection);
        QSignalSpy refused(db, &DB::lockLost);
        QSignalSpy back(db, &DB::lockTakenBack);
        PatientLockTaker other(server.port(), "1002");
        link.holdNewConnections(true);
        QVERIFY(attachNoise(page.menu, page.dir.filePath(QStringLiteral("scan.png"))));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("took too long")), qPrintable(ModalSeam::lastText()));
        restore.dismiss();
        QVERIFY(limits("bodywindow=60000&bodyrate=8192"));
        QTRY_VERIFY2_WITH_TIMEOUT(other.state() != 0, "the other client never took the patient", 30000);
        QCOMPARE(other.state(), 1);
        const QByteArray keys = "id=1002&visit=1&plate=2";
        QVERIFY2(other.storedAndReleased(keys, "d|2|1|0000/0000000|254|2|1|1002|02/12/2026|071.0|141|66|1|2|*|*|\r\n"),
            "the other client did not store the page and give the patient back");
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.contains("|02/12/2026|071.0|141|66|1|2|monitor "), theirs.constData());
        QVERIFY(server.clearLog());
        link.holdNewConnections(false);

        QTRY_VERIFY2_WITH_TIMEOUT(back.contains(QVariantList { DB::lockPath(1002).path() }),
            "the session set up again never took the patient's lock back", 120000);
        QVERIFY(refused.isEmpty());
        QVERIFY(lostLink.isEmpty());
        QVERIFY(db->connected && !db->lostConnection);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));

        // Kept first: nothing is stored over the other's page, and the page
        // was read anew before anything was written.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form->slotSaveFinal();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().startsWith(
                     QLatin1String("The page was not saved: another session changed it (by monitor on ")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage(keys), theirs);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("083.4"));
        QVERIFY(form->imageView()->isValueChanged());
        const QByteArray log = server.requestLog();
        const QByteArray read = "GET /DEdid?cmd=getrecord&" + keys + '\n';
        QVERIFY2(log.contains(read) && !log.contains("cmd=putrecord"), log.constData());

        // Opened as it now stands, the page saves what is typed again.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form->slotSaveFinal();
        QCOMPARE(server.storedPage(keys), theirs);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("071.0"));
        QVERIFY(typeVitals(form, QStringLiteral("12/11/2026"), QStringLiteral("083.4"), QStringLiteral("120")));
        form->slotSaveFinal();
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|1|") && line.contains("|12/11/2026|083.4|120|"), line.constData());
        QVERIFY(lostLink.isEmpty());
    }

    // The session set up again after an upload refused at once (the page
    // it goes to is another user's) is refused the patient's lock, which no
    // one takes meanwhile: the save takes it again, reads the page anew,
    // finds it as it was opened, its query and reason with it, and stores
    // what was typed.
    void anUnchangedPageSavesOnceItsLostLockIsTakenAgain()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        QVERIFY(form->imageView()->isValueChanged());
        DB *db = w.study->getDB();

        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        QVERIFY(server.clearLog());

        const QByteArray keys = "id=1001&visit=1&plate=2";
        form->slotSaveIncomplete();
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|") && line.contains("|05/11/2026|081.0|128|"), line.constData());
        QVERIFY2(line.contains("\nq|") && line.contains("\nr|"), line.constData());
        // The lock, then the page read anew, then the save.
        const QString log = QString::fromUtf8(server.requestLog());
        const qsizetype locked = log.indexOf(QLatin1String("GET /DEdid?cmd=lock&id=1001\n"));
        const qsizetype read = log.indexOf(QLatin1String("GET /DEdid?cmd=getrecord&" + keys + "\n"), locked);
        const qsizetype saved = log.indexOf(QLatin1String("POST /DEdid?cmd=putrecord&" + keys + "\n"), read);
        QVERIFY2(locked >= 0 && read > locked && saved > read, qPrintable(log));
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1001").status, 409);
    }

    // A document made the page's own image stores the page's line anew, so
    // it is a write of the page as a save is. The session set up again is
    // refused the patient's lock; with another session's change of the page
    // meanwhile, Page > Attach sends nothing, the attach dialog says who
    // changed it, and the page opened as it now stands takes the document
    // with the other session's values; with no change the document goes at
    // once, after the lock and the page read anew.
    void aDocumentGoesOnlyToAPageNotChangedWhileItsLockWasLost_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("plate");
        QTest::newRow("changed by another session") << true << 1 << 2;
        QTest::newRow("unchanged") << false << 0 << 1;
    }

    void aDocumentGoesOnlyToAPageNotChangedWhileItsLockWasLost()
    {
        QFETCH(bool, changed);
        QFETCH(int, visit);
        QFETCH(int, plate);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        QVERIFY(openFromTree(form, 1, 1001, visit, plate));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        const QByteArray keys = QStringLiteral("id=1001&visit=%1&plate=%2").arg(visit).arg(plate).toLatin1();
        QByteArray theirs = server.storedPage(keys);
        if (changed) {
            QList<QByteArray> fields = theirs.left(theirs.indexOf('\n')).split('|').mid(0, 14);
            fields[9] = "070.0";
            QVERIFY(attachsteps::storedByAnotherSession(server, "1001", keys, fields.join('|') + "|*|*|\r\n"));
            theirs = server.storedPage(keys);
            QVERIFY2(theirs.contains("|070.0|"), theirs.constData());
        }
        // The page's record line, its first.
        const auto recordLine = [&] {
            const QByteArray page = server.storedPage(keys);
            return page.left(page.indexOf('\n'));
        };
        const QList<QByteArray> before = recordLine().split('|');

        ModalSeam::clear();
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(attachsteps::attachPicture(menu, home.filePath(QStringLiteral("lost.png"))));
        if (changed) {
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Attach Patient Document"));
            QVERIFY2(ModalSeam::lastText().startsWith(QLatin1String(
                         "The document was not attached to the page: another session changed it (by monitor on ")),
                qPrintable(ModalSeam::lastText()));
            QVERIFY2(!server.requestLog().contains("cmd=putrecord"), server.requestLog().constData());
            QCOMPARE(server.storedPage(keys), theirs);
            if (auto *dialog = w->findChild<MediaForm *>(); dialog && dialog->isVisible())
                dialog->reject();

            // The save that follows offers the page as it now stands; opened,
            // it takes the document as ever, the other session's value kept.
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            form->slotSaveFinal();
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
            QCOMPARE(server.storedPage(keys), theirs);
            QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("070.0"));
            ModalSeam::clear();
            QVERIFY(attachsteps::attachPicture(menu, home.filePath(QStringLiteral("again.png"))));
            QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        }
        // The document is the page's image now; its values are those the
        // server held, the other session's among them.
        const QByteArray line = recordLine();
        const QList<QByteArray> after = line.split('|');
        QVERIFY2(
            after.value(3) != before.value(3) && isFaxImage(QString::fromLatin1(after.value(3))), line.constData());
        QVERIFY2(after.mid(4, 10) == before.mid(4, 10), line.constData());
        if (changed)
            QVERIFY2(line.contains("|070.0|"), line.constData());
        if (!changed) {
            // The lock, then the page read anew, then the document.
            const QString log = QString::fromUtf8(server.requestLog());
            const qsizetype locked = log.indexOf(QLatin1String("GET /DEdid?cmd=lock&id=1001\n"));
            const qsizetype read = log.indexOf(QLatin1String("GET /DEdid?cmd=getrecord&" + keys + "\n"), locked);
            const qsizetype sent = log.indexOf(QLatin1String("cmd=putrecord&" + keys), read);
            QVERIFY2(locked >= 0 && read > locked && sent > read, qPrintable(log));
        }
    }

    // The lock taken back, the page cannot be read again (the server
    // answers its read 500): the change another session may have made
    // cannot be ruled out, so the save stores nothing and says the page
    // could not be read again, in the server's words, and what was typed
    // stays. Once the page reads again, the save stores it.
    void aPageThatCannotBeReadAgainIsNotSavedOver()
    {
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("82")));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(!before.contains("|082.0|"), before.constData());

        QVERIFY(server.faultStatusWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("1001"), 500,
            QStringLiteral("The store is busy")));
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("could not be read again"))
                && ModalSeam::lastText().contains(QLatin1String("The store is busy")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY2(!server.requestLog().contains("cmd=putrecord"), server.requestLog().constData());
        QVERIFY(server.clearFaults());
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("082.0"));
        QVERIFY(form->imageView()->isValueChanged());

        // Read anew at the next save, as the last one could not, and only
        // there: Final, refused for the weight made illegal, reads it; the
        // save Incomplete that follows stores with no read again.
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("999")));
        ModalSeam::clear();
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveFinal();
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("can not be saved with status Final")),
            qPrintable(ModalSeam::lastText()));
        const QString read = QLatin1String("GET /DEdid?cmd=getrecord&" + keys + "\n");
        const QString atFinal = QString::fromUtf8(server.requestLog());
        QVERIFY2(atFinal.contains(read) && !atFinal.contains(QLatin1String("cmd=putrecord")), qPrintable(atFinal));
        QCOMPARE(server.storedPage(keys), before);
        ModalSeam::clear();
        QVERIFY(server.clearLog());
        form->slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QString atIncomplete = QString::fromUtf8(server.requestLog());
        const qsizetype saved = atIncomplete.indexOf(QLatin1String("POST /DEdid?cmd=putrecord&" + keys + "\n"));
        QVERIFY2(saved >= 0 && !atIncomplete.left(saved).contains(read), qPrintable(atIncomplete));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|") && line.contains("|999.0|"), line.constData());
    }

    // Another session changed the page while the session had lost its
    // lock. The save, whether the page's Save Final or the save asked as
    // the page is left, reads the page anew once the lock is taken again
    // and stops there: the page-exit checks run for no page of a save
    // that stores nothing, so no other page is read or locked for them,
    // and no page is stored.
    void theExitChecksWaitForThePageReadAnew_data()
    {
        QTest::addColumn<bool>("leaving");
        QTest::newRow("Save Final") << false;
        QTest::newRow("the save as the page is left") << true;
    }
    void theExitChecksWaitForThePageReadAnew()
    {
        QFETCH(bool, leaving);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("79.5")));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        const QByteArray keys = "id=1001&visit=1&plate=2";
        QList<QByteArray> fields = server.storedPage(keys).split('\n').first().split('|').mid(0, 14);
        fields[10] = leaving ? "131" : "132";
        QVERIFY(attachsteps::storedByAnotherSession(server, "1001", keys, fields.join('|') + "|*|*|\r\n"));
        const QByteArray theirs = server.storedPage(keys);

        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (leaving)
            emit form->recordTree()->SaveChange(SAVE_INCOMPLETE);
        else
            form->slotSaveFinal();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("another session changed it")),
            qPrintable(ModalSeam::lastText()));
        // The lock, the page read anew, and nothing else of the study's
        // pages.
        const QString log = QString::fromUtf8(server.requestLog());
        QCOMPARE(server.storedPage(keys), theirs);
        QStringList pages;
        for (const QString &l : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (l.contains(QLatin1String("cmd=getrecord")) || l.contains(QLatin1String("cmd=putrecord"))
                || l.contains(QLatin1String("cmd=lock")) || l.contains(QLatin1String("cmd=changekeys")))
                pages << l;
        const QStringList expected { QStringLiteral("GET /DEdid?cmd=lock&id=1001"),
            QStringLiteral("GET /DEdid?cmd=getrecord&") + QLatin1String(keys) };
        QVERIFY2(pages == expected, qPrintable(pages.join(QLatin1String(" / "))));
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("079.5"));
    }

    // Another session marks the page lost while the session had lost its
    // lock, its record line as it was: the marker alone is the change. The
    // save reads the page anew, finds it, stores nothing and says who
    // changed the page; the marker stays.
    void aPageMarkedLostWhileItsLockWasLostIsNotSavedOver()
    {
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("77")));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray record = server.storedPage(keys).split('\n').first();
        QVERIFY(attachsteps::storedByAnotherSession(
            server, "1001", keys, record + "\nd|0|1|0000/0000000|254|2|1|1001|2|Not done|*|*|\r\n"));
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.startsWith(QByteArray(record + '\n')) && theirs.contains("|2|Not done|monitor "),
            theirs.constData());

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form->slotSaveIncomplete();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().startsWith(
                     QLatin1String("The page was not saved: another session changed it (by monitor on ")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage(keys), theirs);
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("077.0"));
    }

    // A document goes to no page whose lock, lost at the resume, another
    // session holds: Page > Attach sends nothing, not the document nor the
    // page, and says the lock could not be taken again. Once the lock is
    // free the document goes.
    void aDocumentGoesToNoPageWhoseLockIsRefused()
    {
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        QVERIFY(openFromTree(form, 1, 1001, 1, 3));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { DB::lockPath(1001).path() });
        const QByteArray keys = "id=1001&visit=1&plate=3";
        const QByteArray before = server.storedPage(keys);
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1001").status, 200);

        ModalSeam::clear();
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(attachsteps::attachPicture(menu, home.filePath(QStringLiteral("refused.png"))));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Attach Patient Document"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("could not be taken again")),
            qPrintable(ModalSeam::lastText()));
        const QByteArray log = server.requestLog();
        QVERIFY2(!log.contains("POST "), log.constData());
        QCOMPARE(server.storedPage(keys), before);
        if (auto *dialog = w->findChild<MediaForm *>(); dialog && dialog->isVisible())
            dialog->reject();

        QCOMPARE(other->get("/DEdid?cmd=unlock&id=1001").status, 200);
        ModalSeam::clear();
        QVERIFY(attachsteps::attachPicture(menu, home.filePath(QStringLiteral("free.png"))));
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray after = server.storedPage(keys);
        const QByteArray image = after.split('|').value(3);
        QVERIFY2(image != before.split('|').value(3) && isFaxImage(QString::fromLatin1(image)), after.constData());
    }
};
OST_TEST(ResumeRoadTest)

#include "tst_dataentryroad.moc"
