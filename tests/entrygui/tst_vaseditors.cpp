/*
 * Presses, keys and set values drive the scale editor, and the tests compare the arrow's position
 * with the reading it stands for. Most use a bare scale whose 200 pixels of travel make the sums
 * easy: a press at x puts the arrow at x - 8, and the reading is that share of the range. Others
 * place the scale on an entry page, for missing-value codes and painting, or in a list cell that
 * writes to its column. Values set from outside keep to different rules than pressed ones, so both
 * ways are covered.
 */
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "entry/gui/VXvasCell.h"
#include "entry/gui/VXvasWidget.h"

#include <QSignalSpy>

using entrygui::Page;

namespace {
// A scale 216 pixels wide: with the 16-pixel arrow, 200 pixels of travel.
struct Scale
{
    QWidget canvas;
    // A child of canvas, which deletes it; the pointer is valid as long as the Scale.
    VXvasWidget *vas;
    explicit Scale(int first = 0, int second = 100, int decimals = 1)
    {
        canvas.resize(400, 400);
        vas = new VXvasWidget(&canvas, QStringLiteral("plt001_010"), false);
        vas->setGeometry(QRect(10, 10, 216, 30));
        vas->setRange(first, second, decimals);
        canvas.show();
    }
    // x counts from the left edge of the scale, and half an arrow, 8 pixels, lies before position
    // 0. Presses from 8 to 208 therefore cover positions 0 to 200.
    void press(int x) { QTest::mousePress(vas, Qt::LeftButton, Qt::NoModifier, QPoint(x, 20)); }
};
} // namespace

// The scale editors of pages and list cells.
class VasEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void pressReadsTheValue_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("reading");
        // Here x = 108 is position 100, half of the 200 pixels, hence 50.0. With x = 58 the
        // position is 50, a quarter: 25.0 on a scale from 0 to 100, but 75.0 on one from 100 to 0.
        QTest::newRow("ascending middle") << 0 << 100 << 108 << "50.0";
        QTest::newRow("ascending quarter") << 0 << 100 << 58 << "25.0";
        QTest::newRow("descending middle") << 100 << 0 << 108 << "50.0";
        QTest::newRow("descending quarter") << 100 << 0 << 58 << "75.0";
        QTest::newRow("descending left end") << 100 << 0 << 8 << "100.0";
        QTest::newRow("descending right end") << 100 << 0 << 208 << "0.0";
        // With no span between the ends each position means 5.0, yet the arrow still follows the
        // pointer to 100.
        QTest::newRow("equal ends") << 5 << 5 << 108 << "5.0";
    }
    void pressReadsTheValue()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, x);
        Scale s(first, second);
        s.press(x);
        QTEST(s.vas->reading, "reading");
        // The arrow is centred on the pointer, so its left edge lies half its width before x.
        QCOMPARE(s.vas->indicator_rect.left(), x - 8);
        // Painting a scale whose ends are equal divides by nothing.
        QVERIFY(!s.vas->grab().isNull());
    }

    // A scale shows its reading as a scale given that reading anew shows
    // it: after other readings, and in a new font, near either end too.
    void readingShowsAsOnAFreshScale()
    {
        // Returns a pointer into the page it is given, so that page has to outlive each use of the
        // scale.
        const auto scale = [](Page &p) {
            Field *f = p.field(Field::TYPE_VAS, 10, { QRect(10, 10, 216, 30) });
            f->leftValue = 0;
            f->rightValue = 100;
            p.open({ QString(), QString(), QString(), QString(), QString() });
            return p.at(0)->vas_widget;
        };
        Page p;
        VXvasWidget *vas = scale(p);
        QVERIFY(vas);
        QFont big = vas->font();
        big.setPointSize(big.pointSize() + 5);
        // Takes the picture before it returns, because the local page and its scale are gone
        // afterwards. The font is set before the value here, while the scale under test gets its
        // font after the value; both orders must paint alike.
        const auto fresh = [&scale](const QString &value, const QFont *font) {
            Page other;
            VXvasWidget *w = scale(other);
            if (font)
                w->setFont(*font);
            w->setReadingValue(value);
            return w->grab().toImage();
        };
        // 50 comes back after a short reading and after both ends, so anything left over from an
        // earlier reading would show as a difference in the picture.
        const QStringList values = { QStringLiteral("50"), QStringLiteral("7"), QStringLiteral("50"),
            QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("50") };
        for (const QString &value : values) {
            vas->setReadingValue(value);
            QCOMPARE(vas->grab().toImage(), fresh(value, nullptr));
        }
        vas->setFont(big);
        // The list ends with 50, so the scale still holds that reading when its font changes.
        QCOMPARE(vas->grab().toImage(), fresh(QStringLiteral("50"), &big));
    }

    void rangeGivenLargerFirst()
    {
        // The ends are stored in ascending order and the direction is kept apart in reversed. The
        // tooltip still names them in the order given.
        Scale s(100, 0, 1);
        QCOMPARE(s.vas->min_value, 0);
        QCOMPARE(s.vas->max_value, 100);
        QVERIFY(s.vas->reversed);
        QCOMPARE(s.vas->toolTip(), QStringLiteral("Value range: 100 ~ 0"));
    }

    void readingValuePlacesTheArrow()
    {
        Scale s;
        QSignalSpy changed(s.vas, &VXvasWidget::ValueChanged);
        s.vas->setReadingValue(QStringLiteral("50"));
        QCOMPARE(s.vas->indicator_rect.left(), 100);
        // One decimal is set for this scale, so "50" is written as "50.0".
        QCOMPARE(s.vas->reading, QStringLiteral("50.0"));
        QVERIFY(s.vas->solid_indicator);
        s.vas->setReadingValue(QStringLiteral("0"));
        QCOMPARE(s.vas->indicator_rect.left(), 0);
        s.vas->setReadingValue(QStringLiteral("100"));
        QCOMPARE(s.vas->indicator_rect.left(), 200);
        // Out of range: nothing moves, the change is still announced.
        s.vas->setReadingValue(QStringLiteral("150"));
        QCOMPARE(s.vas->indicator_rect.left(), 200);
        // One signal for each of the four calls: 50, 0, 100 and the refused 150.
        QCOMPARE(changed.count(), 4);
        // The field's own value turns the arrow hollow and keeps its text.
        s.vas->setValue(QStringLiteral("25"));
        QVERIFY(!s.vas->solid_indicator);
        QCOMPARE(s.vas->reading, QStringLiteral("25"));
    }

    // A press off the arrow leaves a loaded reading that already means the
    // value there as it is, and the scale unchanged; another value replaces
    // it. On 0 to 10 the reading "5" puts the arrow at 99, and 5 lies at 100.
    void positionKeepsAReadingOfTheSameValue_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<int>("changes");
        // One pixel is 0.05 on this scale, so position 100 means 5. The number of decimals decides
        // whether two values count as the same: position 102 means 5.1, which rounds to 5 without
        // decimals and keeps the loaded "5", but replaces it when one decimal is shown.
        QTest::newRow("whole number at its value") << 1 << "5" << 100 << "5" << 0;
        QTest::newRow("more decimals at its value") << 0 << "5.00" << 100 << "5.00" << 0;
        QTest::newRow("rounded to the same reading") << 0 << "5" << 102 << "5" << 0;
        QTest::newRow("another value") << 1 << "5" << 50 << "2.5" << 1;
        QTest::newRow("a tenth on") << 1 << "5" << 102 << "5.1" << 1;
    }
    void positionKeepsAReadingOfTheSameValue()
    {
        QFETCH(int, decimals);
        QFETCH(QString, loaded);
        QFETCH(int, position);
        Scale s(0, 10, decimals);
        s.vas->setValue(loaded);
        // Checked first, so that position 100 is known to be a real move of the arrow and not
        // where it already stood.
        QCOMPARE(s.vas->indicator_rect.left(), 99);
        // Created after the loading, so that only changes made by setPosition are counted.
        QSignalSpy changed(s.vas, &VXvasWidget::ValueChanged);
        s.vas->setPosition(position);
        // The arrow goes to the new position even where the reading is kept.
        QCOMPARE(s.vas->indicator_rect.left(), position);
        QTEST(s.vas->reading, "reading");
        QTEST(int(changed.count()), "changes");
    }

    void keys()
    {
        Scale s;
        s.press(108);
        QSignalSpy deleting(s.vas, &VXvasWidget::DeleteMissingValue);
        // Across the scale nothing happens.
        QTest::keyClick(s.vas, Qt::Key_Up);
        QCOMPARE(s.vas->indicator_rect.left(), 100);
        // Shift moves the arrow ten pixels; the value follows the position.
        QTest::keyClick(s.vas, Qt::Key_Right, Qt::ShiftModifier);
        // Ten of 200 pixels are 5 on a range of 100, so 50.0 becomes 55.0. Without Shift the arrow
        // moves one pixel, to 109, which reads 54.5.
        QCOMPARE(s.vas->indicator_rect.left(), 110);
        QCOMPARE(s.vas->reading, QStringLiteral("55.0"));
        QTest::keyClick(s.vas, Qt::Key_Left);
        QCOMPARE(s.vas->reading, QStringLiteral("54.5"));
        // Space erases without asking to delete a missing-value code.
        QTest::keyClick(s.vas, Qt::Key_Space);
        QVERIFY(s.vas->reading.isEmpty());
        QCOMPARE(deleting.count(), 0);
        // Space has erased the reading, so a new press gives Delete something to erase.
        s.press(108);
        QTest::keyClick(s.vas, Qt::Key_Delete);
        QVERIFY(s.vas->reading.isEmpty());
        QCOMPARE(deleting.count(), 1);
    }

    void pressNearTheEndsChangesNothing()
    {
        Scale s;
        s.press(108);
        // A press outside the travel is ignored, not moved to the nearest end; otherwise the
        // reading would become 0.0 here and 100.0 below. Positions 0 and 200 themselves are still
        // accepted.
        s.press(4); // position -4
        QCOMPARE(s.vas->reading, QStringLiteral("50.0"));
        s.press(213); // position 205
        QCOMPARE(s.vas->reading, QStringLiteral("50.0"));
    }

    void verticalScale()
    {
        QWidget canvas;
        canvas.resize(400, 400);
        auto *vas = new VXvasWidget(&canvas, QStringLiteral("plt001_010"), false);
        vas->setGeometry(QRect(10, 10, 30, 216));
        vas->setRange(0, 100, 0);
        // Nothing asks for a vertical scale: the box, 30 wide and 216 high, makes it one.
        QVERIFY(vas->vertical);
        canvas.show();
        // Upwards from the bottom edge: 108 pixels up is the middle.
        QTest::mousePress(vas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 216 - 108));
        QCOMPARE(vas->reading, QStringLiteral("50"));
        QTest::keyClick(vas, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(vas->reading, QStringLiteral("55"));
        QTest::keyClick(vas, Qt::Key_Right);
        QCOMPARE(vas->reading, QStringLiteral("55"));
    }

    void missingCodeIgnoresThePointer()
    {
        Page p;
        Field *f = p.field(Field::TYPE_VAS, 10, { QRect(10, 10, 216, 30) });
        f->leftValue = 0;
        f->rightValue = 100;
        p.open({ QString(), QString(), QString(), QString(), QString() });
        FieldWidget *w = p.at(0);
        QVERIFY(w->vas_widget);
        // The code belongs to the field's widget, so this test needs a scale on a page. While it
        // is set, neither a press nor an arrow key may produce a reading.
        w->missing_value = QStringLiteral("NA");
        QTest::mousePress(w->vas_widget, Qt::LeftButton, Qt::NoModifier, QPoint(108, 20));
        QVERIFY(w->vas_widget->reading.isEmpty());
        QTest::keyClick(w->vas_widget, Qt::Key_Right);
        QVERIFY(w->vas_widget->reading.isEmpty());
        // Backspace still asks to delete the code.
        QSignalSpy deleting(w->vas_widget, &VXvasWidget::DeleteMissingValue);
        QTest::keyClick(w->vas_widget, Qt::Key_Backspace);
        QCOMPARE(deleting.count(), 1);
    }

    void cellWritesItsColumn()
    {
        entryfixture::StudyFixture s;
        Field *f = s.field(Field::TYPE_VAS, QString(), 3);
        f->leftValue = 0;
        f->rightValue = 100;
        // Declared before the parent widget, so the cell is destroyed first and never outlives the
        // column data it points to.
        auto fd = s.data(EDC_TYPE_VAS, f);
        QWidget parent;
        auto *cell = new VXvasCell(&parent);
        cell->setFieldData(fd.get());
        cell->resize(216, 30);
        parent.show();
        QSignalSpy changed(fd.get(), &FieldData::FieldDataChanged);
        QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(108, 15));
        // Without decimals the middle reads "50". The same text must reach the column's mem_value,
        // with a single change signal for the press.
        QCOMPARE(cell->getValue(), QStringLiteral("50"));
        QCOMPARE(fd->mem_value, QStringLiteral("50"));
        QCOMPARE(changed.count(), 1);

        cell->setValue(QStringLiteral("50"));
        QCOMPARE(cell->indicator_rect.left(), 99);
        // Resized, the arrow lies a quarter arrow width further per step.
        cell->resize(216, 31);
        // In whole numbers 10200 / 101 is 100, one pixel further than the 99 before. A change of
        // height alone must therefore place the arrow anew.
        QCOMPARE(cell->indicator_rect.left(), 204 * 50 / 101);
        QVERIFY(!cell->grab().isNull());
    }
};

OST_TEST(VasEditorTest)
#include "tst_vaseditors.moc"
