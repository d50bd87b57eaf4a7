/*
 * Describes fields on a Page, opens it and checks the widgets that come out: the editor chosen and
 * its place, the value text going in and back, and the colours and frames painted. What decides
 * the editor, such as lengths, codes, labels and a fixed visit number, is set before open, because
 * the widgets exist once it returns. Tests then fetch a widget by index or by field number, drive
 * it through calls such as setFieldValue and setFieldMode, and look at the editor inside it. Where
 * no page layout matters, a bare FieldWidget on a canvas takes its place. The table behind
 * fieldColor is one object shared by the whole process.
 */
#include "EntryGuiFixture.h"
#include "OstTest.h"

#include "entry/gui/EdcColor.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXcomboWidget.h"
#include "entry/gui/VXfocusStyle.h"
#include "entry/gui/VXframeWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXpixmap.h"
#include "entry/gui/VXtextWidget.h"
#include "entry/gui/VXvasWidget.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOption>

using entrygui::Page;

// Which editor a field gets, where it goes, and how the modes decide what
// the user may see and change.
class FieldWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void editorKindFollowsTheField()
    {
        Page p;
        Field *text = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 20) }, QString(), 40);
        text->displayLen = 10; // longer stored than shown: multi-line
        // Stored length 10 with no shorter display length set, so this text field gets the
        // single-line editor.
        Field *line = p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 20) }, QString(), 10);
        Field *combo = p.field(Field::TYPE_CHOICE, 12, { QRect(10, 70, 60, 20) });
        Field *choice = p.field(Field::TYPE_CHOICE, 13, { QRect(10, 100, 20, 20), QRect(40, 100, 20, 20) });
        for (Field *f : { combo, choice }) {
            // Code 0 with an empty label stands for nothing chosen. The combo lists it, giving
            // three entries with L1 at index 1, while the choice field has boxes for codes 1 and 2
            // alone.
            f->setValue(0, 0);
            f->setLabel(0, QString());
            for (int i = 1; i <= 2; ++i) {
                f->setValue(i, quint16(i));
                f->setLabel(i, QStringLiteral("L%1").arg(i));
            }
        }
        p.open({});
        QCOMPARE(p.canvas.fieldCount(), 4);
        QVERIFY(p.at(0)->text_widget && !p.at(0)->line_widget);
        QVERIFY(p.at(1)->line_widget);
        // Widgets are indexed in the order the fields were described, so index 1 is field 11.
        QCOMPARE(p.at(1)->field, line);
        // The name ends in the field number padded to three digits, 11 giving 011, and the editor
        // inside carries the same name as its widget.
        QCOMPARE(p.at(1)->objectName(), QStringLiteral("plt001_011"));
        QCOMPARE(p.at(1)->line_widget->objectName(), QStringLiteral("plt001_011"));
        QVERIFY(p.at(2)->combo_widget);
        QCOMPARE(p.at(2)->combo_widget->count(), 3);
        QCOMPARE(p.at(2)->combo_widget->itemText(1), QStringLiteral("L1"));
        QVERIFY(p.at(3)->choice_widget);
        QCOMPARE(p.at(3)->choice_widget->count(), 2);
        QVERIFY(p.at(3)->choice_widget->at(1)->frame);
        // Box i stands for code i + 1.
        QCOMPARE(p.at(3)->setFieldValue(QStringLiteral("2")), QString());
        QVERIFY(p.at(3)->choice_widget->at(1)->isChecked());
        QCOMPARE(p.at(3)->getFieldValue(), QStringLiteral("2"));
        QCOMPARE(p.at(3)->getChoiceLabel(), QStringLiteral("L2"));
        // A text field placed on its box scrolls to it two pixels taller.
        FieldWidget bare(EDC_TYPE_TEXT, &p.canvas, QStringLiteral("plt001_020"));
        bare.drawTextField(QRect(10, 10, 100, 20));
        QCOMPARE(bare.getScrollRect(true), QRect(10, 10, 100, 22));
        QCOMPARE(bare.getScrollRect(false), QRect(10, 10, 100, 20));
    }

    void boxGeometry_data()
    {
        // A row gives the box from the field definition, the rectangle expected for the input
        // itself and the larger one expected around it.
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("outer");
        // The 20x20 square is centred in whole pixels: x is 100 + (30 - 20) / 2 = 105 and y is 50
        // + (25 - 20) / 2 = 52. The outer rectangle is written by its two corners, which QRect
        // counts as inside, so 98 to 127 makes 30 pixels.
        QTest::newRow("check 30x25") << int(EDC_TYPE_CHECK) << QRect(100, 50, 30, 25) << QRect(105, 52, 20, 20)
                                     << QRect(QPoint(98, 48), QPoint(127, 77));
        // An odd side is raised to an even one.
        QTest::newRow("check 13x13") << int(EDC_TYPE_CHECK) << QRect(100, 50, 13, 13) << QRect(100, 50, 14, 14)
                                     << QRect(98, 48, 18, 18);
        // The outer square at the corner misses the centred box: it grows around it.
        QTest::newRow("choice 40x20") << int(EDC_TYPE_CHOICE) << QRect(100, 50, 40, 20) << QRect(113, 53, 14, 14)
                                      << QRect(111, 51, 18, 18);
        // The box is not taken as it is: width 20 is raised to 30 and height 30 is cut to 26. The
        // outer rectangle adds three pixels on each side, 30 + 6 = 36 and 26 + 6 = 32.
        QTest::newRow("combo") << int(EDC_TYPE_COMBO) << QRect(10, 10, 20, 30) << QRect(10, 10, 30, 26)
                               << QRect(7, 7, 36, 32);
        // A scale keeps its box unchanged and gets the same three-pixel margin as the combo.
        QTest::newRow("vas") << int(EDC_TYPE_VAS) << QRect(10, 10, 200, 20) << QRect(10, 10, 200, 20)
                             << QRect(7, 7, 206, 26);
    }
    void boxGeometry()
    {
        QFETCH(int, type);
        QFETCH(QRect, box);
        // A plain QWidget is enough as parent: getFieldRect needs just the type given to the
        // constructor and the box passed in.
        QWidget canvas;
        FieldWidget w(EDC_FieldType(type), &canvas, QStringLiteral("plt001_010"));
        QRect outer, editor;
        // The outer rectangle is filled before the editor one, the reverse of the column order.
        // Both have the same type, so a swap would compile.
        w.getFieldRect(box, outer, editor);
        QTEST(editor, "editor");
        QTEST(outer, "outer");
    }

    void lineGeometry()
    {
        Page p;
        Field *formatted = p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 20, 22) }, QStringLiteral("nnnnnnnn"));
        Field *plain = p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 300, 22) }, QString(), 3);
        // Same type, box and format as field 10, so that a difference in width can come from the
        // field number alone.
        Field *key = p.field(Field::TYPE_NUMBER, 6, { QRect(10, 70, 20, 22) }, QStringLiteral("nnnnnnnn"));
        Q_UNUSED(formatted);
        Q_UNUSED(plain);
        Q_UNUSED(key);
        p.open({});
        FieldWidget *keyW = p.canvas.findFieldWidget(6);
        FieldWidget *numW = p.canvas.findFieldWidget(10);
        FieldWidget *strW = p.canvas.findFieldWidget(11);
        // A formatted field is centred and kept to its box; a key field may grow.
        QVERIFY(numW->line_widget->alignment() & Qt::AlignHCenter);
        // The eight digits of the format do not fit in the 20 pixel box. The width still stays at
        // 20 + 4 = 24 and is not stretched to the text.
        QCOMPARE(numW->line_widget->width(), 24);
        QVERIFY(keyW->line_widget->width() > 24);
        // Without format the width follows the display length in "0"s.
        const QFontMetrics fm(strW->line_widget->font());
        // Three zeros for the length of 3, plus five pixels. The 300 pixel box has no say in it.
        QCOMPARE(strW->line_widget->width(), fm.boundingRect(QStringLiteral("000")).width() + 5);
        QVERIFY(strW->line_widget->alignment() & Qt::AlignLeft);
        // The widget surrounds its editor by two pixels on each side, which leaves room for a
        // frame.
        QCOMPARE(numW->geometry(), numW->line_widget->geometry().adjusted(-2, -2, 2, 2));
    }

    void modesDecideVisibilityAndEditing()
    {
        Page p;
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        Field *visit = p.field(Field::TYPE_NUMBER, 5, { QRect(10, 40, 40, 22) }, QString(), 2);
        // The fixed visit number belongs to the plate and is set before open, so that field 5 is
        // recognised as fixed when its widget is made.
        p.s.plate->fixVisit = true;
        p.s.plate->fixVisitNumber = 3;
        p.open({});
        FieldWidget *w = p.canvas.findFieldWidget(10);
        QVERIFY(w->isUserEditable());
        // Hiding takes away editing as well as sight, and going back to normal mode restores both.
        // The blinded case below depends on this, since there the same call must not bring the
        // editor back.
        w->setFieldMode(EDC_FIELD_HIDDEN);
        QVERIFY(w->line_widget->isHidden());
        QVERIFY(!w->isUserEditable());
        w->setFieldMode(EDC_FIELD_NORMAL);
        QVERIFY(!w->line_widget->isHidden());
        QVERIFY(w->isUserEditable());
        // Blinded without access: hidden whatever the mode.
        w->setBlinded(true);
        w->setAccessBlinded(false);
        w->setFieldMode(EDC_FIELD_NORMAL);
        QVERIFY(w->line_widget->isHidden());
        QVERIFY(!w->line_widget->isEnabled());
        QVERIFY(!w->hasAccessBlinded());
        // A key field is not made editable on the data page.
        FieldWidget *v = p.canvas.findFieldWidget(5);
        v->setUserEditable(true);
        QVERIFY(!v->isUserEditable());
        // A fixed visit number stays in view mode.
        QVERIFY(visit->isFixVisitNumber());
        v->setViewMode(false);
        // Switching view mode off has no effect here: the edit mode stays at none.
        QCOMPARE(v->edit_mode, EDC_EDIT_NONE);
    }

    void constantWithMissingCode()
    {
        // Two constants with the same text, a missing code, that differ in the essential flag
        // alone. The optional one counts as missing: its editor stays empty, the code is kept in
        // const_missing and the colour is pending. The essential one keeps nothing there and has
        // the normal colour.
        Page p;
        Field *optional = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        optional->constant = true;
        optional->constantValue = QStringLiteral("NA");
        Field *essential = p.field(Field::TYPE_STRING, 11, { QRect(10, 40, 100, 22) }, QString(), 5);
        essential->constant = true;
        essential->constantValue = QStringLiteral("NA");
        essential->essential = true;
        // The plate is handed to the canvas and drawn directly, so the constants are seen as
        // drawing leaves them, with no record opened.
        p.canvas.plate = p.s.plate;
        p.canvas.drawFields(true);
        FieldWidget *a = p.at(0);
        FieldWidget *b = p.at(1);
        QCOMPARE(a->const_missing, QStringLiteral("NA"));
        QCOMPARE(a->line_widget->text(), QString());
        QCOMPARE(a->getFieldColor(), EDC_COLOR_PENDING);
        QCOMPARE(b->const_missing, QString());
        QCOMPARE(b->getFieldColor(), EDC_COLOR_NORMAL);
        // The code is saved although the editor shows nothing, so the saved text cannot be taken
        // from the editor here.
        QCOMPARE(a->fieldValueToSave(), QStringLiteral("NA"));
        // A constant refuses any other value and keeps what it shows.
        QCOMPARE(a->setFieldValue(QStringLiteral("NA")), QString());
        QCOMPARE(a->setFieldValue(QStringLiteral("x")), QStringLiteral("cannot assign value to constant field"));
    }
};
OST_TEST(FieldWidgetTest)

// The value text carried into the editor and back.
class FieldValueTest : public QObject
{
    Q_OBJECT
private slots:
    void timeParts_data()
    {
        // The message is what setFieldValue returns. It is empty when the value went in unchanged,
        // and a message does not mean refusal: with 12:345 the editor still shows 12:34.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Times fill on the left; digits typed without separators keep their part.
        QTest::newRow("9:5") << "9:5"
                             << "09:05"
                             << "value has been modified to fit field format";
        QTest::newRow("1230") << "1230"
                              << "12:30"
                              << "value has been modified to fit field format";
        // A lone digit counts as minutes, not hours, so 5 becomes 00:05.
        QTest::newRow("5") << "5"
                           << "00:05"
                           << "value has been modified to fit field format";
        // Extra digits are cut at the end of the value alone. Three digits before the colon leave
        // no clear hour, so the value is refused and the editor stays empty.
        QTest::newRow("123:45") << "123:45"
                                << ""
                                << "value does not match field format nn:nn";
        QTest::newRow("12:345") << "12:345"
                                << "12:34"
                                << "value is too large and has been truncated";
        QTest::newRow("12:34:56") << "12:34:56"
                                  << "12:34"
                                  << "value is too large and has been truncated";
        QTest::newRow("exact") << "08:15"
                               << "08:15"
                               << "";
        // Four digits split into two pairs, but five without a colon have no sure place for the
        // separator and are refused.
        QTest::newRow("12345") << "12345"
                               << ""
                               << "value does not match field format nn:nn";
    }
    void timeParts()
    {
        QFETCH(QString, value);
        Page p;
        p.field(Field::TYPE_TIME, 10, { QRect(10, 10, 80, 22) }, QStringLiteral("hh:mm"));
        p.open({});
        FieldWidget *w = p.at(0);
        // The value has to go in before the text is compared, so these two lines cannot change
        // places.
        QTEST(w->setFieldValue(value), "message");
        QTEST(w->line_widget->text(), "shown");
    }

    // A time format spelt in capitals reads and saves the stored value, never
    // the editor's blank mask in its place.
    void timeFormatInCapitals()
    {
        Page p;
        p.field(Field::TYPE_TIME, 10, { QRect(10, 10, 80, 22) }, QStringLiteral("HH:MM"));
        p.open({});
        FieldWidget *w = p.at(0);
        QCOMPARE(w->setFieldValue(QStringLiteral("09:30")), QString());
        QCOMPARE(w->fieldValueToSave(), QStringLiteral("09:30"));
    }

    void datesChecksAndVas()
    {
        Page p;
        p.field(Field::TYPE_DATE, 10, { QRect(10, 10, 100, 22) }, QStringLiteral("mm/dd/yy"));
        Field *check = p.field(Field::TYPE_CHECK, 11, { QRect(10, 40, 20, 20) });
        // Index 0 holds the code for an unchecked box and index 1 the code for a checked one.
        check->setValue(0, 0);
        check->setValue(1, 1);
        Field *vas = p.field(Field::TYPE_VAS, 12, { QRect(10, 70, 300, 20) });
        vas->leftValue = 0;
        vas->rightValue = 10;
        vas->precision = 1;
        p.open({});
        FieldWidget *date = p.at(0);
        // The format has room for a two-digit year. A date of ten characters is refused whole
        // rather than cut to eight, which would leave 12/31/20, a different year.
        QCOMPARE(date->setFieldValue(QStringLiteral("12/31/2012")),
            QStringLiteral("value is too large to fit in the field"));
        QCOMPARE(date->getFieldValue(), QString());
        FieldWidget *box = p.at(1);
        QCOMPARE(box->setFieldValue(QStringLiteral("1")), QString());
        QVERIFY(box->check_widget->isChecked());
        QCOMPARE(box->setFieldValue(QStringLiteral("0")), QString());
        QVERIFY(!box->check_widget->isChecked());
        for (const char *bad : { "2", "-1", "x" }) {
            // The box is ticked again before each bad code, so that the check below shows the
            // refusal clearing it and not a box that was empty already.
            box->setFieldValue(QStringLiteral("1"));
            QCOMPARE(box->setFieldValue(QString::fromLatin1(bad)), QStringLiteral("invalid Check code"));
            QVERIFY(!box->check_widget->isChecked());
        }
        // An empty check field reads as its unchecked code.
        QCOMPARE(box->getFieldValue(), QStringLiteral("0"));
        FieldWidget *scale = p.at(2);
        // With a precision of 1 the second decimal is cut, not rounded: 3.25 gives 3.2 and not
        // 3.3.
        QCOMPARE(scale->setFieldValue(QStringLiteral("3.25")), QStringLiteral("decimal places have been dropped"));
        QCOMPARE(scale->getFieldValue(), QStringLiteral("3.2"));
        // Dropping a zero does not change the number, so 3.20 goes in without a message.
        QCOMPARE(scale->setFieldValue(QStringLiteral("3.20")), QString());
        QCOMPARE(scale->setFieldValue(QStringLiteral("abc")), QStringLiteral("invalid VAS number"));
        QCOMPARE(scale->getFieldValue(), QString());
    }

    void choiceReportsItsChange()
    {
        Page p;
        Field *f = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20) });
        f->setValue(0, 0);
        f->setValue(1, 1);
        f->setValue(2, 2);
        p.open({});
        FieldWidget *w = p.at(0);
        // The spy is attached after open, so signals sent while the page was set up do not enter
        // the count.
        QSignalSpy changed(w, &FieldWidget::ValueChanged);
        QCOMPARE(w->setFieldValue(QStringLiteral("2")), QString());
        // Code 0 has no box. It is accepted and takes the tick away from the second box.
        QCOMPARE(w->setFieldValue(QStringLiteral("0")), QString());
        QVERIFY(!w->choice_widget->at(1)->isChecked());
        QCOMPARE(w->setFieldValue(QStringLiteral("7")), QStringLiteral("invalid Choice code"));
        QCOMPARE(w->setFieldValue(QString()), QString());
        // One signal for each of the four calls above. The refused 7 and the empty value after it
        // count too.
        QCOMPARE(changed.count(), 4);
        // In view mode setFieldValue sends no change, so the count stays at four.
        w->setViewMode(true);
        w->setFieldValue(QStringLiteral("1"));
        QCOMPARE(changed.count(), 4);
    }

    void savedFormOfTexts()
    {
        Page p;
        Field *t = p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 40) }, QString(), 40);
        t->displayLen = 10;
        p.field(Field::TYPE_TIME, 11, { QRect(10, 60, 80, 22) }, QStringLiteral("hh:mm"));
        p.open({});
        FieldWidget *text = p.at(0);
        text->setFieldValue(QStringLiteral("one\ntwo|three"));
        // The record's separator and line breaks never reach the saved text.
        QCOMPARE(text->fieldValueToSave(), QStringLiteral("one two?three"));
        // A missing code takes the place of the text in the saved form.
        text->setMissingValue(QStringLiteral("NA"));
        QCOMPARE(text->fieldValueToSave(), QStringLiteral("NA"));
        FieldWidget *time = p.at(1);
        time->line_widget->setText(QStringLiteral("12"));
        // The separator is there although just the hour was put in, so a half-filled time reads as
        // 12: and not 12.
        QCOMPARE(time->getFieldValue(), QStringLiteral("12:"));
        // Whatever reaches an editor, no "|" reaches the record.
        FieldWidget bare(EDC_TYPE_NUMBER, &p.canvas, QStringLiteral("plt001_020"));
        bare.line_widget->setText(QStringLiteral("1|2."));
        // Two rules meet in one value: the bar becomes a question mark and the closing point of a
        // number goes, so 1|2. reads as 1?2.
        QCOMPARE(bare.getFieldValue(), QStringLiteral("1?2"));
        QCOMPARE(bare.fieldValueToSave(), QStringLiteral("1?2"));
    }
};
OST_TEST(FieldValueTest)

// The shared colour table and the small painting classes.
class FieldColourTest : public QObject
{
    Q_OBJECT
private slots:
    void colourCodes()
    {
        EdcColor fresh(false);
        // Before a preference is applied the page is black, and so is a
        // legal value: code 0 follows the preference flag alone.
        QCOMPARE(fresh.backgroundColor(), QColor(Qt::black));
        QCOMPARE(fresh.color(EDC_COLOR_NORMAL), QColor(Qt::black));
        // Changing the mode does not touch code 0: the flag passed to the constructor was false,
        // and with true the same code gives white further down.
        fresh.background_mode = 1;
        QCOMPARE(fresh.color(EDC_COLOR_NORMAL), QColor(Qt::black));
        QCOMPARE(fresh.color(6), QColor(Qt::black));
        fresh.background_mode = 2;
        QCOMPARE(fresh.color(-1), QColor(Qt::black));
        EdcColor black(true);
        QCOMPARE(black.color(EDC_COLOR_NORMAL), QColor(Qt::white));
        QCOMPARE(black.color(EDC_COLOR_ILLEGAL), QColor(255, 0, 0));
        QCOMPARE(black.color(EDC_COLOR_RESOLVED), QColor(0, 204, 0));
        // Two calls return the same address, so a colour changed through one reference is seen by
        // all users of the table.
        QCOMPARE(&fieldColor(), &fieldColor());
    }

    void pixmapColourLines()
    {
        const char *const xpm[] = { "2 1 2 1", "+ c #ffffff", ". c None", "+." };
        VXpixmap pm(xpm, 4);
        pm.replace("+", QColor(0x12, 0x34, 0x56));
        QCOMPARE(QByteArray(pm.xpm_lines[1]), QByteArray("+ c #123456"));
        // A replacement may not outgrow the line it overwrites. The old line has eight characters,
        // four go to the key and the c, and four are left for #123, which is still a readable
        // colour.
        pm.replace(".", QColor(0x12, 0x34, 0x56));
        QCOMPARE(QByteArray(pm.xpm_lines[2]), QByteArray(". c #123"));
        QVERIFY(!pm.getPixmap().isNull());
        // A null key and an invalid colour are both ignored, and the line replaced earlier stays
        // as it was.
        pm.replace(nullptr, Qt::red);
        pm.replace("+", QColor());
        QCOMPARE(QByteArray(pm.xpm_lines[1]), QByteArray("+ c #123456"));
        // Null data gives no lines even though a count of 3 is passed, so nothing is read through
        // the pointer.
        VXpixmap empty(nullptr, 3);
        QCOMPARE(empty.line_count, 0);
        QVERIFY(empty.getPixmap().isNull());
    }

    void focusStyleSitsFlush()
    {
        VXfocusStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PM_FocusFrameHMargin), 0);
        QCOMPARE(style.pixelMetric(QStyle::PM_FocusFrameVMargin), 0);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = QRect(0, 0, 20, 20);
        // The frame is drawn in the palette's text colour; red on white makes it easy to find.
        option.palette.setColor(QPalette::Text, Qt::red);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        // The painter is ended first so that painting is finished before the pixels are read.
        painter.end();
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(17, 17), QColor(Qt::red));
        // The line on the right and lower side runs at pixel 17, so 18 is already outside it.
        QCOMPARE(image.pixelColor(18, 18), QColor(Qt::white));
    }

    void setFieldColorOnlyWhenChangedOrForced()
    {
        Page p;
        p.field(Field::TYPE_STRING, 10, { QRect(10, 10, 100, 22) }, QString(), 5);
        p.open({});
        FieldWidget *w = p.at(0);
        w->setFieldColor(EDC_COLOR_ILLEGAL, false);
        QCOMPARE(w->getFieldColor(), EDC_COLOR_ILLEGAL);
        QCOMPARE(w->line_widget->palette().color(QPalette::Text), fieldColor().illegal_color);
        // Wiping the palette behind the widget's back shows whether the next call really sets the
        // colour: the stored code still says illegal.
        w->line_widget->setPalette(QPalette());
        w->setFieldColor(EDC_COLOR_ILLEGAL, false); // same code: nothing happens
        QVERIFY(w->line_widget->palette().color(QPalette::Text) != fieldColor().illegal_color);
        w->switchBackground(); // always forced
        QCOMPARE(w->line_widget->palette().color(QPalette::Text), fieldColor().illegal_color);
    }

    void choiceFrameFollowsTheBoxInUse()
    {
        Page p;
        Field *f
            = p.field(Field::TYPE_CHOICE, 10, { QRect(10, 10, 20, 20), QRect(40, 10, 20, 20), QRect(70, 10, 20, 20) });
        for (int i = 0; i <= 3; ++i)
            f->setValue(i, quint16(i));
        p.open({});
        // A widget gets keyboard focus in an active window alone, so without one the test is
        // skipped rather than failed.
        p.canvas.activateWindow();
        QApplication::setActiveWindow(&p.canvas);
        if (!QTest::qWaitForWindowActive(&p.canvas))
            QSKIP("no active window on this platform");
        FieldWidget *w = p.at(0);
        VXcheckWidget *second = w->choice_widget->at(1);
        VXcheckWidget *third = w->choice_widget->at(2);
        third->setFocus(Qt::OtherFocusReason);
        QVERIFY(third->hasFocus());
        // The index counts from zero, so 2 is the third box, the one with the focus.
        w->choice_index = 2;
        // A stale red frame is left on the second box. Painting the widget has to clear it to the
        // window colour as well as frame the third box.
        second->frame->slotDrawFrame(Qt::red);
        // repaint paints at once, whereas update would leave the frames unchanged until the event
        // loop runs.
        w->repaint();
        QCOMPARE(third->frame->frame_color, third->palette().color(QPalette::Text));
        QCOMPARE(second->frame->frame_color, second->frame->palette().color(QPalette::Window));
    }
};
OST_TEST(FieldColourTest)

#include "tst_fieldwidget.moc"
