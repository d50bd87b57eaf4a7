#pragma once

#include <QHash>

class ListData;
class ListTaskSet;
class Plate;
class Study;
class VXeventLoop;

// The record lists of one owner (the task set, the List tab) by plate
// number. The map owns its lists and one wait loop that they all share.
// Code that needs a plate's list asks the map and, when it has none, makes
// one and adds it, which builds its columns.
class ListDataMap
{
public:
    // The task set is the owner's; the map keeps no claim on it.
    ListDataMap(Study *study, ListTaskSet *task);
    ~ListDataMap();
    ListDataMap(const ListDataMap &) = delete;
    ListDataMap &operator=(const ListDataMap &) = delete;

    ListData *getListData(int plate) const { return lists.value(plate, nullptr); }
    // A list whose plate the map already holds stays the caller's.
    void addListData(ListData *list);
    void initData(ListData *list);
    void clear();

    Study *getStudy() const { return study; }
    VXeventLoop *getEventLoop() const { return eventLoop; }

private:
    QHash<int, ListData *> lists;
    Study *study;
    ListTaskSet *task;
    VXeventLoop *eventLoop;
    Plate *qcPlate = nullptr;
    Plate *reasonPlate = nullptr;
};
