/*
 * Presses the buttons of a ZoomForm and calls its slots, and checks with signal spies what it
 * announces to its owner. The last constructor argument chooses between the page strip (false) and
 * the media strip (true), which adds the frame buttons and the counter. The strip does not load or
 * move frames itself: the owner writes frameCount and zoom and reports the frame through
 * slotNowPlaying, and those values decide which presses are passed on.
 */
#include "OstTest.h"

#include "media/gui/zoom/ZoomForm.h"

#include <QDialog>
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
        // The buttons are labels that react to the press itself, so no release is sent. The levels
        // announced are 1.1, 1.2 and 1.3; the last two presses stay silent.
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
        // Nine steps lead from 0.9 down to about 0.1, and the remaining three calls emit nothing.
        QCOMPARE(factor.size(), 9);
        QCOMPARE(factor.at(0).at(0).toDouble(), 0.9);
        // The owner's real zoom decides the next step.
        factor.clear();
        // From 1.25 one step is still allowed and leads to 1.35, past the level where the steps
        // from 1.0 stop. The second call is then refused.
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
        // With a frame count of 0 there is nothing to save and the press is ignored; a count of 1
        // is enough to let it through.
        z.frameCount = 1;
        QTest::mousePress(z.snapBtn, Qt::LeftButton);
        QCOMPARE(snap.size(), 1);
        QTest::mousePress(z.zoomFBtn, Qt::LeftButton);
        QCOMPARE(fit.size(), 1);

        // ZoomForm has a show() of its own that acts on the inner frame, so the base class has to
        // be named to show the widget itself. Otherwise isVisible() would be false for the buttons
        // inside it.
        z.QWidget::show();
        QVERIFY(z.snapBtn->isVisible());
        QVERIFY(!z.infoBtn->isVisible());
        z.setSaveImagePerm(false);
        // Once taken away, the permission is not given back by a later true: the button stays
        // hidden.
        z.setSaveImagePerm(true);
        QVERIFY(!z.snapBtn->isVisible());
        // Hiding the strip hides its frame; the strip itself stays.
        z.hide();
        QVERIFY(!z.zoomFm->isVisible());
        QVERIFY(z.isVisible());
        z.show();
        QVERIFY(z.zoomFm->isVisible());
    }

    // Media mode: the level starts at 1.0 and nobody overwrites it, so three
    // zoom-in steps are announced and every press still emits ZoomIn().
    void mediaZoomStepsAlwaysAnnounceThePress()
    {
        ZoomForm z(nullptr, {}, true);
        QSignalSpy factor(&z, &ZoomForm::ZoomFactor);
        QSignalSpy in(&z, &ZoomForm::ZoomIn);
        QSignalSpy out(&z, &ZoomForm::ZoomOut);
        QSignalSpy actual(&z, &ZoomForm::ZoomActual);
        for (int i = 0; i < 4; ++i)
            QTest::mousePress(z.zoomIBtn, Qt::LeftButton);
        QCOMPARE(factor.size(), 3);
        QCOMPARE(in.size(), 4);
        z.slotZoomActual();
        QCOMPARE(actual.size(), 1);
        QTest::mousePress(z.zoomIBtn, Qt::LeftButton);
        // Three steps, the reset to 1.0 and this press make five. The reset announces a factor
        // too, and it reopens the range that the fourth press had run out of.
        QCOMPARE(factor.size(), 5);
        z.slotZoomActual();
        factor.clear();
        for (int i = 0; i < 11; ++i)
            QTest::mousePress(z.zoomOBtn, Qt::LeftButton);
        // Nine of the eleven presses change the level, but ZoomOut() is emitted for all eleven, so
        // an owner that keeps its own scale can go on past the strip's limits.
        QCOMPARE(factor.size(), 9);
        QCOMPARE(out.size(), 11);
    }

    // Which frame buttons act, by frame and frame count: first, previous,
    // play, pause, stop, next, last, info, snapshot.
    void frameButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("emitted");
        // A letter stands for a button that acted and a dash for one that did not. First and
        // previous act even without frames; pause and stop need an index above 0; next and last
        // need an index from 0 up to the one before the last.
        QTest::newRow("no frames") << 0 << 0 << "FR-------";
        QTest::newRow("first of five") << 0 << 5 << "FRP--NLIS";
        QTest::newRow("middle") << 2 << 5 << "FRPTSNLIS";
        QTest::newRow("last") << 4 << 5 << "FRPTS--IS";
        QTest::newRow("before the first") << -1 << 5 << "FRP----IS";
    }
    void frameButtons()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, emitted);
        ZoomForm z(nullptr, {}, true);
        z.frameCount = count;
        z.slotNowPlaying(index);
        // The spies are made after the frame is set, so they record the presses alone. Their order
        // in the list below must match the letters.
        QSignalSpy first(&z, &ZoomForm::First), rewind(&z, &ZoomForm::Rewind), play(&z, &ZoomForm::Play),
            pause(&z, &ZoomForm::Pause), stop(&z, &ZoomForm::Stop), forward(&z, &ZoomForm::Forward),
            last(&z, &ZoomForm::Last), info(&z, &ZoomForm::ShowInfo), snap(&z, &ZoomForm::Snapshot);
        for (QLabel *b :
            { z.firstBtn, z.prevBtn, z.playBtn, z.pauseBtn, z.stopBtn, z.nextBtn, z.lastBtn, z.infoBtn, z.snapBtn })
            QTest::mousePress(b, Qt::LeftButton);
        QString got;
        const QList<QSignalSpy *> spies { &first, &rewind, &play, &pause, &stop, &forward, &last, &info, &snap };
        const QString letters = QStringLiteral("FRPTSNLIS");
        for (int i = 0; i < spies.size(); ++i)
            got += spies.at(i)->size() == 1 ? letters.at(i) : QChar('-');
        QCOMPARE(got, emitted);
    }

    void frameCounter()
    {
        ZoomForm z(nullptr, {}, true);
        // With a frame count of 0 the counter stays empty instead of reading 1/0.
        z.slotNowPlaying(0);
        QCOMPARE(z.frameLbl->text(), QString());
        z.frameCount = 5;
        z.slotNowPlaying(0);
        QCOMPARE(z.frameLbl->text(), QStringLiteral("1/5"));
        // The counter shows the index plus one, so -1, the state before the first frame, reads
        // 0/5.
        z.slotNowPlaying(-1);
        QCOMPARE(z.frameLbl->text(), QStringLiteral("0/5"));
        QCOMPARE(z.frameIndex, -1);
    }

    void modesShowTheirButtons()
    {
        ZoomForm page(nullptr, {}, false);
        page.QWidget::show();
        QVERIFY(!page.playBtn->isVisible());
        QVERIFY(!page.frameLbl->isVisible());
        QVERIFY(page.zoomFBtn->isVisible());
        QCOMPARE(page.maximumWidth(), 150);

        ZoomForm media(nullptr, {}, true);
        media.QWidget::show();
        QVERIFY(media.playBtn->isVisible());
        QVERIFY(!media.infoBtn->isVisible());
        QCOMPARE(media.minimumWidth(), 402);
        media.setShowInfo(true);
        QVERIFY(media.infoBtn->isVisible());

        // Inside a dialog the full-screen button never shows.
        QDialog dialog;
        // The dialog is the parent and deletes the strip, so it is not deleted here. Showing the
        // dialog shows the strip with it.
        auto *inside = new ZoomForm(&dialog, {}, false);
        dialog.show();
        QVERIFY(inside->isVisible());
        QVERIFY(!inside->zoomFBtn->isVisible());
        // The width follows the buttons: 150 in a window of its own, 115 without the full-screen
        // button, and 86 once the snapshot button is gone as well.
        QCOMPARE(inside->maximumWidth(), 115);
        inside->setSaveImagePerm(false);
        QCOMPARE(inside->width(), 86);
    }
};
OST_TEST(ZoomFormTest)

#include "tst_zoomform.moc"
