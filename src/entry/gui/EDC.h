#pragma once

#include <QtGlobal>

#include <functional>

// The data-entry controller's process-wide switches that the main window
// uses. Until data entry exists, leaving the current field always succeeds
// unless a test says otherwise.
namespace EDC {
void setBatchEditMode(bool on);
bool isBatchEditMode();
// Validates and leaves the current field; false when it may not be left.
bool leaveField(bool checkValue, bool askReason, bool runChecks);
void setLeaveFieldAnswer(std::function<bool()> answer);
// The direction of the last field move (0 after a jump).
void setEcDirection(int direction);
int getEcDirection();
// Prepares a move to a field of a page.
void changeField(qint64 id, unsigned visit, unsigned plate, int field);
void setDoEc(bool on);
bool isDoEc();
} // namespace EDC
