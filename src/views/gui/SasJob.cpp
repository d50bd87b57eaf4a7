/*
 * Sends a study's SAS job requests to the server and turns the replies into job data, dialogs and
 * files. A request method checks its input, sends through the study's DB with this object as
 * receiver and blocks in waitReply; meanwhile event() parses the reply into members and emits
 * RequestProcessed with the status that ends the wait. Saving and running rely on the name, text
 * and study number that an earlier reqGetJob left in the members. Two flags at file level are
 * shared by all instances, so requests must not overlap.
 */
#include "views/gui/SasJob.h"

#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/OutputFile.h"
#include "views/core/SasJobText.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringConverter>
#include <QTextStream>

namespace {

// A successful create left details that the window shows once.
bool has_add_detail = false;
// What a getfile reply carries: a job file (true) or a run result (false).
bool do_run_sas_job = false;

// The trailing space matters: these constants also start the lines that reqPutJob adds, so study
// 42 gives "VXNUM 42".
const QString kVxnum = QStringLiteral("VXNUM ");
const QString kSasdir = QStringLiteral("SASDIR ");
const QString kRundir = QStringLiteral("RUNDIR ");
const QString kSasjob = QStringLiteral("SASJOB ");

// Messages here are built with HTML tags such as <b>, so names, paths and server text pass through
// this first; "a<b" becomes "a&lt;b".
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Without a study the wait loop gets a null DB, and connectionUp() then stops requests before they
// are sent. The loop's own busy cursor is off because the request methods set the wait cursor
// themselves.
SasJob::SasJob(Study *s, QObject *parent)
    : QObject(parent)
    , study(s)
{
    waitLoop = new VXeventLoop(this);
    waitLoop->setDB(s ? s->getDB() : nullptr);
    waitLoop->setBusyCursor(false);
    waitLoop->setTimerInterval(300000);
    connect(this, &SasJob::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
    connect(this, &SasJob::RequestError, this, &SasJob::slotRequestError);
    details = new DisplayForm(nullptr);
    details->setWindowTitle(tr("Ostrella - VUrev"));
}

// The details window has no parent, so nothing else would delete it. The wait loop is a child, and
// deleting it here also takes it off the parent's list.
SasJob::~SasJob()
{
    delete waitLoop;
    delete details;
}

// False without a study, without a DB or while disconnected. Callers use study->getDB() unchecked
// right after this test, so it must come first.
bool SasJob::connectionUp() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// Keyboard and mouse events stay queued during the wait, so the user cannot start a second request
// on top of this one. Callers compare the result with 200 for success.
int SasJob::waitReply()
{
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    return status;
}

// ---- requests ------------------------------------------------------------------

bool SasJob::reqJobList()
{
    // loadJobList only appends, so without this a second call would list the jobs twice. It also
    // leaves the list empty when the request fails.
    jobList.clear();
    if (!connectionUp())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->getSasJobList(this);
    const int status = waitReply();
    QGuiApplication::restoreOverrideCursor();
    // 404 counts as success with an empty list, and event() raises no error text for it either.
    return status == 200 || status == 404;
}

// The members are reset before the name and connection checks, so a failed call leaves empty text
// under the requested name, not the previous job's text.
bool SasJob::reqGetJob(const QString &name)
{
    jobText.clear();
    jobName = name;
    sasDir.clear();
    studyNumber.clear();
    // A starting value only: loadJob hands it to readJobFile and then takes over the folder that
    // comes back.
    runDir = qEnvironmentVariable("HOME");
    do_run_sas_job = true;
    if (!SasJobText::isSafeJobName(name) || !connectionUp())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->getSasJob(this, name);
    const int status = waitReply();
    QGuiApplication::restoreOverrideCursor();
    return status == 200;
}

// A 200 reply alone does not prove that the job was created; the server's output, gathered in
// detail by buildRunDetail, is searched too.
bool SasJob::reqAddJob(const QString &name, const QString &options, bool includeAll)
{
    detail.clear();
    has_add_detail = false;
    if (!SasJobText::isSafeJobName(name) || !connectionUp())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->createSasJob(this, name, options, includeAll);
    const int status = waitReply();
    QGuiApplication::restoreOverrideCursor();
    if (status == 200) {
        const QString exists = QStringLiteral("Job File %1 exists and will not be overwritten.").arg(name);
        // Lines in detail are already escaped, so the sentence is escaped before the search. It is
        // matched untranslated because it is server output; the translated form is only for
        // display.
        if (!detail.isEmpty() && detail.contains(esc(exists))) {
            detail.clear();
            emit RequestError(tr("Job File %1 exists and will not be overwritten.").arg(esc(name))
                + tr("<br>Try a different job name or delete this job first."));
            return false;
        }
        if (!jobList.contains(name))
            jobList.append(name);
        jobText.clear();
        if (!detail.isEmpty()) {
            detail = tr("New job <b>%1</b> has been added.").arg(esc(name)) + tr("<br><br><b>Details:</b><br><br>")
                + detail;
            // The window is filled now but opened later by showAddDetail, which the flag below
            // allows once.
            details->setText(detail, false);
            has_add_detail = true;
        }
        detail.clear();
        return true;
    }
    // Output with an error line arrives here as 404, for which event() emits no error, so this
    // window is where the user sees the reason.
    details->setText(detail, false);
    detail.clear();
    details->exec();
    return false;
}

// Returns 0 when no details are pending. The flag is cleared after the window closes, so a second
// call shows nothing.
int SasJob::showAddDetail()
{
    if (!has_add_detail)
        return 0;
    const int answer = details->exec();
    has_add_detail = false;
    return answer;
}

// Works on its own copy of the text: checks or repairs the keyword lines, stamps it, then sends it
// with the two-argument overload. On success message lists the repairs; on failure it gives the
// reason. Members change only after the server accepts the text, so a refused save leaves the
// current job as it was.
bool SasJob::reqPutJob(const QString &name, QString text, QString &message)
{
    message.clear();
    if (!SasJobText::isSafeJobName(name)) {
        message = tr("Unable to save job '%1'").arg(esc(name));
        return false;
    }
    // VXNUM: the job must export the open study.
    const SasJobText::Found num = SasJobText::findKeyword(text, kVxnum);
    // Added lines go to the top, which shifts all positions, so each keyword is looked up afresh
    // in the current text. If all three are missing, the order from the top is SASJOB, SASDIR,
    // VXNUM. The comparison is numeric, so "0042" matches study 42.
    if (!num.found) {
        text.prepend(kVxnum + studyNumber + QLatin1Char('\n'));
        message += tr("- added missing VXNUM<br>");
    } else if (num.value.toLongLong() != studyNumber.toLongLong()) {
        message = tr("ERROR: VXNUM %1<br>Current Vessaro study number is %2").arg(esc(num.value), esc(studyNumber));
        return false;
    }
    // SASDIR: the user may change it; it is only noted.
    const SasJobText::Found dir = SasJobText::findKeyword(text, kSasdir);
    if (!dir.found) {
        text.prepend(kSasdir + sasDir + QLatin1Char('\n'));
        message += tr("- added missing SASDIR<br>");
    } else if (dir.value != sasDir) {
        message += tr("- with modification to SASDIR<br>");
    }
    // SASJOB: always the name the text is saved under.
    const SasJobText::Found job = SasJobText::findKeyword(text, kSasjob);
    if (!job.found) {
        text.prepend(kSasjob + name + QLatin1Char('\n'));
        message += tr("- added missing SASJOB<br>");
    } else if (job.value != name) {
        // Replaces just the value and leaves the rest of the line alone: saving "SASJOB a" as b
        // gives "SASJOB b".
        text.replace(job.valueStart, job.valueEnd - job.valueStart, name);
        message += name == jobName ? tr("- discarded changes to SASJOB<br>") : tr("- corrected changes to SASJOB<br>");
    }
    // RUNDIR: must name a writable folder.
    QString folder, check;
    // With false as last argument only the folder is checked; no result path is set and no
    // question is prepared. Repair notes gathered so far stay in front of the reason.
    if (!verifyRunDir(text, folder, check, false)) {
        message += check;
        return false;
    }
    // Stamp: who saved the job last.
    const QString stamp = QStringLiteral("# MODIFED BY: ") + (study ? study->getQueryTimestamp() : QString());
    // The search text must match the start of the stamp above letter for letter, or every save
    // would add another line. The old stamp is replaced up to its line break, or to the end of the
    // text if it has none.
    const int at = int(text.indexOf(QLatin1String("# MODIFED BY:")));
    if (at >= 0) {
        int end = int(text.indexOf(QLatin1Char('\n'), at));
        if (end < 0)
            end = int(text.size());
        text.replace(at, end - at, stamp);
    } else {
        text.prepend(stamp + QLatin1Char('\n'));
    }
    if (!reqPutJob(name, text)) {
        message = tr("Unable to save job '%1'").arg(esc(name));
        return false;
    }
    jobText = text;
    runDir = folder;
    jobName = name;
    if (!jobList.contains(name))
        jobList.append(name);
    return true;
}

// Sends the text unchanged as UTF-8. Keyword checks and the stamp belong to the three-argument
// overload.
bool SasJob::reqPutJob(const QString &name, const QString &text)
{
    if (!SasJobText::isSafeJobName(name) || !connectionUp())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->putSasJob(this, name, text.toUtf8());
    const int status = waitReply();
    QGuiApplication::restoreOverrideCursor();
    return status == 200;
}

// The name leaves the list only after the server confirms; the current job's name and text are not
// touched.
bool SasJob::reqDelJob(const QString &name)
{
    if (!SasJobText::isSafeJobName(name) || !connectionUp())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->deleteSasJob(this, name);
    const int status = waitReply();
    QGuiApplication::restoreOverrideCursor();
    if (status == 200)
        jobList.removeOne(name);
    return status == 200;
}

// Runs in two stages: the server runs the job, then its result is fetched and written to the path
// that verifyRunDir prepared. The checks read jobText, the text last loaded or saved, so unsaved
// edits in a window do not count.
bool SasJob::reqRunJob(const QString &name)
{
    const SasJobText::Found num = SasJobText::findKeyword(jobText, kVxnum);
    if (!num.found) {
        slotRequestError(tr("ERROR: VXNUM not specified<br>Current Vessaro study number is %1<br>VUrev aborted!")
                             .arg(esc(studyNumber)));
        return false;
    }
    if (num.value.toLongLong() != studyNumber.toLongLong()) {
        slotRequestError(tr("ERROR: VXNUM %1<br>Current Vessaro study number is %2<br>VUrev aborted!")
                             .arg(esc(num.value), esc(studyNumber)));
        return false;
    }
    // The result file is named after the job: a name that could leave the
    // run folder is refused before any path is built.
    if (!SasJobText::isSafeJobName(name) || name != jobName) {
        // A name other than the current job's is refused as well, because verifyRunDir builds the
        // result path from jobName and the checks above read that job's text.
        slotRequestError(tr("Unable to run job <b>%1:</b><br><br>%2").arg(esc(name), tr("- invalid job name")));
        return false;
    }
    QString folder, message;
    if (!verifyRunDir(jobText, folder, message, true)) {
        slotRequestError(tr("Unable to run job <b>%1:</b><br><br>%2").arg(esc(name), message));
        return false;
    }
    QWidget *before = QApplication::activeWindow();
    AskForm ask(before);
    ask.setWindowTitle(tr("Ostrella - VUrev"));
    ask.setMesg(tr("Ostrella - VUrev"), message, QString(), false);
    ask.setButtonLabel(tr("Yes"), tr("No"));
    ask.setDefaultButton(2);
    ask.setOptionVisible(true, tr("Force VUrev to include all specified plates"));
    ask.setMinimumSize(ask.sizeHint());
    // Any answer but 1, such as closing the dialog, ends here before anything is sent.
    if (ask.exec() != 1)
        return false;
    if (before)
        before->activateWindow();
    const QString options = ask.isOptionSelected() ? QStringLiteral("-f") : QString();

    detail.clear();
    // The result comes back as a getfile reply, just like a job file. This makes event() write it
    // to disk instead of loading it as job text, so each later exit must set the flag back to
    // true.
    do_run_sas_job = false;
    if (!connectionUp()) {
        do_run_sas_job = true;
        return false;
    }
    runDir = folder;
    resultWritten = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    study->getDB()->runSasJob(this, name, options);
    bool ok = false;
    // An error line in the run output turns the status into 404, so no result is fetched and an
    // existing file stays untouched.
    if (waitReply() == 200) {
        study->getDB()->getRunSasResult(this, name);
        // A result that cannot be written makes the run fail.
        ok = waitReply() == 200 && resultWritten;
    }
    QGuiApplication::restoreOverrideCursor();
    do_run_sas_job = true;
    // Shown after failure too: detail then holds the run output alone, while after a written
    // result it starts with the file's path.
    details->setText(detail, false);
    detail.clear();
    details->exec();
    return ok;
}

// On false, message is the reason. On true with forRun, it is the question that reqRunJob puts to
// the user, and resultPath is set; on true without forRun it is empty.
bool SasJob::verifyRunDir(const QString &text, QString &runFolder, QString &message, bool forRun)
{
    runFolder.clear();
    message.clear();
    const SasJobText::Found line = SasJobText::findKeyword(text, kRundir);
    if (!line.found || line.value.isEmpty()) {
        message = tr("- missing required RUNDIR");
        return false;
    }
    const QString value = line.value;
    const QFileInfo dir(value);
    if (!SasJobText::isSafeRunDir(value) || !dir.isDir()) {
        message = tr("- invalid RUNDIR specified");
        return false;
    }
    if (!dir.isWritable()) {
        message = tr("- no write permission on RUNDIR");
        return false;
    }
    runFolder = value;
    if (!forRun)
        return true;
    // Cleared first and set only at the very end, so a failed check leaves no path from an earlier
    // run. RUNDIR /tmp/out with job demo gives /tmp/out/demo.zip.
    resultPath.clear();
    if (!SasJobText::isSafeJobName(jobName)) {
        message = tr("- invalid job name");
        return false;
    }
    const QString path = value + QLatin1Char('/') + jobName + QStringLiteral(".zip");
    const QFileInfo file(path);
    if (file.exists()) {
        // Something of that name that is not a regular file, such as a folder, is refused as well.
        if (!file.isFile() || !file.isWritable()) {
            message = tr("- no write permission on file '%1'").arg(esc(path));
            return false;
        }
        // Whatever the file holds, it is replaced only when the user answers
        // the question below with Yes.
        message = tr("The results of this job will be saved to file:<br>") + esc(path)
            + tr("<br><br>A file with such name already exists.<br><br><br>Do you want to replace the existing file?");
    } else {
        message = tr("The results of this job will be saved to file:<br>") + esc(path)
            + tr("<br><br><br>Continue - and run this job?");
    }
    resultPath = path;
    return true;
}

// ---- replies -------------------------------------------------------------------

void SasJob::loadJobList(QTextStream &in)
{
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    // One name per line; blank lines are dropped. A body with the lines "b", "" and " a" gives a,
    // b after sorting.
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty())
            jobList.append(line);
    }
    if (jobList.size() > 1)
        std::sort(jobList.begin(), jobList.end());
}

void SasJob::loadJob(QTextStream &in)
{
    // runDir is passed in as the default before the line further down overwrites it.
    const SasJobText::JobFile job = SasJobText::readJobFile(in, runDir);
    jobText = job.text;
    sasDir = job.sasDir;
    runDir = job.runDir;
    studyNumber = job.studyNumber;
    const QString own = QString::number(study ? study->getNumber() : 0);
    bool ok = false;
    // A number that is missing, unreadable or from another study is replaced by the open study's,
    // so later checks compare with the open study. "0042" in study 42 is kept as written. ok is
    // read last, after the conversion has set it.
    if (studyNumber.isEmpty() || studyNumber.toULongLong(&ok) != own.toULongLong() || !ok)
        studyNumber = own;
}

// Returns false if a line begins with "error" in any case, but still collects all lines: "ERROR:
// x" fails, "no error" does not.
bool SasJob::buildRunDetail(QTextStream &in)
{
    in.setEncoding(QStringConverter::Utf8);
    detail.clear();
    bool ok = true;
    QString line;
    while (in.readLineInto(&line)) {
        detail += esc(line) + QStringLiteral("<br>");
        if (line.startsWith(QLatin1String("error"), Qt::CaseInsensitive))
            ok = false;
    }
    return ok;
}

// Returns an empty string on success, otherwise the error text. The status stays 200 even if
// writing fails, so resultWritten is what tells reqRunJob. It puts its text before the run output,
// so buildRunDetail must have run first.
QString SasJob::buildJobResult(const QByteArray &body)
{
    const QString path = resultPath;
    resultWritten = false;
    QString cause;
    if (!OutputFile::save(path, body, &cause))
        return OutputFile::withCause(tr("Unable to write VUrev result to file:<br>%1").arg(esc(path)), cause);
    resultWritten = true;
    detail = tr("Results of job <b>%1</b> have been saved to file:<br><b>%2</b>").arg(esc(jobName), esc(path))
        + tr("<br><br><b>Details:</b><br><br>") + detail;
    return QString();
}

bool SasJob::event(QEvent *e)
{
    // The cast below relies on this type check; other events go to the base class.
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    int status = reply->status;
    QString error;
    const QString type = reply->contentType;
    if (type.isEmpty()) {
        if (status != 200 && status != 404)
            error = esc(reply->message) + QString::asprintf(" (error code: %d)", status);
    } else if (type == QLatin1String("vessaro/enumerate")) {
        if (status == 200) {
            const QByteArray body = reply->bodyBytes();
            QTextStream in(body);
            loadJobList(in);
        } else if (status != 404) {
            error = esc(reply->message);
        }
    } else if (type == QLatin1String("vessaro/getfile")) {
        if (status == 200) {
            if (do_run_sas_job) {
                const QByteArray body = reply->uncompressedBody();
                if (body.isEmpty() && !reply->bodyBytes().isEmpty()) {
                    // An unreadable compressed body is a failure, not an empty job.
                    status = 500;
                    error = tr("Unable to read job file '%1'").arg(esc(jobName));
                } else {
                    QTextStream in(body);
                    loadJob(in);
                }
            } else {
                error = buildJobResult(reply->bodyBytes());
            }
        } else if (status != 404) {
            error = esc(reply->message);
        }
    } else if (type == QLatin1String("vessaro/putfile") || type == QLatin1String("vessaro/deletefile")) {
        if (status != 200)
            error = esc(reply->message);
    } else if (type == QLatin1String("vessaro/runsas")) {
        if (status == 200) {
            const QByteArray body = reply->bodyBytes();
            QTextStream in(body);
            // 404 makes the waiting request fail without an error box; the output stays in detail
            // for the caller to show.
            if (!buildRunDetail(in))
                status = 404;
        } else if (status != 404) {
            error = esc(reply->message);
        }
    }
    // The status goes out first so that the wait loop is told to quit before slotRequestError
    // blocks on its message box.
    emit RequestProcessed(status);
    if (!error.isEmpty())
        emit RequestError(error);
    return true;
}

// Blocks until the box is closed. reqRunJob also calls it directly for refusals found before
// anything is sent.
void SasJob::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm box(nullptr);
    box.setWindowTitle(tr("Ostrella - Error"));
    box.setMesg(text, false);
    box.setIcon(QMessageBox::Critical);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}
