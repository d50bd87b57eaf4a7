#include "OstTest.h"

#include "media/gui/AvCtlForm.h"
#include "util/ClientModes.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

// The player's control bar: which buttons show in which mode and what a
// press announces.
class AvCtlFormTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { setWebClient(false); }

    // A press acts at once; the release never comes here.
    void pressesAnnounceAtOnce()
    {
        AvCtlForm bar;
        QCOMPARE(bar.minimumWidth(), 500);
        QCOMPARE(bar.timeLcd->text(), QStringLiteral("00:00:00"));
        QSignalSpy play(&bar, &AvCtlForm::Play), pause(&bar, &AvCtlForm::Pause), stop(&bar, &AvCtlForm::Stop),
            snap(&bar, &AvCtlForm::Snapshot), fit(&bar, &AvCtlForm::ZoomFit);
        for (QLabel *b : { bar.playBtn, bar.pauseBtn, bar.stopBtn, bar.snapBtn, bar.zoomFBtn })
            QTest::mousePress(b, Qt::LeftButton);
        for (QSignalSpy *spy : { &play, &pause, &stop, &snap, &fit })
            QCOMPARE(spy->size(), 1);
        bar.slotPlayingTime(QStringLiteral("00:01:07"));
        QCOMPARE(bar.timeLcd->text(), QStringLiteral("00:01:07"));

        // The label under the pointer is highlighted, the seek frame too.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(bar.seekFm, &enter);
        QCOMPARE(bar.seekFm->palette().color(QPalette::Window), QColor(153, 255, 255));
        QApplication::sendEvent(bar.seekFm, &leave);
        QCOMPARE(bar.seekFm->palette().color(QPalette::Window), QColor(204, 204, 204));
    }

    void videoModeShowsFullScreenAndSnapshot()
    {
        AvCtlForm bar;
        bar.QWidget::show();
        QVERIFY(!bar.zoomFBtn->isVisible());
        QVERIFY(!bar.snapBtn->isVisible());
        QVERIFY(!bar.zoomABtn->isVisible());
        bar.setVideoMode(true);
        QVERIFY(bar.zoomFBtn->isVisible());
        QVERIFY(bar.snapBtn->isVisible());
        QVERIFY(bar.spLbl1->isVisible());
        QVERIFY(!bar.zoomABtn->isVisible());
        // Not permitting saving keeps the snapshot away, also in video mode.
        bar.setSaveImagePerm(false);
        QVERIFY(!bar.snapBtn->isVisible());
        bar.setVideoMode(true);
        QVERIFY(!bar.snapBtn->isVisible());
        QVERIFY(!bar.spLbl1->isVisible());
        // Hiding leaves the bar in place with its frame gone.
        bar.hide();
        QVERIFY(bar.isVisible());
        QVERIFY(!bar.zoomFm->isVisible());
        bar.show();
        QVERIFY(bar.zoomFm->isVisible());
    }

    void webClientAndDialogKeepTheirButtonsHidden()
    {
        setWebClient(true);
        AvCtlForm web;
        web.QWidget::show();
        web.setVideoMode(true);
        QVERIFY(!web.snapBtn->isVisible());
        QVERIFY(web.zoomFBtn->isVisible());
        setWebClient(false);

        QDialog dialog;
        auto *bar = new AvCtlForm(&dialog);
        dialog.show();
        bar->setVideoMode(true);
        QVERIFY(!bar->zoomFBtn->isVisible());
        QVERIFY(bar->snapBtn->isVisible());
    }
};
OST_TEST(AvCtlFormTest)

#include "tst_avctlform.moc"
