#include "batch/RecKeyList.h"

#include <algorithm>

RecKeyList::~RecKeyList()
{
    clear();
}

void RecKeyList::clear()
{
    qDeleteAll(keys);
    keys.clear();
}

bool RecKeyList::sort(const QStringList &spec)
{
    static const QStringList names
        = { QStringLiteral("id"), QStringLiteral("visit"), QStringLiteral("plate"), QStringLiteral("img") };
    QList<QPair<int, bool>> columns;
    for (QString item : spec.mid(0, 4)) {
        bool ascending = true;
        if (item.startsWith(QLatin1Char('-'))) {
            ascending = false;
            item.remove(0, 1);
        } else if (item.startsWith(QLatin1Char('+'))) {
            item.remove(0, 1);
        }
        const int column = int(names.indexOf(item));
        if (column < 0)
            return false;
        columns.append({ column, ascending });
    }
    if (columns.isEmpty())
        return false;
    const auto compare = [](const RecKey *a, const RecKey *b, int column) {
        switch (column) {
        case 0:
            return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
        case 1:
            return a->visit < b->visit ? -1 : (a->visit > b->visit ? 1 : 0);
        case 2:
            return a->plate < b->plate ? -1 : (a->plate > b->plate ? 1 : 0);
        default:
            return a->img.compare(b->img);
        }
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const RecKey *a, const RecKey *b) {
        for (const auto &c : columns) {
            const int r = compare(a, b, c.first);
            if (r != 0)
                return c.second ? r < 0 : r > 0;
        }
        return false;
    });
    return true;
}
