#include "editcheck/EdcEC.h"

#include "editcheck/EcInterp.h"
#include "editcheck/EcTrigger.h"
#include "login/EdcUserPerm.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "net/EdcRequest.h"

#include <QDateTime>
#include <QFile>

EdcEC::EdcEC(QObject *parent)
    : EcHandler(parent)
{
    reset();
}

EdcEC::~EdcEC()
{
    closeTrace();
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

void EdcEC::reset()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
    pageChecksOn = false;
}

void EdcEC::init()
{
    reset();
    procType = 0;
    study = nullptr;
    pageKind = EC_PAGE_NONE;
    inOpenStudy = false;
    inOpenBinder = false;
    inTriggerMessage = false;
    ecCloseStudy = false;
    ecTrigger = nullptr;
    closeTrace();
    traceToFile = false;
}

void EdcEC::appendErrorString(const QString &text)
{
    if (errorString.isEmpty())
        errorString = text;
    else
        errorString += QStringLiteral("<br>") + text;
}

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

bool EdcEC::isWindowActive() const
{
    if (isEcCloseStudy())
        return false;
    if (inOpenStudy || inOpenBinder)
        return true;
    if (!study || pageKind == EC_PAGE_NONE)
        return false;
    if (pageKind == EC_PAGE_BATCH)
        return true;
    if (pageKind == EC_PAGE_DATA || pageKind == EC_PAGE_FAX)
        return windows && windows->isPageVisible(pageKind);
    return false;
}

QString EdcEC::callText()
{
    return QString::fromStdString(exec_data.callbuf);
}

void EdcEC::closeTrace()
{
    if (traceFile) {
        traceStream.flush();
        traceStream.setDevice(nullptr);
        traceFile->close();
        delete traceFile;
        traceFile = nullptr;
    }
}

void EdcEC::setTrace(int level, const QString &fileName, bool overwrite)
{
    traceToFile = false;
    exec_data.trace = level;
    closeTrace();
    if (level <= 0 || fileName.isEmpty())
        return;
    traceToFile = true;
    traceFile = new QFile(fileName);
    const QIODevice::OpenMode mode
        = QIODevice::WriteOnly | QIODevice::Text | (overwrite ? QIODevice::Truncate : QIODevice::Append);
    if (!traceFile->open(mode)) {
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
}

void EdcEC::addTraceMarker(const QString &text)
{
    if (exec_data.trace > 0)
        message_handler(140, text);
}

int EdcEC::message_handler(int kind, const QString &text)
{
    if (!isWindowActive())
        return 0;
    const bool batch = isBatchWindow();
    switch (kind) {
    case 111:
        // The batch run log is the batch runner's.
        if (!batch && windows)
            windows->appendLog(text + QLatin1Char('\n'), !triggerRunning && !inTriggerMessage);
        break;
    case 112:
    case 113:
        if (!triggerRunning && !inTriggerMessage && !batch && windows)
            windows->showMessage(kind,
                QStringLiteral("Ostrella - ") + QLatin1String(kind == 112 ? "vxwarning: " : "vxerror: ") + callText(),
                text);
        break;
    case 134:
        if (procType == 1 && !batch && windows)
            windows->showHelp(QStringLiteral("EC_HELP:") + text);
        break;
    case 140:
        if (traceToFile) {
            if (traceFile) {
                traceStream << text << "\n";
                traceStream.flush();
            }
        } else if (windows) {
            windows->appendLog(text + QLatin1Char('\n'), true);
        }
        break;
    case 152:
        if (!batch && windows) {
            static const char *const starts[]
                = { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P", "<b", "<B" };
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

int EdcEC::ask_handler(const QString &question, int defaultAnswer, const QString &yes, const QString &no)
{
    if (!isWindowActive())
        return 2;
    if (triggerRunning || isBatchWindow() || !windows)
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
    const QString to = QString::fromUtf8(sendTo);
    if (to.isEmpty()) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmail() error:\nNo mail address specified."));
        return 0;
    }
    if (!ecRequest) {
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
    if (!isWindowActive() || !study || !ecRequest)
        return QByteArray("");
    const QString answer = ecRequest->runEditCheck(QString::fromUtf8(name), QString::fromUtf8(parameters));
    if (answer.isEmpty()) {
        if (!ecRequest->message.isEmpty())
            message_handler(errorKind(), QStringLiteral("Error: ") + ecRequest->message);
        return QByteArray("");
    }
    return answer.toUtf8();
}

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
    if (unsigned(action) > 5) {
        message_handler(reportKind, tr("vxtrigger: invalid trigger action %1").arg(action));
        return 0;
    }
    struct Flag
    {
        bool &f;
        explicit Flag(bool &flag)
            : f(flag)
        {
            f = true;
        }
        ~Flag() { f = false; }
    } inTrigger(inTriggerMessage);
    if (id != current) {
        message_handler(reportKind, tr("vxtrigger: patient ID %1 is not equal to current ID %2").arg(id).arg(current));
        return 0;
    }
    if (!ecTrigger) {
        message_handler(reportKind, tr("vxtrigger: ") + tr("Not connected"));
        return 0;
    }
    const bool reload = int(visit) == exec_data.visit && int(plate) == exec_data.plate;
    const bool lock = (pageKind == EC_PAGE_FAX && !inOpenStudy && !inOpenBinder) || pageKind == EC_PAGE_BATCH;
    if (!ecTrigger->addTrigData(id, visit, plate, status, level, QString::fromUtf8(ecNames), action, lock, reload)) {
        // A refused change is never dropped silently: the message log keeps
        // it on the data and fax pages too (without popping the log up).
        message_handler(reportKind, tr("vxtrigger: ") + ecTrigger->errorText);
        return 0;
    }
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

QByteArray EdcEC::whoami_handler()
{
    if (!isWindowActive() || !study || !userPerm)
        return QByteArray("");
    return userPerm->getLoginName().toUtf8();
}

QByteArray EdcEC::role_handler(quint64 id, unsigned visit, unsigned plate)
{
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

int EdcEC::perms_handler(quint64 id, unsigned visit, unsigned plate)
{
    if (inOpenStudy || !isWindowActive() || !userPerm)
        return 0;
    return userPerm->getRoleName(id, visit, plate).isEmpty() ? 0 : 1;
}

namespace {

// "*" and "ALL" mean no restriction; anything else must read as a range list.
template <class List> bool rangeArgument(QString &text)
{
    text = text.trimmed();
    if (text == QLatin1String("*") || text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        text.clear();
        return true;
    }
    List list;
    unsigned int pos = 0;
    return list.updateList(text, pos);
}

} // namespace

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
    if (!ecRequest) {
        message_handler(errorKind(), QStringLiteral("Edit check vxmetastatus() error:<br>") + tr("Not connected"));
        return -1;
    }
    const QString answer = ecRequest->getMetaStatus(p, v, pl, t, st, pr, u).trimmed();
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
    if (inOpenStudy || !isWindowActive() || !study || plate == 0 || !ecRequest)
        return QByteArray("");
    const QString answer = ecRequest->getSeqList(id, plate);
    if (answer.isEmpty()) {
        if (!ecRequest->message.isEmpty())
            message_handler(errorKind(), QStringLiteral("Error: ") + ecRequest->message);
        return QByteArray("");
    }
    return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(',')).toUtf8();
}
