#pragma once

// What the task definition and record selection tests both need: a
// lookup's rows as text, and a study that differs from the demo by one site.

#include "model/CenterList.h"
#include "model/Study.h"
#include "widgets/LookForm.h"

#include <QStringList>
#include <QTableWidget>

// The rows of a lookup, each row's cells joined by a space.
inline QStringList lookupRows(const LookForm *look)
{
    QStringList rows;
    for (int r = 0; look && r < look->lookList->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < look->lookList->columnCount(); ++c)
            if (const QTableWidgetItem *item = look->lookList->item(r, c))
                cells << item->text();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// A site the demo study does not have, for a study that differs from it.
inline void addSite(Study *study)
{
    auto *site = new Center(21000);
    site->texts = { QStringLiteral("21000"), QStringLiteral("Tromso") };
    study->centers.centers.append(site);
}
