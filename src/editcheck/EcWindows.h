#pragma once

// What the interactive edit-check handler needs of windows and widgets: the
// page canvas and its field editors, the Data and Faxes pages, and the
// dialogs of messages, questions, capture, lookup, preferences and the
// signature password. The handler lives in the core library and holds the
// canvas (DataWidget) and field editors (FieldWidget) only as handles; the
// GUI fills this interface in over the real widgets. Every method answers
// its empty result here: no page, no field, dialogs answer their default.

#include <QString>

class DataWidget;
class FieldWidget;
class Field;
class EmailForm;
class InputForm;
class VXsqlite;
class Record;
struct TrigData;
struct qcedit_data;

class EcWindows
{
public:
    virtual ~EcWindows() = default;

    // The result window of a reload (title, HTML text), shown modally.
    virtual void showReloadResult(const QString &title, const QString &html) = 0;
    // A critical message (title, HTML text), shown modally.
    virtual void showCompileError(const QString &title, const QString &html) = 0;
    // Whether the page window of that kind (0 data, 1 fax) is shown.
    virtual bool isPageVisible(int) { return false; }
    // The edit-check message log: appends a line, shows the log when asked.
    virtual void appendLog(const QString &, bool) { }
    // A new study: the look-up form and the reload result window of the
    // previous one go (the message log, the capture and display windows
    // stay).
    virtual void dropStudyWindows() { }
    // The log's Clear button (on while a trace runs into the log).
    virtual void setLogClearEnabled(bool) { }
    // The Batch Edits window: whether it is shown, and the name of the batch
    // it runs (hasWindow false when there is no such window).
    virtual bool isBatchWindowShown() { return false; }
    virtual QString currentBatchName(bool &hasWindow)
    {
        hasWindow = false;
        return {};
    }
    // A modal message: warning (112) or critical (113) icon.
    virtual void showMessage(int, const QString &, const QString &) { }
    // The page's help line (the page window of the kind shows it).
    virtual void showHelp(const QString &) { }
    // The shared e-mail window, through which the display window sends what it shows.
    virtual void setEmailWin(EmailForm *) { }
    // The text display window, modal; HTML shown without scripts or remote loading.
    virtual void showDisplay(const QString &, bool) { }
    // A yes/no question; true for yes.
    virtual bool ask(const QString &, const QString &, const QString &, const QString &, bool defaultYes)
    {
        return defaultYes;
    }
    // A modal warning whose text is word-wrapped (session and study ends).
    virtual void showNotice(const QString &, const QString &) { }

    // The page canvas: its kind (0 data, 1 fax, 3 batch), work mode, sign
    // level, lost-page mark, field editors in page order and trigger entry.
    virtual int pageKind(DataWidget *) { return -1; }
    virtual int workMode(DataWidget *) { return 0; }
    virtual int signLevel(DataWidget *) { return 0; }
    virtual bool isLostPage(DataWidget *) { return false; }
    virtual int fieldCount(DataWidget *) { return 0; }
    virtual FieldWidget *getFieldWidget(DataWidget *, int) { return nullptr; }
    virtual TrigData *getTrigData(DataWidget *) { return nullptr; }
    virtual void ecMoveToField(DataWidget *, int, int) { }
    virtual bool ecSetFieldIllegal(DataWidget *, int, bool, bool) { return false; }
    virtual void faxKeyChangedByEc(DataWidget *, FieldWidget *) { }
    // The canvas signals ValueChanged(flag); repaint asks it to draw anew.
    virtual void valueChanged(DataWidget *, bool) { }
    virtual void repaint(DataWidget *) { }

    // One field editor.
    virtual Field *field(FieldWidget *) { return nullptr; }
    virtual int fieldType(FieldWidget *) { return 0; }
    virtual int fieldMode(FieldWidget *) { return 1; }
    virtual void setFieldMode(FieldWidget *, int) { }
    virtual bool isViewMode(FieldWidget *) { return false; }
    virtual bool isKeyField(FieldWidget *) { return false; }
    virtual bool isNumberType(FieldWidget *) { return false; }
    virtual bool isMasked(FieldWidget *) { return false; }
    virtual bool isBlinded(FieldWidget *) { return false; }
    virtual bool hasAccessBlinded(FieldWidget *) { return true; }
    virtual QString fieldValueToSave(FieldWidget *) { return {}; }
    // Returns the editor's warning text, empty when none.
    virtual QString setFieldValue(FieldWidget *, const QString &) { return {}; }
    virtual void setMissingValue(FieldWidget *, const QString &) { }
    virtual void initLastValue(FieldWidget *, const QString &, const QString &) { }
    virtual void updateMemValue(FieldWidget *) { }
    virtual QString decodeValue(FieldWidget *, const QString &) { return {}; }
    virtual void setEcChangeValue(FieldWidget *, const QString &, bool, bool) { }
    // Only the change record's flag that automatic reasons were off.
    virtual void setEcAutoReasonOff(FieldWidget *, bool) { }
    virtual void setEcLeaveIllegal(FieldWidget *, bool) { }
    virtual void setEcAssigning(FieldWidget *, bool) { }
    virtual void setEcChanging(FieldWidget *, bool) { }
    // Sets the editor's colour to another value and back, so that it repaints.
    virtual void refreshColor(FieldWidget *) { }
    // The data-entry controller's tests of an editor.
    virtual bool isValueChangedByEc(FieldWidget *, const QString &) { return false; }
    virtual bool isValueChangedByEc(FieldWidget *) { return false; }
    virtual void evaluateField(FieldWidget *, Record *) { }

    // The page windows by kind (0 Data page, 1 Faxes page).
    virtual bool hasPageWindow(int) { return false; }
    virtual void autoResolveQuery(int, FieldWidget *, const QString &, int) { }
    virtual bool ecAddQuery(
        int, FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
    {
        return false;
    }
    virtual bool ecReplyQuery(
        int, FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
    {
        return false;
    }
    virtual bool ecModifyQuery(int, FieldWidget *, Record *, const qcedit_data *, const QString &, bool)
    {
        return false;
    }
    virtual bool ecDeleteQuery(int, FieldWidget *, int, Record *, const QString &, bool) { return false; }
    virtual QString ecAddReason(int, FieldWidget *, Record *, const QString &, bool) { return {}; }
    virtual void ecSetSignLevel(int, int) { }
    virtual void updateEcMaskField() { }
    // The Data page's patient (negative when none); whether the Faxes page works on a fax.
    virtual qint64 workingPatient() { return -1; }
    virtual bool workingFax() { return false; }
    virtual void runLongJob(int, bool) { }

    // The capture dialog: sets it up (an error text when that fails), then
    // runs it; result holds the values joined by "|", empty when cancelled.
    virtual QString capture(const QString &, const QString &, const QString &, QString &result)
    {
        result.clear();
        return {};
    }
    // The look-up tables: the exact value without a dialog, the chooser, and
    // whether the table is known.
    virtual void setSqlDB(VXsqlite *) { }
    virtual QString lutExactValue(const QString &, const QString &, const QString &def) { return def; }
    virtual QString lutSearchValue(const QString &, const QString &, int) { return {}; }
    virtual bool lutExists(const QString &) { return false; }
    // The preferences window (false when there is none): sets one preference
    // from an edit check (error holds the window's text when it refuses) and
    // reads one.
    virtual bool hasPrefWin() { return false; }
    virtual bool setEcPref(const QString &, const QString &, int, QString &error)
    {
        error.clear();
        return false;
    }
    virtual QString getEcPref(const QString &) { return {}; }
    // The signature password dialog (false when there is none); runs it with
    // the message, tries, sign mode and clear flag: 1 OK, 2 Sign, 0 too many
    // wrong passwords, -1 cancelled.
    virtual void setInputForm(InputForm *) { }
    virtual bool hasInputForm() { return false; }
    virtual int askPassword(const QString &, int, bool, bool) { return -1; }
};
