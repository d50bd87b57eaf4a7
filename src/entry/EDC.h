#pragma once

#include "entry/EdcWork.h"
#include "entry/EntryTypes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The data-entry controller: the one process-wide state of interactive data
// entry, shared by the data, fax and batch edits pages, the field editors
// and the edit-check bridge. It knows the open study, the record and page
// being entered and the field that has the entry focus; it decides what
// happens when the focus leaves one field and enters another, keeps the
// switches with which edit checks steer the entry, and asks for the
// signature password.
//
// The switches live in the core (the edit-check bridge reads them); the
// operations that touch widgets are defined in the GUI library.

class EdcEC;
class Study;
class Record;
class Field;
class DataWidget;
class FieldWidget;
class ReasonForm;
class DdeForm;
class PreferenceForm;
class QWidget;

class EDC
{
public:
    // ---- switches and accessors (core) ----
    static void setReasonDialog(ReasonForm *form) { rsnForm = form; }
    static void setDdeDialog(DdeForm *form) { ddeForm = form; }
    static ReasonForm *getReasonDialog() { return rsnForm; }
    static DdeForm *getDdeDialog() { return ddeForm; }

    // Direction of the last field move: 1, -1, 2, -2 or 0.
    static void setEcDirection(int direction) { ec_direction = direction; }
    static int getEcDirection() { return ec_direction; }

    // True while the Batch Edits tab is current: built-ins go to the batch side.
    static void setBatchEditMode(bool on) { batch_edit_mode = on; }
    static bool isBatchEditMode() { return batch_edit_mode; }

    static EdcEC *getEcHandler() { return edcEc; }
    // Also gives the handler the current study.
    static void setEcHandler(EdcEC *handler);
    static void setBatchEditList(const QStringList &list);

    static QWidget *currentFocus();
    static FieldWidget *currentField() { return curr_field_w; }
    static DataWidget *currentPlate() { return curr_data_w; }
    static Record *currentRecord();
    static Study *currentStudy() { return curr_study; }

    static void setDoEc(bool on) { do_ec = on; }
    // Checks run on field moves only while neither switched off nor blocked.
    static bool isDoEc() { return do_ec && !is_block_ec; }
    static void setBlockEc(bool on) { is_block_ec = on; }

    static void setEcForceFocus(bool on) { ec_force_focus = on; }
    static bool isEcForceFocus() { return ec_force_focus; }
    static void setEcMoveField(bool on) { ec_move_field = on; }
    static bool isEcMoveField() { return ec_move_field; }
    static void setEcMoveto(int position) { ec_moveto_field = position; }
    static int getEcMoveto() { return ec_moveto_field; }

    static FieldWidget *highlightedField() { return highlight_w; }

    static void setSignLevel(int level) { sign_lvl = level; }
    static int signOffLevel() { return sign_lvl; }
    static void setWorkMode(EDC_Work mode) { work_mod = mode; }
    static EDC_Work getWorkMode() { return work_mod; }
    static void setAutoAdvanceField(bool on) { auto_advance = on; }
    static bool autoAdvanceField() { return auto_advance; }

    // The field a plate-exit check keeps the focus on, -1 when none.
    static void setStayField(int field) { stay_fld = field; }
    static int getStayField() { return stay_fld; }

    static void setSavingStart(bool on) { do_saving = on; }
    static bool isSavingStarted() { return do_saving; }
    static void setLastMissing(const QString &code) { last_miss_val = code; }
    static QString getLastMissing() { return last_miss_val; }
    static void setAutoReasonOff(bool off) { auto_rsn_off = off; }
    static bool isAutoReasonOff() { return auto_rsn_off; }
    static void setEcHelpMesg(const QString &text) { ec_help_mesg = text; }
    static QString getEcHelpMesg() { return ec_help_mesg; }
    static void setPrefWin(PreferenceForm *form) { prefWin = form; }
    static PreferenceForm *getPrefWin() { return prefWin; }
    static void setVXscreenMode(EDC_FieldMode mode) { vxscreen_mode = mode; }
    static EDC_FieldMode getVXscreenMode() { return vxscreen_mode; }
    static void setESigMode(EDC_Sign mode) { edc_sig_mode = mode; }
    static EDC_Sign getESigMode() { return edc_sig_mode; }

    // Prepares a focus move that another window requested (patient id,
    // visit, plate, record position).
    static void changeField(qint64 id, unsigned visit, unsigned plate, int field);

    // Forgets the current and highlighted field and re-arms the checks.
    static void resetField();

    // ---- entry (GUI) ----
    static void setStudy(Study *study);
    static void setRecord(Record *record, DataWidget *page, bool flag);
    // A window that becomes the checks' window again makes its page the
    // current one, as showing it did (its stored record, its canvas, its
    // sign level and work mode); the field the checks were on stays only
    // when it is one of that page's. Nothing changes when the page is
    // still the current one.
    static void takeBackPage(Record *record, DataWidget *page, bool flag, int signLevel, EDC_Work workMode);

    // True when the focus may go to the field.
    static bool enterField(FieldWidget *w, bool validate, bool runExitCheck);
    // What leaving the current field does beside leaving it: test the value
    // (asking a reason where the field needs one), let the checks run again
    // that were held while the field was current, and compare a double
    // entry with the stored value.
    enum LeaveStep : unsigned {
        LeaveOnly = 0,
        LeaveValidate = 1,
        LeaveUnblock = 2,
        LeaveCompareDde = 4,
        LeaveWithAllSteps = LeaveValidate | LeaveUnblock | LeaveCompareDde
    };
    // Leaves the current field with the given steps (LeaveStep bits); false
    // when the focus must stay.
    static bool leaveField(unsigned steps);
    // The whole leave of the current field, as a moving key does it:
    // leaveField with all its checks, then the field's exit check; false
    // when the field keeps the focus.
    static bool leaveFieldWithExitCheck();
    // A test seam of the main window's tests: when set, leaveField answers
    // with it at once.
    static void setLeaveFieldAnswer(std::function<bool()> answer);

    // Null means the current field; false when the check closed the study.
    static bool execEnterProc(FieldWidget *w, bool isField);
    static bool execLeaveProc(FieldWidget *w, bool isField);

    // Skip condition and state colour of a field.
    static bool isSkipFields(FieldWidget *w);
    static void evaluateField(FieldWidget *w, Record *record);

    static void highlightField(FieldWidget *w, bool on);
    static bool isDialogVisible();

    static bool isLegalValue(Field *field, const QString &value);
    static bool isLegalValue(FieldWidget *w, const QString &value);

    static bool isValueChangedByEc(FieldWidget *w);
    static bool isValueChangedByEc(FieldWidget *w, const QString &value);

    // True when the password was accepted. Asked whenever called, whether or
    // not edit checks are loaded.
    static bool verifyPassword(const QString &message, bool askOnBatch, bool signMode, bool clearFirst);
    // Asks only when the user's rights require a password for that page.
    static bool verifyPassword(unsigned long long id, unsigned int visit, unsigned int plate, const QString &message);
    // How the password is asked while no edit-check handler exists (the main
    // window installs the signature dialog; tests their answer): message,
    // ask on a batch page, offer Sign, clear the password box; returns 1 OK,
    // 2 Sign, 0 refused, -1 closed. Without either the answer is no.
    static void setPasswordPrompt(std::function<int(const QString &, bool, bool, bool)> prompt);

    // ---- state (editors and painting read some of it directly) ----
    static Study *curr_study;
    // Guarded: the record tree replaces the records of a patient it reads
    // again, the open page's among them, and the page may still leave its
    // field after that.
    static QPointer<Record> curr_record;
    static DataWidget *curr_data_w;
    static FieldWidget *curr_field_w;
    static int curr_fld;
    static unsigned long long curr_pid;
    static unsigned int curr_vst;
    static unsigned int curr_plt;
    static FieldWidget *highlight_w;
    static EdcEC *edcEc;
    static ReasonForm *rsnForm;
    static DdeForm *ddeForm;
    static PreferenceForm *prefWin;
    static bool do_ec;
    static bool do_enter_ec;
    static bool is_block_ec;
    static bool ec_force_focus;
    static int ec_direction;
    static bool ec_move_field;
    static int ec_moveto_field;
    static int stay_fld;
    static int sign_lvl;
    static EDC_Work work_mod;
    static EDC_FieldMode vxscreen_mode;
    static EDC_Sign edc_sig_mode;
    static bool batch_edit_mode;
    static bool auto_advance;
    static bool do_saving;
    static QString last_miss_val;
    static bool auto_rsn_off;
    static QString ec_help_mesg;
};
