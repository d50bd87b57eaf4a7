#include "output/VXwatermark.h"

#include <QTextStream>

VXwatermarkList::~VXwatermarkList()
{
    qDeleteAll(list);
}

void VXwatermarkList::load(QTextStream &stream)
{
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() < 3)
            continue;
        auto *w = new VXwatermark;
        w->name = parts.at(0);
        w->text = parts.at(2);
        if (parts.size() > 3) {
            for (const QString &role : parts.last().split(QLatin1Char(','), Qt::SkipEmptyParts))
                w->roles.append(role.trimmed());
        }
        list.append(w);
    }
}

VXwatermark *VXwatermarkList::findByRole(const QString &role) const
{
    for (VXwatermark *w : list)
        if (w->roles.contains(role))
            return w;
    return nullptr;
}
