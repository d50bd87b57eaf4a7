// The frame of a batch run log: the start (files, the earlier log, prologue
// and header), the summary and the end (the merge and the one write of the
// file).

#include "batch/BatchAction.h"
#include "batch/BatchEntries.h"
#include "batch/BatchFiles.h"
#include "batch/BatchHist.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/BatchXmlWriter.h"
#include "model/VXdateTime.h"
#include "util/OutputFile.h"
#include "util/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int whichData = 1;
constexpr int whichMsg = 2;
constexpr int whichQc = 4;

const char *const historyMarker = "DEdavor_Log_History_Start";

// The stylesheet instruction's href, escaped so that no folder or name ends
// the instruction or its quoted value early.
QString hrefText(const QString &text)
{
    QString out;
    for (const QChar c : BatchXml::attributeText(text)) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            out += QStringLiteral("&#%1;").arg(int(c.unicode()));
        else
            out += c;
    }
    return out;
}

QString prologue(const QString &folder, const QString &styleSheet)
{
    return QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>\n<!--DEdavor Version: %2-->\n"
                          "<!DOCTYPE BATCHLOG [\n<!ATTLIST HN fd ID #IMPLIED>\n<!ATTLIST M fr IDREF #IMPLIED>\n"
                          "<!ATTLIST D fr IDREF #IMPLIED>\n<!ATTLIST Q fr IDREF #IMPLIED>\n"
                          "<!ATTLIST MQ fr IDREF #IMPLIED>\n<!ATTLIST MX fr IDREF #IMPLIED>\n]>")
        .arg(hrefText(folder + QLatin1Char('/') + styleSheet), QLatin1String(programVersion));
}

QString styleFolder()
{
    const QString dir = qEnvironmentVariable("VESSARO_DIR");
    if (!dir.isEmpty())
        return dir + QStringLiteral("/lib/xsl");
    return QCoreApplication::applicationDirPath();
}

// Whether a file's head is a batch run log: its root element BATCHLOG among
// the first tokens. Another kind of file is never replaced by a log.
bool isBatchLog(QFile *file)
{
    file->seek(0);
    QXmlStreamReader xml(file);
    for (int tokens = 0; tokens < 200 && !xml.atEnd(); ++tokens) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("BATCHLOG");
    }
    return false;
}

template <class W> void startWriter(W *w)
{
    w->setAutoFormatting(true);
    w->setAutoFormattingIndent(1);
}

QString twoDigits(int n)
{
    return QString::asprintf("%02d", n);
}

} // namespace

bool BatchLog::logStart(int studyNumber, const QString &user, const QString &styleSheet)
{
    fieldNames.clear();
    const bool started = startLog(studyNumber, user, styleSheet);
    flushText();
    return started;
}

bool BatchLog::startLog(int studyNumber, const QString &user, const QString &styleSheet)
{
    if (!batch)
        return false;
    hist->clear();
    BatchAction *actions = batch->action;
    log = nullptr;
    odrf = nullptr;
    if (actions) {
        if (const BatchActionApply *apply = actions->apply) {
            if (apply->which & whichData)
                ndApply = 1;
            if (apply->which & whichMsg)
                nmApply = 1;
            if (apply->which & (whichQc | whichData))
                nqApply = neqApply = nmqApply = nmxApply = 1;
        }
        log = actions->log;
        odrf = actions->odrf;
    }
    errorText.clear();
    if (!log)
        return true;

    closeLogFile();
    delete writer;
    writer = nullptr;
    logOn = log->which != 0;
    odrfOn = odrf && odrf->which != 0;

    const bool onServer = log->folder == QLatin1String("VX:");
    const QString path = onServer ? log->tmpLogFile : log->file;
    const QString outLog = onServer ? log->shortName : log->file;
    QString outDrf;
    if (odrfOn)
        outDrf = odrf->folder == QLatin1String("VX:") ? odrf->shortName : odrf->file;
    const QString folder = styleFolder();

    if (logOn && !path.isEmpty()) {
        makeFileFolder(path);
        logFile = new QFile(path);
        // Only read here, for its kind and history: the run's whole log
        // replaces it as the run ends, and a missing one is made only then.
        QString cause = whyNotWritable(path);
        if (cause.isEmpty() && logFile->exists() && !logFile->open(QIODevice::ReadOnly))
            cause = logFile->errorString();
        // A file of another kind is not ours to replace; a log that keeps
        // its history says what is wrong with it when it is read.
        if (cause.isEmpty() && !log->history && logFile->size() > 0 && !isBatchLog(logFile))
            cause = tr("'%1' is not a batch log").arg(path);
        if (!cause.isEmpty()) {
            closeLogFile();
            errorText = tr("unable to write to LOG file '%1'").arg(path) + QLatin1Char('\n') + cause;
            return false;
        }
        if (logFile->isOpen())
            logFile->seek(0);
    }

    if (odrfOn && !odrf->startOdrf(user, batch->name)) {
        errorText = tr("unable to open ODRF '%1'").arg(odrf->file);
        if (!odrf->outError.isEmpty())
            errorText += QLatin1Char('\n') + odrf->outError;
        return false;
    }

    if (log->history && logFile && logFile->size() > 0) {
        historyMode = true;
        if (!hist->read(logFile)) {
            errorText = hist->errorText;
            return false;
        }
        logFile->seek(0);
    } else {
        historyMode = false;
    }

    log->historyText.clear();
    log->logText.clear();
    log->htmlText.clear();
    building.clear();
    historyPiece = -1;

    writer = new BatchXmlWriter(&building);
    startWriter(writer);
    writer->writeStartDocument();
    building.replace(
        QLatin1String("<?xml version=\"1.0\"?>"), QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    writer->writeDTD(prologue(folder, styleSheet));

    const QDateTime now = VXdateTime::now();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString mm = twoDigits(date.month());
    const QString dd = twoDigits(date.day());
    const QString hr = twoDigits(time.hour());
    const QString mi = twoDigits(time.minute());
    const QString sc = twoDigits(time.second());
    startTimeText = QStringLiteral("%1:%2:%3.%4")
                        .arg(QString::number(time.hour()), QString::number(time.minute()),
                            QString::number(time.second()), QString::number(time.msec()));
    log->studyNumber = studyNumber;
    log->runDateTime = QStringLiteral("%1/%2/%3 %4:%5:%6").arg(QString::number(date.year()), mm, dd, hr, mi, sc);
    log->user = user;
    runClock.start();
    errorText.clear();

    writer->writeStartElement(QStringLiteral("BATCHLOG"));
    BatchXml::attribute(writer, QStringLiteral("version"), QStringLiteral("1.0"));
    BatchXml::attribute(writer, QStringLiteral("n"), batch->name);

    const bool copied = historyMode && readHistoryHL(errorText);
    if (!copied) {
        if (!errorText.isEmpty())
            return false;
        writer->writeStartElement(QStringLiteral("HL"));
    }
    runNumber = ++lastRunNumber;
    errorText.clear();

    writer->writeStartElement(QStringLiteral("HN"));
    BatchXml::attribute(writer, QStringLiteral("fd"), runNumber);
    BatchXml::attribute(writer, QStringLiteral("cur"), QStringLiteral("1"));
    writer->writeStartElement(QStringLiteral("DT"));
    writer->writeTextElement(QStringLiteral("YY"), QString::number(date.year()));
    writer->writeTextElement(QStringLiteral("MM"), mm);
    writer->writeTextElement(QStringLiteral("DD"), dd);
    writer->writeEndElement();
    writer->writeStartElement(QStringLiteral("TM"));
    writer->writeTextElement(QStringLiteral("HR"), hr);
    writer->writeTextElement(QStringLiteral("MI"), mi);
    writer->writeTextElement(QStringLiteral("SC"), sc);
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();

    BatchXml::textElement(writer, QStringLiteral("STUDY"), QString::number(studyNumber));
    BatchXml::textElement(writer, QStringLiteral("CWD"), cwd);
    BatchXml::textElement(writer, QStringLiteral("SRC"), src);
    BatchXml::textElement(writer, QStringLiteral("USER"), user);
    BatchXml::textElement(writer, QStringLiteral("OUTLOG"), outLog);
    BatchXml::textElement(writer, QStringLiteral("OUTDRF"), outDrf);

    if (historyMode && !readHistoryR(errorText) && !errorText.isEmpty())
        return false;
    return true;
}

bool BatchLog::readHistoryHL(QString &error)
{
    error.clear();
    if (!log || !log->history || !logFile || !writer)
        return false;
    delete historyReader;
    historyReader = new QXmlStreamReader(logFile);
    QXmlStreamReader *xml = historyReader;
    bool failed = false;
    bool rootSeen = false;
    bool hlEnded = false;
    int tokens = 0;
    QString element;
    while (!failed && !hlEnded && !xml->atEnd()) {
        if (tokens >= 200 && !rootSeen) {
            failed = true;
            break;
        }
        const QXmlStreamReader::TokenType token = xml->readNext();
        if (token == QXmlStreamReader::Invalid) {
            failed = true;
        } else if (token == QXmlStreamReader::StartElement) {
            element = xml->name().toString();
            if (element == QLatin1String("BATCHLOG")) {
                rootSeen = true;
            } else if (element == QLatin1String("HL")) {
                writer->writeStartElement(QStringLiteral("HL"));
            } else if (element == QLatin1String("HN")) {
                const QString fd = xml->attributes().value(QLatin1String("fd")).toString();
                bool isNumber = false;
                const int n = fd.toInt(&isNumber, 10);
                if (isNumber) {
                    lastRunNumber = qMax(lastRunNumber, n);
                } else {
                    failed = true;
                    error = tr("Line %1: %2 %3: %4 '%5'")
                                .arg(QString::number(xml->lineNumber()), element, QStringLiteral("fd"),
                                    tr("invalid value 'fd=\"%1\"").arg(fd), fd);
                }
                writer->writeStartElement(QStringLiteral("HN"));
                BatchXml::attribute(writer, QStringLiteral("fd"), fd);
            } else if (element == QLatin1String("DT") || element == QLatin1String("TM")) {
                writer->writeStartElement(element);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView n = xml->name();
            if (n == QLatin1String("DT") || n == QLatin1String("TM") || n == QLatin1String("HN"))
                writer->writeEndElement();
            else if (n == QLatin1String("HL"))
                hlEnded = true;
        } else if (token == QXmlStreamReader::Characters && !xml->isWhitespace()) {
            static const QStringList textElements = { QStringLiteral("YY"), QStringLiteral("MM"), QStringLiteral("DD"),
                QStringLiteral("HR"), QStringLiteral("MI"), QStringLiteral("SC") };
            if (textElements.contains(element))
                BatchXml::textElement(writer, element, xml->text().toString().simplified());
        }
        ++tokens;
    }
    if (xml->hasError()) {
        error = tr("Line %1: %2").arg(QString::number(xml->lineNumber()), xml->errorString());
        return false;
    }
    if (!failed && (!rootSeen || !hlEnded)) {
        error = tr("Invalid BATCHLOG file");
        return false;
    }
    return !failed;
}

bool BatchLog::readHistoryR(QString &error)
{
    error.clear();
    if (!log || !log->history || !logFile || !historyReader || !writer)
        return false;
    if (!historyMode)
        return false;
    writer->writeComment(QLatin1String(historyMarker));
    flushText();
    historyPiece = log->logText.endPiece();
    return true;
}

void BatchLog::logSummary()
{
    // A record left unended saved nothing the log learnt of.
    settleRecord();
    if (!writer)
        return;
    writer->writeStartElement(QStringLiteral("SUMMARY"));
    writer->writeTextElement(
        QStringLiteral("NSEC"), QString::number(runClock.isValid() ? runClock.elapsed() / 1000 : 0));
    saveCounts(writer);
    writer->writeEmptyElement(QStringLiteral("NODRF"));
    BatchXml::attribute(writer, QStringLiteral("ok"), nodrfOk);
    writer->writeEndElement();
}

bool BatchLog::logEnd()
{
    bool written = true;
    if (writer)
        writer->writeEndDocument();
    flushText();
    if (historyMode && log) {
        // The kept records are written one level down, as they stand in the
        // document, inside a frame that is then taken away.
        QString framed;
        QXmlStreamWriter kept(&framed);
        startWriter(&kept);
        kept.writeStartElement(QStringLiteral("BATCHLOG"));
        hist->save_mR(&kept);
        hist->writer = nullptr;
        kept.writeEndElement();
        const QLatin1String open("<BATCHLOG>");
        const QLatin1String close("\n</BATCHLOG>");
        const qsizetype from = framed.indexOf(open);
        const qsizetype to = framed.lastIndexOf(close);
        if (from >= 0 && to > from)
            log->historyText = framed.mid(from + open.size(), to - from - open.size());
        // They stand right after the history marker, before this run's
        // first record.
        if (!log->historyText.isEmpty() && historyPiece >= 0)
            log->logText.insert(historyPiece, log->historyText);
    }
    if (logFile && log) {
        // The whole log replaces the earlier file only once it is written:
        // a failed write leaves that file whole, and is reported.
        const QString path = logFile->fileName();
        closeLogFile();
        OutputFile out(path);
        const bool ok = openRunFile(out) && log->logText.write(*out.device()) && out.commit();
        if (!ok) {
            errorText = tr("unable to write to LOG file '%1'").arg(path) + QLatin1Char('\n') + out.errorString();
            written = false;
        } else {
            setRunFileMode(path, log->share);
        }
    }
    delete writer;
    writer = nullptr;
    if (odrf) {
        // Written whole as the log is, or not at all: the old file stays.
        if (!odrf->endOdrf()) {
            const QString text
                = tr("unable to write to ODRF '%1'").arg(odrf->file) + QLatin1Char('\n') + odrf->outError;
            errorText = errorText.isEmpty() ? text : errorText + QLatin1Char('\n') + text;
            written = false;
        } else if (nodrfOk == 0) {
            odrf->remOdrf();
        }
    }
    hist->clear();
    return written;
}
