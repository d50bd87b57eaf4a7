#pragma once

#include <QIcon>
#include <QString>

class QTextEdit;

// The entries the query dialog and the approve page offer in their status
// menus: two codes that live only in the menus (101 "New query", 102
// "Revised query", both stored as 1), the outstanding state shown but never
// offered, then the stored statuses.
constexpr int QC_StatusCode_MAP[] = { 101, 102, 1, 0, 3, 4, 5 };
constexpr int QC_StatusCount = 7;
// The translated label of entry `index`.
QString qcStatusMenuLabel(int index);

inline bool isQcResolvedStatus(int status)
{
    return status == 3 || status == 4 || status == 5;
}

// A "|" that still reaches a query or reason text is stored as "?".
inline QString qcNoBars(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char('?'));
}

// The triangle pointing right on the status buttons.
QIcon qcStatusButtonIcon();

// Cuts a pasted text back to 500 characters, keeping the cursor where it
// was (at most at the end), and beeps.
void qcTrimText(QTextEdit *edit);
