#pragma once

// What a plate record list asks of the task set that owns its map: whether a
// record is in the set, and how the set was selected (0 all records, no set).
// The task set implements it, so the listing never depends on the tasks
// folder; tests use a fake.
class ListTaskSet
{
public:
    virtual ~ListTaskSet() = default;

    virtual bool isTaskRecord(long long patient, int visit, int plate) const = 0;
    virtual int getSelectMode() const = 0;
};
