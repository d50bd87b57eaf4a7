#pragma once

// What the import wizard's source files share: the fixed texts of the value
// cells and the flags that mark its re-entrant calls.

#include <QString>

namespace ImpFormShared {

inline const QString VX_ReqMap = QStringLiteral("-Map Required-");
inline const QString VX_NoMap = QStringLiteral("-Not Applicable-");
inline const QString VX_IMP_AUTO_RSN = QStringLiteral("Set by Ostrella Import");
inline const QString NL1 = QStringLiteral("\n");
inline const QString NL2 = QStringLiteral("\n\n");

// Code changes the four filter boxes: the filter does not run meanwhile.
inline bool block_filter_signals = false;
// A cell menu of the mapping page is open.
inline bool is_req_user_menu = false;
// A plate change applies an empty mapping.
inline bool is_clear_map = false;
// The apply stays on the mapping page (a plate change, a map file).
inline bool is_stay_mapping = false;

} // namespace ImpFormShared
