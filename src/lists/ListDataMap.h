#pragma once

#include <QHash>
#include <QPointer>

class EdcTask;
class ListData;
class Study;

// The task set's record lists by plate; the map owns them.
class ListDataMap
{
public:
    ListDataMap(Study *study, EdcTask *task);
    ~ListDataMap();
    ListDataMap(const ListDataMap &) = delete;
    ListDataMap &operator=(const ListDataMap &) = delete;

    ListData *getListData(int plate) const { return lists.value(plate); }
    void addListData(ListData *list);

private:
    QPointer<Study> study;
    QHash<int, ListData *> lists;
};
