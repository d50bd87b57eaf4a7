#pragma once

#include <QString>

namespace fieldsearch {

// Today as "YY/MM/DD" from the program's clock, for the word "today" in
// date criteria: the field and module searches and the query detail dialog
// of the task and selection dialogs read the same one.
QString todayText();

} // namespace fieldsearch
