/*
 * Holds the settings, files and temporary copies of a batch action's apply, ODRF and log parts.
 * The setters turn text values into fields: empty text keeps the current setting, and false
 * reports a value that was refused. The folder must be set before setFile, because it decides
 * whether a name becomes a local path or a file on the study server, whose contents are handled
 * through local temporary copies. An ODRF is written by startOdrf, then saveKey for each key, then
 * endOdrf, which puts the file in place. Destroying a part removes its temporary copies.
 */
#include "batch/BatchAction.h"

#include "batch/BatchFiles.h"
#include "model/VXdateTime.h"
#include "util/OutputFile.h"
#include "util/SearchTerms.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QTime>
#include <QXmlStreamReader>

namespace {

const QString serverFolder = QStringLiteral("VX:");

// "none" clears the set, "data", "msg" and "qc" add their bits; words are
// one blank apart, so a doubled, leading or trailing blank is refused.
bool readWhich(const QString &value, int &which)
{
    if (value.isEmpty())
        return true;
    // "data qc" gives 1 | 4 = 5, and "data none msg" gives 2, since "none" drops the bits before
    // it. The result is collected here and stored only after the last word, so an unknown word
    // leaves `which` untouched.
    int set = 0;
    const QStringList words = value.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &word : words) {
        if (word == QLatin1String("none"))
            set = 0;
        else if (word == QLatin1String("data"))
            set |= 1;
        else if (word == QLatin1String("msg"))
            set |= 2;
        else if (word == QLatin1String("qc"))
            set |= 4;
        else
            return false;
    }
    which = set;
    return true;
}

bool readWhen(const QString &value, int &when)
{
    if (value.isEmpty())
        return true;
    if (value == QLatin1String("all"))
        when = 1;
    else if (value == QLatin1String("changes"))
        when = 0;
    else
        return false;
    return true;
}

bool readFlag(const QString &value, const char *on, const char *off, bool &flag)
{
    // Empty text keeps the flag as it was. Other text must match one of the two words exactly,
    // including case.
    if (value.isEmpty())
        return true;
    if (value == QLatin1String(on))
        flag = true;
    else if (value == QLatin1String(off))
        flag = false;
    else
        return false;
    return true;
}

QString timeStamp()
{
    const QTime t = VXdateTime::now().time();
    // Nine digits: 09:05:07.042 becomes "090507042". There is no date in it, so it tells copies
    // apart within a day only.
    return QString::asprintf("%02d%02d%02d%03d", t.hour(), t.minute(), t.second(), t.msec());
}

bool readText(const QString &path, QString &text)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

bool readText(const QString &path, BatchLogText &text)
{
    QString read;
    // Read into a plain string first, so a failed read leaves the log text as it was.
    if (!readText(path, read))
        return false;
    text = read;
    return true;
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // write() may only fill the buffer of the QFile; flush() brings out an error such as a full
    // disk while it can still be reported.
    return f.write(bytes) == bytes.size() && f.flush();
}

bool writeText(const QString &path, const BatchLogText &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return text.write(f) && f.flush();
}

void removeCopy(QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
    // Cleared whether or not a file was there, so the next save chooses a new name.
    path.clear();
}

// A retrieval file's own lines: a comment or a key line "id|visit|plate|".
bool isRetrievalLine(const QByteArray &line)
{
    // Anchored at the start only: three numbers, each followed by a bar, with blanks allowed
    // before them. "  1001|    1|    5|" matches, and so does the same line with an image name
    // after it.
    static const QRegularExpression key(QStringLiteral("^\\s*\\d+\\|\\s*\\d+\\|\\s*\\d+\\|"));
    const QString text = QString::fromUtf8(line);
    return text.startsWith(QLatin1Char('#')) || key.match(text).hasMatch();
}

} // namespace

QString batchWhichText(int which)
{
    // The reverse of readWhich: 5 becomes "data qc", one blank apart, which readWhich takes back
    // as 5.
    if (which == 0)
        return QStringLiteral("none");
    QStringList words;
    if (which & 1)
        words << QStringLiteral("data");
    if (which & 2)
        words << QStringLiteral("msg");
    if (which & 4)
        words << QStringLiteral("qc");
    return words.join(QLatin1Char(' '));
}

QString batchWhenText(int when)
{
    // 1 reads "all"; any other value reads "changes", in line with readWhen, which stores 1 or 0.
    return when == 1 ? QStringLiteral("all") : QStringLiteral("changes");
}

// --- APPLY ------------------------------------------------------------

bool BatchActionApply::setWhich(const QString &value)
{
    return readWhich(value, which);
}

bool BatchActionApply::setWhen(const QString &value)
{
    return readWhen(value, when);
}

bool BatchActionApply::setLevel(const QString &value, const QList<int> &allowedLevels)
{
    if (value.isEmpty())
        return true;
    bool ok = false;
    const int n = value.toInt(&ok, 10);
    // Both conditions must hold: "9" is refused even if the list names it, and "3" is refused if
    // the list does not. A refused value leaves the level unchanged.
    if (!ok || n < 0 || n > 7 || !allowedLevels.contains(n))
        return false;
    level = n;
    return true;
}

// --- LOG --------------------------------------------------------------

BatchActionLog::~BatchActionLog()
{
    remTmpHtmlFile();
    remTmpLogFile();
}

void BatchActionLog::init()
{
    // Resets the settings of one action. The folder, the loaded texts and the temporary copies are
    // kept; the copies go with the destructor.
    which = when = 0;
    file.clear();
    share = createMode = history = false;
}

bool BatchActionLog::setWhich(const QString &value)
{
    return readWhich(value, which);
}

bool BatchActionLog::setWhen(const QString &value)
{
    return readWhen(value, when);
}

bool BatchActionLog::setShare(const QString &value)
{
    return readFlag(value, "yes", "no", share);
}

bool BatchActionLog::setMode(const QString &value)
{
    return readFlag(value, "create", "write", createMode);
}

bool BatchActionLog::setHistory(const QString &value)
{
    return readFlag(value, "yes", "no", history);
}

bool BatchActionLog::setHtmlFile(const QString &name)
{
    // Stored before the check, so the name stays set even when false is returned.
    htmlFile = name;
    if (name.isEmpty())
        return true;
    QString error;
    return isFileWritable(name, error, true);
}

void BatchActionLog::setShortName()
{
    // Cuts by length, so `file` must begin with `folder`. The slash between them stays: folder
    // "/b" and file "/b/x.xml" give "/x.xml".
    shortName = file.mid(folder.size());
}

bool BatchActionLog::setFile(const QString &name, bool load, bool readOnly)
{
    file = name;
    shortName.clear();
    if (name.isEmpty())
        return true;
    const bool server = folder == serverFolder;
    file = getFile(name, batchPrefix, folder, server);
    if (file.isEmpty())
        return false;
    // For a server file the resolved name is also the short name. There is no local file to test
    // or load here; checkMode() looks in the server's file list, and takeServerCopy() brings the
    // text.
    if (server) {
        shortName = file;
        return true;
    }
    const QFileInfo info(file);
    if (info.exists()) {
        // An existing log must be readable when it is only viewed, and writable when a run will
        // add to it. A missing one is refused for viewing, as there is nothing to show, but
        // accepted for a run that could create it.
        if (readOnly ? !info.isReadable() : !isBatchFileWritable(file))
            return false;
        if (load)
            loadLog();
    } else if (readOnly || !isBatchFileWritable(file)) {
        // The run makes a missing folder when it writes the log.
        return false;
    }
    setShortName();
    return true;
}

bool BatchActionLog::checkFile(const QString &name, QString &ctlLine, QString &logLine)
{
    ctlLine.clear();
    logLine.clear();
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool isControl = false;
    bool isLog = false;
    {
        QTextStream in(&f);
        // The root tag has to begin a line within the first 199 lines; otherwise the file counts
        // as neither a control file nor a log.
        for (int n = 0; n < 199 && !in.atEnd(); ++n) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1String("<BATCHLIST"))) {
                isControl = true;
                break;
            }
            if (line.startsWith(QLatin1String("<BATCHLOG"))) {
                isLog = true;
                break;
            }
        }
    }
    f.close();
    // A control file counts only when it lies directly in the folder. With a slash in its name it
    // falls through to the final false.
    if (isControl && !name.contains(QLatin1Char('/'))) {
        ctlLine = QStringLiteral("C|%1").arg(name);
        return true;
    }
    if (isLog) {
        // parseXmlLog reads from `file`, so the object is pointed at the log under test. The call
        // thereby replaces `file` and `shortName`, also when parsing fails, and on success the
        // run's date, user and control file names as well.
        file = folder + QLatin1Char('/') + name;
        shortName = name;
        QString message;
        if (!parseXmlLog(message))
            return false;
        // The four values go into one arg() call, so a "%1" inside a file name is not taken for a
        // placeholder.
        logLine = QStringLiteral("L|%1|%2|%3|%4").arg(ctlShortName, shortName, runDateTime, user);
        return true;
    }
    return false;
}

// Reads only as much of the log as its header needs, then checks what was found. False comes with
// a message for the user, and the object's fields change only on success.
bool BatchActionLog::parseXmlLog(QString &message)
{
    message.clear();
    auto tr = [](const char *text) { return QCoreApplication::translate("BatchActionLog", text); };
    if (file.isEmpty()) {
        message = tr("invalid log file");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        message = tr("unable to open log file");
        return false;
    }
    // `cwd` starts as the log's own folder, so a log without a CWD element still yields a path for
    // its control file.
    QString yy, mm, dd, hr, mi, sc, cwd = folder, src, logUser;
    bool failed = false;
    bool rootSeen = false;
    // Set at the HN element with cur="1". Date and time elements before it belong to other runs
    // and are skipped.
    bool currentRun = false;
    QString element;
    int tokens = 0;
    QXmlStreamReader xml(&f);
    for (;;) {
        if (failed || xml.atEnd())
            break;
        // 200 tokens without the root tag mean some other kind of XML. No message is set here, so
        // the root check after the loop supplies it.
        if (tokens >= 200 && !rootSeen) {
            failed = true;
            break;
        }
        // With day, second, source and user known, the header is taken as read and the rest of a
        // long log is not parsed. STUDY and CWD therefore count only when they come before that
        // point, and the remaining date parts are checked after the loop.
        if (!dd.isEmpty() && !sc.isEmpty() && !src.isEmpty() && !logUser.isEmpty())
            break;
        const QXmlStreamReader::TokenType token = xml.readNext();
        ++tokens;
        if (token == QXmlStreamReader::Invalid) {
            failed = true;
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            // Remembers the latest start tag, as the text arrives in a later token. Text made of
            // blanks is skipped below; otherwise the indentation after an end tag would overwrite
            // the value just read.
            element = xml.name().toString();
            if (element == QLatin1String("BATCHLOG"))
                rootSeen = true;
            else if (element == QLatin1String("HN")
                && xml.attributes().value(QLatin1String("cur")) == QLatin1String("1"))
                currentRun = true;
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            const QString text = xml.text().toString().simplified();
            if (currentRun && element == QLatin1String("YY"))
                yy = text;
            else if (currentRun && element == QLatin1String("MM"))
                mm = text;
            else if (currentRun && element == QLatin1String("DD"))
                dd = text;
            else if (currentRun && element == QLatin1String("HR"))
                hr = text;
            else if (currentRun && element == QLatin1String("MI"))
                mi = text;
            else if (currentRun && element == QLatin1String("SC"))
                sc = text;
            else if (element == QLatin1String("STUDY")) {
                bool ok = false;
                const qlonglong number = text.toLongLong(&ok, 10);
                if (!ok) {
                    message = tr("invalid study '%1'").arg(text);
                    // Ends the loop at its next turn. The message set here survives to the caller,
                    // because the root check below speaks only when there is none.
                    failed = true;
                } else if (number != studyNumber) {
                    message = tr("log belongs to another study '%1'").arg(text);
                    failed = true;
                }
            } else if (element == QLatin1String("CWD")) {
                cwd = text;
            } else if (element == QLatin1String("SRC"))
                src = text;
            else if (element == QLatin1String("USER"))
                logUser = text;
        }
    }
    f.close();
    // Comes before the other checks, since a parser error carries the line number and would
    // otherwise show up as a missing tag.
    if (xml.hasError()) {
        message = tr("error at line %1: %2").arg(QString::number(xml.lineNumber()), xml.errorString());
        return false;
    }
    if (!rootSeen && message.isEmpty()) {
        message = tr("invalid batch log file");
        return false;
    }
    if (failed)
        return false;
    if (yy.isEmpty() || mm.isEmpty() || dd.isEmpty() || hr.isEmpty() || mi.isEmpty() || sc.isEmpty()) {
        message = tr("unable to read tag DT or TM");
        return false;
    }
    if (src.isEmpty()) {
        message = tr("unable to read tag SRC");
        return false;
    }
    if (logUser.isEmpty()) {
        message = tr("unable to read tag USER");
        return false;
    }
    // Assigned only after the checks have passed, so a refused log leaves the earlier values in
    // place.
    runDateTime = QStringLiteral("%1/%2/%3 %4:%5:%6").arg(yy, mm, dd, hr, mi, sc);
    user = logUser;
    ctlShortName = src;
    // CWD "/s/batch" with SRC "daily.xml" gives "/s/batch/daily.xml".
    ctlPath = cwd.isEmpty() ? src : QStringLiteral("%1/%2").arg(cwd, src);
    return true;
}

QString BatchActionLog::checkMode() const
{
    // An empty result means there is no objection. Mode "write" may use an existing log, so only
    // "create" is tested.
    if (!createMode)
        return QString();
    const QString text
        = QCoreApplication::translate("BatchActionLog", "unable to open LOG file '%1' for mode 'create'");
    // For a server folder the list of server files answers in place of the disk; without a list,
    // nothing is refused.
    if (folder == serverFolder)
        return serverFiles && serverFiles->contains(shortName) ? text.arg(shortName) : QString();
    return QFileInfo::exists(file) ? text.arg(file) : QString();
}

bool BatchActionLog::loadLog()
{
    return readText(file, logText);
}

bool BatchActionLog::loadTmpLog()
{
    return readText(tmpLogFile, logText);
}

QString BatchActionLog::tmpCopyName(const QString &extension) const
{
    QString base = shortName;
    // Slashes become underscores so that the copy is one plain file name, and the base ends at the
    // first dot: "sub/run.v2.xml" gives "sub_run" followed by the time stamp.
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base = base.section(QLatin1Char('.'), 0, 0);
    return batchTempPath(base + timeStamp(), extension);
}

bool BatchActionLog::saveTmpLog()
{
    // The name is chosen once. Later saves overwrite the same copy until remTmpLogFile() clears
    // the path.
    if (tmpLogFile.isEmpty())
        tmpLogFile = tmpCopyName(QStringLiteral(".xml"));
    return writeText(tmpLogFile, logText);
}

bool BatchActionLog::onServer() const
{
    return folder == serverFolder && !shortName.isEmpty();
}

bool BatchActionLog::historyOnServer() const
{
    return history && onServer();
}

void BatchActionLog::takeServerCopy(int status, const QByteArray &bytes, const QString &cause)
{
    // Only 200 and 404 tell whether the server has a log. Taking another status for "none" would
    // start a fresh log although a history may exist, so the refusal is recorded and the text in
    // hand is kept.
    if (status != 200 && status != 404) {
        serverCopy.refused(status, cause);
        return;
    }
    // With none on the server the run starts a fresh log, whatever copy an
    // earlier run or view left here.
    logText = status == 200 ? QString::fromUtf8(bytes) : QString();
    // The outcome of the save is recorded as well, so that historyRefusal() can ask `serverCopy`
    // about it later.
    const bool saved = saveTmpLog();
    serverCopy.written(saved, tmpLogFile);
}

QString BatchActionLog::historyRefusal() const
{
    // A local log, or a run that keeps no history, does not depend on the server copy and is not
    // refused here.
    if (!historyOnServer())
        return QString();
    return serverCopy.refusal(
        QCoreApplication::translate("BatchActionLog", "Unable to read batch log '%1' from study server: %2"),
        shortName);
}

void BatchActionLog::loadTmpHtml()
{
    readText(tmpHtmlFile, htmlText);
}

bool BatchActionLog::saveTmpHtml()
{
    if (tmpHtmlFile.isEmpty())
        tmpHtmlFile = tmpCopyName(QStringLiteral(".html"));
    return writeText(tmpHtmlFile, htmlText);
}

void BatchActionLog::remTmpLogFile()
{
    removeCopy(tmpLogFile);
}

void BatchActionLog::remTmpHtmlFile()
{
    removeCopy(tmpHtmlFile);
}

QString BatchActionLog::getLogFileName() const
{
    // `file` holds a server name without its prefix, so the prefix is put back: "x.xml" is given
    // as "VX:x.xml".
    return folder == serverFolder ? serverFolder + file : file;
}

QString BatchActionLog::getCtlName() const
{
    return folder == serverFolder ? serverFolder + ctlPath : ctlPath;
}

QString BatchActionLog::getCtlShortName() const
{
    return folder == serverFolder ? serverFolder + ctlShortName : ctlShortName;
}

// --- ODRF -------------------------------------------------------------

BatchActionOdrf::~BatchActionOdrf()
{
    // Closed first, because for a server folder the open output has the temporary copy as its
    // target.
    closeOutput();
    remTmpOdrf();
}

void BatchActionOdrf::closeOutput()
{
    // The stream goes before the file: its destructor still flushes buffered text into the file's
    // device.
    delete outStream;
    outStream = nullptr;
    // A file not put in place by now goes; the old one stays.
    delete outFile;
    outFile = nullptr;
}

void BatchActionOdrf::init()
{
    which = when = 0;
    file.clear();
    share = createMode = false;
    // An output still open is given up here, not put in place.
    closeOutput();
}

bool BatchActionOdrf::setWhich(const QString &value)
{
    return readWhich(value, which);
}

bool BatchActionOdrf::setWhen(const QString &value)
{
    return readWhen(value, when);
}

bool BatchActionOdrf::setShare(const QString &value)
{
    return readFlag(value, "yes", "no", share);
}

bool BatchActionOdrf::setMode(const QString &value)
{
    return readFlag(value, "create", "write", createMode);
}

bool BatchActionOdrf::setFile(const QString &name)
{
    file = name;
    if (name.isEmpty())
        return true;
    // The test is case-sensitive, so "keys.DRF" is refused.
    if (!name.endsWith(QLatin1String(".drf")))
        return false;
    const bool server = folder == serverFolder;
    if (server) {
        file = getFile(name, drfPrefix, folder, true);
    } else {
        // A control file in the study's own batch folder keeps its
        // retrieval files in the study's drf folder.
        QString dir = folder;
        // The prefixes end in a slash and the folder does not. With batch prefix "/s/batch/",
        // folder "/s/batch" matches, and drf prefix "/s/drf/" loses its slash to give "/s/drf". An
        // empty prefix is cut by 0, as chopped() must not take more than there is.
        if (folder + QLatin1Char('/') == batchPrefix)
            dir = drfPrefix.chopped(drfPrefix.isEmpty() ? 0 : 1);
        file = getFile(name, drfPrefix, dir, false);
    }
    if (file.isEmpty())
        return false;
    if (server) {
        shortName = file;
        return true;
    }
    if (!isBatchFileWritable(file))
        return false;
    shortName = file.mid(folder.size());
    return true;
}

QString BatchActionOdrf::checkMode() const
{
    if (!createMode)
        return QString();
    const QString text = QCoreApplication::translate("BatchActionOdrf", "unable to open ODRF '%1' for mode 'create'");
    if (folder == serverFolder)
        return serverFiles && serverFiles->contains(shortName) ? text.arg(shortName) : QString();
    return QFileInfo::exists(file) ? text.arg(file) : QString();
}

void BatchActionOdrf::nameTmpOdrf()
{
    // Keeps a name already chosen, so startOdrf(), saveTmpOdrf() and loadTmpOdrf() work on the
    // same copy.
    if (tmpOdrfFile.isEmpty())
        tmpOdrfFile = batchTempPath(QStringLiteral("odrf") + timeStamp(), QStringLiteral(".drf"));
}

bool BatchActionOdrf::startOdrf(const QString &userName, const QString &batchName)
{
    // An output left over from an earlier start is dropped without being put in place.
    closeOutput();
    QString target = file;
    if (folder == serverFolder) {
        nameTmpOdrf();
        target = tmpOdrfFile;
    }
    outError.clear();
    // No file named means no output wanted, and that is a success. saveKey() then returns false,
    // as there is no stream, and endOdrf() returns true.
    if (target.isEmpty())
        return true;
    {
        // Only a retrieval file is ever replaced: a file of another kind
        // named by mistake keeps its contents.
        QFile existing(target);
        // A missing or empty target has nothing to lose and passes. Otherwise its first line must
        // be a comment or a key line.
        if (existing.exists() && existing.size() > 0) {
            if (!existing.open(QIODevice::ReadOnly)) {
                outError = existing.errorString();
                return false;
            }
            if (!isRetrievalLine(existing.readLine())) {
                outError
                    = QCoreApplication::translate("BatchActionOdrf", "'%1' is not a data retrieval file").arg(target);
                return false;
            }
        }
    }
    makeFileFolder(target);
    outFile = new OutputFile(target);
    if (!openRunFile(*outFile)) {
        // The error text is copied before the file object that holds it is deleted.
        outError = outFile->errorString();
        delete outFile;
        outFile = nullptr;
        return false;
    }
    outStream = new QTextStream(outFile->device());
    outStream->setEncoding(QStringConverter::Utf8);
    // Both heading lines begin with "#", so isRetrievalLine() recognises this file when a later
    // run wants to replace it.
    const QDate today = VXdateTime::now().date();
    *outStream << "# " << userName << QString::asprintf(" %04d/%02d/%02d", today.year(), today.month(), today.day())
               << "|Create by DEdavor: " << batchName << "\r\n";
    *outStream << QString::asprintf("# %17s|%5s|%5s|%s", "Id", "Visit", "Plate", "Image") << "\r\n";
    outStream->flush();
    return true;
}

bool BatchActionOdrf::saveKey(qint64 patientId, int visit, int plate, const QString &imageName)
{
    if (!outStream)
        return false;
    // A record's own image name (yyww R nnnnnnn) is not a page of a key.
    const bool ownImage = imageName.size() == 12 && imageName.at(4) == QLatin1Char('R');
    // The keys right-aligned in 19, 5 and 5 places, never cut.
    const auto padded = [](qint64 n, qsizetype width) { return QString::number(n).rightJustified(width); };
    *outStream << padded(patientId, 19) << '|' << padded(visit, 5) << '|' << padded(plate, 5) << '|'
               << (ownImage ? QString() : imageName) << "\r\n";
    // True means only that the key went into the stream. Whether it reached the file is known from
    // endOdrf().
    return true;
}

bool BatchActionOdrf::endOdrf()
{
    if (!outFile) {
        closeOutput();
        return true;
    }
    // Needed before the commit: lines still in the stream's buffer would be missing from the
    // finished file.
    outStream->flush();
    const bool written = outFile->commit();
    if (written)
        setRunFileMode(outFile->fileName(), share);
    else
        outError = outFile->errorString();
    // Comes last, as the file name and the error text above are still read from `outFile`, which
    // is deleted here.
    closeOutput();
    return written;
}

void BatchActionOdrf::remOdrf()
{
    // Only mode "create" allows removal: checkMode() objects there to a file that already exists,
    // so this one comes from the run. In mode "write" the file may be older than the run and is
    // kept.
    if (createMode && !file.isEmpty() && folder != serverFolder)
        QFile::remove(file);
}

bool BatchActionOdrf::saveTmpOdrf(const QByteArray &bytes)
{
    nameTmpOdrf();
    QFile f(tmpOdrfFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(bytes);
    return true;
}

bool BatchActionOdrf::loadTmpOdrf(QByteArray &bytes)
{
    // Reads the copy that startOdrf() writes for a server folder, whereas loadOdrf() reads `file`
    // itself. In both, `bytes` is left untouched on failure.
    if (tmpOdrfFile.isEmpty())
        return false;
    QFile f(tmpOdrfFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

bool BatchActionOdrf::loadOdrf(QByteArray &bytes)
{
    if (file.isEmpty())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

void BatchActionOdrf::remTmpOdrf()
{
    removeCopy(tmpOdrfFile);
}

// --- ACTION -----------------------------------------------------------

BatchAction::~BatchAction()
{
    // The action owns its three parts. Deleting `odrf` and `log` also removes their temporary
    // copies and gives up an ODRF not yet put in place.
    delete apply;
    apply = nullptr;
    delete odrf;
    odrf = nullptr;
    delete log;
    log = nullptr;
}

void BatchAction::init()
{
    // A part may be null when the action does not have it. Existing parts are reset in place and
    // not deleted, so pointers to them stay valid.
    if (apply)
        apply->init();
    if (odrf)
        odrf->init();
    if (log)
        log->init();
}
