// The fax router's reply readers: the page list, the lock state, the
// receipt, the study list and the plate information. No crash, and what they
// read stays within what came: no more names than lines, study items in
// ascending order.

#include "FuzzCheck.h"

#include "router/core/RouterReplies.h"

#include <QByteArray>

#include <cstdlib>

using ostfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lines = body.count('\n') + 1;

    const RouterReplies::PageList list = RouterReplies::readPageList(body);
    check(list.names.size() <= lines);
    for (const QString &n : list.names)
        check(!n.isEmpty());

    const RouterReplies::LockState locks = RouterReplies::readLockState(body);
    check(locks.locks.size() <= lines);

    RouterReplies::Receipt receipt;
    const QString first = RouterReplies::firstLine(body);
    if (RouterReplies::readReceipt(first, receipt))
        check(first.count(QLatin1Char('|')) >= 2);

    const QStringList items = RouterReplies::studyItems(body);
    check(items.size() <= lines);
    for (qsizetype i = 1; i < items.size(); ++i)
        check(RouterReplies::leadingNumber(items.at(i - 1)) <= RouterReplies::leadingNumber(items.at(i)));
    for (const QString &item : items)
        check(RouterReplies::leadingNumber(item) != 0);

    const RouterReplies::PlateInfo info = RouterReplies::readPlateInfo(body);
    check(info.accepted || !info.visitCoded);
    return 0;
}
