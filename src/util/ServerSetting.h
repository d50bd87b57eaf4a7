#pragma once

#include "util/HistoryRow.h"

// The Key 0 row of SVRHISTORY: the login window's list of recent servers, joined by "|" (SVRHISTORY).
class ServerSetting : public HistoryRow
{
    Q_OBJECT

public:
    ServerSetting() = default;

    void read();
    void save();
    void dump();
};
