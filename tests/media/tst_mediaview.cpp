/*
 * Drives a MediaView through its slots, its zoom strip and synthetic events, and checks the public
 * fields, labels and signals that result. initTestCase first makes the shared inputs: a 40 x 30
 * blue PNG, a DICOM object of three frames and a shell script in the renderer's place. A test then
 * registers a name with a MediaManager and hands the same name to the view built on that manager.
 * The manager is declared before the view in each test, so the view is destroyed first and does
 * not outlive it.
 */
#include "OstTest.h"

#include "DicomFixture.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaView.h"
#include "media/gui/zoom/ZoomForm.h"
#include "util/gui/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <dcmtk/dcmdata/dcdeftag.h>

namespace {

// A renderer that writes one page, a real PNG, for every document.
const char onePageRenderer[] = R"sh(#!/bin/sh
for a; do case "$a" in -sOutputFile=*) out="${a#-sOutputFile=}";; esac; done
cp "$PAGE_PNG" "$(printf "$out" 1)"
)sh";

} // namespace

// The document view of the media stack: zoom, frame steps, play and the
// grey message in place of a picture.
class MediaViewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Paths of the PNG and the DICOM object under home. They are set once in initTestCase and only
    // read afterwards, so the tests do not depend on each other's order.
    QString png;
    QString dcm;

    // Writes the bytes to a file in home, replacing what was there, and returns its full path. The
    // QFile closes as it leaves scope, so the content is flushed before the caller passes the path
    // on.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(home.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("bin"));
        // The view's PDF path runs bin/VXgs under VESSARO_DIR, so the script takes that name. It
        // has to be closed before it is run, both to flush it and because Unix systems may refuse
        // to execute a file still open for writing, and it needs the execute bit.
        QFile renderer(home.filePath(QStringLiteral("bin/VXgs")));
        QVERIFY(renderer.open(QIODevice::WriteOnly));
        renderer.write(onePageRenderer);
        renderer.close();
        renderer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        png = home.filePath(QStringLiteral("page.png"));
        QVERIFY(image.save(png));
        // The script runs in a child process and learns which picture to copy from its inherited
        // environment, so the variable must be set before a PDF is rendered.
        qputenv("PAGE_PNG", png.toLocal8Bit());
        qputenv("VESSARO_DIR", home.path().toUtf8());
        DicomShape shape;
        shape.frames = 3;
        // 25 frames a second gives a play timer interval of 1000 / 25 = 40 ms, which
        // framesOfADicomObject checks.
        shape.extra = { { DCM_RecommendedDisplayFrameRate, QStringLiteral("25") } };
        dcm = home.filePath(QStringLiteral("three.dcm"));
        QVERIFY(writeDicom(dcm, shape));
    }
    // The variable belongs to the whole process and would otherwise go on naming a directory that
    // is deleted with this object.
    void cleanupTestCase() { qunsetenv("VESSARO_DIR"); }

    // From 1.0, zoom in acts 17 times and zoom out 22 times; the limits are
    // tested before each step.
    void zoomStepsStopPastTheLimits()
    {
        MediaManager m;
        MediaView view(&m);
        QVERIFY(!m.addMediaFile(QStringLiteral("img"), png).isEmpty());
        view.playMedia(QStringLiteral("img"), png);
        QVERIFY(view.hasImage());
        QCOMPARE(view.imageSize(), QSize(40, 30));
        QCOMPARE(view.scaleFactor, 1.0);
        int steps = 0;
        // Zooms in until a step leaves the scale unchanged. That last idle step is counted too,
        // hence steps - 1 below. The start value 0 differs from any real scale, so the loop is
        // entered, and the cap of 40 ends it if no limit stops the zoom.
        for (double before = 0; before != view.scaleFactor && steps < 40; ++steps) {
            before = view.scaleFactor;
            view.zoomForm->slotZoomIn();
        }
        QCOMPARE(steps - 1, 17);
        // Each step multiplies by 1.1. After 16 steps the scale is about 4.595 and one more is
        // still allowed, which gives 1.1^17, about 5.054. The label is then 40 * 5.054 = 202.16,
        // rounded to 202 pixels wide.
        QVERIFY(qAbs(view.scaleFactor - 5.054) < 0.001);
        QCOMPARE(view.imageLabel->width(), int(std::lround(40 * view.scaleFactor)));
        view.zoomForm->slotZoomActual();
        QCOMPARE(view.scaleFactor, 1.0);
        QCOMPARE(view.imageLabel->size(), QSize(40, 30));
        steps = 0;
        for (double before = 0; before != view.scaleFactor && steps < 40; ++steps) {
            before = view.scaleFactor;
            view.zoomOut();
        }
        QCOMPARE(steps - 1, 22);
        // Zooming out multiplies by 0.9, not by 1 / 1.1: 0.9^21 is about 0.109 and still allows a
        // step, and 0.9^22 is about 0.098.
        QVERIFY(qAbs(view.scaleFactor - 0.098) < 0.001);

        // The strip's fit button does not change the scale itself here; the view passes it on as a
        // request for full screen.
        QSignalSpy full(&view, &MediaView::FullScreen);
        view.zoomForm->slotZoomFit();
        QCOMPARE(full.size(), 1);
    }

    // The snapshot writes the frame shown, in the format of the name's
    // suffix; a cancelled dialog writes nothing.
    void snapshotSavesTheShownFrame()
    {
        MediaManager m;
        MediaView view(&m);
        QVERIFY(!m.addMediaFile(QStringLiteral("img"), png).isEmpty());
        view.playMedia(QStringLiteral("img"), png);
        const QString shot = home.filePath(QStringLiteral("shot.bmp"));
        // An empty answer plays the part of a cancelled dialog. The answer has to be queued before
        // slotSnapshot, which would otherwise have to ask a real user.
        FileDialogSeam::setNextAnswer({});
        view.slotSnapshot();
        QVERIFY(!QFile::exists(shot));
        FileDialogSeam::setNextAnswer({ shot });
        view.slotSnapshot();
        FileDialogSeam::clearAnswers();
        QFile written(shot);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // BMP files start with the letters BM, so this proves that the suffix chose the format and
        // not just the file name.
        QCOMPARE(written.read(2), QByteArray("BM"));
        const QImage saved(shot);
        QCOMPARE(saved.size(), QSize(40, 30));
        QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::blue));
        // A format whose writer goes back over what it wrote.
        const QString tif = home.filePath(QStringLiteral("shot.tif"));
        FileDialogSeam::setNextAnswer({ tif });
        view.slotSnapshot();
        FileDialogSeam::clearAnswers();
        const QImage back(tif);
        QCOMPARE(back.size(), QSize(40, 30));
        QCOMPARE(back.pixelColor(5, 5), QColor(Qt::blue));
    }

    // The PDF holds only its header, which is enough because the script copies the 40 x 30 page
    // without reading the document. At scale 0.5 the label is 20 x 15. The second removeMedia
    // returns false, since the name is no longer held.
    void pdfOpensAtHalfSize()
    {
        MediaManager m;
        MediaView view(&m);
        const QString pdf = writeFile(QStringLiteral("doc.pdf"), "%PDF-1.4\n");
        QVERIFY2(!m.addMediaFile(QStringLiteral("doc"), pdf).isEmpty(), qPrintable(m.errorMesg));
        view.addMediaFile(QStringLiteral("doc"), pdf);
        QCOMPARE(view.frameCount, 1);
        QCOMPARE(view.scaleFactor, 0.5);
        QCOMPARE(view.imageLabel->size(), QSize(20, 15));
        view.zoomNormal();
        QCOMPARE(view.scaleFactor, 1.0);
        QVERIFY(view.removeMedia(QStringLiteral("doc")));
        QVERIFY(!view.hasImage());
        QVERIFY(!view.removeMedia(QStringLiteral("doc")));
    }

    void framesOfADicomObject()
    {
        MediaManager m;
        MediaView view(&m);
        QVERIFY(!m.addMediaFile(QStringLiteral("cine"), dcm).isEmpty());
        // NowPlaying is overloaded for a frame index and for a name, so each spy has to pick its
        // signature. Both are made before the load, whose signals would otherwise be missed.
        QSignalSpy frames(&view, qOverload<int>(&MediaView::NowPlaying));
        QSignalSpy names(&view, qOverload<const QString &>(&MediaView::NowPlaying));
        view.addMediaFile(QStringLiteral("cine"), dcm);
        // Loading announces -1 before frame 0. takeFirst also removes the entries, which leaves
        // the spy empty for the check that idle steps emit nothing.
        QCOMPARE(frames.takeFirst().at(0).toInt(), -1);
        QCOMPARE(frames.takeFirst().at(0).toInt(), 0);
        QCOMPARE(names.last().at(0).toString(), QStringLiteral("cine"));
        QCOMPARE(view.frameCount, 3);
        QCOMPARE(view.playTimer->interval(), 40);
        QCOMPARE(view.zoomForm->frameLbl->text(), QStringLiteral("1/3"));

        // Previous and first on the first frame do nothing.
        view.slotPrevPage();
        view.slotFirstPage();
        QCOMPARE(frames.size(), 0);
        // Pause on frame 0 while stopped does nothing.
        view.slotPause();
        QVERIFY(!view.playing);
        // Forward goes from index 0 to 1 and last to 2. The index counts from 0 and the label from
        // 1, so index 2 of three frames reads 3/3.
        view.zoomForm->slotForward();
        view.zoomForm->slotLast();
        QCOMPARE(view.frameIndex, 2);
        QCOMPARE(view.zoomForm->frameLbl->text(), QStringLiteral("3/3"));
        frames.clear();
        view.slotNextPage();
        view.slotLastPage();
        QCOMPARE(frames.size(), 0);

        // The same document again keeps the frame and the scale.
        view.zoomIn();
        view.addMediaFile(QStringLiteral("cine"), dcm);
        QCOMPARE(view.frameIndex, 2);
        QCOMPARE(view.scaleFactor, 1.1);

        // Pause while stopped on a later frame resumes play.
        view.slotPrevPage();
        // slotPrevPage has moved from frame 2 to 1, and there slotPause acts as a toggle: it
        // starts play, and the next call stops it. slotStop differs in that it also goes back to
        // frame 0.
        view.slotPause();
        QVERIFY(view.playing);
        QVERIFY(view.playTimer->isActive());
        view.slotPause();
        QVERIFY(!view.playing);
        view.slotStop();
        QCOMPARE(view.frameIndex, 0);
    }

    // One pass of automatic play runs through the frames and ends on the
    // first one.
    void onePlayPassEndsOnTheFirstFrame()
    {
        MediaManager m;
        MediaView view(&m);
        QVERIFY(!m.addMediaFile(QStringLiteral("cine"), dcm).isEmpty());
        view.addMediaFile(QStringLiteral("cine"), dcm);
        // Made after the load, so the -1 and 0 announced by loading stay out of the list and only
        // the frames of the play pass are recorded.
        QSignalSpy frames(&view, qOverload<int>(&MediaView::NowPlaying));
        view.zoomForm->slotPlay();
        QVERIFY(view.playing);
        // The macro runs the event loop while it waits, which the play timer needs to fire. Three
        // ticks of 40 ms take about 120 ms, far below the limit of 3000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!view.playing, 3000);
        QList<int> shown;
        for (const auto &args : std::as_const(frames))
            shown << args.at(0).toInt();
        QCOMPARE(shown, QList<int>({ 1, 2, 0 }));
        QCOMPARE(view.frameIndex, 0);
        QVERIFY(!view.playTimer->isActive());
    }

    // An unreadable document shows the grey message and keeps the strip
    // away from the pointer.
    void unreadableFrameShowsTheGreyMessage()
    {
        MediaManager m;
        MediaView view(&m);
        const QString broken = writeFile(QStringLiteral("broken.png"), "not a picture");
        // The maps are filled by hand instead of through addMediaFile, so it is the view that
        // meets the unreadable content.
        m.imageFiles.insert(QStringLiteral("bad"), broken);
        m.mediaTypes.insert(QStringLiteral("bad"), MediaManager::MEDIA_IMAGE);
        view.show();
        view.addMediaFile(QStringLiteral("bad"), broken);
        QVERIFY(!view.hasImage());
        QCOMPARE(view.imageLabel->text(),
            QStringLiteral("<p><font color=gray size=+1>Unable to read image/document</font></p>"));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&view, &enter);
        QVERIFY(!view.zoomForm->zoomFm->isVisible());
        // Without a picture there is nothing to scale, so the zoom request leaves the factor at
        // 1.0.
        view.zoomIn();
        QCOMPARE(view.scaleFactor, 1.0);

        view.setMesg(QStringLiteral("Error: no such file"));
        QVERIFY(view.imageLabel->text().contains(QStringLiteral("Error: no such file")));
    }

    void pointerShowsAndHidesTheStrip()
    {
        MediaManager m;
        MediaView view(&m);
        QVERIFY(!m.addMediaFile(QStringLiteral("img"), png).isEmpty());
        // The strip has to be hidden until the test sends its own Enter event. A real pointer over
        // the window could bring the strip up early, and the short wait lets events that follow
        // the exposure be handled first.
        view.setGeometry(500, 500, 300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
        view.addMediaFile(QStringLiteral("img"), png);
        QVERIFY(!view.zoomForm->zoomFm->isVisible());
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(&view, &enter);
        QVERIFY(view.zoomForm->zoomFm->isVisible());
        // The strip's lower edge lies flush with the lower edge of the viewport.
        QCOMPARE(view.zoomForm->y(), view.viewport()->y() + view.viewport()->height() - view.zoomForm->height());
        QApplication::sendEvent(&view, &leave);
        // Leaving only starts the timer, so the strip stays up for another 1500 ms. The wait below
        // allows twice that time.
        QVERIFY(view.hideTimer->isActive());
        QCOMPARE(view.hideTimer->interval(), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(!view.zoomForm->zoomFm->isVisible(), 3000);
    }
};
OST_TEST(MediaViewTest)

#include "tst_mediaview.moc"
