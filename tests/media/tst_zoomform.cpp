#include "OstTest.h"

#include "media/gui/zoom/ZoomForm.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>

// The zoom strip over a page image: which presses it announces.
class ZoomFormTest : public QObject
{
    Q_OBJECT
private slots:
    // The level moves in steps of 0.1 and is compared strictly: from 1.0
    // three steps in and nine steps out are announced; actual size resets.
    void zoomStepsStopAtTheLimits()
    {
        ZoomForm z(nullptr, {}, false);
        QSignalSpy factor(&z, &ZoomForm::ZoomFactor);
        for (int i = 0; i < 5; ++i)
            QTest::mousePress(z.zoomIBtn, Qt::LeftButton);
        QCOMPARE(factor.size(), 3);
        QCOMPARE(factor.at(0).at(0).toDouble(), 1.1);
        QTest::mousePress(z.zoomABtn, Qt::LeftButton);
        QCOMPARE(z.zoom, 1.0);
        QCOMPARE(factor.size(), 4);
        QCOMPARE(factor.last().at(0).toDouble(), 1.0);
        factor.clear();
        for (int i = 0; i < 12; ++i)
            z.slotZoomOut();
        QCOMPARE(factor.size(), 9);
        QCOMPARE(factor.at(0).at(0).toDouble(), 0.9);
        // The owner's real zoom decides the next step.
        factor.clear();
        z.zoom = 1.25;
        z.slotZoomIn();
        z.slotZoomIn();
        QCOMPARE(factor.size(), 1);
    }

    void snapshotNeedsAnItemAndTheRight()
    {
        ZoomForm z(nullptr, {}, false);
        QSignalSpy snap(&z, &ZoomForm::Snapshot);
        QSignalSpy fit(&z, &ZoomForm::ZoomFit);
        QTest::mousePress(z.snapBtn, Qt::LeftButton);
        QCOMPARE(snap.size(), 0);
        z.frameCount = 1;
        QTest::mousePress(z.snapBtn, Qt::LeftButton);
        QCOMPARE(snap.size(), 1);
        QTest::mousePress(z.zoomFBtn, Qt::LeftButton);
        QCOMPARE(fit.size(), 1);

        z.QWidget::show();
        QVERIFY(z.snapBtn->isVisible());
        QVERIFY(!z.infoBtn->isVisible());
        z.setSaveImagePerm(false);
        z.setSaveImagePerm(true);
        QVERIFY(!z.snapBtn->isVisible());
        // Hiding the strip hides its frame; the strip itself stays.
        z.hide();
        QVERIFY(!z.zoomFm->isVisible());
        QVERIFY(z.isVisible());
        z.show();
        QVERIFY(z.zoomFm->isVisible());
    }
};
OST_TEST(ZoomFormTest)

#include "tst_zoomform.moc"
