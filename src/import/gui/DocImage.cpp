/*
 * Shows a page image at the current turn and zoom, and paints the page grid's row heading with
 * import check boxes. loadImage reads the PNG, passes it through turned with the stored rotation
 * and, when asked to show it, sizes the label through scaleImage. The rotate methods only change
 * the stored number, so a new turn appears at the next loadImage. DocHeaderView takes row statuses
 * from DocModel's data source while painting, and turns shift-clicks into a range signal.
 */
#include "import/gui/DocImage.h"

#include "import/VXImage.h"
#include "import/gui/DocModel.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

DocImage::DocImage(QWidget *parent)
    : QScrollArea(parent)
{
    imageLabel = new QLabel;
    imageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imageLabel->setBackgroundRole(QPalette::Base);
    imageLabel->setForegroundRole(QPalette::Text);
    imageLabel->setAutoFillBackground(true);
    // The label stretches its pixmap to its own size, so zooming only resizes the label and the
    // pixmap keeps its full resolution.
    imageLabel->setScaledContents(true);
    imageLabel->resize(864, 1100);
    setBackgroundRole(QPalette::Dark);
    setWidget(imageLabel);
}

QImage DocImage::turned(const QImage &image, int quarterTurns)
{
    if (quarterTurns == 0 || image.isNull())
        return image;
    QImage source = image;
    if (quarterTurns == 1 || quarterTurns == -1) {
        const float ratio = 1.0408163f;
        // A 1728 x 2200 page becomes 1660 x 2289 here and 2289 x 1660 once turned. Half turns skip
        // this because both axes keep their own resolution.
        source = source.scaled(int(float(source.width()) / ratio), int(float(source.height()) * ratio),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    VXImage copy(source);
    switch (quarterTurns) {
    case 1:
        copy.rot90();
        break;
    case -1:
        copy.rot90CCW();
        break;
    case 2:
        copy.rot90();
        copy.rot90();
        break;
    case -2:
        copy.rot90CCW();
        copy.rot90CCW();
        break;
    default:
        break;
    }
    return copy;
}

bool DocImage::loadImage(const QString &file, QImage &image, bool show)
{
    const bool ok = image.load(file, "PNG") && !image.isNull();
    // Done even when show is false, so the caller's image has the same turn as a displayed one.
    if (ok)
        image = turned(image, rotation);
    if (!show)
        return ok;
    if (ok) {
        imageLabel->setPixmap(QPixmap::fromImage(image));
        imageLabel->adjustSize();
        scaleImage();
        return true;
    }
    imageLabel->clear();
    imageLabel->resize(864, 1100);
    imageLabel->setText(tr("<br>Error: unable to load image from file <b>%1</b>").arg(file.toHtmlEscaped()));
    return false;
}

void DocImage::scaleImage()
{
    // Sized from the pixmap, not the label, so repeated calls do not compound: a 1728 wide page at
    // 0.5 gives 864 each time.
    const QPixmap picture = imageLabel->pixmap();
    if (picture.isNull())
        return;
    imageLabel->resize(qRound(picture.width() * scale), qRound(picture.height() * scale));
}

// Multiplies the current zoom by factor, except that 1 means actual size whatever the zoom was.
// Returns the resulting zoom.
double DocImage::scaleImage(double factor)
{
    if (factor != 1) {
        scale *= factor;
        scaleImage();
    } else {
        scale = 1;
        imageLabel->adjustSize();
        const QPixmap picture = imageLabel->pixmap();
        if (!picture.isNull())
            imageLabel->resize(picture.size());
    }
    // Keeps the middle of the view in place. With value 100, page step 400 and factor 1.25 the bar
    // moves to 125 + 50 = 175, so the centre goes from 300 to 375, which is 300 * 1.25.
    for (QScrollBar *bar : { horizontalScrollBar(), verticalScrollBar() })
        bar->setValue(int(bar->value() * factor + bar->pageStep() * (factor - 1) * 0.5));
    return scale;
}

void DocImage::rotateRight()
{
    // Three turns right equal one left, so the value runs 0, 1, 2, -1, 0 and stays within what
    // turned handles.
    rotation = rotation == 2 ? -1 : rotation + 1;
}

void DocImage::rotateLeft()
{
    rotation = rotation == -2 ? 1 : rotation - 1;
}

void DocImage::clear()
{
    // The rotation survives this call; rotateReset is what sets it back.
    imageLabel->clear();
    imageLabel->resize(864, 1100);
    scale = 0.5;
}

DocHeaderView::DocHeaderView(Qt::Orientation orientation, QWidget *parent)
    : VXheaderView(orientation, parent)
{
    viewport()->installEventFilter(this);
}

bool DocHeaderView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
        if ((mouse->modifiers() & Qt::ShiftModifier) && view && view->currentIndex().isValid()) {
            const QModelIndex current = view->currentIndex();
            const int from = orientation() == Qt::Vertical ? current.row() : current.column();
            const int to = logicalIndexAt(mouse->position().toPoint());
            if (from != to) {
                // Swallowing the press keeps the header from also handling it as a plain click. A
                // shift-click on the current section itself falls through to the normal handling.
                emit AboutToSelects(from, to);
                return true;
            }
        }
    }
    return VXheaderView::eventFilter(watched, event);
}

void DocHeaderView::paintEvent(QPaintEvent *event)
{
    VXheaderView::paintEvent(event);
    const auto *docModel = qobject_cast<const DocModel *>(model());
    if (orientation() != Qt::Vertical || !docModel || !docModel->dataSource())
        return;
    const DocData *data = docModel->dataSource();
    const int count = docModel->rowCount();
    if (count == 0)
        return;
    // Starts one row above the topmost visible one; no row (-1) and row 0 both give 0.
    int first = logicalIndexAt(1);
    first = first <= 0 ? 0 : first - 1;
    int last = logicalIndexAt(viewport()->height() - 8);
    // The rows end above the bottom of the viewport, so painting runs to the last one.
    if (last < 0)
        last = count - 1;
    QPainter painter(viewport());
    const QSize box = sizeHint();
    for (int row = first; row <= last && row < count; ++row) {
        const int status = data->getStatus(row).toInt();
        if (status != 1 && status != 2)
            continue;
        QStyleOptionButton option;
        option.initFrom(viewport());
        option.state
            = QStyle::State_Enabled | QStyle::State_Active | (status == 2 ? QStyle::State_On : QStyle::State_Off);
        option.rect = QRect(3, sectionViewportPosition(row), box.width(), box.height());
        viewport()->style()->drawControl(QStyle::CE_CheckBox, &option, &painter, viewport());
    }
}
