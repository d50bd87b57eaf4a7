#include "AttachedPhoto.h"
#include "OstTest.h"
#include "PasswordScript.h"
#include "ReviewSteps.h"
#include "WhenModal.h"

#include "../entry/EntryFixture.h"
#include "../faxview/FaxFixture.h"

#include "app/menus/FaxMenu.h"
#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/SKeyForm.h"
#include "fax/core/FaxTaskList.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "model/VXdateTime.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/TaskSelect.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include <memory>

namespace {

// The stored lines of a record, read by a second session.
QByteArray storedRecord(const ost::VxServerProcess &server, const QByteArray &keys)
{
    return server.storedPage(keys);
}

// A user of study 254 who writes (and so signs off) at the given levels;
// `tabs` are the role's tab numbers (8 grants modifying above level 0).
void grantRights(Study &study, const QString &writeLevels, const QString &tabs, bool readOnly = false)
{
    study.number = 254;
    delete study.userPerm;
    study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>%3</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
        "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
        "<DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
        "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>%1</WRITELEVELS><OSTTABS>%2</OSTTABS></PERMREC></VESSARO>")
                            .arg(writeLevels, tabs, readOnly ? QStringLiteral("RO") : QStringLiteral("RW"));
    QString error;
    study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
}

// The Faxes page over a study of one plate (1) with user fields at record
// positions 7 (blinded) and 8; `page` puts a received page in its list
// (patient 1001, visit 2) and opens it as the list does.
struct FaxPage
{
    entryfixture::StudyFixture s;
    QMenuBar bar;
    FaxMenu menu { &bar };
    std::unique_ptr<FaxForm> form;
    std::unique_ptr<EcTrigger> trigger;

    explicit FaxPage(const QString &writeLevels = QStringLiteral("0-7"), const QString &tabs = QStringLiteral("1-31"),
        bool readOnly = false)
    {
        grantRights(s.study, writeLevels, tabs, readOnly);
        s.plate->description = QStringLiteral("Vitals");
        field(5, QStringLiteral("Visit"));
        field(6, QStringLiteral("Patient"));
        field(7, QStringLiteral("Weight"))->hidden = Field::HIDDEN_YES;
        field(8, QStringLiteral("Height"));
        ModalSeam::clear();
        menu.setStudy(&s.study);
        menu.setupMenus();
        form = std::make_unique<FaxForm>(&menu, nullptr);
        form->resize(1000, 800);
        form->setStudy(&s.study, 0, QString());
        trigger = std::make_unique<EcTrigger>(&s.study, nullptr, s.study.getUserPerm());
        form->setEdcTask(nullptr, trigger.get());
        form->faxTree->signLevel = 2;
    }

    ~FaxPage()
    {
        form.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
        EDC::setVXscreenMode(EDC_FIELD_NORMAL);
        EDC::setLeaveFieldAnswer(nullptr);
        ModalSeam::clear();
    }

    Field *field(unsigned position, const QString &desc)
    {
        Field *f = s.field(Field::TYPE_NUMBER, QString(), position < 7 ? 4 : 2, position);
        f->displayLen = f->storeLen;
        f->desc = desc;
        f->addRect(QRect(20, 30 * int(position), 40, 22));
        s.plate->fieldList.append(f);
        return f;
    }

    // A page of the list: `line` is its record ("" for none), `status` its
    // fax status, `image` its image name.
    FaxTreeItem *page(const QString &line, int status = FAX_FINAL,
        const QString &image = QStringLiteral("2612/0015001"), int plate = 1)
    {
        auto *item = new FaxTreeItem(form->faxTree);
        item->setText(FaxTreeItem::ColName, image);
        item->setText(FaxTreeItem::ColId, QStringLiteral("1001"));
        item->setText(FaxTreeItem::ColVisit, QStringLiteral("2"));
        item->setText(FaxTreeItem::ColPlate, QString::number(plate));
        item->setFaxStatus(status, true);
        if (!line.isEmpty())
            item->setRecord(new Record(LocalLine::ofFile(line)));
        return item;
    }

    static QString stored(int level = 1, const QString &image = QStringLiteral("2612/0015001"))
    {
        return QStringLiteral("1|%1|%2|254|1|2|1001|5|7|1|mo 26/04/01 09:00:00|mo 26/04/02 09:00:00|")
            .arg(level)
            .arg(image);
    }
};

} // namespace

// The Faxes page without a server: its first state, the page the list
// selects, the save rights, the refusals and the signature step of a save,
// the trigger queue and the tab switches.
class FaxFormTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FaxForm::switch_by_btn = FaxForm::switch_by_menu = false;
    }

    void aNewPageHasNoPageYet()
    {
        QMenuBar bar;
        FaxMenu menu(&bar);
        FaxForm form(&menu, nullptr);
        QVERIFY(form.rvwBtn->isHidden());
        QVERIFY(form.ctlBtn->isHidden());
        QVERIFY(!form.imgBtn->isChecked());
        QVERIFY(form.statusMesg->text().isEmpty());
        const QImage blank = FaxForm::faxPixmap(FaxForm::IconSaveNone).toImage();
        for (QPushButton *b : { form.finalBtn, form.incompleteBtn, form.pendingBtn })
            QCOMPARE(b->icon().pixmap(blank.size()).toImage(), blank);
        QCOMPARE(form.incompleteBtn->maximumWidth(), 148);
        QCOMPARE(form.btnFm->maximumHeight(), 50);
    }

    void aSecondStudyStartsAfresh()
    {
        FaxPage p;
        p.form->currentItem = p.page(FaxPage::stored());
        FaxForm::switch_by_btn = FaxForm::switch_by_menu = FaxForm::is_hd300_available = true;
        p.form->setPreference2(3);
        p.form->slotFaxNextSetEnabled(true);
        p.form->setStudy(&p.s.study, 0x200, QString());
        QVERIFY(!p.form->currentItem);
        QVERIFY(!FaxForm::isSwitchByBtn() && !FaxForm::isSwitchByMenu() && !FaxForm::is_hd300_available);
        QCOMPARE(FaxForm::curr_prefer2, 0);
        QCOMPARE(FaxForm::curr_prefer, 0x200);
        QVERIFY(FaxForm::first_open);
        QVERIFY(p.form->faxSetFm->isHidden());
        QVERIFY(p.form->statusMesg->text().isEmpty());
    }

    // ---- showing a page ----

    void noPageTurnsEveryActionOff()
    {
        FaxPage p;
        p.form->slotFaxSelected(p.page(FaxPage::stored()), false);
        p.form->slotFaxSelected(nullptr, false);
        QVERIFY(!p.form->currentItem);
        QVERIFY(p.form->statusMesg->text().isEmpty() && p.form->statusMesg->toolTip().isEmpty());
        QVERIFY(p.form->statusIcon->pixmap().isNull());
        QVERIFY(p.form->rvwBtn->isHidden());
        QVERIFY(p.form->switchDataViewBtn->isEnabled());
        QCOMPARE(p.form->saveLvl->text(), QStringLiteral("Save"));
        const MediaStack::Asked last = p.form->mediaStack->asked.last();
        QVERIFY(last.name.isEmpty() && !last.record && !last.blinded);
    }

    void unusablePagesAreNamedAndNotDrawn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("four fields") << QStringLiteral("1|1|2612/0015001|254|") << int(FAX_FINAL)
                                     << QStringLiteral("Record has incorrect fields");
        QTest::newRow("no record") << QString() << int(FAX_NEW) << QStringLiteral("Record has incorrect fields");
        QTest::newRow("secondary image") << FaxPage::stored(1, QStringLiteral("2612/0099001")) << int(FAX_FINAL)
                                         << QStringLiteral("View only: secondary image");
    }

    void unusablePagesAreNamedAndNotDrawn()
    {
        QFETCH(QString, line);
        QFETCH(int, status);
        QFETCH(QString, message);
        FaxPage p;
        FaxTreeItem *item = p.page(line, status);
        p.form->slotFaxSelected(item, false);
        QCOMPARE(p.form->statusMesg->text(), message);
        QCOMPARE(p.form->statusMesg->toolTip(), message);
        QVERIFY(!p.form->statusIcon->pixmap().isNull());
        QVERIFY(!p.form->faxView->getDataWidget() || p.form->faxView->getFaxItem() != item);
        QVERIFY(p.form->rvwBtn->isHidden());
        QVERIFY(p.form->switchDataViewBtn->isEnabled());
        if (message.startsWith(QStringLiteral("View only"))) {
            // The image alone, and the list marks it as a secondary image;
            // the user has no right to the blinded field, so its rectangle
            // stays covered on the image shown by itself.
            const MediaStack::Asked last = p.form->mediaStack->asked.last();
            QCOMPARE(last.name, QStringLiteral("2612/0015001"));
            QVERIFY(last.blinded);
            QCOMPARE(*last.blinded, QList<QRect> { QRect(20, 210, 40, 22) });
        }
    }

    void aDrawnPageCoversItsBlindedFields()
    {
        FaxPage p;
        FaxTreeItem *item = p.page(FaxPage::stored());
        p.form->slotFaxSelected(item, false);
        QCOMPARE(p.form->faxView->getFaxItem(), item);
        const MediaStack::Asked shown = p.form->mediaStack->asked.last();
        QCOMPARE(shown.name, QStringLiteral("2612/0015001"));
        QCOMPARE(shown.blinded, p.form->faxView->blindList());
        QVERIFY(shown.blinded);
        QCOMPARE(p.form->saveLvl->text(), QStringLiteral("Save v[1->2]"));
        QVERIFY(p.form->switchDataViewBtn->isEnabled());

        // Coming back to the tab shows the image covered again.
        p.form->crfFm->show();
        p.form->faxSetFm->show();
        p.form->mediaStack->asked.clear();
        p.form->openFaxSelection();
        QCOMPARE(p.form->mediaStack->asked.size(), 1);
        QCOMPARE(p.form->mediaStack->asked.last().name, QStringLiteral("2612/0015001"));
        QCOMPARE(p.form->mediaStack->asked.last().blinded, p.form->faxView->blindList());
    }

    void aQcReportPageCannotSwitchToTheDataView()
    {
        FaxPage p;
        p.s.plate->number = 501;
        p.form->slotFaxSelected(p.page(QStringLiteral("1|1|2612/0015001|254|501|2|1001|5|7|1|x|y|"), FAX_FINAL,
                                    QStringLiteral("2612/0015001"), 501),
            false);
        QVERIFY(!p.form->switchDataViewBtn->isEnabled());
    }

    void aReadOnlyStudyShowsPagesViewOnly()
    {
        FaxPage p(QStringLiteral("0-7"), QStringLiteral("1-31"), true);
        p.form->slotFaxSelected(p.page(FaxPage::stored()), false);
        QCOMPARE(p.form->statusMesg->text(), QStringLiteral("view mode"));
        QVERIFY(p.form->viewOnly);
        QCOMPARE(p.form->saveLvl->text(), QStringLiteral("Save v[1]"));
        QCOMPARE(p.form->saveLvl->toolTip(), QString());
    }

    // ---- save rights ----

    void saveRightsDriveTheThreeButtons_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("writes");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<int>("problems");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("buttons"); // final, incomplete, pending
        QTest::newRow("new, all levels") << true << 0 << "0-7"
                                         << "1-31" << 0 << 1 << "FIP";
        QTest::newRow("new, problems") << true << 0 << "0-7"
                                       << "1-31" << 1 << 1 << "-IP";
        QTest::newRow("new, level 0 only") << true << 0 << "0"
                                           << "1-31" << 0 << 1 << "--P";
        QTest::newRow("stored at 0") << false << 0 << "0-7"
                                     << "1-7" << 0 << 1 << "FIP";
        QTest::newRow("stored at 1 with tab 8") << false << 1 << "0-7"
                                                << "1-31" << 0 << 1 << "FIP";
        QTest::newRow("stored at 1 without tab 8") << false << 1 << "0-7"
                                                   << "1-7" << 0 << 1 << "FI-";
        QTest::newRow("stored, writes only 0") << false << 0 << "0"
                                               << "1-31" << 0 << 1 << "--P";
        QTest::newRow("view only screen") << true << 0 << "0-7"
                                          << "1-31" << 0 << 0 << "---";
        QTest::newRow("immutable screen") << false << 1 << "0-7"
                                          << "1-31" << 0 << 4 << "---";
    }

    void saveRightsDriveTheThreeButtons()
    {
        QFETCH(bool, fresh);
        QFETCH(int, level);
        QFETCH(QString, writes);
        QFETCH(QString, tabs);
        QFETCH(int, problems);
        QFETCH(int, screen);
        QFETCH(QString, buttons);
        FaxPage p(writes, tabs);
        FaxTreeItem *item = p.page(FaxPage::stored(level), fresh ? int(FAX_NEW) : int(FAX_FINAL));
        item->getRecord()->isNew = fresh;
        p.form->slotFaxSelected(item, false);
        EDC::setVXscreenMode(EDC_FieldMode(screen));
        p.form->slotValueChanged(item->getRecord(), problems, 0, 0, 0, true);
        QString shown;
        shown += p.form->finalBtn->isEnabled() ? QLatin1Char('F') : QLatin1Char('-');
        shown += p.form->incompleteBtn->isEnabled() ? QLatin1Char('I') : QLatin1Char('-');
        shown += p.form->pendingBtn->isEnabled() ? QLatin1Char('P') : QLatin1Char('-');
        QCOMPARE(shown, buttons);
        // The page counts as changed only while something may be saved.
        QCOMPARE(p.form->faxTree->isValueChanged(), buttons != QLatin1String("---"));
        QCOMPARE(p.form->permPid, qint64(1001));
    }

    void theSaveLevelToolTipNamesBothLevels()
    {
        FaxPage p;
        p.s.study.levelLabels.remove(1);
        p.s.study.levelLabels.insert(2, QStringLiteral("Monitored"));
        p.form->slotSaveLevelMessage(QStringLiteral("Save v[1->2]"));
        QCOMPARE(
            p.form->saveLvl->toolTip(), QStringLiteral("validate Mode: current level ': 1', save to 'Monitored: 2'"));
        p.form->slotSaveLevelMessage(QStringLiteral("Save v[1]"));
        QVERIFY(p.form->saveLvl->toolTip().isEmpty());
    }

    // ---- saving ----

    void finalWithARejectedReasonIsRefused()
    {
        FaxPage p;
        FaxTreeItem *item = p.page(FaxPage::stored());
        p.form->slotFaxSelected(item, false);
        p.form->slotValueChanged(item->getRecord(), 0, 0, 0, 1, true);
        EDC::setLeaveFieldAnswer([] { return true; });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.form->saveAndAdvance(SAVE_FINAL);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("can not be saved with status Final")));
        QCOMPARE(item->getRecord()->getStatus(), 1);
        QCOMPARE(item->getFaxStatus(), int(FAX_FINAL));
        QVERIFY(p.form->faxTree->isValueChanged());
    }

    // Which prompt each save button gives, and what a refused prompt keeps.
    void theSignatureStepOfEachButton_data()
    {
        QTest::addColumn<int>("button"); // 1 final, 2 incomplete, 3 pending
        QTest::addColumn<bool>("needPassword");
        QTest::addColumn<bool>("whenFinal");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("signing");
        QTest::addColumn<int>("mode");
        QTest::newRow("final signs") << 1 << true << true << 1 << true << int(EDC_SIGN_NONE);
        QTest::newRow("incomplete, sign at final") << 2 << true << true << 1 << false << int(EDC_SIGN_NONE);
        QTest::newRow("incomplete, sign at either") << 2 << true << false << 1 << true << int(EDC_SIGN_NONE);
        QTest::newRow("pending never signs") << 3 << true << false << 1 << false << int(EDC_SIGN_NONE);
        QTest::newRow("no password: confirmed") << 1 << false << true << 0 << false << int(EDC_SIGN_VERIFIED);
    }

    void theSignatureStepOfEachButton()
    {
        QFETCH(int, button);
        QFETCH(bool, needPassword);
        QFETCH(bool, whenFinal);
        QFETCH(int, asked);
        QFETCH(bool, signing);
        QFETCH(int, mode);
        FaxPage p;
        FaxTreeItem *item = p.page(FaxPage::stored());
        p.form->slotFaxSelected(item, false);
        p.form->slotNeedPassword(needPassword);
        p.form->plateReqSignature = true;
        p.form->plateSigWhenFinal = whenFinal;
        // The save stops right after the signature step.
        EDC::setLeaveFieldAnswer([] { return false; });
        PasswordScript prompt;
        prompt.answer = 0;
        if (button == 1)
            p.form->slotSaveFinal();
        else if (button == 2)
            p.form->slotSaveIncomplete();
        else
            p.form->slotSavePending();
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(prompt.signMode, signing);
        if (signing) {
            QVERIFY(prompt.message.startsWith(
                QStringLiteral("<p align=center><b><font color=red size=+1>This page is eligible for signing!")));
            QVERIFY(prompt.message.endsWith(QStringLiteral("<p align=center><b>Please enter password:</b></p>")));
        } else if (asked) {
            QVERIFY(prompt.message.contains(QStringLiteral("Password is required to save this page!")));
        }
        QCOMPARE(int(EDC::getESigMode()), mode);
        QCOMPARE(item->getRecord()->getStatus(), 1);
    }

    // The save the list asks for on leaving a changed page takes no second
    // password step: the list's question asked it before it chose the save.
    void leavingAChangedPageAsksNoSecondPassword()
    {
        FaxPage p;
        FaxTreeItem *item = p.page(FaxPage::stored());
        p.form->slotFaxSelected(item, false);
        p.form->slotNeedPassword(true);
        p.form->plateReqSignature = true;
        p.form->faxTree->setValueChanged(true);
        PasswordScript prompt;
        prompt.answer = 0;
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.form->slotSaveChange(SAVE_FINAL);
        QCOMPARE(prompt.asked, 0);
        // The save itself goes on: without a server it stops at the lock.
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().startsWith(QLatin1String("Error in saving record changes.")),
            qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
    }

    void nextSetIgnoresASecondPressWhileTheFirstRuns()
    {
        FaxPage p;
        FaxForm::in_req_next_set = true;
        p.form->slotFaxNextSet();
        p.form->slotFaxPrevSet();
        QVERIFY(p.form->faxSetFm->isEnabled());
        QVERIFY(FaxForm::in_req_next_set);
        FaxForm::in_req_next_set = false;
    }

    // ---- leaving the tab ----

    void theMenuLeavesOnlyWhenTheListLetsGo()
    {
        FaxPage p;
        QSignalSpy tabs(p.form.get(), &ViewPage::GotoEdcTab);
        p.form->slotGotoEdcTab(6);
        QCOMPARE(tabs.count(), 0);

        p.page(FaxPage::stored());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        p.form->slotGotoEdcTab(2);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("OK to release all fax records and continue?")));
        QCOMPARE(tabs.count(), 0);
        QVERIFY(!FaxForm::isSwitchByMenu());

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        p.form->slotGotoEdcTab(2);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.last().at(0).toInt(), 2);
        QVERIFY(FaxForm::isSwitchByMenu() && !FaxForm::isSwitchByBtn());
        QCOMPARE(p.form->faxTree->faxCount(), 0);
    }

    void theSwitchButtonKeepsTheListAndNamesThePage()
    {
        FaxPage p;
        FaxTreeItem *item = p.page(FaxPage::stored());
        p.form->slotFaxSelected(item, false);
        p.form->faxTree->listActive = true;
        QSignalSpy tabs(p.form.get(), &ViewPage::GotoEdcTab);
        QSignalSpy plate(p.form.get(), &FaxForm::SwitchToDataPlate);
        p.form->slotSwitchToDataView();
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.last().at(0).toInt(), 2);
        QVERIFY(FaxForm::isSwitchByBtn() && !FaxForm::isSwitchByMenu());
        QCOMPARE(p.form->faxTree->faxCount(), 1);
        QVERIFY(!p.form->faxTree->keepListOnLeave);
        QCOMPARE(plate.count(), 1);
        QCOMPARE(plate.last().at(0).toString(), QStringLiteral("2612/0015001"));
        QCOMPARE(plate.last().at(2).toLongLong(), 1001);

        // Without a page shown the tab still changes, naming no page.
        p.form->slotFaxSelected(nullptr, false);
        p.form->slotSwitchToDataView();
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(plate.count(), 1);
    }
};
OST_TEST(FaxFormTest)

// The Faxes page against vxserver on the demo study: the save road from a
// selected new page to the next page or, at the end of the list, the same
// page again with "Next Set" focused.
class FaxFormServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<EcTrigger> trigger;
    QMenuBar bar;
    std::unique_ptr<FaxMenu> menu;
    std::unique_ptr<FaxForm> form;

    // Lists the whole new queue again and opens its page of that name in
    // the list; none where the list does not come or holds no such page.
    FaxTreeItem *openListed(const QString &name)
    {
        FaxTree *tree = form->faxTree;
        tree->deleteAllFax();
        if (!tree->requestFaxList(QString(), QString(), QString(), true, false, 50))
            return nullptr;
        FaxTreeItem *page = nullptr;
        for (int i = 0; i < tree->faxCount(); ++i)
            if (FaxTree::getFaxName(tree->faxItem(i)) == name)
                page = tree->faxItem(i);
        if (page)
            tree->slotAboutToChange(page);
        return page;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        task = std::make_unique<EdcTask>(session.study.get());
        trigger = std::make_unique<EcTrigger>(session.study.get(), session.db.get(), session.study->getUserPerm());
        menu = std::make_unique<FaxMenu>(&bar);
        menu->setStudy(session.study.get());
        menu->setupMenus();
        form = std::make_unique<FaxForm>(menu.get(), nullptr);
        form->resize(1200, 800);
        form->setEdcTask(task.get(), trigger.get());
        form->setStudy(session.study.get(), 0, QString());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanupTestCase()
    {
        // Leaving releases every page and lock, and the page goes with them.
        if (form) {
            QVERIFY(form->saveOnExit());
            QVERIFY(!form->currentItem && !form->faxView->getFaxItem());
            QCOMPARE(form->faxTree->faxCount(), 0);
        }
        form.reset();
        menu.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
    }

    void cleanup() { ModalSeam::clear(); }

    // The queue the checks filled goes with a refused Final save.
    void aRefusedFinalEmptiesTheTriggerQueue()
    {
        FaxTree *tree = form->faxTree;
        tree->deleteAllFax();
        QVERIFY(tree->requestFaxList(QString(), QString(), QString(), true, false, 50));
        FaxTreeItem *page = tree->faxItem(0);
        QVERIFY(page);
        tree->slotAboutToChange(page);
        QCOMPARE(form->currentItem, page);
        QVERIFY2(trigger->addTrigData(1002, 0, 1, 1, 1, QString(), 2, false, false), qPrintable(trigger->errorText));
        form->slotValueChanged(page->getRecord(), 0, 0, 0, 1, true);
        EDC::setLeaveFieldAnswer([] { return true; });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        server.clearLog();
        form->saveAndAdvance(SAVE_FINAL);
        EDC::setLeaveFieldAnswer(nullptr);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("can not be saved with status Final")));
        QCOMPARE(trigger->count(), 0);
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QCOMPARE(form->currentItem, page);
    }

    // Entries that only ask to show a page are skipped; a page the tab
    // cannot open is named after the run, and the run ends with the queue
    // empty and the page it started from.
    void theTriggerRunSkipsShowOnlyEntriesAndNamesWhatItCannotOpen()
    {
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = form->currentItem;
        QVERIFY(page);
        const int rows = tree->topLevelItemCount();

        QVERIFY2(trigger->addTrigData(1002, 0, 1, 1, 1, QString(), 5, false, false), qPrintable(trigger->errorText));
        form->runTriggerQueue();
        QVERIFY(form->triggerProblems.isEmpty());
        QVERIFY(ModalSeam::lastDialog().isEmpty());
        QCOMPARE(trigger->count(), 0);
        QCOMPARE(form->currentItem, page);
        QCOMPARE(tree->topLevelItemCount(), rows);

        QVERIFY2(trigger->addTrigData(1002, 0, 1, 1, 1, QString(), 5, false, false), qPrintable(trigger->errorText));
        QVERIFY2(trigger->addTrigData(1002, 0, 2, 1, 1, QString(), 2, false, false), qPrintable(trigger->errorText));
        // The plate goes from the setup between the check and the run.
        Study *study = session.study.get();
        Plate *two = study->getPlate(2);
        QVERIFY(two);
        const int at = int(study->plates.indexOf(two));
        study->plates.removeAt(at);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->runTriggerQueue();
        study->plates.insert(at, two);
        QCOMPARE(form->triggerProblems,
            QStringList({ QStringLiteral("[1002,0,2]: the page could not be opened; it was not changed.") }));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("[1002,0,2]")));
        QCOMPARE(trigger->count(), 0);
        QCOMPARE(form->currentItem, page);
        QCOMPARE(tree->topLevelItemCount(), rows);
    }

    // A page reverted to its initial state opens again where it stands in
    // the list, and the list line still says so.
    void aRevertedPageKeepsItsPlaceInTheListLine()
    {
        FaxTreeItem *page = openListed(QStringLiteral("2612/0016001"));
        QVERIFY(page);
        const QString where = QStringLiteral("%1 of %2")
                                  .arg(form->faxTree->indexOfTopLevelItem(page) + 1)
                                  .arg(form->faxTree->topLevelItemCount());
        QCOMPARE(form->taskMesg->text(), where);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form->slotPageRevert();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(form->currentItem, page);
        QCOMPARE(form->taskMesg->text(), where);
    }

    // A keyed new page saved by status: the list goes on to its next page.
    void savingAPageMovesToTheNextOne()
    {
        FaxTreeItem *page = openListed(QStringLiteral("2612/0015002"));
        QVERIFY(page);
        QCOMPARE(form->currentItem, page);
        page->setText(FaxTreeItem::ColId, QStringLiteral("1003"));
        FaxView::x_pid = 1003;
        FaxView::x_vst = 1;
        QVERIFY(form->faxView->verifyAndLockNewKeys());
        form->activateWindow();
        form->faxView->setCurrentIndex(0);

        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_INCOMPLETE);
        EDC::setLeaveFieldAnswer(nullptr);
        QCOMPARE(page->getFaxStatus(), int(FAX_INCOMPLETE));
        QVERIFY(form->currentItem && form->currentItem != page);
        QCOMPARE(FaxTree::getFaxName(form->currentItem), QStringLiteral("2612/0016001"));
        QCOMPARE(form->faxView->getFaxItem(), form->currentItem);
    }

    void savingTheLastPageReopensItAndFocusesNextSet()
    {
        FaxTree *tree = form->faxTree;
        tree->deleteAllFax();
        QVERIFY(tree->requestFaxList(QString(), QString(), QString(), true, false, 50));
        QVERIFY(tree->faxCount() >= 2);
        FaxTreeItem *last = tree->faxItem(tree->faxCount() - 1);
        QCOMPARE(FaxTree::getFaxName(last), QStringLiteral("2612/0016001"));
        form->slotFaxNextSetEnabled(true);
        tree->slotAboutToChange(last);
        QCOMPARE(form->currentItem, last);
        QCOMPARE(form->faxView->getFaxItem(), last);
        QVERIFY(form->faxView->verifyAndLockNewKeys());

        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_INCOMPLETE);
        EDC::setLeaveFieldAnswer(nullptr);
        QCOMPARE(last->getFaxStatus(), int(FAX_INCOMPLETE));
        // Reopened from the server as the saved record.
        QCOMPARE(form->currentItem, last);
        QVERIFY(last->getRecord() && !last->getRecord()->isNew);
        QCOMPARE(last->getRecord()->getStatus(), 2);
        QCOMPARE(form->saveLvl->text(), QStringLiteral("Save v[1->1]"));
        QCOMPARE(form->taskMesg->text(), QStringLiteral("%1 of %1").arg(tree->faxCount()));
        QVERIFY(!form->faxTree->isValueChanged());
        QTRY_VERIFY_WITH_TIMEOUT(form->nextSetBtn->hasFocus(), OST_WAIT_MS);
    }

    // The stored enrolment page of 1002 is at level 4; the list signs off
    // at level 1. Saving it Final asks first: No sends nothing and keeps the
    // record at level 4, Yes saves it at the sign-off level.
    void aSaveBelowTheRecordsLevelIsAskedFirst()
    {
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = openListed(QStringLiteral("2612/0015001"));
        QVERIFY(page);
        QCOMPARE(form->currentItem, page);
        FaxView::x_pid = 1002;
        FaxView::x_vst = 0;
        FaxView::x_plt = 1;
        form->faxView->verifyKeys = true;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QVERIFY(form->faxView->verifyAndLockNewKeys());
        QVERIFY(page->isRecordSwap());
        Record *stored = page->getRecord();
        QCOMPARE(stored->getLevel(), 4);
        QCOMPARE(form->saveLvl->text(), QStringLiteral("Save v[4->1]"));
        form->activateWindow();
        form->faxView->setCurrentIndex(0);
        form->slotValueChanged(stored, 0, 0, 0, 0, true);

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        server.clearLog();
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_FINAL);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Do you wish to lower the level of this record?")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QCOMPARE(page->getRecord(), stored);
        QCOMPARE(stored->getLevel(), 4);
        QCOMPARE(stored->getStatus(), 1);
        QCOMPARE(page->getFaxStatus(), int(FAX_NEW));
        QCOMPARE(form->currentItem, page);
        QVERIFY(form->faxView->isPageOpen() && tree->isLocked(1002, 0, 1));
        QVERIFY(form->faxView->lastSaveError().isEmpty());
        QVERIFY(storedRecord(server, "id=1002&visit=0&plate=1").startsWith("d|1|4|2645R0001004|254|1|0|1002|DEF|"));

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->saveAndAdvance(SAVE_FINAL);
        EDC::setLeaveFieldAnswer(nullptr);
        QVERIFY2(server.requestLog().contains("cmd=putrecord&id=1002&visit=0&plate=1"),
            qPrintable(form->faxView->lastSaveError()));
        QCOMPARE(page->getFaxStatus(), int(FAX_FINAL));
        QVERIFY(page->getRecord() && page->getRecord()->getLevel() == 1);
        const QByteArray line = storedRecord(server, "id=1002&visit=0&plate=1");
        QVERIFY2(line.startsWith("d|1|1|2612/0015001|254|1|0|1002|DEF|"), line.constData());
    }

private:
    static void makePrimary(ReviewForm *d, const QString &image)
    {
        const QList<QTreeWidgetItem *> rows = d->imageTable()->findItems(image, Qt::MatchExactly, 1);
        if (rows.size() != 1)
            return;
        d->slotAboutToChange(rows.first());
        d->slotPrimary();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d->slotOk();
    }

    // 3001's adverse event page listed alone as a filed row named by the
    // image and opened; null when it did not open.
    FaxTreeItem *openAdverseEvent(const QString &image)
    {
        FaxTree *tree = form->faxTree;
        tree->unlockAll();
        tree->deleteAllFax();
        QString text = QStringLiteral("0|0|%1|254|3|1|3001|").arg(image);
        QTextStream stream(&text);
        tree->buildFaxList(stream);
        FaxTreeItem *page = tree->faxCount() == 1 ? tree->faxItem(0) : nullptr;
        if (!page)
            return nullptr;
        page->setFaxStatus(FAX_FINAL, true);
        tree->slotAboutToChange(page);
        return form->currentItem == page ? page : nullptr;
    }

    // The open page's lab test editor, the value typed into it.
    FieldWidget *typeLabTest(const QString &value)
    {
        FieldWidget *lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
        if (lab) {
            lab->setFieldValue(value);
            form->faxView->slotValueChanged(lab);
        }
        return lab;
    }

    // The review said to save or revert the page first.
    static bool saidToSaveFirst()
    {
        return ModalSeam::lastDialog() == QLatin1String("MesgForm")
            && ModalSeam::lastText().contains(QStringLiteral("changes that are not saved"))
            && ModalSeam::lastText().contains(QStringLiteral("Save or revert the page first"));
    }

    // The open page saved final, its questions answered OK.
    void saveFinal()
    {
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_FINAL);
        EDC::setLeaveFieldAnswer(nullptr);
    }

private slots:
    // 3001's adverse event page with "CBC" typed as its lab test: making its
    // secondary image primary would turn the row into a view-only secondary
    // image and lose the value (or the next save would file the row's image
    // as primary again), so the review says to save first and changes
    // nothing. Once saved, the same review goes through.
    void aNewPrimaryWaitsForTheTypedValuesToBeSaved()
    {
        const QByteArray keys = "id=3001&visit=1&plate=3";
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = openAdverseEvent(QStringLiteral("2612/0004001"));
        QVERIFY(page);
        QVERIFY(page->getRecord() && !page->getRecord()->isNew && !form->viewOnly);
        QVERIFY(!form->rvwBtn->isHidden());
        const QByteArray before = storedRecord(server, keys);
        QVERIFY(before.startsWith("d|1|1|2612/0004001|") && before.contains("\ni|4|1|2612/0004002|"));

        FieldWidget *lab = typeLabTest(QStringLiteral("CBC"));
        QVERIFY(lab);
        QVERIFY(form->faxView->isValueChanged());

        server.clearLog();
        QSignalSpy reviewed(form->reviewForm, &ReviewForm::ImageReviewed);
        bool stillOpen = false;
        reviewPage(*form, [&](ReviewForm *d) {
            makePrimary(d, QStringLiteral("2612/0004002"));
            stillOpen = d->isVisible();
        });
        QVERIFY(stillOpen);
        QVERIFY2(saidToSaveFirst(), qPrintable(ModalSeam::lastText()));
        QCOMPARE(reviewed.count(), 0);
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QCOMPARE(storedRecord(server, keys), before);
        QCOMPARE(page->getRecord()->getImageName(), QStringLiteral("2612/0004001"));
        QCOMPARE(form->currentItem, page);
        QVERIFY(!form->viewOnly && form->faxView->isValueChanged());
        QCOMPARE(lab->getFieldValue(), QStringLiteral("CBC"));

        saveFinal();
        QVERIFY2(server.requestLog().contains("cmd=putrecord&id=3001&visit=1&plate=3"),
            qPrintable(form->faxView->lastSaveError()));
        QVERIFY(!form->faxView->isValueChanged());
        QCOMPARE(form->currentItem, page);

        // The client's clock reads another day than the server's: the page's
        // last save is the save vxserver holds.
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
        const auto clock = qScopeGuard([] { VXdateTime::setClockForTests(QDateTime()); });
        ModalSeam::clear();
        reviewPage(*form, [&](ReviewForm *d) { makePrimary(d, QStringLiteral("2612/0004002")); });
        QCOMPARE(reviewed.count(), 1);
        QVERIFY(reviewed.at(0).at(0).toBool());
        const QByteArray after = storedRecord(server, keys);
        QVERIFY2(after.startsWith("d|1|1|2612/0004002|254|3|1|3001|Nausea|") && after.contains("|CBC|")
                && after.contains("\ni|4|1|2612/0004001|"),
            after.constData());
        QCOMPARE(page->getRecord()->getImageName(), QStringLiteral("2612/0004002"));
        const QList<QByteArray> fields = after.left(after.indexOf('\n')).split('|');
        const QString stored = QString::fromUtf8(fields.value(fields.size() - 2));
        QCOMPARE(page->getRecord()->getModified(), stored);
        // The row's own image is a secondary now, shown view only with no
        // last save; a last save shown is the server's.
        const QString shownSave = form->formatMesg->text();
        QVERIFY2(shownSave.isEmpty()
                || shownSave
                    == QStringLiteral("Last Save: ") + session.study->toLocalString(stored, VXdateTime::DT_UserStamp),
            qPrintable(shownSave));
        tree->unlockAll();
        tree->deleteAllFax();
    }
    // 3001's adverse event page open, a photograph of its own attached as a
    // secondary image, with a change the page has not saved: a lab test
    // typed, or, for the list alone, one typed and then typed back, which
    // the list counts as the page's change while the page view sees none. Fixing the
    // photograph's keys, moving it to another study or making it primary
    // would take it from under what the page holds: each says to save or
    // revert the page first and changes nothing. Once the page is saved the
    // same move goes through.
    void aReviewMoveWaitsForThePagesChangesToBeSaved_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("photo");
        QTest::newRow("fix keys, a typed value")
            << QStringLiteral("keys") << QStringLiteral("LFT") << QByteArray("2612/0099011");
        QTest::newRow("another study, a typed value")
            << QStringLiteral("study") << QStringLiteral("ECG") << QByteArray("2612/0099012");
        QTest::newRow("new primary, the list's change alone") << "primary" << QString() << QByteArray("2612/0099013");
    }

    void aReviewMoveWaitsForThePagesChangesToBeSaved()
    {
        QFETCH(QString, move);
        QFETCH(QString, typed);
        QFETCH(QByteArray, photo);
        const QByteArray keys = "id=3001&visit=1&plate=3";
        const QString image = QString::fromLatin1(photo);
        // The page's lock the row before let go goes behind the list's end
        // of its handle: the other session asks until it is free.
        int attached = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (attached = ost::attachPhoto(server.port(), QByteArray(photo).replace('/', "%2F"), keys)) != 409;
            },
            OST_WAIT_MS));
        QCOMPARE(attached, 200);
        // The row of the page's primary image as the server holds it now.
        const QByteArray held = storedRecord(server, keys);
        FaxTree *tree = form->faxTree;
        // The page's lock goes back however the test ends.
        const auto leave = qScopeGuard([tree] {
            tree->unlockAll();
            tree->deleteAllFax();
        });
        FaxTreeItem *page = openAdverseEvent(QString::fromUtf8(held.split('|').value(3)));
        QVERIFY(page);
        QVERIFY(page->getRecord() && page->getRecord()->getSecondaryList().contains(image) && !form->viewOnly);

        FieldWidget *lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
        QVERIFY(lab);
        if (!typed.isEmpty()) {
            typeLabTest(typed);
            QVERIFY(form->faxView->isValueChanged());
        } else {
            const QString stored = lab->getFieldValue();
            typeLabTest(QStringLiteral("XYZ"));
            typeLabTest(stored);
            QVERIFY(tree->isValueChanged() && !form->faxView->isValueChanged());
        }
        const QString shown = lab->getFieldValue();
        const QByteArray before = storedRecord(server, keys);

        bool keyDialog = false;
        const auto moveIt = [&](ReviewForm *d) {
            const QList<QTreeWidgetItem *> rows = d->imageTable()->findItems(image, Qt::MatchExactly, 1);
            if (rows.size() != 1)
                return;
            if (move == QLatin1String("primary")) {
                makePrimary(d, image);
                return;
            }
            d->slotAboutToChange(rows.first());
            whenModal<SKeyForm>([&](SKeyForm *k) {
                keyDialog = true;
                if (move == QLatin1String("study")) {
                    k->studyCk->setEnabled(true);
                    k->studyCk->setChecked(true);
                    k->newSnum->setText(QStringLiteral("12"));
                } else {
                    k->newPid->setText(QStringLiteral("3002"));
                }
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                k->slotOk();
            });
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            d->slotFixKey();
        };
        server.clearLog();
        ModalSeam::clear();
        QSignalSpy reviewed(form->reviewForm, &ReviewForm::ImageReviewed);
        reviewPage(*form, moveIt);
        QVERIFY2(saidToSaveFirst(), qPrintable(ModalSeam::lastText()));
        QCOMPARE(reviewed.count(), 0);
        QVERIFY(!keyDialog);
        const QByteArray asked = server.requestLog();
        for (const char *command : { "cmd=putrecord", "cmd=changekeys", "cmd=newrouterimage", "cmd=sequence" })
            QVERIFY2(!asked.contains(command), asked.constData());
        QCOMPARE(storedRecord(server, keys), before);
        QCOMPARE(form->currentItem, page);
        QVERIFY(page->getRecord()->getSecondaryList().contains(image));
        QVERIFY(!form->viewOnly);
        QCOMPARE(lab->getFieldValue(), shown);

        saveFinal();
        QVERIFY2(
            !form->faxView->isValueChanged() && !tree->isValueChanged(), qPrintable(form->faxView->lastSaveError()));
        QCOMPARE(form->currentItem, page);
        if (!typed.isEmpty())
            QVERIFY(storedRecord(server, keys).contains(QByteArray("|" + typed.toUtf8() + "|")));

        ModalSeam::clear();
        server.clearLog();
        reviewPage(*form, moveIt);
        QVERIFY2(!ModalSeam::lastText().contains(QStringLiteral("not saved")), qPrintable(ModalSeam::lastText()));
        const QByteArray after = storedRecord(server, keys);
        if (move == QLatin1String("keys")) {
            // The monitor may not create a page at the new keys: the key
            // dialog itself says so, no longer held by the review.
            QVERIFY(keyDialog);
            QCOMPARE(ModalSeam::lastText(),
                QStringLiteral("You do not have permission to create new record with Pending status."));
            return;
        }
        QVERIFY2(
            reviewed.count() == 1, qPrintable(ModalSeam::lastDialog() + QLatin1String(": ") + ModalSeam::lastText()));
        if (move == QLatin1String("primary")) {
            QVERIFY2(after.startsWith(QByteArray("d|1|1|" + photo + "|254|3|1|3001|")), after.constData());
        } else {
            QVERIFY2(!after.contains(photo), after.constData());
            QVERIFY(server.requestLog().contains(
                QByteArray("cmd=newrouterimage&info=" + QByteArray(photo).replace('/', '.'))));
        }
    }
};
OST_TEST(FaxFormServerTest)

// The study's saved fax tasks on the Faxes page of the monitor, who owns
// them: By Task is offered, and a task chosen in its picker lists the
// task's pages and shows its instructions.
class FaxTaskSelectionTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<EcTrigger> trigger;
    QMenuBar bar;
    std::unique_ptr<FaxMenu> menu;
    std::unique_ptr<FaxForm> form;

    QAction *selectRow(const QString &label) const
    {
        for (const ViewMenuSet::BarMenu *m : menu->barMenus())
            for (QAction *a : m->rows)
                if (a && a->text() == label)
                    return a;
        return nullptr;
    }

    // Picks the picker's row that begins with `name` once the picker runs
    // (requests may wait in event loops before it does); a picker left open
    // is closed, so that the test goes on.
    void pickTaskWhenShown(const QString &name)
    {
        TaskSelect *picker = form->faxTree->taskPicker;
        auto *poll = new QTimer(picker);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, picker, [picker, poll, name] {
            if (!picker->isVisible())
                return;
            poll->deleteLater();
            poll->stop();
            const QString row = name + QStringLiteral(" - ");
            for (int i = 0; i < picker->taskBox->count(); ++i)
                if (picker->taskBox->item(i)->text().startsWith(row))
                    picker->taskBox->setCurrentRow(i);
            if (picker->taskBox->currentItem() && picker->taskBox->currentItem()->text().startsWith(row))
                picker->slotOkBtn();
            if (picker->isVisible())
                picker->reject();
        });
        poll->start();
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        task = std::make_unique<EdcTask>(session.study.get());
        // The study's fax tasks are read at sign-in, before the page is bound.
        QVERIFY(task->requestFaxTaskData());
        QCOMPARE(task->getFaxTaskData()->count(), 2);
        trigger = std::make_unique<EcTrigger>(session.study.get(), session.db.get(), session.study->getUserPerm());
        menu = std::make_unique<FaxMenu>(&bar);
        menu->setStudy(session.study.get());
        form = std::make_unique<FaxForm>(menu.get(), nullptr);
        form->resize(1200, 800);
        form->setEdcTask(task.get(), trigger.get());
        form->setStudy(session.study.get(), 0, QString());
    }

    void cleanupTestCase()
    {
        if (form)
            QVERIFY(form->saveOnExit());
        form.reset();
        menu.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
    }

    void cleanup() { ModalSeam::clear(); }

    void byTaskListsTheTasksPages()
    {
        QAction *byTask = selectRow(QStringLiteral("By &Task..."));
        QVERIFY(byTask);
        QVERIFY(byTask->isEnabled());
        QAction *exportRow = selectRow(QStringLiteral("Export Fax Tasks to Local File..."));
        QVERIFY(exportRow && exportRow->isEnabled());

        // "Site intake": every new page, oldest first, ten at a time.
        pickTaskWhenShown(QStringLiteral("Site intake"));
        byTask->trigger();
        FaxTree *tree = form->faxTree;
        QStringList names;
        for (int i = 0; i < tree->faxCount(); ++i)
            names << FaxTree::getFaxName(tree->faxItem(i));
        QCOMPARE(names, QStringList({ "2612/0015001", "2612/0015002", "2612/0016001" }));
        QCOMPARE(tree->faxTaskName, QStringLiteral("Site intake"));
        QCOMPARE(tree->getFaxSettings(), QStringLiteral("faxtask"));
        QCOMPARE(menu->selectMode, 3);
        QVERIFY(!tree->taskPicker->isVisible());
        QVERIFY(tree->faxesLocked);
        QCOMPARE(form->currentItem, tree->faxItem(0));
    }

    // The instructions end with the server's time as local text, not the
    // stamp the server sends.
    void theInstructionsEndWithTheLocalTime()
    {
        const QString text = form->faxTree->instructionWin->dispText->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Task: Site intake - New pages of site 1, oldest first\n\n")),
            qPrintable(text));
        // The stored instructions' line break shows as one.
        QVERIFY2(text.contains(QStringLiteral("Key each page as it is received.\nSave it pending")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("\\n")), qPrintable(text));
        const qsizetype end = text.lastIndexOf(QStringLiteral("End: "));
        QVERIFY2(end > 0, qPrintable(text));
        const QString when = text.mid(end + 5).trimmed();
        QVERIFY2(
            !QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d ")).match(when).hasMatch(), qPrintable(when));
        QVERIFY2(when.contains(QString::number(QDate::currentDate().year())), qPrintable(when));
        QVERIFY2(QRegularExpression(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$")).match(when).hasMatch(), qPrintable(when));
    }

    // A task none of whose pages is in the queue lists nothing.
    void aTaskWithoutPagesListsNothing()
    {
        QAction *byTask = selectRow(QStringLiteral("By &Task..."));
        QVERIFY(byTask && byTask->isEnabled());
        pickTaskWhenShown(QStringLiteral("AE pages"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        byTask->trigger();
        QCOMPARE(form->faxTree->faxCount(), 0);
        QVERIFY2(ModalSeam::lastText().contains(
                     QStringLiteral("There are no records in the new queue that meet the task specifications.")),
            qPrintable(ModalSeam::lastText()));
    }

    // The page bound to a study again, as for each study opened in the
    // session: a Select row still runs its step once.
    void aRowRunsOnceAfterTheStudyIsBoundAgain()
    {
        form->setStudy(session.study.get(), 0, QString());
        QAction *automatic = selectRow(QStringLiteral("&Automatic Retrieval..."));
        QVERIFY(automatic && automatic->isEnabled());
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 0);
        automatic->trigger();
        QCOMPARE(ModalSeam::pending(), 1);
    }
};
OST_TEST(FaxTaskSelectionTest)

#include "tst_faxform.moc"
