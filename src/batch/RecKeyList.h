#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One record page's key.
struct RecKey
{
    qint64 id = 0;
    qint32 visit = 0;
    qint32 plate = 0;
    QString img;
};

// The keys of the record pages a batch run or a task set walks, in the
// order they will be visited. The list owns its keys.
class RecKeyList
{
public:
    RecKeyList() = default;
    ~RecKeyList();
    RecKeyList(const RecKeyList &) = delete;
    RecKeyList &operator=(const RecKeyList &) = delete;

    void clear();
    // Sorts by up to four columns named "id", "visit", "plate", "img", each
    // with a leading "-" for descending or "+" (or nothing) for ascending.
    // False, leaving the order, for an empty list of names or an unknown one.
    bool sort(const QStringList &spec);

    QList<RecKey *> keys;
};
