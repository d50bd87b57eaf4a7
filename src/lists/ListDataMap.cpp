#include "lists/ListDataMap.h"

#include "lists/ListData.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/VXeventLoop.h"

ListDataMap::ListDataMap(Study *s, ListTaskSet *t)
    : study(s)
    , task(t)
    , eventLoop(new VXeventLoop(nullptr))
{
    eventLoop->setTimerInterval(300000);
    eventLoop->setDB(s ? s->getDB() : nullptr);
}

ListDataMap::~ListDataMap()
{
    clear();
    delete eventLoop;
    delete qcPlate;
    delete reasonPlate;
}

void ListDataMap::addListData(ListData *list)
{
    if (!list)
        return;
    const int key = list->getPlateNumber();
    if (lists.contains(key))
        return;
    lists.insert(key, list);
    initData(list);
}

void ListDataMap::initData(ListData *list)
{
    if (!study || !list)
        return;
    const int number = list->getPlateNumber();
    Plate *plate = study->getPlate(unsigned(number));
    if (!plate) {
        if (number == 510) {
            if (!reasonPlate)
                reasonPlate = new Plate(study, 510);
            plate = reasonPlate;
        } else if (number == 511) {
            if (!qcPlate)
                qcPlate = new Plate(study, 511);
            plate = qcPlate;
        } else if (number == 999) {
            // The list owns the plate made for it.
            plate = new Plate(study, 999);
        }
    }
    list->init(eventLoop, study, task, plate);
}

void ListDataMap::clear()
{
    const QList<ListData *> all = lists.values();
    lists.clear();
    qDeleteAll(all);
}
