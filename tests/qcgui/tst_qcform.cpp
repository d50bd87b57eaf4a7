/*
 * Drives the query dialog QcForm without a user and compares the query it emits with the one
 * stored before. A typical test builds a QcPage, puts queries into the stored record or its
 * working copy, binds the dialog to a field and mode, changes widgets, status or edit check
 * options, and calls slotOk(). Stored queries have to be in place before bind(), and the answer to
 * a question has to be queued in ModalSeam before the call that opens it. The test clock is shared
 * state, which QcPage resets when it is destroyed.
 */
#include "OstTest.h"

#include "../entrygui/EntryGuiFixture.h"
#include "../qc/QcFixture.h"

#include "editcheck/EcHandler.h"
#include "qc/gui/QcForm.h"
#include "util/Beep.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// A final page of two number fields: position 7 with the legal range 1~10,
// 8 without one; a working copy that takes every query the dialog emits.
struct QcPage
{
    // Members are destroyed in reverse order, so the dialog goes before the working copy, and both
    // go before the page whose study the dialog was given.
    entrygui::Page p;
    std::unique_ptr<Record> working;
    std::unique_ptr<QcForm> dlg;
    QList<QC_record *> emitted;

    // The value of field 7 decides which problem the dialog proposes: "5" lies within 1~10, "50"
    // does not, and an empty string leaves the field blank.
    explicit QcPage(const QString &value7 = QStringLiteral("5"), bool userCodes = false)
    {
        qcfixture::grant(p.s.study, true);
        if (userCodes)
            p.s.study.qcProbMap.insertUserCode(40, QStringLiteral("Late"), QC_AUTORESOLVE_NO, 0);
        Field *ranged = p.field(Field::TYPE_NUMBER, 7, { QRect(10, 10, 40, 22) }, QString(), 2);
        ranged->legal = QStringLiteral("1~10");
        ranged->desc = QStringLiteral("Weight");
        p.field(Field::TYPE_NUMBER, 8, { QRect(10, 40, 40, 22) }, QString(), 2);
        p.open({ value7, QString() });
        // Joins the stored fields into one line with a bar after each, so a and b become "a|b|".
        // The copy is taken here, so a query that saved() adds later is in the stored record but
        // not in this one.
        working
            = std::make_unique<Record>(LocalLine::ofFile(p.record->fields.join(QLatin1Char('|')) + QLatin1Char('|')));
        p.record->setNewRecPtr(working.get());
        dlg = std::make_unique<QcForm>(&p.s.study);
        dlg->setWorkModeLevel(EDC_WORK_MODIFY, 1);
        // The lambda holds this, so a QcPage has to stay where it was built. The unique_ptr
        // members rule out a copy, and the declared destructor suppresses the implicit move.
        QObject::connect(dlg.get(), &QcForm::NewQuery, [this](QC_record *q) {
            emitted.append(q);
            working->addQC(q);
        });
    }
    ~QcPage() { VXdateTime::setClockForTests(QDateTime()); }

    // A saved query of field 7 as the stored record holds it.
    QC_record *saved(int code, int status)
    {
        QC_record *q = qcfixture::query(7, code, status);
        q->name = QStringLiteral("Weight");
        q->value = QStringLiteral("5");
        // A resolved status such as 3 gets a fixed stamp, which ok() can find again when the
        // dialog has to keep it.
        if (q->isResolved(false))
            q->resolved = QStringLiteral("mo 26/04/03 09:00:00");
        // The record keeps this very pointer, so a test may still set the note, reply or usage on
        // the result before bind(), and the dialog works with it.
        p.record->addQC(q);
        return q;
    }
    // Returns what setEditProb() says: false when an edit names a code without a query, or an add
    // names one already in use. Code 0 leaves the choice to the dialog.
    bool bind(QcMode mode, int code, int position = 7)
    {
        dlg->setFieldWidget(p.canvas.findFieldWidget(position), p.record.get(), mode);
        return dlg->setEditProb(code);
    }
    void choose(int menuCode)
    {
        // Finds the entry by the menu code in its data and calls the slot directly, whether or not
        // the entry is enabled. A code that no entry carries changes nothing.
        for (QAction *a : dlg->statusEntries()) {
            if (a->data().toInt() == menuCode)
                dlg->slotStatusChanged(a);
        }
    }
};

// A role that may add queries but not change a final page's data.
void noDataChange(Study &study)
{
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
        "<NAME>Clerk</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
        "<DATA>1</DATA><QC>1</QC><REASON>1</REASON><GETLEVELS>0-7</GETLEVELS>"
        "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-25</OSTTABS></PERMREC></VESSARO>");
    // The study holds its permissions by plain pointer, so the old object is deleted before the
    // new one takes its place.
    delete study.userPerm;
    study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
    QString error;
    study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
}

} // namespace

// Each test builds its own QcPage, so queries and widgets do not pass from one to the next.
// Answers queued in ModalSeam are shared, so a test that queues one has to use it up.
class TestQcForm : public QObject
{
    Q_OBJECT

private slots:
    // Mode 0 adds, 1 edits and 3 deletes. The columns after the note are what the emitted query
    // must hold. Menu codes 101 and 102 are not statuses: both end as status 1.
    void ok_data()
    {
        QTest::addColumn<int>("mode");
        // -1: no saved query; -2: a query only the working copy holds.
        QTest::addColumn<int>("stored");
        // 0 keeps the checked entry; else the menu code chosen.
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("changed");
        // "saved", "now" or "" for the created and resolved stamps.
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("revised");

        // OK emits the query even when nothing was touched; changed stays false to tell it from a
        // real edit.
        QTest::newRow("status 6 unchanged") << 1 << 6 << 0 << "" << 6 << false << "saved"
                                            << "" << false;
        // A note alone counts as a change but does not move the query from status 6 back to 1.
        QTest::newRow("status 6, note only") << 1 << 6 << 0 << "see lab" << 6 << true << "saved"
                                             << "" << false;
        // Entry 102 reopens the same query: status 1, created stamp kept, resolved stamp emptied,
        // revised set. Entry 101 in the next row also gives status 1, but starts over with a new
        // created stamp and no revised flag.
        QTest::newRow("resolved, revised") << 1 << 3 << 102 << "" << 1 << true << "saved"
                                           << "" << true;
        QTest::newRow("resolved, new") << 1 << 3 << 101 << "" << 1 << true << "now"
                                       << "" << false;
        QTest::newRow("resolved, note kept resolved") << 1 << 3 << 0 << "see lab" << 3 << true << "saved"
                                                      << "saved" << false;
        // Status 4 counts as resolved, so going there from 0 sets the resolved stamp.
        QTest::newRow("pending to irrelevant") << 1 << 0 << 4 << "" << 4 << true << "saved"
                                               << "now" << false;
        QTest::newRow("delete saved") << 3 << 1 << 0 << "" << 7 << true << "saved"
                                      << "" << false;
        // A query that was never stored also gets status 7, but its changed flag, set to true in
        // ok(), has to come back false.
        QTest::newRow("delete unsaved") << 3 << -2 << 0 << "" << 7 << false << "now"
                                        << "" << false;
        // With no earlier query there is nothing to revise, so 102 acts as a plain new query.
        QTest::newRow("add, revised stores new") << 0 << -1 << 102 << "" << 1 << true << "now"
                                                 << "" << false;
        QTest::newRow("add, resolved NA") << 0 << -1 << 3 << "" << 3 << true << "now"
                                          << "now" << false;
    }

    void ok()
    {
        QFETCH(int, mode);
        QFETCH(int, stored);
        QFETCH(int, menu);
        QFETCH(QString, note);
        QFETCH(int, status);
        QFETCH(bool, changed);
        QFETCH(QString, created);
        QFETCH(QString, resolved);
        QFETCH(bool, revised);
        QcPage r;
        QC_record *s = nullptr;
        // Status 0 is a real stored status, hence the test for >= 0. With -1 neither branch runs
        // and s stays null.
        if (stored >= 0) {
            s = r.saved(6, stored);
            // The reply is there to be lost: entries 101 and 102 must empty it, and the other
            // edits must keep it.
            s->reply = QStringLiteral("mo 26/04/04 09:00:00 done");
        } else if (stored == -2) {
            QC_record *w = qcfixture::query(7, 6, 1);
            w->changed = true;
            r.working->addQC(w);
        }
        // An add names code 6; edit and delete pass 0 and have to land on the one query there is.
        QVERIFY(r.bind(QcMode(mode), mode == 0 ? 6 : 0));
        if (menu)
            r.choose(menu);
        if (!note.isEmpty())
            r.dlg->noteVal->setPlainText(note);
        // Deleting opens a question, so the answer 1, for yes, has to be waiting when slotOk()
        // runs.
        if (mode == QC_MODE_DELETE)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        r.dlg->slotOk();
        // An answer left over would mean that the question never came.
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(r.emitted.size(), 1);
        QC_record *q = r.emitted.first();
        QCOMPARE(q->status, status);
        QCOMPARE(q->changed, changed);
        QCOMPARE(q->revised, revised);
        QCOMPARE(q->problem, 6);
        // Turns a table word into the expected stamp: "now" gives the test's time, "" an empty
        // string and "saved" the stamp passed in. For the row "resolved, new" the created stamp
        // must thus be now, although s has one of its own.
        const auto stamp = [s](const QString &kind, const QString &savedStamp) {
            return kind == QLatin1String("now") ? qcfixture::now() : kind.isEmpty() ? QString() : savedStamp;
        };
        QCOMPARE(q->created, stamp(created, s ? s->created : QString()));
        if (mode != 3)
            QCOMPARE(q->resolved, stamp(resolved, s ? s->resolved : QString()));
        if (changed && mode != 3)
            QCOMPARE(q->modified, qcfixture::now());
        if (s && mode == 1)
            QCOMPARE(q->reply, menu == 101 || menu == 102 ? QString() : s->reply);
        if (mode == 0) {
            // A new query takes its name from the field's description and its pid from the page.
            QVERIFY(q->added);
            QCOMPARE(q->name, QStringLiteral("Weight"));
            QCOMPARE(q->pid, 1001LL);
        }
        // The stored query itself is never changed by the dialog.
        if (s)
            QCOMPARE(s->status, stored);
    }

    // The first OK is answered with no: it must emit nothing and leave the dialog bound, so that
    // the second OK, answered with yes, can still delete.
    void deleteAsksOnce()
    {
        QcPage r;
        r.saved(2, 1);
        QVERIFY(r.bind(QC_MODE_DELETE, 2));
        QCOMPARE(r.dlg->windowTitle(), QStringLiteral("Ostrella - Delete Query"));
        QCOMPARE(r.dlg->statusBox->text(), QStringLiteral("Pending delete"));
        QVERIFY(!r.dlg->queryVal->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        r.dlg->slotOk();
        QVERIFY(r.emitted.isEmpty());
        QCOMPARE(ModalSeam::lastText().contains(QStringLiteral("delete field query")), true);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        r.dlg->slotOk();
        QCOMPARE(r.emitted.size(), 1);
        QCOMPARE(r.emitted.first()->status, 7);
        QVERIFY(r.emitted.first()->changed);
    }

    // Field 7 has the range 1~10: an empty value gives problem 1, 50 is out of range and gives 2,
    // 5 is legal and gives 6. Once the study has its own code 40, a legal value gives 1 instead.
    void defaultProblemOnAdd_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("userCodes");
        QTest::addColumn<int>("code");
        QTest::newRow("empty: missing") << "" << false << 1;
        QTest::newRow("illegal: illegal") << "50" << false << 2;
        QTest::newRow("legal: other") << "5" << false << 6;
        QTest::newRow("legal, study codes: first enabled") << "5" << true << 1;
    }

    void defaultProblemOnAdd()
    {
        QFETCH(QString, value);
        QFETCH(bool, userCodes);
        QFETCH(int, code);
        QcPage r(value, userCodes);
        QVERIFY(r.bind(QC_MODE_ADD, 0));
        QCOMPARE(r.dlg->getEditProb(), code);
        QVERIFY(r.dlg->problemBox->isEnabled());
        QCOMPARE(r.dlg->windowTitle(), QStringLiteral("Ostrella - Add Query"));
        QCOMPARE(r.dlg->statusBox->text(), QStringLiteral("New query"));
    }

    void addOffersOnlyFreeCodes()
    {
        // The braces are needed: with parentheses this line would declare a function named r.
        QcPage r { QString() };
        r.saved(1, 1);
        r.saved(2, 1);
        // The working copy overrules the stored record: query 6 is saved with status 1, but its
        // status 7 in the copy frees the code.
        QC_record *gone = qcfixture::query(7, 6, 7);
        r.working->addQC(gone);
        // A value unlike the field's shows which of the two the dialog displays.
        r.saved(6, 1)->value = QStringLiteral("old");
        // Code 1 is taken, so asking for it fails. With 0 the empty field would suggest 1, but the
        // choice has to move on to 6.
        QVERIFY(!r.bind(QC_MODE_ADD, 1));
        QVERIFY(r.bind(QC_MODE_ADD, 0));
        // Codes with queries stay visible but greyed; the one pending
        // deletion is free again and shows the field's value.
        QCOMPARE(r.dlg->getEditProb(), 6);
        QCOMPARE(r.dlg->valueVal->text(), QString());
        // The same request for 22 fails while the record is not new and succeeds once isNew is
        // set.
        QVERIFY(!r.bind(QC_MODE_ADD, 22));
        r.p.record->isNew = true;
        QVERIFY(r.bind(QC_MODE_ADD, 22));
        QCOMPARE(r.dlg->getEditProb(), 22);
    }

    void editShowsTheQuery()
    {
        QcPage r;
        QC_record *s = r.saved(6, 6);
        r.saved(2, 1);
        s->usage = 0;
        s->note = QStringLiteral("a note");
        QVERIFY(r.bind(QC_MODE_EDIT, 0));
        // Sorted 1..6: code 2 comes first.
        QCOMPARE(r.dlg->getEditProb(), 2);
        QVERIFY(r.bind(QC_MODE_EDIT, 6));
        // The box lists both saved queries, but an edit cannot move to another problem through it.
        QVERIFY(!r.dlg->problemBox->isEnabled());
        QCOMPARE(r.dlg->problemBox->count(), 2);
        QCOMPARE(r.dlg->useBox->currentIndex(), 0);
        QCOMPARE(r.dlg->noteVal->toPlainText(), QStringLiteral("a note"));
        QCOMPARE(r.dlg->statusBox->text(), QStringLiteral("Outstanding (New, in report and sent)"));
        // Entries are taken by position, so a new order in the menu breaks these checks: status 6
        // checks the third entry.
        QVERIFY(r.dlg->statusEntries()[2]->isChecked());
        QVERIFY(!r.dlg->statusEntries()[0]->isEnabled());
        QVERIFY(r.dlg->keyLbl->text().contains(QStringLiteral("<b>Patient:</b> 1001")));
        QVERIFY(!r.bind(QC_MODE_EDIT, 3));
    }

    void pendingWhenPageIsFixed()
    {
        QcPage r;
        // The role changes under a dialog that is already built, so the dialog has to follow the
        // permissions in force at bind().
        noDataChange(r.p.s.study);
        QVERIFY(r.bind(QC_MODE_ADD, 0));
        QCOMPARE(r.dlg->statusBox->text(), QStringLiteral("Pending"));
        QVERIFY(!r.dlg->statusEntries()[4]->isEnabled());
        r.dlg->slotOk();
        QCOMPARE(r.emitted.size(), 1);
        QCOMPARE(r.emitted.first()->status, 0);
        QCOMPARE(r.emitted.first()->resolved, QString());
    }

    void textsAndLimits()
    {
        QcPage r;
        QVERIFY(r.bind(QC_MODE_ADD, 0));
        r.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.dlg.get()));
        // The test compares differences, since the counter may not start at 0. The typed bar gives
        // one beep, the cut from 600 to 500 characters a second, and the refused y a third.
        const int beeps = beepCount();
        QTest::keyClicks(r.dlg->noteVal, QStringLiteral("a|b"));
        QCOMPARE(r.dlg->noteVal->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(beepCount(), beeps + 1);
        r.dlg->queryVal->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(r.dlg->queryVal->toPlainText().size(), 500);
        // The cursor has to end up within the shortened text.
        QVERIFY(r.dlg->queryVal->textCursor().position() <= 500);
        QTest::keyClicks(r.dlg->queryVal, QStringLiteral("y"));
        QCOMPARE(r.dlg->queryVal->toPlainText().size(), 500);
        QCOMPARE(beepCount(), beeps + 3);
        // A bar that still arrives (an edit check's text) is stored as "?".
        r.dlg->setEcOptions(0, QStringLiteral("a | b\n c"), 1, 1, QStringLiteral("n|"));
        r.dlg->slotOk();
        // The bar becomes "?", and the line break with the blank after it becomes a single blank.
        // A bar left in the text would read as a field separator in a stored line.
        QCOMPARE(r.emitted.first()->query, QStringLiteral("a ? b c"));
        QCOMPARE(r.emitted.first()->note, QStringLiteral("n?"));
    }

    void editCheckOptions()
    {
        // Status 3, problem 2 and a note on an outstanding query 2.
        {
            QcPage r;
            QC_record *s = r.saved(2, 1);
            s->reply = QStringLiteral("mo 26/04/04 09:00:00 earlier");
            QVERIFY(r.bind(QC_MODE_EDIT, 2));
            // Pairs of an option code and its text, ended by code -1. Here 0 carries the status,
            // 14 the problem and 17 the note. Numbers arrive as text, so "3" has to become status
            // 3.
            const qcedit_data options[] = { { 0, "3" }, { 14, "2" }, { 17, "use the lab value" }, { -1, nullptr } };
            r.dlg->setEcOptions(options);
            r.dlg->slotOk();
            // value(0) gives a null pointer for an empty list, so a query that was not emitted
            // fails the next check instead of an index assertion.
            QC_record *q = r.emitted.value(0);
            QVERIFY(q);
            QCOMPARE(q->status, 3);
            QCOMPARE(q->note, QStringLiteral("use the lab value"));
            // No option gives a query text, so it comes out empty, whereas a reply that is not
            // given stays as it was.
            QCOMPARE(q->query, QString());
            QCOMPARE(q->reply, s->reply);
            QCOMPARE(q->resolved, qcfixture::now());
            QCOMPARE(q->modified, qcfixture::now());
        }
        // A reply framed by bars, stamped when built.
        {
            QcPage r;
            r.saved(2, 1);
            QVERIFY(r.bind(QC_MODE_EDIT, 2));
            // Option 11 is the reply. Both bars turn into "?" and the stamp goes in front, so
            // "|x|" is emitted as the stamp, a blank and "?x?".
            const qcedit_data options[] = { { 11, "|x|" }, { -1, nullptr } };
            r.dlg->setEcOptions(options);
            r.dlg->slotOk();
            QCOMPARE(r.emitted.value(0)->reply, qcfixture::now() + QStringLiteral(" ?x?"));
        }
        // Codes the dialog does not take only empty the texts.
        {
            QcPage r;
            QC_record *s = r.saved(2, 1);
            r.saved(6, 1);
            QVERIFY(r.bind(QC_MODE_EDIT, 6));
            // The box is moved to the other saved query directly; after the options the dialog
            // must still be editing 6.
            r.dlg->problemBox->setProbCode(2);
            const qcedit_data options[] = { { 12, "x" }, { 18, "y" }, { -1, nullptr } };
            r.dlg->setEcOptions(options);
            QCOMPARE(r.dlg->getEditProb(), 6);
            QCOMPARE(r.dlg->queryVal->toPlainText(), QString());
            r.dlg->slotOk();
            QCOMPARE(r.emitted.value(0)->status, 1);
            QCOMPARE(r.emitted.value(0)->query, QString());
            // s is query 2, which the box pointed to for a while; its text must not be emptied
            // along with that of 6.
            QCOMPARE(s->query, QStringLiteral("Please check"));
        }
        // Status 7: a silent deletion asks nothing.
        {
            QcPage r;
            r.saved(2, 1);
            QVERIFY(r.bind(QC_MODE_EDIT, 2));
            // Status 7 turns the edit into a deletion and locks the status button. No answer is
            // queued, as ecDeleteQc() must not ask the way slotOk() does.
            const qcedit_data options[] = { { 0, "7" }, { -1, nullptr } };
            r.dlg->setEcOptions(options);
            QCOMPARE(r.dlg->currentMode(), QC_MODE_DELETE);
            QVERIFY(!r.dlg->statusBtn->isEnabled());
            r.dlg->ecDeleteQc();
            QCOMPARE(ModalSeam::lastDialog(), QString());
            QCOMPARE(r.emitted.value(0)->status, 7);
        }
        // "vxaddqc": a used code refuses; a free one fixes the box.
        {
            QcPage r;
            r.saved(2, 1);
            QVERIFY(!r.bind(QC_MODE_ADD, 2));
            QVERIFY(r.bind(QC_MODE_ADD, 3));
            r.dlg->setEcOptions(3, QStringLiteral("Check"), 2, 1, QString());
            QCOMPARE(r.dlg->getEditProb(), 3);
            // With the code given by the edit check the box is locked, while on a plain add it is
            // enabled.
            QVERIFY(!r.dlg->problemBox->isEnabled());
            QCOMPARE(r.dlg->useBox->currentIndex(), 1);
            QCOMPARE(r.dlg->typeBox->currentIndex(), 0);
        }
    }
};

// The class has Q_OBJECT inside a .cpp, so moc's output has to be included after it.
OST_TEST(TestQcForm)
#include "tst_qcform.moc"
