// One CRF page for output: the page image (a faxed or scanned page, the
// plate's blank CRF, or the first frame of an attached DICOM object) placed
// on the printer page, the header naming the page and its arrival, the
// field values and the role's watermark; the same page, and plain text
// pages, as pictures for the PDF writer.

#include "output/gui/EdcPrint.h"

#include "import/VXImage.h"
#include "login/BlindedFields.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/VXeventLoop.h"
#include "output/VXwatermark.h"
#include "util/TextFunctions.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>

namespace {

// createDataImage compares the record's image name with this one to choose drawing mode 2 instead
// of 1, and a sheet drawn by draw_image in mode 2 carries no watermark.
const char kNoImage[] = "0000/0000000";

// QImage keeps its density as whole dots per metre, so the value converted back is seldom exact:
// 204 dpi stored as 8031 gives 203.99. Rounding before the comparison is what lets such a page
// match.
bool hasDpi(const QImage &image, int x, int y)
{
    return qRound(image.dotsPerMeterX() * 0.0254) == x && qRound(image.dotsPerMeterY() * 0.0254) == y;
}

// A fax page of 204 x 196 dpi is taken at half its width, a 300 dpi page
// (reported as 306 x 294) at a third.
QImage reduceCrfImage(const QImage &image)
{
    // scaledToWidth keeps the ratio of width to height in pixels, so 1728 x 2200 becomes 864 x
    // 1100 and the uneven density of a fax is not evened out here.
    if (hasDpi(image, 204, 196))
        return image.scaledToWidth(image.width() / 2, Qt::SmoothTransformation);
    if (hasDpi(image, 306, 294))
        return image.scaledToWidth(image.width() / 3, Qt::SmoothTransformation);
    // Other densities come back at their own size, so callers work out the scale from the two
    // sizes and do not assume a half or a third.
    return image;
}

QImage whiteCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// The image on a white canvas; a one-bit image stays one bit.
QImage placeOn(const QImage &image, int width, int height, const QPoint &at)
{
    QImage canvas = whiteCanvas(width, height);
    {
        // The inner block ends the painter before the canvas is converted or returned. Whatever of
        // the image lies outside the canvas is cut off.
        QPainter p(&canvas);
        p.drawImage(at, image);
    }
    // draw_image chooses scale, header position and margins by asking whether the depth is 1, so a
    // one-bit image left at 32 bits here would be laid out as a colour page. Threshold conversion
    // gives plain black and white without a dot pattern.
    if (image.depth() == 1)
        return canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    return canvas;
}

// A one-bit picture goes to the printer as grey levels: the printer's PDF
// output does not draw one-bit pictures by their colour table, and this
// way the page is white paper with black ink on every output.
QImage inkBits(const QImage &image)
{
    return image.depth() == 1 ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

// A white one-bit page: index 0 is white.
QImage blankPage(int width, int height)
{
    QImage page(width, height, QImage::Format_Mono);
    // The image is null when its memory cannot be had; draw_image tests for this before it goes
    // on.
    if (!page.isNull()) {
        page.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        page.fill(0);
    }
    return page;
}

} // namespace

// Loads the image called imageName and reports its media type. For the printer it also sets
// isBackground, which later decides whether draw_image trims and halves the page; createDataImage
// passes false and leaves that flag alone. The result may be null, and callers must look at
// imageRefusal before they treat null as a merely missing image.
QImage EdcPrint::obtainPageImage(bool forPrinter, QString &mediaType)
{
    QImage image = waitForImage(imageName);
    if (forPrinter) {
        isBackground = imageName.contains(QLatin1String("VXbkgd"));
        if (image.isNull() && isBackground) {
            // A missing blank CRF falls back to the plate's own page.
            QString plt = imageName;
            plt.replace(QLatin1String("VXbkgd"), QLatin1String("plt"));
            image = waitForImage(plt);
            // The replacement page is laid out as an ordinary page image, without the trimming and
            // halving meant for a blank CRF.
            isBackground = false;
        }
    }
    if (image.isNull() && study && isFaxImage(imageName)) {
        QString type;
        const QByteArray *bytes = study->getMediaData(imageName, type);
        // A copy: the cache may drop its entry while the object is read.
        if (bytes && !bytes->isEmpty() && type == QLatin1String("dcm"))
            image = dicomFirstFrame(imageName, QByteArray(*bytes));
    }
    // The type is looked up under imageName even if the picture came from the fallback page.
    // Without a study it is empty, so the tests for CRF, PDF and AV all fail.
    mediaType = study ? study->getMediaType(imageName) : QString();
    return image;
}

// Prints one page in steps that depend on their order: obtain and reduce the image, set the
// painter so that one unit is one image pixel, draw image and header, then draw values or covers
// in those same units, and last the watermark in sheet units. Returns false for a null argument, a
// refused image or a page that cannot be allocated, in each case before a new sheet is begun.
bool EdcPrint::draw_image(QPrinter *printer, QPainter *p, const QString &name, Record *record, Image_Type type)
{
    // Where the last page image went and the frame about it: the image of a
    // side-by-side sheet lands to the right of the data page before it.
    static QRect rect;
    // Both rectangles outlive the call, so on a side-by-side sheet the data page has to be drawn
    // before the image in mode 4.
    static QRect rbox;
    if (!printer || !p || !record)
        return false;

    const QPageSize::PageSizeId paper = printer->pageLayout().pageSize().id();
    // A custom paper size is treated as Letter, and is_A4_size overrides what the printer reports.
    const bool letter = (paper == QPageSize::Letter || paper == QPageSize::Custom) && !is_A4_size;
    p->save();
    p->setPen(QPen(Qt::black));

    imageName = name;
    QString media;
    QImage image = obtainPageImage(true, media);
    if (!imageRefusal.isEmpty()) {
        p->restore();
        return false;
    }
    bool blank = false;
    // Where a point of the page image as obtained stands on the image as
    // drawn: the covers of a page image follow each scaling and placing
    // below.
    const QSize obtained = image.size();
    QTransform toPicture;
    if (!image.isNull()) {
        if (type != IMAGE_NONE && media == QLatin1String("CRF")) {
            const QImage reduced = reduceCrfImage(image);
            // Multiplying on the right appends a step, so points pass through the changes in the
            // order the code makes them. The factors come from the real sizes because scaling
            // rounds to whole pixels; 1728 x 2200 reduced to 864 x 1100 gives 0.5 both ways.
            toPicture *= QTransform::fromScale(
                double(reduced.width()) / image.width(), double(reduced.height()) / image.height());
            image = reduced;
        }
        if (image.width() <= 869 && image.height() <= 869) {
            const bool attachment = isFaxImage(imageName) && media != QLatin1String("CRF");
            // An attachment is centred 50 pixels down: one 600 wide starts at x = (867 - 600) / 2
            // = 133. Other small images stay in the top left corner.
            const QPoint at = attachment ? QPoint((867 - image.width()) / 2, 50) : QPoint(0, 0);
            toPicture *= QTransform::fromTranslate(at.x(), at.y());
            image = placeOn(image.depth() > 1 ? image.convertToFormat(QImage::Format_ARGB32) : image, 867, 1078, at);
        }
    }
    // The field values over the image, or on a page image its covers.
    const auto drawOver = [&] {
        // Mode 4 shows a page image, which needs its blinded fields hidden, while the other modes
        // draw the record's values. The lambda captures by reference, so it must run after the
        // last change to toPicture.
        if (drawMode == 4)
            coverBlindedFields(p, record, obtained, toPicture);
        else
            draw_data(p, record);
    };
    if (image.isNull()) {
        image = blankPage(864, type == IMAGE_NONE ? 1100 : 1050);
        blank = true;
    }
    if (image.isNull()) {
        p->restore();
        return false;
    }

    const QRect paperRect = printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect pageRect = printer->pageRect(QPrinter::DevicePixel).toRect();
    bool sideImageDrawn = false;

    // Side-by-side sheets are never turned, since both halves share one layout.
    if (!sideBySide && image.width() > image.height() && image.width() >= 865) {
        // A landscape page image is turned to stand on the sheet.
        const double pw = pageRect.width();
        const double ph = pageRect.height();
        if (type != IMAGE_NONE && image.dotsPerMeterX() != image.dotsPerMeterY()) {
            // The factor equals 204 / 196, the ratio of the two fax densities, and makes the
            // pixels of such a page square: 1000 rows become 1040.
            const QImage taller = image.scaled(
                image.width(), int(image.height() * 1.0408163), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            toPicture *= QTransform::fromScale(1.0, double(taller.height()) / image.height());
            image = taller;
        }
        // Once turned, the image's width runs along the sheet's height. With a page of 800 x 1100
        // and an image of 1100 x 850 the scale is min(1.0, 0.941) = 0.941; the turned image then
        // fills the 800, so the 50 unit left margin is dropped.
        const double s = qMin(ph / image.width(), pw / image.height());
        // Moving to the bottom left corner first makes the 270 degree turn run the image's x axis
        // up the sheet and its y axis to the right. With the turn first, the move would follow the
        // turned axes.
        p->translate(image.height() * s + 50 > pw ? 0 : 50, ph);
        p->rotate(270);
        p->scale(s, s);
        // The sheet is advanced only now, after the early returns, so a page that cannot be drawn
        // leaves no empty sheet behind.
        if (newPage)
            printer->newPage();
        p->drawImage(0, 0, inkBits(image));
        if (type != IMAGE_NONE) {
            p->save();
            // In image units ph / s is the full sheet height, so this goes to the top of the
            // sheet, and the quarter turn cancels the 270 degrees. The header thus reads upright
            // above the sideways image.
            p->translate(ph / s, 0);
            p->rotate(90);
            draw_crf_header(p, QRect(QPoint(52, 24), QPoint(image.width() - 53, 49)), name, record, type);
            p->restore();
        }
    } else {
        if (image.depth() > 1)
            image = image.convertToFormat(QImage::Format_ARGB32);
        int targetWidth = 864;
        QImage unscaled;
        bool barcodeLine = false;
        if (isBackground) {
            if (image.depth() == 1) {
                VXImage copy(image);
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // The blank CRF is cut at the line found, and later points move up by as much: a
                // line at row 60 of 2200 leaves 2140 rows and shifts boxes by -60. A line at row 0
                // or outside the image cuts nothing.
                if (copy.find_horizontal_line(x1, y1, x2, y2) && y1 > 0 && y1 < image.height()) {
                    image = image.copy(0, y1, image.width(), image.height() - y1);
                    toPicture *= QTransform::fromTranslate(0, -y1);
                    barcodeLine = true;
                }
            }
            // The full resolution is kept for drawing; the reduced image made below supplies the
            // layout measurements. 1728 wide gives 864, 1690 gives 843 and 2550 gives 1275.
            unscaled = image;
            const int w = image.width();
            // A blank CRF is drawn at half its width, whatever its width;
            // those near a fax page's 1728 pixels come to the page image's
            // own 843 or 864.
            if (w >= 1682 && w <= 1699)
                targetWidth = 843;
            else if (w >= 1700 && w <= 1739)
                targetWidth = 864;
            else
                targetWidth = qMax(1, w / 2);
            if (targetWidth != w) {
                const QImage scaled = image.scaledToWidth(targetWidth, Qt::FastTransformation);
                toPicture *= QTransform::fromScale(
                    double(scaled.width()) / image.width(), double(scaled.height()) / image.height());
                image = scaled;
            }
        } else if (type != IMAGE_NONE && image.depth() == 1) {
            VXImage copy(image);
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // On an ordinary page only the presence of the line counts, for the height limit
            // below; nothing is cut off.
            barcodeLine = copy.find_horizontal_line(x1, y1, x2, y2);
        }
        const bool oneBit = image.depth() == 1;
        // A one-bit page of 1050 rows is short when no line was found (limit 1079) but not short
        // when one was (limit 1039).
        const bool shortPage = image.height() < ((type != IMAGE_NONE && oneBit && barcodeLine) ? 1039 : 1079);

        if (newPage)
            printer->newPage();
        int hMargin = (paperRect.width() - pageRect.width()) / 2;
        const int vMargin = (paperRect.height() - pageRect.height()) / 2;
        // A quarter of an inch in device dots, used below to move the page down.
        const int r = printer->resolution() / 4;

        // This is the height the sheet is scaled for, not the height drawn. Raising 1050 to 1078
        // keeps a short page from being enlarged more than a full one.
        int effective = image.height();
        if (!sideBySide) {
            if (shortPage && effective < 1078 && !is_A4_size)
                effective = 1078;
            else if (!shortPage && effective < 1146 && is_A4_size)
                effective = 1146;
        }
        if (oneBit && image.height() > 1100)
            effective += 80;

        double hs = 1;
        double vs = 1;
        // Paper of 850 x 1100 with an image 864 wide and an effective height of 1078 gives hs =
        // 0.984 and vs = 1.020. In landscape the two sides change places, and the negated margin
        // makes the later shift go the other way.
        if (printer->pageLayout().orientation() == QPageLayout::Portrait) {
            hs = paperRect.width() / double(image.width());
            vs = paperRect.height() / double(effective);
        } else {
            hs = paperRect.width() / double(effective);
            vs = paperRect.height() / double(image.width());
            hMargin = -hMargin;
        }

        int offset = hMargin;
        if (!sideBySide) {
            pageScale = float(qMin(hs, vs) * ((letter && !shortPage) ? 0.95 : 1.0));
            if (!oneBit && letter && !shortPage)
                offset = hMargin - 22;
            else if (oneBit && effective > 1100 && !is_A4_size)
                offset = hMargin - 100;
        } else if (!(drawMode == 4 && pageScale > 0)) {
            // The data page of a side-by-side sheet sets pageScale here, and the image in mode 4
            // reuses it so that both halves have the same scale.
            pageScale = float(qMin(hs, vs) * ((!oneBit && !shortPage && !letter) ? 0.63 : 0.6));
        }

        const bool a4Fit = !sideBySide && is_A4_size && !shortPage && image.height() < 1200;
        const bool letterFit = !sideBySide && !is_A4_size && shortPage;
        // These two cases fill the paper by scaling width and height separately; the others use
        // the single factor pageScale and keep the proportions.
        if (a4Fit || letterFit) {
            const int threshold = a4Fit ? 1146 : 1071;
            if (image.height() >= threshold) {
                p->scale(hs, vs);
                p->translate(-offset, -vMargin);
            } else {
                // The first shift is in device dots because it comes before the scaling, the last
                // in image pixels because it comes after, so the two are not interchangeable.
                p->translate(0, r);
                p->scale(hs, vs);
                p->translate(-offset, r - vMargin);
            }
        } else {
            p->translate(0, r);
            p->scale(pageScale, pageScale);
            p->translate(-offset, r - vMargin);
        }

        if (sideBySide) {
            QPoint origin = is_A4_size ? QPoint(112, 64) : QPoint(56, 128);
            if (oneBit && image.height() >= 1101)
                origin = is_A4_size ? QPoint(252, 104) : QPoint(196, 168);
            const QImage source = inkBits(unscaled.isNull() ? image : unscaled);
            if (drawMode == 4) {
                // With no data page drawn before, the rectangle is still invalid and the image's
                // own size is used.
                if (!rect.isValid())
                    rect = image.rect();
                // moveLeft keeps the size, so the image is fitted to the data page's rectangle. A
                // data page at 56 that is 864 wide ends at 919; with hMargin 20 the image starts
                // at 960.
                rect.moveLeft(rect.right() + hMargin + 21);
                p->drawImage(rect, source);
                rbox = rect;
                // The frame is at least 1100 high. A QRect's bottom is its last row, hence 1099.
                if (rbox.height() < 1100)
                    rbox.setBottom(rbox.top() + 1099);
                p->drawRect(rbox);
                p->drawText(QRect(QPoint(rbox.left(), rbox.top() - 28), QPoint(rbox.right(), rbox.top() - 3)),
                    Qt::AlignRight | Qt::AlignVCenter, imageName);
                // Blinded fields of the image are covered where it was drawn.
                p->save();
                // The covers are given in image pixels, so the painter is mapped onto the
                // rectangle just drawn. Since drawOver runs here, sideImageDrawn keeps it from
                // running again at the end, where this mapping is gone.
                p->translate(rect.topLeft());
                p->scale(rect.width() / double(image.width()), rect.height() / double(image.height()));
                drawOver();
                p->restore();
                sideImageDrawn = true;
            } else {
                rect = QRect(origin, image.size());
                p->drawImage(rect, source);
                rbox = rect;
                if (rbox.height() < 1100)
                    rbox.setBottom(rbox.top() + 1099);
                p->drawRect(rbox);
                p->drawText(QRect(QPoint(rbox.left(), rbox.top() - 28), QPoint(rbox.right(), rbox.top() - 3)),
                    Qt::AlignLeft | Qt::AlignVCenter, study ? study->getName() : QString());
                p->drawText(
                    QRect(QPoint(rbox.right() - 19, rbox.bottom() + 11), QPoint(rbox.right() + 40, rbox.bottom() + 36)),
                    Qt::AlignCenter, QString::number(pageCount + 1));
                // The page was drawn at origin, so the field values drawn at the end need the same
                // shift to fall on their boxes.
                p->translate(origin);
            }
        } else {
            if (!oneBit && letter && !shortPage) {
                // offset is hMargin - 22 here, so the first shift cancels the earlier -offset and
                // leaves the page 22 pixels to the right of the painter's origin.
                if (pageScale > 1)
                    p->translate(offset + 22, -8);
                else
                    p->translate(22, 0);
            }
            if (isBackground && !unscaled.isNull())
                p->drawImage(QRect(0, 0, image.width(), image.height()), inkBits(unscaled));
            else
                p->drawImage(0, 0, inkBits(image));

            if (type != IMAGE_NONE) {
                // The header stands above the image, from 30 or 28 rows over its top edge; the
                // tall one-bit A4 page takes it inside, from row 18.
                int top = oneBit ? -30 : -28;
                if (oneBit && is_A4_size && !shortPage && image.height() >= 1101 && image.height() <= 1199)
                    top = 18;
                const QRect header(QPoint(52, top), QPoint(targetWidth - 53, top + 25));
                p->save();
                if (!oneBit) {
                    // Text is scaled with the image's width so the header keeps its proportion to
                    // the page. A width of 864 gives q = 1 and no change, while 850 gives 0.984 /
                    // 0.95 = 1.036.
                    const double q = image.width() / double(targetWidth);
                    if (q < 1 || q > 1.01)
                        p->scale(q / 0.95, q / 0.95);
                }
                draw_crf_header(p, header, name, record, type);
                p->restore();
            }
            if (blank && type != IMAGE_NONE) {
                p->save();
                p->setPen(QPen(p->pen().brush(), 0.4));
                p->drawRect(QRect(QPoint(52, 2), QPoint(image.width() - 53, image.height() - 73)));
                p->restore();
                if (media == QLatin1String("PDF") || media == QLatin1String("AV"))
                    p->drawText(QPoint(72, 40), tr("This page is %1 document").arg(media));
            }
        }
    }

    // This has to come before the restore, while the painter still works in image pixels.
    if (!sideImageDrawn)
        drawOver();
    p->restore();
    if (drawMode != 2 && watermark)
        drawWatermark(p, printer);
    return true;
}

// Expects watermark to be set, which draw_image checks, and a painter in sheet coordinates.
// Positions 0, 1 and 2 are top, diagonal and bottom; another value leaves the rectangle invalid
// and nothing is drawn.
void EdcPrint::drawWatermark(QPainter *p, QPrinter *printer)
{
    const QString text = watermark->getDecodedText();
    const int size = watermark->getSize();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    int W = paper.width();
    int H = paper.height();
    if (sideBySide)
        std::swap(W, H);
    // Negative when the paper is taller than the printable page: 1100 against 1060 gives -20, the
    // paper's edge above the painter's origin. The top band then starts at row 0, 20 below that
    // edge.
    const int top = (page.height() - paper.height()) / 2;

    p->save();
    QFont font = p->font();
    font.setPointSize(watermark->fittedPointSize(font, size, QSize(W, H), p->device()));
    p->setFont(font);
    p->setPen(
        QPen(QBrush(watermark->getTextColor()), size > 17 ? 3.0 : 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The height depends on the font, so the fitted font has to be set before measuring.
    const int h = p->boundingRect(page, Qt::AlignCenter, text).height();
    QRect where;
    switch (watermark->getPosition()) {
    case 0:
        where = QRect(QPoint(0, top + 20), QPoint(W - 1, top + h + 19));
        break;
    case 2:
        where = QRect(QPoint(0, H + top - h - 20), QPoint(W - 1, H + top - 21));
        break;
    case 1: {
        // Turning by 315 degrees makes the text climb to the right, and the shift brings it back
        // to the middle. For 850 x 1100 with top 0, the band's centre (425, 550) lands near (414,
        // 513).
        p->translate(-(H / 4), W / 2);
        p->rotate(315);
        const int y = H / 2 + top - h / 2;
        where = QRect(QPoint(0, y), QPoint(W - 1, y + h - 1));
        break;
    }
    default:
        break;
    }
    if (where.isValid()) {
        // drawText returns the area the text really takes, so the box hugs the words and not the
        // full-width band.
        QRect bounds;
        p->drawText(where, Qt::AlignCenter, text, &bounds);
        if (watermark->isDrawBox())
            p->drawRect(bounds.adjusted(-2, -2, 2, 2));
    }
    p->restore();
}

// Draws the title in the left and the arrival in the right half, for primary and secondary images
// alone; for other types it returns before it touches the painter. Font and pen are put back by
// hand, as the caller goes on drawing with them.
void EdcPrint::draw_crf_header(QPainter *p, const QRect &rect, const QString &name, Record *record, Image_Type type)
{
    if (!p || !record)
        return;
    QString title;
    if (type == IMAGE_PRIMARY)
        title = tr("primary: ");
    else if (type == IMAGE_SECONDARY)
        title = tr("secondary: ");
    else
        return;
    const QString arrival = tr("arrival: ") + getContext(name, false);
    title += name
        + QStringLiteral("  [%1, %2, %3]")
              .arg(record->getPatientID())
              .arg(record->getVisitNumber())
              .arg(record->getPlateNumber());
    const QFont font = p->font();
    const QPen pen = p->pen();
    p->setFont(QGuiApplication::font());
    p->setPen(QPen(Qt::black));
    p->drawText(rect, Qt::AlignLeft | Qt::AlignBottom, title);
    const int half = rect.width() / 2;
    p->drawText(
        QRect(QPoint(half, rect.top()), QPoint(2 * half - 1, rect.bottom())), Qt::AlignLeft | Qt::AlignBottom, arrival);
    p->setFont(font);
    p->setPen(pen);
}

void EdcPrint::drawVisitLabel(QPainter *, Record *) { }

// Builds the picture of a record's page: its values over the plate's image when withData is set,
// else the page image with blinded fields covered. out is assigned only on success. It also stores
// the picture's size and transform, which coversOnPicture reads, so those always belong to the
// latest picture.
bool EdcPrint::createDataImage(QImage &out, Record *record, bool &landscape, bool withData, bool &color)
{
    static bool paperKnown = false;
    if (!paperKnown) {
        // The default printer is asked once, so a later change of it goes unnoticed. With no
        // printer the paper counts as not A4.
        paperKnown = true;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        is_A4_size = false;
        if (!info.isNull()) {
            QPrinter printer(info, QPrinter::ScreenResolution);
            is_A4_size = printer.pageLayout().pageSize().id() == QPageSize::A4;
        }
    }
    printVisitNumber = true;
    colorMode = color;
    landscape = false;
    if (!record || !study)
        return false;

    imageName = record->getImageName();
    if (withData) {
        // The mode is chosen from the record's own image name, so this must come before imageName
        // is replaced by the plate's image.
        drawMode = imageName == QLatin1String(kNoImage) ? 2 : 1;
        imageName = study->getPlateImageName(
            record->getPlateNumber(), QString::number(record->getVisitNumber()), QString(), false);
    } else {
        drawMode = 4;
    }
    QString media;
    // A refusal left over from an earlier page would otherwise stop this one.
    imageRefusal.clear();
    QImage image = obtainPageImage(false, media);
    if (!imageRefusal.isEmpty())
        return false;

    // Where a point of the page image as obtained stands on the picture:
    // each placing and scaling below moves it.
    picturePlate = record->getPlateNumber();
    pictureImage = image.size();
    pictureOwnPixels = withData || image.isNull();
    QTransform toPicture;
    // Records a scaling followed by a shift. It reads the sizes of both images, so it has to be
    // called before image is overwritten; passing the same image twice records a pure shift.
    const auto place = [&toPicture](const QImage &from, const QImage &to, const QPoint &at) {
        toPicture *= QTransform::fromScale(double(to.width()) / from.width(), double(to.height()) / from.height());
        toPicture *= QTransform::fromTranslate(at.x(), at.y());
    };
    if (!image.isNull() && !withData) {
        if (media == QLatin1String("CRF")) {
            const QImage reduced = reduceCrfImage(image);
            if (reduced.size() != image.size())
                place(image, reduced, QPoint());
            image = reduced;
        }
        if (image.depth() > 1 && image.width() >= 850 && image.height() >= image.width()) {
            const int h = image.height();
            // Stays -1 when the page needs no placing here. On Letter 1000 rows give 38 and 1070
            // give -1; on A4 1070 give 0 and 1100 give 38.
            int y = -1;
            if (!is_A4_size) {
                if (h < 1060)
                    y = 38;
            } else if (h < 1060) {
                y = 38;
            } else if (h <= 1078) {
                y = 0;
            } else if (h <= 1106) {
                y = 38;
            }
            if (y >= 0) {
                const QPoint at((864 - image.width()) / 2, y);
                place(image, image, at);
                image = placeOn(image, 864, is_A4_size ? 1146 : 1078, at);
            }
        }
        // An A4 page placed just above is 1146 high and comes through here as well: it shrinks to
        // 813 x 1078 and starts at x = 25. Both moves are recorded in toPicture.
        if (image.height() >= 1079 && image.depth() > 1) {
            const QImage scaled
                = image.convertToFormat(QImage::Format_ARGB32).scaledToHeight(1078, Qt::SmoothTransformation);
            const QPoint at((864 - scaled.width()) / 2, 38);
            place(image, scaled, at);
            image = placeOn(scaled, 864, 1100, at);
        }
    }
    if (!image.isNull() && image.width() <= 869 && image.height() <= 869) {
        const bool attachment = isFaxImage(imageName) && media != QLatin1String("CRF");
        const QPoint at = attachment ? QPoint((864 - image.width()) / 2, 50) : QPoint(0, 0);
        place(image, image, at);
        image = placeOn(image.depth() > 1 ? image.convertToFormat(QImage::Format_ARGB32) : image, 864, 1100, at);
    }
    // Tells the caller to write the picture in colour; colorMode also shifts a short page image
    // down near the end.
    if (!withData && !image.isNull() && image.depth() > 1) {
        color = true;
        colorMode = true;
    }
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        image = whiteCanvas(864, 1100);
        // With withData set, the white page simply goes on to receive the values. Without it a
        // notice is drawn and the work ends here.
        if (!withData) {
            QPainter p(&image);
            if (!p.isActive())
                return false;
            getFontSize(&p);
            p.setPen(QPen(Qt::black));
            if (media == QLatin1String("PDF") || media == QLatin1String("AV"))
                p.drawText(QPoint(52, 52), tr("%1 is %2 document").arg(imageName, media));
            else
                p.drawText(QPoint(52, 52), tr("Image %1 Not Available").arg(imageName));
            p.end();
            out = image;
            pictureImage = image.size();
            pictureDrawn = QTransform();
            return true;
        }
    }
    if (image.width() > image.height() && image.width() >= 865) {
        landscape = true;
        if (!withData && image.dotsPerMeterX() != image.dotsPerMeterY()) {
            const QImage taller = image.scaled(
                image.width(), int(image.height() * 1.0408163), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            place(image, taller, QPoint());
            image = taller;
        }
    } else if (image.width() >= 865) {
        // Keeps a portrait picture to the 864 pixels of the other pages, so 1275 wide is reduced
        // to 864.
        const QImage narrower = image.scaledToWidth(864, Qt::SmoothTransformation);
        place(image, narrower, QPoint());
        image = narrower;
    }
    {
        // The block closes the painter before image is replaced below.
        QPainter p(&image);
        if (!p.isActive())
            return false;
        if (withData) {
            getFontSize(&p);
            draw_data(&p, record);
        } else {
            // The page image shows what was written on paper: its blinded
            // fields are covered where the picture now shows their boxes.
            coverBlindedFields(&p, record, pictureImage, toPicture);
        }
    }
    // This comes after the covers were painted, so they move with the pixels; place adds the same
    // shift to toPicture for coversOnPicture.
    if (image.width() <= 864 && image.height() <= 1049) {
        const QPoint at(0, (!withData && colorMode) ? 38 : 0);
        place(image, image, at);
        image = placeOn(image, 864, 1050, at);
    }
    // Values and notices are drawn directly in the finished picture's pixels, so its final size
    // and an identity transform describe it.
    if (pictureOwnPixels)
        pictureImage = image.size();
    pictureDrawn = pictureOwnPixels ? QTransform() : toPicture;
    out = image;
    return true;
}

// Gives the covers for the given boxes on the picture createDataImage made last, so it has to be
// called after that and before the next picture.
QList<QRect> EdcPrint::coversOnPicture(const QList<QRect> &boxes)
{
    if (boxes.isEmpty())
        return {};
    // The values drawn by the record stand at the plate's own pixels, as
    // does whatever a page without its image shows.
    const QSize frame = pictureOwnPixels ? pictureImage : plateFrameSize(picturePlate);
    return blindedCovers(boxes, frame, pictureImage, pictureDrawn);
}

// Returns the frame size of a plate, waiting in a nested event loop if the study reports it as
// still pending. An empty size means no study or plate 0.
QSize EdcPrint::plateFrameSize(unsigned int plate)
{
    if (!study || plate == 0)
        return QSize();
    bool pending = false;
    QSize size = study->plateFrameSize(plate, &pending);
    if (pending) {
        // Waiting for the background names it as the image awaited; the
        // page's own name is what the rest of the drawing reads.
        const QString page = imageName;
        imageName = Plate::bkgdName(plate);
        imageWait = true;
        // User input is held back while waiting, but other events still run, which is why study is
        // tested again afterwards.
        waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        imageName = page;
        size = study ? study->plateFrameSize(plate) : QSize();
    }
    return size;
}

// Draws plain text on a white 864 x 1100 page. Lines are not wrapped and text is not split over
// pages, so the caller must pass what fits on one page.
bool EdcPrint::createTextImage(QImage &out, const QString &text)
{
    QImage image = blankPage(864, 1100).convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    if (!p.isActive())
        return false;
    QFont font = p.font();
    // pointSize is -1 for a font sized in pixels, so 9 stands in and the text comes out at 10
    // points; the size is capped at 14.
    const int points = font.pointSize() > 0 ? font.pointSize() : 9;
    font.setFamily(QStringLiteral("Courier"));
    font.setPointSize(qMin(points + 1, 14));
    p.setFont(font);
    p.setPen(QPen(Qt::black));
    p.drawText(
        QRect(QPoint(52, 0), QPoint(image.width() - 53, 1099)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    p.end();
    out = image;
    return true;
}
