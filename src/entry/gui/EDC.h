#pragma once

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
} // namespace EDC
