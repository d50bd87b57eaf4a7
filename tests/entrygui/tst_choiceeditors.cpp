/*
 * Drives check boxes, choice groups and the combo editor with real key and mouse events on an
 * active data-entry page. CodedPage lays out one field of each kind, opens an empty record and
 * keeps the three field widgets for the tests. Most keyboard tests first enter the field through
 * EDC and then send keys to a box or list; the result is read from the boxes, the field value, the
 * Qt focus and the MoveFocus signal. Automatic advance is static state in EDC, shared by all
 * tests, so it is switched off after each one.
 */
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "entry/gui/EdcColor.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXcomboWidget.h"

#include <QSignalSpy>
#include <QWheelEvent>

using editortest::Beeps;
using entrygui::Page;

namespace {
// Codes 1 to n for the boxes, 0 for none.
void codeField(Field *f, int n)
{
    // Entry 0 is an extra one with an empty label, so n boxes make n + 1 entries. Index and code
    // are equal throughout: a combo made with 3 has 4 items, and item 2 is code 2.
    f->setValue(0, 0);
    f->setLabel(0, QString());
    for (int i = 1; i <= n; ++i) {
        f->setValue(i, quint16(i));
        f->setLabel(i, QStringLiteral("Box %1").arg(i));
    }
}

// A page with a choice field of four boxes at position 10, a check field at
// 11 and a combo field at 12.
struct CodedPage : Page
{
    CodedPage()
    {
        Field *choice = field(Field::TYPE_CHOICE, 10,
            { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20), QRect(70, 10, 20, 20), QRect(100, 10, 20, 20) });
        codeField(choice, 4);
        Field *check = field(Field::TYPE_CHECK, 11, { QRect(10, 40, 20, 20) });
        codeField(check, 1);
        Field *combo = field(Field::TYPE_CHOICE, 12, { QRect(10, 70, 80, 22) });
        codeField(combo, 3);
        // Seven blanks fill record positions 7 to 13, which covers the fields at 10, 11 and 12.
        // The fields must be on the plate before this call, because it draws the plate and creates
        // the widgets fetched below.
        open({ QString(), QString(), QString(), QString(), QString(), QString(), QString() });
        // The focus checks need an active window.
        QVERIFY(editortest::activate(&canvas));
        choice_w = at(0);
        check_w = at(1);
        combo_w = at(2);
    }
    VXcheckWidget *box(int i) const { return choice_w->choice_widget->at(i); }
    // Takes the editor and its field widget separately, because in a choice group several boxes
    // belong to one field. EDC learns of the field before the editor gets the Qt focus.
    void focus(QWidget *editor, FieldWidget *w)
    {
        EDC::setEcDirection(0);
        EDC::enterField(w, true, true);
        editor->setFocus(Qt::OtherFocusReason);
    }
    FieldWidget *choice_w = nullptr;
    FieldWidget *check_w = nullptr;
    FieldWidget *combo_w = nullptr;
};
} // namespace

// Check boxes alone and in choice groups, and the combo editor.
class CodedEditorTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function, also after one that a failed check ended
    // early. The page's destructor does not reset the flag, so a reset at the end of a test would
    // not be enough.
    void cleanup() { EDC::auto_advance = false; }

    void digitChecksItsBoxAndMoves()
    {
        CodedPage p;
        QCOMPARE(p.choice_w->choice_widget->count(), 4);
        p.focus(p.box(0), p.choice_w);
        EDC::auto_advance = true;
        // The page moves on to the next field and says nothing.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QSignalSpy move(p.box(0), &VXcheckWidget::MoveFocus);
        QTest::keyClick(p.box(0), Qt::Key_3);
        QVERIFY(p.box(2)->isChecked());
        for (int i : { 0, 1, 3 })
            QVERIFY(!p.box(i)->isChecked());
        QCOMPARE(p.choice_w->getFieldValue(), QStringLiteral("3"));
        // Looks for the argument among all signals recorded, so neither their number nor their
        // order matters.
        QVERIFY(move.contains(QList<QVariant> { 0 }));
        // With automatic advance on, the field is left forward.
        QVERIFY(move.contains(QList<QVariant> { 1 }));
    }

    void digitBeyondTheGroupChangesNothing()
    {
        CodedPage p;
        p.focus(p.box(0), p.choice_w);
        QTest::keyClick(p.box(0), Qt::Key_5);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!p.box(i)->isChecked());
        // Code 5 has no box among four, so the key neither checks a box nor moves the focus.
        QCOMPARE(QApplication::focusWidget(), p.box(0));
    }

    void digitMovesTheFocusToItsBox()
    {
        CodedPage p;
        p.focus(p.box(0), p.choice_w);
        QTest::keyClick(p.box(0), Qt::Key_3);
        // Automatic advance is off here, so the focus stays in the group. Key 3 goes to code 3,
        // which is the box at index 2.
        QCOMPARE(QApplication::focusWidget(), p.box(2));
    }

    // A single box takes 1 and 0; a higher digit is not its code and passes on.
    void digitsOnASingleBox_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("1 checks") << false << int(Qt::Key_1) << true << true;
        // Repeating the 1 changes nothing but still leaves the field, unlike a 0 on an unchecked
        // box, which stays.
        QTest::newRow("1 on checked") << true << int(Qt::Key_1) << true << true;
        QTest::newRow("0 unchecks") << true << int(Qt::Key_0) << false << true;
        QTest::newRow("0 on unchecked") << false << int(Qt::Key_0) << false << false;
        QTest::newRow("2 is no code") << false << int(Qt::Key_2) << false << false;
    }
    void digitsOnASingleBox()
    {
        QFETCH(bool, checked);
        QFETCH(int, key);
        CodedPage p;
        VXcheckWidget *single = p.check_w->check_widget;
        p.check_w->setFieldValue(checked ? QStringLiteral("1") : QStringLiteral("0"));
        p.focus(single, p.check_w);
        EDC::auto_advance = true;
        // The rows that leave the field could bring up a message; this answers it.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QSignalSpy move(single, &VXcheckWidget::MoveFocus);
        QTest::keyClick(single, Qt::Key(key));
        // QTEST compares with the named column of the current row, which is why "after" and
        // "leaves" are not fetched.
        QTEST(single->isChecked(), "after");
        QTEST(move.contains(QList<QVariant> { 1 }), "leaves");
    }

    // A field of one box is a list of its labels: a key goes to the list,
    // which finds labels by their first letters, so a printed code's digit
    // changes nothing there.
    void comboKeysSearchTheLabels()
    {
        CodedPage p;
        VXcomboWidget *combo = p.combo_w->combo_widget;
        p.focus(combo, p.combo_w);
        // The labels are "Box 1" to "Box 3".
        QTest::keyClick(combo, Qt::Key_B);
        // The list starts on the empty label, so B finds "Box 1" first.
        QCOMPARE(combo->currentIndex(), 1);
        QTest::keyClick(combo, Qt::Key_2);
        QCOMPARE(combo->currentIndex(), 1);
        // No label starts with 2, so the selection stays, and the field's value is the code of
        // "Box 1", not its text.
        QCOMPARE(p.combo_w->getFieldValue(), QStringLiteral("1"));
    }

    void zeroEmptiesTheGroup()
    {
        CodedPage p;
        QCOMPARE(p.choice_w->setFieldValue(QStringLiteral("2")), QString());
        QVERIFY(p.box(1)->isChecked());
        p.focus(p.box(1), p.choice_w);
        QTest::keyClick(p.box(1), Qt::Key_0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!p.box(i)->isChecked());
    }

    void arrowsWrapAround()
    {
        CodedPage p;
        p.focus(p.box(3), p.choice_w);
        QTest::keyClick(p.box(3), Qt::Key_Right);
        // From the last box, Right goes round to the first, and Left then goes back the same way.
        QCOMPARE(QApplication::focusWidget(), p.box(0));
        QTest::keyClick(p.box(0), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), p.box(3));
    }

    void clicks()
    {
        CodedPage p;
        // A checked single box is unchecked by a click.
        QCOMPARE(p.check_w->setFieldValue(QStringLiteral("1")), QString());
        VXcheckWidget *single = p.check_w->check_widget;
        QVERIFY(single->isChecked());
        QTest::mouseClick(single, Qt::LeftButton, Qt::NoModifier, single->rect().center());
        QVERIFY(!single->isChecked());

        // A checked choice box stays checked; another one takes over.
        p.choice_w->setFieldValue(QStringLiteral("1"));
        QTest::mouseClick(p.box(0), Qt::LeftButton, Qt::NoModifier, p.box(0)->rect().center());
        QVERIFY(p.box(0)->isChecked());
        QTest::mouseClick(p.box(1), Qt::LeftButton, Qt::NoModifier, p.box(1)->rect().center());
        QVERIFY(p.box(1)->isChecked());
        QVERIFY(!p.box(0)->isChecked());
        // The box at index 1 carries code 2, and the field's value has followed the click.
        QCOMPARE(p.choice_w->getFieldValue(), QStringLiteral("2"));
    }

    void spaceChecksAndLeavesClickDoesNot()
    {
        CodedPage p;
        VXcheckWidget *single = p.check_w->check_widget;
        EDC::auto_advance = true;
        p.focus(single, p.check_w);
        // The spy is made after the focus was set, so moves caused by entering the field are not
        // recorded.
        QSignalSpy move(single, &VXcheckWidget::MoveFocus);
        QTest::mouseClick(single, Qt::LeftButton, Qt::NoModifier, single->rect().center());
        QVERIFY(single->isChecked());
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        // Unchecked again, so that Space has a box to check.
        single->setChecked(false);
        QTest::keyClick(single, Qt::Key_Space);
        QVERIFY(single->isChecked());
        QVERIFY(move.contains(QList<QVariant> { 1 }));
    }

    void backspaceUnchecksAndAsksToDeleteTheCode()
    {
        CodedPage p;
        VXcheckWidget *single = p.check_w->check_widget;
        p.check_w->setFieldValue(QStringLiteral("1"));
        p.focus(single, p.check_w);
        QSignalSpy deleting(single, &VXcheckWidget::DeleteMissingValue);
        QTest::keyClick(single, Qt::Key_Backspace);
        QVERIFY(!single->isChecked());
        // The request is sent although this field holds a plain value and no missing code.
        QCOMPARE(deleting.count(), 1);
    }

    void missingCodeBlocksChecking()
    {
        CodedPage p;
        // Set on the field widget, not on the box: the group's boxes must heed their field's code.
        p.choice_w->missing_value = QStringLiteral("NA");
        QTest::mouseClick(p.box(2), Qt::LeftButton, Qt::NoModifier, p.box(2)->rect().center());
        QVERIFY(!p.box(2)->isChecked());
    }

    void viewOnlyBeeps()
    {
        CodedPage p;
        VXcheckWidget *single = p.check_w->check_widget;
        p.check_w->setFieldMode(EDC_FIELD_VIEWONLY);
        Beeps beeps;
        QTest::keyClick(single, Qt::Key_Space);
        QCOMPARE(beeps.count(), 1);
        QVERIFY(!single->isChecked());
    }

    void maskedAndConcealedBoxes()
    {
        CodedPage p;
        VXcheckWidget *single = p.check_w->check_widget;
        p.check_w->setFieldValue(QStringLiteral("1"));
        const QColor bg = fieldColor().backgroundColor();
        p.check_w->setFieldMode(EDC_FIELD_MASKED);
        // grab() paints the widget at once, so the picture shows the mode just set.
        const QImage masked = single->grab().toImage();
        bool grey = false;
        // Searches inside the frame and stops at the first pixel of the mask's grey.
        for (int x = 2; x < masked.width() - 3 && !grey; ++x)
            for (int y = 2; y < masked.height() - 3 && !grey; ++y)
                grey = masked.pixelColor(x, y) == QColor(Qt::gray);
        QVERIFY(grey);
        // No mark shows through the mask: checked looks like unchecked.
        single->setChecked(false);
        QCOMPARE(single->grab().toImage(), masked);

        // Back to normal first, so that the mask plays no part in the concealed picture.
        p.check_w->setFieldMode(EDC_FIELD_NORMAL);
        single->blinded = true;
        single->access_blinded = false;
        // With blinding on and no access, even the frame is gone: every pixel up to the edges must
        // be background.
        const QImage concealed = single->grab().toImage();
        for (int x = 0; x < concealed.width(); ++x)
            for (int y = 0; y < concealed.height(); ++y)
                QCOMPARE(concealed.pixelColor(x, y), bg);
    }

    void comboIgnoresTheWheel()
    {
        CodedPage p;
        VXcomboWidget *combo = p.combo_w->combo_widget;
        QCOMPARE(combo->count(), 4);
        // A middle item, so a step in either direction would show.
        combo->setCurrentIndex(1);
        // A vertical angle of -120 is one notch towards the user, which would move an ordinary
        // combo box to the next item.
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        QCOMPARE(combo->currentIndex(), 1);
    }

    void comboShowsNoTextOverAMissingCode()
    {
        CodedPage p;
        VXcomboWidget *combo = p.combo_w->combo_widget;
        combo->setCurrentIndex(2);
        const QImage shown = combo->grab().toImage();
        p.combo_w->missing_value = QStringLiteral("NA");
        const QImage hidden = combo->grab().toImage();
        // Guards the last comparison: a combo that drew no text at all would otherwise pass.
        QVERIFY(shown != hidden);
        // Cleared before item 0 is chosen, so the last picture shows a truly empty label and not a
        // hidden one.
        p.combo_w->missing_value.clear();
        combo->setCurrentIndex(0);
        // An empty label draws like no text at all.
        QCOMPARE(combo->grab().toImage(), hidden);
    }
};

OST_TEST(CodedEditorTest)
#include "tst_choiceeditors.moc"
