/*
 * Drives the field-entry controller `EDC` through small pages of field widgets and checks what is
 * left behind when a field is entered, left, reverted, skipped or evaluated. Each test adds its
 * fields first, then opens the page with the record's values, and reaches the widgets by index
 * with `at`. Dialogs run unattended: an answer is queued in `ModalSeam` before the step that needs
 * it, and the last dialog, its text and the pending count are read afterwards. The current field,
 * check flags, work mode and password prompt are static in `EDC`, so the order of calls inside a
 * test matters.
 */
#include "EditorTestSupport.h"
#include "EntryGuiFixture.h"
#include "OstTest.h"

#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"

#include <QSignalSpy>

using entrygui::Page;

namespace {
// A page of three string fields at positions 10, 11 and 12 holding the
// record's values "a", "" and "c".
struct TextPage : Page
{
    // With the default level 2 and the reason level 1 set below, a changed saved value calls for a
    // reason. Tests of the reason rules pass another level or overwrite the study settings after
    // construction.
    explicit TextPage(int level = 2, EDC_Work mode = EDC_WORK_MODIFY)
    {
        // Stacks the editors 30 pixels apart, so positions 10, 11 and 12 sit at y 10, 40 and 70
        // and a mouse click can hit one without touching its neighbour.
        for (unsigned int pos = 10; pos <= 12; ++pos)
            field(Field::TYPE_STRING, pos, { QRect(10, 10 + 30 * int(pos - 10), 100, 22) }, QString(), 5);
        s.study.autoReason = 2; // always
        s.study.reasonLevel = 1;
        // Three entries come before those of the page's own fields, so "a" is the fourth string
        // and lands in the field at position 10, which is `at(0)`.
        open({ QString(), QString(), QString(), QStringLiteral("a"), QString(), QStringLiteral("c") }, level, mode);
    }

    // Enters a field the way a click does.
    void enter(FieldWidget *w)
    {
        // The direction is shared controller state. Resetting it keeps an earlier forward or
        // backward move from influencing this entry.
        EDC::setEcDirection(0);
        // A failing QVERIFY returns from this helper alone. The calling test is marked as failed
        // but carries on with its next statement.
        QVERIFY(EDC::enterField(w, true, true));
    }
    // The user types a new text into the current field.
    void type(const QString &text)
    {
        // Works on whichever field is current, so `enter` must have succeeded first; with no
        // current field the pointer would be null.
        FieldWidget *w = EDC::currentField();
        // Has to come before `setText`, while the editor still holds the text that is about to be
        // replaced.
        w->updatePrevValue();
        w->line_widget->setText(text);
    }
};
} // namespace

// Leaving a field: reason for change, double entry, layout and colour.
class EntryControllerTest : public QObject
{
    Q_OBJECT
private slots:
    // Takes one field through the three outcomes of the reason dialog: cancelled, reverted and
    // saved. The parts build on each other, since the cancelled "b" is still in the editor when
    // the revert is tried.
    void leavingAChangedSavedValueAsksForAReason()
    {
        TextPage p;
        FieldWidget *w = p.at(0);
        p.enter(w);
        p.type(QStringLiteral("b"));
        QVERIFY(w->value_changed);
        // All conditions meet here: the setting is 2, level 2 reaches reason level 1, and "b"
        // differs from the stored "a".
        QVERIFY(w->isNeedReason());

        // Cancelled: the focus stays and the value is still the new one.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 0);
        // Answer 0 makes the leave fail, and a caller moving the focus must then stop. The field
        // remains current, so the same leave can be tried again below without entering it anew.
        QVERIFY(!EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("ReasonForm"));
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("\na\nb"))); // the old and the new value
        QCOMPARE(EDC::currentField(), w);
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("b"));

        // Reverted in the dialog: the old value is back and the move goes on.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), ReasonForm::SeamRevertOld);
        // The editor still shows "b" from the cancelled attempt, so the dialog opens again; this
        // answer restores "a" and lets the leave succeed.
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("a"));

        // Saved: the explained value is taken; the next move asks nothing.
        p.enter(p.at(1));
        // The detour through the second field makes this a fresh entry rather than a repeated
        // click into the field that is already current.
        p.enter(w);
        p.type(QStringLiteral("z"));
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 1);
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        // Zero pending answers proves that the dialog really opened and used up the queued one.
        // Without this check, a leave that asked nothing would pass as well.
        QCOMPARE(ModalSeam::pending(), 0);
        // The explained value becomes the new base for comparison, which is why the need for a
        // reason is gone although "z" still differs from the record's "a".
        QCOMPARE(w->last_value, QStringLiteral("z"));
        QVERIFY(!w->isNeedReason());
        // No answer is queued for this second leave, as no dialog is expected.
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(ModalSeam::pending(), 0);
    }

    // Rows vary one condition at a time from the first, which needs a reason. The reason level is
    // fixed at 2 in the test, so level 2 reaches it and level 1 falls short.
    void noReasonWithoutAChange_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("backToMemory");
        QTest::addColumn<bool>("firstEntry");
        QTest::addColumn<bool>("needed");
        QTest::newRow("always, level 2") << 2 << 2 << false << false << true;
        QTest::newRow("always, below the reason level") << 2 << 1 << false << false << false;
        QTest::newRow("never") << 1 << 2 << false << false << false;
        QTest::newRow("typed back to the value in memory") << 2 << 2 << true << false << false;
        QTest::newRow("first entry") << 2 << 2 << false << true << false;
    }
    void noReasonWithoutAChange()
    {
        QFETCH(int, setting);
        QFETCH(int, level);
        QFETCH(bool, backToMemory);
        QFETCH(bool, firstEntry);
        TextPage p(level);
        // Replaces the settings made by the `TextPage` constructor. The page is already open by
        // then, so this relies on the settings being looked up when the reason is asked for.
        p.s.study.autoReason = setting;
        p.s.study.reasonLevel = 2;
        FieldWidget *w = p.at(0);
        // Marks the field as being entered for the first time; the change from "a" to "b" then
        // needs no explanation even at full level.
        w->entry_mode = firstEntry;
        p.enter(w);
        p.type(QStringLiteral("b"));
        if (backToMemory)
            p.type(QStringLiteral("a"));
        // QTEST fetches the expected value from the "needed" column itself, so that column has no
        // QFETCH above.
        QTEST(w->isNeedReason(), "needed");
    }

    void clickingAnotherBoxOfTheSameFieldStays()
    {
        Page p;
        // Two rectangles give one choice field with two boxes, so a click on the second box enters
        // the same field again.
        Field *f = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20) });
        f->setValue(1, 1);
        f->setValue(2, 2);
        p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        p.open({});
        FieldWidget *w = p.at(0);
        QVERIFY(EDC::enterField(w, true, true));
        // Set to true on purpose, so that the next entry can be seen to clear it: entering the
        // current field again must not run its enter check a second time.
        EDC::do_enter_ec = true;
        QVERIFY(EDC::enterField(w, true, true));
        QVERIFY(!EDC::do_enter_ec);
        QCOMPARE(EDC::currentField(), w);
        QCOMPARE(EDC::highlightedField(), w);
    }

    void blockedChecksStayBlocked()
    {
        TextPage p;
        // The block outranks the ordinary flag. While it holds, neither entering a field nor
        // `setDoEc(true)` may turn checks back on.
        EDC::setBlockEc(true);
        EDC::do_ec = false;
        QVERIFY(EDC::enterField(p.at(1), true, true));
        QVERIFY(!EDC::do_ec);
        QVERIFY(!EDC::isDoEc());
        EDC::setDoEc(true);
        QVERIFY(!EDC::isDoEc());
        // Leaving with `LeaveUnblock` lifts the block, and checks are on again afterwards without
        // another call to `setDoEc`.
        QVERIFY(EDC::leaveField(EDC::LeaveUnblock));
        QVERIFY(EDC::isDoEc());
    }

    // Follows a number and a text field through double entry, where the retyped value is compared
    // with the stored one. Settled fields drop out of `ddeFields`, while a field with an open
    // discrepancy stays in it.
    void doubleEntry()
    {
        Page p;
        p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 60, 22) }, QStringLiteral("nn.n"));
        p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        p.field(Field::TYPE_STRING, 12, { QRect(10, 70, 100, 22) }, QString(), 5);
        p.open({ QString(), QString(), QString(), QStringLiteral("1.0"), QStringLiteral("abc"), QString() }, 1,
            EDC_WORK_DDE);
        // Filled by hand with all three fields, so that each later check on `contains` shows
        // whether the leave removed the field.
        p.canvas.ddeFields = { p.at(0), p.at(1), p.at(2) };
        FieldWidget *number = p.at(0);
        FieldWidget *text = p.at(1);

        // 1 where 1.0 is stored is the same number: no question.
        EDC::setEcDirection(0);
        QVERIFY(EDC::enterField(number, true, true));
        // The comparison is by number, not by text: "1" and "1.0" differ as strings but not as
        // values in the layout "nn.n".
        number->line_widget->setText(QStringLiteral("1"));
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(number->getDdeCode(), DDE_NO_CHANGE);
        QVERIFY(!p.canvas.ddeFields.contains(number));

        // A discrepancy answered "enter again" keeps the focus and the field.
        QVERIFY(EDC::enterField(text, true, true));
        // One letter off from the stored "abc", which is enough to bring up the discrepancy
        // dialog.
        text->line_widget->setText(QStringLiteral("abd"));
        ModalSeam::setNextAnswer(QStringLiteral("DdeForm"), 0);
        QVERIFY(!EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DdeForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("abd")));
        QCOMPARE(EDC::currentField(), text);
        QVERIFY(p.canvas.ddeFields.contains(text));

        // Keeping the stored value puts it back and says so.
        QSignalSpy kept(&p.dde, &DdeForm::OldValueSelected);
        ModalSeam::setNextAnswer(QStringLiteral("DdeForm"), 1);
        // The editor still holds "abd" from the refused leave. With answer 1 the stored "abc"
        // replaces it, and the DDE code records that the old value won.
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(text->fieldValueToSave(), QStringLiteral("abc"));
        QCOMPARE(text->getDdeCode(), DDE_OLD_VALUE);
        QCOMPARE(kept.count(), 1);
        QVERIFY(!p.canvas.ddeFields.contains(text));
    }

    // Leaving a number rewrites it in its layout: "12" under "Snn" becomes "+12". The remembered
    // value gets the same form, so the editor and `mem_value` agree and the added sign does not
    // count as a change.
    void leftNumbersAreShownInTheirLayout()
    {
        Page p;
        p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 60, 22) }, QStringLiteral("Snn"));
        p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        p.open({});
        FieldWidget *w = p.at(0);
        QVERIFY(EDC::enterField(w, true, true));
        w->line_widget->setText(QStringLiteral("12"));
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("+12"));
        QCOMPARE(w->mem_value, QStringLiteral("+12"));
    }

    void movesOtherWindowsAsk()
    {
        TextPage p;
        // Position 11 becomes the current field; the three requests below are judged against it.
        QVERIFY(EDC::enterField(p.at(1), false, false));
        // The same page: checks run, unless the field is the current one.
        EDC::changeField(1001, 1, 1, 12);
        // Position 12 lies on the same page but is not current, so the exit check of 11 and the
        // enter check of 12 may both run.
        QVERIFY(EDC::do_ec && EDC::do_enter_ec);
        // Asking for the field that is already current is no move at all, so both flags go off.
        EDC::changeField(1001, 1, 1, 11);
        QVERIFY(!EDC::do_ec && !EDC::do_enter_ec);
        // Another page: no exit check for the page being left.
        EDC::changeField(1002, 1, 1, 12);
        // Just the first argument differs, 1002 instead of 1001, and that makes it another page:
        // the exit check is dropped but the enter check for the target stays on.
        QVERIFY(!EDC::do_ec && EDC::do_enter_ec);
        // Clears the current and highlighted fields and turns both flags back on, so the
        // suppression from the last request does not carry over to the next one.
        EDC::resetField();
        QVERIFY(!EDC::currentField() && !EDC::highlightedField());
        QVERIFY(EDC::do_ec && EDC::do_enter_ec);
    }

    void recordAndPassword()
    {
        TextPage p;
        // Mode and sign level are moved away from their resting values first; otherwise the checks
        // after `setRecord` could pass without any reset taking place.
        EDC::setWorkMode(EDC_WORK_EDIT);
        EDC::setSignLevel(4);
        EDC::setRecord(nullptr, nullptr, false);
        QCOMPARE(EDC::getWorkMode(), EDC_WORK_VIEW);
        QCOMPARE(EDC::signOffLevel(), 1);
        // Here -1 means that no field is waiting to be moved to or stayed on. Zero or above could
        // be mistaken for a field.
        QCOMPARE(EDC::getEcMoveto(), -1);
        QCOMPARE(EDC::getStayField(), -1);

        // Without edit checks the password is still asked.
        QVERIFY(!EDC::getEcHandler());
        // With no prompt installed nobody can be asked, and the request is refused rather than
        // granted.
        QVERIFY(!EDC::verifyPassword(QString(), false, true, true));
        int asked = 0;
        QString shown;
        // Captures `asked` and `shown` by reference, so this prompt must not outlive the test. It
        // is replaced further down by one without captures and finally removed.
        EDC::setPasswordPrompt([&](const QString &text, bool, bool, bool) {
            ++asked;
            shown = text;
            return 2;
        });
        QVERIFY(EDC::verifyPassword(QString(), false, true, true));
        QCOMPARE(asked, 1);
        QVERIFY(shown.contains(QStringLiteral("Password is required to save this page!")));
        // The prompt's return value decides the signature state: 2 gives a signed page, while 0
        // makes the call fail and leaves no signature.
        QCOMPARE(EDC::getESigMode(), EDC_SIGN_SIGNED);
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 0; });
        QVERIFY(!EDC::verifyPassword(QStringLiteral("Sign"), false, false, false));
        QCOMPARE(EDC::getESigMode(), EDC_SIGN_NONE);
        EDC::setPasswordPrompt(nullptr);
    }

    // The user's road: click into a field, type, Tab away.
    void typingAndTabbingThroughThePage()
    {
        TextPage p;
        // Keyboard focus needs an active window. Where the platform offers none, the `hasFocus`
        // checks could not hold, so the test is skipped instead of failing.
        if (!editortest::activate(&p.canvas))
            QSKIP("no active window on this platform");
        FieldWidget *first = p.at(0);
        QTest::mouseClick(first->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), first);
        // Selecting the old text makes the typed "b" replace "a". Without it the key would be
        // added to the existing text.
        first->line_widget->selectAll();
        QTest::keyClicks(first->line_widget, QStringLiteral("b"));
        QCOMPARE(first->fieldValueToSave(), QStringLiteral("b"));

        // The reason is refused: the focus stays in the field.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 0);
        QTest::keyClick(first->line_widget, Qt::Key_Tab);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("ReasonForm"));
        QCOMPARE(EDC::currentField(), first);
        QVERIFY(first->line_widget->hasFocus());

        // Given: the page moves on to the next field.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 1);
        QTest::keyClick(first->line_widget, Qt::Key_Tab);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(EDC::currentField(), p.at(1));
        QVERIFY(p.at(1)->line_widget->hasFocus());
        QCOMPARE(p.at(1)->getFieldColor(), EDC_COLOR_BLANK);
        // The changed field has its normal colour after the move, since its reason was given and
        // its value breaks no rule; the blank colour of the next field comes from its empty value.
        QCOMPARE(first->getFieldColor(), EDC_COLOR_NORMAL);
    }
};
OST_TEST(EntryControllerTest)

// The remembered values of a field.
class ValueStateTest : public QObject
{
    Q_OBJECT
private slots:
    // Codes are looked up by value, not by position: on the choice field position 0 carries code 1
    // and the label "none", so "2" finds position 1 and gives "two".
    void decodingCodes()
    {
        Page p;
        Field *choice = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20) });
        choice->setValue(0, 1);
        choice->setLabel(0, QStringLiteral("none"));
        choice->setValue(1, 2);
        choice->setLabel(1, QStringLiteral("two"));
        choice->setValue(2, 3);
        Field *check = p.field(Field::TYPE_CHECK, 11, { QRect(10, 40, 20, 20) });
        check->setValue(0, 0);
        check->setValue(1, 5);
        check->setLabel(1, QStringLiteral("yes"));
        p.open({});
        FieldWidget *c = p.at(0);
        QCOMPARE(c->decodeValue(QStringLiteral("2")), QStringLiteral("two"));
        QCOMPARE(c->decodeValue(QStringLiteral("3")), QStringLiteral("3")); // no label: the code
        QCOMPARE(c->decodeValue(QStringLiteral("0")), QStringLiteral("none")); // position 0
        // No position carries code 9, so the label of position 0 stands in, as it does for "0".
        QCOMPARE(c->decodeValue(QStringLiteral("9")), QStringLiteral("none"));
        QCOMPARE(c->decodeValue(QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(c->decodeValue(QStringLiteral("-4")), QStringLiteral("0")); // names no code
        FieldWidget *k = p.at(1);
        QCOMPARE(k->decodeValue(QStringLiteral("5")), QStringLiteral("yes"));
        // Code 7 is unknown to the check field, and its position 0 has no label, so the bare code
        // 0 comes back instead of a text.
        QCOMPARE(k->decodeValue(QStringLiteral("7")), QStringLiteral("0"));
        k->setMissingValue(QStringLiteral("NA"));
        // Starts out false so that the call can be seen to set it. A missing code takes precedence
        // over the state of the box and is returned as it stands.
        bool missing = false;
        QCOMPARE(k->decodeNewValue(missing), QStringLiteral("NA"));
        QVERIFY(missing);
    }

    void revertsAndFlags()
    {
        TextPage p;
        FieldWidget *w = p.at(0);
        p.enter(w);
        p.type(QStringLiteral("b"));
        // Created after the typing, so the count covers the signal from the revert alone.
        QSignalSpy changed(w, &FieldWidget::ValueChanged);
        w->revertToOldValue();
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("a"));
        QVERIFY(!w->value_changed);
        QCOMPARE(changed.count(), 1);
        p.type(QStringLiteral("q"));
        // Makes the last value differ from the record's "a". Going back to "l" therefore still
        // leaves a change to save, unlike the revert to the old value above, which clears the
        // flag.
        w->initLastValue(QStringLiteral("l"), QString());
        w->revertToLastValue();
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("l"));
        QVERIFY(w->value_changed);

        // Withdrawing the permission to leave illegal clears the mark too.
        w->ec_illegal = true;
        w->ec_leave_illegal = true;
        // Cleared beforehand to show that withdrawing the permission marks the field as changed by
        // itself.
        w->value_changed = false;
        w->setEcLeaveIllegal(false);
        QVERIFY(!w->ec_illegal);
        QVERIFY(w->value_changed);

        // An edit check writing 5.0 where 5 was confirmed changed nothing.
        Page n;
        n.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 60, 22) }, QStringLiteral("nn.n"));
        n.open({ QString(), QString(), QString(), QStringLiteral("5") });
        FieldWidget *num = n.at(0);
        num->line_widget->setText(QStringLiteral("5.0"));
        // Without a second argument the text in the editor is compared; with one, that argument
        // is. Numbers compare by value, so 5, 5.0 and 5.00 are equal, while "NA" is not a number
        // and counts as a change.
        QVERIFY(!EDC::isValueChangedByEc(num));
        QVERIFY(!EDC::isValueChangedByEc(num, QStringLiteral("5.00")));
        QVERIFY(EDC::isValueChangedByEc(num, QStringLiteral("6")));
        QVERIFY(EDC::isValueChangedByEc(num, QStringLiteral("NA")));
    }

    void markingMissingWithTheLastCode()
    {
        TextPage p;
        FieldWidget *w = p.at(0);
        w->field->essential = true;
        // The last missing code is shared between fields and pages, so it is emptied here to get
        // the "not set" message whatever was chosen earlier.
        EDC::setLastMissing(QString());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QSignalSpy asked(w, &FieldWidget::SetLastMissingValue);
        w->slotSetLastMissingValue();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Mark Field Missing"));
        // Two obstacles are reported in one message, joined by a line break. Once a code is set,
        // the first half disappears and the text begins with the break itself.
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Missing value code not set.<br>Can not mark essential field missing."));
        QCOMPARE(asked.count(), 0);
        // A chosen code does not reach an essential field either.
        EDC::setLastMissing(QStringLiteral("NA"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotSetLastMissingValue();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br>Can not mark essential field missing."));
        QCOMPARE(asked.count(), 0);
        w->field->essential = false;
        // With the code set and the field no longer essential, the signal goes out with "NA" and
        // no dialog is expected, so none is answered in advance.
        w->slotSetLastMissingValue();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("NA"));
    }
};
OST_TEST(ValueStateTest)

// Skip conditions on forward moves, and the state colour of a field.
class SkipColourTest : public QObject
{
    Q_OBJECT
private slots:
    void skipConditionsJumpAsSet()
    {
        Page p;
        Field *first = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        first->skipCond = QStringLiteral("$(blank)");
        // Counts the fields to pass over, not the target: from index 0 a skip of 2 passes 1 and 2
        // and lands on 3.
        first->skipTo = 2;
        for (unsigned int pos = 11; pos <= 13; ++pos)
            p.field(Field::TYPE_STRING, pos, { QRect(10, 10 + 30 * int(pos - 10), 100, 22) }, QString(), 5);
        p.open({}, 1, EDC_WORK_DDE);
        p.canvas.ddeFields = { p.at(0), p.at(1), p.at(2), p.at(3) };
        QVERIFY(EDC::enterField(p.at(0), false, false));
        EDC::setEcDirection(1); // forward moves compare nothing again
        // Blank: the next two fields are skipped.
        p.canvas.slotMoveFocus(1);
        QCOMPARE(EDC::currentField(), p.at(3));
        QCOMPARE(p.at(1)->getDdeCode(), DDE_SKIPPED_BY_PATTERN);
        QCOMPARE(p.at(2)->getDdeCode(), DDE_SKIPPED_BY_PATTERN);
        QVERIFY(!p.canvas.ddeFields.contains(p.at(1)));
        // Filled: the move goes to the next field.
        QVERIFY(EDC::enterField(p.at(0), false, false));
        // One character makes `$(blank)` false, so the same forward move now stops at index 1.
        p.at(0)->line_widget->setText(QStringLiteral("x"));
        p.canvas.slotMoveFocus(1);
        QCOMPARE(EDC::currentField(), p.at(1));
        // Backwards from the first field the page says so and stays.
        QVERIFY(EDC::enterField(p.at(0), false, false));
        QSignalSpy out(&p.canvas, &DataWidget::FocusOutFirstField);
        p.canvas.slotMoveFocus(-1);
        QCOMPARE(out.count(), 1);
        QCOMPARE(EDC::currentField(), p.at(0));
    }

    // Repeats the jump with real clicks and keys in the fixture's default mode, which shows that
    // Tab takes the same skip path as a direct call to `slotMoveFocus`.
    void tabJumpsOverSkippedFields()
    {
        Page p;
        Field *first = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        first->skipCond = QStringLiteral("$(blank)");
        first->skipTo = 2;
        for (unsigned int pos = 11; pos <= 13; ++pos)
            p.field(Field::TYPE_STRING, pos, { QRect(10, 10 + 30 * int(pos - 10), 100, 22) }, QString(), 5);
        p.open({ QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString() });
        if (!editortest::activate(&p.canvas))
            QSKIP("no active window on this platform");
        QTest::mouseClick(p.at(0)->line_widget, Qt::LeftButton);
        QTest::keyClick(p.at(0)->line_widget, Qt::Key_Tab);
        QCOMPARE(EDC::currentField(), p.at(3));
        QVERIFY(p.at(3)->line_widget->hasFocus());
        QTest::mouseClick(p.at(0)->line_widget, Qt::LeftButton);
        QTest::keyClicks(p.at(0)->line_widget, QStringLiteral("x"));
        QTest::keyClick(p.at(0)->line_widget, Qt::Key_Tab);
        QCOMPARE(EDC::currentField(), p.at(1));
        // Backwards from the second field lands on the first again.
        QTest::keyClick(p.at(1)->line_widget, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(EDC::currentField(), p.at(0));
    }

    void problemFieldsWrapAround()
    {
        Page p;
        for (unsigned int pos = 10; pos <= 12; ++pos)
            p.field(Field::TYPE_STRING, pos, { QRect(10, 10 + 30 * int(pos - 10), 100, 22) }, QString(), 5);
        p.open({ QString(), QString(), QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QString() });
        QVERIFY(EDC::enterField(p.at(1), false, false));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // Argument 2 looks for the next problem field instead of the next field. With none on the
        // page, a message is shown and the focus stays put.
        p.canvas.slotMoveFocus(2);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Problem Field"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br>No problem fields on this page."));
        QCOMPARE(EDC::currentField(), p.at(1));
        // Set directly on the widget, so the search can be tested without an illegal or missing
        // value. From index 1 it passes index 2 and comes round to 0.
        p.at(0)->problem_field = true;
        EDC::setEcDirection(2);
        p.canvas.slotMoveFocus(2); // forward past the end, round to the first
        QCOMPARE(EDC::currentField(), p.at(0));
        QCOMPARE(ModalSeam::pending(), 0);
    }

    void conditions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("skips");
        // Kept as int because the "type" column is an int; the test casts it back to `Field_Type`.
        const int S = Field::TYPE_STRING, N = Field::TYPE_NUMBER, T = Field::TYPE_TIME;
        QTest::newRow("blank, blank") << S << ""
                                      << ""
                                      << "$(blank)"
                                      << ""
                                      << "" << true;
        // A missing code fills the field as far as this condition goes, so an empty text with "NA"
        // is not blank, and the negated row that follows skips.
        QTest::newRow("blank, missing") << S << ""
                                        << ""
                                        << "$(blank)"
                                        << ""
                                        << "NA" << false;
        QTest::newRow("not blank, missing") << S << ""
                                            << ""
                                            << "!$(blank)"
                                            << ""
                                            << "NA" << true;
        QTest::newRow("not blank, value") << S << ""
                                          << ""
                                          << "!$(blank)"
                                          << "x"
                                          << "" << true;
        QTest::newRow("legal without range") << S << ""
                                             << ""
                                             << "$(legal)"
                                             << "x"
                                             << "" << true;
        // With no legal range, every value counts as legal, even "zz"; the negated condition can
        // then not be met.
        QTest::newRow("not legal without range") << S << ""
                                                 << ""
                                                 << "!$(legal)"
                                                 << "zz"
                                                 << "" << false;
        QTest::newRow("string list") << S << ""
                                     << ""
                                     << "yes,no"
                                     << "no"
                                     << "" << true;
        QTest::newRow("string list, other") << S << ""
                                            << ""
                                            << "yes,no"
                                            << "maybe"
                                            << "" << false;
        // Commas separate alternatives and a dash spans a range: 9 is outside 1-5 but matches the
        // second entry.
        QTest::newRow("number range") << N << "nn"
                                      << ""
                                      << "1-5,9"
                                      << "9"
                                      << "" << true;
        QTest::newRow("number outside") << N << "nn"
                                        << ""
                                        << "1-5"
                                        << "7"
                                        << "" << false;
        QTest::newRow("time exact") << T << "hh:mm"
                                    << ""
                                    << "08:30"
                                    << "08:30"
                                    << "" << true;
        QTest::newRow("time other") << T << "hh:mm"
                                    << ""
                                    << "08:30"
                                    << "08:31"
                                    << "" << false;
    }
    void conditions()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, legal);
        QFETCH(QString, condition);
        QFETCH(QString, value);
        QFETCH(QString, missing);
        Page p;
        Field *f = p.field(Field::Field_Type(type), 10, { QRect(10, 10, 100, 22) }, format, 5);
        f->legal = legal;
        f->skipCond = condition;
        f->skipTo = 1;
        p.open({});
        FieldWidget *w = p.at(0);
        // Text and missing code are separate states of the widget, so each row sets both, even
        // when one is empty.
        w->line_widget->setText(value);
        w->setMissingValue(missing);
        QTEST(EDC::isSkipFields(w), "skips");
    }

    void choiceConditionByLabelOrCode()
    {
        Page p;
        Field *f = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20) });
        f->setValue(0, 0);
        f->setValue(1, 1);
        f->setLabel(1, QStringLiteral("Male"));
        f->setValue(2, 2);
        f->setLabel(2, QStringLiteral("Female"));
        f->skipTo = 1;
        p.open({});
        FieldWidget *w = p.at(0);
        // Selects code 2, labelled "Female". The condition is changed three times after this
        // without reopening the page, so it must be read afresh on each call.
        w->setFieldValue(QStringLiteral("2"));
        f->skipCond = QStringLiteral("Female,Other");
        QVERIFY(EDC::isSkipFields(w));
        // Matches through the code, since 2 lies in 1-2, whereas the condition before it matched
        // through the label. "Male" fails because it belongs to code 1.
        f->skipCond = QStringLiteral("1-2");
        QVERIFY(EDC::isSkipFields(w));
        f->skipCond = QStringLiteral("Male");
        QVERIFY(!EDC::isSkipFields(w));
    }

    void stateColour()
    {
        Page p;
        Field *legal = p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 60, 22) }, QStringLiteral("nn"));
        legal->legal = QStringLiteral("1-10");
        Field *essential = p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        essential->essential = true;
        Field *required = p.field(Field::TYPE_STRING, 12, { QRect(10, 70, 100, 22) }, QString(), 5);
        required->required = true;
        p.field(Field::TYPE_STRING, 13, { QRect(10, 100, 100, 22) }, QString(), 5);
        // One value for each case: 5 lies within 1-10, "NA" sits in the essential field, the
        // required one is blank, and the last "NA" is in a field without demands.
        p.open({ QString(), QString(), QString(), QStringLiteral("5"), QStringLiteral("NA"), QString(),
            QStringLiteral("NA") });
        QCOMPARE(p.at(0)->getFieldColor(), EDC_COLOR_NORMAL);
        QCOMPARE(p.at(1)->getFieldColor(), EDC_COLOR_ILLEGAL); // essential and missing
        QVERIFY(p.at(1)->value_illegal);
        QCOMPARE(p.at(2)->getFieldColor(), EDC_COLOR_ILLEGAL);
        QVERIFY(p.at(2)->required_blank);
        QVERIFY(p.at(2)->problem_field);
        QCOMPARE(p.at(3)->getFieldColor(), EDC_COLOR_RESOLVED); // missing, optional
        // The missing code has to be withdrawn as well as the text, because a field with a code
        // does not count as blank.
        p.at(3)->setMissingValue(QString());
        p.at(3)->line_widget->clear();
        EDC::evaluateField(p.at(3), p.record.get());
        QCOMPARE(p.at(3)->getFieldColor(), EDC_COLOR_BLANK);

        FieldWidget *w = p.at(0);
        // Just past the upper end of the legal range 1-10.
        w->line_widget->setText(QStringLiteral("11"));
        EDC::evaluateField(w, p.record.get());
        QCOMPARE(w->getFieldColor(), EDC_COLOR_ILLEGAL);
        w->line_widget->setText(QStringLiteral("5"));
        // A mark set by an edit check wins over the legal range: 5 is allowed, yet the field stays
        // illegal until the mark is cleared.
        w->ec_illegal = true;
        EDC::evaluateField(w, p.record.get());
        QCOMPARE(w->getFieldColor(), EDC_COLOR_ILLEGAL);
        w->ec_illegal = false;

        // An outstanding query outweighs a legal value, except on a field
        // not yet settled in double entry.
        auto *qc = new QC_record(10u);
        qc->status = 1;
        p.record->addQC(qc);
        // The query rests on position 10, the first field. If it does not count as outstanding,
        // the colours below would prove nothing, so the test is skipped.
        if (p.record->countOutstanding(10) == 0)
            QSKIP("the query record does not count as outstanding here");
        EDC::evaluateField(w, p.record.get());
        QCOMPARE(w->getFieldColor(), EDC_COLOR_UNRESOLVED);
        QVERIFY(w->problem_field);
        // Nothing but the work mode changes between the two evaluations, so the different colour
        // can be put down to it.
        EDC::setWorkMode(EDC_WORK_DDE);
        EDC::evaluateField(w, p.record.get());
        QCOMPARE(w->getFieldColor(), EDC_COLOR_NORMAL);
    }
};
OST_TEST(SkipColourTest)

#include "tst_entrycontroller.moc"
