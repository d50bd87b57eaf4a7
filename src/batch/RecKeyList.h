#pragma once

#include <QList>
#include <QString>

// One record key of a batch selection.
struct RecKey
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString image;
};

// Record keys in insertion order.
class RecKeyList : public QList<RecKey>
{
public:
    void append(qint64 id, int visit, int plate, const QString &image)
    {
        QList<RecKey>::append(RecKey { id, visit, plate, image });
    }
    using QList<RecKey>::append;
};
