// The batch runner's exchanges with the study server beyond records and
// keys (server edit checks, batch files, the HTML form of a run log), their
// replies, and the unattended mode that runs a whole control file without a
// window.

#include "batch/DEdavor.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/SearchTerms.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool DEdavor::doHeartbeat = false;

namespace {

// Marks a name as living on the study server: loadCtl cuts it off a control file name, and
// runBatchList compares it with an output retrieval file's folder.
const QString serverPrefix = QStringLiteral("VX:");

// A name the server is asked for is a plain file name in its folder.
bool plainName(const QString &name)
{
    // The backslash is refused as well as the slash, and two dots are refused anywhere, so "a..b"
    // fails just as "../b" does.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return false;
    // Control characters such as tab or newline are refused too.
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

// Splits a reply into lines without their line ends. Blank lines in the middle are kept, so
// "a\r\n\r\nb" gives "a", "" and "b"; callers that don't want them must skip them.
QStringList utf8Lines(const QByteArray &body)
{
    QStringList lines;
    QByteArray bytes = body;
    QTextStream in(&bytes, QIODevice::ReadOnly);
    // UTF-8 whatever the first bytes look like: a reply is never UTF-16.
    in.setEncoding(QStringConverter::Utf8);
    in.setAutoDetectUnicode(false);
    QString line;
    while (in.readLineInto(&line))
        lines.append(line);
    return lines;
}

// Slashes are not in this set because control and output names may be full paths; names meant for
// the server go through plainName as well.
bool illegalCharacters(const QString &name)
{
    static const QString illegal = QStringLiteral("&<>\"*?%|#");
    for (const QChar c : name)
        if (illegal.contains(c))
            return true;
    return false;
}

} // namespace

// ---- requests ----------------------------------------------------------------------

QString DEdavor::reqRunEditCheck(const QString &name, const QString &parameter)
{
    if (!connectedToStudy())
        return QString();
    // Emptied first, so a failed check returns an empty string and not the answer to an earlier
    // one. event() fills it while request() runs.
    replyText.clear();
    request([&](DB *d) { return d->runEditCheck(this, name, parameter, false); });
    return replyText;
}

// The common path of the requests that name a file. It returns true only for status 200; otherwise
// fileStatus and errMesg are what a caller has to tell the cases apart.
bool DEdavor::fileRequest(const QString &name, const std::function<quint16(DB *)> &send)
{
    // Set before the name check, so a refused name leaves -1 and cannot be mistaken for the status
    // of an earlier request.
    fileStatus = -1;
    if (!plainName(name)) {
        errMesg = tr("Invalid file name '%1'.").arg(name);
        return false;
    }
    fileStatus = request(send);
    return fileStatus == 200;
}

bool DEdavor::reqGetServerBatchLogList()
{
    // A failed request leaves an empty list, not the one from last time.
    serverLogs.clear();
    // Both list replies arrive with the same content type, so this flag is how event() knows which
    // list to fill. It must be set before the request goes out.
    listingLogs = true;
    const bool ok = request([&](DB *d) { return d->getBatchFileList(this); }) == 200;
    // The list builder lowers the flag on success only; after a failed reply it would stay up and
    // the next list reply could be taken for this one.
    listingLogs = false;
    return ok;
}

bool DEdavor::reqGetServerDrfList()
{
    serverDrfs.clear();
    listingDrfs = true;
    const bool ok = request([&](DB *d) { return d->getDrfFileList(this); }) == 200;
    listingDrfs = false;
    return ok;
}

bool DEdavor::reqPutBatchLogFile(const QString &name, const QByteArray &bytes)
{
    return fileRequest(name, [&](DB *d) { return d->putBatchLogFile(this, name, bytes); });
}

bool DEdavor::reqPutOdrf(const QString &name, const QByteArray &bytes)
{
    return fileRequest(name, [&](DB *d) { return d->putDrfFile(this, name, bytes); });
}

bool DEdavor::reqGetBatchLogFile(const QString &name)
{
    // A fetch that is refused here or by the server must not leave the previous file's bytes for
    // the caller to read.
    fileBuf.clear();
    return fileRequest(name, [&](DB *d) { return d->getBatchLogFile(this, name); });
}

bool DEdavor::reqGetBatchCtlFile(const QString &name)
{
    fileBuf.clear();
    return fileRequest(name, [&](DB *d) { return d->getBatchCtlFile(this, name); });
}

bool DEdavor::reqGetDrf(const QString &name)
{
    fileBuf.clear();
    return fileRequest(name, [&](DB *d) { return d->getDrfFile(this, name); });
}

bool DEdavor::reqGetBatchHtml(const QByteArray &xml)
{
    // The stylesheet is one of the server's, named without a folder.
    if (!xslName.isEmpty() && !plainName(xslName)) {
        errMesg = tr("Invalid stylesheet name '%1'.").arg(xslName);
        return false;
    }
    // qCompress puts the uncompressed length in four bytes ahead of the zlib data, so the receiver
    // has to expect that form.
    const QByteArray body = qCompress(xml);
    // Raised just for the length of this request, so that event() refreshes the heartbeat for this
    // reply and not for others.
    doHeartbeat = true;
    const bool ok = request([&](DB *d) { return d->getBatchHtml(this, body, true, xslName); }) == 200;
    doHeartbeat = false;
    return ok;
}

// ---- replies -----------------------------------------------------------------------

QStringList DEdavor::serverLogNames(const QByteArray &body)
{
    // Takes the third field of the lines that start with "L|": "L|a.ctl|a.log|x" gives "a.log".
    // Other lines are passed over.
    QStringList names;
    for (const QString &l : utf8Lines(body)) {
        const QString line = l.trimmed();
        if (line.startsWith(QLatin1String("L|")))
            names.append(line.section(QLatin1Char('|'), 2, 2));
    }
    return names;
}

QStringList DEdavor::serverDrfNames(const QByteArray &body)
{
    // The name is the text before the first bar, or the whole line when there is none: "p1.drf|x"
    // and "p1.drf" both give "p1.drf". Blank lines add nothing.
    QStringList names;
    for (const QString &line : utf8Lines(body)) {
        const QString name = line.section(QLatin1Char('|'), 0, 0);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void DEdavor::buildServerLogList(const QByteArray &body)
{
    listingLogs = false;
    serverLogs = serverLogNames(body);
}

void DEdavor::buildServerDrfList(const QByteArray &body)
{
    listingDrfs = false;
    serverDrfs = serverDrfNames(body);
}

bool DEdavor::event(QEvent *e)
{
    // Server replies arrive as DBEvent objects. The types handled below store their result in a
    // member and then emit RequestProcessed with the status; other events and content types go to
    // DBconn. This test is also what permits the static_cast.
    if (e->type() != DBEvent::EventType)
        return DBconn::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const QString &type = ev->contentType;
    const int status = ev->status;
    if (type == QLatin1String("vessaro/getbatchhtml")) {
        if (status == 200) {
            if (doHeartbeat && db && isOpen())
                db->do_heartbeat();
            // xml2html points logAction at the log that asked. Without one, the page goes to the
            // log of the current batch, which is then remembered; with neither, the page is
            // dropped.
            BatchActionLog *log = logAction;
            if (!log && batch && batch->action)
                log = logAction = batch->action->log;
            if (log) {
                QByteArray html;
                // The status passed on stays 200 even if the body can't be read, so xml2html looks
                // at the text it got and does not go by the status alone.
                if (!ev->uncompressedBody(html))
                    errMesg = tr("The HTML log could not be read.");
                log->htmlText = QString::fromUtf8(html);
            }
        } else {
            errMesg = ev->message;
        }
    } else if (type == QLatin1String("vessaro/enumerate")) {
        if (status == 200) {
            if (listingDrfs)
                buildServerDrfList(ev->bodyBytes());
            else if (listingLogs)
                buildServerLogList(ev->bodyBytes());
        } else {
            errMesg = ev->message;
        }
    } else if (type == QLatin1String("vessaro/getfile")) {
        if (status == 200) {
            // A body that does not uncompress is a failed fetch, not an
            // empty file.
            if (!ev->uncompressedBody(fileBuf)) {
                errMesg = tr("The file could not be read.");
                // Reports 500 in place of the server's 200 and returns at once, so the request
                // does not also count as answered with success.
                emit RequestProcessed(500);
                return true;
            }
        } else {
            errMesg = ev->message;
        }
    } else if (type == QLatin1String("vessaro/putfile")) {
        if (status != 200)
            errMesg = ev->message;
    } else if (type == QLatin1String("vessaro/runeditcheck")) {
        // Rejoining the lines turns CR LF into a plain newline and drops the one at the end.
        if (status == 200)
            replyText = utf8Lines(ev->bodyBytes()).join(QLatin1Char('\n'));
        else
            errMesg = ev->message;
    } else {
        return DBconn::event(e);
    }
    emit RequestProcessed(status);
    return true;
}

// ---- logs and retrieval files --------------------------------------------------------

bool DEdavor::xml2html(BatchActionLog *log)
{
    // Leaves the page in log->htmlText and returns true. On failure that text holds the reason
    // instead, so a caller that saves it still gets a file that says what went wrong.
    if (!log)
        return false;
    BatchActionLog *before = logAction;
    // The reply handler writes to logAction, so it is switched to this log for the request and put
    // back afterwards; runBatchList has its own batch's log there.
    logAction = log;
    // An old page left here would pass for the new answer if the request failed.
    log->htmlText.clear();
    const bool ok = reqGetBatchHtml(log->logText.toUtf8());
    logAction = before;
    if (ok && !log->htmlText.isEmpty()) {
        // The comparison is on case and on the very first characters: "<pre>" passes through "<p",
        // while leading blanks or "<?xml" make the text count as a message.
        static const char *const starts[] = { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P" };
        for (const char *s : starts) {
            if (log->htmlText.startsWith(QLatin1String(s))) {
                log->styleSheet = xslName;
                return true;
            }
        }
        // Anything else is the server's word on why it made no HTML.
        errMesg = log->htmlText;
        logCmdMsg("%s\n", qPrintable(errMesg));
    } else {
        // The reason is looked for in order: text already received, then errMesg, then a general
        // sentence, so the text is not left empty.
        if (log->htmlText.isEmpty())
            log->htmlText = errMesg;
        if (log->htmlText.isEmpty())
            log->htmlText = tr("Error: XML to HTML transformation request failed.");
        logCmdMsg("%s\n", qPrintable(log->htmlText));
    }
    // styleSheet names a stylesheet only while htmlText is a page made with it.
    log->styleSheet.clear();
    return false;
}

bool DEdavor::loadIdrf(BatchCriteria *criteria)
{
    // False also means there was nothing to fetch, so the result alone does not show an error.
    // runBatchList ignores it and asks runRefusal() afterwards.
    if (!criteria || !criteria->idrfOnServer())
        return false;
    const bool fetched = reqGetDrf(criteria->idrf);
    // Called after a failure too, so the criteria learn the status and the cause. A name refused
    // before sending arrives here as -1.
    criteria->takeServerIdrf(fetched ? 200 : fileStatus, fileBuf, errMesg);
    return criteria->serverIdrf.ready;
}

bool DEdavor::loadBatchActionLog(BatchActionLog *log)
{
    if (!log || !log->historyOnServer())
        return false;
    // Works like loadIdrf, for the earlier log a batch action continues from; the log object is
    // told of a failed fetch as well.
    const bool fetched = reqGetBatchLogFile(log->shortName);
    log->takeServerCopy(fetched ? 200 : fileStatus, fileBuf, errMesg);
    return fetched && log->serverCopy.ready;
}

// ---- the unattended mode -----------------------------------------------------------

bool DEdavor::setBatchOpt(
    const QString &controlFile, const QString &batchNames, const QString &stylesheet, const QString &output)
{
    // Checks and stores the options only; nothing is loaded until runBatchList, which reads these
    // members and so must be called after this.
    ctlFile = controlFile;
    xslName = stylesheet.isEmpty() ? QStringLiteral("batchlog.xsl") : stylesheet;
    outPath = output;
    outDir.clear();
    htmlOutput = !output.isEmpty();
    runNames.clear();
    // Names are separated by blanks and runs of blanks count as one: "A  B" gives "A" and "B". An
    // empty list is handed on as it is.
    for (const QString &n : batchNames.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            runNames.append(n.trimmed());
    for (const QString &name : { ctlFile, xslName, outPath }) {
        if (illegalCharacters(name)) {
            errMesg = tr("File name '%1' contains illegal characters.").arg(name);
            logError(errMesg);
            return false;
        }
    }
    if (!plainName(xslName)) {
        errMesg = tr("Invalid stylesheet name '%1'.").arg(xslName);
        logError(errMesg);
        return false;
    }
    // Without an output name htmlOutput is false and no HTML is made.
    if (outPath.isEmpty())
        return true;
    if (QFileInfo(outPath).isDir()) {
        // A folder moves to outDir and outPath is emptied, because runBatchList takes a filled
        // outPath as the file to write the page to. The folder reaches the batch list through
        // loadCtl.
        outDir = outPath;
        outPath.clear();
        return true;
    }
    QString why;
    // Tested now, so that a bad path is reported before a batch has changed records.
    if (!isFileWritable(outPath, why, true)) {
        errMesg = tr("Unable to write to file '%1'.").arg(outPath);
        logError(errMesg);
        return false;
    }
    return true;
}

bool DEdavor::loadCtl(const QString &controlFile, const QStringList &names, const QString &outputDir)
{
    // Decides where the control file comes from: "VX:a.ctl" and "a.ctl" are both fetched from the
    // server, while "/x/a.ctl" is read from the local disk.
    QString name = controlFile;
    if (name.startsWith(serverPrefix))
        name = name.mid(serverPrefix.size());
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
    if (hasFolder)
        return load(name, names, outputDir, true);
    if (!reqGetBatchCtlFile(name)) {
        errMesg = tr("Unable to loading '%1' from study server.").arg(name);
        logError(errMesg);
        return false;
    }
    // A fetch can succeed and still bring no bytes; that counts as a failure, since there would be
    // no batches to read.
    if (fileBuf.isEmpty()) {
        errMesg = tr("Unable to load '%1' from study server.").arg(name);
        logError(errMesg);
        return false;
    }
    // The server's copy is read with check off, a file from disk with check on.
    return load(name, fileBuf, names, outputDir, false);
}

bool DEdavor::load(const QString &controlFile, const QStringList &names, const QString &outputDir, bool check)
{
    QFile f(controlFile);
    if (!f.open(QIODevice::ReadOnly)) {
        errMesg = tr("Unable to open '%1'").arg(controlFile);
        logError(errMesg);
        return false;
    }
    return load(controlFile, f.readAll(), names, outputDir, check);
}

bool DEdavor::load(
    const QString &controlFile, const QByteArray &bytes, const QStringList &names, const QString &outputDir, bool check)
{
    // Made at the first load and reused by later ones, so controlList() is null until then.
    if (!batchList)
        batchList = new BatchList;
    if (!batchList->read(controlFile, bytes, names, outputDir, check)) {
        // The error text is copied before clear() empties the list. Clearing keeps a half-read
        // file from being run.
        errMesg = batchList->errorText;
        batchList->clear();
        logError(errMesg);
        return false;
    }
    // Both values are set on every load, with 20 and an empty reason as fallback, so those of an
    // earlier control file do not carry over.
    if (edit) {
        edit->setBatchMovetoMax(batchList->control ? batchList->control->moveTo : 20);
        edit->setBatchRsn(batchList->control ? batchList->control->reason : QString());
    }
    return true;
}

bool DEdavor::openStudy(int studyNumber)
{
    if (!DBconn::openStudy(studyNumber))
        return false;
    // The study must be open before its programs can be compiled; a failed compile makes the whole
    // call fail.
    return study && compile(true);
}

bool DEdavor::runBatchList()
{
    if (!loadCtl(ctlFile, runNames, outDir))
        return false;
    // Fetched before the checks below, which look at these lists through pointers. The results are
    // not tested: a failed request leaves its list empty.
    reqGetServerDrfList();
    reqGetServerBatchLogList();
    QList<Batch *> toRun;
    for (Batch *b : std::as_const(batchList->batches))
        if (b->selected)
            toRun.append(b);
    // Every batch's files are checked before any batch runs.
    for (Batch *b : std::as_const(toRun)) {
        BatchAction *action = b->action;
        QString why;
        if (action && action->log) {
            // Points at this runner's own member, so the log sees later refreshes of the list but
            // must not use it after the runner is gone.
            action->log->serverFiles = &serverLogs;
            why = action->log->checkMode();
        }
        if (why.isEmpty() && action && action->odrf) {
            action->odrf->serverFiles = &serverDrfs;
            why = action->odrf->checkMode();
        }
        if (!why.isEmpty()) {
            errMesg = why;
            logError(why);
            return false;
        }
    }
    // From here on, each way out has to pass endTrace(), or the trace would not be written.
    beginTrace();
    // Both loaders accept null, and their failures surface in the next loop. That loop is separate
    // so a refusal of the second batch comes before the first has run.
    for (Batch *b : std::as_const(toRun)) {
        loadBatchActionLog(b->action ? b->action->log : nullptr);
        loadIdrf(b->criteria);
    }
    // A history log or retrieval file the server did not give keeps every
    // batch from running.
    for (Batch *b : std::as_const(toRun)) {
        const QString why = b->runRefusal();
        if (!why.isEmpty()) {
            errMesg = why;
            logError(why);
            endTrace();
            return false;
        }
    }
    int total = 0;
    bool failed = false;
    // The files the study server refused or never got, each with its cause.
    QStringList unsaved;
    for (Batch *b : std::as_const(toRun)) {
        BatchActionLog *log = b->action ? b->action->log : nullptr;
        BatchActionOdrf *odrf = b->action ? b->action->odrf : nullptr;
        BatchActionApply *apply = b->action ? b->action->apply : nullptr;
        if (log) {
            log->ctlPath = batchList->ctlPath;
            log->ctlShortName = batchList->ctlName;
        }
        // event() and the run read these members, so they must describe this batch before runBatch
        // starts.
        batch = b;
        logAction = log;
        batchName = b->name;
        whenMode = apply ? apply->when : 0;
        whichMode = apply ? apply->which : 0;
        if (edit)
            edit->setWhenMode(whenMode);
        const int n = runBatch(b);
        batchName.clear();
        // The mode belongs to one batch; it is put back to 0 here and in the edit object, before
        // the early exit below, so it does not outlast the run.
        whenMode = 0;
        whichMode = 0;
        if (edit)
            edit->setWhenMode(0);
        // A negative result ends the whole list: later batches are not started, and this batch's
        // log is not sent to the server.
        if (n < 0) {
            total += n;
            break;
        }
        // A refused upload is noted and the remaining batches still run; the note makes the final
        // answer false.
        if (log && log->onServer() && !reqPutBatchLogFile(log->shortName, log->logText.toUtf8())) {
            unsaved << tr("Unable to save batch log '%1' to study server: %2").arg(log->shortName, errMesg);
            logCmdMsg("Warning: %s\n", qPrintable(unsaved.last()));
        }
        // Sent only when the run log counts at least one entry in nodrfOk. batchLog is a QPointer,
        // so it reads as null once the log is deleted.
        if (odrf && odrf->folder == serverPrefix && batchLog && batchLog->nodrfOk > 0) {
            QByteArray keys;
            const bool read = odrf->loadTmpOdrf(keys);
            if (!read || !reqPutOdrf(odrf->shortName, keys)) {
                unsaved << tr("Unable to save output DRF '%1' to study server: %2")
                               .arg(odrf->shortName, read ? errMesg : tr("the run's copy could not be read"));
                logCmdMsg("Warning: %s\n", qPrintable(unsaved.last()));
            }
        }
        if (htmlOutput && log) {
            // With a folder or no path given, the log keeps the htmlFile it already has.
            if (!outPath.isEmpty())
                log->htmlFile = outPath;
            // The file is saved even after a failure, since htmlText then holds the reason.
            if (!xml2html(log))
                failed = true;
            // Whole or not at all: a disk that fills keeps the old page.
            QString cause;
            if (!log->htmlFile.isEmpty() && !OutputFile::save(log->htmlFile, log->htmlText.toUtf8(), &cause)) {
                logCmdMsg(
                    "Warning: unable to save HTML output to '%s'.\n%s\n", qPrintable(log->htmlFile), qPrintable(cause));
                unwritten << tr("Unable to save HTML output to '%1'.").arg(log->htmlFile) + QLatin1Char('\n') + cause;
                failed = true;
            }
        }
        total += n;
        if (n > 0) {
            batchKeys.clear();
            batchPids.clear();
        }
    }
    // Cleared so that a reply arriving after the run finds no batch or log to write to.
    batch = nullptr;
    logAction = nullptr;
    if (standalone) {
        // The handler lets go of the log before it is deleted; in the other order it would hold a
        // dangling pointer.
        if (handler)
            handler->setBatchLog(nullptr);
        delete batchLog.data();
        batchLog = nullptr;
    }
    // Must come before takeUnwritten(), because a trace the disk did not hold adds its own entry
    // to that list.
    endTrace();
    // The run's answer names every file the server did not take or the
    // disk did not hold, whatever later steps of the run said.
    unsaved += takeUnwritten();
    // Replaces errMesg only when there is something to name; otherwise the text of the last failed
    // step stays.
    if (!unsaved.isEmpty())
        errMesg = unsaved.join(QLatin1Char('\n'));
    return total >= 0 && !failed && unsaved.isEmpty();
}
