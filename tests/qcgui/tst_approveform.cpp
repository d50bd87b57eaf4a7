/*
 * Drives an ApproveForm over one in-memory page and checks what it lists, which choices it offers
 * and what each choice writes. A test puts queries and reasons on the stored record, shows the
 * page in approve or review mode, triggers menu entries by their data number, then compares the
 * stored record with the working copy. Changes land in the working copy, while the stored record
 * keeps its old status. The test clock, the beep count and the scripted dialog answers are shared
 * by the whole process, so the clock is pinned per fixture, beeps are counted from a starting
 * value, and answers are queued before the call that opens the dialog.
 */
#include "OstTest.h"

#include "../entrygui/EntryGuiFixture.h"
#include "../qc/QcFixture.h"

#include "model/RsnRecord.h"
#include "qc/gui/ApproveForm.h"
#include "util/Beep.h"
#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// The signed-in role: queries 1 to 4 (no delete), reasons 1 to 3 (approve,
// no delete), internal queries seen as given, blinded fields as given.
void role(entryfixture::StudyFixture &s, int internalQc, bool blinded, const QString &qc = QStringLiteral("1,2,4"))
{
    s.db.userName = QStringLiteral("jo");
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order %1,
    // %2, %3. With the defaults of the fixture, QC gets "1,2,4", BLINDEDVAR 1 and INTERNALQC 2.
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
        "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
        "<DATA>1,2</DATA><QC>%1</QC><REASON>1,2,4</REASON><GETLEVELS>0-7</GETLEVELS>"
        "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><BLINDEDVAR>%2</BLINDEDVAR>"
        "<INTERNALQC>%3</INTERNALQC><OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>")
                            .arg(qc)
                            .arg(blinded ? 1 : 0)
                            .arg(internalQc);
    s.setRights(xml.toUtf8());
    // Pinned so that stamps written by a choice can be compared exactly with qcfixture::now().
    VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
}

// A final page of three fields (positions 7 to 9, 9 blinded) with its
// working copy, shown on an approve page in list mode.
struct ApprovePage
{
    // Members are destroyed in reverse order: the form goes first, then the working copy, then the
    // study and record that both were built from. Keep the form last.
    entrygui::Page p;
    std::unique_ptr<Record> working;
    std::unique_ptr<ApproveForm> page;

    explicit ApprovePage(int internalQc = 2, bool blinded = true)
    {
        role(p.s, internalQc, blinded);
        // The row offset follows the field number, giving y = 220, 250 and 280; at a height of 22
        // the widgets do not overlap.
        for (unsigned int n = 7; n <= 9; ++n) {
            Field *f = p.field(Field::TYPE_NUMBER, n, { QRect(10, 10 + 30 * int(n), 40, 22) }, QString(), 2);
            f->desc = QStringLiteral("Field %1").arg(n);
        }
        p.s.plate->getField(9)->setHidden(Field::HIDDEN_YES);
        p.open({ QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7") });
        // The working copy is a second Record parsed from the stored one's fields, joined by bars
        // with a closing bar, so the two start with equal values but share no objects. The
        // unique_ptr keeps hold of it, and the stored record gets the plain pointer.
        working
            = std::make_unique<Record>(LocalLine::ofFile(p.record->fields.join(QLatin1Char('|')) + QLatin1Char('|')));
        p.record->setNewRecPtr(working.get());
        page = std::make_unique<ApproveForm>(&p.s.study, nullptr, false);
        page->setWorkMode(EDC_WORK_MODIFY);
        page->saveLevel = 2;
    }
    // The pinned time is static and would outlive the fixture, so a null time replaces it here.
    ~ApprovePage() { VXdateTime::setClockForTests(QDateTime()); }

    // Adds to the stored record, never to the working copy. The returned pointer lets a test check
    // later that the stored query was left alone. A usage of 2 makes the query internal.
    QC_record *query(unsigned int field, int code, int status, int use = 1)
    {
        QC_record *q = qcfixture::query(field, code, status);
        q->usage = use;
        // The resolved stamp differs from the pinned time in both user and date, so a stamp
        // renewed by the form can be told from this one.
        if (q->isResolved(false))
            q->resolved = QStringLiteral("mo 26/04/03 09:00:00");
        p.record->addQC(q);
        return q;
    }
    // Like query(), this fills the stored record only. The keys have to match the fixture's page:
    // patient 1001, visit 1, plate 1.
    RSN_record *reason(unsigned int field, int status)
    {
        auto *r = new RSN_record(field);
        r->setKeys(1001, 1, 1);
        r->status = status;
        r->text = QStringLiteral("lab said so");
        r->created = QStringLiteral("mo 26/04/01 09:00:00");
        r->modified = r->created;
        p.record->addRSN(r);
        return r;
    }
    // Queries, reasons and rights are set up before this call, since setRecord() comes last and
    // fills the page from them.
    void show(bool approve)
    {
        // Setting the opposite mode first makes the next call a real change of mode, whichever
        // mode the page was in.
        page->setApprove(!approve);
        page->setApprove(approve);
        page->setRecord(p.record.get(), false, true);
    }
    QList<int> listed() const
    {
        QList<int> out;
        for (const Field *f : page->listedFields())
            out.append(int(f->getNumber(true)));
        return out;
    }
    // Triggers the first entry with this data and stops. If no entry carries it, nothing happens
    // and nothing is reported, so the caller has to check the result itself.
    void choose(const QList<QAction *> &entries, int data)
    {
        for (QAction *a : entries) {
            if (a->data().toInt() == data) {
                a->trigger();
                return;
            }
        }
    }
};

} // namespace

class TestApproveForm : public QObject
{
    Q_OBJECT

private slots:
    // The rows share the data set up in listing(). Field 7 has an open query, field 8 only an
    // internal query with status 1, field 9 a resolved internal query and a reason with status 3.
    // Approve mode drops 8, as status 1 is not pending, and keeps 9 for its reason. Without
    // internal rights, 9 is still listed for that same reason; without blinded access it goes
    // whatever it holds.
    void listing_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("internalQc");
        QTest::addColumn<bool>("blinded");
        QTest::addColumn<QList<int>>("fields");
        QTest::newRow("approve: pending only") << true << 2 << true << QList<int> { 7, 9 };
        QTest::newRow("review: everything") << false << 2 << true << QList<int> { 7, 8, 9 };
        QTest::newRow("review, no blinded access") << false << 2 << false << QList<int> { 7, 8 };
        QTest::newRow("review, resolved internal only") << false << 1 << true << QList<int> { 7, 9 };
        QTest::newRow("review, no internal") << false << 0 << true << QList<int> { 7, 9 };
    }

    void listing()
    {
        QFETCH(bool, approve);
        QFETCH(int, internalQc);
        QFETCH(bool, blinded);
        QFETCH(QList<int>, fields);
        ApprovePage a(internalQc, blinded);
        a.query(7, 2, 0);
        // Code 22 is the page-level one: field 7 holds two queries, yet the query tree must show a
        // single row, the one with code 2.
        a.query(7, 22, 0);
        a.reason(7, 1);
        a.query(8, 3, 1, 2); // internal outstanding
        a.query(9, 6, 5, 2); // internal resolved, blinded field
        a.reason(9, 3);
        a.show(approve);
        QCOMPARE(a.listed(), fields);
        // Page-level codes never get a row.
        QCOMPARE(a.page->queryTreeWidget()->topLevelItemCount(), 1);
        QCOMPARE(a.page->queryTreeWidget()->topLevelItem(0)->text(2), QStringLiteral("2"));
        QVERIFY(a.page->idLbl->text().contains(QStringLiteral("<b>Patient:</b> 1001")));
    }

    // Query status 5 and reason status 1 both count as settled, so approve mode lists neither
    // field while review mode lists both. The window title has to follow the mode for the same
    // record.
    void allSettledShowsNothingToApprove()
    {
        ApprovePage a;
        a.query(7, 2, 5);
        a.reason(8, 1);
        a.show(true);
        QVERIFY(a.listed().isEmpty());
        QCOMPARE(a.page->windowTitle(), QStringLiteral("Ostrella - Approve Queries and Reasons"));
        a.show(false);
        QCOMPARE(a.listed(), (QList<int> { 7, 8 }));
        QCOMPARE(a.page->windowTitle(), QStringLiteral("Ostrella - Review Queries and Reasons"));
    }

    void approveQueryStamps()
    {
        ApprovePage a;
        QC_record *stored = a.query(7, 2, 0);
        a.show(true);
        // Created after show(), so the spy counts only what the choices below emit.
        QSignalSpy approved(a.page.get(), &ApproveForm::QueryApproved);
        QVERIFY(a.page->shownQuery());
        // No delete right: the entry stays disabled.
        QVERIFY(!a.page->queryEntries().last()->isEnabled());
        // Here the entry's data is also the status that the query receives.
        a.choose(a.page->queryEntries(), 3);
        QC_record *work = a.working->getQC2(7, 2);
        // The first choice puts a separate query in the working copy; the stored one must not be
        // edited in place.
        QVERIFY(work && work != stored);
        QCOMPARE(work->status, 3);
        QCOMPARE(work->modified, qcfixture::now());
        QCOMPARE(work->resolved, qcfixture::now());
        QCOMPARE(work->created, stored->created);
        QVERIFY(work->changed);
        QCOMPARE(approved.count(), 1);
        QCOMPARE(stored->status, 0);
        // The same choice again changes nothing.
        work->modified = QStringLiteral("x");
        // If this repeat were taken as a change, a new stamp would overwrite the "x".
        a.choose(a.page->queryEntries(), 3);
        QCOMPARE(work->modified, QStringLiteral("x"));
        QCOMPARE(approved.count(), 1);
        // The row stays while the user has not moved.
        QCOMPARE(a.page->queryTreeWidget()->topLevelItem(0)->text(0).left(2), QStringLiteral("*1"));
        QVERIFY(a.page->saveBtn->isEnabled());
    }

    void reopenedQuery()
    {
        ApprovePage a;
        QC_record *stored = a.query(7, 2, 3);
        stored->reply = QStringLiteral("mo 26/04/04 09:00:00 ok");
        a.show(false);
        // Data 101 and 102 are not status values. 102 reopens the query as revised: status 1, its
        // creation stamp kept and its resolved stamp emptied. 101 starts it afresh: a new creation
        // stamp, no reply and the revised mark cleared.
        a.choose(a.page->queryEntries(), 102);
        QC_record *work = a.working->getQC2(7, 2);
        QVERIFY(work);
        QCOMPARE(work->status, 1);
        QVERIFY(work->revised);
        QCOMPARE(work->created, stored->created);
        QCOMPARE(work->resolved, QString());
        QVERIFY(a.page->queryEntries()[1]->isChecked());
        a.choose(a.page->queryEntries(), 101);
        // The pointer from the first choice is still good, because the second choice edits the
        // same working query.
        QCOMPARE(work->created, qcfixture::now());
        QCOMPARE(work->reply, QString());
        QVERIFY(!work->revised);
    }

    void approveReason()
    {
        ApprovePage a;
        RSN_record *stored = a.reason(8, 3);
        a.show(true);
        QVERIFY(a.page->shownReason());
        QSignalSpy approved(a.page.get(), &ApproveForm::ReasonApproved);
        a.choose(a.page->reasonEntries(), 1);
        RSN_record *work = a.working->getRSN(8, true);
        QVERIFY(work && work != stored);
        QCOMPARE(work->status, 1);
        QCOMPARE(work->modified, qcfixture::now());
        QCOMPARE(approved.count(), 1);
        a.choose(a.page->reasonEntries(), 1);
        QCOMPARE(approved.count(), 1);
        // The star marks an unsaved change, followed by the status number and its name. The row
        // remains although a reason with status 1 would not be listed in a freshly filled approve
        // list.
        QCOMPARE(a.page->fieldTreeWidget()->topLevelItem(0)->text(1), QStringLiteral("*1:Approved"));
    }

    // Right 1 is create and 4 is approve. A typed reason needs 1, and 4 alone does not do. One
    // written by an edit check needs both, so only "1,4" makes it changeable.
    void editCheckReasonNeedsApproveRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("byEc");
        QTest::addColumn<bool>("changeable");
        QTest::newRow("create, typed") << "1" << false << true;
        QTest::newRow("create, by edit check") << "1" << true << false;
        QTest::newRow("approve, typed") << "4" << false << false;
        QTest::newRow("approve, by edit check") << "4" << true << false;
        QTest::newRow("create and approve, by edit check") << "1,4" << true << true;
    }
    void editCheckReasonNeedsApproveRight()
    {
        // A reason only the working copy holds is the user's to create; one
        // an edit check wrote is also his to approve.
        QFETCH(QString, rights);
        QFETCH(bool, byEc);
        QFETCH(bool, changeable);
        ApprovePage a;
        auto *r = new RSN_record(7);
        r->setKeys(1001, 1, 1);
        r->status = 3;
        // The two kinds of reason differ in nothing but this text, so the wording is what tells
        // the form that an edit check wrote it.
        r->text = byEc ? QStringLiteral("Set by edit check AgeCheck") : QStringLiteral("typed");
        a.working->addRSN(r);
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
            "<STUDYID>254</STUDYID><NAME>Clerk</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2</DATA><QC>1</QC><REASON>%1</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-25</OSTTABS></PERMREC>"
            "</VESSARO>")
                                .arg(rights);
        // The study holds its rights by plain pointer, so the old object is deleted before the new
        // one takes its place. This must be done before show(), which fills the page under the new
        // rights.
        delete a.p.s.study.userPerm;
        a.p.s.study.userPerm = new EdcUserPerm(&a.p.s.study, QStringLiteral("jo"));
        QString error;
        a.p.s.study.userPerm->loadXml(xml.toUtf8(), false, error, nullptr);
        a.show(true);
        QCOMPARE(a.page->shownReason() != nullptr, changeable);
        QCOMPARE(a.page->reasonBtn->isEnabled(), changeable);
    }

    void readOnlyRecords()
    {
        ApprovePage a;
        a.query(7, 2, 0);
        // Marking the stored record as new makes the page read-only: field 7 is still listed, but
        // no query is offered for change and the text box refuses typing.
        a.p.record->isNew = true;
        a.show(true);
        QCOMPARE(a.listed(), QList<int> { 7 });
        QVERIFY(!a.page->shownQuery());
        QVERIFY(!a.page->queryBtn->isEnabled());
        QVERIFY(a.page->detailVal->isReadOnly());
    }

    // A page emptied leaves its text boxes empty with nothing to undo, both
    // those that showed a text and one typed into and emptied again.
    void emptiedPageForgetsTyping()
    {
        ApprovePage a;
        a.query(7, 2, 0);
        a.reason(7, 0);
        a.show(true);
        QVERIFY(!a.page->detailVal->toPlainText().isEmpty());
        QTextEdit *typed = a.page->noteVal;
        // A read-only box would ignore the key presses below.
        typed->setReadOnly(false);
        QTest::keyClicks(typed, QStringLiteral("x"));
        QTest::keyClick(typed, Qt::Key_Backspace);
        // The box is empty but can still undo. Emptying the page must therefore reset the undo
        // history even where there is no text left to remove.
        QVERIFY(typed->document()->isEmpty() && typed->document()->isUndoAvailable());
        a.page->setRecord(nullptr, true, true);
        for (QTextEdit *e : { a.page->detailVal, a.page->noteVal, a.page->replyVal, a.page->reasonVal }) {
            QVERIFY(e->document()->isEmpty());
            QVERIFY(!e->document()->isUndoAvailable());
        }
        // Emptying a page that is already empty has to work as well.
        a.page->setRecord(nullptr, true, true);
        QVERIFY(a.page->detailVal->document()->isEmpty());
    }

    // A data page's panel given its pages while off screen fills itself from
    // the last of them once shown, as a panel on screen all along shows it,
    // with the page's current field and a rebuild's field selected in turn.
    void offScreenPanelFillsWhenShown_data()
    {
        QTest::addColumn<bool>("fromPage");
        QTest::newRow("the page's current field") << true;
        QTest::newRow("a rebuild's field") << false;
    }

    void offScreenPanelFillsWhenShown()
    {
        QFETCH(bool, fromPage);
        ApprovePage a;
        a.query(7, 2, 0);
        a.query(8, 2, 0);
        a.reason(8, 0);
        QVERIFY(EDC::currentPlate());
        // Both panels get the same calls, and only one is on screen, so it serves as the
        // reference. They are declared after the fixture and thus destroyed before the study they
        // use.
        ApproveForm shown(&a.p.s.study, nullptr, true);
        ApproveForm hidden(&a.p.s.study, nullptr, true);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        for (ApproveForm *f : { &shown, &hidden }) {
            f->setWorkMode(EDC_WORK_MODIFY);
            f->saveLevel = 2;
            // The empty page comes first, so the hidden panel has to remember the last page given
            // and not the first.
            f->setRecord(nullptr, true, true);
            f->setRecord(a.p.record.get(), false, true);
            if (fromPage)
                f->slotSetCurrentField(8);
            else
                f->slotRefreshReasonQuery(8);
        }
        // Confirms that the filling really was put off; otherwise the comparisons below would
        // prove nothing about showing the panel late.
        QVERIFY(hidden.listedFields().isEmpty());
        hidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hidden));
        const auto fields = [](const ApproveForm &f) {
            QList<int> out;
            for (const Field *field : f.listedFields())
                out.append(int(field->getNumber(true)));
            return out;
        };
        QCOMPARE(fields(shown), (QList<int> { 7, 8 }));
        QCOMPARE(fields(hidden), fields(shown));
        // An index into the listed fields, not a field number: field 8 is second in { 7, 8 }.
        QCOMPARE(hidden.currentField(), 1);
        QCOMPARE(hidden.currentField(), shown.currentField());
        QCOMPARE(hidden.queryTreeWidget()->topLevelItemCount(), shown.queryTreeWidget()->topLevelItemCount());
        QCOMPARE(hidden.idLbl->text(), shown.idLbl->text());
        const QList<QPair<QWidget *, QWidget *>> buttons { { hidden.queryBtn, shown.queryBtn },
            { hidden.reasonBtn, shown.reasonBtn }, { hidden.saveBtn, shown.saveBtn },
            { hidden.revertBtn, shown.revertBtn } };
        for (const auto &[h, s] : buttons)
            QCOMPARE(h->isEnabled(), s->isEnabled());
        QCOMPARE(hidden.detailVal->toPlainText(), shown.detailVal->toPlainText());
        QCOMPARE(hidden.reasonVal->isReadOnly(), shown.reasonVal->isReadOnly());
    }

    // With two fields listed, going back from index 0 wraps to 1 and going on from 1 wraps to 0,
    // each with one beep. The plain step from 0 to 1 is silent, so the total stays at two.
    void navigationWraps()
    {
        ApprovePage a;
        a.query(7, 2, 0);
        a.query(8, 2, 0);
        a.show(true);
        QCOMPARE(a.page->currentField(), 0);
        const int beeps = beepCount();
        a.page->slotPrevBtn();
        QCOMPARE(a.page->currentField(), 1);
        QCOMPARE(beepCount(), beeps + 1);
        a.page->slotNextBtn();
        QCOMPARE(a.page->currentField(), 0);
        QCOMPARE(beepCount(), beeps + 2);
        a.page->slotNextBtn();
        QCOMPARE(a.page->currentField(), 1);
        QCOMPARE(beepCount(), beeps + 2);
    }

    void savingWithoutServer()
    {
        ApprovePage a;
        // Applied again with right 3, which the fixture's default leaves out; without it the
        // delete entry would stay disabled.
        role(a.p.s, 2, true, QStringLiteral("1,2,3,4"));
        a.query(7, 2, 0);
        // A new query (only in the working copy), marked for deletion,
        // goes without a request.
        QC_record *fresh = qcfixture::query(7, 6, 0);
        fresh->changed = true;
        a.working->addQC(fresh);
        a.show(true);
        // The tree joins both sources: the stored query is row 0, and the one held only by the
        // working copy is row 1.
        QCOMPARE(a.page->queryTreeWidget()->topLevelItemCount(), 2);
        a.page->selectQcItem(1);
        QCOMPARE(a.page->shownQuery(), fresh);
        QVERIFY(a.page->queryEntries().last()->isEnabled());
        // Choosing delete only sets status 7. The query leaves the working copy when slotSaveQc()
        // runs.
        a.choose(a.page->queryEntries(), 7);
        QCOMPARE(fresh->status, 7);
        a.page->slotSaveQc();
        QVERIFY(!a.working->getQC2(7, 6));
        // A stored query's change cannot be written without a connection:
        // failure, said so, and the mark stays.
        a.page->selectQcItem(0);
        a.choose(a.page->queryEntries(), 4);
        QC_record *work = a.working->getQC2(7, 2);
        QVERIFY(work && work->changed);
        // The failed save opens a message box, so its answer has to be waiting before saveChange()
        // is called.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!a.page->saveChange(false));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY(work->changed);
        QCOMPARE(a.p.record->getQC2(7, 2)->status, 0);
    }

    void doneWithUnsavedChanges()
    {
        ApprovePage a;
        a.query(7, 2, 0);
        a.show(true);
        a.choose(a.page->queryEntries(), 5);
        QSignalSpy done(a.page.get(), &ApproveForm::DoneButtonClicked);
        // Discard in list mode: closed at once, the change stays in the
        // working copy and nothing is written.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        a.page->slotDone();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("There are unsaved changes to current query.")));
        QCOMPARE(done.count(), 1);
        QVERIFY(a.working->getQC2(7, 2)->changed);
        // Save without a connection fails, says why, and the page stays.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        // Two dialogs open in turn, the question and then the error message, so an answer is
        // queued for each.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        a.page->slotDone();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(done.count(), 1);
        // A DDE work mode ends the page at once.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        // The mode change alone asks about the unsaved query and ends the page, with no call to
        // slotDone(). Nothing left pending shows that the question was really asked.
        a.page->setWorkMode(EDC_WORK_DDE);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(done.count(), 2);
    }

    void textsAreLimited()
    {
        ApprovePage a;
        a.query(7, 2, 0);
        a.show(true);
        a.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(a.page.get()));
        const int beeps = beepCount();
        // The bar separates the fields of a record line, so it must not get into a text: it is
        // dropped with one beep and the "a" stays.
        QTest::keyClicks(a.page->noteVal, QStringLiteral("a|"));
        QCOMPARE(a.page->noteVal->toPlainText(), QStringLiteral("a"));
        QCOMPARE(beepCount(), beeps + 1);
        // The limit also holds for text set by code: of 600 characters 500 remain, and the working
        // copy gets the shortened text without a save.
        a.page->detailVal->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(a.page->detailVal->toPlainText().size(), 500);
        QCOMPARE(a.working->getQC2(7, 2)->query.size(), 500);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
OST_TEST(TestApproveForm)
#include "tst_approveform.moc"
