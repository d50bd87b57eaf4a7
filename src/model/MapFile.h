#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QtDebug>

// Loads one of the study's map files into map through its load(QTextStream&);
// false where the file does not open, with a debug line naming it where
// sayWhy is set.
template <class Map> bool loadMapFile(Map &map, const QString &fileName, bool sayWhy)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (sayWhy)
            qDebug("unable to open file '%s'", qPrintable(fileName));
        return false;
    }
    QTextStream in(&file);
    map.load(in);
    return true;
}
