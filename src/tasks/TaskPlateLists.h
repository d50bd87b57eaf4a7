#pragma once

// The task set's plate record lists, as the task set itself uses them: the
// map of lists by plate that it owns and hands out, and the calls its
// selection by an expression makes of one plate's list. The plate listing
// sits a floor above the task set: it fills this in and makes it for the
// set's constructor (lists/ListTaskSet.cpp, where make() is written).

#include <memory>

class EdcTask;
class ExprEval;
class ListData;
class ListDataMap;
class Record;
class Study;

class TaskPlateLists
{
public:
    // The map for the study and this task set, whose lists ask the set
    // whether a record is one of its records.
    static std::unique_ptr<TaskPlateLists> make(Study *study, const EdcTask *task);

    virtual ~TaskPlateLists() = default;

    // The map, which lives as long as this.
    virtual ListDataMap *getDataMap() = 0;
    // The plate's list from the map, made and added when the map has none.
    virtual ListData *getListData(int plate) = 0;
    // Empties the list, marks it as a data-view list and binds it to the
    // evaluator.
    virtual void bindExpression(ListData *list, ExprEval *eval) = 0;

    // The list's own calls.
    virtual void clear(ListData *list) = 0;
    virtual bool requestRecords(ListData *list) = 0;
    virtual int numRows(const ListData *list) const = 0;
    virtual int getPlateNumber(const ListData *list) const = 0;
    virtual Record *findRecord(const ListData *list, unsigned long long patient, unsigned visit) const = 0;
    virtual Record *getRecord(const ListData *list, int row) const = 0;
};
