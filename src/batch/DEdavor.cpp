/*
 * Runs a batch of edit checks over the server's records. compile() must succeed first: it checks
 * the user's rights and ties the check handler to this object and to a new BatchEdit. runBatch()
 * then has reqKeys() turn the batch's criteria or retrieval file into batchKeys, and takes each
 * key through lock, read, permission test, checks and trigger queue, logging what becomes of it.
 * Failures travel as text in errMesg. In stand-alone mode the object owns the batch list, the log
 * and the handler; otherwise it only borrows them. An optional trace is settled between runs.
 */
#include "batch/DEdavor.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "login/EdcUserPerm.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/ClientModes.h"
#include "util/TraceFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

DEdavor::DEdavor(bool alone, QObject *parent)
    : DBconn(parent)
    , standalone(alone)
{
    doHeartbeat = false;
    // Only the stand-alone mode makes a list of its own; otherwise the caller of runBatch() hands
    // one in.
    if (standalone)
        batchList = new BatchList;
}

DEdavor::~DEdavor()
{
    // The pages still queued give their locks back while the connection is
    // whole.
    if (edit)
        edit->batchTrigger()->clear();
    closeTrace();
    delete record;
    record = nullptr;
    // The handler can outlive this object when it is borrowed, so the pointers it holds to this
    // object, the edit, the log and the trace stream are taken out first.
    if (handler) {
        handler->setDEdavor(nullptr);
        handler->setBatchEdit(nullptr);
        handler->setBatchLog(nullptr);
        handler->setTrace(0, nullptr);
    }
    if (standalone) {
        delete batchList;
        delete batchLog.data();
        // The globals are cleared before the handler they point to is deleted, or later code would
        // reach a dead object through them.
        if (handler && handler == batch_handler) {
            batch_handler = nullptr;
            BATCH::setBatchHandler(nullptr);
        }
        delete handler;
    }
    handler = nullptr;
}

bool DEdavor::fromStudy(Study *s)
{
    if (!DBconn::fromStudy(s))
        return false;
    // Nothing is compiled for a borrowed study: compile(false) takes the handler already
    // registered with BATCH and fails where there is none.
    return compile(false);
}

bool DEdavor::compile(bool compileProgram)
{
    if (!study) {
        errMesg = tr("Study has not yet open.");
        return false;
    }
    EdcUserPerm *perm = study->getUserPerm();
    // Either right is enough, the batch edit-check tool or the batch tab; a user without both is
    // refused.
    if (!perm || (!perm->hasToolPerm(EDC_TOOL_BATCH_EC) && !perm->batchTab())) {
        errMesg = tr("You do not have permission to run this program.");
        return false;
    }
    if (study->studyReadOnly || perm->isDBReadOnly()) {
        errMesg = tr("Study '%1' is in Read-Only mode.").arg(study->getNumber());
        return false;
    }
    if (study->editChecks.isEmpty()) {
        errMesg = tr("Study without edit check defined.");
        return false;
    }
    if (compileProgram) {
        buildECschema(study);
        QByteArray program = study->editChecks;
        compile_edcec(program, this);
    }
    handler = BATCH::getBatchHandler();
    if (!handler) {
        errMesg = tr("Study without edit check defined.");
        return false;
    }
    // A handler that exists may still carry errors from its program, and such a program is not
    // run.
    if (handler->getErrorCount() > 0) {
        errMesg = handler->getErrorString();
        return false;
    }
    if (standalone && batchList) {
        batchList->setWriteLevels(perm->signOffLevels());
        batchList->batchDir = study->studyDir + QStringLiteral("/batch/");
        batchList->drfDir = study->studyDir + QStringLiteral("/drf/");
    }
    // A repeated compile() replaces the edit object, so the handler must be given the new one. In
    // stand-alone mode setTrace() does not tell the handler of a trace; one set earlier reaches it
    // here.
    delete edit;
    edit = new BatchEdit(this);
    handler->setDEdavor(this);
    handler->setBatchEdit(edit);
    handler->setTrace(traceLevel, traceStream.get());
    return true;
}

// ---- record keys -------------------------------------------------------------------

int DEdavor::reqKeys(BatchCriteria *criteria)
{
    // Fills batchKeys from the server and returns 0, or -1 where the criteria are missing, the
    // retrieval file cannot be used or the request fails. A request that matches nothing (404) is
    // such a failure too.
    VXdateTime dates;
    dates.setStartYear(study ? study->getStartYear() : 0);
    setDrfKeys(nullptr);
    if (!criteria)
        return -1;
    QString pids, visits, plates, levels, statuses, creates, modifies;
    QStringList drfKeys;
    // Stands in for the word "today" in the date criteria: on 5 March 2024 it becomes "24/03/05".
    // An empty range stays empty.
    const QString today = QDate::currentDate().toString(QStringLiteral("yy/MM/dd"));
    if (criteria->useCriteria) {
        pids = criteria->patients;
        plates = criteria->plates;
        visits = criteria->visits;
        levels = criteria->levels;
        statuses = criteria->statuses;
        const auto range = [&](const QString &text) {
            if (text.isEmpty())
                return text;
            QString out;
            dates.isValidRange(QString(text).replace(QLatin1String("today"), today), out, QStringLiteral("YY/MM/DD"));
            return out;
        };
        creates = range(criteria->creates);
        modifies = range(criteria->modifies);
        // The request takes status codes, so the words are replaced in place: "final,pending"
        // becomes "1,3".
        if (!statuses.isEmpty()) {
            statuses.replace(QLatin1String("final"), QLatin1String("1"));
            statuses.replace(QLatin1String("pending"), QLatin1String("3"));
            statuses.replace(QLatin1String("incomplete"), QLatin1String("2"));
        }
    } else {
        QByteArray bytes;
        if (criteria->idrfOnServer()) {
            // A file on the study server is read from the copy the server
            // gave for this run, once, and never from a local file of its
            // name.
            const bool ready = criteria->serverIdrf.ready && criteria->loadTmpIdrf(bytes);
            // The copy is used up and removed before the result is tested, so a failed read does
            // not leave it for a later run.
            criteria->serverIdrf.ready = false;
            criteria->remTmpIdrf();
            if (!ready)
                return -1;
        } else {
            QFile file(criteria->idrf);
            if (!file.open(QIODevice::ReadOnly))
                return -1;
            bytes = file.readAll();
        }
        if (!readDrfKeys(bytes, drfKeys, pids, visits, plates))
            return -1;
        // The request carries patients, visits and plates as three separate lists, which can also
        // match combinations the file does not name. The filter holds the answer to the file's own
        // keys.
        setDrfKeys(&drfKeys);
    }
    // A retrieval file that named no key selects nothing; field criteria
    // that name no patient, visit or plate select every record that carries
    // one of the batch's checks.
    const auto open = [](const QString &t) { return t.isEmpty() || t.contains(QLatin1Char('*')); };
    // A part is open when it is empty or contains '*'. With "*", "" and "*" the file is refused;
    // with plate "5" in place of the last one it goes on.
    if (!criteria->useCriteria && open(pids) && open(visits) && open(plates)) {
        setDrfKeys(nullptr);
        return -1;
    }
    // No status given means final, incomplete and pending alike, the same three that runBatch()
    // accepts when it reads a record.
    if (statuses.isEmpty())
        statuses = QStringLiteral("1,2,3");
    const bool ok
        = reqKeysByBatch(pids, visits, plates, levels, statuses, creates, modifies, criteria->edits, QString());
    // drfKeys is a local list, so the filter is switched off before it goes out of scope, whether
    // or not the request succeeded.
    setDrfKeys(nullptr);
    return ok ? 0 : -1;
}

// ---- one batch ---------------------------------------------------------------------

void DEdavor::logError(const QString &text)
{
    logCmdMsg("Error: %s\n", qPrintable(text));
}

// Keeps the text in unwritten and logs it, but leaves errMesg alone, so a log or trace that could
// not be written does not hide the run's own message.
void DEdavor::noteUnwritten(const QString &text)
{
    unwritten << text;
    logError(text);
}

void DEdavor::endLog(BatchLog *log)
{
    if (!log->logEnd())
        noteUnwritten(log->errorText);
}

int DEdavor::runBatch(Batch *b, BatchList *model, BatchLog *log, bool makeTaskKeys)
{
    // Points the run at the caller's list and log. The task key choice must reach edit before the
    // run starts.
    batchList = model;
    batchLog = log;
    if (edit)
        edit->setMakeTaskKey(makeTaskKeys);
    return runBatch(b);
}

// Returns the number of records whose checks ran through, 0 for no batch or no keys, and -1 where
// the run could not start. A run cut short by a lost connection still returns its count; stopped
// and errMesg tell the difference.
int DEdavor::runBatch(Batch *b)
{
    canceled = false;
    stopped = false;
    if (standalone) {
        // The stand-alone log belongs to one run: it stays readable after that run and goes when
        // the next one starts.
        delete batchLog.data();
        batchLog = nullptr;
    }
    batch = b;
    if (!b)
        return 0;
    if (!handler || !edit) {
        // A text left by a failed compile() says more than the general one, so it is kept.
        if (errMesg.isEmpty())
            errMesg = tr("Study without edit check defined.");
        logError(errMesg);
        return -1;
    }
    if (standalone) {
        batchLog = new BatchLog;
        batchLog->setQcProbMap(&study->qcProbMap);
    }
    BatchLog *log = batchLog;
    if (!log) {
        errMesg = tr("Unable to write the batch log.");
        logError(errMesg);
        return -1;
    }
    log->setBatch(b);
    if (batchList) {
        const QString ctl = batchList->getCtlFileName();
        // A control file name that starts with "VX:" is placed in the study's batch folder, any
        // other in the list's control folder.
        const QString folder = ctl.startsWith(QLatin1String("VX:")) ? batchList->batchDir : batchList->ctlDir;
        log->setInput(folder, ctl);
    }
    // A run over a server log's history, or over a retrieval file on the
    // study server, starts only over the copy fetched for it, and uses that
    // copy up.
    const QString refused = b->runRefusal();
    if (!refused.isEmpty()) {
        errMesg = refused;
        logError(errMesg);
        return -1;
    }
    if (BatchActionLog *kept = b->action ? b->action->log : nullptr)
        kept->serverCopy.ready = false;
    // From here on each return must take the log back from the handler, which would otherwise keep
    // a pointer to a log that can be deleted before the next run.
    handler->setBatchLog(log);
    const QString user = getDB() ? getDB()->userName : QString();
    if (!log->logStart(int(study ? study->getNumber() : 0), user, QString())) {
        errMesg = log->errorText;
        logError(errMesg);
        handler->setBatchLog(nullptr);
        return -1;
    }
    BatchCriteria *criteria = b->criteria;
    // The log has been started, so it is summed up and closed even though no record was read.
    // errMesg still holds the request's reason, which the criteria message takes in; a retrieval
    // file's message names the file instead.
    if (reqKeys(criteria) != 0) {
        log->logSummary();
        endLog(log);
        if (criteria && !criteria->useCriteria)
            errMesg = tr("Unable to retrieve records by DRF '%1'.").arg(criteria->idrf);
        else
            errMesg = tr("Unable to retrieve records: %1.").arg(errMesg);
        logError(errMesg);
        if (!standalone)
            emit BatchKeyCount(-1);
        handler->setBatchLog(nullptr);
        return -1;
    }
    // A reference to the member, not a copy: the sort reorders batchKeys itself, and the clear()
    // at the end empties it.
    RecKeyList &keys = batchKeys;
    if (criteria)
        keys.sort(criteria->sort);
    log->nrOk += int(keys.size());
    // Reached when the request succeeded but left no key. This is a run with nothing to do, not a
    // failure, so it returns 0.
    if (keys.isEmpty()) {
        log->logSummary();
        endLog(log);
        if (!standalone)
            emit BatchKeyCount(0);
        handler->setBatchLog(nullptr);
        return 0;
    }
    if (!standalone)
        emit BatchKeyCount(int(keys.size()));

    // An action with a level other than 0 makes this a validation run at that level for all its
    // records. Otherwise it is an edit run, and the 1 set here gives way to each record's own
    // level in the loop.
    BatchActionApply *apply = b->action ? b->action->apply : nullptr;
    if (apply && apply->level != 0) {
        workMode = EDC_WORK_VALIDATE;
        signLevel = apply->level;
    } else {
        workMode = EDC_WORK_EDIT;
        signLevel = 1;
    }
    BatchControl *control = batchList ? batchList->control : nullptr;
    edit->setBatchApply(apply ? apply->which : 0);
    edit->setBatchMovetoMax(control ? control->moveTo : 20);
    edit->setBatchRsn(control ? control->reason : QString());
    edit->setBatchLog(log);
    edit->beginRun();
    edit->setSignLevel(signLevel);
    edit->setWorkMode(EDC_Work(workMode));
    handler->setBatchEditList(criteria ? criteria->edits : QStringList());

    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // The progress text is made only for a window that shows it.
    const bool showsProgress = isSignalConnected(QMetaMethod::fromSignal(&DEdavor::BatchProgress));
    int count = 0;
    // The key in hand when the connection was found lost, and why.
    int stopAt = -1;
    QString stopText;
    for (int i = 0; i < keys.size(); ++i) {
        const RecKey key = keys.at(i);
        const quint64 id = quint64(key.id);
        const uint visit = uint(key.visit);
        const uint plate = uint(key.plate);
        // Looked at only between records: the one in hand is finished with its trigger queue, and
        // the log names the first key that was not taken up.
        if (canceled) {
            log->logBadRecord(key.id, key.visit, key.plate,
                tr("Warning: batch process was terminated by user action starting from this record."));
            break;
        }
        if (!standalone && showsProgress)
            emit BatchProgress(tr("Processing record [%1, %2, %3]...").arg(id).arg(visit).arg(plate));
        // Dropped before the lock is asked for, so that a key skipped below does not leave the
        // previous key's record in the member.
        delete record;
        record = nullptr;
        // Held for this record alone: every way out of it lets it go.
        LockHandle held = takeLock(id, visit, plate);
        if (!held) {
            // A lock refused because the link went down with it is no
            // record held elsewhere: without a connection no later record
            // can be taken up either.
            if (!isOpen() || errMesg == tr("Not connected")) {
                stopAt = i;
                stopText = errMesg;
                break;
            }
            log->logBadRecord(key.id, key.visit, key.plate, tr("This record is locked by another user."));
            continue;
        }
        record = reqGetRecord(id, visit, plate, false);
        // No record and no connection ends the run, while no record on a live connection only
        // skips this key in the next test.
        if (!record && !isOpen()) {
            stopAt = i;
            stopText = errMesg;
            break;
        }
        if (!record || !(record->isFinal() || record->isPending() || record->isIncomplete())) {
            log->logBadRecord(key.id, key.visit, key.plate, tr("This record does not exist or no permission."));
            continue;
        }
        // The checks get no page whose line does not fit its plate: its
        // fields' numbers do not tell what they hold.
        if (!record->fitsItsPlate()) {
            log->logBadRecord(key.id, key.visit, key.plate,
                tr("The server's line of this record does not fit the plate's definition: it was not processed."));
            continue;
        }
        int level = signLevel;
        if (workMode == EDC_WORK_EDIT && perm) {
            const QList<int> levels = perm->getSignLevels(id, visit, plate);
            // The first of the user's first two levels that is not 0 is taken: 0 and 3 give 3, 2
            // and 3 give 2. An empty list gives 0, since value() returns 0 past the end.
            level = levels.value(0) != 0 ? levels.value(0) : levels.value(1);
            edit->setSignLevel(level);
        }
        bool byUser = false;
        bool byEc = false;
        // Without a permission object no record is editable. The two flags are filled by the call
        // and not used further here.
        if (!perm || !perm->isRecEditable(record, EDC_Work(workMode), level, byUser, byEc)) {
            log->logBadRecord(key.id, key.visit, key.plate, tr("No permission to modify this record."));
            continue;
        }
        log->logRecordStart(record);
        const bool processed = edit->execRecord(record);
        // errMesg is read only after a failure; on success it may still hold a text from an
        // earlier request.
        QString outcome = processed ? QString() : errMesg;
        log->logRecordEnd(outcome);
        // The record is written: its lock goes before the pages its checks
        // queued are run.
        held.release();
        // The queue is run after a failed record too, and is told of the failure. Its own error
        // replaces outcome after the record's log line is written, so it bears only on the test
        // for a lost connection below.
        if (!edit->runTriggerQueue(processed))
            outcome = errMesg;
        if (processed)
            ++count;
        // A link that went down while the record was processed ends the run
        // after it, whatever text the failed request left.
        if (outcome == tr("Not connected") || !isOpen()) {
            stopAt = i;
            stopText = outcome.isEmpty() ? errMesg : outcome;
            break;
        }
    }
    // If the link goes down in the trigger queue of the third key after three good records, the
    // log names the third and 3 is returned. If it is lost while that key's lock is taken, the log
    // names the same key but the count is 2.
    if (stopAt >= 0) {
        // The log and the run's message say where the run stopped.
        const RecKey &key = keys.at(stopAt);
        if (stopText.isEmpty())
            stopText = tr("Not connected");
        log->logBadRecord(
            key.id, key.visit, key.plate, tr("Error: batch process was stopped at this record: %1").arg(stopText));
        errMesg = tr("Batch process was stopped at record [%1, %2, %3]: %4")
                      .arg(key.id)
                      .arg(key.visit)
                      .arg(key.plate)
                      .arg(stopText);
        stopped = true;
        logError(errMesg);
    }
    log->logSummary();
    endLog(log);
    handler->setBatchLog(nullptr);
    // Emptied only now, because the stop message above still looks up its key in the list.
    batchKeys.clear();
    batchPids.clear();
    return count;
}

// ---- trace -------------------------------------------------------------------------

bool DEdavor::setTrace(int level, const QString &fileName, bool overwrite)
{
    // Ends a trace that is still open, writing it out and closing it, before its name and level
    // are replaced.
    settleTrace(true);
    traceLevel = level;
    traceName = fileName;
    if (level > 0 && !fileName.isEmpty()) {
        auto file = std::make_unique<TraceFile>(fileName);
        // A file that cannot be started leaves no stream, so the level falls back to 0 and the
        // result is false, with the reason in errMesg. Level 0 or an empty name also gives false,
        // but without a message.
        if (!file->start(overwrite)) {
            errMesg = tr("Unable to write to trace file '%1'.").arg(fileName) + QLatin1Char('\n') + file->errorString();
        } else {
            // The stream keeps a plain pointer to the file, so the file must be in its member
            // first and live as long as the stream.
            traceFile = std::move(file);
            traceStream = std::make_unique<QTextStream>(traceFile.get());
            traceStream->setEncoding(QStringConverter::Utf8);
        }
    }
    if (!traceStream)
        traceLevel = 0;
    if (!standalone && handler)
        handler->setTrace(traceLevel, traceStream.get());
    return traceLevel > 0;
}

// The trace is written whole or not at all, at the end of each run and when
// it closes: a disk that refuses it keeps the file as the last run left it,
// and says why once.
void DEdavor::settleTrace(bool end)
{
    if (!traceFile)
        return;
    // The stream buffers its text, so it is flushed before the file is settled; otherwise the tail
    // of the run would be missing.
    traceStream->flush();
    if (end)
        traceFile->end();
    else
        traceFile->settle();
    if (traceFile->failureToTell())
        noteUnwritten(
            tr("Unable to write to trace file '%1'.").arg(traceName) + QLatin1Char('\n') + traceFile->errorString());
    if (end) {
        // The stream goes before the file, because its destructor may still write to the device.
        traceStream.reset();
        traceFile.reset();
    }
}

void DEdavor::closeTrace()
{
    // The handler loses its pointer to the stream before settleTrace() destroys it.
    if (handler)
        handler->setTrace(0, nullptr);
    // Taken before settleTrace(true), which resets traceFile. It lets the stand-alone mode remove
    // a trace file that ended up empty without touching one when no trace was on.
    const bool wasOn = traceLevel > 0 && traceFile;
    settleTrace(true);
    if (standalone && wasOn) {
        QFileInfo info(traceName);
        if (info.exists() && info.size() == 0)
            QFile::remove(traceName);
    }
}

void DEdavor::beginTrace()
{
    if (handler)
        handler->beginTrace();
}

void DEdavor::endTrace()
{
    // The handler ends its part first, so that what it still writes goes into this run's trace.
    // The file stays open for the next run.
    if (handler)
        handler->endTrace();
    settleTrace(false);
}
