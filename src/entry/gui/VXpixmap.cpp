/*
 * Copies the lines of an XPM picture, lets the text of a colour line be overwritten in place, and
 * builds a QPixmap from the result. A pixmap already handed out does not follow a later
 * replacement.
 */
#include "entry/gui/VXpixmap.h"

#include <QColor>

#include <cstring>

VXpixmap::VXpixmap(const char *const *xpm, int count)
{
    if (!xpm || count <= 0)
        return;
    xpm_lines = new char *[count];
    for (int i = 0; i < count; ++i) {
        // A null entry becomes an empty line, so each slot holds an array for the destructor to
        // free.
        const char *src = xpm[i] ? xpm[i] : "";
        const size_t n = std::strlen(src);
        xpm_lines[i] = new char[n + 1];
        std::memcpy(xpm_lines[i], src, n + 1);
    }
    line_count = count;
}

VXpixmap::~VXpixmap()
{
    for (int i = 0; i < line_count; ++i)
        delete[] xpm_lines[i];
    delete[] xpm_lines;
}

QPixmap VXpixmap::getPixmap() const
{
    if (line_count <= 0 || !xpm_lines)
        return QPixmap();
    return QPixmap(const_cast<const char *const *>(xpm_lines));
}

void VXpixmap::replace(const char *key, const QColor &c)
{
    if (!key || !c.isValid())
        return;
    const QByteArray name = c.name().toLatin1();
    const size_t keyLen = std::strlen(key);
    for (int i = 0; i < line_count; ++i) {
        char *line = xpm_lines[i];
        if (std::strncmp(line, key, keyLen) != 0)
            continue;
        // After the key come a blank, the letter c and a blank.
        const size_t len = std::strlen(line);
        // In "a c #000000" with key "a" the colour starts at index 4, which leaves room for the
        // seven characters of a "#rrggbb" name.
        const size_t start = keyLen + 3;
        if (start >= len)
            continue;
        const size_t room = len - start;
        const size_t n = qMin(room, size_t(name.size()));
        std::memcpy(line + start, name.constData(), n);
        line[start + n] = '\0';
    }
}
