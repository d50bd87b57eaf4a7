/*
 * Keeps one owned record list per plate number, handing each added list the map's study and
 * deleting the list it displaces.
 */
#include "lists/ListDataMap.h"

#include "lists/ListData.h"
#include "model/Study.h"

ListDataMap::ListDataMap(Study *s, EdcTask *)
    : study(s)
{ }

ListDataMap::~ListDataMap()
{
    qDeleteAll(lists);
}

void ListDataMap::addListData(ListData *list)
{
    if (!list)
        return;
    ListData *old = lists.value(list->getPlateNumber());
    // Adding the list already stored for its plate must stop here, since the delete below would
    // destroy the very object being inserted.
    if (old == list)
        return;
    delete old;
    list->study = study;
    lists.insert(list->getPlateNumber(), list);
}
