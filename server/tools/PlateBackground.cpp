/*
 * Paints one plate's page into an image in memory and saves it as a PNG. It walks the plate's JSON
 * from module references to field references to boxes, and takes the coordinates as pixels of the
 * page without scaling. Keys that are missing read as 0 or empty text, so only the saving can
 * report a failure.
 */
#include "PlateBackground.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QStringList>

namespace {

constexpr int pageWidth = 850;
constexpr int pageHeight = 1100;

// Builds the legend of a field's choices, such as "1 = Yes   2 = No"; empty when no code has a
// label, and the caller then draws none.
QString codesText(const QJsonArray &codes)
{
    QStringList parts;
    for (const QJsonValue &c : codes) {
        const QJsonObject o = c.toObject();
        // The no-choice code has no label and no place on the page.
        if (o.value("label").toString().trimmed().isEmpty())
            continue;
        parts << QStringLiteral("%1 = %2").arg(o.value("number").toInt()).arg(o.value("label").toString());
    }
    return parts.join(QStringLiteral("   "));
}

} // namespace

bool drawPlateBackground(const QJsonObject &plate, const QString &outDir, const QString &studyName)
{
    QImage page(pageWidth, pageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Keeps the one-pixel lines and box outlines hard black instead of blending them into grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int number = plate.value("number").toInt();

    QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(
        QRect(40, 40, pageWidth - 80, 40), Qt::AlignLeft | Qt::AlignVCenter, plate.value("description").toString());
    QFont small(QStringLiteral("DejaVu Sans"), 9);
    p.setFont(small);
    p.drawText(QRect(40, 85, pageWidth - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("%1 - plate %2").arg(studyName).arg(number));
    p.drawLine(40, 115, pageWidth - 40, 115);

    QFont label(QStringLiteral("DejaVu Sans"), 11);
    const QJsonArray refs = plate.value("moduleRefs").toArray();
    for (const QJsonValue &rv : refs) {
        const QJsonArray fields = rv.toObject().value("fieldRefs").toArray();
        for (const QJsonValue &fv : fields) {
            const QJsonObject f = fv.toObject();
            const QJsonArray rects = f.value("rects").toArray();
            // A field may have several boxes: each gets its outline, but the label and the codes
            // stand beside the first alone.
            bool first = true;
            for (const QJsonValue &r : rects) {
                const QJsonObject o = r.toObject();
                const QRect box(o.value("x").toInt(), o.value("y").toInt(), o.value("w").toInt(), o.value("h").toInt());
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                // A one-pixel outline paints one column and one row more than the rectangle's
                // size. Taking one off makes a box at x 380 of width 220 cover columns 380 to 599.
                p.drawRect(box.adjusted(0, 0, -1, -1));
                if (first) {
                    p.setFont(label);
                    // The label ends 20 pixels before the box: for a box at 380 it has the 300
                    // columns from 60 to 359.
                    p.drawText(QRect(60, box.top(), box.left() - 80, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        f.value("description").toString());
                    const QString codes = codesText(f.value("codes").toArray());
                    if (!codes.isEmpty()) {
                        p.setFont(small);
                        p.drawText(QRect(box.right() + 12, box.top(), pageWidth - box.right() - 40, box.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, codes);
                    }
                    first = false;
                }
            }
        }
    }
    p.end();
    // Plate 2 becomes plt002.png, the name by which vxdemodocs looks a background up.
    const QString out = QStringLiteral("%1/plt%2.png").arg(outDir).arg(number, 3, 10, QLatin1Char('0'));
    return page.save(out, "PNG");
}
