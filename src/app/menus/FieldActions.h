#pragma once

#include "entry/EdcWork.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class FieldWidget;
class QAction;
class QMenu;
class QObject;
class Record;
class Study;
class VXeditMenu;

// What the Data and Faxes views' Field menus share: the missing-value
// submenu, the Reload row and the actions possible on the focused field.

// Empties the submenu and fills it with the study's missing-value labels in
// code order, a separator and the reset row ("No Code (reset)", translated
// by the set); the new actions belong to owner and replace those in
// actions. Returns the labels in row order.
QStringList fillMissingMenu(
    QMenu *submenu, const Study *study, QObject *owner, QList<QAction *> &actions, const QString &resetLabel);

// Walks a File menu from the top: shows or hides the "Re&load" row and the
// first separator, where the walk stops.
void setReloadRowVisible(QMenu *fileMenu, bool visible);

// The field actions for the focused field, and whether replying and adding
// a reason are permitted (which the views' buttons show in their tips).
struct FieldActionState
{
    bool missing = false;
    bool revert = false;
    bool addReason = false;
    bool deleteReason = false;
    bool reply = false;
    bool addQuery = false;
    bool editQuery = false;
    bool deleteQuery = false;
    bool replyPermitted = true;
    bool reasonPermitted = true;

    bool operator==(const FieldActionState &o) const;
};

// Everything the decision reads besides the field, its record and the study.
struct FieldActionInput
{
    // The Faxes view: no revert, no double entry, no lost-record case, and
    // nothing while the page's keys are unverified.
    bool faxView = false;
    bool keysUnverified = false;
    // The record is to be shown read only (or no writable study is set).
    bool fieldReadOnly = true;
    int problemCode = 0;
    EDC_Work workMode = EDC_Work(0);
    int workLevel = 1;
};

FieldActionState fieldActionState(
    const FieldWidget *widget, const Record *record, const Study *study, const FieldActionInput &input);

// The rows of a Field menu that follow the focused field, by their numbers in
// the menu's label table; -1 for a row the menu does not have.
struct FieldMenuRows
{
    int revert = -1;
    int addReason = -1;
    int deleteReason = -1;
    int replyQuery = -1;
    int addQuery = -1;
    int editQuery = -1;
    int deleteQuery = -1;
    int property = -1;
    int history = -1;
};

// The field that has the focus in the Data or Faxes view, with its record,
// and the Field menu work both views do alike.
class FocusedField
{
public:
    FieldWidget *widget = nullptr;
    QPointer<Record> record;
    bool readOnly = true;
    int problemCode = 0;

    // Data entry may have moved on to another field than the one the view
    // last reported: the actions follow the field that has the focus, with
    // the problem code the view gives for it.
    void follow(const std::function<int()> &currentProbCode);

    // Takes the view's field: the History row needs the page's History row
    // on and a field the user may see, the Properties row a field that is
    // not hidden; the Edit menu lets go of anything but a line or text
    // editor holding a value.
    void take(FieldWidget *field, Record *rec, bool readOnlyRecord, bool pageHistoryOn, const QList<QAction *> *rows,
        const FieldMenuRows &which, VXeditMenu *editMenu, const std::function<int()> &currentProbCode);

    // Decides the actions for the field and sets the missing-value submenu
    // and the rows; input's read-only state and problem code come from here.
    FieldActionState apply(const Study *study, FieldActionInput input, QMenu *missingSubmenu,
        const QList<QAction *> *rows, const FieldMenuRows &which) const;
};
