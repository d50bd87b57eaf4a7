/*
 * Chooses fixed-pitch and scalable fonts from what the system has, converts between character
 * counts and pixel widths, and rescales page images. Both width functions measure the digit 0 in
 * the font that getInputFont picks once and keeps, so they agree with each other.
 */
#include "util/ScreenFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <cmath>

QString getInputFontName()
{
    return QStringLiteral("Courier");
}

QFont getInputFont()
{
    static QFont fn;
    static bool done = false;
    if (!done) {
        done = true;
        // Where the system has no Courier, its fixed-pitch font stands in.
        QString family = getInputFontName();
        if (!QFontDatabase::hasFamily(family))
            family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        // Takes the largest size from 18 down to 6 whose line is under 22 pixels high; if none
        // fits, fn stays the default font.
        for (int size = 18; size >= 6; --size) {
            QFont font(family, size, QFont::Normal, false);
            if (QFontMetrics(font).height() < 22) {
                fn = font;
                break;
            }
        }
    }
    return fn;
}

int getBoxWidth(int characters)
{
    const int w = QFontMetrics(getInputFont()).horizontalAdvance(QLatin1Char('0'));
    // The extra 0.8 of a character is slack: with a 10-pixel digit, 5 characters need 58 pixels,
    // and getCharactersCount(58) gives 5 again.
    return int(w * (characters + 0.8));
}

int getCharactersCount(int pixels)
{
    const int w = QFontMetrics(getInputFont()).horizontalAdvance(QLatin1Char('0'));
    return w > 0 ? pixels / w : 0;
}

QString getScalableFont(QString family)
{
    const QString style;
    if (QFontDatabase::isScalable(family, style))
        return family;
    // Accepts the name when the font the system resolves it to is scalable; the caller still gets
    // the name it asked for.
    if (QFontDatabase::isScalable(QFontInfo(QFont(family)).family(), style))
        return family;
    QStringList substitutes;
    if (family.startsWith(QLatin1String("Helvetica")))
        substitutes = { QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans L") };
    else if (family == QLatin1String("Century Gothic") || family == QLatin1String("MingLiU")
        || family == QLatin1String("Futura"))
        substitutes = { QStringLiteral("URW Gothic L Book"), QStringLiteral("URW Gothic L"), QStringLiteral("Futura") };
    else if (family.startsWith(QLatin1String("Times")))
        substitutes = { QStringLiteral("Nimbus Roman No9 L"), QStringLiteral("Times New Roman") };
    else if (family == QLatin1String("Courier New"))
        substitutes = { QStringLiteral("Courier [ibm]"), QStringLiteral("Courier") };
    for (const QString &substitute : substitutes) {
        if (QFontDatabase::hasFamily(substitute) && QFontDatabase::isScalable(substitute, style))
            return substitute;
    }
    return QString();
}

void changeHD300ImageRes(QImage &image, double xDpi, double yDpi)
{
    // At 100 by 100 dpi a width of 2550 pixels becomes 850, and 3938 dots per metre are recorded.
    // The two directions scale separately, so the aspect ratio must be free to change.
    const int width = int(image.width() * xDpi / 300.0);
    const int height = int(image.height() * yDpi / 300.0);
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDotsPerMeterX(int(std::ceil(xDpi / 0.0254)));
    image.setDotsPerMeterY(int(std::ceil(yDpi / 0.0254)));
}

QFont courierOrFixedFont(int points)
{
    QString family = QStringLiteral("Courier");
    if (!QFontDatabase::hasFamily(family))
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(family);
    if (points > 0)
        font.setPointSize(points);
    return font;
}
