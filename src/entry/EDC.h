#pragma once

#include "entry/EntryTypes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The data-entry controller's process-wide state that the edit-check
// runtime reads: which handler the built-ins reach, and what the checks
// asked of the page.

class EdcEC;
class FieldWidget;
class Record;
class DataWidget;
class Field;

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

    // The page's record and canvas; forwarded to the edit-check handler.
    static void setRecord(Record *record, DataWidget *widget, bool plateEnterAllowed);
    // The help text of the current field.
    static void setEcHelpMesg(const QString &text);
    static QString getEcHelpMesg();
    // The electronic-signature mode of the next save.
    static void setESigMode(EDC_Sign mode);
    static EDC_Sign getESigMode();
    // True while the page is being saved.
    static void setSavingStart(bool on);
    static bool isSavingStarted();
    // The value is legal for the field by type, format and legal range.
    static bool isLegalValue(Field *field, const QString &value);
    // The field mode of the whole page.
    static void setVXscreenMode(EDC_FieldMode mode);
    static EDC_FieldMode getVXscreenMode();
    // Forwards to the edit-check handler.
    static void setBatchEditList(const QStringList &names);
};
