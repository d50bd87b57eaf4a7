#pragma once

#include <QString>
#include <QStringList>

class Study;

// The sign-off level entries of the fax dialogs: each level 1 to 7 the user
// may sign off at as "N - label" (the number alone without a label); with
// none of them but level 0, the one entry for level 0.
QStringList faxSignOffItems(const Study *study);
// The number before " - " of an entry; 0 for an empty text.
int faxLevelOfItem(const QString &item);
