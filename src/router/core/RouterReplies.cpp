#include "router/core/RouterReplies.h"

#include "util/ControlNumbers.h"

namespace RouterReplies {

namespace {

QStringList lines(const QByteArray &body)
{
    QStringList out = QString::fromUtf8(body).split(QLatin1Char('\n'));
    for (QString &l : out)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return out;
}

unsigned number(const QString &text)
{
    bool ok = false;
    const unsigned n = text.trimmed().toUInt(&ok);
    return ok ? n : 0;
}

} // namespace

PageList readPageList(const QByteArray &body)
{
    PageList list;
    const QStringList all = lines(body);
    list.generation = number(all.value(0));
    for (int i = 2; i < all.size(); ++i) {
        const QString name = all.at(i).section(QLatin1Char('|'), 0, 0).trimmed();
        if (!name.isEmpty())
            list.names.append(name);
    }
    return list;
}

LockState readLockState(const QByteArray &body)
{
    LockState state;
    const QStringList all = lines(body);
    state.generation = number(all.value(0));
    for (int i = 2; i < all.size(); ++i) {
        const QStringList f = all.at(i).split(QLatin1Char('|'));
        const QString fax = f.value(0).trimmed();
        if (!fax.isEmpty())
            state.locks.insert(fax, number(f.value(1)));
    }
    return state;
}

QString firstLine(const QByteArray &body)
{
    return lines(body).value(0);
}

bool readReceipt(const QString &line, Receipt &receipt)
{
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() <= 2)
        return false;
    receipt.sender = f.at(0);
    receipt.received = f.at(1);
    receipt.pages = number(f.at(2));
    return true;
}

unsigned leadingNumber(const QString &item)
{
    return number(item.section(QLatin1Char(' '), 0, 0));
}

QStringList studyItems(const QByteArray &body)
{
    QStringList items;
    QList<unsigned> numbers;
    for (const QString &line : lines(body)) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 2)
            continue;
        const unsigned n = number(f.at(0));
        if (n == 0)
            continue;
        // Before the first item with a greater number: ascending, equal
        // numbers in the order they came.
        int at = 0;
        while (at < numbers.size() && numbers.at(at) <= n)
            ++at;
        numbers.insert(at, n);
        items.insert(at, QStringLiteral("%1 - %2").arg(n).arg(f.at(1)));
    }
    return items;
}

PlateInfo readPlateInfo(const QByteArray &body)
{
    PlateInfo info;
    const QString text = QString::fromUtf8(body);
    // An XML answer must say SUCCESS "yes"; a plain line is the plate's own.
    if (text.trimmed().startsWith(QLatin1Char('<'))) {
        bool ok = true;
        info.accepted = parseXMLResponseHeader(text, &ok, info.error);
        if (!info.accepted) {
            // The header passes over an ERROR that comes before any SUCCESS;
            // a refused reply still shows the server's own words when it
            // has them rather than an empty warning.
            if (info.error.isEmpty()) {
                bool unset = false;
                parseXMLResponseHeader(text, &unset, info.error);
            }
            return info;
        }
    }
    const QStringList f = lines(body).value(0).split(QLatin1Char('|'));
    info.visitCoded = f.size() < 2 || number(f.at(1)) != 0;
    return info;
}

} // namespace RouterReplies
