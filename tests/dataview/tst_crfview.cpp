#include "EntryGuiFixture.h"
#include "OstTest.h"
#include "PagePixels.h"

#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/VXvasWidget.h"
#include "media/gui/zoom/ZoomForm.h"
#include "util/gui/FileDialogs.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using entrygui::Page;

namespace {

// A fax page image of the study's cache: its bytes and their suffix.
void cacheImage(Study &study, const QString &name, const QByteArray &format, QSize size = QSize(600, 800))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format.constData());
    study.imageCache.insert(name, new QByteArray(bytes), 1);
    study.mediaTypes.insert(name, QString::fromLatin1(format));
}

const QString faxName = QStringLiteral("2612/0001002");

// A received page of the study's cache as png: its bytes.
QByteArray cachePng(Study &study, const QString &name, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    study.imageCache.insert(name, new QByteArray(bytes), 1);
    study.mediaTypes.insert(name, QStringLiteral("png"));
    return bytes;
}

} // namespace

// The page image view: the scale measured with three clicks, scrolling in
// step with the data-entry view, the zoom strip and the snapshot.
class CrfViewTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    // Clicks along the scale (screen x, or y for an upright scale): the
    // scale's start, the patient's mark, the scale's end.
    void scaleClicks_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("viewMode");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("reading");
        const QList<int> at30 { 100, 130, 200 };
        QTest::newRow("0 to 100") << 0 << 100 << false << false << at30 << 0 << "30";
        QTest::newRow("descending") << 100 << 0 << false << false << at30 << 0 << "70";
        QTest::newRow("quarter") << 0 << 100 << false << false << QList<int> { 100, 200, 500 } << 0 << "25";
        QTest::newRow("larger end first") << 100 << 0 << false << false << QList<int> { 100, 200, 500 } << 0 << "75";
        QTest::newRow("six digits") << 0 << 100 << false << false << QList<int> { 100, 101, 103 } << 5 << "33.33330";
        QTest::newRow("upright") << 0 << 100 << true << false << at30 << 0 << "70";
        // One value at both ends reads that value; nothing divides by zero.
        QTest::newRow("equal ends") << 5 << 5 << false << false << QList<int> { 100, 300, 500 } << 0 << "5";
        // Marks out of order, or without length, read nothing.
        QTest::newRow("mark beyond the end") << 0 << 100 << false << false << QList<int> { 100, 900, 500 } << 0 << "";
        QTest::newRow("no length") << 0 << 100 << false << false << QList<int> { 100, 100, 100 } << 0 << "";
        QTest::newRow("second click before the first restarts")
            << 0 << 100 << false << false << QList<int> { 200, 100, 100, 130, 200 } << 0 << "30";
        QTest::newRow("view mode") << 0 << 100 << false << true << at30 << 0 << "";
    }
    void scaleClicks()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(bool, vertical);
        QFETCH(bool, viewMode);
        QFETCH(QList<int>, clicks);
        QFETCH(int, decimals);
        Page p;
        Field *f = p.field(Field::TYPE_VAS, 10, { vertical ? QRect(100, 100, 20, 400) : QRect(100, 10, 400, 20) });
        f->leftValue = short(left);
        f->rightValue = short(right);
        f->precision = (unsigned short)(decimals);
        p.open({});
        FieldWidget *w = p.at(0);
        QCOMPARE(w->vas_widget->vertical, vertical);
        QVERIFY(EDC::enterField(w, true, true));
        if (viewMode)
            w->setViewMode(true);

        CrfView view;
        view.setStudy(&p.s.study);
        view.resize(1000, 1200);
        view.show();
        DataWidget *canvas = view.getCanvas();
        for (int c : clicks)
            QTest::mouseClick(canvas, Qt::LeftButton, {}, vertical ? QPoint(50, c) : QPoint(c, 50));
        QTEST(w->vas_widget->getValue(), "reading");
    }

    // The three marks stay on the image after a reading until the reset
    // takes them, and scrolling takes them too.
    void marksClearedByResetAndScroll()
    {
        Page p;
        Field *f = p.field(Field::TYPE_VAS, 10, { QRect(100, 10, 400, 20) });
        f->rightValue = 100;
        p.open({});
        QVERIFY(EDC::enterField(p.at(0), true, true));
        CrfView view;
        view.setStudy(&p.s.study);
        view.resize(400, 400);
        view.show();
        DataWidget *canvas = view.getCanvas();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(canvas->measurePoints[0], QPoint(100, 50));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(130, 50));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(200, 50));
        QCOMPARE(canvas->measurePoints[2], QPoint(200, 50));
        view.slotResetClick();
        QCOMPARE(canvas->measurePoints[0], QPoint());
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(canvas->measurePoints[0], QPoint(100, 50));
        view.verticalScrollBar()->setValue(10);
        QCOMPARE(canvas->measurePoints[0], QPoint());
    }

    // Positions in page units are scaled by the image's height over 1100.
    void scrollingFollowsTheDataEntryView()
    {
        Study study;
        CrfView view;
        view.setStudy(&study);
        view.resize(400, 400);
        view.show();
        view.getCanvas()->resize(884, 2200);
        QTRY_VERIFY(view.verticalScrollBar()->isVisible());
        QCOMPARE(view.scrollRatio(), 2.0);
        view.slotScrollVertical(100);
        QCOMPARE(view.verticalScrollBar()->value(), 200);
        view.slotScrollHorizontal(30);
        QCOMPARE(view.horizontalScrollBar()->value(), 60);

        // A kept position wins over the field asked for.
        view.setCrfPosition(50, 100);
        view.slotShowCRF();
        QCOMPARE(view.horizontalScrollBar()->value(), 100);
        QCOMPARE(view.verticalScrollBar()->value(), 200);
        view.setCrfPosition(0, 0);

        // A field in the right half gets 50 more: scrolled to its left
        // (x 300 + 50, times 2) plus the margin (width 40 + 20, times 2).
        view.horizontalScrollBar()->setValue(0);
        view.slotEnsureRectVisible(QRect(300, 100, 40, 20));
        QCOMPARE(view.horizontalScrollBar()->value(), 700 + 120 - view.viewport()->width());
        // An unscaled image gets no push.
        view.getCanvas()->resize(884, 1100);
        QTRY_COMPARE(view.scrollRatio(), 1.0);
        view.horizontalScrollBar()->setValue(0);
        view.slotEnsureRectVisible(QRect(300, 100, 40, 20));
        QCOMPARE(view.horizontalScrollBar()->value(), qMax(0, 300 + 60 - view.viewport()->width()));
    }

    void snapshot_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("capital extension") << "page.TIF" << QByteArray("original") << "";
        QTest::newRow("no extension") << "page" << QByteArray("original") << "";
        QTest::newRow("png") << "page.png" << QByteArray("png") << "";
        QTest::newRow("unknown format") << "page.xyz" << QByteArray() << "Supported saving image formats are";
        QTest::newRow("unwritable") << "missing/page.tif" << QByteArray() << "unable to write to file";
    }
    void snapshot()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, written);
        QFETCH(QString, error);
        if (!QImageWriter::supportedImageFormats().contains("tif"))
            QSKIP("no tif image writer");
        QTemporaryDir dir;
        Study study;
        cacheImage(study, faxName, "tif");
        const QByteArray original = *study.imageCache.object(faxName);
        CrfView view;
        view.setStudy(&study);
        view.drawCRF(faxName, nullptr);
        const QString path = dir.filePath(file);
        FileDialogSeam::setNextAnswer({ path });
        MesgForm::setNextAnswer(QDialog::Accepted);
        view.slotSnapshot();
        if (!error.isEmpty()) {
            QVERIFY2(ModalSeam::lastText().contains(error), qPrintable(ModalSeam::lastText()));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save File"));
            return;
        }
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        if (written == "original")
            QCOMPARE(bytes, original);
        else
            QCOMPARE(QImageReader(path).format(), written);
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save File"));
    }

    // The snapshot of a page with blinded values, by the user's right and
    // the name it is saved under: without the right the file holds the page
    // with the values covered, never the original bytes.
    void snapshotOfBlindedValues_data()
    {
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("file");
        QTest::newRow("may not see, own format") << false << "page.png";
        QTest::newRow("may not see, no extension") << false << "page";
        QTest::newRow("may not see, other format") << false << "page.bmp";
        // A format whose writer goes back over what it wrote.
        QTest::newRow("may not see, tif") << false << "page.tif";
        QTest::newRow("may see, own format") << true << "page.png";
    }
    void snapshotOfBlindedValues()
    {
        QFETCH(bool, access);
        QFETCH(QString, file);
        QTemporaryDir dir;
        Study study;
        // Its own name: the cache keeps the last pixmap of a name.
        const QString name = QStringLiteral("2612/0001004");
        const QRect value(100, 100, 60, 30);
        const QImage image = pageWithValues(QSize(600, 800), { value });
        const QByteArray bytes = cachePng(study, name, image);
        QList<QRect> masked { value };
        CrfView view;
        view.setStudy(&study);
        view.setAccessBlinded(access);
        view.drawCRF(name, &masked);
        const QString path = dir.filePath(file);
        FileDialogSeam::setNextAnswer({ path });
        view.slotSnapshot();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll() == bytes, access);
        const QImage saved(path);
        QCOMPARE(saved.size(), image.size());
        QCOMPARE(lightPixels(saved, value) > 0, !access);
    }

    // Only a fax or scanned page image has a snapshot and a zoom strip.
    void zoomStripFollowsTheImage()
    {
        Study study;
        cacheImage(study, faxName, "png");
        CrfView view;
        view.setStudy(&study);
        view.resize(500, 500);
        // The pointer is elsewhere: the test says when it enters and leaves.
        view.move(200, 200);
        QCursor::setPos(0, 0);
        view.show();
        ZoomForm *strip = view.getZoomPanel();
        QVERIFY(!strip->zoomFm->isVisible());
        // The strip sits at the bottom left of the image area.
        QCOMPARE(strip->geometry().bottom(), view.viewport()->geometry().bottom());

        // A name that is no received page shows nothing, and says so.
        QSignalSpy available(&view, &CrfView::CRFisAvailable);
        view.drawCRF(QStringLiteral("$plt001"), nullptr);
        QCOMPARE(available.size(), 1);
        QCOMPARE(available.at(0).at(0).toBool(), false);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&view, &enter);
        QVERIFY(!strip->zoomFm->isVisible());
        QCOMPARE(strip->frameCount, 0);
        QTemporaryDir dir;
        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("x.png")) });
        view.slotSnapshot();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));

        study.setCrfZoomFactor(faxName, 0.75);
        view.drawCRF(faxName, nullptr);
        QCOMPARE(strip->frameCount, 1);
        QCOMPARE(strip->zoom, 0.75);
        QApplication::sendEvent(&view, &enter);
        QVERIFY(strip->zoomFm->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QTRY_VERIFY(!strip->zoomFm->isVisible());

        // A zoom step goes to the canvas, whose scale the strip then keeps.
        QSignalSpy full(&view, &CrfView::FullScreen);
        strip->slotZoomIn();
        QCOMPARE(view.getCurrentZoom(), view.getCanvas()->zoomScale);
        QCOMPARE(strip->zoom, view.getCurrentZoom());
        strip->slotZoomFit();
        QCOMPARE(full.size(), 1);
    }

    // Blinded values on a received page are covered for a user who may not
    // see them.
    void blindedFieldsCovered_data()
    {
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("covered");
        QTest::newRow("may not see") << false << true;
        QTest::newRow("may see") << true << false;
    }
    void blindedFieldsCovered()
    {
        QFETCH(bool, access);
        QFETCH(bool, covered);
        const int before = fieldColor().background_mode;
        fieldColor().background_mode = 1;
        Study study;
        // Its own name: the cache keeps the last pixmap of a name.
        const QString name = QStringLiteral("2612/0001003");
        // A white page with a black value where the blinded field lies.
        const QRect value(100, 100, 60, 30);
        cachePng(study, name, pageWithValues(QSize(600, 800), { value }));
        QList<QRect> masked { value };
        CrfView view;
        view.setStudy(&study);
        view.resize(700, 900);
        view.show();
        view.setAccessBlinded(access);
        view.drawCRF(name, &masked);
        const QImage shown = view.getCanvas()->grab().toImage();
        fieldColor().background_mode = before;
        QCOMPARE(lightPixels(shown, value) > 0, covered);
    }

    void backgroundFollowsTheScheme()
    {
        const int before = fieldColor().background_mode;
        CrfView view;
        for (int mode : { 0, 1, 2 }) {
            fieldColor().background_mode = mode;
            view.switchBackground();
            QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Base),
                mode == 0 ? QColor(Qt::black) : QColor(Qt::white));
        }
        fieldColor().background_mode = before;
    }
};
OST_TEST(CrfViewTest)

#include "tst_crfview.moc"
