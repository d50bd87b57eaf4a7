#pragma once

#include <QByteArray>

class VxServer;

// What the Status tab asks of the server beyond the counts themselves.

// The column of a query of this status in a status line (4 pending,
// 5 unresolved, 6 resolved), or -1 for a deleted query.
int statusQueryColumn(int status);
// The column of a reason (7 pending, 8 rejected, 9 approved), or -1.
int statusReasonColumn(int status);
// "login|host|seconds|tool|" for every session signed in to the study.
QByteArray studyUsersBody(const VxServer &server, unsigned study);
// The router's list: the generation, the number of pages waiting, then the
// pages.
QByteArray routerIdsBody(int generation, int waiting, const QByteArray &pages);
