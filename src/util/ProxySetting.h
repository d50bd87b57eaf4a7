#pragma once

#include "util/HistoryRow.h"

// The Key 0 row of PRXHISTORY: the login window's proxy history text, stored unchanged (PRXHISTORY).
class ProxySetting : public HistoryRow
{
    Q_OBJECT

public:
    ProxySetting() = default;

    void read();
    void save();
    void dump();
};
