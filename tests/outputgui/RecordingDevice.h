/*
 * Lets a test paint with QPainter as usual and then ask what was drawn and where, without looking
 * at pixels. The device hands its engine to the painter; the engine follows the painter's state
 * and stamps the current one on each operation it records. A test reads the operations directly,
 * by kind, or as the text found in a box. They pile up over several paintings until the test
 * clears the list itself.
 */
#pragma once

// A paint device that keeps what is drawn on it, in device coordinates:
// texts at their start point, rectangles with their brush, lines with their
// pen, images with their size and the transform they were drawn under.

#include <QFont>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

// The kind tells which fields are filled: text and point for Text, line for Line, rect for Rect
// and Image, imageSize for Image. Brush, pen, font and transform are set for every kind.
struct PaintOp
{
    enum Kind { Text, Rect, Line, Image };
    Kind kind = Text;
    QString text;
    QPointF point;
    QRectF rect;
    QLineF line;
    QBrush brush;
    QPen pen;
    QFont font;
    QSize imageSize;
    QTransform transform;
};

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating any of them. Shapes then arrive
    // untransformed, and the engine has to map them itself.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Qt reports just what changed, and the other values of the state are not valid then, so each
    // is taken over under its own flag and otherwise kept.
    void updateState(const QPaintEngineState &s) override
    {
        if (s.state() & DirtyTransform)
            transform = s.transform();
        if (s.state() & DirtyPen)
            pen = s.pen();
        if (s.state() & DirtyBrush)
            brush = s.brush();
        if (s.state() & DirtyFont)
            font = s.font();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintOp::Rect).rect = transform.mapRect(rects[i]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintOp::Rect).rect = transform.mapRect(QRectF(rects[i]));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintOp::Line).line = transform.map(lines[i]);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintOp::Line).line = transform.map(QLineF(lines[i]));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        PaintOp &op = add(PaintOp::Text);
        op.text = item.text();
        op.point = transform.map(p);
    }
    void drawPath(const QPainterPath &path) override
    {
        // Any path becomes the rectangle around it, so a rounded box or an ellipse is found among
        // the Rect operations.
        add(PaintOp::Rect).rect = transform.mapRect(path.boundingRect());
    }
    // Polygons leave no trace in the list.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        PaintOp &op = add(PaintOp::Image);
        // This rectangle stays in the painter's coordinates, unlike those of Rect; map it with the
        // operation's transform to get its place on the device.
        op.rect = r;
        op.imageSize = pm.size();
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        PaintOp &op = add(PaintOp::Image);
        op.rect = r;
        op.imageSize = image.size();
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintOp> ops;

private:
    // The reference points into the list and may dangle after the next append, so callers fill in
    // their fields at once.
    PaintOp &add(PaintOp::Kind kind)
    {
        PaintOp op;
        op.kind = kind;
        op.brush = brush;
        op.pen = pen;
        op.font = font;
        op.transform = transform;
        ops.append(op);
        return ops.last();
    }
    QTransform transform;
    QPen pen;
    QBrush brush;
    QFont font;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    QList<PaintOp> &ops() { return engine.ops; }

    // The texts written with their start point inside the box (widened by
    // two pixels), joined.
    QString textIn(const QRect &box) const
    {
        QString text;
        // A text starts at its baseline, so the box reaches 30 pixels further down but just 2 to
        // the other sides. QRect(10, 10, 100, 20) takes x from 8 to 111 and y from 8 to 59. The
        // texts are joined in drawing order with nothing between them.
        for (const PaintOp &op : std::as_const(engine.ops))
            if (op.kind == PaintOp::Text && op.point.x() >= box.left() - 2 && op.point.x() <= box.right() + 2
                && op.point.y() >= box.top() - 2 && op.point.y() <= box.bottom() + 30)
                text += op.text;
        return text;
    }
    QList<PaintOp> of(PaintOp::Kind kind) const
    {
        QList<PaintOp> list;
        for (const PaintOp &op : std::as_const(engine.ops))
            if (op.kind == kind)
                list.append(op);
        return list;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 2000;
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            // Fits the other values: 2000 pixels at 96 dpi are 2000 / 96 * 25.4 = 529 mm. Fixed
            // metrics keep font sizes independent of the screen.
            return 529;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio multiplied by this factor, so the factor itself means 1.0.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // paintEngine() is const but has to return a pointer through which the painter changes the
    // engine.
    mutable RecordingEngine engine;
};
