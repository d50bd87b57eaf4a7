/*
 * Holds watermark definitions, fills in their placeholders, finds a font size that fits the page,
 * and keeps the definitions in an owning list. A definition travels as one text line with fields
 * parted by "|": getRecordString writes it and load reads the same field order, so both must
 * change together. The same string also decides equality. Names are unique within a list, which
 * insert enforces for appended and loaded entries alike.
 */
#include "output/VXwatermark.h"

#include "util/OutputFile.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

VXwatermark::VXwatermark(const QString &n)
    : name(n)
{ }

void VXwatermark::setRGB(int red, int green, int blue)
{
    r = red;
    g = green;
    b = blue;
}

// Missing parts fall back to red: "" gives 255,0,0 and "10,20" gives 10,20,0. A part that is
// present but no number becomes 0.
void VXwatermark::setRGB(const QString &colour)
{
    const QString red = colour.section(QLatin1Char(','), 0, 0).trimmed();
    const QString green = colour.section(QLatin1Char(','), 1, 1).trimmed();
    const QString blue = colour.section(QLatin1Char(','), 2, 2).trimmed();
    r = red.isEmpty() ? 255 : red.toInt();
    g = green.isEmpty() ? 0 : green.toInt();
    b = blue.isEmpty() ? 0 : blue.toInt();
}

QString VXwatermark::getRGB() const
{
    return QStringLiteral("%1,%2,%3").arg(getR()).arg(getG()).arg(getB());
}

void VXwatermark::setRoles(const QString &roles)
{
    roleList.clear();
    for (const QString &part : roles.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString role = part.trimmed();
        // Parts of blanks alone survive the split and are dropped here: "a, ,b" gives the roles a
        // and b.
        if (!role.isEmpty())
            roleList.append(role);
    }
}

// Rebuilds decodedText from text on each call, leaving the placeholders in text for the next one.
void VXwatermark::decode(const QString &user)
{
    decodedText = text;
    // Done before the user is put in, so a backslash and "n" inside the user's name stay as they
    // are.
    decodedText.replace(QLatin1String("\\n"), QLatin1String("\n"));
    decodedText.replace(QLatin1String("%VXUSER"), user);
    if (decodedText.contains(QLatin1String("%VXDATE"))) {
        const QDate d = QDate::currentDate();
        decodedText.replace(
            QLatin1String("%VXDATE"), QString::asprintf("%04d/%02d/%02d", d.year(), d.month(), d.day()));
    }
    if (decodedText.contains(QLatin1String("%VXTIME"))) {
        const QTime t = QTime::currentTime();
        decodedText.replace(
            QLatin1String("%VXTIME"), QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()));
    }
}

// The name is not copied, so a watermark in a list keeps its unique name. Nor is decodedText, so
// decode must run again before the new text shows.
void VXwatermark::copy(const VXwatermark *other)
{
    if (!other || other == this)
        return;
    desc = other->desc;
    text = other->text;
    size = other->getSize();
    r = other->getR();
    g = other->getG();
    b = other->getB();
    alpha = other->getAlpha();
    drawBox = other->drawBox;
    position = other->position;
    roleList = other->roleList;
}

bool VXwatermark::equal(const VXwatermark *other) const
{
    if (!other)
        return false;
    // The record holds the name too, so two watermarks that differ only in name are not equal.
    return other == this || getRecordString() == other->getRecordString();
}

QString VXwatermark::getRecordString() const
{
    // Joined piece by piece: a "%1" inside a value stays text.
    const QChar bar = QLatin1Char('|');
    return name + bar + desc + bar + text + bar + QString::number(size) + bar + QString::number(r) + QLatin1Char(',')
        + QString::number(g) + QLatin1Char(',') + QString::number(b) + bar + QString::number(alpha) + bar
        + QString::number(position) + bar + (drawBox ? QLatin1String("1") : QLatin1String("0")) + bar + getRoles();
}

VXwatermarkList::~VXwatermarkList()
{
    clear();
}

bool VXwatermarkList::append(VXwatermark *w)
{
    return insert(int(list.size()), w);
}

// The list owns w only when this returns true; on false, for null or a name already present, w
// stays with the caller.
bool VXwatermarkList::insert(int position, VXwatermark *w)
{
    if (!w || indexOf(w->getName()) >= 0)
        return false;
    // A position out of range is clamped: in a list of 2, position 9 appends and -1 puts it first.
    list.insert(qBound(0, position, int(list.size())), w);
    return true;
}

// The pointer still belongs to the list and dangles after clear().
VXwatermark *VXwatermarkList::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : list.at(i);
}

int VXwatermarkList::indexOf(const QString &name) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->getName() == name)
            return i;
    return -1;
}

QStringList VXwatermarkList::getNameList() const
{
    QStringList names;
    for (const VXwatermark *w : list)
        names.append(w->getName());
    return names;
}

// With several watermarks for a role, the first in list order wins.
VXwatermark *VXwatermarkList::findByRole(const QString &role) const
{
    for (VXwatermark *w : list)
        if (w->exists(role))
            return w;
    return nullptr;
}

void VXwatermarkList::clear()
{
    qDeleteAll(list);
    list.clear();
}

// Adds to what the list already holds, without clearing it first. Empty lines, "#" lines and lines
// without a name are skipped.
void VXwatermarkList::load(QTextStream &stream)
{
    // The reply is UTF-8 whatever its first bytes look like.
    stream.setEncoding(QStringConverter::Utf8);
    stream.setAutoDetectUnicode(false);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (f.at(0).isEmpty())
            continue;
        auto *w = new VXwatermark(f.at(0));
        // Fields missing at the end of a short line leave the new watermark's own values
        // untouched: "Draft|Note" sets only name and description.
        const qsizetype n = f.size();
        if (n > 1)
            w->setDesc(f.at(1));
        if (n > 2)
            w->setText(f.at(2));
        if (n > 3)
            w->setSize(f.at(3).toInt());
        if (n > 4)
            w->setRGB(f.at(4));
        if (n > 5)
            w->setAlpha(f.at(5).toInt());
        if (n > 6)
            w->setPosition(f.at(6).toInt());
        if (n > 7)
            w->setDrawBox(f.at(7).toInt() > 0);
        if (n > 8)
            w->setRoles(f.at(8));
        // A name already in the list keeps its earlier entry, and the rejected object must be
        // freed here.
        if (!append(w))
            delete w;
    }
}

// False only when the file cannot be opened; an empty file succeeds and adds nothing.
bool VXwatermarkList::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    load(stream);
    return true;
}

QByteArray VXwatermarkList::data() const
{
    QByteArray out;
    for (const VXwatermark *w : list) {
        out += w->getRecordString().toUtf8();
        out += '\n';
    }
    return out;
}

bool VXwatermarkList::save(const QString &path) const
{
    return OutputFile::save(path, data());
}

// Tries sizes downwards from points, measuring with the target device's metrics, and returns the
// first that fits, or 1 if none above 1 does.
int VXwatermark::fittedPointSize(const QFont &font, int points, const QSize &page, QPaintDevice *device) const
{
    const QString shown = getDecodedText();
    // A little room at each end, so that no letter meets the page's edge.
    const qreal across = page.width() * 0.93;
    // The limit for width plus height of slanted text, from the page's shorter side with a tenth
    // left free. A 595 by 842 page gives about 757, so a 600 by 57 box fits slanted, though level
    // text may only be about 553 wide.
    const qreal diagonal = std::min(page.width(), page.height()) * std::sqrt(2.0) * 0.9;
    QFont sized(font);
    for (; points > 1; --points) {
        sized.setPointSize(points);
        const QSizeF text = QFontMetricsF(sized, device)
                                .boundingRect(QRectF(QPointF(0, 0), QSizeF(page)), Qt::AlignCenter, shown)
                                .size();
        // Turned by 45 degrees the text's box takes (width + height) / sqrt 2
        // each way.
        if (getPosition() == 1 ? text.width() + text.height() <= diagonal : text.width() <= across)
            break;
    }
    // Also lifts a starting size of 0 or less to 1.
    return std::max(points, 1);
}
