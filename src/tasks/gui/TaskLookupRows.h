#pragma once

// The rows the task dialogs' lookups offer from the study's setup: its
// pages, the fields of one page and the levels. The data selection, the
// task definition and the criteria forms list them alike.

#include <QStringList>

class ListData;
class ListDataMap;
class Study;

namespace TaskLookupRows {

// The page's data list in the map, added there empty when it is not yet.
ListData *plateData(ListDataMap *map, int plate);

// The study's sites, "number - name", the error monitor's with `monitor`
// after its name.
QStringList sites(const Study *study, const QString &monitor);

// The pages the user may see, "NNN - description", sorted; the query page
// is left out.
QStringList plates(const Study *study);

// The fields of a page's list from column `first` up to the last `tail`
// columns left out: "column - header", and the description in brackets
// after tabs. Hidden and masked fields stay out unless `blinded`.
QStringList fields(const ListData *list, bool blinded, int first, int tail);

// The eight levels, "N - label".
QStringList levels(const Study *study);

} // namespace TaskLookupRows
