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

private:
    bool isDark(int x, int y) const;
    QRect boxAround(int x, int y) const;
};
