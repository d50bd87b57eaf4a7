#include "OstTest.h"

#include "entry/VasScale.h"

// From arrow positions to values on a visual-analogue scale and back.
class VasScaleTest : public QObject
{
    Q_OBJECT
private slots:
    void positionToValue()
    {
        // 216 pixels wide with a 16-pixel arrow: 200 pixels of travel.
        QCOMPARE(VasScale::positionValue(100, 200, 0, 100, false), 50.0);
        QCOMPARE(VasScale::positionValue(0, 200, 0, 100, false), 0.0);
        QCOMPARE(VasScale::positionValue(-5, 200, 0, 100, false), 0.0);
        QCOMPARE(VasScale::positionValue(250, 200, 0, 100, false), 100.0);
        // Given larger end first, the left end reads the larger value.
        QCOMPARE(VasScale::positionValue(0, 200, 0, 100, true), 100.0);
        QCOMPARE(VasScale::positionValue(200, 200, 0, 100, true), 0.0);
        QCOMPARE(VasScale::positionValue(50, 200, 0, 100, true), 75.0);
    }

    void readingHasNoNegativeZero()
    {
        QCOMPARE(VasScale::readingText(-0.0001, 1), QStringLiteral("0.0"));
        QCOMPARE(VasScale::readingText(50, 1), QStringLiteral("50.0"));
        QCOMPARE(VasScale::readingText(12.345, 0), QStringLiteral("12"));
    }

    void valueToPosition()
    {
        QCOMPARE(VasScale::readingPosition(50, 216, 16, 0, 100, false), 100);
        QCOMPARE(VasScale::readingPosition(0, 216, 16, 0, 100, false), 0);
        QCOMPARE(VasScale::readingPosition(100, 216, 16, 0, 100, false), 200);
        // Mirrored about the middle, without offset.
        QCOMPARE(VasScale::readingPosition(100, 216, 16, 0, 100, true), 0);
    }

    void equalEndsNeverDivideByZero()
    {
        QCOMPARE(VasScale::positionValue(50, 200, 5, 5, false), 5.0);
        QCOMPARE(VasScale::positionValue(50, 0, 5, 5, false), 5.0);
        QCOMPARE(VasScale::readingPosition(5, 216, 16, 5, 5, false), 0);
        QCOMPARE(VasScale::cellPositionValue(50, 200, 5, 5), 5);
        QCOMPARE(VasScale::cellPositionValue(50, 0, 5, 5), 5);
        QCOMPARE(VasScale::cellPosition(5, 216, 16, 5, 5), 0);
        // A scale narrower than its arrow.
        QCOMPARE(VasScale::positionValue(3, -4, 0, 10, false), 10.0);
    }

    void cellArithmetic()
    {
        QCOMPARE(VasScale::cellPositionValue(100, 200, 0, 100), 50);
        QCOMPARE(VasScale::cellPosition(50, 216, 16, 0, 100), 99);
        // On resize the arrow lies a quarter arrow width further per step.
        QCOMPARE(VasScale::cellResizePosition(50, 216, 16, 0, 100), 204 * 50 / 101);
    }
};

OST_TEST(VasScaleTest)
#include "tst_vasscale.moc"
