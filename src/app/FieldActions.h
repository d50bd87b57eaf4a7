#pragma once

#include "entry/EdcWork.h"

#include <QList>
#include <QStringList>

class FieldWidget;
class QAction;
class QMenu;
class QObject;
class Record;
class Study;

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
