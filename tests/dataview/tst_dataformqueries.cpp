#include "OstTest.h"

#include "../entry/EntryFixture.h"
#include "../qc/QcFixture.h"

#include "app/menus/DataMenu.h"
#include "dataview/DataForm.h"
#include "dataview/EcPageBridge.h"
#include "dataview/ImgView.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcInterp.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "output/gui/DispForm.h"
#include "qc/codes/QcProbMap.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QDialog>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

namespace {

// The Data page with one page open for entry: plate 1 of patient 1001 at
// visit 2 with user fields at record positions 7 ("Weight") and 8, drawn on
// the page's own view with a working copy, under a user who may do
// everything at levels 0 to 7.
struct QueryPage
{
    entryfixture::StudyFixture s;
    QTreeWidget items;
    RecordTreeItem *page = nullptr;
    std::unique_ptr<Record> record;
    QMenuBar bar;
    DataMenu menu { &bar };
    std::unique_ptr<DataForm> form;

    explicit QueryPage(const QString &weightDesc = QStringLiteral("Weight"))
    {
        qcfixture::grant(s.study, true);
        const QStringList labels { QStringLiteral("Late"), QStringLiteral("Early"), QStringLiteral("Unclear"),
            QStringLiteral("Other") };
        for (int i = 0; i < labels.size(); ++i)
            s.study.qcProbMap.insertUserCode(31 + i, labels.at(i), QC_AUTORESOLVE_NO, 0);
        s.plate->description = QStringLiteral("Vitals");
        field(5, QStringLiteral("Visit"));
        field(6, QStringLiteral("Patient"));
        field(7, weightDesc);
        field(8, QStringLiteral("Height"));
        auto *site = new RecordTreeItem(&items);
        site->setText(RecordTree::COL_ID, QStringLiteral("1"));
        auto *patient = new RecordTreeItem(site);
        patient->setText(RecordTree::COL_ID, QStringLiteral("1001"));
        auto *visit = new RecordTreeItem(patient);
        visit->setText(RecordTree::COL_ID, QStringLiteral("2"));
        page = new RecordTreeItem(visit);
        page->setText(RecordTree::COL_ID, QStringLiteral("1"));
        record = std::make_unique<Record>(LocalLine::ofFile(
            QStringLiteral("1|1|0000/0000000|254|1|2|1001|5|7|1|mo 26/04/01 09:00:00|mo 26/04/02 09:00:00|")));
        page->setRecord(record.get());

        ModalSeam::clear();
        exec_data.callbuf = "weightCheck()";
        menu.setStudy(&s.study);
        menu.setupMenus();
        form = std::make_unique<DataForm>(&menu, nullptr);
        form->setStudy(&s.study, 0, nullptr, nullptr, QString());
        form->workMode = EDC_WORK_MODIFY;
        form->signLevel = 1;
        form->openedViewOnly = false;
        form->curItem = page;
        ImgView *view = form->imgView;
        view->setWorkMode(EDC_WORK_MODIFY);
        view->setSignLevel(1);
        view->lockMode = EDC_LOCK_PAGE;
        view->drawPlate(1, page, false, true, true);
    }

    ~QueryPage()
    {
        form.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
        ModalSeam::clear();
        exec_data.callbuf.clear();
        VXdateTime::setClockForTests(QDateTime());
    }

    void field(unsigned position, const QString &desc)
    {
        Field *f = s.field(Field::TYPE_NUMBER, QString(), position < 7 ? 4 : 2, position);
        f->displayLen = f->storeLen;
        f->desc = desc;
        f->addRect(QRect(20, 30 * int(position), 40, 22));
        s.plate->fieldList.append(f);
    }

    Record *work() const { return record->getNewRecPtr(); }
    FieldWidget *widget(int position) const
    {
        DataWidget *c = form->imgView->dataWidget();
        return c ? c->findFieldWidget(position) : nullptr;
    }

    QC_record *savedQuery(int code, int status = 1) { return qcfixture::savedQuery(record.get(), code, status); }
    QC_record *resolvedQuery(int code, int method) { return qcfixture::resolvedQuery(work(), code, method); }
    RSN_record *reason(Record *r, const QString &text) { return qcfixture::reason(r, text); }
    QC_record *workQuery(int code) const { return work() ? work()->getQC2(7, code) : nullptr; }
};

} // namespace

class TestDataFormQueries : public QObject
{
    Q_OBJECT

private slots:
    // ---- the user's commands ----

    void reasonDeletionRevertsOnlyReasonResolvedQueries_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("yes");
        QTest::newRow("saved reason") << true << true;
        QTest::newRow("unsaved reason") << false << true;
        QTest::newRow("declined") << true << false;
    }
    void reasonDeletionRevertsOnlyReasonResolvedQueries()
    {
        QFETCH(bool, saved);
        QFETCH(bool, yes);
        QueryPage p(QStringLiteral("<i>Weight</i>"));
        QVERIFY(p.work());
        RSN_record *stored = saved ? p.reason(p.record.get(), QStringLiteral("scale | broken")) : nullptr;
        RSN_record *unsaved = saved ? nullptr : p.reason(p.work(), QStringLiteral("typo"));
        QC_record *byReason = p.resolvedQuery(31, 2);
        QC_record *byValue = p.resolvedQuery(32, 3);
        QSignalSpy deleted(p.form.get(), &DataForm::ReasonDeleted);
        p.form->imgView->setValueChanged(false);

        AskForm::setNextAnswer(yes ? 1 : 0);
        p.form->slotDeleteReason(p.widget(7), p.record.get());
        QCOMPARE(ModalSeam::pending(), 0);
        // The question names the field in escaped form and warns of the revert.
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("&lt;i&gt;Weight&lt;/i&gt;")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("auto-resolved by this reason")));
        if (!yes) {
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(p.work()->getRSN(7, true), nullptr);
            QCOMPARE(byReason->status, 0);
            QVERIFY(!p.form->imgView->isChanged());
            return;
        }
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0),
            (QList<QVariant> { QVariant::fromValue(qint64(1001)), QVariant(2), QVariant(1), QVariant(7) }));
        RSN_record *gone = p.work()->getRSN(7, true);
        QVERIFY(gone);
        QCOMPARE(gone->status, 4);
        if (saved) {
            // A copy of the stored reason goes out as the deletion.
            QVERIFY(gone != stored);
            QVERIFY(gone->changed);
            QCOMPARE(gone->text, QStringLiteral("scale ? broken"));
            QCOMPARE(p.record->getRSN(7, true), stored);
            QCOMPARE(stored->status, 1);
        } else {
            QCOMPARE(gone, unsaved);
            QVERIFY(!gone->changed && !gone->added);
        }
        QCOMPARE(byReason->status, 1);
        QVERIFY(byReason->resolved.isEmpty());
        QCOMPARE(byValue->status, 0);
        QCOMPARE(byValue->resolveMethod, 3);
        QVERIFY(p.form->imgView->isChanged());
        // Once deleted there is nothing left to delete.
        AskForm::setNextAnswer(1);
        p.form->slotDeleteReason(p.widget(7), p.record.get());
        QCOMPARE(ModalSeam::pending(), 1);
        QCOMPARE(deleted.count(), 1);
    }

    void reasonDeletionWithoutReasonAsksNothing()
    {
        QueryPage p;
        p.resolvedQuery(31, 2);
        QSignalSpy deleted(p.form.get(), &DataForm::ReasonDeleted);
        AskForm::setNextAnswer(1);
        p.form->slotDeleteReason(p.widget(7), p.record.get());
        QCOMPARE(ModalSeam::pending(), 1);
        QCOMPARE(deleted.count(), 0);
    }

    void queryCommandsLandInTheWorkingCopy_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("status");
        QTest::newRow("add") << 0 << true << 1;
        QTest::newRow("add cancelled") << 0 << false << -1;
        QTest::newRow("edit") << 1 << true << 1;
        QTest::newRow("resolve") << 2 << true << 1;
        QTest::newRow("delete") << 3 << true << 7;
        QTest::newRow("delete cancelled") << 3 << false << -1;
    }
    void queryCommandsLandInTheWorkingCopy()
    {
        QFETCH(int, command);
        QFETCH(bool, accept);
        QFETCH(int, status);
        QueryPage p;
        if (command != 0)
            p.savedQuery(31);
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), accept ? QDialog::Accepted : QDialog::Rejected);
        // A deletion the dialog accepts is confirmed once more.
        if (command == 3 && accept)
            AskForm::setNextAnswer(1);
        FieldWidget *w = p.widget(7);
        Record *r = p.record.get();
        switch (command) {
        case 0:
            p.form->slotAddQuery(w, r);
            break;
        case 1:
            p.form->slotEditQuery(w, r);
            break;
        case 2:
            p.form->slotResolveQuery(w, r);
            break;
        default:
            p.form->slotDeleteQuery(w, r);
        }
        QCOMPARE(ModalSeam::pending(), 0);
        // The working copy's list leaves out deletions; the code finds them.
        const QList<QC_record *> queries = p.work()->getQcList(7);
        if (status < 0) {
            QVERIFY(queries.isEmpty() && !p.workQuery(31));
            QCOMPARE(p.record->getQcList(7).size(), command == 0 ? 0 : 1);
            return;
        }
        QC_record *q = command == 0 ? queries.value(0) : p.workQuery(31);
        QVERIFY(q);
        QCOMPARE(q->status, status);
        QVERIFY(p.form->imgView->isChanged());
    }

    // Reset of a field: its working queries and reason go and its value comes
    // back; a key field is left alone; "No" changes nothing.
    void fieldRevert_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("yes");
        QTest::newRow("reset") << 7 << true;
        QTest::newRow("declined") << 7 << false;
        QTest::newRow("key field") << 6 << true;
    }
    void fieldRevert()
    {
        QFETCH(int, position);
        QFETCH(bool, yes);
        QueryPage p;
        FieldWidget *w = p.widget(position);
        QVERIFY(w);
        w->setFieldValue(QStringLiteral("9"));
        p.reason(p.work(), QStringLiteral("re-weighed"));
        p.resolvedQuery(31, 2);
        QSignalSpy deleted(p.form.get(), &DataForm::ReasonDeleted);
        AskForm::setNextAnswer(yes ? 1 : 0);
        p.form->slotFieldRevert(w, p.record.get());
        const bool reset = yes && position == 7;
        QCOMPARE(ModalSeam::pending(), position == 7 ? 0 : 1);
        QCOMPARE(deleted.count(), reset ? 1 : 0);
        QCOMPARE(p.work()->getRSN(7, true) == nullptr, reset);
        QCOMPARE(p.work()->getQcList(7).isEmpty(), reset);
        if (position == 7)
            QCOMPARE(w->fieldValueToSave(), reset ? QStringLiteral("5") : QStringLiteral("9"));
    }

    // The approval window's revert of the focused key field takes its queries
    // and reason but keeps the value.
    void approvalRevertOfKeyFieldKeepsValue()
    {
        QueryPage p;
        FieldWidget *key = p.widget(6);
        QVERIFY(key);
        auto *q = qcfixture::query(6, 31, 1);
        p.work()->addQC(q);
        EDC::curr_field_w = key;
        EDC::curr_record = p.record.get();
        const QString before = key->fieldValueToSave();
        p.form->slotRevertField(6);
        QVERIFY(p.work()->getQcList(6).isEmpty());
        QCOMPARE(key->fieldValueToSave(), before);
        EDC::curr_field_w = nullptr;
        EDC::curr_record = nullptr;
    }

    // Texts of setup and record in the problem list reach the window escaped.
    void problemListIsEscaped()
    {
        QueryPage p(QStringLiteral("<b>Weight</b>"));
        QC_record *q = p.savedQuery(31, 1);
        q->query = QStringLiteral("Is <i>5</i> right?");
        p.form->imgView->drawPlate(1, p.page, false, true, true);
        DisplayForm::setNextAnswer(QDialog::Accepted);
        p.form->slotShowProblem();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Outstanding Problems"));
        const QString shown = ModalSeam::lastText();
        QVERIFY2(shown.contains(QStringLiteral("<b>Weight</b>")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Is <i>5</i> right?")), qPrintable(shown));
        // Accepted: the window is emptied for the next list.
        QVERIFY(p.form->displayDialog()->htmlView()->toPlainText().trimmed().isEmpty());
    }

    // ---- the edit checks' entry points ----

    void ecAddAndReplyQuery()
    {
        QueryPage p;
        FieldWidget *w = p.widget(7);
        Record *r = p.record.get();
        // The dialog's answer decides; the title names the built-in and check.
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Rejected);
        QVERIFY(
            !p.form->ecAddQuery(w, r, 31, QStringLiteral("Check scale"), 1, 2, QString(), QStringLiteral("vxaddqc")));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxaddqc: weightCheck()"));
        QVERIFY(p.work()->getQcList(7).isEmpty());
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
        QVERIFY(p.form->ecAddQuery(
            w, r, 31, QStringLiteral("Check | scale"), 1, 2, QStringLiteral("n"), QStringLiteral("vxaddqc")));
        QC_record *added = p.workQuery(31);
        QVERIFY(added);
        QCOMPARE(added->query, QStringLiteral("Check ? scale"));
        QCOMPARE(added->usage, 1);
        QCOMPARE(added->type, 2);
        // A code the field already holds is refused without a dialog.
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
        QVERIFY(!p.form->ecAddQuery(w, r, 31, QStringLiteral("again"), 1, 2, QString(), QStringLiteral("vxaddqc")));
        QCOMPARE(ModalSeam::pending(), 1);
        ModalSeam::clear();
        // The reply road adds the check's query without asking.
        QVERIFY(
            p.form->ecReplyQuery(w, r, 32, QStringLiteral("Out of range"), 2, 1, QString(), QStringLiteral("vxaddqc")));
        QC_record *direct = p.workQuery(32);
        QVERIFY(direct);
        QCOMPARE(direct->query, QStringLiteral("Out of range"));
        QCOMPARE(direct->status, 1);
        QCOMPARE(ModalSeam::pending(), 0);
    }

    void ecModifyAndDeleteQuery_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("accept");
        QTest::newRow("applied at once") << false << true;
        QTest::newRow("dialog accepted") << true << true;
        QTest::newRow("dialog cancelled") << true << false;
    }
    void ecModifyAndDeleteQuery()
    {
        QFETCH(bool, interactive);
        QFETCH(bool, accept);
        QueryPage p;
        p.savedQuery(31);
        p.savedQuery(33);
        FieldWidget *w = p.widget(7);
        Record *r = p.record.get();
        const int answer = accept ? QDialog::Accepted : QDialog::Rejected;

        const qcedit_data edit[] = { { 14, "31" }, { 17, "weighed twice" }, { -1, nullptr } };
        if (interactive)
            ModalSeam::setNextAnswer(QStringLiteral("QcForm"), answer);
        QCOMPARE(p.form->ecModifyQuery(w, r, const_cast<qcedit_data *>(edit), QStringLiteral("vxeditqc"), interactive),
            accept);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(p.workQuery(31) != nullptr, accept);
        if (accept)
            QCOMPARE(p.workQuery(31)->note, QStringLiteral("weighed twice"));
        if (interactive)
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxeditqc: weightCheck()"));

        // Options that delete: without the user nobody is asked.
        const qcedit_data drop[] = { { 14, "33" }, { 0, "7" }, { -1, nullptr } };
        if (interactive) {
            ModalSeam::setNextAnswer(QStringLiteral("QcForm"), answer);
            if (accept)
                AskForm::setNextAnswer(1);
        } else {
            // A question here would refuse the deletion.
            AskForm::setNextAnswer(0);
        }
        QCOMPARE(p.form->ecModifyQuery(w, r, const_cast<qcedit_data *>(drop), QStringLiteral("vxeditqc"), interactive),
            accept);
        QCOMPARE(ModalSeam::pending(), interactive ? 0 : 1);
        ModalSeam::clear();
        QCOMPARE(p.workQuery(33) ? p.workQuery(33)->status : -1, accept ? 7 : -1);

        // The deletion built-in, on a query the working copy does not hold yet.
        p.savedQuery(34);
        if (interactive) {
            ModalSeam::setNextAnswer(QStringLiteral("QcForm"), answer);
            if (accept)
                AskForm::setNextAnswer(1);
        }
        QCOMPARE(p.form->ecDeleteQuery(w, 34, r, QStringLiteral("vxdelqc"), interactive), accept);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(p.workQuery(34) ? p.workQuery(34)->status : -1, accept ? 7 : -1);
        // A code the field does not hold is refused.
        QVERIFY(!p.form->ecDeleteQuery(w, 40, r, QStringLiteral("vxdelqc"), interactive));
    }

    void ecAddReason_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("stored at once") << false << 0 << "Set by edit check weightCheck()";
        QTest::newRow("dialog saved") << true << int(ReasonForm::SeamOk) << "Set by edit check weightCheck()";
        QTest::newRow("dialog cancelled") << true << int(ReasonForm::SeamCancel) << "";
    }
    void ecAddReason()
    {
        QFETCH(bool, interactive);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QueryPage p;
        QSignalSpy reasons(p.form.get(), &DataForm::ReasonDeleted);
        if (interactive)
            ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), answer);
        const QString text = p.form->ecAddReason(
            p.widget(7), p.record.get(), QStringLiteral("Set by edit check weightCheck()"), interactive);
        QCOMPARE(text, stored);
        QCOMPARE(ModalSeam::pending(), 0);
        if (interactive)
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - vxaddreason: weightCheck()"));
        RSN_record *r = p.work()->getRSN(7, true);
        QCOMPARE(r != nullptr, !stored.isEmpty());
        if (r) {
            QCOMPARE(r->text, stored);
            // The user holds the approve right: the reason is approved.
            QCOMPARE(r->status, 1);
            QVERIFY(p.form->imgView->isChanged());
        }
    }

    // A check's sign level stays within the levels the user may sign off at.
    void ecSignLevelStaysWithinSignOffLevels()
    {
        QueryPage p;
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
            "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
            "<DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1,3,5</WRITELEVELS><OSTTABS>1-31</OSTTABS></PERMREC></"
            "VESSARO>");
        QVERIFY(p.s.setRights(xml.toUtf8()));
        p.form->ecSetSignLevel(4);
        QCOMPARE(p.form->imgView->getSignLevel(), 3);
        p.form->ecSetSignLevel(7);
        QCOMPARE(p.form->imgView->getSignLevel(), 5);
        p.form->ecSetSignLevel(5);
        QCOMPARE(p.form->imgView->getSignLevel(), 5);
    }

    // The handler's page calls of kind 0 reach the Data page; other kinds and
    // a page that is gone answer as without a page window.
    void bridgeReachesTheDataPageOnly()
    {
        QueryPage p;
        EcPageBridge bridge;
        QVERIFY(!bridge.hasPageWindow(0));
        bridge.setDataPage(p.form.get());
        QVERIFY(bridge.hasPageWindow(0));
        QVERIFY(!bridge.hasPageWindow(1));
        FieldWidget *w = p.widget(7);
        QVERIFY(bridge.ecAddReason(1, w, p.record.get(), QStringLiteral("derived"), false).isEmpty());
        QCOMPARE(bridge.ecAddReason(0, w, p.record.get(), QStringLiteral("derived"), false), QStringLiteral("derived"));
        QVERIFY(bridge.ecReplyQuery(
            0, w, p.record.get(), 32, QStringLiteral("x"), 1, 1, QString(), QStringLiteral("vxaddqc")));
        QVERIFY(p.workQuery(32));
        const qcedit_data note[] = { { 14, "32" }, { 17, "n" }, { -1, nullptr } };
        QVERIFY(bridge.ecModifyQuery(0, w, p.record.get(), note, QStringLiteral("vxeditqc"), false));
        QCOMPARE(p.workQuery(32)->note, QStringLiteral("n"));
        QVERIFY(bridge.ecDeleteQuery(0, w, 32, p.record.get(), QStringLiteral("vxdelqc"), false));
        QCOMPARE(p.workQuery(32)->status, 7);
        QCOMPARE(bridge.workingPatient(), p.form->workingPatient());
        QSignalSpy busy(p.form.get(), &ViewPage::RunLongJob);
        bridge.runLongJob(1, true);
        bridge.runLongJob(0, true);
        QCOMPARE(busy.count(), 1);

        // A sign level from a check moves an entry page to validation.
        bridge.ecSetSignLevel(1, 4);
        QCOMPARE(p.form->imgView->getSignLevel(), 1);
        bridge.ecSetSignLevel(0, 4);
        QCOMPARE(p.form->imgView->getSignLevel(), 4);
        QCOMPARE(p.form->imgView->getWorkMode(), EDC_WORK_VALIDATE);

        // A view-only page announces nothing to the lists.
        QSignalSpy loaded(p.form.get(), &DataForm::QcLoaded);
        p.form->openedViewOnly = true;
        p.form->populateQuery();
        QCOMPARE(loaded.count(), 0);

        p.form.reset();
        QVERIFY(!bridge.hasPageWindow(0));
        QCOMPARE(bridge.workingPatient(), qint64(-1));
    }
};

OST_TEST(TestDataFormQueries)

#include "tst_dataformqueries.moc"
