/*
 * Runs a study's edit checks against the page on screen and answers the built-ins those checks
 * call. The study is set first, then setRecord takes the page, then setFieldWidget copies its
 * values into exec_data as one line joined by "|"; only after that does execProc hand procedure
 * calls to interp. The handler methods decide what to allow by shared state: the procedure kind,
 * the page kind, and the flags of a running study or binder opening. Values a check assigns land
 * in the work line, and field_changed_handler and updateEcValue carry them from there to the field
 * editors through EcWindows. Opening a study or a patient binder takes its own path, without a
 * record.
 */
#include "editcheck/EdcEC.h"

#include "editcheck/EcInterp.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EcQueries.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/FieldData.h"
#include "entry/LegalValue.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"
#include "util/TraceFile.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <cstring>

namespace {

// The work record text as the handler last looked at it.
QString prev_rec_str;
// The field position a check asked to move to (0 none), and whether a check
// changed a field's mask.
int ec_moveto_fld = 0;
bool ec_fld_mask_changed = false;

// The run flag is set for the scope of a call.
struct Flag
{
    bool &f;
    explicit Flag(bool &flag)
        : f(flag)
    {
        f = true;
    }
    // The destructor writes false, not the former value, so two guards on the same bool must not
    // nest: the inner one would clear it while the outer call still runs.
    ~Flag() { f = false; }
};

// Indexed by the canvas's work mode. mode_handler reads entries 1 to 4 and answers "view" for 0
// and for a mode out of range.
const char *const workModeWord[] = { "view", "edit", "modify", "validate", "DDE" };

} // namespace

EdcEC::EdcEC(QObject *parent)
    : EcHandler(parent)
{
    // Leaves ecEnabled false, and the three methods that start procedures all test it, so a new
    // handler runs nothing until it is enabled.
    reset();
    ecNeed = new EcNeed;
}

EdcEC::~EdcEC()
{
    // The windows may be gone before the handler: a trace the disk cannot
    // hold now keeps its old file without a word.
    windows = nullptr;
    closeTrace();
    delete ecNeed;
}

void EdcEC::setStudy(Study *s)
{
    study = s;
}

void EdcEC::setRequest(EdcRequest *r)
{
    ecRequest = r;
}

void EdcEC::setEcTrigger(EcTrigger *t)
{
    ecTrigger = t;
}

// Forgets the outcome of the last compile and turns the checks off. A non-zero errorCount blocks
// execProc, execOpenStudy and execOpenBinder, so the counts have to start from zero before another
// compile adds to them, and both switches have to be set again afterwards.
void EdcEC::reset()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
    pageChecksOn = false;
}

// Takes the handler back to having no study. Pointers handed in by the setters are only dropped,
// while the request made by request() is deleted. saveStatus goes back to 3, the same value
// setRecord gives each new page.
void EdcEC::init()
{
    reset();
    contextReady = false;
    procType = 0;
    saveStatus = 3;
    edcTask = nullptr;
    taskSet.reset();
    study = nullptr;
    plate = nullptr;
    record = nullptr;
    dataWidget = nullptr;
    fieldWidget = nullptr;
    pageKind = EC_PAGE_NONE;
    ecTrigger = nullptr;
    inTriggerMessage = false;
    dbRecordText.clear();
    workRecordText.clear();
    plateEnterAllowed = true;
    // ecRequest may point at this same object, so both pointers are cleared together; a request
    // that came through setRequest is forgotten but not deleted.
    delete ownRequest;
    ownRequest = nullptr;
    ecRequest = nullptr;
    ecNeed->clear();
    if (windows)
        windows->dropStudyWindows();
    inOpenStudy = false;
    inOpenBinder = false;
    binderArg = false;
    ecCloseStudy = false;
    // The level in exec_data.trace is left alone here. With this flag off, a level still above 0
    // traces into the message log, no longer into the file.
    traceToFile = false;
    firstProcOfRecord = true;
    closeTrace();
}

// A permission object set on the handler itself goes before the study's. The result is null when
// there is neither, so callers have to test it.
EdcUserPerm *EdcEC::perm() const
{
    if (userPerm)
        return userPerm;
    return study ? study->getUserPerm() : nullptr;
}

// Makes a request on first need and keeps it in both pointers, so that init() knows it is the
// handler's own. Null is returned only when no request was set and there is no study. Handlers
// call this before they use ecRequest directly, which is what makes their later uses of that
// pointer valid.
EdcRequest *EdcEC::request()
{
    if (!ecRequest && study) {
        ownRequest = new EdcRequest(study->getDB(), this);
        ownRequest->setStudy(study);
        ecRequest = ownRequest;
    }
    return ecRequest;
}

bool EdcEC::connected() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// True while a check runs for a queued page and not for a user at the screen: either the flag is
// up or the canvas carries trigger data. Callers take it to mean that nobody can be asked, so
// questions get their default answer, message boxes stay closed and the log does not pop up.
bool EdcEC::runningQueued() const
{
    return triggerRunning || isTriggerMode();
}

bool EdcEC::isTriggerMode() const
{
    return dataWidget && windows && windows->getTrigData(dataWidget);
}

bool EdcEC::hasLiveRecord() const
{
    return record && record->count() > 0 && !record->isLost(false);
}

// Tells whether the keys name the page on screen. The query and reason built-ins then read the
// record in memory instead of asking the server. Without a live record the answer is false, so the
// same keys lead to a server request.
bool EdcEC::isCurrentPage(quint64 id, unsigned visit, unsigned plateNumber) const
{
    return hasLiveRecord() && quint64(record->getPatientID()) == id && record->getVisitNumber() == visit
        && record->getPlateNumber() == plateNumber;
}

// The window counts as present when either this handler's own flag or the GUI says so. Batch pages
// and "no page" fall through to false, so addqc_handler, editqc_handler and addreason_handler
// refuse there.
bool EdcEC::hasPageWindow() const
{
    if (pageKind == EC_PAGE_DATA)
        return dataWindow || (windows && windows->hasPageWindow(EC_PAGE_DATA));
    if (pageKind == EC_PAGE_FAX)
        return faxWindow || (windows && windows->hasPageWindow(EC_PAGE_FAX));
    return false;
}

// Searches by the field's number, not by its index on the canvas, because the record line has key
// values in front of the first editor. Null means the field is not on the page. A result that is
// not null also proves that windows and dataWidget are set, and accessinfo_handler and
// stay_handler rely on this when they use windows without a test of their own.
FieldWidget *EdcEC::findFieldWidget(int position) const
{
    if (!windows || !dataWidget)
        return nullptr;
    const int n = windows->fieldCount(dataWidget);
    for (int i = 0; i < n; ++i) {
        FieldWidget *w = windows->getFieldWidget(dataWidget, i);
        if (w && fieldPosition(w) == position)
            return w;
    }
    return nullptr;
}

int EdcEC::fieldPosition(FieldWidget *w) const
{
    Field *f = windows && w ? windows->field(w) : nullptr;
    return f ? int(f->getNumber(true)) : -1;
}

// Index in the record line of the first field editor's value. The plate stands at 4, the visit at
// 5 and the patient ID at 6 in both layouts. On a sequenceCoded plate the visit is copied from the
// record with the other leading values, so the editors begin at 6 instead of 5.
int EdcEC::firstKeys() const
{
    return plate && plate->sequenceCoded ? 6 : 5;
}

// Keeps the line twice: as workRecordText and as a separate C string for exec_data, which is
// released with std::free. Any pointer into exec_data.data taken before this call dangles after
// it. data_len counts UTF-8 bytes and not characters: "é|" has length 3.
void EdcEC::setWorkRecord(const QByteArray &text)
{
    workRecordText = text;
    std::free(exec_data.data);
    exec_data.data = ec_strdup(workRecordText.constData());
    exec_data.data_len = int32_t(workRecordText.size());
}

// Prepares exec_data for a procedure that has no page. The record and field go, and contextReady
// turns false, so execProc refuses until setFieldWidget has run again. The patient ID is kept in
// exec_data.key because trigger_handler compares the ID it is given with it during a binder
// opening. dataWidget and pageKind stay as they are.
void EdcEC::clearContext(quint64 patientId)
{
    fieldWidget = nullptr;
    record = nullptr;
    contextReady = false;
    procType = 0;
    moduleNameText.clear();
    setWorkRecord(QByteArray());
    exec_data.changed = 0;
    exec_data.key = patientId;
    exec_data.plate = 0;
    exec_data.visit = 0;
    exec_data.field = 0;
    exec_data.level = 0;
    exec_data.first_field = 0;
    // This points into moduleNameText's own buffer, so it has to be taken again each time that
    // text is set.
    exec_data.module = moduleNameText.data();
    exec_data.instance = 0;
}

// "batch" does not count as view only, so batch checks may assign. A page that is not active
// answers "view" in mode_handler and is therefore read-only here.
bool EdcEC::isViewOnly()
{
    const QByteArray mode = mode_handler();
    return mode == "view" || mode == "locked";
}

// Takes over a page, and has to run before setFieldWidget, which needs the plate found here. The
// plate stays null for an empty or lost record and for a plate the study does not have, and
// setFieldWidget then stops early. When allowed is false, execProc skips the plate-enter checks of
// this page.
void EdcEC::setRecord(Record *r, DataWidget *widget, bool allowed)
{
    record = r;
    dataWidget = widget;
    plate = nullptr;
    saveStatus = 3;
    plateEnterAllowed = allowed;
    firstProcOfRecord = true;
    // Has to come before isViewOnly() further down: that test goes through isWindowActive(), which
    // would otherwise judge by the kind of the former page.
    if (widget && windows)
        pageKind = windows->pageKind(widget);
    if (!r || !widget) {
        // The trace level is carried over the reset, so that a running trace survives the change
        // from one page to the next.
        const int trace = exec_data.trace;
        reset_exec_data();
        exec_data.trace = trace;
        return;
    }
    if (study && r->count() > 0 && !r->isLost(false)) {
        // The stored copy, whole: a growing text, never cut inside a character.
        dbRecordText = r->isNew ? QByteArray() : r->getRecordString().toUtf8();
        // A new record has no stored copy, so orig becomes an empty string with length 0 instead
        // of keeping the former page's text.
        std::free(exec_data.orig);
        exec_data.orig = ec_strdup(dbRecordText.constData());
        exec_data.orig_len = int32_t(dbRecordText.size());
        // The flag holds the state at the moment the record is set; the handlers call isViewOnly()
        // anew each time and so notice a later change.
        if (isViewOnly())
            exec_data.flags |= EXF_VIEWONLY;
        else
            exec_data.flags &= ~EXF_VIEWONLY;
        plate = study->getPlate(r->getPlateNumber());
    }
}

// Builds the line of values the check will see and fills exec_data from it. contextReady is
// cleared at the start, so after any early return execProc does nothing instead of running on the
// values of another field. Call it again before each round of checks, since the values are read
// from the editors only here.
void EdcEC::setFieldWidget(FieldWidget *widget, EC_ProcType kind)
{
    fieldWidget = widget;
    workRecordText.clear();
    moduleNameText.clear();
    contextReady = false;
    procType = kind;
    prev_rec_str.clear();
    if (!fieldWidget || !dataWidget || !study || !plate || !record || !windows)
        return;
    if (windows->isLostPage(dataWidget) || !hasLiveRecord())
        return;
    const int keys = firstKeys();
    const int L = record->getLevel();
    const int S = record->getStatus();
    const int G = windows->signLevel(dataWidget);
    const int W = windows->workMode(dataWidget);
    int V = int(record->getVisitNumber());
    quint64 P = quint64(record->getPatientID());
    int status = record->isNew ? 0 : S;
    int level = L;
    // Only plate exit looks ahead to the save: the line then carries the status and level the page
    // is about to get, while the other kinds see the record as it stands, with status 0 for a new
    // one.
    if (kind == 3) {
        status = saveStatus;
        const bool pending = record->isPending();
        // Example: a changed record of level 1, neither new nor pending, with sign level 4 and
        // saveStatus 1. In edit mode (1) it keeps level 1; in modify mode (2) it gets 4. With
        // saveStatus 3, edit mode again keeps 1, but in the other modes a new record gets 0, and a
        // pending one rises to the sign level only if its level was above 0.
        if (record->isChanged()) {
            if (saveStatus == 1 || saveStatus == 2)
                level = (record->isNew || pending || W != 1) ? G : L;
            else if (saveStatus == 3)
                level = W == 1 ? L : record->isNew ? 0 : !pending ? G : L > 0 ? G : L;
        } else if ((W == 3 || W == 4) && (saveStatus != 3 || L > 0)) {
            // An unchanged page still takes the sign level in validate and DDE mode, except that
            // with saveStatus 3 a record of level 0 stays at 0.
            level = G;
        }
    }
    // Plain appends: they grow the text's room geometrically, where adding
    // a built "value|" would size it to the exact length at every field.
    QString text;
    // Room for a page of short values at once; longer pages grow it.
    text.reserve(256);
    text.append(QString::number(status));
    text.append(QLatin1Char('|'));
    text.append(QString::number(level));
    text.append(QLatin1Char('|'));
    const auto add = [&text](const QString &value) {
        text.append(value);
        text.append(QLatin1Char('|'));
    };
    // Status and level went in as values 0 and 1, so copying starts at 2 and stops just before the
    // first editor. With keys = 5 these are values 2, 3 and 4, and the editor with canvas index 0
    // supplies value 5. updateEcValue depends on this spacing when it maps an editor back to its
    // value.
    for (int i = 2; i < keys; ++i)
        add(record->getField(unsigned(i)));
    const int n = windows->fieldCount(dataWidget);
    for (int j = 0; j < n; ++j)
        add(windows->fieldValueToSave(windows->getFieldWidget(dataWidget, j)));
    // The screen status and stamps where the page's plate puts them: none
    // from a line that does not reach them.
    for (const int at : { record->screenStatusIndex(), record->createdIndex(), record->modifiedIndex() })
        add(at < 0 ? QString() : record->getField(unsigned(at)));
    // A growing text: assignments may lengthen it (never cut to a fixed size).
    setWorkRecord(text.toUtf8());
    // On the fax page the visit and patient ID may have been changed on screen, so the keys come
    // from the new line and not from the record. A blank or unreadable key becomes 0.
    if (pageKind == EC_PAGE_FAX) {
        V = text.section(QLatin1Char('|'), 5, 5).toInt();
        P = text.section(QLatin1Char('|'), 6, 6).toULongLong();
    }
    Field *f = windows->field(widget);
    ModuleRef *ref = f ? f->getModuleRef() : nullptr;
    Module *module = ref ? ref->getRootModule() : nullptr;
    moduleNameText = module ? module->getName().toUtf8() : QByteArray();
    exec_data.changed = 0;
    exec_data.key = P;
    exec_data.plate = int(record->getPlateNumber());
    exec_data.visit = V;
    exec_data.field = f ? int(f->getNumber(true)) : 0;
    exec_data.level = G;
    exec_data.first_field = keys;
    exec_data.module = moduleNameText.data();
    exec_data.instance = ref ? int(ref->getInstanceNumber()) : 0;
    // Set last, when every value in exec_data is in place, because this is what lets execProc
    // start.
    contextReady = true;
    // The starting point for field_changed_handler, which finds an assignment by comparing the
    // work line with this text.
    prev_rec_str = text;
}

void EdcEC::trace(const QString &line)
{
    message_handler(140, line);
}

// Runs the procedure calls listed in the text, one after the other, for kind 0 plate enter, 1
// field enter, 2 field exit or 3 plate exit. Returns 0 when nothing may run, otherwise the result
// of the last call made. EX_STOP ends the list early but counts as success: its assignments and
// its move are still carried out.
int EdcEC::execProc(const QString &procedures, EC_ProcType kind)
{
    procType = kind;
    inOpenStudy = false;
    inOpenBinder = false;
    if ((ecCloseStudy && !isBatchWindow()) || !pageChecksOn || !EDC::isDoEc() || (kind == 0 && !plateEnterAllowed)
        || !ecEnabled || errorCount != 0 || !contextReady || procedures.isEmpty())
        return 0;
    // A copy: a check run may split another text meanwhile.
    const QList<EcProcCall> calls = procCalls.of(procedures);
    // Requests left by an earlier round are dropped first, so that only a move or mask change
    // asked for in this round takes effect at the end.
    ec_moveto_fld = 0;
    ec_fld_mask_changed = false;
    EDC::setEcMoveto(0);
    TrigData *trig = windows && dataWidget ? windows->getTrigData(dataWidget) : nullptr;
    static const int events[] = { EC_PLATE_ENTER, EC_FIELD_ENTER, EC_FIELD_EXIT, EC_PLATE_EXIT };
    int result = 0;
    for (const EcProcCall &entry : calls) {
        const QString &item = entry.call;
        const QString &name = entry.name;
        // An empty batch list means no restriction; otherwise only the procedures named in it run.
        if (isBatchWindow() && !batchEditList.isEmpty() && !batchEditList.contains(name))
            continue;
        // A queued page that names its checks runs just those, unless allChecks is set.
        if (trig && !trig->allChecks && !trig->ecNames.contains(name))
            continue;
        // These two run only through execOpenStudy and execOpenBinder, which prepare exec_data for
        // them; a field that lists them does not start them here.
        if (item == QLatin1String("VXopen_patient_binder") || item == QLatin1String("VXopen_study"))
            continue;
        if (exec_data.trace > 0 && fieldWidget) {
            // The heading with the keys is traced once for each record, before its first traced
            // procedure. The values at 6, 5 and 4 of the line are the patient ID, the visit and
            // the plate.
            if (firstProcOfRecord) {
                firstProcOfRecord = false;
                const QStringList f = prev_rec_str.split(QLatin1Char('|'));
                auto shown = [](const QString &v) { return v.isEmpty() ? QStringLiteral("blank") : v; };
                trace(QStringLiteral("\n> ID=") + shown(f.value(6)) + QStringLiteral(", visit=") + shown(f.value(5))
                    + QStringLiteral(", plate=") + f.value(4));
            }
            Field *f = windows ? windows->field(fieldWidget) : nullptr;
            // Fields count from 0 inside and from 1 for the user: exec_data.field 7 is traced as
            // field 8.
            const QString field = QString::number(exec_data.field + 1) + QLatin1Char(' ')
                + (f ? f->getDecodedShortName() : QString()) + QLatin1Char(':');
            switch (kind) {
            case 0:
                trace(QStringLiteral("> Plate Enter:"));
                break;
            case 1:
                trace(QStringLiteral("> Field Enter ") + field);
                break;
            case 2:
                trace(QStringLiteral("> Field Exit ") + field);
                break;
            default:
                trace(QStringLiteral("> Plate Exit:"));
                break;
            }
        }
        exec_data.entry = events[kind >= 0 && kind <= 3 ? kind : 3];
        result = interp(entry.utf8.constData());
        // The check has ended the session or the study. Its assignments, its move and the
        // remaining calls are dropped, as the page they belong to is being closed. A batch run
        // goes on.
        if (ecCloseStudy && !isBatchWindow())
            return result;
        // After any other result the assigned values are not swept onto the page, and neither are
        // those on a page that is view only.
        if ((result == 0 || result == EX_STOP) && exec_data.changed && !isViewOnly()) {
            updateEcValue(item);
            // updateEcValue leaves a change record on the editors it handled. Emptying it on every
            // editor keeps the next procedure's changes from being taken for this one's.
            const int n = windows && dataWidget ? windows->fieldCount(dataWidget) : 0;
            for (int j = 0; j < n; ++j) {
                FieldWidget *w = windows->getFieldWidget(dataWidget, j);
                windows->setEcChangeValue(w, QString(), false, false);
                windows->updateMemValue(w);
            }
        }
        // Switching automatic reasons off lasts for one procedure. This must follow updateEcValue,
        // which still reads the setting.
        EDC::setAutoReasonOff(false);
        if (result == EX_STOP)
            break;
    }
    // The move waits until all procedures have run, so with several requests the last one wins,
    // and a final call that failed cancels it. In a batch there is no focus to move, so the field
    // is only noted in EDC.
    if ((result == 0 || result == EX_STOP) && ec_moveto_fld > 0) {
        if (isBatchWindow())
            EDC::setEcMoveto(ec_moveto_fld);
        else if (windows && dataWidget)
            windows->ecMoveToField(dataWidget, ec_moveto_fld, EDC::getEcDirection());
    }
    // The mask is refreshed once for the whole round, however many fields changed their access.
    if (ec_fld_mask_changed) {
        ec_fld_mask_changed = false;
        if (pageKind == EC_PAGE_DATA && windows && (dataWindow || windows->hasPageWindow(EC_PAGE_DATA)))
            windows->updateEcMaskField();
    }
    return result;
}

// Runs VXopen_study if the study defines it. While a patient or a fax is being worked on, the
// context of that page is kept unless force is set; otherwise it is cleared, so that the procedure
// sees no page.
int EdcEC::execOpenStudy(bool force)
{
    if (!ecEnabled || errorCount != 0 || !function_exists("VXopen_study"))
        return 0;
    const bool busy = windows && (windows->workingPatient() >= 0 || windows->workingFax());
    if (force || !busy)
        clearContext(0);
    exec_data.entry = EC_OPEN_STUDY;
    // While this flag is up the handlers treat the call as having no page: isWindowActive()
    // answers true without one, and page built-ins such as vxmoveto return their empty answer.
    Flag running(inOpenStudy);
    if (exec_data.trace > 0)
        trace(QStringLiteral("> VXopen_study:"));
    return interp("VXopen_study");
}

// Runs VXopen_patient_binder for one patient, outside batches only. The flag argument is kept in
// binderArg and decides whether the procedure may queue pages: trigger_handler returns 0 during
// the opening when it is false.
int EdcEC::execOpenBinder(quint64 patientId, bool flag)
{
    if (isBatchWindow() || !ecEnabled || errorCount != 0 || !ecNeed || !function_exists("VXopen_patient_binder"))
        return 0;
    clearContext(patientId);
    exec_data.entry = EC_OPEN_BINDER;
    binderArg = flag;
    Flag running(inOpenBinder);
    if (exec_data.trace > 0)
        trace(QStringLiteral("\n> VXopen_patient_binder ID=") + QString::number(patientId) + QLatin1Char(':'));
    return interp("VXopen_patient_binder");
}

// Shows the busy state on the window the check belongs to. The opening procedures have no fax page
// of their own, so they go to the Data page's window even if pageKind still says fax.
void EdcEC::slotRunLongJob(bool busy)
{
    if (!windows)
        return;
    if (!inOpenStudy && !inOpenBinder && pageKind == EC_PAGE_FAX && (faxWindow || windows->hasPageWindow(1)))
        windows->runLongJob(EC_PAGE_FAX, busy);
    else if (dataWindow || windows->hasPageWindow(0))
        windows->runLongJob(EC_PAGE_DATA, busy);
}

void EdcEC::appendErrorString(const QString &text)
{
    if (errorString.isEmpty())
        errorString = text;
    else
        errorString += QStringLiteral("<br>") + text;
}

// Puts a heading with the counts in front of the collected lines. With no errors and no warnings
// the heading is empty and the text is returned alone.
QString EdcEC::getErrorString() const
{
    QString heading;
    if (errorCount > 0 && warningCount > 0)
        heading = tr("<b>Edit checks compiled with %1 errors and %2 warnings:</b><br><br>")
                      .arg(errorCount)
                      .arg(warningCount);
    else if (errorCount > 0)
        heading = tr("<b>Edit checks compiled with %1 errors:</b><br><br>").arg(errorCount);
    else if (warningCount > 0)
        heading = tr("<b>Edit checks compiled with %1 warnings:</b><br><br>").arg(warningCount);
    return heading + errorString;
}

// A reload asked for by the user shows its result in every case, also when all went well. The
// first load speaks up only when there are errors.
void EdcEC::slotCompile(bool reload)
{
    if (!windows)
        return;
    if (reload) {
        QString text = getErrorString();
        if (errorCount != 0)
            text += tr("<br><br><b><font color=\"red\">Edit checks will be disabled until the errors are "
                       "corrected!</b>");
        windows->showReloadResult(QStringLiteral("Ostrella") + tr(" - Reload Edit Checks"), text);
        return;
    }
    if (errorCount != 0)
        windows->showCompileError(QStringLiteral("Ostrella") + tr(" - Error"),
            tr("One or more errors were encountered while loading the edit checks.") + QStringLiteral("<br>")
                + tr("Edit checks will be disabled until the errors are corrected."));
}

// The gate in front of most handlers. The tests run in this order on purpose: an ended study beats
// everything, the opening procedures need no page, a batch needs a connection but no visible
// window, and the Data and Faxes pages must be the ones shown. A handler that finds this false
// returns its empty answer.
bool EdcEC::isWindowActive() const
{
    if (isEcCloseStudy())
        return false;
    if (inOpenStudy || inOpenBinder)
        return true;
    if (!study || pageKind == EC_PAGE_NONE || !connected())
        return false;
    if (pageKind == EC_PAGE_BATCH)
        return true;
    if (pageKind == EC_PAGE_DATA || pageKind == EC_PAGE_FAX)
        return windows && windows->isPageVisible(pageKind);
    return false;
}

QString EdcEC::callText()
{
    return EcQueries::callText();
}

void EdcEC::closeTrace()
{
    settleTrace(true);
}

// A trace file is written whole or not at all, part by part: the lines a
// check traced reach the file once it hands control back (and when the
// trace closes), so that a disk that fills leaves the file as the last part
// left it. The failure is said once, and the trace writes nothing more.
void EdcEC::settleTrace(bool end)
{
    if (!traceFile)
        return;
    // The stream buffers on its own, so its lines have to reach the file object before that one
    // writes its part.
    traceStream.flush();
    if (end)
        traceFile->end();
    else
        traceFile->settle();
    if (traceFile->failureToTell())
        tellTraceUnwritten();
    if (end) {
        // The stream outlives the file object, so it lets go of the device before the device is
        // deleted.
        traceStream.setDevice(nullptr);
        delete traceFile;
        traceFile = nullptr;
    }
}

// Many lines traced by one check share a single write: the first one queues it and the others find
// settleQueued set. The zero timer fires once control is back in the event loop. Since the timer
// is bound to this object, it does not fire after the handler is gone, and settleTrace does
// nothing if the file was closed in the meantime.
void EdcEC::queueTraceSettle()
{
    if (settleQueued)
        return;
    settleQueued = true;
    QTimer::singleShot(0, this, [this] {
        settleQueued = false;
        settleTrace(false);
    });
}

// Reads the name and the reason from traceFile, so callers must tell the failure before they
// delete that object.
void EdcEC::tellTraceUnwritten()
{
    if (windows)
        windows->showNotice(tr("Ostrella - Trace Edit Check Execution"),
            tr("Unable to write to trace file '%1'.").arg(traceFile->fileName()) + QLatin1Char('\n')
                + traceFile->errorString());
}

// Starts, changes or stops the trace. A level of 0 or less stops it, a level without a file name
// traces into the log, and with a file name the lines go to that file. The former file is closed
// before a new one is opened, so the same name may be used again. overwrite false adds to the
// existing text.
void EdcEC::setTrace(int level, const QString &fileName, bool overwrite)
{
    // Clearing the log makes sense only while the trace runs into it.
    if (windows)
        windows->setLogClearEnabled(level > 0);
    traceToFile = false;
    exec_data.trace = level;
    closeTrace();
    if (level <= 0 || fileName.isEmpty())
        return;
    traceToFile = true;
    if (windows)
        windows->setLogClearEnabled(false);
    traceFile = new TraceFile(fileName);
    if (!traceFile->start(overwrite)) {
        // A file that cannot be started ends the trace altogether: the level returns to 0 and
        // nothing is diverted into the log instead.
        tellTraceUnwritten();
        delete traceFile;
        traceFile = nullptr;
        exec_data.trace = 0;
        return;
    }
    traceStream.setDevice(traceFile);
    traceStream.setEncoding(QStringConverter::Utf8);
    if (!overwrite)
        traceStream << "\n";
    traceStream << "======= New edit check trace (level " << level << ") started at "
                << QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) << " =======\n";
    traceStream.flush();
    queueTraceSettle();
}

void EdcEC::addTraceMarker(const QString &text)
{
    if (exec_data.trace > 0)
        message_handler(140, text);
}

// Sends a message to its outlet by kind: 111 the message log, 112 and 113 a warning or error box,
// 134 the help line, 140 the trace, 152 the display window. The return value is 0 in all cases, so
// a caller cannot learn from it whether anything was shown.
int EdcEC::message_handler(int kind, const QString &text)
{
    if (!isWindowActive())
        return 0;
    const bool batch = isBatchWindow();
    switch (kind) {
    case 111:
        // The batch run log is the batch runner's.
        if (!batch && windows)
            windows->appendLog(text + QLatin1Char('\n'), !runningQueued() && !inTriggerMessage);
        break;
    case 112:
    case 113:
        // A modal box would hold up a queued page or a batch with nobody there to close it, so
        // there the message is left out.
        if (!runningQueued() && !inTriggerMessage && !batch && windows)
            windows->showMessage(kind,
                QStringLiteral("Ostrella - ") + QLatin1String(kind == 112 ? "vxwarning: " : "vxerror: ") + callText(),
                text);
        break;
    case 134:
        // Help belongs to the field being entered, so it is taken from field-enter checks only.
        // EDC keeps the text even when no window can show it.
        if (procType == 1 && !batch) {
            EDC::setEcHelpMesg(text);
            if (windows && hasPageWindow())
                windows->showHelp(QStringLiteral("EC_HELP:") + text);
        }
        break;
    case 140:
        if (traceToFile) {
            // With traceToFile on but no file open, the line is dropped and does not turn up in
            // the log.
            if (traceFile) {
                traceStream << text << "\n";
                traceStream.flush();
                queueTraceSettle();
            }
        } else if (windows) {
            // A batch run pops the log up only while its window is shown.
            windows->appendLog(text + QLatin1Char('\n'), !batch || windows->isBatchWindowShown());
        }
        break;
    case 152:
        if (!batch && windows) {
            static const char *const starts[]
                = { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P", "<b", "<B" };
            // HTML is recognised by the first characters alone. "<body>" and "<br>" both match
            // "<b", while a text that begins with a space or with "<i>" is shown as plain text.
            bool html = false;
            for (const char *s : starts)
                html = html || text.startsWith(QLatin1String(s));
            windows->showDisplay(text, html);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Answers 1 for yes and 2 for no. With no active page the answer is 2 whatever the default says;
// in a queued run or a batch it is the default, without a dialog.
int EdcEC::ask_handler(const QString &question, int defaultAnswer, const QString &yes, const QString &no)
{
    if (!isWindowActive())
        return 2;
    if (runningQueued() || isBatchWindow() || !windows)
        return defaultAnswer;
    return windows->ask(QStringLiteral("Ostrella - vxask: ") + callText(), question, yes, no, defaultAnswer == 1) ? 1
                                                                                                                  : 2;
}

int EdcEC::tool_handler(const QString &name)
{
    return isWindowActive() && name.compare(QLatin1String("Ostrella"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

int EdcEC::mail_handler(const char *sendTo, const char *replyTo, const char *subject, const char *message)
{
    if (!isWindowActive() || !study)
        return 0;
    // A null address reads as an empty text, so it is reported in the same way as a missing one.
    const QString to = QString::fromUtf8(sendTo);
    if (to.isEmpty()) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmail() error:\nNo mail address specified."));
        return 0;
    }
    if (!request()) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmail() error:<br>Not connected"));
        return 0;
    }
    if (ecRequest->sendMail(to, QString::fromUtf8(replyTo), QString::fromUtf8(subject), QString::fromUtf8(message)))
        return 1;
    message_handler(errorKind(), QStringLiteral("Edit check vxmail() error:<br>") + ecRequest->message);
    return 0;
}

QByteArray EdcEC::execute_handler(const char *name, const char *parameters)
{
    if (!isWindowActive() || !study || !request())
        return QByteArray("");
    // The server runs a check of that plain name only; a name that reaches
    // into other folders is refused here already.
    const QString program = QString::fromUtf8(name ? name : "");
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))
        || program.contains(QLatin1String(".."))) {
        message_handler(errorKind(), QStringLiteral("Error: ") + tr("Invalid program name '%1'.").arg(program));
        return QByteArray("");
    }
    const QString answer = ecRequest->runEditCheck(QString::fromUtf8(name), QString::fromUtf8(parameters));
    // An empty answer is an error only if the request left a message; a program that simply
    // returned nothing gives an empty text without a report.
    if (answer.isEmpty()) {
        if (!ecRequest->message.isEmpty())
            message_handler(errorKind(), QStringLiteral("Error: ") + ecRequest->message);
        return QByteArray("");
    }
    return EcQueries::fitted(answer.toUtf8());
}

// Queues another page of the current patient for its own check run. Returns 1 once the page is
// queued and 0 otherwise. Calls from the wrong kind of procedure are ignored without a message,
// while a wrong action, a different patient or a refusal by the queue is reported.
int EdcEC::trigger_handler(
    quint64 id, unsigned visit, unsigned plate, int status, int level, const char *ecNames, int action)
{
    if (!isWindowActive() || inOpenStudy)
        return 0;
    quint64 current = 0;
    if (inOpenBinder) {
        if (!binderArg)
            return 0;
        current = exec_data.key;
    } else {
        // Only a plate-exit check of a page with its record queues pages.
        if (procType != 3 || !exec_data.data || !*exec_data.data)
            return 0;
        current = exec_data.key;
    }
    const int reportKind = isBatchWindow() ? 77 : 111;
    // The cast makes one test of two: an action of -1 becomes a huge unsigned number and is
    // refused together with 6 and above.
    if (unsigned(action) > 5) {
        message_handler(reportKind, tr("vxtrigger: invalid trigger action %1").arg(action));
        return 0;
    }
    // Up to the return, messages go to the log without popping it up, and need_handler takes its
    // short form.
    Flag inTrigger(inTriggerMessage);
    if (id != current) {
        message_handler(reportKind, tr("vxtrigger: patient ID %1 is not equal to current ID %2").arg(id).arg(current));
        return 0;
    }
    if (!ecTrigger) {
        message_handler(reportKind, tr("vxtrigger: ") + tr("Not connected"));
        return 0;
    }
    // The page queued is the very page on screen, so it is marked for reloading and needs no lock
    // of its own on the Data page.
    const bool reload = int(visit) == exec_data.visit && int(plate) == exec_data.plate;
    // The Data page's own lock covers a queued page of its patient in
    // patient-lock mode only: in visit or page-lock mode, or once the lock
    // was lost, the queue locks the page it reads and writes itself.
    const DB *db = study ? study->getDB() : nullptr;
    // Example: on the Data page of patient 12, queueing another visit of the same patient. If the
    // connection holds a lock over that page too, lock is false; if the held lock covers just the
    // current page, lock is true and the queue takes its own.
    const bool lock = (pageKind == EC_PAGE_FAX && !inOpenStudy && !inOpenBinder) || pageKind == EC_PAGE_BATCH
        || (pageKind == EC_PAGE_DATA && !reload && !(db && db->holdsLockOver(id, visit, plate)));
    if (!ecTrigger->addTrigData(id, visit, plate, status, level, QString::fromUtf8(ecNames), action, lock, reload)) {
        // A refused change is never dropped silently: the message log keeps
        // it on the data and fax pages too (without popping the log up).
        message_handler(reportKind, tr("vxtrigger: ") + ecTrigger->errorText);
        return 0;
    }
    // A queued change that relies on the page's own lock is also entered as a needed page. The
    // type given here has no effect, because inTriggerMessage makes need_handler leave it out.
    if (!lock && action > 0)
        need_handler(VXNEED_REQUIRED, QByteArray::number(visit).constData(), QByteArray::number(plate).constData());
    return 1;
}

QByteArray EdcEC::view_handler()
{
    if (!isWindowActive())
        return QByteArray("");
    if (isBatchWindow())
        return QByteArray("batch");
    if (inOpenStudy || inOpenBinder || pageKind == EC_PAGE_NONE)
        return QByteArray("data");
    return QByteArray(pageKind == EC_PAGE_FAX ? "fax" : "data");
}

// The name used for the connection goes first; the permission object's login name serves only when
// the study has no database object.
QByteArray EdcEC::whoami_handler()
{
    if (!isWindowActive() || !study)
        return QByteArray("");
    DB *db = study->getDB();
    if (db)
        return db->userName.toUtf8();
    return perm() ? perm()->getLoginName().toUtf8() : QByteArray("");
}

// The scope narrows with the context: all the user's roles while a study opens, the roles for one
// patient while a binder opens, both joined by "|", and otherwise the one role for the given page.
// The first two come before the test for an active window because no page exists yet.
QByteArray EdcEC::role_handler(quint64 id, unsigned visit, unsigned plate)
{
    EdcUserPerm *userPerm = perm();
    if (!study || !userPerm)
        return QByteArray("");
    if (inOpenStudy)
        return userPerm->getRoleNames().join(QLatin1Char('|')).toUtf8();
    if (inOpenBinder)
        return userPerm->getRoleNames(id).join(QLatin1Char('|')).toUtf8();
    if (!isWindowActive())
        return QByteArray("");
    return userPerm->getRoleName(id, visit, plate).toUtf8();
}

// A page counts as permitted when the user has a named role for it; the levels of that role are
// not looked at.
int EdcEC::perms_handler(quint64 id, unsigned visit, unsigned plate)
{
    if (inOpenStudy || !isWindowActive() || !perm())
        return 0;
    return perm()->getRoleName(id, visit, plate).isEmpty() ? 0 : 1;
}

namespace {

// "*" and "ALL" mean no restriction; anything else must read as a range list.
template <class List> bool rangeArgument(QString &text)
{
    text = text.trimmed();
    if (text == QLatin1String("*") || text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        // The argument itself is changed, so " all " is trimmed, recognised and passed on to the
        // server request as an empty text.
        text.clear();
        return true;
    }
    List list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

} // namespace

// Returns the number the server counts, or -1 on any failure, so 0 is a real answer. The arguments
// are all tested before anything is reported, and a check with three wrong arguments gets one
// message that lists the three.
int EdcEC::metastatus_handler(const char *patients, const char *visits, const char *plates, const char *type,
    const char *status, const char *problem, const char *use)
{
    if (!isWindowActive() || !study)
        return -1;
    QString p = QString::fromUtf8(patients), v = QString::fromUtf8(visits), pl = QString::fromUtf8(plates);
    QString pr = QString::fromUtf8(problem), u = QString::fromUtf8(use), st = QString::fromUtf8(status);
    const QString t = QString::fromUtf8(type).trimmed();
    QString errors;
    if (!rangeArgument<Q_UINT64RangeList>(p))
        errors += QStringLiteral("<br>- invalid patients specified");
    if (!rangeArgument<Q_UINT32RangeList>(v))
        errors += QStringLiteral("<br>- invalid assessment specified");
    if (!rangeArgument<Q_UINT32RangeList>(pl))
        errors += QStringLiteral("<br>- invalid page specified");
    if (!rangeArgument<Q_UINT32RangeList>(pr))
        errors += QStringLiteral("<br>- invalid problem specified");
    if (!rangeArgument<Q_UINT32RangeList>(u))
        errors += QStringLiteral("<br>- invalid use specified");
    if (!rangeArgument<Q_UINT32RangeList>(st))
        errors += QStringLiteral("<br>- invalid status specified");
    if (t.compare(QLatin1String("QC"), Qt::CaseInsensitive) != 0
        && t.compare(QLatin1String("REASON"), Qt::CaseInsensitive) != 0)
        errors += QStringLiteral("<br>- invalid type specified");
    if (!errors.isEmpty()) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmetastatus() error:") + errors);
        return -1;
    }
    if (!request()) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmetastatus() error:<br>") + tr("Not connected"));
        return -1;
    }
    const QString answer = ecRequest->getMetaStatus(p, v, pl, t, st, pr, u).trimmed();
    // An answer such as "12" with a line end is trimmed and returned as 12. Text that is no number
    // is quoted in the message, and an empty answer falls back on the request's own message.
    bool ok = false;
    const int n = answer.toInt(&ok);
    if (ok)
        return n;
    const QString error = answer.isEmpty() ? ecRequest->message : QStringLiteral("unknown metastatus '%1'").arg(answer);
    if (!error.isEmpty())
        message_handler(errorKind(), QStringLiteral("Edit check vxmetastatus() error:<br>") + error);
    return -1;
}

QByteArray EdcEC::getseq_handler(quint64 id, unsigned plate)
{
    if (inOpenStudy || !isWindowActive() || !study || plate == 0 || !request())
        return QByteArray("");
    const QString answer = ecRequest->getSeqList(id, plate);
    if (answer.isEmpty()) {
        if (!ecRequest->message.isEmpty())
            message_handler(errorKind(), QStringLiteral("Error: ") + ecRequest->message);
        return QByteArray("");
    }
    // The server sends one sequence per line: "1", "2", an empty line and "5" become "1,2,5".
    return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(',')).toUtf8();
}

// ---- Dialogs and look-ups

void EdcEC::need_handler(VXNeed_Type type, const char *visits, const char *plates)
{
    if (!isWindowActive() || inOpenStudy || isBatchWindow() || !ecNeed)
        return;
    // Needed pages are kept for the Data page; a fax page takes part only through the binder
    // opening.
    if (pageKind == EC_PAGE_FAX && !inOpenBinder)
        return;
    // This leaves plate enter, plate exit and the binder opening; checks on entering or leaving a
    // field cannot ask for pages.
    if (!inOpenBinder && (procType == 1 || procType == 2))
        return;
    const bool exit = !inOpenBinder && procType == 3;
    const QString v = QString::fromUtf8(visits ? visits : ""), p = QString::fromUtf8(plates ? plates : "");
    // trigger_handler comes through here for a page it has just queued. The result is not examined
    // on this path, so no message about it follows.
    if (inTriggerMessage) {
        ecNeed->addNeedData(v, p, exit, true);
        return;
    }
    if (!ecNeed->addNeedData(type, v, p, exit))
        message_handler(111, QStringLiteral("vxneed: ") + ecNeed->lastError);
}

QByteArray EdcEC::capture_handler(const char *heading, const char *fieldList, const char *defaults)
{
    if (!isWindowActive() || isBatchWindow() || !windows)
        return QByteArray("");
    // The return value and result say different things: a text returned means the dialog could not
    // be set up, while an empty result with no error means the user cancelled. Only the first is
    // reported.
    QString result;
    const QString error = windows->capture(QString::fromUtf8(heading ? heading : ""),
        QString::fromUtf8(fieldList ? fieldList : ""), QString::fromUtf8(defaults ? defaults : ""), result);
    if (!error.isEmpty()) {
        message_handler(113, QStringLiteral("vxcapture: ") + error);
        return QByteArray("");
    }
    return EcQueries::fitted(result.toUtf8());
}

// Looks a value up in a table: a negative mode takes the exact match without a dialog, a positive
// one opens the chooser with the given text, and 0 opens it with no text. Without a study the
// default comes back unchanged.
QByteArray EdcEC::lookup_handler(const char *table, const char *text, const char *def, int mode)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || isViewOnly())
        return QByteArray("");
    const QString d = QString::fromUtf8(def ? def : "");
    if (!study)
        return d.toUtf8();
    if (!windows)
        return QByteArray("");
    const QString t = QString::fromUtf8(table ? table : ""), key = QString::fromUtf8(text ? text : "");
    QString value;
    // Validation looks values up without asking, as a trigger's page does.
    const bool validating = dataWidget && windows->workMode(dataWidget) == 3;
    // Where nobody can choose, the exact match is used whatever mode the check gave, with the
    // check's default passed along for a text that is not found.
    if (mode < 0 || runningQueued() || isBatchWindow() || validating)
        value = windows->lutExactValue(t, key, d);
    else if (mode > 0)
        value = windows->lutSearchValue(t, key, mode);
    else
        value = windows->lutSearchValue(t, QString(), -1);
    if (!value.isEmpty())
        return EcQueries::fitted(value.toUtf8());
    // An empty value may also mean that the user cancelled, so a message appears only when the
    // table itself is unknown.
    if (!windows->lutExists(t))
        message_handler(errorKind(), tr("Error: lookup table '%1' not found.").arg(t));
    return QByteArray("");
}

// ---- Environment, permissions and session

namespace {

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// Sets one preference for a check. The return value is 0 on every path, and refusals that are
// reported go to the message log. The names handled here come first, each with its own rule about
// where it may be set; the rest are handed to the preferences window.
int EdcEC::pref_handler(const char *nameText, const char *valueText, VXPref_Type duration)
{
    if (!isWindowActive() || isBatchWindow())
        return 0;
    const QString name = QString::fromUtf8(nameText ? nameText : "");
    const QString value = QString::fromUtf8(valueText ? valueText : "");
    auto say = [this](const QString &text) { message_handler(111, QStringLiteral("vxpref: ") + text); };
    auto invalid = [&] { say(tr("Invalid preference %1: %2").arg(name, value)); };
    const bool inOpen = inOpenStudy || inOpenBinder;
    if (same(name, "ClinicalQC")) {
        if (!inOpenStudy) {
            say(tr("ClinicalQC can only be set in VXopen_study."));
            return 0;
        }
        // Anything other than "Yes" switches it off, including a value that is then reported as
        // invalid.
        setClinicalQC(same(value, "Yes"));
        if (!same(value, "Yes") && !same(value, "No"))
            invalid();
        return 0;
    }
    if (same(name, "WorkingMode")) {
        if (!inOpen || !taskSet) {
            say(tr("WorkingMode can only be set in VXopen_study and VXopen_patient_binder."));
            return 0;
        }
        for (int mode = 0; mode < 5; ++mode) {
            static const char *const labels[] = { "View", "Edit", "Modify", "Validate", "DDE" };
            if (same(value, labels[mode])) {
                // Applied through the task set, and kept beyond the session only with
                // VXPREF_PERMANENT.
                taskSet->setWorkingModePref(mode, duration == VXPREF_PERMANENT);
                return 0;
            }
        }
        invalid();
        return 0;
    }
    if (same(name, "SaveLevel")) {
        const bool plateExit = !inOpen && procType == 3;
        if (!(inOpen && taskSet) && !plateExit) {
            say(tr("SaveLevel can only be set in VXopen_study, VXopen_patient_binder and plate exit edit checks."));
            return 0;
        }
        // The duration and the place have to agree both ways: plate exit accepts VXPREF_CURRENT
        // alone, and the opening procedures accept everything but that. So VXPREF_PERMANENT is
        // refused in plate exit, and VXPREF_CURRENT in VXopen_study.
        if (plateExit != (duration == VXPREF_CURRENT)) {
            say(tr("SaveLevel duration can only set to VXPREF_CURRENT in plate exit edit checks."));
            return 0;
        }
        bool ok = false;
        int level = value.trimmed().toInt(&ok);
        if (!ok || level < 1 || level > 7) {
            invalid();
            return 0;
        }
        EdcUserPerm *p = perm();
        if (plateExit) {
            if (!hasLiveRecord() || !p)
                return 0;
            const quint64 id = quint64(record->getPatientID());
            const unsigned v = record->getVisitNumber(), pl = record->getPlateNumber();
            const int r = record->getLevel();
            // The new level must be one the user could save this page with: creating it when the
            // record is new, or taking it from its present level to the new one by his own right
            // or by the right granted to edit checks. Without that right the request ends without
            // a message.
            const bool allowed = record->isNew
                ? p->createData(id, v, pl, level)
                : (p->modifyData(id, v, pl, r, level) || p->ecModifyData(id, v, pl, r, level));
            if (!allowed)
                return 0;
            if (windows)
                windows->ecSetSignLevel(pageKind == EC_PAGE_FAX ? EC_PAGE_FAX : EC_PAGE_DATA, level);
            // The context follows the canvas, so that the rest of the running check already sees
            // the new level.
            exec_data.level = level;
            return 0;
        }
        // A session save level stays within the levels the user may sign off.
        if (p) {
            const QList<int> levels = p->signOffLevels();
            // Example: with sign-off levels 1, 3 and 5, asking for 4 gives 3, the highest one not
            // above it. With 3 and 5, asking for 2 finds none below and gives the lowest, 3. An
            // empty list leaves the level as asked.
            if (!levels.isEmpty() && !levels.contains(level)) {
                int best = -1;
                for (int l : levels)
                    if (l <= level && l > best)
                        best = l;
                level = best >= 0 ? best : *std::min_element(levels.begin(), levels.end());
            }
        }
        taskSet->setSaveLevelPref(level, duration == VXPREF_PERMANENT);
        return 0;
    }
    if (duration == VXPREF_CURRENT && !hasLiveRecord()) {
        say(tr("Can not set VXPREF_CURRENT: No record selected."));
        return 0;
    }
    if (same(name, "PendingPlateExitEC") && int(duration) <= int(VXPREF_PERMANENT)) {
        // By plate exit it is too late to choose whether these checks run, so the request is
        // ignored there without a message.
        if ((!inOpen && procType == 3) || !taskSet)
            return 0;
        if (!same(value, "On") && !same(value, "Off")) {
            invalid();
            return 0;
        }
        taskSet->setPendingPlateExitEC(value, duration == VXPREF_CURRENT);
        return 0;
    }
    QString given = value;
    if (same(name, "AutoLogout") && study) {
        // An edit check never sets a time-out beyond the role's maximum.
        bool ok = false;
        const double minutes = value.trimmed().toDouble(&ok);
        const int max = study->getAutoLogoutMax();
        // With a maximum of 30, a value of "45" is replaced by "30". Text that is no number, or a
        // value below 1, passes unchanged for the preferences window to judge, and a maximum of 0
        // means no limit.
        if (ok && minutes >= 1 && max > 0 && int(minutes) > max)
            given = QString::number(max);
    }
    if (windows && windows->hasPrefWin()) {
        QString error;
        if (!windows->setEcPref(name, given, int(duration), error))
            say(error);
    }
    return 0;
}

// Reads a preference back. Unlike pref_handler it does not ask for an active window. Without a
// task set it answers "View", level 1 and "Off".
QByteArray EdcEC::prefinfo_handler(const char *nameText)
{
    const QString name = QString::fromUtf8(nameText ? nameText : "");
    if (isBatchWindow() || name.isEmpty())
        return QByteArray("");
    if (same(name, "ClinicalQC"))
        return isClinicalQC() ? "Yes" : "No";
    if (same(name, "WorkingMode")) {
        static const char *const labels[] = { "View", "Edit", "Modify", "Validate", "DDE" };
        const int mode = taskSet ? taskSet->getWorkMode() : 0;
        return labels[mode >= 0 && mode < 5 ? mode : 0];
    }
    if (same(name, "SaveLevel"))
        return QByteArray::number(taskSet ? taskSet->signOffLevel() : 1);
    if (same(name, "PendingPlateExitEC"))
        return taskSet && taskSet->runPendingPlateExitEC() ? "On" : "Off";
    if (!windows || !windows->hasPrefWin())
        return QByteArray("");
    return windows->getEcPref(name).toUtf8();
}

namespace {

// The widget's field mode of each access constant, and back.
int fieldModeOf(int access)
{
    switch (access) {
    case VXACCESS_VIEWONLY:
        return 0;
    case VXACCESS_MASKED:
        return 3;
    case VXACCESS_HIDDEN:
        return 2;
    case VXACCESS_IMMUTABLE:
        return 4;
    // Any other constant means normal access, which is field mode 1; accessText turns the same
    // numbers back into words.
    default:
        return 1;
    }
}

const char *accessText(int mode)
{
    switch (mode) {
    case 0:
        return "viewonly";
    case 2:
        return "hidden";
    case 3:
        return "masked";
    case 4:
        return "immutable";
    default:
        return "normal";
    }
}

bool hiddenOrMasked(int mode)
{
    return mode == 2 || mode == 3;
}

bool readOnlyMode(int mode)
{
    return mode == 0 || mode == 4;
}

} // namespace

// Changes how one field of the page may be used, for ordinary page checks only. The mode is stored
// on the editor at once, while the page's mask refresh waits for the end of execProc.
void EdcEC::access_handler(int field, VXAccess_Type access)
{
    if (inOpenStudy || inOpenBinder || isBatchWindow() || !isWindowActive() || !windows || !dataWidget)
        return;
    const int mode = fieldModeOf(int(access));
    if (FieldWidget *w = findFieldWidget(field)) {
        const int old = windows->fieldMode(w);
        windows->setFieldMode(w, mode);
        // Asking for the mode a field already has costs no repaint and no change signal.
        if (old != mode) {
            windows->refreshColor(w);
            windows->valueChanged(dataWidget, false);
            windows->repaint(dataWidget);
        }
        if ((procType == 1 || procType == 2) && pageKind == EC_PAGE_DATA && hasPageWindow() && !runningQueued())
            ec_fld_mask_changed = hiddenOrMasked(old) || hiddenOrMasked(mode);
        return;
    }
    const int n = windows->fieldCount(dataWidget);
    FieldWidget *last = n > 1 ? windows->getFieldWidget(dataWidget, n - 1) : nullptr;
    // The screen status follows the last editor in the work line and has no editor of its own. If
    // the last editor is field 20, field 21 means the screen status, whose mode is kept in EDC.
    if (last && field == fieldPosition(last) + 1) {
        const int old = int(EDC::getVXscreenMode());
        EDC::setVXscreenMode(EDC_FieldMode(mode));
        if (readOnlyMode(old) != readOnlyMode(mode))
            windows->valueChanged(dataWidget, false);
    }
}

// The strongest restriction answers first: a blinded field the user may not see is "hidden"
// whatever its mode, then comes masking, then the editor's own mode. A field that is not on the
// page is "normal".
QByteArray EdcEC::accessinfo_handler(int field)
{
    if (inOpenStudy || inOpenBinder || isBatchWindow() || !isWindowActive())
        return QByteArray("");
    FieldWidget *w = findFieldWidget(field);
    if (!w)
        return "normal";
    if (windows->isBlinded(w) && !windows->hasAccessBlinded(w))
        return "hidden";
    if (windows->isMasked(w))
        return "masked";
    return accessText(windows->fieldMode(w));
}

// Names the mode as a check sees it. The order matters: batch and the study opening answer before
// any canvas is asked, and a record locked by someone else is "locked" even if the canvas is in
// edit mode. isViewOnly() rests on this answer.
QByteArray EdcEC::mode_handler()
{
    if (isBatchWindow())
        return "batch";
    if (inOpenStudy || !isWindowActive())
        return "view";
    // In the binder procedure before a page is shown, the task set's mode.
    int mode = dataWidget && windows ? windows->workMode(dataWidget) : (taskSet ? taskSet->getWorkMode() : 0);
    if (taskSet && taskSet->isRecLockByOther())
        return "locked";
    // With no record yet the canvas may still carry the mode of an earlier page, so the task set
    // decides.
    if (taskSet && !record)
        mode = taskSet->getWorkMode();
    return mode >= 1 && mode <= 4 ? workModeWord[mode] : "view";
}

QByteArray EdcEC::task_handler(int selector, quint64 id, unsigned visit, unsigned plateNumber)
{
    if (inOpenStudy)
        return QByteArray("");
    // The batch name comes before the test for an active window, so a batch check learns it in any
    // case; without a batch window the task set is asked as usual.
    if (isBatchWindow() && windows) {
        bool hasWindow = false;
        const QString name = windows->currentBatchName(hasWindow);
        if (hasWindow)
            return name.toUtf8();
    }
    if (!isWindowActive() || !taskSet || (pageKind == EC_PAGE_FAX && !inOpenBinder))
        return QByteArray("");
    return taskSet->get_vxtask_name(selector > 0, qint64(id), int(visit), int(plateNumber)).toUtf8();
}

int EdcEC::center_handler(quint64 id)
{
    if (inOpenStudy || !study)
        return 0;
    return int(study->centers.FindCenter(id));
}

// Asks for the signature password and returns 1 for accepted, 0 for too many wrong tries and -1
// for cancelled or no dialog. OK and Sign both return 1; the difference is kept only in EDC's
// signature mode, verified or signed.
int EdcEC::password_handler(const char *message, int tries, bool, bool signMode, bool clearFirst)
{
    // A password is always asked for where one is needed: no page kind or
    // state of the checks answers for the user.
    if (!windows || !windows->hasInputForm())
        return -1;
    const int outcome = windows->askPassword(QString::fromUtf8(message ? message : ""), tries, signMode, clearFirst);
    switch (outcome) {
    case 1:
        EDC::setESigMode(EDC_SIGN_VERIFIED);
        return 1;
    case 2:
        EDC::setESigMode(EDC_SIGN_SIGNED);
        return 1;
    case 0:
        EDC::setESigMode(EDC_SIGN_NONE);
        return 0;
    case -1:
        EDC::setESigMode(EDC_SIGN_NONE);
        return -1;
    // An outcome outside the known four leaves the signature mode as it was.
    default:
        return -1;
    }
}

void EdcEC::logout_handler(const char *message)
{
    if (inOpenStudy || inOpenBinder || isBatchWindow())
        return;
    QString text = QString::fromUtf8(message ? message : "");
    if (text.isEmpty())
        text = tr("Your current session will be closed by edit check vxlogout().");
    if (windows)
        windows->showNotice(QStringLiteral("Ostrella - vxlogout"), text);
    // Read after the notice was closed, since the connection can drop while that modal window is
    // open.
    const bool up = connected();
    // Raised before the signal goes out, so that a check started by its receivers meets a handler
    // that already refuses, and the running execProc returns as soon as interp does.
    ecCloseStudy = true;
    if (up)
        emit EcLogoutSession();
}

void EdcEC::closestudy_handler(const char *message)
{
    if (inOpenStudy || inOpenBinder || isBatchWindow())
        return;
    QString text = QString::fromUtf8(message ? message : "");
    if (text.isEmpty())
        text = tr("Your current study will be closed by edit check vxclosestudy().");
    if (windows)
        windows->showNotice(QStringLiteral("Ostrella - vxclosestudy"), text);
    const bool up = connected();
    // Set without a connection too: no signal is sent then, yet execProc still stops.
    ecCloseStudy = true;
    if (up)
        emit EcCloseStudy();
}

// ---- Focus, legality and other records

int EdcEC::moveto_handler(int field)
{
    // Plate exit is left out because the page is being left; stay_handler is the way to hold the
    // user there.
    if (!isWindowActive() || inOpenStudy || inOpenBinder || procType == 3 || !dataWidget)
        return 0;
    if ((procType == 1 || procType == 2) && EDC::getEcDirection() == 0)
        return 0;
    // Only noted here. execProc moves once all procedures are done, and a later request replaces
    // this one.
    ec_moveto_fld = field;
    return field;
}

int EdcEC::direction_handler()
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder)
        return 0;
    // Entering or leaving a whole page, and a batch, have no direction of their own and count as
    // forward.
    if (isBatchWindow() || procType == 0 || procType == 3)
        return 1;
    return EDC::getEcDirection();
}

// Keeps the user on the page at the given field. The first request wins: once a stay field is set,
// later calls return 0. It works at plate exit, or at field exit once saving has started, as only
// then is the page about to be left.
int EdcEC::stay_handler(int field)
{
    if (inOpenStudy || inOpenBinder || isBatchWindow() || EDC::getStayField() >= 0)
        return 0;
    if (!(procType == 3 || (procType == 2 && EDC::isSavingStarted())))
        return 0;
    FieldWidget *w = findFieldWidget(field);
    // A field the user cannot see is refused, because he would be held at something he cannot
    // correct.
    if (!w || !windows->hasAccessBlinded(w) || windows->fieldMode(w) == 2)
        return 0;
    EDC::setStayField(field);
    return 1;
}

// Answers 1 if the value would be legal in that field of any plate in the study. A missing code is
// tested first, so that it is not judged as an ordinary value; it is legal unless the field is
// essential. An empty value is illegal in a required or essential field.
int EdcEC::legal_handler(unsigned plateNumber, int field, const QString &value)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || !study)
        return 0;
    Plate *p = study->getPlate(plateNumber);
    Field *f = p && field >= 0 ? p->getField(unsigned(field)) : nullptr;
    if (!f)
        return 0;
    if (!value.isEmpty() && study->missingMap.isMissingCode(value))
        return f->isEssential() ? 0 : 1;
    if (!value.isEmpty())
        return isLegalFieldValue(study, f, value) ? 1 : 0;
    if (f->isRequired())
        return 0;
    return f->isEssential() ? 0 : 1;
}

// clear 0 marks the field illegal and any other value takes the mark away. Plate-enter and
// field-enter checks are told apart from exit checks for the canvas.
int EdcEC::illegal_handler(int field, int clear)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || !dataWidget || !windows)
        return 0;
    const bool entryCheck = procType == 0 || procType == 1;
    if (windows->ecSetFieldIllegal(dataWidget, field, entryCheck, clear == 0))
        return 1;
    message_handler(errorKind(), tr("Field %1 does not exist on current page.").arg(field + 1));
    return 0;
}

QStringList EdcEC::missing_handler(const QString &value)
{
    if (!isWindowActive() || !study || value.isEmpty())
        return {};
    const QString label = study->missingMap.getLabel(value);
    if (label.isEmpty())
        return {};
    missingPair = { value, label };
    return missingPair;
}

// Call it only after request() has succeeded, since ecRequest is used without a test. The message
// carries the name of the running built-in when there is one.
void EdcEC::tellMisfit()
{
    if (ecRequest->misfit.isEmpty())
        return;
    const QString call = callText();
    message_handler(isBatchWindow() ? 77 : 111,
        call.isEmpty() ? ecRequest->misfit : call + QStringLiteral(": ") + ecRequest->misfit);
}

// Fetches a page's stored line from the server into out and returns 1. out is emptied first, so
// every return of 0 leaves it empty. A line whose first value is "9" is treated as no record.
int EdcEC::getrecord_handler(quint64 id, unsigned visit, unsigned plateNumber, QByteArray &out)
{
    out.clear();
    if (!isWindowActive() || inOpenStudy || !study || plateNumber == 0 || !request())
        return 0;
    if (!ecRequest->isKeyExist(id, plateNumber, visit))
        return 0;
    tellMisfit();
    const QString line = ecRequest->result;
    if (line.isEmpty() || line.section(QLatin1Char('|'), 0, 0) == QLatin1String("9"))
        return 0;
    out = EcQueries::fitted(line.toUtf8());
    return 1;
}

// ---- Assignments

void EdcEC::resolveQueries(FieldWidget *w, int position, const QString &text, int method, bool &ddeSkip)
{
    ddeSkip = false;
    if (pageKind == EC_PAGE_DATA) {
        // In DDE mode a value equal to the record's is no change, so its queries stay open and
        // ddeSkip tells applyValue to count the field as unchanged.
        if (windows->workMode(dataWidget) == 4
            && record->getField(unsigned(position)) == windows->fieldValueToSave(w)) {
            ddeSkip = true;
            return;
        }
        if (hasPageWindow())
            windows->autoResolveQuery(EC_PAGE_DATA, w, text, method);
    } else if (pageKind == EC_PAGE_FAX && hasPageWindow()) {
        windows->autoResolveQuery(EC_PAGE_FAX, w, text, method);
    }
}

// Writes to the log when the editor stored something other than what the check assigned, with both
// values. Dropped decimal places are not reported.
void EdcEC::warnAltered(FieldWidget *w, int position, const QString &assigned, const QString &warning)
{
    if (warning.isEmpty() || warning.contains(tr("decimal places have been dropped")))
        return;
    Field *f = windows->field(w);
    const QString saved = windows->fieldValueToSave(w);
    QString text = tr("* Warning: edit check assignment:\n  ") + tr("Field %1").arg(position + 1) + QLatin1Char(' ')
        + (f ? f->getDecodedShortName() : QString()) + QStringLiteral(": ") + warning + tr("\n  assigned value: ")
        + assigned + tr("\n  modified value: ") + (saved.isEmpty() ? tr("(none)") : saved);
    const int type = windows->fieldType(w);
    // For these types the stored value is a code, so the text it decodes to is added in brackets.
    if (type == 5 || type == 6 || type == 8)
        text += QStringLiteral(" (") + windows->decodeValue(w, saved) + QLatin1Char(')');
    message_handler(111, text);
}

// Puts one assigned field onto the page at once and records the reason for it, where updateEcValue
// sweeps up the assignments that are left after the procedure. It returns 0 in every case, also
// when the field is not on the page or may not be changed.
int EdcEC::field_changed_handler(int n)
{
    if (!isWindowActive() || inOpenStudy || isViewOnly() || !hasLiveRecord() || !windows || !study)
        return 0;
    FieldWidget *w = findFieldWidget(n);
    if (!w)
        return 0;
    const bool key = windows->isKeyField(w);
    if (windows->isViewMode(w) || (key && pageKind != EC_PAGE_FAX))
        return 0;
    const Record work(workLine());
    QString value = work.getField(unsigned(n));
    // Compared with the last line seen and not with the stored record, so that a second assignment
    // to the same field is judged against the first.
    const QString old = prev_rec_str.split(QLatin1Char('|')).value(n);
    const RSN_record *rsn = record->getRSN(unsigned(n), false);
    const bool liveReason = rsn && rsn->status != 4;
    if (value == old)
        return 0;
    const int type = windows->fieldType(w);
    const bool missing = study->missingMap.isMissingCode(value);
    const bool numeric = type == 4 || type == 5 || type == 6 || type == 8 || (type == 1 && windows->isNumberType(w));
    // Numbers are compared by value: going from "5" to "5.0" is no change and gets no reason. A
    // missing code is left out, since it may look like a number.
    if (numeric && !value.isEmpty() && !old.isEmpty() && !missing) {
        bool a = false, b = false;
        const double x = value.toDouble(&a), y = old.toDouble(&b);
        if (a && b && x == y)
            return 0;
    }
    Field *f = windows->field(w);
    windows->setEcAssigning(w, true);
    // With automatic reasons off a field without a reason waits for the sweep.
    if (liveReason || !EDC::isAutoReasonOff()) {
        windows->setEcChanging(w, true);
        bool dde = false;
        // A copy, so that the name stays the same whatever the calls below do to callbuf.
        const QByteArray check = exec_data.callbuf.c_str();
        if (missing) {
            // A key or an essential field cannot be missing, so the assignment is passed over and
            // the editor keeps its value.
            if (!key && !(f && f->isEssential())) {
                windows->setMissingValue(w, value);
                windows->setFieldValue(w, QString());
                resolveQueries(w, n, QStringLiteral("EC set missing"), 4, dde);
                addreason_handler(n, QString(), 1, check.constData());
                windows->initLastValue(w, QString(), value);
            }
        } else {
            FieldData data(EDC_FieldType(type), n, false);
            data.study = study;
            data.plate = plate;
            data.field = f;
            data.record = record;
            EDC_DataCode code;
            value = data.formatValue(value, code);
            // Formatting may turn the assigned text back into the old value, and then no query is
            // resolved and no reason is recorded.
            if (value != old) {
                if (!key) {
                    windows->setMissingValue(w, QString());
                    windows->setFieldValue(w, value);
                    resolveQueries(w, n, QStringLiteral("EC set value"), 3, dde);
                }
                addreason_handler(n, QString(), 1, check.constData());
            }
            windows->initLastValue(w, value, QString());
        }
        windows->setEcChanging(w, false);
    }
    windows->setEcLeaveIllegal(w, false);
    windows->setEcAssigning(w, false);
    // Moves the starting point forward even if the page was not touched, so the same assignment is
    // not examined again.
    prev_rec_str = QString::fromUtf8(exec_data.data ? exec_data.data : "");
    return 0;
}

// Puts one value into its editor. handled says whether the assignment was accepted: it is false
// only for a missing code in a key or essential field. The return value says whether the field
// really changed, which the caller needs for the change record.
bool EdcEC::applyValue(FieldWidget *w, int position, const QString &value, bool &handled)
{
    handled = false;
    Field *f = windows->field(w);
    const bool key = windows->isKeyField(w);
    bool changed = false;
    bool dde = false;
    if (study->missingMap.isMissingCode(value)) {
        if (key || (f && f->isEssential()))
            return false;
        windows->setMissingValue(w, value);
        windows->setFieldValue(w, QString());
        resolveQueries(w, position, QStringLiteral("EC set missing"), 4, dde);
        changed = !dde;
    } else {
        windows->setMissingValue(w, QString());
        const QString warning = windows->setFieldValue(w, value);
        warnAltered(w, position, value, warning);
        changed = windows->isValueChangedByEc(w);
        // On the Data page queries are resolved even when the value stays the same, because the
        // DDE comparison has to be made too; on other pages only a real change resolves them.
        if (pageKind == EC_PAGE_DATA) {
            resolveQueries(w, position, QStringLiteral("EC set value"), 3, dde);
            if (dde)
                changed = false;
        } else if (changed) {
            resolveQueries(w, position, QStringLiteral("EC set value"), 3, dde);
        }
    }
    handled = true;
    return changed;
}

// Sweeps the whole work line onto the page after a procedure. Each editor is compared with its
// value in the line, and only differing ones are set, given a change record with the check's name,
// and evaluated again.
void EdcEC::updateEcValue(const QString &name)
{
    const bool autoOff = EDC::isAutoReasonOff();
    if (!exec_data.changed)
        return;
    // Cleared before any editor is touched, so that a check run set off by the changes below does
    // not sweep the same line a second time.
    exec_data.changed = 0;
    if (!windows || !dataWidget || !study || !hasLiveRecord())
        return;
    const QString check = name.isEmpty() ? callText() : name;
    Record work(workLine());
    const int keys = firstKeys();
    const int n = windows->fieldCount(dataWidget);
    bool anyHandled = false;
    // The second bound guards against a line with fewer values than the page has editors. With
    // keys = 5, editor 2 belongs to value 7.
    for (int j = 0; j < n && j + keys < work.count(); ++j) {
        FieldWidget *w = windows->getFieldWidget(dataWidget, j);
        if (!w)
            continue;
        const int p = j + keys;
        const bool key = windows->isKeyField(w);
        // Key fields can be changed by a check on the fax page only; on the Data page they say
        // which record this is.
        if (windows->isViewMode(w) || (key && pageKind != EC_PAGE_FAX))
            continue;
        const QString value = work.getField(unsigned(p));
        windows->setEcAssigning(w, true);
        if (windows->isValueChangedByEc(w, value)) {
            windows->setEcChanging(w, true);
            bool handled = false;
            const bool changed = applyValue(w, p, value, handled);
            if (handled) {
                windows->setEcChangeValue(w, check, changed, autoOff);
                windows->evaluateField(w, record);
                anyHandled = true;
            }
            windows->setEcChanging(w, false);
            if (handled && key)
                windows->faxKeyChangedByEc(dataWidget, w);
        } else {
            windows->setEcAutoReasonOff(w, autoOff);
        }
        windows->setEcAssigning(w, false);
    }
    // One signal for the whole sweep instead of one for each field.
    if (anyHandled)
        windows->valueChanged(dataWidget, false);
}

// ---- Queries

QC_record *EdcEC::getQcRecord(int field, bool missingPageOnly, int problem) const
{
    return EcQueries::pickQuery(study, record, field, missingPageOnly, problem);
}

// The lines carry each query's own keys.
QString EdcEC::getQcAttrValues(int field, int index) const
{
    return EcQueries::attrValues(study, record, field, index, nullptr);
}

int EdcEC::anyqc_handler(int field, int problem)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || !hasLiveRecord())
        return 0;
    return EcQueries::queryAnswer(getQcRecord(field, false, problem));
}

QByteArray EdcEC::anyqc2_handler(int field)
{
    if (!isWindowActive() || inOpenStudy || !hasLiveRecord())
        return QByteArray("");
    return EcQueries::fitted(getQcAttrValues(field, 0).toUtf8());
}

// The page on screen is answered from its record in memory. Any other page is read from the
// server, and a failure there looks the same as having no query: an empty text.
QByteArray EdcEC::qcinfo_handler(quint64 id, unsigned visit, unsigned plateNumber, int field, int problem)
{
    if (!isWindowActive() || inOpenStudy)
        return QByteArray("");
    if (isCurrentPage(id, visit, plateNumber)) {
        return EcQueries::queryLine(getQcRecord(field, false, problem), record, nullptr);
    }
    QByteArray line;
    getQCrecord_handler(id, visit, plateNumber, unsigned(field), line, false, problem);
    return line.isEmpty() ? QByteArray("") : line;
}

QByteArray EdcEC::qcinfo2_handler(quint64 id, unsigned visit, unsigned plateNumber, int field, int index)
{
    if (!isWindowActive() || inOpenStudy || !study || plateNumber == 0)
        return QByteArray("");
    if (isCurrentPage(id, visit, plateNumber))
        return EcQueries::fitted(getQcAttrValues(field, index).toUtf8());
    if (!request() || !ecRequest->isQcExist(id, plateNumber, visit, field))
        return QByteArray("");
    tellMisfit();
    return EcQueries::fitted(ecRequest->getQcAttrValues(index).toUtf8());
}

// Reads one query of a page from the server. out is emptied first and stays empty when the page,
// the request or the query is not there. On success ecRequest still holds this read, which
// delmpqc_handler uses to name the copy it writes back.
int EdcEC::getQCrecord_handler(quint64 id, unsigned visit, unsigned plateNumber, unsigned field, QByteArray &out,
    bool missingPageOnly, int problem)
{
    out.clear();
    if (!isWindowActive() || inOpenStudy || !study || plateNumber == 0 || !request())
        return 0;
    if (!ecRequest->isQcExist(id, plateNumber, visit, int(field)))
        return 0;
    tellMisfit();
    return EcQueries::takeLine(ecRequest->getQcRecordString(missingPageOnly, problem), out);
}

int EdcEC::anympqc_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    if (!isWindowActive() || inOpenStudy)
        return 0;
    if (isCurrentPage(id, visit, plateNumber)) {
        return EcQueries::hasMissingPageQuery(record) ? 1 : 0;
    }
    QByteArray line;
    // Missing-page queries are looked for on field 6, the field mpqc_handler and delmpqc_handler
    // use for them as well.
    if (!getQCrecord_handler(id, visit, plateNumber, 6, line, true, 0))
        return 0;
    return EcQueries::missingPageCode(line) ? 1 : 0;
}

// Adds a query to a field of the current page. Returns 0 when a rule or a right forbids it and 1
// once the query has been passed on, even if the user then cancels it in the dialog.
int EdcEC::addqc_handler(int field, int problem, const QString &query, int usage, int refax, const QString &note,
    int direct, const char *name)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || isViewOnly() || !study || !hasLiveRecord()
        || !hasPageWindow() || !windows)
        return 0;
    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber(), plateNumber = record->getPlateNumber();
    const int recLevel = record->getLevel();
    // One query per problem code: an earlier one blocks the new one unless its status is 7, the
    // status editqc_handler treats as deletion.
    if (QC_record *q = record->getQC2(unsigned(field), problem); q && q->status != 7)
        return 0;
    // A study without multiple queries allows one per field, so any query blocks a new one here,
    // whether in the record or in its newer copy.
    if (!study->multipleQC) {
        Record *newer = record->getNewRecPtr();
        if ((newer && !newer->getQcList(unsigned(field)).isEmpty()) || !record->getQcList(unsigned(field)).isEmpty())
            return 0;
    }
    FieldWidget *w = findFieldWidget(field);
    if (!w)
        return 0;
    EdcUserPerm *p = perm();
    if (!p)
        return 0;
    const int level = EcQueries::newItemLevel(record, windows->workMode(dataWidget), windows->signLevel(dataWidget));
    bool ask = false;
    // The user's own right comes first and leads to a question, unless direct is 1. The right
    // granted to edit checks adds the query without asking, as the user himself could not have
    // added it. With neither right nothing is added.
    if (p->createQc(id, visit, plateNumber, level))
        ask = direct != 1;
    else if (!p->ecCreateQc(id, visit, plateNumber, level))
        return 0;
    if (!study->qcProbMap.isDefined(problem)) {
        message_handler(113, tr("Invalid problem code '%1' specified in edit check: %2").arg(problem).arg(callText()));
        return 0;
    }
    // A missing-page query makes no sense on a page that has been entered, so its codes need level
    // 0. refax and usage know only the values 1 and 2.
    if ((recLevel != 0 && EcQueries::isMissingPageProblem(problem)) || (refax != 1 && refax != 2)
        || (usage != 1 && usage != 2))
        return 0;
    if (runningQueued())
        ask = false;
    const QString builtin = QString::fromUtf8(name ? name : "");
    if (!ask) {
        windows->ecReplyQuery(pageKind, w, record, problem, query, usage, refax, note, builtin);
        windows->evaluateField(w, record);
        return 1;
    }
    // The query is handed to the user: whether he keeps or cancels it, the
    // check has done its part. Only a kept query changes the field.
    if (windows->ecAddQuery(pageKind, w, record, problem, query, usage, refax, note, builtin))
        windows->evaluateField(w, record);
    return 1;
}

// Changes or deletes a query on a field of the current page. The changes are a list of positions
// and texts that ends at a negative position; 0 is the status and 14 the problem code. All of them
// are tested before anything is changed, so one bad code leaves the query untouched.
int EdcEC::editqc_handler(int field, const qcedit_data *changes, const char *name)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || isViewOnly() || !study || !hasLiveRecord()
        || !hasPageWindow() || !windows)
        return 0;
    // A query in the newer copy of the record goes before the one in the record itself.
    Record *newer = record->getNewRecPtr();
    QC_record *q = newer ? newer->getQC(unsigned(field)) : nullptr;
    if (!q)
        q = record->getQC(unsigned(field));
    if (!q || q->status == 7)
        return 0;
    // A query found only in the newer copy has not been stored yet, so changing it needs the right
    // to create a query and not the right to modify one.
    const bool existing = record->getQC(unsigned(field)) != nullptr;
    const int W = windows->workMode(dataWidget), G = windows->signLevel(dataWidget);
    const int oldLevel = existing ? record->getLevel() : EcQueries::newItemLevel(record, W, G);
    const int newLevel = EcQueries::writeLevel(record, W, G);
    bool deletion = false;
    // The query to delete is the one of the problem code the check names;
    // the field may hold others.
    int named = 0;
    for (const qcedit_data *c = changes; c && c->position >= 0; ++c) {
        const QString value = QString::fromUtf8(c->value ? c->value : "");
        int number = 0;
        const QString bad = EcQueries::badCode(
            study, c->position, value, q->getProblemID(), EcQueries::CodeText::Strict, "EdcEC", number);
        if (!bad.isEmpty()) {
            message_handler(113, bad);
            return 0;
        }
        if (c->position == 0)
            deletion = number == 7;
        else if (c->position == 14)
            named = number;
    }
    FieldWidget *w = findFieldWidget(field);
    EdcUserPerm *p = perm();
    if (!w || !p)
        return 0;
    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber(), plateNumber = record->getPlateNumber();
    bool ask = false;
    if (existing) {
        // As in addqc_handler, the user's own right leads to a question and the edit check's right
        // acts without one; deletion has its own pair of rights.
        if (deletion ? p->deleteQc(id, visit, plateNumber, oldLevel, newLevel)
                     : p->modifyQc(id, visit, plateNumber, oldLevel, newLevel))
            ask = true;
        else if (!(deletion ? p->ecDeleteQc(id, visit, plateNumber, oldLevel, newLevel)
                            : p->ecModifyQc(id, visit, plateNumber, oldLevel, newLevel)))
            return 0;
    } else if (p->createQc(id, visit, plateNumber, newLevel)) {
        ask = true;
    } else if (!p->ecCreateQc(id, visit, plateNumber, newLevel)) {
        return 0;
    }
    if (runningQueued())
        ask = false;
    const QString builtin = QString::fromUtf8(name ? name : "");
    if (deletion) {
        // The code the check names picks the query to delete; without one it is the query found at
        // the top.
        if (!windows->ecDeleteQuery(pageKind, w, named > 0 ? named : q->getProblemID(), record, builtin, ask))
            return 0;
        windows->evaluateField(w, record);
        return 1;
    }
    if (!windows->ecModifyQuery(pageKind, w, record, changes, builtin, ask))
        return 0;
    windows->evaluateField(w, record);
    // The page's change handlers see the query change as the check's.
    windows->setEcChanging(w, true);
    return 1;
}

// Adds a query about a page that is missing. For the page on screen this is an ordinary query on
// field 6. For any other page it is written to the server, after making sure that the patient has
// a site, that the page does not exist and that it has no such query yet.
int EdcEC::mpqc_handler(
    quint64 id, unsigned visit, unsigned plateNumber, const QString &query, int usage, int refax, const QString &note)
{
    if (!isWindowActive() || inOpenStudy || isViewOnly() || !study || !dataWidget || !windows)
        return 0;
    if (isCurrentPage(id, visit, plateNumber))
        return addqc_handler(6, 23, query, usage, refax, note, 0, "vxaddmpqc");
    const unsigned site = study->centers.FindCenter(id);
    EdcUserPerm *p = perm();
    const int level = windows->signLevel(dataWidget);
    if (site == 0 || !p
        || !(p->createQc(id, visit, plateNumber, level) || p->ecCreateQc(id, visit, plateNumber, level)))
        return 0;
    if (!request())
        return 0;
    // A page whose line does not fit is not known to be missing.
    QByteArray existing;
    // A record that can be read shows that the page is there, so it is not missing.
    if (getrecord_handler(id, visit, plateNumber, existing) || !ecRequest->misfit.isEmpty())
        return 0;
    if (anympqc_handler(id, visit, plateNumber))
        return 0;
    // The copy the write names is the read the check decided by, the last
    // of the page: a page another session stores after it differs from it,
    // and the write is refused rather than made from what the check never
    // saw.
    const PageCopy from = ecRequest->copyForWrite(id, plateNumber, visit);
    const QByteArray body
        = EcQueries::newMissingPageBody(study, id, visit, plateNumber, level, usage, refax, query, note, int(site));
    return savedMissingPageQuery("vxaddmpqc", id, visit, plateNumber, body, from);
}

int EdcEC::delmpqc_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    if (!isWindowActive() || inOpenStudy || isViewOnly() || !study)
        return 0;
    if (isCurrentPage(id, visit, plateNumber)) {
        QC_record *q = getQcRecord(6, true, 0);
        if (!q || q->status == 7)
            return 0;
        // Held in a variable because the list below keeps a bare pointer to its characters, which
        // must stay valid until editqc_handler returns.
        const QByteArray code = QByteArray::number(q->getProblemID());
        const qcedit_data changes[] = { { 0, "7" }, { 14, code.constData() }, { -1, nullptr } };
        return editqc_handler(6, changes, "vxdelmapqc");
    }
    if (!request())
        return 0;
    QByteArray line;
    if (!getQCrecord_handler(id, visit, plateNumber, 6, line, true, 0))
        return 0;
    // The write names the read the query it deletes was found by.
    const PageCopy from = ecRequest->copyForWrite(id, plateNumber, visit);
    QC_record q(QString::fromUtf8(line));
    EdcUserPerm *p = perm();
    if (!EcQueries::isMissingPageProblem(q.getProblemID()) || !p
        || !(p->deleteQc(id, visit, plateNumber, q.level, q.level)
            || p->ecDeleteQc(id, visit, plateNumber, q.level, q.level)))
        return 0;
    // The line goes back with site 0.
    const QByteArray body = EcQueries::deletedMissingPageBody(q, study, 0);
    return savedMissingPageQuery("vxdelmpqc", id, visit, plateNumber, body, from);
}

// Writes the prepared query line and returns 1 if the server took it. ecRequest is used without a
// test, so callers must have been through request() and have taken the copy from it.
int EdcEC::savedMissingPageQuery(
    const char *builtin, quint64 id, unsigned visit, unsigned plateNumber, const QByteArray &body, const PageCopy &from)
{
    if (ecRequest->putRecord(id, plateNumber, visit, QString::fromUtf8(body), from))
        return 1;
    // A refused save is never dropped silently: the message log keeps it,
    // with the server's or the connection's why.
    message_handler(isBatchWindow() ? 77 : 111,
        tr("%1: record [%2,%3,%4] was not saved: %5")
            .arg(QLatin1String(builtin))
            .arg(id)
            .arg(visit)
            .arg(plateNumber)
            .arg(ecRequest->message.isEmpty() ? tr("the server did not say why") : ecRequest->message));
    return 0;
}

// ---- Reasons

void EdcEC::autoreason_handler(int value)
{
    if (inOpenStudy || inOpenBinder)
        return;
    // The meaning turns round here: 0 from the check switches automatic reasons off. The setting
    // ends with the procedure, when execProc switches them on again.
    EDC::setAutoReasonOff(value == 0);
}

int EdcEC::getRsnRecordFromDB(quint64 id, unsigned visit, unsigned plateNumber, int field, QByteArray &out)
{
    out.clear();
    if (!isWindowActive() || !study || plateNumber == 0 || !request())
        return 0;
    if (!ecRequest->isRsnExist(id, plateNumber, visit, field))
        return 0;
    tellMisfit();
    return EcQueries::takeLine(ecRequest->result, out);
}

QByteArray EdcEC::getreason_handler(quint64 id, unsigned visit, unsigned plateNumber, int field)
{
    if (!isWindowActive() || inOpenStudy)
        return QByteArray("");
    if (isCurrentPage(id, visit, plateNumber)) {
        return EcQueries::reasonLine(record->getRSN(unsigned(field), false), record);
    }
    QByteArray line;
    getRsnRecordFromDB(id, visit, plateNumber, field, line);
    return line.isEmpty() ? QByteArray("") : line;
}

// Takes the status and code from memory for the page on screen and from the server otherwise, and
// lets EcQueries judge both in the same way.
int EdcEC::anyreason_handler(quint64 id, unsigned visit, unsigned plateNumber, unsigned field)
{
    if (!isWindowActive() || inOpenStudy)
        return 0;
    int status = -1, code = 3;
    if (isCurrentPage(id, visit, plateNumber)) {
        RSN_record *r = record->getRSN(field, false);
        if (!r)
            return 0;
        status = r->status;
        code = r->getStatusCode();
    } else {
        QByteArray line;
        if (!getRsnRecordFromDB(id, visit, plateNumber, int(field), line))
            return 0;
        RSN_record r(QString::fromUtf8(line));
        status = r.status;
        code = r.getStatusCode();
    }
    return EcQueries::reasonAnswer(status, code);
}

// Records a reason for a field's value. flag 0 may lead to a question to the user;
// field_changed_handler passes 1 and the check's name, and is never asked about. Returns the text
// recorded, or an empty text when nothing was.
QByteArray EdcEC::addreason_handler(int field, const QString &text, int flag, const char *checkNameText)
{
    if (!isWindowActive() || inOpenStudy || inOpenBinder || isViewOnly() || !hasLiveRecord() || !study
        || !hasPageWindow() || !windows)
        return QByteArray("");
    const QString checkName = QString::fromUtf8(checkNameText ? checkNameText : "");
    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber(), plateNumber = record->getPlateNumber();
    RSN_record *rsn = record->getRSN(unsigned(field), false);
    const int W = windows->workMode(dataWidget), G = windows->signLevel(dataWidget);
    const int oldLevel = rsn ? record->getLevel() : EcQueries::newItemLevel(record, W, G);
    const int newLevel = EcQueries::writeLevel(record, W, G);
    FieldWidget *w = findFieldWidget(field);
    EdcUserPerm *p = perm();
    if (!w || !p)
        return QByteArray("");
    bool ask = false;
    // With flag 0 a reason the user may write himself is put to him, and the edit check's own
    // right serves only for a new reason. Otherwise either right is enough for a new one, and an
    // existing reason needs the right to modify it.
    if (flag == 0) {
        if (rsn) {
            if (!p->modifyRsn(id, visit, plateNumber, oldLevel, newLevel))
                return QByteArray("");
            ask = true;
        } else if (p->createRsn(id, visit, plateNumber, newLevel)) {
            ask = true;
        } else if (!p->ecCreateRsn(id, visit, plateNumber, newLevel)) {
            return QByteArray("");
        }
    } else if (rsn
            ? !p->modifyRsn(id, visit, plateNumber, oldLevel, newLevel)
            : !(p->ecCreateRsn(id, visit, plateNumber, newLevel) || p->createRsn(id, visit, plateNumber, newLevel))) {
        return QByteArray("");
    }
    if (runningQueued())
        ask = false;
    // Without a dialog, a text or a check's name there is nothing that could be recorded.
    if (!ask && text.isEmpty() && checkName.isEmpty())
        return QByteArray("");
    const bool key = windows->isKeyField(w);
    if (windows->isViewMode(w) || (key && pageKind != EC_PAGE_FAX))
        return QByteArray("");
    // A call with a check name comes from field_changed_handler, which deals with the value
    // itself, so this step is for the others.
    if (checkName.isEmpty()) {
        // The reason explains the value the check set: bring it onto the page first.
        const QString value
            = QString::fromUtf8(exec_data.data ? exec_data.data : "").section(QLatin1Char('|'), field, field);
        if (windows->isValueChangedByEc(w, value)) {
            bool handled = false;
            Field *f = windows->field(w);
            bool changed = false;
            if (study->missingMap.isMissingCode(value)) {
                if (!key && !(f && f->isEssential())) {
                    windows->setMissingValue(w, value);
                    windows->setFieldValue(w, QString());
                    changed = handled = true;
                }
            } else {
                windows->setMissingValue(w, QString());
                warnAltered(w, field, value, windows->setFieldValue(w, value));
                changed = windows->isValueChangedByEc(w);
                handled = true;
            }
            if (handled) {
                windows->setEcChangeValue(w, callText(), changed, false);
                if (key)
                    windows->faxKeyChangedByEc(dataWidget, w);
            }
        }
    }
    // The check's own text is used first; otherwise a name such as AGECHK gives "Set by edit check
    // AGECHK".
    const QString reason = !text.isEmpty()
        ? text
        : (!checkName.isEmpty() ? QStringLiteral("Set by edit check ") + checkName : QString());
    const QString recorded = windows->ecAddReason(pageKind, w, record, reason, ask);
    if (!recorded.isEmpty()) {
        windows->evaluateField(w, record);
    } else {
        // Nothing recorded: the check goes on with the value the page shows.
        Record work(workLine());
        const QString shown = windows->fieldValueToSave(w);
        // Example: the check assigned "7" but the page still shows "5". The value in the work line
        // goes back to "5", so later tests in the same check, and the sweep after it, do not act
        // on a value the page never took.
        if (field < work.count() && work.getField(unsigned(field)) != shown) {
            QStringList parts = QString::fromUtf8(exec_data.data ? exec_data.data : "").split(QLatin1Char('|'));
            parts[field] = shown;
            setWorkRecord(parts.join(QLatin1Char('|')).toUtf8());
        }
    }
    return EcQueries::fitted(recorded.toUtf8());
}

// The entry controller holds the handler and hands it the study and the
// batch list; it sits a floor below the handler, which writes these two
// of its members here.
void EDC::setEcHandler(EdcEC *handler)
{
    // The current study is handed over at once, so a handler attached after a study was opened
    // knows it too. Null detaches the handler.
    edcEc = handler;
    if (edcEc)
        edcEc->setStudy(curr_study);
}

void EDC::setBatchEditList(const QStringList &list)
{
    if (edcEc)
        edcEc->setBatchEditList(list);
}
