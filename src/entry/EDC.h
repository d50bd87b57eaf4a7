#pragma once

#include <QtGlobal>

#include <functional>

// The data-entry controller's process-wide state that the edit-check
// runtime reads: which handler the built-ins reach, and what the checks
// asked of the page.

class EdcEC;
class FieldWidget;

class EDC
{
public:
    static void setEcHandler(EdcEC *handler);
    static EdcEC *getEcHandler();

    // True while the Batch Edits tab is current: built-ins go to the batch side.
    static void setBatchEditMode(bool on);
    static bool isBatchEditMode();

    static void setDoEc(bool on);
    static bool isDoEc();

    // Direction of the last field move: 1, -1, 2, -2 or 0.
    static void setEcDirection(int direction);
    static int getEcDirection();

    static void setEcMoveto(int position);
    static int getEcMoveto();

    // The field a plate-exit check keeps the focus on, -1 when none.
    static void setStayField(int field);
    static int getStayField();

    static void setAutoReasonOff(bool off);
    static bool isAutoReasonOff();

    // Validates and leaves the current field; false when it may not be left.
    // Until field entry exists, leaving always succeeds unless a test says
    // otherwise.
    static bool leaveField(bool checkValue, bool askReason, bool runChecks);
    static void setLeaveFieldAnswer(std::function<bool()> answer);

    // The field that has the focus in data entry; none until field entry
    // exists.
    static FieldWidget *currentField();

    // Prepares a move to a field of a page.
    static void changeField(qint64 id, unsigned visit, unsigned plate, int field);
};
