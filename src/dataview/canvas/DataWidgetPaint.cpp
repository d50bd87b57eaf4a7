#include "dataview/canvas/DataWidget.h"

#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "login/BlindedFields.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/TextFunctions.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <tuple>

// The plate canvas's page image: fetched from the study's image cache,
// sized to, painted under the field editors with their printed boxes
// cleared; a review canvas scales the received page and covers blinded
// values.

namespace {
// The width a review image is scaled down to.
constexpr double reviewWidth = 864.0;

QRect unionOf(const Field *f)
{
    QRect box;
    if (f)
        for (const QRect *r : f->rects)
            if (r)
                box = box.united(*r);
    return box;
}
} // namespace

QColor DataWidget::imageForeground() const
{
    const EdcColor &c = fieldColor();
    if (c.background_mode == 2)
        return QColor();
    return c.black_background ? c.image_ink_color : QColor(Qt::black);
}

QColor DataWidget::imageBackground() const
{
    const EdcColor &c = fieldColor();
    if (c.background_mode == 2)
        return QColor();
    return c.background_mode == 1 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor DataWidget::pageColor() const
{
    return fieldColor().background_mode == 0 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor DataWidget::markColor() const
{
    const EdcColor &c = fieldColor();
    return c.black_background ? c.image_ink_color : QColor(Qt::black);
}

QPixmap *DataWidget::pagePixmap() const
{
    if (!study || imageName.isEmpty())
        return nullptr;
    return study->getPixmap(imageName, imageForeground(), imageBackground());
}

const QPixmap &DataWidget::paintedPage(const QPixmap &image)
{
    if (image.depth() != 1)
        return image;
    const QColor mark = markColor();
    const QColor paper = pageColor();
    if (paintedPageKey == image.cacheKey() && paintedPageMark == mark.rgba() && paintedPagePaper == paper.rgba())
        return paintedPageImage;
    paintedPageImage = QPixmap(image.size());
    paintedPageImage.fill(paper);
    QPainter p(&paintedPageImage);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QBrush(paper));
    p.setPen(mark);
    p.drawPixmap(0, 0, image);
    p.end();
    paintedPageKey = image.cacheKey();
    paintedPageMark = mark.rgba();
    paintedPagePaper = paper.rgba();
    return paintedPageImage;
}

void DataWidget::noteColorDepth(const QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull())
        return;
    const bool colour = pixmap->depth() > 1;
    if (colour != fieldColor().color_image) {
        fieldColor().color_image = colour;
        emit BackgroundChanged();
    }
}

void DataWidget::update_view()
{
    imagePending = true;
    if (canvasKind == Batch)
        return;
    if (imageName.isEmpty()) {
        paintSoon();
        return;
    }
    QPixmap *pixmap = pagePixmap();
    if (!pixmap) {
        // The cache has asked the server; paint once more a little later.
        imageTimer.start(200);
        return;
    }
    if (canvasKind == PageReview && is_auto_scale) {
        const int w = pixmap->width();
        const int h = pixmap->height();
        if (w < h)
            zoomScale = w > reviewWidth ? reviewWidth / w : 1.0;
        scrollRatio = qMax(1.0, w / reviewWidth);
        is_auto_scale = false;
    }
    // The cache's pixmap lasts only until its next call.
    const bool isNull = pixmap->isNull();
    const int depth = pixmap->depth();
    paintSoon();
    emit DrawImageDone();
    if (canvasKind == PageReview) {
        emit CRFisAvailable(true);
        return;
    }
    if (!isNull) {
        const bool colour = depth > 1;
        if (colour != fieldColor().color_image) {
            fieldColor().color_image = colour;
            emit BackgroundChanged();
        }
    }
}

// A page canvas is painted with the rest of the window once the open has
// been handled, so that the page is painted once, as it then stands; a review
// canvas paints at once (its zoom is worked out as it paints).
void DataWidget::paintSoon()
{
    if (canvasKind == PageReview) {
        repaint();
        return;
    }
    if (!paintedLook.isEmpty() && !autoExpandPending && paintedLook == lookKey()) {
        // The screen already shows this image as it is: as painted.
        imagePending = false;
        return;
    }
    update();
}

QRect DataWidget::opaquePageRect() const
{
    // As paintEvent paints: a page canvas copies its picture unscaled, a
    // one-bit scan on the page colour, a colour image as it stands.
    if ((canvasKind != DataEntry && canvasKind != FaxEntry) || imageName.isEmpty())
        return QRect();
    const QPixmap *pixmap = pagePixmap();
    if (!pixmap || pixmap->isNull() || (pixmap->depth() != 1 && pixmap->hasAlphaChannel()))
        return QRect();
    return QRect(QPoint(0, 0), pixmap->size()) & rect();
}

QByteArray DataWidget::lookKey() const
{
    if ((canvasKind != DataEntry && canvasKind != FaxEntry) || imageName.isEmpty())
        return QByteArray();
    const QPixmap *pixmap = pagePixmap();
    if (!pixmap || pixmap->isNull())
        return QByteArray();
    QByteArray key;
    const auto put = [&key](qint64 v) { key.append(reinterpret_cast<const char *>(&v), sizeof v); };
    key += imageName.toUtf8();
    put(pixmap->cacheKey());
    put(pageColor().rgba());
    put(markColor().rgba());
    put(width());
    put(height());
    put(fieldWidgets.size());
    for (FieldWidget *w : fieldWidgets) {
        put(qint64(quintptr(w)));
        put((w->getFieldMode() == EDC_FIELD_HIDDEN ? 1 : 0) | (w->hasAccessBlinded() ? 2 : 0));
    }
    // The badge, as drawQueryBadge draws it.
    FieldWidget *w = EDC::currentField();
    if (w && w->field && record && fieldWidgets.contains(w) && !(workMode == EDC_WORK_DDE && !w->isDdeProcessed())) {
        put(qint64(quintptr(w)));
        put(record->qcMap.count(w->recordPosition(), false));
        put(int(w->getFieldColor()));
        put(qint64(font().key().size()));
        key += font().key().toUtf8();
    }
    return key;
}

void DataWidget::slotImageAvailable(QString name)
{
    // The plate's page, whose size places the blinded covers on the image.
    if (canvasKind == PageReview && name == frameName && name != imageName) {
        update();
        return;
    }
    if (name != imageName || !imagePending)
        return;
    update();
    imageTimer.stop();
    emit DrawImageDone();
    QPixmap *pixmap = pagePixmap();
    if (canvasKind == PageReview) {
        emit CRFisAvailable(pixmap && !pixmap->isNull());
        return;
    }
    noteColorDepth(pixmap);
}

void DataWidget::slotImageTimeout()
{
    if (canvasKind == PageReview)
        emit CRFisAvailable(false);
    if (fieldColor().black_background && fieldColor().color_image)
        emit BackgroundChanged();
    repaint();
}

void DataWidget::checkHD300()
{
    const int res = study->getResolution(imageName);
    const bool hd = study->isHD300(imageName);
    const double z = study->getCrfZoomFactor(imageName);
    if (hd == hd300State && !(res > 299 && !hd300State))
        return;
    hd300State = hd;
    emit HD300Available(hd);
    if (z <= 0 || res <= 0)
        return;
    if (res < 300 && hd) {
        zoomScale = z / 3;
        study->setCrfZoomFactor(imageName, zoomScale);
        study->setResolution(imageName, 0);
    } else if (res > 299 && !hd) {
        zoomScale = z * 3;
        study->setCrfZoomFactor(imageName, zoomScale);
        study->setResolution(imageName, 102);
    }
}

void DataWidget::paintEvent(QPaintEvent *event)
{
    bool paintedAll = false;
    imageTimer.stop();
    if (canvasKind == Batch)
        return;
    if (!imageName.isEmpty()) {
        QPixmap *pixmap = pagePixmap();
        const bool valid = pixmap && !pixmap->isNull();
        int width = 884;
        int height = 1100;
        if (valid) {
            // Later cache calls may replace the shared pixmap: keep a copy.
            const QPixmap image = *pixmap;
            if (canvasKind == PageReview) {
                checkHD300();
                if (study->getCrfZoomFactor(imageName) > 0) {
                    is_auto_scale = false;
                } else if (is_auto_scale) {
                    if (image.width() < image.height())
                        zoomScale = image.width() > reviewWidth ? reviewWidth / image.width() : 1.0;
                    is_auto_scale = false;
                }
                width = qMax(884, int(image.width() * zoomScale));
                height = qMax(1100, int(image.height() * zoomScale));
            } else {
                width = qMax(884, image.width());
                height = qMax(1100, image.height());
            }
            if (canvasKind != PageReview && autoExpandPending && !fieldWidgets.isEmpty()) {
                updateAutoExpandSize(height);
                autoExpandPending = false;
            }
            if (this->width() != width || this->height() != height) {
                if (parentWidget())
                    parentWidget()->resize(width, height);
                resize(width, height);
            }
            QPainter p(this);
            p.setClipRect(event->rect());
            if (canvasKind == PageReview)
                p.scale(zoomScale, zoomScale);
            p.setBackgroundMode(Qt::OpaqueMode);
            p.setBackground(QBrush(pageColor()));
            p.setPen(markColor());
            if (canvasKind == PageReview && zoomScale != 1.0) {
                p.drawPixmap(0, 0, image);
            } else {
                // Copied a rectangle of the painted region at a time: the
                // region leaves out the editors that paint all of their own
                // place, and the picture is copied as it stands only within
                // a plain rectangle.
                const QPixmap &page = paintedPage(image);
                for (const QRect &r : event->region()) {
                    p.setClipRect(r);
                    p.drawPixmap(r.topLeft(), page, r);
                }
                p.setClipRect(event->rect());
            }
            clearFieldBkgd(&p);
            if (canvasKind == PageReview)
                drawBlindField(&p);
            imagePending = false;
            paintedAll = visibleRegion().subtracted(event->region()).isEmpty();
        } else {
            if (canvasKind != PageReview && autoExpandPending && !fieldWidgets.isEmpty()) {
                updateAutoExpandSize(height);
                autoExpandPending = false;
            }
            if (this->width() != width || this->height() != height) {
                if (parentWidget())
                    parentWidget()->resize(width, height);
                resize(width, height);
            }
            imagePending = true;
        }
    }
    if (canvasKind == PageReview) {
        QPainter p(this);
        drawPoints(&p);
    }
    if (canvasKind == DataEntry || canvasKind == FaxEntry) {
        QPainter p(this);
        drawQueryBadge(&p);
    }
    // Known only from a paint of all of the canvas in sight; a part
    // painted alone may leave the rest showing an older look.
    paintedLook = paintedAll ? lookKey() : QByteArray();
}

void DataWidget::updateAutoExpandSize(int height)
{
    for (FieldWidget *w : std::as_const(fieldWidgets))
        if (w->getType() == EDC_TYPE_TEXT)
            w->updateAutoExpandSize(height);
}

void DataWidget::clearFieldBkgd(QPainter *painter)
{
    if (canvasKind != DataEntry && canvasKind != FaxEntry)
        return;
    const QColor page = pageColor();
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        Field *f = w->field;
        if (!f || w->getFieldMode() == EDC_FIELD_HIDDEN || !w->hasAccessBlinded())
            continue;
        if (qobject_cast<QLineEdit *>(w->widget())) {
            const QRect box = unionOf(f);
            if (!box.isEmpty())
                painter->fillRect(box.adjusted(-3, -3, 3, 3), page);
        } else {
            for (const QRect *r : f->rects)
                if (r && r->isValid())
                    painter->fillRect(r->adjusted(-3, -3, 3, 3), page);
        }
    }
}

void DataWidget::drawBlindField(QPainter *painter)
{
    if (canvasKind != PageReview || accessBlinded || !blindList || blindList->isEmpty())
        return;
    const bool dark = fieldColor().background_mode == 0;
    const QColor back = dark ? QColor(Qt::black) : QColor(Qt::white);
    const QColor front = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QPixmap *pixmap = pagePixmap();
    const QSize image = pixmap && !pixmap->isNull() ? pixmap->size() : QSize();
    // The image is drawn at its own size, under the painter's zoom. Until
    // the plate's page tells where its boxes stand on the image, and for a
    // plate without one, the image is covered whole.
    const QList<QRect> covers = blindedCovers(*blindList, blindFrame(), image);
    painter->save();
    painter->setPen(QPen(front, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const QRect &r : std::as_const(covers)) {
        painter->fillRect(r, back);
        painter->fillRect(r, QBrush(front, Qt::DiagCrossPattern));
        painter->drawRect(r);
    }
    painter->restore();
}

QSize DataWidget::blindFrame()
{
    const int plateNumber = blindPlate();
    if (plateNumber <= 0 || !study) {
        frameName.clear();
        return QSize();
    }
    // Asks the server for the background when the study does not hold it:
    // the canvas paints again once it arrives (slotImageAvailable).
    frameName = Plate::bkgdName(unsigned(plateNumber));
    return study->plateFrameSize(unsigned(plateNumber));
}

int DataWidget::blindPlate() const
{
    if (record && record->count() > 0)
        return int(record->getPlateNumber());
    if (!study || !blindList)
        return 0;
    // An image shown by its name comes with the boxes of its plate's masked
    // and hidden fields (as the image views take them from the plate, or as
    // the page's canvas drew them) and with no plate: the plate is the one
    // whose boxes they are.
    const auto inOrder = [](QList<QRect> boxes) {
        std::sort(boxes.begin(), boxes.end(), [](const QRect &a, const QRect &b) {
            return std::make_tuple(a.top(), a.left(), a.bottom(), a.right())
                < std::make_tuple(b.top(), b.left(), b.bottom(), b.right());
        });
        boxes.erase(std::unique(boxes.begin(), boxes.end()), boxes.end());
        return boxes;
    };
    const QList<QRect> wanted = inOrder(*blindList);
    for (Plate *p : study->getPlateListByValue(false)) {
        QList<QRect> boxes;
        for (Field *f : p ? p->getFieldList(false) : QList<Field *>()) {
            if (!f || f->getHidden() == Field::HIDDEN_NO)
                continue;
            QRect all;
            for (const QRect *r : f->rects)
                if (r && !r->isEmpty()) {
                    boxes.append(*r);
                    all = all.united(*r);
                }
            if (!all.isEmpty())
                boxes.append(all);
        }
        // Every box of the list is one of the plate's: a box of each field
        // or the union of a field's boxes.
        const QList<QRect> own = inOrder(boxes);
        if (!own.isEmpty()
            && std::all_of(wanted.begin(), wanted.end(), [&own](const QRect &r) { return own.contains(r); }))
            return int(p->getNumber());
    }
    return 0;
}

void DataWidget::drawVisitLabel(QPainter *) { }

void DataWidget::drawPoints(const QPoint &p1, const QPoint &p2, const QPoint &p3)
{
    measurePoints[0] = p1;
    measurePoints[1] = p2;
    measurePoints[2] = p3;
    update();
}

void DataWidget::drawPoints(QPainter *painter)
{
    if (canvasKind != PageReview || measurePoints[0].isNull())
        return;
    const QPen old = painter->pen();
    painter->setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    auto cross = [painter](const QPoint &c) {
        painter->drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
        painter->drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    };
    cross(measurePoints[0]);
    if (!measurePoints[1].isNull() && measurePoints[1] != measurePoints[0])
        cross(measurePoints[1]);
    if (!measurePoints[2].isNull() && measurePoints[2] != measurePoints[1])
        cross(measurePoints[2]);
    painter->setPen(old);
}

// The number of queries of the current field, in a badge left of its top
// edge, when it has more than one.
void DataWidget::drawQueryBadge(QPainter *painter)
{
    FieldWidget *w = EDC::currentField();
    if (!w || !w->field || !record || !fieldWidgets.contains(w))
        return;
    if (workMode == EDC_WORK_DDE && !w->isDdeProcessed())
        return;
    const int n = record->qcMap.count(w->recordPosition(), false);
    const QRect box = unionOf(w->field);
    if (n <= 1 || box.isEmpty())
        return;
    QFont font = painter->font();
    font.setPointSize(qMax(1, font.pointSize() - 2));
    painter->setFont(font);
    const QRect text = painter->fontMetrics().boundingRect(QStringLiteral("23"));
    const int bw = text.width() + 2;
    const int bh = text.height() + 2;
    int left = box.left() - bw - 3;
    if (w->getType() == EDC_TYPE_VAS)
        left -= 4;
    else if (w->getType() == EDC_TYPE_TEXT)
        left += 2;
    const QRect badge(left, box.top() - bh / 2, bw, bh);
    QPolygon octagon;
    octagon << QPoint(badge.left() + 2, badge.top()) << QPoint(badge.right() - 2, badge.top())
            << QPoint(badge.right(), badge.top() + 2) << QPoint(badge.right(), badge.bottom() - 2)
            << QPoint(badge.right() - 2, badge.bottom()) << QPoint(badge.left() + 2, badge.bottom())
            << QPoint(badge.left(), badge.bottom() - 2) << QPoint(badge.left(), badge.top() + 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fieldColor().color(w->getFieldColor()));
    painter->drawPolygon(octagon);
    painter->setPen(Qt::black);
    painter->drawText(badge, Qt::AlignCenter, QString::number(n));
    painter->restore();
}

// ---- page review ----

void DataWidget::drawCRF(const QString &name)
{
    record = nullptr;
    showReviewImage(name);
}

void DataWidget::showReviewImage(const QString &name)
{
    hd300State = false;
    scrollRatio = 1.0;
    canvasKind = PageReview;
    imageName = name;
    emit HD300Available(false);
    if (isFaxImage(imageName)) {
        emit CRFisAvailable(true);
        if (parentWidget() && !parentWidget()->isVisible())
            return;
    } else {
        imageName.clear();
        emit CRFisAvailable(false);
    }
    // The plate's page is asked for with the image, so that it is there
    // when the image is painted.
    if (!imageName.isEmpty() && !accessBlinded && blindList && !blindList->isEmpty())
        blindFrame();
    const double z = study ? study->getCrfZoomFactor(imageName) : 0.0;
    if (z > 0) {
        zoomScale = z;
        is_auto_scale = false;
    } else {
        is_auto_scale = true;
    }
    update_view();
}

void DataWidget::drawCRF(Record *r)
{
    measurePoints[0] = measurePoints[1] = measurePoints[2] = QPoint();
    const QString name = r && r->count() > 0 ? r->getImageName() : QString();
    // Known before the first paint: the record's plate places the covers.
    record = r;
    showReviewImage(name);
}

void DataWidget::updateBackground(int plateNumber, int visit)
{
    if (canvasKind == PageReview || imageName.isEmpty() || !study)
        return;
    imageName = study->getPlateImageName(unsigned(plateNumber), QString::number(visit), QString(), false);
    update_view();
}

void DataWidget::slotCRFTypeChanged()
{
    if (!isVisible() || canvasKind == PageReview || imageName.isEmpty() || !record || !study)
        return;
    QString visit = record->getField(5);
    if (!visit.isEmpty())
        visit = QString::number(record->getVisitNumber());
    imageName = study->getPlateImageName(record->getPlateNumber(), visit, QString(), false);
    update_view();
}

void DataWidget::switchBackground()
{
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        const bool disabled = !w->isFieldEnabled();
        if (disabled)
            w->setFieldEnabled(true);
        w->switchBackground();
        if (disabled)
            w->setFieldEnabled(false);
    }
    repaint();
}

double DataWidget::zoom(double factor)
{
    if (canvasKind != PageReview)
        return zoomScale;
    zoomScale = factor == 1.0 ? 1.0 : zoomScale * factor;
    repaint();
    if (study)
        study->setCrfZoomFactor(imageName, zoomScale);
    return zoomScale;
}

void DataWidget::doRepaint()
{
    if (canvasKind != PageReview || !study)
        return;
    const double z = study->getCrfZoomFactor(imageName);
    if (z > 0) {
        zoomScale = z;
        is_auto_scale = false;
        repaint();
    }
}
