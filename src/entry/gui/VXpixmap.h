#pragma once

#include <QPixmap>

class QColor;

// An XPM picture held as its own copy of the lines, so one colour of it can
// be replaced before the picture is made (the VAS indicator follows the
// field's text colour).
class VXpixmap
{
public:
    VXpixmap(const char *const *xpm, int count);
    ~VXpixmap();
    VXpixmap(const VXpixmap &) = delete;
    VXpixmap &operator=(const VXpixmap &) = delete;

    QPixmap getPixmap() const;
    // Writes the colour's name into the colour line of key, never growing it.
    void replace(const char *key, const QColor &c);

    char **xpm_lines = nullptr;
    int line_count = 0;
};
