/*
 * Drives the multi-line text editor of an entry page through real key, clipboard and input-method
 * events, then checks its text, size, beeps and MoveFocus signals. Each test builds its own
 * TextFieldPage, which opens a page with two fields and leaves the entry on the second one.
 * Calling enter() then makes a true change of field, which is what lets the editor grow. Signal
 * spies and beep counters are created after the setup typing, so that they record only the step
 * under test.
 */
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>

using editortest::Beeps;
using entrygui::Page;

namespace {
// A text field at position 10 (stored longer than its box shows) and a
// line field at 11.
struct TextFieldPage : Page
{
    // The stored length is also the limit that the typing tests run into: 50 by default, 8 where a
    // field has to be filled quickly.
    explicit TextFieldPage(
        const QString &format = QString(), unsigned int storeLen = 50, Field::Hidden_Type hidden = Field::HIDDEN_NO)
    {
        f = field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, format, storeLen);
        f->displayLen = 4;
        f->hidden = hidden;
        field(Field::TYPE_STRING, 11, { QRect(10, 200, 100, 22) }, QString(), 5);
        open({ QString(), QString(), QString(), QString(), QString(), QString() });
        w = at(0);
        tw = w->text_widget;
        // A failed QVERIFY only returns from this constructor, so the test function goes on with a
        // page whose second field was never entered.
        QVERIFY(editortest::activate(&canvas));
        // Start on the other field, whatever took the focus on showing.
        EDC::enterField(at(1), true, true);
        at(1)->line_widget->setFocus(Qt::OtherFocusReason);
    }
    // Moves both the entry state, through EDC, and the keyboard focus, since the key events of the
    // tests go to the focused editor. Call it once the constructor has parked the entry on the
    // other field.
    void enter()
    {
        EDC::setEcDirection(0);
        EDC::enterField(w, true, true);
        tw->setFocus(Qt::OtherFocusReason);
    }
    Field *f = nullptr;
    FieldWidget *w = nullptr;
    VXtextWidget *tw = nullptr;
};
} // namespace

// The multi-line text editor: growing while entered, length, template.
class TextEditorTest : public QObject
{
    Q_OBJECT
private slots:
    // auto_advance is shared by all fields, and a failed check leaves a test early. Resetting it
    // here, after each test function, keeps one test from changing the next.
    void cleanup() { EDC::auto_advance = false; }

    void expandsWhileEntered()
    {
        TextFieldPage p;
        QVERIFY(p.tw);
        QCOMPARE(p.tw->max_length, 50);
        QVERIFY(p.tw->expanded_rect.height() > p.tw->normal_rect.height());
        // Opening the page alone must not expand the editor; only enter() below does.
        QCOMPARE(p.tw->size(), p.tw->normal_rect.size());
        p.enter();
        QCOMPARE(p.tw->size(), p.tw->expanded_rect.size());
        QTest::keyClicks(p.tw, QStringLiteral("hello"));

        // Another field taking over shrinks it, cursor at the start.
        FieldWidget *next = p.at(1);
        EDC::enterField(next, true, true);
        next->line_widget->setFocus(Qt::MouseFocusReason);
        QCOMPARE(p.tw->size(), p.tw->normal_rect.size());
        // Typing "hello" left the cursor at 5, so 0 shows that leaving the field moved it back.
        QCOMPARE(p.tw->textCursor().position(), 0);
    }

    void maskedNeverExpands()
    {
        TextFieldPage p(QString(), 50, Field::HIDDEN_MASKED);
        // Access is set to not blinded, so the size stays normal because of the masking alone.
        p.w->setAccessBlinded(false);
        p.enter();
        QCOMPARE(p.tw->size(), p.tw->normal_rect.size());
    }

    void lengthIsKept()
    {
        TextFieldPage p;
        p.enter();
        QTest::keyClicks(p.tw, QString(50, QLatin1Char('a')));
        QCOMPARE(p.tw->toPlainText().size(), 50);
        // Counting starts after the 50 accepted characters, so the one beep belongs to the refused
        // 51st.
        Beeps beeps;
        QTest::keyClick(p.tw, Qt::Key_B);
        QCOMPARE(p.tw->toPlainText(), QString(50, QLatin1Char('a')));
        QVERIFY(p.tw->textCursor().position() <= 50);
        QCOMPARE(beeps.count(), 1);

        p.tw->clear();
        // Inserted text that is too long is cut, not refused: 50 of the 80 characters stay. The
        // cut gives one beep for the whole insertion, not one for each of the 30 lost characters,
        // so the total goes from 1 to 2.
        p.tw->insertPlainText(QString(80, QLatin1Char('c')));
        QCOMPARE(p.tw->toPlainText().size(), 50);
        QCOMPARE(beeps.count(), 2);
        QCOMPARE(p.w->getFieldValue().size(), 50);
    }

    // A full text field moves on after the character that filled it, never
    // after a key that types nothing.
    void autoAdvanceOnlyAfterTyping()
    {
        TextFieldPage p(QString(), 8);
        p.enter();
        QTest::keyClicks(p.tw, QStringLiteral("abcdefgh"));
        // Switched on only after the eighth character. Were it on earlier, filling the field would
        // already move the focus away and the keys below would miss the editor.
        EDC::auto_advance = true;
        QSignalSpy move(p.tw, &VXtextWidget::MoveFocus);
        // These keys reach a full field but add no character. The focus is checked after each key
        // as well, in case it moves without the signal.
        for (const QKeyCombination key :
            { QKeyCombination(Qt::Key_End), QKeyCombination(Qt::ControlModifier, Qt::Key_A),
                QKeyCombination(Qt::Key_Right), QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::Key_Escape) }) {
            QTest::keyClick(p.tw, key.key(), key.keyboardModifiers());
            QVERIFY2(!move.contains(QList<QVariant> { 1 }), qPrintable(QKeySequence(key).toString()));
            QCOMPARE(QApplication::focusWidget(), p.tw);
        }
        QCOMPARE(p.w->getFieldValue(), QStringLiteral("abcdefgh"));

        // The keys above moved the cursor and made a selection. From the end, Backspace takes only
        // the "h", leaving seven characters, and "x" is the eighth that fills the field again.
        p.tw->moveCursor(QTextCursor::End);
        QTest::keyClick(p.tw, Qt::Key_Backspace);
        QTest::keyClick(p.tw, Qt::Key_X);
        QCOMPARE(p.w->getFieldValue(), QStringLiteral("abcdefgx"));
        QVERIFY(move.contains(QList<QVariant> { 1 }));
    }

    void returnLeavesAndLineFeedsBecomeBlanks()
    {
        TextFieldPage p;
        p.enter();
        QTest::keyClicks(p.tw, QStringLiteral("one"));
        QSignalSpy move(p.tw, &VXtextWidget::MoveFocus);
        // Only 3 of 50 characters are in use and auto_advance is off, so the move comes from
        // Return itself.
        QTest::keyClick(p.tw, Qt::Key_Return);
        QVERIFY(move.contains(QList<QVariant> { 1 }));
        QVERIFY(!p.tw->toPlainText().contains(QLatin1Char('\n')));

        p.tw->clear();
        // The line feed is replaced one for one: nine characters go in and nine stay.
        p.tw->insertPlainText(QStringLiteral("two\nwords"));
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("two words"));
    }

    void barIsRefused()
    {
        TextFieldPage p;
        p.enter();
        QTest::keyClicks(p.tw, QStringLiteral("ab"));
        Beeps beeps;
        QTest::keyClick(p.tw, Qt::Key_Bar);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ab"));
    }

    // Nor does a "|" come in by the paste key or an input-method commit.
    void barIsRefusedWhenPastedOrCommitted()
    {
        TextFieldPage p;
        p.enter();
        QTest::keyClicks(p.tw, QStringLiteral("ab"));
        // A text with a bar is refused whole, with one beep: neither "x" nor "y" arrives, unlike a
        // text that is too long, which is cut.
        QApplication::clipboard()->setText(QStringLiteral("x|y"));
        Beeps beeps;
        QTest::keyClick(p.tw, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ab"));

        // A commit brings its text without a key press, so a check on typed keys alone would let
        // this bar through.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("c|d"));
        QApplication::sendEvent(p.tw, &commit);
        QCOMPARE(beeps.count(), 2);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ab"));
    }

    void templateKeepsItsFixedStart()
    {
        // Three fixed characters and five open places make up the stored length of 8. The fixed
        // start shows at once although the page was opened with empty values.
        TextFieldPage p(QStringLiteral("ABC^^^^^"), 8);
        QCOMPARE(p.tw->text_template, QStringLiteral("ABC^^^^^"));
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ABC"));
        p.enter();
        QTextCursor c = p.tw->textCursor();
        // The cursor is put before the fixed start, where typing must not insert: the "x" lands
        // behind it, giving "ABCx" and not "xABC".
        c.setPosition(0);
        p.tw->setTextCursor(c);
        QTest::keyClick(p.tw, Qt::Key_X);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ABCx"));

        // Backspace at the end of the fixed start deletes nothing.
        c = p.tw->textCursor();
        // Position 3 lies between "C" and "x", so Backspace here would otherwise take the "C".
        c.setPosition(3);
        p.tw->setTextCursor(c);
        QTest::keyClick(p.tw, Qt::Key_Backspace);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ABCx"));

        // Deleting everything leaves the fixed start.
        p.tw->selectAll();
        QTest::keyClick(p.tw, Qt::Key_Delete);
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("ABC"));
    }

    void missingCodeKeepsItsText()
    {
        TextFieldPage p(QStringLiteral("ABC^^^^^"), 8);
        // Set before the text changes, so that the code is known when it comes in. The result is
        // "NA" alone, not "ABCNA": the fixed start is not put in front of a missing-value code.
        p.w->missing_value = QStringLiteral("NA");
        p.tw->clear();
        p.tw->insertPlainText(QStringLiteral("NA"));
        QCOMPARE(p.tw->toPlainText(), QStringLiteral("NA"));
    }

    void pageBottomCutsTheExpansion()
    {
        TextFieldPage p(QString(), 200);
        // The limit itself is left free. If the expanded box ended at 100, the limit would be 95
        // and the box would then end at 94.
        const int bottom = p.tw->expanded_rect.bottom() - 5;
        p.tw->updateAutoExpandSize(bottom);
        QVERIFY(p.tw->scroll_clipped);
        QCOMPARE(p.tw->expanded_rect.bottom(), bottom - 1);
        // Entered after the cut, since the clipped box can no longer show all lines and needs its
        // scroll bar while it is open.
        p.enter();
        QCOMPARE(p.tw->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
};

OST_TEST(TextEditorTest)
#include "tst_texteditor.moc"
