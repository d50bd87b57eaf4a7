#pragma once

#include <QtGlobal>

// Which pages the Data page walks: the traverse mode the page keeps and the
// main window saves with the study settings.
enum EDC_Traverse {
    EDC_TRAVERSE_ALL = 0,
    EDC_TRAVERSE_OPEN = 1,
    EDC_TRAVERSE_FINAL = 2,
    EDC_TRAVERSE_INCOMPLETE = 3,
    EDC_TRAVERSE_PENDING = 4,
    EDC_TRAVERSE_QUERY = 5,
    EDC_TRAVERSE_MISSING = 6,
    EDC_TRAVERSE_ILLEGAL = 7,
    EDC_TRAVERSE_VISITS = 8,
    EDC_TRAVERSE_PLATES = 9,
    EDC_TRAVERSE_COUNT = 10,
};

// The labels of the traverse modes, translated in the context "DataForm";
// the empty text ends the table.
inline constexpr const char *EDC_Traverse_LABEL[] = {
    QT_TRANSLATE_NOOP("DataForm", "All pages"),
    QT_TRANSLATE_NOOP("DataForm", "Open pages"),
    QT_TRANSLATE_NOOP("DataForm", "Final pages"),
    QT_TRANSLATE_NOOP("DataForm", "Incomplete pages"),
    QT_TRANSLATE_NOOP("DataForm", "Pending pages"),
    QT_TRANSLATE_NOOP("DataForm", "Pages with unresolved queries"),
    QT_TRANSLATE_NOOP("DataForm", "Pages with unresolved missing values"),
    QT_TRANSLATE_NOOP("DataForm", "Pages with unresolved illegal values"),
    QT_TRANSLATE_NOOP("DataForm", "By visits"),
    QT_TRANSLATE_NOOP("DataForm", "By plates"),
    "",
};
