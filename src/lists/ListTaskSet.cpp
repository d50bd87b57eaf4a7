// The task set's side of the plate record lists: the task set sits a floor
// below the listing and asks its map and lists through TaskPlateLists,
// which is filled in and made here; the lists ask the set through
// ListTaskSet.

#include "lists/ListTaskSet.h"

#include "expr/ExprEval.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskPlateLists.h"

namespace {

// The task set as its plate lists see it.
class TaskSetOfLists : public ListTaskSet
{
public:
    explicit TaskSetOfLists(const EdcTask *task)
        : task(task)
    { }
    bool isTaskRecord(long long patient, int visit, int plate) const override
    {
        return task->isTaskRecord(patient, visit, plate);
    }
    int getSelectMode() const override { return int(task->getSelectMode()); }

private:
    const EdcTask *task;
};

// The task set's map and the lists in it. The map goes before the view of
// the set that its lists hold.
class PlateListsOfTask : public TaskPlateLists
{
public:
    PlateListsOfTask(Study *study, const EdcTask *task)
        : view(task)
        , map(study, &view)
    { }

    ListDataMap *getDataMap() override { return &map; }
    ListData *getListData(int plate) override
    {
        ListData *list = map.getListData(plate);
        if (!list) {
            map.addListData(new ListData(plate));
            list = map.getListData(plate);
        }
        return list;
    }
    void bindExpression(ListData *list, ExprEval *eval) override
    {
        list->clear();
        list->setDataViewFlag(true);
        eval->setListData(list, 0);
    }

    void clear(ListData *list) override { list->clear(); }
    bool requestRecords(ListData *list) override { return list->requestRecords(); }
    int numRows(const ListData *list) const override { return list->numRows(); }
    int getPlateNumber(const ListData *list) const override { return list->getPlateNumber(); }
    Record *findRecord(const ListData *list, unsigned long long patient, unsigned visit) const override
    {
        return list->findRecord(patient, visit);
    }
    Record *getRecord(const ListData *list, int row) const override { return list->getRecord(row); }

private:
    TaskSetOfLists view;
    ListDataMap map;
};

} // namespace

std::unique_ptr<TaskPlateLists> TaskPlateLists::make(Study *study, const EdcTask *task)
{
    return std::make_unique<PlateListsOfTask>(study, task);
}
