#pragma once

#include <QString>

class Study;

// The texts of the keys header that the record dialogs show above their
// questions, ready for rich text (names and labels escaped).
namespace RecordKeysText {

// The number of the site whose patient ranges hold the id.
unsigned int siteOf(const Study *study, unsigned long long patient);
// The visit map's label of the visit; the number and "(none)" when no
// entry covers it or its label is empty. `none` is the caller's
// translation of "(none)".
QString visitLabel(const Study *study, int visit, const QString &none);
// The plate's description.
QString plateDescription(const Study *study, int plate);

} // namespace RecordKeysText
