#pragma once

#include <QImage>
#include <QRect>

// A page image of the study with the finders that locate the printed boxes
// and scale lines near a field's design rectangle.
class VXImage : public QImage
{
public:
    explicit VXImage(const QImage &image);
    ~VXImage();

    // The printed box around one of nine probe points inside the rectangle
    // (a quarter, a half and three quarters of its width and height); the
    // null rectangle when there is none.
    QRect getCrfBox(QRect *rect) const;
    // The scale line of a visual-analogue-scale field near the rectangle; the
    // null rectangle when there is none.
    QRect getVASLine(QRect *rect) const;

    // For an 8-bit indexed image: every colour-table entry becomes a blend
    // of the two colours by its grey level, black the foreground and white
    // the background. Any other image is left as it is.
    void toGrayscale(QRgb foreground, QRgb background);

private:
    bool isDark(int x, int y) const;
    QRect boxAround(int x, int y) const;
};

// Reduces an image to an 8-bit indexed copy with at most a given number of
// colours.
class VXColorMap
{
public:
    VXColorMap() = default;
    QImage convertImage(const QImage &image, int maxColors);
};
