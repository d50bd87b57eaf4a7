/*
 * Shows a fax page scaled to the zoom and lets the user repair it. The unscaled page is kept apart
 * from the scaled pixmap, and a repaired copy goes back in through setImage, which recomputes the
 * sizes, rescales, announces the page and repaints. The click tools form a small state machine: a
 * slot arms a mode, mouse moves update the guide position that paintEvent draws, and a press
 * applies the tool. Positions are stored in widget pixels and divided by the zoom only when they
 * are used on the page.
 */
#include "router/FaxViewer.h"

#include "router/RouterPictures.h"
#include "widgets/AskForm.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

FaxViewer::FaxViewer(QWidget *parent)
    : QWidget(parent)
{
    resize(864, 1100);
    // Moves must arrive with no button held, or the guide lines of the click tools would not
    // follow the pointer.
    setMouseTracking(true);
}

void FaxViewer::setZoom(double z)
{
    zoomFactor = z;
    // No reset here, so a tool that is waiting for a click stays armed across a zoom change.
    setImage(page, false, 0);
}

void FaxViewer::setImage(VXImage image, bool reset, int dots)
{
    if (reset)
        mode = Idle;
    page = image;
    // A null page is stored, but the old pixmap and the widget size stay and no signal goes out.
    if (page.isNull())
        return;
    // 0 keeps the resolution of the page before, which is what the repairs pass.
    if (dots > 0)
        dpi = dots;
    if (dpi < 1)
        dpi = 100;
    // The nominal sheet is given for 100 dpi and grows with the resolution: 200 dpi gives scale 2,
    // so 1728 by 2200 pixels.
    scale = dpi / 100.0;
    nomWidth = 864 * scale;
    nomHeight = 1100 * scale;
    // At least one pixel each way, because an empty size would scale to a null image: 3 columns at
    // zoom 0.25 round down to 0.
    const int w = std::max(1, int(page.width() * zoomFactor));
    const int h = std::max(1, int(page.height() * zoomFactor));
    scaled = QPixmap::fromImage(page.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // The height's lower bound is the nominal width: a short page still
    // shows as at least a square of the page's width.
    resize(int(std::max(nomWidth, double(page.width())) * zoomFactor + 2 * scale),
        int(std::max(nomWidth, double(page.height())) * zoomFactor + 2 * scale));
    // Carries the unscaled page, and goes out after a zoom change too, since setZoom comes through
    // here.
    emit imageChanged(page);
    repaint();
}

void FaxViewer::finishCutOperation(int row)
{
    // The row is passed on as given; unlike a clicked position it is not divided by the zoom.
    emit finishCut(row);
}

void FaxViewer::truncateOperation()
{
    if (page.height() <= nomHeight)
        return;
    // Keeps the top sheet's worth of rows: at 100 dpi a page of 1400 rows becomes 1100.
    setImage(VXImage(page.copy(0, 0, page.width(), int(nomHeight))), true, 0);
}

void FaxViewer::trimWidthOperation()
{
    // A page no wider than the nominal sheet leaves no room to move the strip that Trim keeps.
    if (page.width() <= nomWidth)
        return;
    mode = Trim;
    // A click before any mouse move uses this value, so the strip starts at the left edge.
    trimX = 0;
    setCursor(Qt::SplitHCursor);
    emit message(tr("Click left mouse button at cut point, right button to Cancel"));
}

void FaxViewer::cutOperation()
{
    mode = Cut;
    setCursor(Qt::SplitVCursor);
    emit message(tr("Click left mouse button at *cut* point, right button to Cancel"));
}

void FaxViewer::rot90Operation()
{
    VXImage turned = page;
    turned.rot90();
    setImage(turned, true, 0);
}

void FaxViewer::rot90CCWOperation()
{
    VXImage turned = page;
    turned.rot90CCW();
    setImage(turned, true, 0);
}

void FaxViewer::rot90ScaleOperation()
{
    VXImage turned = page;
    turned.rot90Scale();
    setImage(turned, true, 0);
}

void FaxViewer::rot90CCWScaleOperation()
{
    VXImage turned = page;
    turned.rot90CCWScale();
    setImage(turned, true, 0);
}

bool FaxViewer::lengthCheckPasses()
{
    // Up to one and a half nominal sheets pass unasked, which is 1650 rows at 100 dpi. A page of
    // 1700 rows is reported as 17.0 inches.
    if (page.height() <= 1.5 * nomHeight)
        return true;
    const int res = dpi < 1 ? 100 : dpi;
    AskForm ask(this);
    ask.setIcon(QMessageBox::Question);
    ask.setMesg(tr("Page too long"),
        tr("The page length of this fax (%1) indicates that it may be several pages concatenated together. In such "
           "case, you should abort this operation and 'Cut' the fax first.")
            .arg(QString::asprintf("%4.1f\"", double(page.height()) / res)),
        tr("Do you wish to abort operation?"), true);
    ask.setButtonLabel(tr("Yes, Abort"), tr("No, Continue"));
    ask.setMinimumSize(ask.sizeHint());
    // 1 is the answer "Yes, Abort"; any other result lets the operation go on.
    return ask.exec() != 1;
}

void FaxViewer::alignReadBarcode()
{
    if (!lengthCheckPasses())
        return;
    mode = AlignStart;
    setCursor(Qt::CrossCursor);
    emit message(tr("Click left mouse button on left end of horizontal bar, right button to Cancel"));
}

void FaxViewer::rotateOperation()
{
    if (!lengthCheckPasses())
        return;
    mode = RotateStart;
    setCursor(Qt::CrossCursor);
    emit message(tr("Click left mouse button on left end of horizontal bar, right button to Cancel"));
}

void FaxViewer::shiftOperation()
{
    if (!lengthCheckPasses())
        return;
    mode = Shift;
    setCursor(Qt::SplitVCursor);
    emit message(tr("Click left mouse button on top of horizontal bar, right button to Cancel"));
}

void FaxViewer::flipImage()
{
    // Mirroring both ways equals a turn by 180 degrees.
    setImage(VXImage(page.mirrored(true, true)), true, 0);
}

void FaxViewer::goIdle()
{
    mode = Idle;
    setCursor(Qt::ArrowCursor);
    emit message(QString());
}

void FaxViewer::mousePressEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (event->button() != Qt::LeftButton) {
        // Any button but the left one cancels; with the mode at Idle the end of this method resets
        // the cursor and the prompt.
        mode = Idle;
        update();
    } else {
        switch (mode) {
        case RotateStart:
        case AlignStart:
            // Kept in widget pixels, since paintEvent draws the guide line from this point.
            firstX = x;
            firstY = y;
            mode = mode == RotateStart ? RotateEnd : AlignEnd;
            emit message(tr("Click left mouse button on top right end of horizontal bar, right button to Cancel"));
            break;
        case RotateEnd: {
            VXImage aligned = page;
            aligned.align(pageCoord(firstX), pageCoord(firstY), pageCoord(x), pageCoord(y));
            setImage(aligned, true, 0);
            break;
        }
        case AlignEnd: {
            VXImage aligned = page;
            aligned.alignTranslate(pageCoord(firstX), pageCoord(firstY), pageCoord(x), pageCoord(y));
            setImage(aligned, true, 0);
            setCursor(Qt::ArrowCursor);
            emit message(QString());
            emit identifyOp();
            // Must follow setImage, which has put the mode back to Idle. The tool stays armed, and
            // the next left click is taken as a new left end.
            mode = AlignStart;
            break;
        }
        case Shift: {
            // A click at or below the last row would leave no page: it is
            // not taken, and the shift stays armed.
            const int row = pageCoord(y);
            if (row >= page.height() - 1)
                return;
            VXImage shifted = page;
            shifted.translate(row);
            setImage(shifted, true, 0);
            break;
        }
        case Cut:
            // Idle before the signal goes out, so a directly connected slot finds no tool pending.
            mode = Idle;
            emit finishCut(pageCoord(y));
            update();
            break;
        case Trim: {
            // The column comes from the last guide position and not from the click, because
            // mouseMoveEvent has already held it within the page.
            const int c = pageCoord(trimX);
            setImage(VXImage(page.copy(c, 0, int(nomWidth), page.height())), true, 0);
            emit message(QString());
            break;
        }
        case Idle:
            break;
        }
    }
    if (mode == Idle)
        goIdle();
}

void FaxViewer::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    bool changed = false;
    switch (mode) {
    case RotateEnd:
    case AlignEnd:
        changed = x != pointerX || y != pointerY;
        pointerX = x;
        pointerY = y;
        break;
    case Shift:
    case Cut: {
        const int row = std::clamp(y, 0, int(page.height() * zoomFactor));
        changed = row != pointerY;
        pointerY = row;
        break;
    }
    case Trim: {
        // The furthest left edge that still leaves a full nominal width. A page of 1000 columns at
        // 100 dpi and zoom 0.5 gives 500 - 432 = 68; a pointer at 200 is held at 68, which is page
        // column 136, and 136 + 864 = 1000.
        const double limit = page.width() * zoomFactor - nomWidth * zoomFactor;
        int col = std::max(0, x);
        if (col > limit)
            col = std::max(1, int(limit));
        changed = col != trimX;
        trimX = col;
        break;
    }
    default:
        break;
    }
    if (changed)
        update();
}

void FaxViewer::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setClipRect(event->rect());
    p.drawPixmap(0, 0, scaled);
    p.setPen(QPen(Qt::blue, 1));
    // The outline's right and bottom edges fall one pixel beyond the pixmap; the margin that
    // setImage adds to the widget size makes room for them.
    p.drawRect(0, 0, scaled.width(), scaled.height());

    const int shownW = int(page.width() * zoomFactor);
    const int shownH = int(page.height() * zoomFactor);
    auto pen = [](const QColor &c, Qt::PenStyle style) { return QPen(c, 2, style, Qt::SquareCap, Qt::BevelJoin); };
    switch (mode) {
    case RotateEnd:
    case AlignEnd:
        p.setPen(pen(Qt::blue, Qt::SolidLine));
        p.drawLine(firstX, firstY, pointerX, pointerY);
        break;
    case Shift:
        p.setPen(pen(Qt::blue, Qt::DashLine));
        p.drawLine(0, pointerY, shownW, pointerY);
        break;
    case Cut:
        p.setPen(pen(Qt::red, Qt::DashLine));
        p.drawLine(0, pointerY, shownW, pointerY);
        break;
    case Trim: {
        p.setPen(pen(Qt::red, Qt::DashLine));
        p.drawLine(trimX, 0, trimX, shownH);
        const QPixmap right(arrow_right_blue_xpm);
        const QPixmap left(arrow_left_blue_xpm);
        const int middle = int((page.height() / 2) * zoomFactor);
        for (int at : { 0, middle, shownH - 20 })
            p.drawPixmap(trimX, at, right);
        // The right edge of the strip that a click would keep; its arrows start 20 pixels to the
        // left of it and so point into the strip.
        const int end = trimX + int(std::min(nomWidth, double(page.width())) * zoomFactor);
        p.drawLine(end, 0, end, shownH);
        for (int at : { 0, middle, shownH - 20 })
            p.drawPixmap(end - 20, at, left);
        break;
    }
    default:
        break;
    }
}
