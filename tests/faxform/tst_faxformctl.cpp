/*
 * Drives the Faxes page through its slots and through the edit-check bridge, then compares what
 * the page's working copy, list and widgets hold. Each test builds its own FaxPage, which sets up
 * a study, a form and one open record and clears the shared static state when it goes. Answers to
 * dialogs are queued through ModalSeam or AskForm before the call that opens the dialog, and the
 * title, text and pending count are read afterwards. A pending count of 0 shows that the queued
 * answer was taken, and 1 that no question came up. Changes are looked for in the working copy,
 * while the stored record should stay as it was.
 */
#include "OstTest.h"

#include "../entry/EntryFixture.h"
#include "../qc/QcFixture.h"

#include "app/menus/FaxMenu.h"
#include "dataview/EcPageBridge.h"
#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcInterp.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "output/gui/DispForm.h"
#include "qc/codes/QcProbMap.h"
#include "qc/gui/QcForm.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

namespace {

// A user of study 254 who may do everything, writing (and so signing off)
// only at the given levels.
void grantWriteLevels(Study &study, const QString &writeLevels)
{
    qcfixture::grant(study, true, QStringLiteral("1,2,3,4,5"), writeLevels);
}

// The Faxes page with one received page open: plate 1 of patient 1001 at
// visit 2, stored final at level 1, with user fields at record positions 7
// ("Weight", blinded) and 8, drawn in the page's fax view with a working
// copy. The list's sign-off level is 2.
struct FaxPage
{
    // Members are destroyed in reverse order, so the study outlives the menu and the form. The
    // menu takes the address of the bar and must stay declared after it.
    entryfixture::StudyFixture s;
    QMenuBar bar;
    FaxMenu menu { &bar };
    std::unique_ptr<FaxForm> form;
    // Borrowed pointer to the entry made under the form's list; the fixture never deletes it.
    FaxTreeItem *item = nullptr;

    // The defaults give write rights at the levels 0 to 7 and a final page. Tests about rights
    // pass a narrower list, and the review test passes a new page.
    explicit FaxPage(const QString &writeLevels = QStringLiteral("0-7"), int faxStatus = FAX_FINAL)
    {
        grantWriteLevels(s.study, writeLevels);
        const QStringList labels { QStringLiteral("Late"), QStringLiteral("Early"), QStringLiteral("Unclear") };
        // Gives the labels the codes 31, 32 and 33 in list order; the tests use 31 and 32 as query
        // codes.
        for (int i = 0; i < labels.size(); ++i)
            s.study.qcProbMap.insertUserCode(31 + i, labels.at(i), QC_AUTORESOLVE_NO, 0);
        s.plate->description = QStringLiteral("Vitals");
        field(5, QStringLiteral("Visit"));
        field(6, QStringLiteral("Patient"));
        // The markup in the description is deliberate: the reason test expects it escaped in the
        // question's text. The hidden flag gives the page a blinded rectangle, without which the
        // image tests would have an empty list to compare.
        field(7, QStringLiteral("<i>Weight</i>"))->hidden = Field::HIDDEN_YES;
        field(8, QStringLiteral("Height"));

        // Queued answers and the running check's name are global, so leftovers from an earlier
        // test are dropped before anything here can open a dialog. The name set next turns up in
        // the dialog titles.
        ModalSeam::clear();
        exec_data.callbuf = "weightCheck()";
        menu.setStudy(&s.study);
        menu.setupMenus();
        form = std::make_unique<FaxForm>(&menu, nullptr);
        form->resize(1000, 800);
        form->setStudy(&s.study, 0, QString());
        // The level is kept by the list and by the view, and is set to 2 in both. The query dialog
        // test later changes the list's alone, while the bridge test reads the view's.
        form->faxTree->signLevel = 2;
        item = new FaxTreeItem(form->faxTree);
        // The column texts repeat the keys of the record line below (image, patient, visit, plate)
        // and have to agree with it.
        item->setText(FaxTreeItem::ColName, QStringLiteral("2612/0015001"));
        item->setText(FaxTreeItem::ColId, QStringLiteral("1001"));
        item->setText(FaxTreeItem::ColVisit, QStringLiteral("2"));
        item->setText(FaxTreeItem::ColPlate, QStringLiteral("1"));
        item->setText(FaxTreeItem::ColStatus, QString::number(faxStatus));
        // Counted from 0, the line holds visit 2 at position 5, patient 1001 at 6, and the values
        // 5 and 7 at 7 and 8, which matches the positions given to the fields above.
        item->setRecord(new Record(LocalLine::ofFile(
            QStringLiteral("1|1|2612/0015001|254|1|2|1001|5|7|1|mo 26/04/01 09:00:00|mo 26/04/02 09:00:00|"))));
        // Nothing is selected in the list, so the form's current entry is set by hand. Record,
        // level and work mode are all in place before the plate is drawn.
        form->currentItem = item;
        form->faxView->setSignLevel(2, false);
        form->faxView->setWorkMode(EDC_WORK_VALIDATE);
        form->faxView->drawPlate(1, item, false, true, true);
    }

    // The form goes first, while the study, menu and record keys it was built on still exist. The
    // static EDC pointers are then set to null, because they would outlive the study and record
    // they refer to.
    ~FaxPage()
    {
        form.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
        ModalSeam::clear();
        exec_data.callbuf.clear();
        VXdateTime::setClockForTests(QDateTime());
    }

    // Adds a number field to the plate and returns it so that the caller can set more. Positions
    // below 7 (visit and patient) are 4 wide, enough for 1001, and the others 2. Rows start 30
    // apart and are 22 high: position 7 covers 210 to 231 and position 8 starts at 240, so the
    // rectangles never overlap.
    Field *field(unsigned position, const QString &desc)
    {
        Field *f = s.field(Field::TYPE_NUMBER, QString(), position < 7 ? 4 : 2, position);
        f->displayLen = f->storeLen;
        f->desc = desc;
        f->addRect(QRect(20, 30 * int(position), 40, 22));
        s.plate->fieldList.append(f);
        return f;
    }

    Record *record() const { return item->getRecord(); }
    // The stored record holds the pointer to its working copy. Tests compare the two to see that
    // an edit reaches the copy and not the stored data.
    Record *work() const { return record()->getNewRecPtr(); }
    // Gives null while no plate is drawn; callers that go on to use the widget check it first.
    FieldWidget *widget(int position) const
    {
        DataWidget *c = form->faxView->getDataWidget();
        return c ? c->findFieldWidget(position) : nullptr;
    }
    // Queries are looked up at position 7, the weight field, so tests tell them apart by code
    // alone.
    QC_record *workQuery(int code) const { return work() ? work()->getQC2(7, code) : nullptr; }
    // Puts the query on the stored record, whereas resolvedQuery below puts its query on the
    // working copy; for a reason the caller names the record.
    QC_record *savedQuery(int code) { return qcfixture::savedQuery(record(), code); }
    RSN_record *reason(Record *r, const QString &text) { return qcfixture::reason(r, text); }
    QC_record *resolvedQuery(int code, int method) { return qcfixture::resolvedQuery(work(), code, method); }
    // QIcon has no equality operator, so both icons are rendered at the same size and compared as
    // images.
    bool iconIs(const QIcon &icon, FaxForm::FaxIcon which, QSize size) const
    {
        return icon.pixmap(size).toImage() == FaxForm::faxIcon(which).pixmap(size).toImage();
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with a matching _data slot
// runs once for each row, with a new FaxPage each time.
class TestFaxFormCtl : public QObject
{
    Q_OBJECT

private slots:
    // ---- the edit checks' entry points ----

    // A check's sign level stays within the levels the user may sign off at:
    // between two of them the one below, beyond them the nearest.
    void ecSignLevelIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("applied");
        // The user of this test may sign off at 1, 3 and 5, so 4 drops to 3, 7 drops to 5 and 0 is
        // raised to 1. No row expects 2, the level the fixture starts with, so a level left
        // unchanged cannot pass.
        QTest::newRow("allowed") << 3 << 3;
        QTest::newRow("between") << 4 << 3;
        QTest::newRow("above") << 7 << 5;
        QTest::newRow("below") << 0 << 1;
    }
    void ecSignLevelIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        FaxPage p(QStringLiteral("1,3,5"));
        EcPageBridge bridge;
        bridge.setFaxPage(p.form.get());
        // The bridge's first argument is the kind of page: 1 finds the form just set, and 0, the
        // Data page, finds no window.
        QVERIFY(bridge.hasPageWindow(1));
        QVERIFY(!bridge.hasPageWindow(0));
        // The Data page's kind does not reach the Faxes page.
        bridge.ecSetSignLevel(0, asked);
        QCOMPARE(p.form->faxView->getDataWidget()->signLevel, 2);
        bridge.ecSetSignLevel(1, asked);
        QCOMPARE(p.form->faxView->getDataWidget()->signLevel, applied);
        // The level drawn with and the level saved at have to move together.
        QCOMPARE(p.form->faxView->saveLevel, applied);
    }

    // The check's queries land in the page's working copy through the
    // bridge; the dialog titles name the built-in and the running check.
    void ecQueriesThroughTheBridge()
    {
        FaxPage p;
        EcPageBridge bridge;
        bridge.setFaxPage(p.form.get());
        FieldWidget *w = p.widget(7);
        Record *r = p.record();
        QVERIFY(w && p.work());

        // A rejected dialog makes the call return false and leaves no query behind, although all
        // its values were passed in.
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Rejected);
        QVERIFY(!bridge.ecAddQuery(1, w, r, 31, QStringLiteral("Check scale"), 1, 2, QString(), "vxaddqc"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxaddqc: weightCheck()"));
        QVERIFY(!p.workQuery(31));
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
        QVERIFY(bridge.ecAddQuery(1, w, r, 31, QStringLiteral("Check | scale"), 1, 2, QString(), "vxaddmpqc"));
        QVERIFY(p.workQuery(31));
        // A bar separates the fields of a record line, so one inside the text is stored as a
        // question mark.
        QCOMPARE(p.workQuery(31)->query, QStringLiteral("Check ? scale"));

        // Without asking: no dialog shows, the query is there.
        QVERIFY(bridge.ecReplyQuery(1, w, r, 32, QStringLiteral("Out of range"), 2, 1, QString(), "vxaddqc"));
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(p.workQuery(32));
        QCOMPARE(p.workQuery(32)->status, 1);

        // The list carries no count; the entry with -1 and a null text ends it. The text of entry
        // 17 turns up as the note of query 32.
        const qcedit_data note[] = { { 14, "32" }, { 17, "weighed twice" }, { -1, nullptr } };
        QVERIFY(bridge.ecModifyQuery(1, w, r, note, "vxeditqc", false));
        QCOMPARE(p.workQuery(32)->note, QStringLiteral("weighed twice"));
        QVERIFY(bridge.ecDeleteQuery(1, w, 32, r, "vxdelmapqc", false));
        // Deleting does not take the query out of the working copy: it is still found by its code,
        // now with status 7. Code 40 was never added, so deleting it reports false.
        QCOMPARE(p.workQuery(32)->status, 7);
        QVERIFY(!bridge.ecDeleteQuery(1, w, 40, r, "vxdelmapqc", false));
    }

    void ecAddReason_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        // The answer column is not used in this row, as nothing is queued unless a dialog is asked
        // for. An empty stored text stands for a cancelled dialog.
        QTest::newRow("stored at once") << false << 0 << "Set by edit check weightCheck()";
        QTest::newRow("dialog cancelled") << true << int(ReasonForm::SeamCancel) << "";
    }
    void ecAddReason()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        FaxPage p;
        EcPageBridge bridge;
        bridge.setFaxPage(p.form.get());
        // Lowers the changed flag first, so that the last comparison sees the effect of the reason
        // alone.
        p.form->faxTree->setValueChanged(false);
        if (ask)
            ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), answer);
        // The return value is the text that was stored, or an empty string after a cancel.
        QCOMPARE(bridge.ecAddReason(1, p.widget(7), p.record(), QStringLiteral("Set by edit check weightCheck()"), ask),
            stored);
        QCOMPARE(ModalSeam::pending(), 0);
        if (ask)
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxaddreason: weightCheck()"));
        RSN_record *rsn = p.work()->getRSN(7, true);
        QCOMPARE(rsn != nullptr, !stored.isEmpty());
        // A stored reason marks the page changed in the list.
        QCOMPARE(p.form->faxTree->valueChanged, !stored.isEmpty());
    }

    // ---- the user's dialogs ----

    // The kept query dialog works in "Validate" at the list's level: with
    // write rights only at levels 2 and 3, a stored level-1 query may be
    // resolved at the list's level 2, never at level 1 (nor at the record's
    // own level 1, as "Edit" would take).
    void queryDialogTakesValidateAtTheListLevel_data()
    {
        QTest::addColumn<int>("listLevel");
        QTest::newRow("level 2") << 2;
        QTest::newRow("level 1") << 1;
    }
    void queryDialogTakesValidateAtTheListLevel()
    {
        QFETCH(int, listLevel);
        FaxPage p(QStringLiteral("2-3"));
        // The query is on the stored record, not in the working copy, so the dialog starts from
        // saved data.
        p.savedQuery(31);
        p.form->faxTree->signLevel = listLevel;
        p.form->queryView->setDataList({ QStringLiteral("Late") }, { 31 });
        // Rejecting closes the dialog without storing anything, but the form keeps it, so its mode
        // and status entries can still be read below.
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Rejected);
        p.form->slotEditQuery(p.widget(7), p.record());
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(p.form->qcForm->currentMode(), QC_MODE_EDIT);
        // Stays false if no entry carries the value 3, so a missing entry counts as not offered.
        bool resolveOffered = false;
        for (QAction *a : p.form->qcForm->statusEntries())
            if (a->data().toInt() == 3)
                resolveOffered = a->isEnabled();
        QCOMPARE(resolveOffered, listLevel == 2);
    }

    void reasonDeletion_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("yes");
        QTest::newRow("saved reason") << true << true;
        QTest::newRow("unsaved reason") << false << true;
        QTest::newRow("declined") << true << false;
    }
    void reasonDeletion()
    {
        QFETCH(bool, saved);
        QFETCH(bool, yes);
        FaxPage p;
        // The stored reason holds a "|" and a line break: its copy keeps them.
        const QString text = QStringLiteral("scale | broken\nagain");
        // A saved reason sits on the stored record, an unsaved one in the working copy alone.
        // Deletion treats the two differently, as the branches below show.
        RSN_record *stored = saved ? p.reason(p.record(), text) : nullptr;
        RSN_record *unsaved = saved ? nullptr : p.reason(p.work(), QStringLiteral("typo"));
        // Two resolved queries on the same field, both at status 0, differ only in code and in how
        // they were resolved. This shows that the deletion picks by method and not by field.
        QC_record *byReason = p.resolvedQuery(31, QC_RESOLVE_REASON);
        QC_record *byValue = p.resolvedQuery(32, 3);
        p.form->faxTree->setValueChanged(false);

        AskForm::setNextAnswer(yes ? 1 : 0);
        p.form->slotDeleteReason(p.widget(7), p.record());
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Confirm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("&lt;i&gt;Weight&lt;/i&gt;")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("will be reverted to its previous status")));
        RSN_record *gone = p.work()->getRSN(7, true);
        if (!yes) {
            // Declining must not even create a copy of the stored reason, hence null here.
            QCOMPARE(gone, nullptr);
            QCOMPARE(byReason->status, 0);
            QVERIFY(!p.form->faxTree->valueChanged);
            return;
        }
        QVERIFY(gone);
        // A deleted reason is kept and marked with status 4 instead of being removed.
        QCOMPARE(gone->status, 4);
        if (saved) {
            // For a saved reason the mark goes on a separate copy flagged as changed, and the
            // stored one keeps status 1. In the copy the bar has become a question mark, while the
            // line break remains.
            QVERIFY(gone != stored);
            QVERIFY(gone->changed);
            QCOMPARE(gone->text, QStringLiteral("scale ? broken\nagain"));
            QCOMPARE(p.record()->getRSN(7, true), stored);
            QCOMPARE(stored->status, 1);
        } else {
            // An unsaved reason is marked in place. With both flags lowered it counts as neither
            // changed nor added.
            QCOMPARE(gone, unsaved);
            QVERIFY(!gone->changed && !gone->added);
        }
        // Only the query the reason resolved goes back.
        QCOMPARE(byReason->status, 1);
        QCOMPARE(byValue->status, 0);
        QVERIFY(p.form->faxTree->valueChanged);
        // Nothing is left to delete: no second question.
        AskForm::setNextAnswer(1);
        p.form->slotDeleteReason(p.widget(7), p.record());
        // The answer queued for the second call is still there, which proves that no question was
        // asked; the fixture's destructor drops it.
        QCOMPARE(ModalSeam::pending(), 1);
    }

    // ---- the message panel ----

    void helpMessages()
    {
        FaxPage p;
        QSignalSpy help(p.form.get(), &FaxForm::FieldHelp);
        p.form->slotHelpMessage(QStringLiteral("Enter the <b>weight</b>"));
        // isHidden is asked rather than isVisible because the form is not shown in this test, and
        // isVisible would be false for any of its children.
        QVERIFY(p.form->helpIcon->isHidden());
        QCOMPARE(p.form->helpMesg->text(), QStringLiteral("Enter the weight"));
        QCOMPARE(p.form->helpWin, nullptr);
        QCOMPARE(help.count(), 0);

        // An edit check's HTML help shows in the help window's text browser,
        // as plain text in the line.
        const QString html = QStringLiteral("<p>Weigh <b>twice</b> <a href=\"http://example.org/x\">why</a></p>");
        // The prefix makes the difference: the same slot strips it, opens the window and emits the
        // signal, where the plain message above did none of this.
        p.form->slotHelpMessage(QStringLiteral("EC_HELP:") + html);
        QVERIFY(!p.form->helpIcon->isHidden());
        QCOMPARE(p.form->helpMesg->text().simplified(), QStringLiteral("Weigh twice why"));
        // The tooltip keeps the markup that the line itself drops, without the prefix.
        QCOMPARE(p.form->helpMesg->toolTip(), html);
        QVERIFY(p.form->helpWin);
        QCOMPARE(p.form->helpWin->windowTitle(), QStringLiteral("Ostrella - vxhelp"));
        QTextBrowser *browser = p.form->helpWin->htmlView();
        QVERIFY(browser);
        QVERIFY(!browser->openExternalLinks());
        QCOMPARE(browser->toPlainText().simplified(), QStringLiteral("Weigh twice why"));
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(), QString());
    }

    void panelButtonsAndClearing()
    {
        FaxPage p;
        // The first argument enables the button, the second tells whether the user has the right.
        // Without the right the button stays enabled but shows the cross and the refusal; with
        // (false, true) below it is disabled and keeps its normal tip.
        p.form->slotReplyQueryEnabled(true, false);
        QCOMPARE(p.form->queryView->replyBtn->toolTip(), QStringLiteral("Permission denied"));
        // The red circled cross of the record tree, not the style's stop sign.
        const QImage cross = QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")).toImage();
        QVERIFY(!cross.isNull());
        // The icon is rendered at the cross's own size and converted to its format, since images
        // of different formats do not compare equal.
        QCOMPARE(
            p.form->queryView->replyBtn->icon().pixmap(cross.size()).toImage().convertToFormat(cross.format()), cross);
        QVERIFY(p.form->queryView->replyBtn->isEnabled());
        p.form->slotAddReasonEnabled(true, false);
        QCOMPARE(p.form->reasonView->replyBtn->toolTip(), QStringLiteral("Permission denied"));
        QCOMPARE(
            p.form->reasonView->replyBtn->icon().pixmap(cross.size()).toImage().convertToFormat(cross.format()), cross);
        p.form->slotAddReasonEnabled(false, true);
        QCOMPARE(p.form->reasonView->replyBtn->toolTip(), QStringLiteral("Add reason for data value"));
        QVERIFY(!p.form->reasonView->replyBtn->isEnabled());

        p.form->slotRecordStatusMessage(QStringLiteral("final"), FaxForm::faxPixmap(FaxForm::IconCircleX));
        QCOMPARE(p.form->statusMesg->toolTip(), QStringLiteral("final"));
        QVERIFY(p.form->statusIcon->pixmap().toImage() == FaxForm::faxPixmap(FaxForm::IconCircleX).toImage());
        // Fills the lines and enables a button beforehand, so that clearing has something to undo.
        p.form->slotMissingMessage(QStringLiteral("NA"));
        p.form->slotFormatMessage(QStringLiteral("nn.n"));
        p.form->slotTaskMessage(QStringLiteral("12 pages"));
        p.form->finalBtn->setEnabled(true);
        p.form->slotClearMessages();
        QVERIFY(p.form->missingValue->text().isEmpty() && p.form->missingValue->toolTip().isEmpty());
        QVERIFY(p.form->formatMesg->text().isEmpty());
        QVERIFY(p.form->taskMesg->text().isEmpty());
        QVERIFY(
            !p.form->finalBtn->isEnabled() && !p.form->incompleteBtn->isEnabled() && !p.form->pendingBtn->isEnabled());
    }

    // ---- the page image ----

    // Showing the media pane and switching the resolution show the page
    // with the page's blinded rectangles covered.
    void imageShowingsCoverBlindedFields()
    {
        FaxPage p;
        // The comparisons below are of pointers: the canvas has to hold the view's own list, and
        // an equal copy would fail.
        QList<QRect> *blinded = p.form->faxView->blindList();
        QVERIFY(blinded && !blinded->isEmpty());
        CrfView *crf = p.form->crfView;

        // The button's state is set before the slot is called, as the slot goes by it: checked
        // shows the pane, unchecked hides it.
        p.form->imgBtn->setChecked(true);
        p.form->slotImgBtn();
        QVERIFY(!p.form->crfFm->isHidden());
        QCOMPARE(crf->getImageName(), QStringLiteral("2612/0015001"));
        QCOMPARE(crf->getCanvas()->getBlindList(), blinded);

        // Takes the list away from the canvas, so that finding it again proves the next showing
        // set it and did not just leave it there.
        crf->getCanvas()->setBlindList(nullptr);
        QSignalSpy resolution(p.form.get(), &FaxForm::ResolutionChanged);
        p.form->hdBtn->setChecked(true);
        p.form->slotSwitchResolution();
        QCOMPARE(resolution.count(), 1);
        QCOMPARE(resolution.at(0).at(0).toBool(), true);
        QCOMPARE(crf->getCanvas()->getBlindList(), blinded);
        // Chosen but not available yet; then the view reports it.
        QVERIFY(p.iconIs(p.form->hdBtn->icon(), FaxForm::IconHDUnavailable, QSize(18, 16)));
        p.form->slotChangeHDIcon(true);
        QVERIFY(p.iconIs(p.form->hdBtn->icon(), FaxForm::IconHD, QSize(18, 16)));

        // The page view's refresh keeps them covered too.
        crf->getCanvas()->setBlindList(nullptr);
        p.form->slotRefreshCRF(QStringLiteral("2612/0015001"));
        QCOMPARE(crf->getCanvas()->getBlindList(), blinded);

        // The main window's setting changes the button only.
        p.form->setResolution(false);
        QVERIFY(!p.form->hdBtn->isChecked());
        QVERIFY(p.iconIs(p.form->hdBtn->icon(), FaxForm::IconSD, QSize(18, 16)));
        // The count is still 1: a setting that comes from outside is not announced again as the
        // user's choice.
        QCOMPARE(resolution.count(), 1);
    }

    void mediaPaneByPreference()
    {
        FaxPage p;
        // "Toggle": the image takes the page's place, the list the focus.
        FaxForm::curr_prefer = 0x1;
        p.form->imgBtn->setChecked(true);
        p.form->slotImgBtn();
        QVERIFY(p.form->imgFm->isHidden());
        QVERIFY(!p.form->crfFm->isHidden());
        p.form->imgBtn->setChecked(false);
        p.form->slotImgBtn();
        QVERIFY(!p.form->imgFm->isHidden());
        QVERIFY(p.form->crfFm->isHidden());
        // The hidden pane has given all its space in the splitter back to the page.
        QCOMPARE(p.form->imgSplitter->sizes().value(1), 0);

        // No toggle, nothing remembered: two equal halves, kept afterwards.
        FaxForm::curr_prefer = 0;
        // Remembered sizes would be used in place of the equal halves, so those from the steps
        // above are dropped.
        p.form->imgSplitterSizes.clear();
        p.form->imgBtn->setChecked(true);
        p.form->slotImgBtn();
        QCOMPARE(p.form->imgSplitterSizes.size(), 2);
        QCOMPARE(p.form->imgSplitterSizes.at(0), p.form->imgSplitterSizes.at(1));

        // With "follow media" the pane goes with the media and comes back.
        FaxForm::curr_prefer = 0x20;
        // The button is still checked from the step before; losing the media unchecks it and hides
        // the pane, without a click.
        p.form->slotChangeImageIcon(false);
        QVERIFY(!p.form->imgBtn->isChecked());
        QVERIFY(p.form->crfFm->isHidden());
        p.form->slotChangeImageIcon(true);
        QVERIFY(p.form->imgBtn->isChecked());
        QVERIFY(!p.form->crfFm->isHidden());
        // The preference is static and the fixture does not reset it, so it is set back to 0 for
        // the tests that follow.
        FaxForm::curr_prefer = 0;
    }

    void fullScreenKeepsAHiddenPageCanvasHidden()
    {
        FaxPage p;
        // The form announces the change by signal and leaves the window state to others. The test
        // takes that part, with the form as context object so that the connections end with it.
        connect(p.form.get(), &FaxForm::EnterFullScreen, p.form.get(), [&p] { p.form->showFullScreen(); });
        connect(p.form.get(), &FaxForm::ExitFullScreen, p.form.get(), [&p] { p.form->showNormal(); });
        p.form->show();
        // The page is hidden before full screen starts; leaving must bring back the buttons and
        // the lower panes but not the page.
        p.form->imgFm->hide();
        p.form->slotFullScreen();
        QVERIFY(p.form->btnFm->isHidden() && p.form->recQryRsnSplitter->isHidden());
        QVERIFY(p.form->isFullScreen());
        QCOMPARE(p.form->crfFm->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        // The same slot enters and leaves, going by the present state.
        p.form->slotFullScreen();
        QVERIFY(!p.form->isFullScreen());
        QVERIFY(!p.form->btnFm->isHidden() && !p.form->recQryRsnSplitter->isHidden());
        QVERIFY(p.form->imgFm->isHidden());
        QCOMPARE(p.form->crfFm->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    }

    // ---- review and properties ----

    void reviewButtonCountsTheImages()
    {
        FaxPage p(QStringLiteral("0-7"), FAX_NEW);
        p.form->slotShowReviewNewFax();
        QVERIFY(p.form->rvwBtn->isHidden());
        // The page at the keys of a stored record with two secondary images.
        p.item->setImageList(
            QStringLiteral("2612/0014001"), { QStringLiteral("2612/0014002"), QStringLiteral("2612/0014003") }, {});
        p.form->slotShowReviewNewFax();
        QVERIFY(!p.form->rvwBtn->isHidden());
        // One primary image and two secondary ones make 3. The new page itself is not counted
        // here, but it is listed in the review table below, which therefore has 4 rows.
        QCOMPARE(p.form->rvwBtn->text(), QStringLiteral("3"));

        ModalSeam::setNextAnswer(QStringLiteral("ReviewForm"), QDialog::Rejected);
        p.form->slotPageReview();
        QCOMPARE(ModalSeam::pending(), 0);
        // The stored page's three images and the new page.
        QTreeWidget *table = p.form->reviewForm->imageTable();
        QCOMPARE(table->topLevelItemCount(), 4);
        QCOMPARE(table->findItems(QStringLiteral("2612/0015001"), Qt::MatchExactly, 1).size(), 1);
        // The user has no right to the blinded field: the images shown keep
        // it covered, though the review knows the page by names alone.
        const MediaStack *pane = p.form->reviewForm->firstPane();
        QVERIFY(!pane->asked.isEmpty());
        QVERIFY(pane->asked.last().blinded && !pane->asked.last().blinded->isEmpty());
    }

    void pagePropertyNeedsAllKeys()
    {
        FaxPage p;
        QSignalSpy page(p.form.get(), &FaxForm::PageProperty);
        p.form->slotPageProperty();
        QCOMPARE(page.count(), 1);
        QCOMPARE(page.at(0).at(0).value<qint64>(), qint64(1001));
        // An empty visit makes the keys incomplete, so the second call emits nothing and the count
        // stays at 1.
        p.item->setText(FaxTreeItem::ColVisit, QString());
        p.form->slotPageProperty();
        QCOMPARE(page.count(), 1);
    }

    // ---- the keyboard ----

    // Along the save buttons, disabled ones skipped; off the ends the focus
    // goes back to the fields with the edit-check direction.
    void focusCycle_data()
    {
        // Buttons are numbered 0 Final, 1 Incomplete, 2 Pending, and the enabled column has one
        // digit for each in that order. With "101" Incomplete is off, so Right on 0 lands on 2.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<int>("to"); // a button, or -1 first field, -2 last field
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("Shift+Tab on Final") << 0 << int(Qt::Key_Tab) << shift << "111" << -2;
        QTest::newRow("Tab on Pending") << 2 << int(Qt::Key_Tab) << 0 << "111" << -1;
        // Qt usually delivers Shift+Tab as Key_Backtab, but the first row sends Key_Tab with the
        // Shift modifier; both have to go backwards.
        QTest::newRow("Shift+Tab on Pending, others off") << 2 << int(Qt::Key_Backtab) << 0 << "001" << -2;
        QTest::newRow("Right on Final skips Incomplete") << 0 << int(Qt::Key_Right) << 0 << "101" << 2;
        QTest::newRow("Return on Final") << 0 << int(Qt::Key_Return) << 0 << "111" << 1;
        QTest::newRow("Up on Pending") << 2 << int(Qt::Key_Up) << 0 << "111" << 1;
    }
    void focusCycle()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, enabled);
        QFETCH(int, to);
        FaxPage p;
        QPushButton *buttons[] = { p.form->finalBtn, p.form->incompleteBtn, p.form->pendingBtn };
        for (int i = 0; i < 3; ++i)
            buttons[i]->setEnabled(enabled.at(i) == QLatin1Char('1'));
        p.form->show();
        // Keyboard focus can only be checked in an active window, so the test waits for that
        // before setting it.
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        buttons[from]->setFocus();
        QSignalSpy first(p.form.get(), &FaxForm::FocusInFirstField);
        QSignalSpy last(p.form.get(), &FaxForm::FocusInLastField);
        QSignalSpy pressed(buttons[from], &QPushButton::clicked);
        // Starts from 0 so that the 1 or -1 expected at the end must come from the key press.
        EDC::setEcDirection(0);
        QTest::keyClick(buttons[from], Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Return moves on like an arrow key and must not press the button, which would save the
        // page.
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(first.count(), to == -1 ? 1 : 0);
        QCOMPARE(last.count(), to == -2 ? 1 : 0);
        if (to >= 0)
            QCOMPARE(QApplication::focusWidget(), buttons[to]);
        else
            QCOMPARE(EDC::getEcDirection(), to == -1 ? 1 : -1);
    }

    void focusOutOfTheFieldsAndSetButtons()
    {
        FaxPage p;
        p.form->show();
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        // With Final off, leaving the last field has to skip it and land on Incomplete.
        p.form->finalBtn->setEnabled(false);
        p.form->incompleteBtn->setEnabled(true);
        p.form->pendingBtn->setEnabled(true);
        p.form->slotFocusOutLastField();
        QCOMPARE(QApplication::focusWidget(), p.form->incompleteBtn);
        // No button to go to: round to the other end of the fields.
        p.form->incompleteBtn->setEnabled(false);
        p.form->pendingBtn->setEnabled(false);
        QSignalSpy last(p.form.get(), &FaxForm::FocusInLastField);
        p.form->slotFocusOutFirstField();
        // Going back from the first field finds no enabled button, so the focus is sent on to the
        // last field.
        QCOMPARE(last.count(), 1);

        // Backtab on a set button goes to the list.
        p.form->faxSetFm->show();
        p.form->slotFocusNextSetButton();
        QCOMPARE(QApplication::focusWidget(), p.form->nextSetBtn);
        QTest::keyClick(p.form->nextSetBtn, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), p.form->faxTree);
        // Tab on the list goes into the page.
        QTest::keyClick(p.form->faxTree, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != p.form->faxTree);
    }
};

// Q_OBJECT is used in a source file here, so the moc file has to be included below, after the
// class is defined.
OST_TEST(TestFaxFormCtl)
#include "tst_faxformctl.moc"
