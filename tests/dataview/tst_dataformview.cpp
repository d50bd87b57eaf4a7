#include "OstTest.h"
#include "TreeFixture.h"

#include "app/menus/DataMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/KeyForm.h"
#include "dataview/KeyView.h"
#include "dataview/LostForm.h"
#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaManager.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "qc/gui/QcForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

namespace {

// The page's protected slots, as the media stack and the buttons reach them.
struct OpenDataForm : DataForm
{
    using DataForm::DataForm;
    using DataForm::slotEnterFullScreen;
    using DataForm::slotExitFullScreen;
};

// A Data page of its own: a menu bar for its menu set, a media manager,
// and the process-wide state of the data page as a fresh program has it.
struct PageFixture
{
    QMenuBar bar;
    DataMenu menu { &bar };
    MediaManager media;
    std::unique_ptr<OpenDataForm> form;

    PageFixture()
    {
        DataForm::curr_prefer = 0;
        DataForm::first_open = false;
        DataForm::auto_state = 0;
        DataForm::state_open = false;
        DataForm::is_hd300_available = false;
        fieldColor().background_mode = 0;
        fieldColor().black_background = false;
        form = std::make_unique<OpenDataForm>(&menu, &media);
        form->resize(1000, 700);
    }

    // Binds no study, as the main window does before one is open; the
    // preference is applied as for a newly bound study.
    void bind(int preference) { form->setStudy(nullptr, preference, nullptr, nullptr, QString()); }

    bool iconIs(QToolButton *b, DataForm::ViewIcon which) const
    {
        const QSize size = b->iconSize();
        return b->icon().pixmap(size).toImage() == DataForm::viewIcon(which).pixmap(size).toImage();
    }
};

// Answers the password prompt and remembers what it was asked.
struct PasswordAnswer
{
    int answer = 1;
    int asked = 0;
    QString message;

    PasswordAnswer()
    {
        EDC::setPasswordPrompt([this](const QString &text, bool, bool, bool) {
            ++asked;
            message = text;
            return answer;
        });
    }
    ~PasswordAnswer() { EDC::setPasswordPrompt(nullptr); }
};

// Runs `act` on the lost-page dialog once it is up, from inside its exec();
// gives up after five seconds. Deleting the timer calls it off.
QTimer *whenLostFormShows(const std::function<void(LostForm *)> &act)
{
    auto *poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, tries] {
        auto *dlg = qobject_cast<LostForm *>(QApplication::activeModalWidget());
        if (!dlg && ++*tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        if (dlg)
            act(dlg);
    });
    poll->start(10);
    return poll;
}

} // namespace

// The Data page's view controls: the preference word, the page image
// window and its hide timer, full screen, resolution, the record pane of
// small screens and the switch to the key lists.
class DataFormViewTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        DataForm::big_screen = true;
    }

    // The other tests of the program find the process-wide state as a
    // fresh program has it.
    void cleanupTestCase()
    {
        DataForm::curr_prefer = 0;
        DataForm::first_open = false;
        DataForm::auto_state = 0;
        DataForm::state_open = false;
        fieldColor().background_mode = 0;
        fieldColor().black_background = false;
        EDC::setAutoAdvanceField(false);
    }

    void preferenceBits_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("background");
        QTest::addColumn<bool>("black");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("imageFirst");
        QTest::addColumn<bool>("keyLists");
        QTest::addColumn<bool>("autoAdvance");

        const int v = int(Qt::Vertical);
        const int h = int(Qt::Horizontal);
        // The form's splitter starts one above the other.
        QTest::newRow("none") << 0 << 2 << false << v << false << false << false;
        QTest::newRow("coloured fields") << 0x10 << 0 << true << v << false << false << false;
        QTest::newRow("white page") << 0x8 << 1 << false << v << false << false << false;
        QTest::newRow("coloured fields win") << 0x18 << 0 << true << v << false << false << false;
        QTest::newRow("side by side") << 0x2 << 2 << false << h << false << false << false;
        QTest::newRow("above below") << (0x2 | 0x4) << 2 << false << v << false << false << false;
        QTest::newRow("image on the left") << 0x4000000 << 2 << false << h << true << false << false;
        QTest::newRow("image on top") << 0x8000000 << 2 << false << v << true << false << false;
        QTest::newRow("key lists") << int(0x80000000u) << 2 << false << v << false << true << false;
        QTest::newRow("auto advance") << 0x200 << 2 << false << v << false << false << true;
    }

    void preferenceBits()
    {
        QFETCH(int, preference);
        QFETCH(int, background);
        QFETCH(bool, black);
        QFETCH(int, orientation);
        QFETCH(bool, imageFirst);
        QFETCH(bool, keyLists);
        QFETCH(bool, autoAdvance);
        PageFixture f;
        f.bind(preference);
        DataForm *d = f.form.get();
        QCOMPARE(DataForm::curr_prefer, preference);
        QCOMPARE(fieldColor().background_mode, background);
        QCOMPARE(fieldColor().black_background, black);
        QCOMPARE(int(d->imgSplitter->orientation()), orientation);
        QCOMPARE(d->imgSplitter->widget(0) == d->crfFm, imageFirst);
        QCOMPARE(d->keyViewShown, keyLists);
        QCOMPARE(d->recordTree()->isHidden(), keyLists);
        QCOMPARE(EDC::autoAdvanceField(), autoAdvance);
        QCOMPARE(d->recordTree()->getPreference(), preference);
        // A newly bound study starts with the image window closed.
        QVERIFY(d->crfFm->isHidden());
        QVERIFY(!d->imgFm->isHidden());
        QVERIFY(!d->imgBtn->isChecked());
    }

    void samePreferenceAgainResetsOnlyTheEntryDefaults()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        f.bind(0x2 | 0x10 | 0x200 | 0x80);
        // Edit checks and the user changed things since.
        EDC::setAutoAdvanceField(false);
        fieldColor().background_mode = 1;
        d->imgSplitter->setOrientation(Qt::Vertical);
        d->recordTree()->setPreference(0);
        d->setPreference(0x2 | 0x10 | 0x200 | 0x80);
        QVERIFY(EDC::autoAdvanceField());
        QCOMPARE(fieldColor().background_mode, 1);
        QCOMPARE(d->imgSplitter->orientation(), Qt::Vertical);
        QCOMPARE(d->recordTree()->getPreference(), 0);

        // 0 is never taken as already applied.
        d->setPreference(0);
        fieldColor().background_mode = 0;
        d->setPreference(0);
        QCOMPARE(fieldColor().background_mode, 2);
    }

    void laterChangeKeepsTheOpenImageWindow()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        f.bind(0x2);
        DataForm::first_open = true;
        d->imgBtn->click();
        QVERIFY(d->imgBtn->isChecked());
        QVERIFY(!d->crfFm->isHidden() && !d->imgFm->isHidden());
        QVERIFY(!d->imgSplitterSizes.isEmpty());

        // Only the split changes: the window stays open.
        d->setPreference(0x4);
        QCOMPARE(d->imgSplitter->orientation(), Qt::Vertical);
        QVERIFY(d->imgBtn->isChecked());
        QVERIFY(!d->crfFm->isHidden() && !d->imgFm->isHidden());

        // A layout-resetting preference closes it.
        d->setPreference(0x4 | 0x1);
        QVERIFY(!d->imgBtn->isChecked());
        QVERIFY(d->crfFm->isHidden());

        // With the reset bit the button swaps the frames instead of splitting.
        d->imgBtn->click();
        QVERIFY(!d->crfFm->isHidden());
        QVERIFY(d->imgFm->isHidden());
        d->imgBtn->click();
        QVERIFY(d->crfFm->isHidden());
        QVERIFY(!d->imgFm->isHidden());
    }

    void hideTimerWithMediaGoingAndComing()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        f.bind(0x20);
        QVERIFY(f.iconIs(d->imgBtn, DataForm::IconNone) || d->hideTimer.isActive());

        // Media open the window by themselves.
        d->slotChangeImageIcon(true);
        QVERIFY(d->imgBtn->isChecked());
        QVERIFY(!d->crfFm->isHidden());
        QVERIFY(f.iconIs(d->imgBtn, DataForm::IconImage));

        // Gone and back within 200 ms: nothing closes.
        d->slotChangeImageIcon(false);
        QVERIFY(d->hideTimer.isActive());
        QCOMPARE(d->hideTimer.interval(), 200);
        QVERIFY(d->hideTimer.isSingleShot());
        d->slotChangeImageIcon(true);
        QVERIFY(!d->hideTimer.isActive());
        QTest::qWait(300);
        QVERIFY(d->imgBtn->isChecked());
        QVERIFY(!d->crfFm->isHidden());
        QVERIFY(f.iconIs(d->imgBtn, DataForm::IconImage));

        // Gone for good: the window closes when the timer runs out.
        d->slotChangeImageIcon(false);
        QVERIFY(!d->crfFm->isHidden());
        QTRY_VERIFY(d->crfFm->isHidden());
        QVERIFY(!d->imgBtn->isChecked());
        QVERIFY(f.iconIs(d->imgBtn, DataForm::IconNone));

        // Without the follow bit the window stays as the user left it.
        d->setPreference(0x2);
        d->imgBtn->click();
        d->slotChangeImageIcon(true);
        d->slotChangeImageIcon(false);
        QTRY_VERIFY(f.iconIs(d->imgBtn, DataForm::IconNone));
        QVERIFY(d->imgBtn->isChecked());
        QVERIFY(!d->crfFm->isHidden());

        // The reset bit closes it at once, with no timer.
        d->setPreference(0x1);
        d->imgBtn->click();
        d->slotChangeImageIcon(true);
        QVERIFY(!d->crfFm->isHidden());
        d->slotChangeImageIcon(false);
        QVERIFY(!d->hideTimer.isActive());
        QVERIFY(d->crfFm->isHidden());
        QVERIFY(!d->imgBtn->isChecked());
    }

    void recordPaneStates()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        d->setBinderState(7);
        QCOMPARE(d->getBinderState(), 0);
        QCOMPARE(d->ctlBtn->arrowType(), Qt::RightArrow);
        d->setBinderState(2);
        QCOMPARE(d->getBinderState(), 2);
        QCOMPARE(d->ctlBtn->arrowType(), Qt::DownArrow);
        QVERIFY(!DataForm::auto_rect.isEmpty());
        d->slotAutoShow();
        QCOMPARE(d->getBinderState(), 0);
        d->slotAutoShow();
        QCOMPARE(d->getBinderState(), 1);
        QCOMPARE(d->ctlBtn->arrowType(), Qt::LeftArrow);
        QVERIFY(DataForm::auto_rect.isEmpty());

        // A small screen collapses the pane in the closed state and opens
        // it in the open one; a big screen leaves the splitter alone.
        DataForm::big_screen = false;
        d->setBinderState(1);
        QCOMPARE(d->mainSplitter->sizes().value(0), 0);
        QVERIFY(DataForm::state_open);
        d->setBinderState(0);
        QVERIFY(d->mainSplitter->sizes().value(0) > 0);
        QVERIFY(!DataForm::state_open);
        DataForm::big_screen = true;
        d->windowSplit(false);
        QVERIFY(d->mainSplitter->sizes().value(0) > 0);
    }

    void fullScreenTwiceLeavesIt()
    {
        PageFixture f;
        OpenDataForm *d = f.form.get();
        f.bind(0);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        connect(d, &DataForm::EnterFullScreen, d, &QWidget::showFullScreen);
        connect(d, &DataForm::ExitFullScreen, d, &QWidget::showNormal);
        QSignalSpy entered(d, &DataForm::EnterFullScreen);
        QSignalSpy left(d, &DataForm::ExitFullScreen);

        d->slotEnterFullScreen();
        QCOMPARE(entered.size(), 1);
        QVERIFY(d->isFullScreen());
        QVERIFY(d->btnFm->isHidden() && d->recQryRsnSplitter->isHidden() && d->imgFm->isHidden());
        QCOMPARE(d->crfFm->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

        d->slotEnterFullScreen();
        QCOMPARE(entered.size(), 1);
        QCOMPARE(left.size(), 1);
        QVERIFY(!d->isFullScreen());
        QVERIFY(!d->btnFm->isHidden() && !d->recQryRsnSplitter->isHidden() && !d->imgFm->isHidden());
        QCOMPARE(d->crfFm->layout()->contentsMargins(), QMargins(1, 1, 1, 1));

        // The media stack's button toggles; leaving when not full screen
        // does nothing.
        d->slotFullScreen();
        QVERIFY(d->isFullScreen());
        d->slotFullScreen();
        QVERIFY(!d->isFullScreen());
        d->slotExitFullScreen();
        QCOMPARE(left.size(), 2);
    }

    void resolutionButton()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        QSignalSpy changed(d, &DataForm::ResolutionChanged);
        d->setResolution(true);
        QVERIFY(d->hdBtn->isChecked());
        QVERIFY(changed.isEmpty());
        QVERIFY(f.iconIs(d->hdBtn, DataForm::IconHighResUnavailable));
        d->slotChangeHDIcon(true);
        QVERIFY(f.iconIs(d->hdBtn, DataForm::IconHighRes));
        d->hdBtn->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QVERIFY(f.iconIs(d->hdBtn, DataForm::IconStandardRes));
        d->hdBtn->click();
        QVERIFY(changed.at(1).at(0).toBool());
        QVERIFY(f.iconIs(d->hdBtn, DataForm::IconHighRes));
    }

    void keyListsInPlaceOfTheTree()
    {
        PageFixture f;
        DataForm *d = f.form.get();
        f.bind(0);
        d->keyViewButton()->click();
        QVERIFY(d->keyViewShown && !d->taskKeyViewShown);
        QVERIFY(d->recordTree()->isHidden());
        QVERIFY(!d->keyView()->isHidden());
        QCOMPARE(d->keyViewButton()->toolTip(), QStringLiteral("Show patient binder"));
        QVERIFY(f.iconIs(d->keyViewButton(), DataForm::IconBinderView));
        d->keyViewButton()->click();
        QVERIFY(!d->keyViewShown);
        QVERIFY(!d->recordTree()->isHidden());
        QVERIFY(d->keyView()->isHidden());
        QCOMPARE(d->keyViewButton()->toolTip(), QStringLiteral("Show records list"));
        d->setEnableKeyView(false);
        QVERIFY(!d->keyViewButton()->isEnabled());
    }
};
OST_TEST(DataFormViewTest)

// The page's own password step decides whether these saves go on: with no
// password asked of the monitor it lets them through.
#define NEEDS_PASSWORD_STEP() QVERIFY2(passwordStep, "the page's password step refused a save that needs no password")

// Deleting the open page and marking it lost or no longer lost, and the
// view controls that need a page, on the Data page against vxserver.
class DataFormLostTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<DemoSession> s;
    std::unique_ptr<EdcTask> task;
    // The pages the page's checks change elsewhere, run after its save.
    std::unique_ptr<EcTrigger> trigger;
    std::unique_ptr<PageFixture> f;
    bool passwordStep = false;
    int rows = 0;

    QByteArray storedLine(const QByteArray &keys)
    {
        return server.storedPage(keys);
    }

    QByteArray auditLog()
    {
        QFile file(server.dataDir() + QStringLiteral("/studies/254/audit.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The page open on a fresh Data page, in modify mode at level 1.
    RecordTreeItem *open(int site, qint64 id, int visit, int plate)
    {
        f = std::make_unique<PageFixture>();
        DataForm *d = f->form.get();
        d->setLockMode(EDC_LOCK_PATIENT);
        d->setStudy(s->study.get(), 0, task.get(), trigger.get(), QString());
        // A page whose values the canvas wrote in their fields' formats
        // says so in a window first.
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        const bool opened = d->recordTree()->gotoPlate(site, id, visit, plate);
        ModalSeam::clear();
        RecordTreeItem *page = d->openPage();
        if (!opened || !page || !page->getRecord())
            return nullptr;
        return page;
    }

    bool passwordStepBuilt()
    {
        PageFixture probe;
        probe.form->passwordRequired = false;
        probe.form->signatureEligible = false;
        return probe.form->verifyPassword(QString());
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<DemoSession>();
        QVERIFY(s->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        task = std::make_unique<EdcTask>(s->study.get());
        task->setWorkMode(EDC_WORK_MODIFY);
        trigger = std::make_unique<EcTrigger>(s->study.get(), s->db.get(), s->study->getUserPerm());
        passwordStep = passwordStepBuilt();
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        f.reset();
    }

    void cleanupTestCase()
    {
        f.reset();
        trigger.reset();
        task.reset();
        s.reset();
    }

    // Every step of the page's save that the server stops puts the page
    // back whole, and so does a stopped save of a page its checks changed
    // elsewhere: the next ordinary save writes exactly the user's change
    // at the page's own keys, and the reason the page held stays. (The
    // Data page's own save has no check of its own between its steps: its
    // stops are the server's refusals and a lost connection. The save of a
    // page the checks changed has one, its image name.)
    void aStoppedStepLeavesThePageForTheNextSave_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        const QList<QPair<QString, QString>> steps = { { "ordinary save", "putrecord" }, { "delete", "putrecord" },
            { "lost", "putrecord" }, { "key change", "changekeys" }, { "key change onto a stored page", "changekeys" },
            { "study move", "putrecord" }, { "trigger", "putrecord" } };
        for (const auto &[step, command] : steps)
            for (int status : { 403, 409, 500, 0 })
                QTest::addRow(
                    "%s, %s", qPrintable(step), status ? qPrintable(QString::number(status)) : "no connection")
                    << step << command << status;
        // A page not stored yet, which the checks changed, stops at the
        // save's own check that it has an image name: the study's sequence
        // could not give it one, and nothing is sent.
        QTest::addRow("trigger, no image name") << QStringLiteral("trigger") << QStringLiteral("sequence") << -1;
    }

    void aStoppedStepLeavesThePageForTheNextSave()
    {
        NEEDS_PASSWORD_STEP();
        QFETCH(QString, step);
        QFETCH(QString, command);
        QFETCH(int, status);
        // The vital signs of 1001's baseline, with a reason on the weight.
        RecordTreeItem *page = open(1, 1001, 1, 2);
        QVERIFY(page);
        DataForm *d = f->form.get();
        ImgView *view = d->imageView();
        QByteArray before = storedLine("id=1001&visit=1&plate=2");
        QVERIFY2(before.contains("\nr|3|1|"), before.constData());
        // The page stored at visit 2, which a key change may make secondary.
        const QByteArray other = storedLine("id=1001&visit=2&plate=2");
        QVERIFY(!other.isEmpty());
        // The adverse event page of the visit, which a check of this page
        // may change.
        const QByteArray triggered = storedLine("id=1001&visit=1&plate=3");
        QVERIFY(triggered.startsWith("d|3|1|"));
        PasswordAnswer password;
        const auto type = [&view](int widget, const QString &value) {
            FieldWidget *w = view->dataWidget()->getFieldWidget(widget);
            w->setFieldValue(value);
            view->slotValueChanged(w);
        };
        const auto stopCommand = [this, &command, status] {
            if (status < 0)
                return server.faultStatus(command, 403, QStringLiteral("No sequence for this study"));
            return status ? server.faultStatus(command, status, QStringLiteral("The store is busy"))
                          : server.faultDrop(command);
        };
        const bool triggerStep = step == QLatin1String("trigger");
        // The page the checks change: the adverse event page, or one of
        // the patient's not stored yet (visit 3's vital signs).
        const int triggerVisit = status < 0 ? 3 : 1;
        const unsigned triggerPlate = status < 0 ? 2u : 3u;
        if (!triggerStep)
            QVERIFY(stopCommand());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (step == QLatin1String("ordinary save")) {
            type(5, QStringLiteral("70"));
            d->slotSaveIncomplete();
        } else if (step == QLatin1String("delete")) {
            ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
            d->slotPageDelete();
        } else if (step == QLatin1String("lost")) {
            whenLostFormShows([](LostForm *dlg) {
                dlg->typeBox->setCurrentIndex(7);
                dlg->slotEnableSave();
                dlg->expVal->setPlainText(QStringLiteral("Binder sent to the archive"));
                dlg->markBtn->click();
            });
            d->slotMarkLost();
        } else if (step.startsWith(QLatin1String("key change"))) {
            // Onto a stored page: the open one becomes the new primary.
            const bool onto = step != QLatin1String("key change");
            QTimer::singleShot(0, view, [view, onto] {
                KeyForm *form = view->keyForm;
                form->newSite = 1;
                form->newPatient = form->oldPatient = 1001;
                form->oldVisit = 1;
                form->oldPlate = form->newPlate = 2;
                form->newVisit = onto ? 2 : 3;
                form->existingFound = onto;
                form->keepExisting = false;
                form->compatible = true;
                form->openNewPage = false;
                form->saveMode = SAVE_INCOMPLETE;
                form->rsnVal->setPlainText(QStringLiteral("Visit misread"));
                form->accept();
            });
            view->slotFixKey();
        } else if (step == QLatin1String("trigger")) {
            // A check of the page made the adverse event page incomplete:
            // the server takes the page's own save and stops that page's.
            QVERIFY(trigger->addTrigData(1001, triggerVisit, triggerPlate, 2, 1, QString(), 0, false, false));
            // A name is drawn from the server when the study holds none.
            if (status < 0)
                s->study->setSeqPrefix(QString());
            bool stopped = false;
            const QMetaObject::Connection once = connect(view, &ImgView::TaskCompleted, view, [&stopped, &stopCommand] {
                if (!stopped)
                    stopped = stopCommand();
            });
            // While the run's report is up the run is over and the next page
            // not yet open: the view still holds the other page's working
            // copy, which the stopped save put back as the checks left it,
            // without the status or stamps of the save.
            ModalSeam::takeNextAnswer(QStringLiteral("MesgForm"), nullptr);
            QStringList workStamps(QStringLiteral("not seen"));
            QTimer poll;
            int tries = 0;
            connect(&poll, &QTimer::timeout, &poll, [&] {
                auto *box = qobject_cast<MesgForm *>(QApplication::activeModalWidget());
                if (!box) {
                    if (++tries > 500)
                        poll.stop();
                    return;
                }
                if (box->windowTitle() == QLatin1String("Ostrella - VXtrigger")) {
                    poll.stop();
                    ModalSeam::noteShown(QStringLiteral("MesgForm"), box->windowTitle(), QString());
                    Record *work = view->getWorkingRecord();
                    workStamps.clear();
                    if (work && work->getPlateNumber() == triggerPlate && int(work->getVisitNumber()) == triggerVisit
                        && work->count() > 3)
                        for (int i = work->count() - 3; i < work->count(); ++i)
                            workStamps << work->getField(unsigned(i));
                }
                box->done(1);
            });
            poll.start(10);
            type(5, QStringLiteral("70"));
            d->slotSaveIncomplete();
            poll.stop();
            disconnect(once);
            QVERIFY(stopped);
            QCOMPARE(workStamps, QStringList({ QString(), QString(), QString() }));
            if (status < 0)
                QCOMPARE(d->triggerProblems,
                    QStringList(
                        QStringLiteral("[1001,3,2]: its edit checks could not be run; the page was not saved.")));
            before = storedLine("id=1001&visit=1&plate=2");
            QVERIFY2(before.startsWith("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|072.5|128|70|"), before.constData());
        } else {
            KeyForm *form = view->keyForm;
            form->studyCk->setChecked(true);
            form->newStudy = 255;
            form->oldPatient = 1001;
            form->oldVisit = 1;
            form->oldPlate = 2;
            view->slotFixStudyNumber(255);
        }
        QVERIFY(server.clearFaults());
        const QString title
            = triggerStep ? QStringLiteral("Ostrella - VXtrigger") : QStringLiteral("Ostrella - Save Error");
        QVERIFY2(ModalSeam::lastTitle() == title, qPrintable(ModalSeam::lastText()));
        QCOMPARE(storedLine("id=1001&visit=1&plate=2"), before);
        QCOMPARE(storedLine("id=1001&visit=1&plate=3"), triggered);
        if (!triggerStep) {
            QCOMPARE(d->openPage(), page);
        } else if (status) {
            // The page's save went through and moved on: the user opens the
            // page again.
            ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
            QVERIFY(d->recordTree()->gotoPlate(1, 1001, 1, 2));
            page = d->openPage();
            QVERIFY(page && page->getRecord());
            view = d->imageView();
        }
        // A lost connection ends the session: the user signs in again and
        // opens the page as the server holds it.
        if (!status) {
            f.reset();
            trigger.reset();
            task.reset();
            s = std::make_unique<DemoSession>();
            QVERIFY(s->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
            task = std::make_unique<EdcTask>(s->study.get());
            task->setWorkMode(EDC_WORK_MODIFY);
            trigger = std::make_unique<EcTrigger>(s->study.get(), s->db.get(), s->study->getUserPerm());
            page = open(1, 1001, 1, 2);
            QVERIFY(page);
            d = f->form.get();
            view = d->imageView();
        }

        // The user's change, saved as the page stands.
        ModalSeam::clear();
        QVERIFY(server.clearLog());
        // A value of this row's own, which the page did not hold before.
        const QString typed = QString::number(50 + ++rows);
        type(5, typed);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d->slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastTitle() != QStringLiteral("Ostrella - Save Error"), qPrintable(ModalSeam::lastText()));
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=putrecord&id=1001&visit=1&plate=2")), 1);
        QCOMPARE(int(log.count("cmd=putrecord")), 1);
        QVERIFY(!log.contains("cmd=changekeys"));
        const QByteArray after = storedLine("id=1001&visit=1&plate=2");
        const QByteArray line = "d|2|1|2645R0001002|254|2|1|1001|05/11/2026|072.5|128|" + typed.toUtf8() + "|0|2|";
        QVERIFY2(after.startsWith(line), after.constData());
        // Its reasons are the ones it held, and no delete or move reason.
        const auto reasons = [](const QByteArray &pageLines) {
            QList<QByteArray> out;
            for (const QByteArray &line : pageLines.split('\n'))
                if (line.startsWith("r|"))
                    out << line.split('|').mid(8, 3).join('|');
            return out;
        };
        QCOMPARE(reasons(after), reasons(before));
        QVERIFY(storedLine("id=1001&visit=3&plate=2").isEmpty());
        QCOMPARE(storedLine("id=1001&visit=2&plate=2"), other);
        QCOMPARE(storedLine("id=1001&visit=1&plate=3"), triggered);
    }

    void resolutionSwitchNamesTheShownFaxPage()
    {
        RecordTreeItem *page = open(3, 3001, 1, 3);
        QVERIFY(page);
        DataForm *d = f->form.get();
        QSignalSpy changed(d, &DataForm::ResolutionChanged);
        // With the image window closed no page image is named.
        s->study->switchPending = false;
        d->hdBtn->click();
        QVERIFY(changed.at(0).at(0).toBool());
        QVERIFY(s->study->highResolution);
        QVERIFY(!s->study->switchPending);
        d->hdBtn->click();
        QVERIFY(!s->study->highResolution);

        // Shown beside the page, the received page is fetched again.
        d->imgBtn->click();
        QVERIFY(!d->crfFm->isHidden());
        d->hdBtn->click();
        QCOMPARE(changed.size(), 3);
        QVERIFY(s->study->highResolution);
        QVERIFY(s->study->switchPending);
        s->study->switchResolution(false, QString());
        s->study->switchPending = false;
    }

    void faxReturnFollowsTheFaxRight()
    {
        QVERIFY(open(1, 1001, 0, 1));
        DataForm *d = f->form.get();
        QVERIFY(d->returnToFaxButton()->isHidden());
        d->setFaxPageInUse(1001, 0, 1);
        QCOMPARE(d->faxPageInUse, QList<qint64>({ 1001, 0, 1 }));
        QVERIFY(!d->returnToFaxButton()->isHidden());
        d->setSwitchFaxViewBtnVisible(false);
        QVERIFY(d->returnToFaxButton()->isHidden());
        d->setSwitchFaxViewBtnVisible(true);
        QVERIFY(!d->returnToFaxButton()->isHidden());
        // Without the fax right the way back is never offered.
        s->study->getUserPerm()->fax_tab = false;
        d->setSwitchFaxViewBtnVisible(true);
        const bool shown = !d->returnToFaxButton()->isHidden();
        s->study->getUserPerm()->fax_tab = true;
        QVERIFY(!shown);
    }

    void deleteAlwaysAsksThePassword()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(1, 1001, 1, 3);
        QVERIFY(page);
        DataForm *d = f->form.get();
        Record *record = page->getRecord();
        // The role asks no password to save this page.
        d->passwordRequired = false;
        PasswordAnswer password;

        // The password is refused: nothing is deleted and no reason made.
        password.answer = 0;
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        d->slotPageDelete();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Delete This Page"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>Warning:</b><br>This page has <b>0</b> images, <b>4</b> queries and <b>2</b> "
                           "reasons.<br>All data, queries, reasons and images will be deleted.<br><br>A reason is "
                           "required before deleting this page"));
        QCOMPARE(password.asked, 1);
        QVERIFY(password.message.contains(QStringLiteral("Password is required to delete this page!")));
        QVERIFY(password.message.contains(
            QStringLiteral("<br><b>Patient:</b> 1001, <b>Assessment:</b> 1, <b>Page:</b> 3</p>")));
        QVERIFY(!d->passwordRequired);
        QVERIFY(!record->getNewRecPtr()->getRSN(4u, true));
        QVERIFY(!storedLine("id=1001&visit=1&plate=3").isEmpty());

        // Cancelling the dialog asks nothing.
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Rejected);
        d->slotPageDelete();
        QCOMPARE(password.asked, 1);

        // With the password the page goes, with its reason, and the tree
        // moves on.
        password.answer = 1;
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        d->slotPageDelete();
        QCOMPARE(password.asked, 2);
        QVERIFY(!d->passwordRequired);
        QVERIFY(storedLine("id=1001&visit=1&plate=3").isEmpty());
        const QByteArray audit = auditLog();
        QVERIFY2(audit.contains("|1001,1,3|1001,1,3|r|1|1|0000/0000000|254|3|1|1001|2||Record deleted by user action|"),
            audit.constData());
        QVERIFY(d->openPage() != page);
    }

    void deletingTheLastPageFocusesTheListShown()
    {
        NEEDS_PASSWORD_STEP();
        PasswordAnswer password;
        // The key list in place of the tree takes the focus.
        RecordTreeItem *page = open(3, 3003, 1, 12);
        QVERIFY(page);
        DataForm *d = f->form.get();
        QCOMPARE(d->recordTree()->getLastPlate(TRAV_ALL), page);
        d->setShowKeyView(true);
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        d->slotPageDelete();
        QVERIFY(storedLine("id=3003&visit=1&plate=12").isEmpty());
        QVERIFY(!d->openPage());
        QCOMPARE(d->window()->focusWidget(), d->keyView());

        // Else the tree does.
        page = open(2, 2001, 0, 1);
        QVERIFY(page);
        d = f->form.get();
        QCOMPARE(d->recordTree()->getLastPlate(TRAV_ALL), page);
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        d->slotPageDelete();
        QVERIFY(storedLine("id=2001&visit=0&plate=1").isEmpty());
        QVERIFY(!d->openPage());
        QCOMPARE(d->window()->focusWidget(), d->recordTree());
    }

    void failedDeleteLeavesThePageAsItWas()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(1, 1001, 0, 1);
        QVERIFY(page);
        DataForm *d = f->form.get();
        Record *work = page->getRecord()->getNewRecPtr();
        QVERIFY(work);
        // A reason the user gave on the plate field, not saved yet.
        auto *own = new RSN_record(4u);
        own->setKeys(1001, 1, 0);
        own->setText(QStringLiteral("Plate checked"));
        own->changed = true;
        work->addRSN(own);
        PasswordAnswer password;
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Store busy")));
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d->slotPageDelete();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Cause: Store busy")));
        QCOMPARE(d->openPage(), page);
        QCOMPARE(page->getRecord()->getStatus(), 1);
        QCOMPARE(work->getRSN(4u, true), own);
        QCOMPARE(own->text, QStringLiteral("Plate checked"));
        QVERIFY(!storedLine("id=1001&visit=0&plate=1").isEmpty());
    }

    void marksThePageLost()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(1, 1001, 1, 2);
        QVERIFY(page);
        DataForm *d = f->form.get();
        QVERIFY(page->getRecord()->qcMap.count(false) > 0);
        PasswordAnswer password;
        whenLostFormShows([](LostForm *dlg) {
            dlg->typeBox->setCurrentIndex(7);
            dlg->slotEnableSave();
            dlg->expVal->setPlainText(QStringLiteral("Binder sent to the archive"));
            dlg->markBtn->click();
        });
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        d->slotMarkLost();
        QCOMPARE(d->openPage(), page);
        Record *r = page->getRecord();
        QVERIFY(r->isLost(false));
        QCOMPARE(r->getLOST(false)->reasonCode, 7);
        QCOMPARE(r->getLOST(false)->reasonText, QStringLiteral("Binder sent to the archive"));
        QCOMPARE(r->qcMap.count(false), 0);
        QVERIFY(r->reasons.isEmpty());
        QVERIFY(!d->lostBtn->isHidden());
        QVERIFY(d->finalBtn->isHidden());
        const QByteArray stored = storedLine("id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|0|"), stored.constData());
        QVERIFY2(stored.contains("|7|Binder sent to the archive|"), stored.constData());
    }

    void calledOffLostMarkLeavesTheWorkingCopy()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(1, 1001, 0, 1);
        QVERIFY(page);
        DataForm *d = f->form.get();
        Record *work = page->getRecord()->getNewRecPtr();
        QVERIFY(work);
        const QStringList fields = work->fields.toList();
        const int queries = work->qcMap.count(true);
        PasswordAnswer password;
        // The role asks a password here, and the user refuses it.
        d->passwordRequired = true;
        password.answer = 0;
        whenLostFormShows([](LostForm *dlg) {
            dlg->typeBox->setCurrentIndex(3);
            dlg->slotEnableSave();
            dlg->markBtn->click();
        });
        QVERIFY(!d->mark_unmark_page_lost(EDC::currentRecord(), LostForm::PAGE_MARK_LOST));
        QCOMPARE(password.asked, 1);
        QVERIFY(password.message.contains(QStringLiteral("Password is required to mark this page lost!")));
        QVERIFY(!work->lost);
        QCOMPARE(work->fields, fields);
        QCOMPARE(work->qcMap.count(true), queries);
        QVERIFY(storedLine("id=1001&visit=0&plate=1").startsWith("d|1|"));

        // A view-only page shows no lost dialog at all.
        auto shown = std::make_shared<bool>(false);
        QTimer *watch = whenLostFormShows([shown](LostForm *dlg) {
            *shown = true;
            dlg->reject();
        });
        d->openedViewOnly = true;
        d->slotMarkLost();
        QTest::qWait(100);
        delete watch;
        QVERIFY(!*shown);
    }

    void unmarksALostPage()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(3, 3002, 2, 12);
        if (!page)
            page = open(1, 3002, 2, 12);
        QVERIFY(page);
        DataForm *d = f->form.get();
        QVERIFY(page->getRecord()->isLost(false));
        PasswordAnswer password;
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        whenLostFormShows([](LostForm *dlg) {
            dlg->setUnmarkText(QStringLiteral("Found in|the binder"));
            dlg->unmarkBtn->click();
        });
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        d->slotUnmarkLost();
        QCOMPARE(d->openPage(), page);
        QCOMPARE(password.asked, 0);
        QVERIFY(!page->getRecord()->isLost(false));
        QVERIFY(d->lostBtn->isHidden());
        QVERIFY(!d->finalBtn->isHidden());
        // The blank page that stood for the lost one goes with its marker;
        // the reason stays, its "|" kept out of the line.
        QVERIFY(storedLine("id=3002&visit=2&plate=12").isEmpty());
        QByteArray bytes;
        for (const char *name : { "/store.sqlite", "/store.sqlite-wal" }) {
            QFile store(server.dataDir() + QLatin1String(name));
            if (store.open(QIODevice::ReadOnly))
                bytes += store.readAll();
        }
        QVERIFY(bytes.contains("No longer lost: Found in?the binder"));
        QVERIFY(!bytes.contains("Found in|the binder"));
    }

    // Change Keys of the final QC report (site 1, report date 261105; the
    // tree holds it under the error monitor) to another page number only, the site and date left empty: the report
    // keeps both, as it keeps the control number made of them.
    void aReportMovedToAnotherPageNumberKeepsItsSiteAndDate()
    {
        NEEDS_PASSWORD_STEP();
        RecordTreeItem *page = open(99, 118789, 1, 501);
        QVERIFY(page);
        ImgView *view = f->form->imageView();
        QVERIFY(storedLine("id=118789&visit=2&plate=501").isEmpty());
        PasswordAnswer password;
        QTimer::singleShot(0, view, [view] {
            KeyForm *form = view->keyForm;
            QTest::keyClicks(form->newVnum, QStringLiteral("2"));
            form->rsnVal->setPlainText(QStringLiteral("report filed under the wrong page"));
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_INCOMPLETE));
            form->slotOk();
            if (form->isVisible()) {
                qWarning("%s", qPrintable(ModalSeam::lastText()));
                form->reject();
            }
        });
        view->slotFixKey();
        const QByteArray there = storedLine("id=118789&visit=2&plate=501");
        QVERIFY2(there.startsWith("d|2|") && there.contains("|501|2|0000118789|1|261105|"),
            qPrintable(QString::fromUtf8(there) + ModalSeam::lastText()));
        QVERIFY(storedLine("id=118789&visit=1&plate=501").isEmpty());
    }
};
OST_TEST(DataFormLostTest)

#include "tst_dataformview.moc"
