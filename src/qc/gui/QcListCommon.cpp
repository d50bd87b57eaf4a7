/*
 * Supplies the Queries and Reasons lists with pictures, labels, day counts and row positions, and
 * unpacks the site list. Apart from the pixmap cache in picture(), the functions keep no changing
 * state, so a result depends on the arguments and, for dayCount(), on today's date. The row
 * searches read the trees without changing them and rely on the caller having them in key order.
 */
#include "qc/gui/QcListCommon.h"

#include "model/VXdateTime.h"

#include "qc/gui/images/QcListPictures.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QTreeWidget>
#include <QtEndian>

namespace QcListCommon {

QPixmap picture(const QString &name)
{
    static const QHash<QString, const char *const *> images = {
        { QStringLiteral("folder_closed_xpm"), folder_closed_xpm },
        { QStringLiteral("folder_open_xpm"), folder_open_xpm },
        { QStringLiteral("green_ck_xpm"), green_ck_xpm },
        { QStringLiteral("T_green_ck_xpm"), T_green_ck_xpm },
        { QStringLiteral("t_green_ck_xpm"), t_green_ck_xpm },
        { QStringLiteral("yellow_dash_xpm"), yellow_dash_xpm },
        { QStringLiteral("T_yellow_dash_xpm"), T_yellow_dash_xpm },
        { QStringLiteral("t_yellow_dash_xpm"), t_yellow_dash_xpm },
        { QStringLiteral("red_x_xpm"), red_x_xpm },
        { QStringLiteral("T_red_x_xpm"), T_red_x_xpm },
        { QStringLiteral("t_red_x_xpm"), t_red_x_xpm },
    };
    // Pixmaps are built on first request and shared afterwards. The cache has no lock and QPixmap
    // belongs to the GUI thread, so call this from there once the application object exists.
    static QHash<QString, QPixmap> made;
    const auto at = made.constFind(name);
    if (at != made.constEnd())
        return *at;
    const char *const *xpm = images.value(name, nullptr);
    if (!xpm)
        return QPixmap();
    QPixmap p(xpm);
    made.insert(name, p);
    return p;
}

QString taskPictureName(const char *base, int task)
{
    const QString name = QLatin1String(base);
    if (task == 1)
        return QStringLiteral("T_") + name;
    if (task == 2)
        return QStringLiteral("t_") + name;
    return name;
}

bool uncompressList(const QByteArray &raw, QByteArray &text)
{
    text.clear();
    // The compressed form starts with the length of the plain text.
    if (raw.size() < 4)
        return false;
    // qUncompress() expects this same four-byte big-endian length, so the prefix stays in raw. A
    // prefix of 00 00 01 00 promises 256 bytes; a damaged body yields an empty array, and 0
    // against 256 gives false.
    const quint32 expected = qFromBigEndian<quint32>(raw.constData());
    text = qUncompress(raw);
    if (expected == 0)
        return text.isEmpty();
    return quint32(text.size()) == expected;
}

int siteLabelBits(int preferenceWord)
{
    // The number bit is tested first and wins when both are set: 0x30000000 gives 0x10000000.
    if (preferenceWord & 0x10000000)
        return 0x10000000;
    return preferenceWord & 0x20000000;
}

namespace {

QString trSite()
{
    return QCoreApplication::translate("QueryForm", "Site %1");
}

} // namespace

QString siteLabel(int bits, int number, const QString &name)
{
    // The number is filled in before a name is joined on, so a "%1" inside a site name stays as it
    // is.
    const QString site = trSite().arg(number);
    static const QString monitor = QStringLiteral(" (Error Monitor)");
    if (bits == 0x10000000)
        return name.contains(QLatin1String("(Error Monitor)")) ? site + monitor : site;
    if (bits == 0x20000000)
        return name.isEmpty() ? site : name;
    return siteLabel(number, name);
}

QString siteLabel(int number, const QString &name)
{
    const QString site = trSite().arg(number);
    return name.isEmpty() ? site : site + QStringLiteral(" - ") + name;
}

QString dayCount(const QString &stamp)
{
    // Empty sections are skipped, so a doubled space does not shift the date: "ab 24/03/05
    // 10:11:12" gives "24/03/05", which becomes "2024/03/05" below.
    QString date = stamp.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
    if (date.size() < 2)
        return QString();
    const int century = date.left(2).toInt();
    date.prepend(century < 90 ? QStringLiteral("20") : QStringLiteral("19"));
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
    if (!day.isValid())
        return QString();
    // A date later than today gives a negative count.
    return QString::number(day.daysTo(VXdateTime::now().date()));
}

void keepWidest(QString &widest, const QString &text)
{
    // Width is counted in characters, not pixels, and on a tie the earlier text stays.
    if (text.size() > widest.size())
        widest = text;
}

QTreeWidgetItem *firstShownSite(const QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!tree->topLevelItem(i)->isHidden())
            return tree->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem *firstShownChild(const QTreeWidgetItem *parent)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (!parent->child(i)->isHidden())
            return parent->child(i);
    }
    return nullptr;
}

namespace {

template <class At> int lowerBoundOf(int count, At at, int column, const QString &key)
{
    // The answer stays within low..high. For keys 001, 003, 005 and key 003, mid 1 is not below,
    // so high becomes 1; mid 0 is below, so low becomes 1, the result. An empty list gives 0, and
    // a key above all others gives count, which is an insert position and not a row. The
    // comparison is by text, so "10" sorts before "9".
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(at(mid)->text(column), key) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace

int keyLowerBound(const QTreeWidget *tree, int column, const QString &key)
{
    return lowerBoundOf(
        tree->topLevelItemCount(), [tree](int i) { return tree->topLevelItem(i); }, column, key);
}

int keyLowerBound(const QTreeWidgetItem *parent, int column, const QString &key)
{
    return lowerBoundOf(
        parent->childCount(), [parent](int i) { return parent->child(i); }, column, key);
}

} // namespace QcListCommon
