/*
 * Drives the dialog that takes a reason for a changed data value, and checks what it shows and
 * what it writes to the record. Each test builds its own page, may seed reasons or queries, calls
 * setFieldWidget to load the form, then saves, reverts or cancels. Two records matter throughout:
 * the stored one supplies the old value and reason, while its working copy receives what the form
 * saves. Results are read back from that copy, from the form's signals and from getReasonMode,
 * which gives 2 after a save, 1 after a revert to the old value and 0 after a cancel.
 */
#include "EntryGuiFixture.h"
#include "OstTest.h"

#include "editcheck/gui/LutForm.h"
#include "entry/gui/VXlineWidget.h"
#include "model/LutMap.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "util/Beep.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

using entrygui::Page;

namespace {
// A page of one string field at position 10 (description "Dose <mg> & route")
// whose record holds "a"; the user has typed "b". The record has a working
// copy, and the user's one role has the given reason rights.
struct ReasonPage : Page
{
    // Owned here, while the stored record is merely pointed at it through setNewRecPtr.
    std::unique_ptr<Record> copy;
    FieldWidget *w = nullptr;

    // Right 4 in the list is the one that allows approval, so the default user may approve and
    // "1,2,3" may not.
    explicit ReasonPage(const char *reasonRights = "1,2,3,4", EDC_Work mode = EDC_WORK_MODIFY)
    {
        Field *f = field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        f->setDesc(QStringLiteral("Dose <mg> & route"));
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>%1</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-31</OSTTABS>"
            "<TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(QLatin1String(reasonRights));
        s.setRights(xml.toUtf8());
        open({ QString(), QString(), QString(), QStringLiteral("a") }, 2, mode);
        // Parsed from the stored record's own text, so both start equal yet are separate objects:
        // a reason added to one does not appear in the other.
        copy = std::make_unique<Record>(LocalLine::ofFile(record->getRecordString() + QLatin1Char('|')));
        record->setNewRecPtr(copy.get());
        w = at(0);
        w->line_widget->setText(QStringLiteral("b"));
    }
    // The copy dies with this struct's members, before the base Page and its record, so the record
    // must let go of the pointer first or it would be left dangling.
    ~ReasonPage() { record->setNewRecPtr(nullptr); }

    // Adds a reason at position 10 to either record and returns what getRSN then finds there, so
    // callers hold the object the record itself reports. Pass the stored record for an old reason,
    // the working copy for one given since.
    RSN_record *reason(Record *r, const QString &text, int status)
    {
        auto *rsn = new RSN_record(10u);
        rsn->setKeys(1001, 1, 1);
        rsn->setText(text);
        rsn->status = status;
        rsn->created = rsn->modified = QStringLiteral("monitor 24/01/02 10:00:00");
        r->addRSN(rsn);
        return r->getRSN(10, true);
    }
    // Loads a two-row lookup table into the study, with SRC and TRANS as keys and the reason texts
    // as values. Call it before the exec that should offer the lookup button.
    void reasonTable()
    {
        auto *t = new LutData(QStringLiteral("REASON"));
        QByteArray text = "#N:Code|Reason\nSRC|Confirmed against the source\nTRANS|Transcription error\n";
        QTextStream in(&text);
        t->load(in);
        s.study.lutMap.addLutData(t);
    }
};

// Keeps the box's order, so a comparison checks the position of each entry as well as its text.
QStringList items(const QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}
} // namespace

// The reason for a data value.
class ReasonFormTest : public QObject
{
    Q_OBJECT
private slots:
    void rowsShownByWhatTheFieldHolds()
    {
        ReasonPage p;
        ReasonForm &f = p.reasons;
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        QCOMPARE(f.fieldLbl->text(), QStringLiteral("Dose <mg> & route"));
        // As rich text the "<mg>" in the description would be taken for a tag and vanish from the
        // label.
        QCOMPARE(f.fieldLbl->textFormat(), Qt::PlainText);
        QCOMPARE(f.oldValue->text(), QStringLiteral("a"));
        QCOMPARE(f.newValue->text(), QStringLiteral("b"));
        QVERIFY(f.oldReason->isHidden() && f.userLbl->isHidden() && f.lastReason->isHidden());
        QVERIFY(f.revertLastBtn->isHidden());
        QCOMPARE(f.sizeHint(), QSize(460, 420));
        QVERIFY(!f.saveBtn->isEnabled());

        // A stored reason and who gave it; a different one given since.
        p.reason(p.record.get(), QStringLiteral("<i>typo</i>"), 1);
        p.reason(p.copy.get(), QStringLiteral("second look"), 3);
        // The form is loaded again because the reasons were added after the first call.
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        QVERIFY(!f.oldReason->isHidden() && !f.userLbl->isHidden());
        // Getting the tags back intact shows the reason was set as plain text; parsed as HTML it
        // would read just "typo".
        QCOMPARE(f.oldReason->toPlainText(), QStringLiteral("<i>typo</i>"));
        QVERIFY(f.userLbl->text().startsWith(QStringLiteral("monitor ")));
        QVERIFY(!f.lastReason->isHidden() && !f.revertLastBtn->isHidden());
        QCOMPARE(f.lastReason->toPlainText(), QStringLiteral("second look"));
        QVERIFY(f.revertLastBtn->isEnabled()); // the new value differs from the last
        // Showing the old and the last reason makes the form 140 pixels taller than the 420 of the
        // bare case.
        QCOMPARE(f.sizeHint(), QSize(460, 560));
        // In view mode nothing can be reverted.
        p.w->setViewMode(true);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        QVERIFY(!f.revertOldBtn->isEnabled() && !f.revertLastBtn->isEnabled());
        // The window's close button does nothing.
        QVERIFY(!f.close());
    }

    // The index is the row picked in the status box and the status is what must be saved: row 0
    // gives 3, row 1 gives 1 and row 2 gives 2. Without right 4 the box holds row 0 alone.
    void statusByRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("status");
        QTest::newRow("no approve right") << "1,2,3" << 0 << 3;
        QTest::newRow("approved") << "1,2,3,4" << 1 << 1;
        QTest::newRow("pending chosen") << "1,2,3,4" << 0 << 3;
        QTest::newRow("rejected chosen") << "1,2,3,4" << 2 << 2;
    }
    void statusByRight()
    {
        QFETCH(QString, rights);
        QFETCH(int, index);
        // The temporary byte array lives until the constructor returns, by which time the text has
        // been copied into the rights XML.
        ReasonPage p(rights.toLatin1().constData());
        ReasonForm &f = p.reasons;
        QSignalSpy changed(&f, &ReasonForm::ReasonChanged);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        const bool approve = rights.contains(QLatin1Char('4'));
        QCOMPARE(
            items(f.sBox), approve ? QStringList({ "Pending", "Approved", "Rejected" }) : QStringList({ "Pending" }));
        QCOMPARE(f.sBox->currentIndex(), approve ? 1 : 0);
        QCOMPARE(f.sBox->isEnabled(), approve);
        // Set after loading, since loading preselects Approved for an approver; the "pending
        // chosen" row shows that the user's pick wins over that default.
        f.sBox->setCurrentIndex(index);
        f.newReason->setPlainText(QStringLiteral("  checked   with | site  "));
        QVERIFY(f.saveBtn->isEnabled());
        f.saveBtn->click();
        QCOMPARE(f.getReasonMode(), 2);
        // Read from the working copy, which is where saving puts the reason.
        RSN_record *r = p.copy->getRSN(10, true);
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("checked with ? site")); // simplified, no bar
        QTEST(r->status, "status");
        QVERIFY(r->changed && r->added);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p.w->last_value, QStringLiteral("b"));
    }

    // On the edit-check road the text earns no approval of its own.
    void editCheckReasons_data()
    {
        // The stored column decides whether the field already has an approved reason, and the text
        // is what the edit check supplies. Right 9 or right 4 leads to status 1; with neither, the
        // result is 3 whether or not a reason was stored.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::newRow("prefix, no right") << "1,2,3" << true << "Set by edit check AGE" << 3;
        QTest::newRow("prefix, no right, new") << "1,2,3" << false << "Set by edit check AGE" << 3;
        QTest::newRow("edit-check right") << "1,2,3,9" << true << "Set by edit check AGE" << 1;
        QTest::newRow("other text, edit-check right") << "1,2,3,9" << true << "derived" << 1;
        QTest::newRow("stored, approve right") << "1,2,3,4" << true << "derived" << 1;
        QTest::newRow("new, user's approve right") << "1,2,3,4" << false << "derived" << 1;
    }
    void editCheckReasons()
    {
        QFETCH(QString, rights);
        QFETCH(bool, stored);
        QFETCH(QString, text);
        ReasonPage p(rights.toLatin1().constData());
        if (stored)
            p.reason(p.record.get(), QStringLiteral("old"), 1);
        // A separate form made from the study alone. No button is clicked and no dialog runs:
        // ecAddReason itself writes the reason, using the text handed to setEcOptions beforehand.
        ReasonForm f(&p.s.study);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.setEcOptions(text);
        p.w->ec_reason_added = true;
        QVERIFY(f.ecAddReason());
        QCOMPARE(f.getReasonText(), text);
        RSN_record *r = p.copy->getRSN(10, true);
        QVERIFY(r);
        QTEST(r->status, "status");
    }

    void reasonTableAndKeys()
    {
        ReasonPage p;
        ReasonForm &f = p.reasons;
        // Without the table's rows there is no lookup button.
        ModalSeam::setNextAnswer("ReasonForm", ReasonForm::SeamCancel);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.exec();
        QVERIFY(f.reasonBtn->isHidden());
        p.reasonTable();
        ModalSeam::setNextAnswer("ReasonForm", ReasonForm::SeamCancel);
        // The form is not loaded again, so this run alone must notice the new table and show the
        // button.
        f.exec();
        QVERIFY(!f.reasonBtn->isHidden());
        QCOMPARE(f.getReasonMode(), 0);
        // A typed key becomes the row's value; Return moves to OK.
        f.show();
        f.newReason->setFocus();
        QTest::keyClicks(f.newReason, QStringLiteral("TRANS"));
        QTest::keyClick(f.newReason, Qt::Key_Return);
        QCOMPARE(f.getReasonText(), QStringLiteral("Transcription error"));
        // No widget has the focus when the platform does not activate the window, so the focus is
        // checked only where there is one.
        if (QApplication::focusWidget())
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.saveBtn));
        // The picked value's key is the reason's code.
        ModalSeam::setNextAnswer("LutForm", 1);
        f.reasonBtn->click();
        QCOMPARE(f.getReasonText(), QStringLiteral("Confirmed against the source"));
        f.saveBtn->click();
        // The box shows the table's value, but the key behind it is saved as the code.
        QCOMPARE(p.copy->getRSN(10, true)->code, QStringLiteral("SRC"));
        f.hide();
    }

    void typedLimits()
    {
        ReasonPage p;
        ReasonForm &f = p.reasons;
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.show();
        f.newReason->setFocus();
        // Beeps are counted from here, so any made earlier do not matter.
        const int beeps = beepCount();
        // A typed bar is dropped with a beep, unlike one set as a whole text, which stays until
        // saving turns it into a question mark.
        QTest::keyClicks(f.newReason, QStringLiteral("a|b"));
        QCOMPARE(f.newReason->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(beepCount(), beeps + 1);
        // The 501st character is refused; a longer text is cut to 500
        // without splitting a character.
        f.newReason->setPlainText(QString(500, QLatin1Char('x')));
        f.newReason->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.newReason, QStringLiteral("y"));
        QCOMPARE(f.newReason->toPlainText().size(), 500);
        QCOMPARE(beepCount(), beeps + 2);
        // The four-byte UTF-8 character takes two UTF-16 units, the 500th and 501st. Cutting at
        // 500 would leave half of it, so the whole character goes and 499 remain.
        f.newReason->setPlainText(QString(499, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "zz");
        QCOMPARE(f.newReason->toPlainText(), QString(499, QLatin1Char('x')));
        f.hide();
    }

    void anUnchangedReasonKeepsItsStamps()
    {
        ReasonPage p;
        p.reason(p.record.get(), QStringLiteral("same"), 1);
        RSN_record *working = p.reason(p.copy.get(), QStringLiteral("same"), 1);
        // A marker no real stamp would equal, so any rewrite of the stamp shows. The pointer is
        // read again after both saves, which relies on the form editing this reason in place.
        working->modified = QStringLiteral("kept");
        ReasonForm &f = p.reasons;
        QSignalSpy changed(&f, &ReasonForm::ReasonChanged);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.newReason->setPlainText(QStringLiteral("same"));
        f.saveBtn->click();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(working->modified, QStringLiteral("kept"));
        // Another text changes it.
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.newReason->setPlainText(QStringLiteral("other"));
        f.saveBtn->click();
        QCOMPARE(changed.count(), 1);
        QVERIFY(working->modified != QStringLiteral("kept"));
        QVERIFY(working->changed);
    }

    void revertToOldUndoesResolutionsByReason()
    {
        ReasonPage p;
        p.reason(p.copy.get(), QStringLiteral("given"), 3);
        // Adds a query to the working copy with a saved status of 1, the value a revert can put
        // back.
        const auto query = [&](int problem, int status, int method) {
            auto *q = new QC_record(10u);
            q->setKeys(1001, 1, 1);
            q->problem = problem;
            q->status = status;
            q->resolveMethod = method;
            q->savedStatus = 1;
            q->created = QStringLiteral("monitor 24/01/01 09:00:00");
            p.copy->addQC(q);
        };
        query(2, 0, 2); // pending since the reason resolved it
        query(3, 5, 3); // resolved by the changed value
        query(4, 1, 0); // untouched
        ReasonForm &f = p.reasons;
        QSignalSpy deleted(&f, &ReasonForm::ReasonDeleted);
        QSignalSpy reverted(&f, &ReasonForm::ValueReverted);
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        f.revertOldBtn->click();
        QCOMPARE(f.getReasonMode(), 1);
        QCOMPARE(deleted.count(), 1);
        // The signal carries the three record keys set by the helper, then the field's position.
        QCOMPARE(deleted.first(), (QList<QVariant> { qint64(1001), 1, 1, 10 }));
        QCOMPARE(reverted.count(), 1);
        QVERIFY(!p.copy->getRSN(10, true));
        QCOMPARE(p.w->fieldValueToSave(), QStringLiteral("a"));
        QVERIFY(p.w->value_reverted);
        QStringList left;
        for (QC_record *q : p.copy->getQcList(10))
            left << QStringLiteral("%1:%2:%3").arg(q->problem).arg(q->status).arg(q->resolveMethod);
        // Sorted so that the check does not depend on the order of the record's list.
        left.sort();
        // Problem 2 goes from 2:0:2 to 2:1:0, regaining its saved status and losing its method.
        // Problem 3 is no longer listed, and problem 4 stays as it was.
        QCOMPARE(left, QStringList({ "2:1:0", "4:1:0" }));
        // Escape after a revert reads as a cancel.
        p.w->line_widget->setText(QStringLiteral("c"));
        f.setFieldWidget(p.w, p.record.get(), EDC_WORK_MODIFY, 2);
        // Queued before exec because exec blocks; the key is sent once the dialog's event loop
        // runs.
        QTimer::singleShot(0, [&] { QTest::keyClick(&f, Qt::Key_Escape); });
        f.exec();
        // Mode 1 from the earlier revert must not survive into this run.
        QCOMPARE(f.getReasonMode(), 0);
    }
};
OST_TEST(ReasonFormTest)

#include "tst_reasonform.moc"
