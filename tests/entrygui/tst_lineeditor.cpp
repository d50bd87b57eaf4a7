/*
 * Drives the editors of entry pages with keys, clicks, pastes and drops, and checks what they
 * show, what the field saves and where the focus goes. It starts with the masks that formats turn
 * into and the values read back through them, goes on to numbers laid out to a format, then types
 * into a LinePage, and ends with the editor colours. A LinePage is entered and focused once built,
 * and its second field gives auto-advance somewhere to go. Auto-advance, the leaving direction,
 * the last missing code, the clipboard and the colour table are shared by the whole process, so
 * tests set what they depend on. A Beeps object counts refusals from the moment it is made.
 */
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "entry/gui/EdcColor.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"

#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QValidator>

using editortest::Beeps;
using entrygui::Page;

// Input masks as installed on the editors of a page.
class InputMaskWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void installedMasks_data()
    {
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("storeLen");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QString>("blankText");
        // The no-break space is the mask's blank character, written after the semicolon. An
        // ordinary space typed by the user can then be told from a position not yet filled.
        const QString B(QChar(0x00A0));
        // In a Qt mask 9 permits a digit without demanding one, so a number shorter than its
        // format can stand in the editor.
        QTest::newRow("nnn") << int(Field::TYPE_NUMBER) << "nnn" << 3 << 10 << "999" << int(EDC_TYPE_NUMBER) << "";
        // The comma becomes X, which takes a typed character, and not a fixed literal. The editor
        // type turns to string although the field is a number.
        QTest::newRow("nn,nnn") << int(Field::TYPE_NUMBER) << "nn,nnn" << 6 << 10 << QString("99X999;" + B)
                                << int(EDC_TYPE_STRING) << "";
        // The colon is an X here too, so the blank text is empty, unlike the date below with its
        // fixed slashes.
        QTest::newRow("hh:mm") << int(Field::TYPE_TIME) << "hh:mm" << 5 << 10 << QString("99X99;" + B)
                               << int(EDC_TYPE_TIME) << "";
        // At position 6 the dash of the format is dropped: seven digits remain, which matches the
        // stored length of 7.
        QTest::newRow("patient id") << int(Field::TYPE_NUMBER) << "nnn-nnnn" << 7 << 6 << "9999999"
                                    << int(EDC_TYPE_NUMBER) << "";
        // A and B have meanings of their own in a Qt mask, so as fixed letters they need a
        // backslash each, doubled in the source. The carets become x, and the blank text is the
        // fixed AB.
        QTest::newRow("string AB^^") << int(Field::TYPE_STRING) << "AB^^" << 4 << 10 << QString("\\A\\Bxx;" + B)
                                     << int(EDC_TYPE_STRING) << "AB";
        // Slashes are literals and cannot be typed over. An untouched date therefore reads back as
        // two slashes, which must count as empty.
        QTest::newRow("date") << int(Field::TYPE_DATE) << "yy/mm/dd" << 8 << 10 << "99/99/99" << int(EDC_TYPE_DATE)
                              << "//";
    }
    void installedMasks()
    {
        QFETCH(int, fieldType);
        QFETCH(QString, format);
        QFETCH(int, storeLen);
        QFETCH(int, position);
        Page p;
        p.field(
            Field::Field_Type(fieldType), unsigned(position), { QRect(10, 10, 120, 22) }, format, unsigned(storeLen));
        p.open({});
        // Looked up by position and not by index, because the rows place the field at 6 or at 10.
        FieldWidget *w = p.canvas.findFieldWidget(position);
        QVERIFY(w && w->line_widget);
        QTEST(w->input_mask, "mask");
        QTEST(int(w->type), "editorType");
        // Read back from the editor: the mask's literals without its blanks.
        QTEST(w->blank_text, "blankText");
        QCOMPARE(w->mask_blank_text, w->blank_text);
        QCOMPARE(w->line_widget->alignment(), Qt::AlignCenter);
    }

    void numberWithoutFormatTakesOnlyNumbers()
    {
        Page p;
        p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 80, 22) }, QString(), 5);
        p.open({});
        VXlineWidget *lw = p.at(0)->line_widget;
        // Without a format there is no mask to limit typing. A validator does it instead, and the
        // stored length becomes the greatest length.
        QVERIFY(lw->inputMask().isEmpty());
        QVERIFY(lw->validator());
        QCOMPARE(lw->maxLength(), 5);
        QString text = QStringLiteral("-1.5");
        // validate takes the text and the position by reference, so both have to be variables.
        int pos = 0;
        QCOMPARE(lw->validator()->validate(text, pos), QValidator::Acceptable);
        text = QStringLiteral("1|2");
        // Invalid and not Intermediate: a Qt line edit lets intermediate text stand and refuses
        // invalid text at once.
        QCOMPARE(lw->validator()->validate(text, pos), QValidator::Invalid);
    }

    void textFieldGetsLengthAndTemplate()
    {
        Page p;
        Field *f = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 120, 22) }, QStringLiteral("Visit: ^^^^"), 12);
        // Shown length 6 against stored length 12 brings in the multi-line editor, so the format
        // becomes a template there and not an input mask.
        f->displayLen = 6;
        p.open({});
        FieldWidget *w = p.at(0);
        QVERIFY(w->text_widget);
        QCOMPARE(w->text_widget->max_length, 12);
        QCOMPARE(w->blank_text, QStringLiteral("Visit: "));
        // The template is filled up to the stored length: seven fixed characters and four carets
        // make 11, so one caret is added to reach 12.
        QCOMPARE(w->text_widget->text_template, QStringLiteral("Visit: ^^^^^"));
    }

    // What an editor holds read back as the field's value, for the page and
    // for the record line: the blank text is no value, a bar becomes "?",
    // a number's closing point goes.
    void valueReadBack_data()
    {
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("storeLen");
        // A display length of 0 leaves the field with the line editor; the rows with 10 and 6 use
        // the multi-line one.
        QTest::addColumn<int>("displayLen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("toSave");
        const int number = int(Field::TYPE_NUMBER);
        const int string = int(Field::TYPE_STRING);
        QTest::newRow("number empty") << number << "nnn" << 3 << 0 << "" << true << ""
                                      << "";
        QTest::newRow("number") << number << "nnn" << 3 << 0 << "042" << false << "042"
                                << "042";
        QTest::newRow("number closing point") << number << "" << 5 << 0 << "12." << false << "12"
                                              << "12";
        // Text equal to the fixed part of the format is no entry by the user, so it reads as null
        // and saves as nothing. With cd behind it the whole ABcd is the value.
        QTest::newRow("template only") << string << "AB^^" << 4 << 0 << "AB" << true << ""
                                       << "";
        QTest::newRow("template filled") << string << "AB^^" << 4 << 0 << "ABcd" << false << "ABcd"
                                         << "ABcd";
        QTest::newRow("line bar") << string << "" << 10 << 0 << "a|b" << false << "a?b"
                                  << "a?b";
        // The editor is not really empty in this row, since the mask keeps its two slashes; they
        // have to be recognised as blank.
        QTest::newRow("date blank") << int(Field::TYPE_DATE) << "yy/mm/dd" << 8 << 0 << "" << true << ""
                                    << "";
        QTest::newRow("text template only") << string << "Visit: ^^^^" << 12 << 6 << "Visit: " << true << ""
                                            << "";
        QTest::newRow("text empty") << string << "" << 40 << 10 << "" << true << ""
                                    << "";
        QTest::newRow("text bar") << string << "" << 40 << 10 << "a b|c" << false << "a b?c"
                                  << "a b?c";
    }
    void valueReadBack()
    {
        QFETCH(int, fieldType);
        QFETCH(QString, format);
        QFETCH(int, storeLen);
        QFETCH(int, displayLen);
        QFETCH(QString, shown);
        Page p;
        Field *f = p.field(Field::Field_Type(fieldType), 10, { QRect(10, 10, 160, 22) }, format, unsigned(storeLen));
        if (displayLen > 0)
            f->displayLen = unsigned(displayLen);
        p.open({});
        FieldWidget *w = p.at(0);
        QVERIFY(w);
        if (displayLen > 0) {
            QVERIFY(w->text_widget);
            // The text goes straight into the editor, past setFieldValue, so the checks below see
            // how raw content is read and not how a value is fitted on its way in.
            w->text_widget->setPlainText(shown);
        } else {
            QVERIFY(w->line_widget);
            w->line_widget->setText(shown);
        }
        QTEST(w->isNullValue(), "isNull");
        QTEST(w->getFieldValue(), "value");
        QTEST(w->fieldValueToSave(), "toSave");
        // QString treats null and empty as equal in a comparison, so the value column cannot tell
        // them apart. This line checks that a field without a value returns a null string and that
        // a filled one does not.
        QCOMPARE(w->getFieldValue().isNull(), w->isNullValue());
    }
};

OST_TEST(InputMaskWidgetTest)

// Number fields show their values laid out to the format.
class NumberFieldTest : public QObject
{
    Q_OBJECT
private slots:
    void shownLaidOut_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Three digits before the point and two after it: 12 is padded to 012, and 345 is cut to
        // 34 without rounding.
        QTest::newRow("decimals dropped") << "nnn.nn" << 10 << "12.345"
                                          << "012.34"
                                          << "decimal places have been dropped";
        QTest::newRow("padded") << "nnn.nn" << 10 << "12"
                                << "012.00"
                                << "";
        // A digit before the point cannot be dropped without changing the number, so 1234 is
        // refused and the editor stays empty.
        QTest::newRow("too large") << "nnn" << 10 << "1234"
                                   << ""
                                   << "value is too large to fit in the field";
        // The S position holds the sign and is filled with a plus for a positive number. Two
        // digits and one decimal then turn 4 into +04.0.
        QTest::newRow("signed") << "Snn.n" << 10 << "4"
                                << "+04.0"
                                << "";
        QTest::newRow("patient id") << "nnnnn" << 6 << "42"
                                    << "00042"
                                    << "";
        // Without a format the stored length of 3 sets the width. The surplus zero of 0007 goes
        // without a message, since the number is still 7.
        QTest::newRow("no format") << "" << 10 << "0007"
                                   << "007"
                                   << "";
        QTest::newRow("not a number") << "" << 10 << "1a"
                                      << ""
                                      << "invalid Number value";
    }
    void shownLaidOut()
    {
        QFETCH(QString, format);
        QFETCH(int, position);
        QFETCH(QString, value);
        Page p;
        // A field without a format gets a stored length of 3, the others as many characters as
        // their format has, so Snn.n gets 5.
        p.field(Field::TYPE_NUMBER, unsigned(position), { QRect(10, 10, 120, 22) }, format,
            format.isEmpty() ? 3u : unsigned(format.size()));
        p.open({});
        FieldWidget *w = p.canvas.findFieldWidget(position);
        QVERIFY(w && w->line_widget);
        const QString message = w->setFieldValue(value);
        QTEST(message, "message");
        QFETCH(QString, shown);
        // An editor without a value may still hold the fixed characters of its mask. That counts
        // as empty, so the rows can expect an empty text.
        QCOMPARE(w->line_widget->text() == w->blank_text ? QString() : w->line_widget->text(), shown);
    }

    void emptyValueClearsAndHomes()
    {
        Page p;
        p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 120, 22) }, QStringLiteral("nnn"), 3);
        p.open({});
        FieldWidget *w = p.at(0);
        // A value has to be there first, or clearing it would prove nothing.
        w->setFieldValue(QStringLiteral("12"));
        QCOMPARE(w->setFieldValue(QString()), QString());
        // The cursor goes back to the start, so the next digit typed lands in the first position.
        QCOMPARE(w->line_widget->cursorPosition(), 0);
        QVERIFY(w->isNullValue());
    }
};

OST_TEST(NumberFieldTest)

namespace {
// A page of one line field at record position 10, entered and focused.
struct LinePage : Page
{
    LinePage(Field::Field_Type type, const QString &format, unsigned int storeLen, const QString &value = QString())
    {
        f = field(type, 10, { QRect(10, 10, 160, 22) }, format, storeLen);
        // A second field gives auto-advance and Tab somewhere to go. Tests also look here for
        // digits that ended up in the wrong field.
        field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        // Record lines end with a bar: the empty last value closes the line.
        open({ QString(), QString(), QString(), value, QString(), QString() });
        w = at(0);
        lw = w->line_widget;
        // The window is activated before anything else, since the focus set below takes hold in an
        // active window alone.
        QVERIFY(editortest::activate(&canvas));
        // The direction outlives a page, so it is reset here. Otherwise a value left by an earlier
        // test could pass for the effect of a key.
        EDC::setEcDirection(0);
        // Entering makes this the current field, which leaveField and the checks on curr_field_w
        // rely on. Keyboard focus is a separate matter and follows below.
        EDC::enterField(w, true, true);
        lw->setFocus(Qt::OtherFocusReason);
    }
    // Kept so that a test can change the field's definition on the open page, as the upper-case
    // mapping test does.
    Field *f = nullptr;
    FieldWidget *w = nullptr;
    VXlineWidget *lw = nullptr;
};
} // namespace

// Typing into the line editor.
class LineEditorTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when a check has failed,
    // so auto-advance does not stay on for the next one.
    void cleanup() { EDC::auto_advance = false; }

    void barIsRefused()
    {
        // Run once without a format and once with one, because an editor with a mask handles typed
        // characters differently from one without.
        for (const QString &format : { QString(), QStringLiteral("^^^^^") }) {
            LinePage p(Field::TYPE_STRING, format, 5, QStringLiteral("ab"));
            // Taken from the editor and not written out, so the check holds whatever the mask adds
            // around the value.
            const QString before = p.lw->text();
            Beeps beeps;
            QTest::keyClick(p.lw, Qt::Key_Bar, Qt::NoModifier);
            QCOMPARE(beeps.count(), 1);
            QCOMPARE(p.lw->text(), before);
            QCOMPARE(p.w->fieldValueToSave(), QStringLiteral("ab"));
        }
    }

    // Nor does a "|" come in by the paste key, an input-method commit or a drop.
    void barIsRefusedOnEveryPath()
    {
        LinePage p(Field::TYPE_STRING, QString(), 10, QStringLiteral("ab"));
        // The cursor is put at the end, so that the clean text pasted later lands behind ab and
        // gives abxyz.
        p.lw->setCursorPosition(2);
        QApplication::clipboard()->setText(QStringLiteral("x|y"));
        Beeps beeps;
        QTest::keyClick(p.lw, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(p.lw->text(), QStringLiteral("ab"));

        // An input method hands over finished text in an event of its own, without a key press, so
        // a check in the key handler would not see this bar.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("c|d"));
        QApplication::sendEvent(p.lw, &commit);
        QCOMPARE(beeps.count(), 2);
        QCOMPARE(p.lw->text(), QStringLiteral("ab"));

        // Drops are refused by the editor's own drop handling.
        struct DropProbe : VXlineWidget
        {
            using VXlineWidget::dropEvent;
            using VXlineWidget::VXlineWidget;
        };
        // The drop is handed to the handler directly, which needs neither a page nor a real drag.
        // The handler is protected in Qt, hence the derived struct that makes it public.
        DropProbe probe(nullptr, QStringLiteral("probe"), false);
        probe.setText(QStringLiteral("ab"));
        // The drop event keeps just a pointer to this data, so it must live until the event has
        // been handled.
        QMimeData mime;
        mime.setText(QStringLiteral("e|f"));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        probe.dropEvent(&drop);
        QCOMPARE(beeps.count(), 3);
        QCOMPARE(probe.text(), QStringLiteral("ab"));

        // Clean text still goes in both ways.
        QApplication::clipboard()->setText(QStringLiteral("xy"));
        QTest::keyClick(p.lw, Qt::Key_V, Qt::ControlModifier);
        QInputMethodEvent clean;
        clean.setCommitString(QStringLiteral("z"));
        QApplication::sendEvent(p.lw, &clean);
        QCOMPARE(p.lw->text(), QStringLiteral("abxyz"));
        // Still three: the clean paste and the clean commit went in without a beep.
        QCOMPARE(beeps.count(), 3);

        // A drop is read whole, as the application's filter reads it: a "|"
        // in its HTML alone refuses it too.
        QMimeData html;
        // Only HTML is set, so a check of the plain text alone would have no text of its own to
        // find the bar in.
        html.setHtml(QStringLiteral("<b>g|h</b>"));
        QDropEvent htmlDrop(QPointF(5, 5), Qt::CopyAction, &html, Qt::LeftButton, Qt::NoModifier);
        probe.dropEvent(&htmlDrop);
        QCOMPARE(beeps.count(), 4);
        QCOMPARE(probe.text(), QStringLiteral("ab"));
    }

    void controlMMarksMissing()
    {
        LinePage p(Field::TYPE_STRING, QString(), 5);
        // The last code used is shared state, so it is set here and not taken from whatever ran
        // before.
        EDC::setLastMissing(QStringLiteral("NA"));
        QSignalSpy last(p.lw, &VXlineWidget::SetLastMissingValue);
        QTest::keyClick(p.lw, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(last.count(), 1);
        // The key must act as a command and leave no letter m in the text.
        QVERIFY(!p.lw->text().contains(QLatin1Char('M'), Qt::CaseInsensitive));

        // In a view-only field it beeps and does nothing.
        p.w->setFieldMode(EDC_FIELD_VIEWONLY);
        Beeps beeps;
        QTest::keyClick(p.lw, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(last.count(), 1);
    }

    void missingCodeStopsTyping()
    {
        LinePage p(Field::TYPE_STRING, QString(), 5);
        // Set on the widget directly, so the field holds a code while its editor is empty. That
        // state has to block typing by itself.
        p.w->missing_value = QStringLiteral("NA");
        QSignalSpy deleting(p.lw, &VXlineWidget::DeleteMissingValue);
        Beeps beeps;
        QTest::keyClick(p.lw, Qt::Key_A);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(p.lw->text(), QString());
        // Backspace is the way out. The editor does not remove the code itself but asks for it by
        // a signal, which is why the signal is counted here.
        QTest::keyClick(p.lw, Qt::Key_Backspace);
        QCOMPARE(deleting.count(), 1);
    }

    void keysLeaveInTheirDirections_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The sign tells forward from backward, and Control raises the step from 1 to 2.
        QTest::addColumn<int>("direction");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // Qt reports Tab with Shift as a key of its own, Backtab, so the rows going backward send
        // that key.
        QTest::newRow("shift tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << -1;
        QTest::newRow("control tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 2;
        QTest::newRow("control return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 2;
        QTest::newRow("control shift tab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -2;
    }
    void keysLeaveInTheirDirections()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LinePage p(Field::TYPE_STRING, QString(), 5);
        // The page has no problem field and says so.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        QTest::keyClick(p.lw, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One key may send more than one signal, so the first is the one examined.
        QVERIFY(!move.isEmpty());
        QTEST(move.first().at(0).toInt(), "direction");
        // The same number also has to be left in the shared direction, where code outside the
        // editor can read it.
        QTEST(EDC::ec_direction, "direction");
    }

    void numericMaskTakesDigitsOnly()
    {
        LinePage p(Field::TYPE_TIME, QStringLiteral("hh:mm"), 5);
        // The digit filter tested here belongs to an editor with a mask, so the test first makes
        // sure there is one.
        QVERIFY(p.lw->has_mask);
        p.lw->setCursorPosition(0);
        Beeps beeps;
        QTest::keyClick(p.lw, Qt::Key_A);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(p.lw->text(), QString());
        // Home, End and Escape pass the digit filter too.
        QTest::keyClick(p.lw, Qt::Key_Home);
        QCOMPARE(beeps.count(), 2);
        // With Control held the key is passed on.
        QTest::keyClick(p.lw, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(beeps.count(), 2);
        // Digits go in and the separator follows by itself.
        QTest::keyClicks(p.lw, QStringLiteral("12"));
        QCOMPARE(p.lw->text(), QStringLiteral("12:"));
        // The cursor stands behind the added colon, so the next digit goes to the minutes: 30
        // typed after 12 gives 12:30.
        QCOMPARE(p.lw->cursorPosition(), 3);
        QTest::keyClicks(p.lw, QStringLiteral("30"));
        QCOMPARE(p.w->getFieldValue(), QStringLiteral("12:30"));
    }

    void pastedTextIsCleaned()
    {
        LinePage p(Field::TYPE_STRING, QString(), 20);
        p.lw->setText(QStringLiteral("two\nwords"));
        // A line editor holds a single line, so the break becomes a space and the words stay
        // apart.
        QCOMPARE(p.lw->text(), QStringLiteral("two words"));

        LinePage t(Field::TYPE_TIME, QStringLiteral("hh:mm"), 5);
        Beeps beeps;
        // In a numeric mask a letter refuses the whole text. Taking just the digits out of 1a:30
        // would leave a time nobody entered.
        t.lw->setText(QStringLiteral("1a:30"));
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(t.lw->text(), QString());
    }

    void mappingToUpperCase()
    {
        LinePage p(Field::TYPE_STRING, QString(), 5);
        // The mapping is set after the page was opened and still works, so it is looked up while
        // typing.
        p.f->mapType = MAP_TO_UPPER;
        QTest::keyClicks(p.lw, QStringLiteral("ab"));
        QCOMPARE(p.lw->text(), QStringLiteral("AB"));
        // Changing the letters to capitals must not disturb the cursor, or the next letter would
        // land in the wrong place.
        QCOMPARE(p.lw->cursorPosition(), 2);
    }

    void autoAdvanceWhenFull()
    {
        LinePage p(Field::TYPE_STRING, QStringLiteral("^^^^^^^^"), 8);
        EDC::auto_advance = true;
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        // Seven characters in a field of eight leave one position free, so the focus stays.
        QTest::keyClicks(p.lw, QStringLiteral("abcdefg"));
        // The argument is searched for rather than the signals counted, since 1 is the step
        // forward that advancing would send.
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        // A character typed with the cursor not at the end does not leave.
        p.lw->setCursorPosition(2);
        // An editor with a mask overwrites in Qt, so x takes the place of c and the text still has
        // seven characters. The h typed at the end below is the eighth.
        QTest::keyClick(p.lw, Qt::Key_X);
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        p.lw->setCursorPosition(int(p.lw->text().size()));
        QTest::keyClick(p.lw, Qt::Key_H);
        QVERIFY(move.contains(QList<QVariant> { 1 }));
    }

    // Only a key that typed a character moves on: a moving or deleting key
    // in a full field keeps the focus there, so the next digits do not go
    // into the next field.
    void autoAdvanceOnlyAfterTyping_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The text saved after the key. Delete has nothing behind the cursor to remove, so
        // Backspace alone changes it, from 123 to 12.
        QTest::addColumn<QString>("after");
        QTest::newRow("end") << int(Qt::Key_End) << int(Qt::NoModifier) << "123";
        QTest::newRow("control a") << int(Qt::Key_A) << int(Qt::ControlModifier) << "123";
        QTest::newRow("home") << int(Qt::Key_Home) << int(Qt::NoModifier) << "123";
        QTest::newRow("shift home") << int(Qt::Key_Home) << int(Qt::ShiftModifier) << "123";
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << "123";
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << "123";
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << "123";
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << "123";
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "123";
        QTest::newRow("control c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "123";
        QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "123";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "12";
    }
    void autoAdvanceOnlyAfterTyping()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LinePage p(Field::TYPE_NUMBER, QStringLiteral("nnn"), 3);
        FieldWidget *next = p.at(1);
        QVERIFY(next && next->line_widget);
        // The neighbour gets a value of its own, so a digit that strays into it shows up as a
        // change.
        next->setFieldValue(QStringLiteral("abc"));
        // Typed full while the advance was off: the field holds a changed value.
        QTest::keyClicks(p.lw, QStringLiteral("123"));
        QVERIFY(p.w->value_changed);
        QCOMPARE(p.lw->cursorPosition(), 3);
        // Switched on after typing, or the third digit would already have moved the focus away and
        // left no full field to test.
        EDC::auto_advance = true;
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        QTest::keyClick(p.lw, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        QCOMPARE(QApplication::focusWidget(), p.lw);
        QCOMPARE(EDC::curr_field_w, p.w);
        // Together with the focus this shows that the key did its normal work: the value is as
        // expected and the field was not left.
        QTEST(p.w->fieldValueToSave(), "after");
        // The next digit stays in this field too.
        QTest::keyClick(p.lw, Qt::Key_4);
        QCOMPARE(next->fieldValueToSave(), QStringLiteral("abc"));
    }

    void digitThatFillsANumberFieldAdvances()
    {
        LinePage p(Field::TYPE_NUMBER, QStringLiteral("nnn"), 3);
        EDC::auto_advance = true;
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        QTest::keyClicks(p.lw, QStringLiteral("12"));
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        QTest::keyClick(p.lw, Qt::Key_3);
        QVERIFY(move.contains(QList<QVariant> { 1 }));
        QCOMPARE(p.w->fieldValueToSave(), QStringLiteral("123"));
        // The signal alone is not enough: the focus must really have arrived in the editor of the
        // second field.
        QCOMPARE(QApplication::focusWidget(), p.at(1)->line_widget);
    }

    // A number field without a format takes a decimal point as it is typed
    // and records the number without a last point; a whole-number format's
    // mask has no place for it.
    void trailingPointOfANumber()
    {
        LinePage p(Field::TYPE_NUMBER, QString(), 3);
        EDC::auto_advance = true;
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        QTest::keyClicks(p.lw, QStringLiteral("80."));
        QCOMPARE(p.lw->text(), QStringLiteral("80."));
        // The editor keeps the point, since a decimal may still follow, while both reads leave it
        // out.
        QCOMPARE(p.w->getFieldValue(), QStringLiteral("80"));
        QCOMPARE(p.w->fieldValueToSave(), QStringLiteral("80"));
        // Two digits do not fill a field of three.
        QVERIFY(!move.contains(QList<QVariant> { 1 }));

        LinePage whole(Field::TYPE_NUMBER, QStringLiteral("nnn"), 3);
        QTest::keyClicks(whole.lw, QStringLiteral("80."));
        QCOMPARE(whole.lw->text(), QStringLiteral("80"));
        QCOMPARE(whole.w->fieldValueToSave(), QStringLiteral("80"));
        // Left, it is shown in the format's layout.
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        // Laying out waits until the field is left. Doing it while typing would turn the first
        // digit into 008 and leave no room for the second.
        QCOMPARE(whole.lw->text(), QStringLiteral("080"));
    }

    // A number box takes a point or a sign as the start of a number, but once
    // left it shows what it saves: a point alone, or the letters of a code
    // typed into it, leave no sign of a value that is not there.
    void aNumberBoxLeftShowsWhatItSaves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyped");
        QTest::addColumn<QString>("saved");
        // The point is accepted as the start of a number and the U is refused, so a point is all
        // that shows. Leaving the field removes that as well.
        QTest::newRow("a missing code's letters") << ".U"
                                                  << "."
                                                  << "";
        QTest::newRow("a point alone") << "."
                                       << "."
                                       << "";
        QTest::newRow("a closing point") << "12."
                                         << "12."
                                         << "12";
        QTest::newRow("a number") << "-1.5"
                                  << "-1.5"
                                  << "-1.5";
        // A sign alone is not cleared: it is saved as typed, so it stays visible too.
        QTest::newRow("a sign alone") << "-"
                                      << "-"
                                      << "-";
    }
    void aNumberBoxLeftShowsWhatItSaves()
    {
        QFETCH(QString, typed);
        LinePage p(Field::TYPE_NUMBER, QString(), 5);
        QTest::keyClicks(p.lw, typed);
        QTEST(p.lw->text(), "whileTyped");
        QTEST(p.w->fieldValueToSave(), "saved");
        // Typing the letters of a code does not mark the field as missing.
        QVERIFY(!p.w->isMissingValue());
        QVERIFY(EDC::leaveField(EDC::LeaveWithAllSteps));
        // Compared with the saved column on purpose: after leaving, what is shown and what is
        // saved must be the same text.
        QTEST(p.lw->text(), "saved");
        QTEST(p.w->fieldValueToSave(), "saved");
        // The field counts as null exactly when nothing would be saved, so the sign alone is a
        // value and the point alone is not.
        QCOMPARE(p.w->isNullValue(), p.w->fieldValueToSave().isEmpty());
    }

    void singleCaretFormatAdvancesAtStoreLength()
    {
        // One caret behind AB would make three characters, but the stored length is 10, and that
        // is what decides when the field is full.
        LinePage p(Field::TYPE_STRING, QStringLiteral("AB^"), 10);
        EDC::auto_advance = true;
        QSignalSpy move(p.lw, &VXlineWidget::MoveFocus);
        // Typing starts behind the two fixed letters.
        p.lw->setCursorPosition(2);
        // Two fixed letters and five typed ones make seven of ten, so the focus stays. The three
        // typed below fill the field.
        QTest::keyClicks(p.lw, QStringLiteral("cdefg"));
        QVERIFY(!move.contains(QList<QVariant> { 1 }));
        QTest::keyClicks(p.lw, QStringLiteral("hij"));
        QCOMPARE(p.w->getFieldValue().size(), 10);
        QVERIFY(move.contains(QList<QVariant> { 1 }));
    }

    void clicksStayInsideTheValue()
    {
        // The mask's blank positions lie past the value.
        LinePage p(Field::TYPE_STRING, QStringLiteral("^^^^^^^^^^"), 10, QStringLiteral("abc"));
        // The cursor starts inside the value and not at its end, so staying put can be told from a
        // jump to the end of abc.
        p.lw->setCursorPosition(1);
        // Four pixels from the right edge is well past three letters, over blank positions of the
        // mask. The click is ignored there, so no gap can arise between the value and what is
        // typed next.
        QTest::mouseClick(p.lw, Qt::LeftButton, Qt::NoModifier, QPoint(p.lw->width() - 4, p.lw->height() / 2));
        QCOMPARE(p.lw->cursorPosition(), 1);

        LinePage empty(Field::TYPE_STRING, QString(), 20);
        QTest::mouseClick(empty.lw, Qt::LeftButton, Qt::NoModifier, QPoint(empty.lw->width() / 2, 5));
        QCOMPARE(empty.lw->cursorPosition(), 0);
    }

    void rightStopsAtTheEndOfTheValue()
    {
        LinePage p(Field::TYPE_STRING, QStringLiteral("^^^^^^^^^^"), 10, QStringLiteral("abc"));
        p.lw->setCursorPosition(3);
        QTest::keyClick(p.lw, Qt::Key_Right);
        // The mask has ten positions, so the cursor would have room to go on. Stopping at 3 keeps
        // the next character directly behind abc.
        QCOMPARE(p.lw->cursorPosition(), 3);
    }

    void concealedAndMaskedPainting()
    {
        LinePage p(Field::TYPE_STRING, QString(), 5, QStringLiteral("abc"));
        // Both flags are set on the editor itself, because its own painting is tested here:
        // blinded without access means concealed.
        p.lw->blinded = true;
        p.lw->access_blinded = false;
        const QImage concealed = p.lw->grab().toImage();
        const QColor bg = fieldColor().backgroundColor();
        // Every third pixel in both directions is compared with the page colour, so text or an
        // outline showing through is likely to be hit.
        for (int x = 0; x < concealed.width(); x += 3)
            for (int y = 0; y < concealed.height(); y += 3)
                QCOMPARE(concealed.pixelColor(x, y), bg);

        p.lw->blinded = false;
        // The blinding is lifted first, since a concealed editor would show the page colour
        // instead of the mask.
        p.w->setFieldMode(EDC_FIELD_MASKED);
        const QImage masked = p.lw->grab().toImage();
        // The grey mask shows inside the outline.
        bool grey = false;
        // The middle row is searched from two pixels inside the left edge and stops short of the
        // right one, so grey in the outline is not taken for the mask.
        for (int x = 2; x < masked.width() - 3 && !grey; ++x)
            grey = masked.pixelColor(x, masked.height() / 2) == QColor(Qt::gray);
        QVERIFY(grey);
    }
};

OST_TEST(LineEditorTest)
// The state colours on the editors.
class EditorColourTest : public QObject
{
    Q_OBJECT
private slots:
    void textNeverInTheBackgroundColour()
    {
        // This is the shared table and not a copy. The two settings changed below are kept here
        // and put back at the end, so that later tests find the colours they expect.
        EdcColor &colours = fieldColor();
        const int mode = colours.background_mode;
        const bool black = colours.black_background;
        // A fresh colour set: black page, code 0 black as well.
        colours.background_mode = 0;
        colours.black_background = false;
        QWidget canvas;
        VXlineWidget line(&canvas, QStringLiteral("plt001_010"), false);
        VXtextWidget text(&canvas, QStringLiteral("plt001_011"), false);
        line.setFieldColor(EDC_COLOR_NORMAL, false);
        text.setFieldColor(EDC_COLOR_NORMAL, false);
        // The cast gives both editors one common type, which the braced list needs.
        for (QWidget *editor : { static_cast<QWidget *>(&line), static_cast<QWidget *>(&text) }) {
            const QPalette pal = editor->palette();
            QCOMPARE(pal.color(QPalette::Base), QColor(Qt::black));
            // Page and code 0 are both black at this point, so the text is switched to white;
            // black on black could not be read.
            QCOMPARE(pal.color(QPalette::Text), QColor(Qt::white));
        }
        line.setFieldColor(EDC_COLOR_ILLEGAL, false);
        // The switch applies to a clash of colours alone: the illegal colour differs from the page
        // and is used as it is.
        QCOMPARE(line.palette().color(QPalette::Text), colours.illegal_color);
        QCOMPARE(line.color_code, EDC_COLOR_ILLEGAL);
        colours.background_mode = mode;
        colours.black_background = black;
    }
};

OST_TEST(EditorColourTest)
#include "tst_lineeditor.moc"
