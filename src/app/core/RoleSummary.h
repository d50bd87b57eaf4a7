#pragma once

#include <QList>
#include <QString>

class VXuserRole;

// The summary of the signed-in user's role assignments in the open study:
// one table row per assignment with its sites, patients, visits and plates.
// Consecutive assignments of one role show its number and name once.
QString buildRoleSummary(const QString &login, const QString &studyName, const QList<VXuserRole *> &assignments);
