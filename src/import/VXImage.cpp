#include "import/VXImage.h"

VXImage::VXImage(const QImage &image)
    : QImage(image)
{ }

VXImage::~VXImage() = default;

bool VXImage::isDark(int x, int y) const
{
    return qGray(pixel(x, y)) < 128;
}

QRect VXImage::boxAround(int x, int y) const
{
    if (!valid(x, y) || isDark(x, y))
        return QRect();
    int left = x, right = x, top = y, bottom = y;
    while (left >= 0 && !isDark(left, y))
        --left;
    while (right < width() && !isDark(right, y))
        ++right;
    while (top >= 0 && !isDark(x, top))
        --top;
    while (bottom < height() && !isDark(x, bottom))
        ++bottom;
    if (left < 0 || top < 0 || right >= width() || bottom >= height())
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect VXImage::getCrfBox(QRect *rect) const
{
    if (!rect || !rect->isValid() || isNull())
        return QRect();
    static const double steps[3] = { 0.25, 0.5, 0.75 };
    for (double fy : steps) {
        for (double fx : steps) {
            const int x = rect->left() + int(rect->width() * fx);
            const int y = rect->top() + int(rect->height() * fy);
            const QRect box = boxAround(x, y);
            if (!box.isNull())
                return box;
        }
    }
    return QRect();
}

QRect VXImage::getVASLine(QRect *rect) const
{
    if (isNull() || !rect || !rect->isValid())
        return QRect();
    // The line lies within one box height above or below the design box and
    // runs across at least half of its width.
    const int from = qMax(0, rect->top() - rect->height());
    const int to = qMin(height() - 1, rect->bottom() + rect->height());
    const int x0 = qMax(0, rect->left());
    const int x1 = qMin(width() - 1, rect->right());
    for (int y = from; y <= to; ++y) {
        int runStart = -1;
        for (int x = x0; x <= x1 + 1; ++x) {
            const bool dark = x <= x1 && isDark(x, y);
            if (dark && runStart < 0)
                runStart = x;
            if (!dark && runStart >= 0) {
                if (x - runStart >= rect->width() / 2) {
                    int bottom = y;
                    while (bottom + 1 < height() && isDark(runStart, bottom + 1))
                        ++bottom;
                    return QRect(QPoint(runStart, y), QPoint(x - 1, bottom));
                }
                runStart = -1;
            }
        }
    }
    return QRect();
}

void VXImage::toGrayscale(QRgb foreground, QRgb background)
{
    if (format() != QImage::Format_Indexed8)
        return;
    QList<QRgb> table = colorTable();
    for (QRgb &entry : table) {
        const int g = (11 * qRed(entry) + 16 * qGreen(entry) + 5 * qBlue(entry)) / 32;
        auto blend = [g](int f, int b) { return f + (b - f) * g / 255; };
        entry = qRgb(blend(qRed(foreground), qRed(background)), blend(qGreen(foreground), qGreen(background)),
            blend(qBlue(foreground), qBlue(background)));
    }
    setColorTable(table);
}

QImage VXColorMap::convertImage(const QImage &image, int maxColors)
{
    QImage out = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (out.colorCount() > maxColors)
        out = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return out;
}
