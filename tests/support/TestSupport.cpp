/*
 * Finds the test data and build folders, writes and reads small files, builds batch control texts,
 * and brings a batch run's log into a form that tests can compare. The folders come from
 * environment variables, with paths compiled in as the fall-back. For a run cut part way,
 * keepingRunFiles and batchTraceFile describe the files with their old bytes and a test of
 * wholeness, and cutRunProblem reads the same paths again after the run and judges them in order.
 * No function here keeps state between calls.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtGlobal>

#include <algorithm>

namespace ost {

QString testDataDir()
{
    // A variable set to nothing counts as not set, so the source tree's folder is used then too.
    const QString fromEnv = qEnvironmentVariable("OST_TEST_DATA");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(OST_SOURCE_DIR "/tests/data");
}

QString fixturePath(const QString &relative)
{
    // QDir::filePath returns an absolute path unchanged, so only a relative name lands under the
    // data folder.
    return QDir(testDataDir()).filePath(relative);
}

QByteArray readFixture(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("fixture %s cannot be read", qPrintable(file.fileName()));
        return {};
    }
    return file.readAll();
}

QString buildDir()
{
    const QString fromEnv = qEnvironmentVariable("OST_BUILD_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(OST_BINARY_DIR);
}

bool writeFakeMailPacker(
    const QString &binDir, const QString &argsFile, const QString &keptFile, int exitCode, const QByteArray &output)
{
    QFile script(QDir(binDir).filePath(QStringLiteral("mpack")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script walks its arguments twice: once to append each to argsFile, so several calls add
    // up there, and once to leave the last in "last" and the one before it in "prev". With "-s
    // title file address", prev ends as "file", which is copied over keptFile.
    QByteArray text = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + argsFile.toUtf8()
        + "'; done\nprev=; last=; for a in \"$@\"; do prev=$last; last=$a; done\ncp \"$prev\" '" + keptFile.toUtf8()
        + "'\n";
    if (!output.isEmpty())
        text += "echo '" + output + "'\n";
    // The explicit exit comes last, so the caller sees exitCode and not the status of cp or echo.
    text += "exit " + QByteArray::number(exitCode) + "\n";
    script.write(text);
    script.close();
    // A file made by open is not executable; without this step the packer could not be run by its
    // path.
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray runLogTree(const QByteArray &log)
{
    QXmlStreamReader xr(log);
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    // Set at the first element and never reset: comments before the root are dropped, later ones
    // are kept.
    bool inRoot = false;
    while (!xr.atEnd()) {
        switch (xr.readNext()) {
        case QXmlStreamReader::StartElement: {
            inRoot = true;
            w.writeStartElement(xr.qualifiedName().toString());
            // The order of attributes means nothing in XML, so they are sorted: b="2" a="1" and
            // a="1" b="2" give the same text.
            QXmlStreamAttributes attributes = xr.attributes();
            std::sort(attributes.begin(), attributes.end(),
                [](const auto &a, const auto &b) { return a.qualifiedName() < b.qualifiedName(); });
            w.writeAttributes(attributes);
            break;
        }
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is asked for first, so a section of blanks alone is kept, while plain white
            // space is dropped and the writer's own indentation takes its place.
            if (xr.isCDATA())
                w.writeCDATA(xr.text().toString());
            else if (!xr.isWhitespace())
                w.writeCharacters(xr.text().toString());
            break;
        case QXmlStreamReader::Comment:
            if (inRoot)
                w.writeComment(xr.text().toString());
            break;
        default:
            break;
        }
    }
    // On an error the part written so far is thrown away, so a broken log cannot pass for a
    // shorter good one.
    return xr.hasError() ? "not well-formed: " + xr.errorString().toUtf8() : out.toUtf8();
}

QList<int> runLogRuns(const QByteArray &log)
{
    QList<int> runs;
    QXmlStreamReader xr(log);
    while (!xr.atEnd()) {
        // Reading stops at the first closing HL, so an HN further down is not counted. An HN
        // without a numeric fd is listed as 0.
        const QXmlStreamReader::TokenType token = xr.readNext();
        if (token == QXmlStreamReader::StartElement && xr.name() == QLatin1String("HN"))
            runs.append(xr.attributes().value(QLatin1String("fd")).toInt());
        else if (token == QXmlStreamReader::EndElement && xr.name() == QLatin1String("HL"))
            break;
    }
    return runs;
}

QByteArray retrievalFileControl(const QByteArray &drf)
{
    // The name goes into the attribute as it is, without escaping, so drf must hold no quote,
    // ampersand or angle bracket.
    return "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n <BATCH name=\"bydrf\">\n  <ACTION>\n"
           "   <APPLY which=\"data\" when=\"changes\" level=\"1\"/>\n"
           "   <LOG which=\"data msg\" when=\"all\" file=\"bydrf.xml\" share=\"no\" mode=\"write\" history=\"no\"/>\n"
           "  </ACTION>\n  <CRITERIA>\n   <IDRF file=\""
        + drf + "\"/>\n   <EDIT>default_ae_start</EDIT>\n  </CRITERIA>\n </BATCH>\n</BATCHLIST>\n";
}

QByteArray keepingControl()
{
    return "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n <BATCH name=\"keys\">\n  <ACTION>\n"
           "   <LOG which=\"data msg qc\" when=\"all\" file=\"keys.xml\" share=\"no\" mode=\"write\" history=\"no\"/>\n"
           "   <ODRF which=\"data msg qc\" when=\"all\" file=\"keys.drf\" share=\"no\" mode=\"write\"/>\n"
           "  </ACTION>\n  <CRITERIA>\n   <PLATE include=\"2\"/>\n   <EDIT>check_weight</EDIT>\n"
           "  </CRITERIA>\n </BATCH>\n</BATCHLIST>\n";
}

bool runStoppedBeforeItBegan(const QByteArray &requestLog, const QByteArray &fileType)
{
    // The fetch itself must be in the log; an empty log therefore gives false instead of looking
    // like a run that stopped early.
    return requestLog.contains(QByteArray("cmd=getfile&type=").append(fileType))
        && !requestLog.contains("cmd=taskbyfields") && !requestLog.contains("cmd=lock")
        && !requestLog.contains("cmd=putfile");
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure too, since the count written must equal the size asked
    // for.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

QString cutRunProblem(const QList<RunFile> &files, const QString &said, const QString &cause, bool *cut)
{
    *cut = false;
    // Once one file is old, each later one must be old as well. New, old, old passes with cut set;
    // new, old, new fails at the third file.
    for (const RunFile &f : files) {
        // A missing or unreadable file reads as empty: it passes for old only where old is empty,
        // and otherwise has to pass the test of wholeness.
        const QByteArray now = fileBytes(f.path);
        if (now == f.old) {
            *cut = true;
            if (!said.contains(f.failure) || !said.contains(cause))
                return QStringLiteral("'%1' kept its old bytes without a word: %2").arg(f.path, said);
        } else if (*cut) {
            return QStringLiteral("'%1' was written after a file the disk refused").arg(f.path);
        } else if (!f.whole(now)) {
            return QStringLiteral("'%1' is not whole: %2").arg(f.path, QString::fromUtf8(now.right(200)));
        }
    }
    return QString();
}

QList<RunFile> keepingRunFiles(const QString &folder, const QByteArray &keys)
{
    const QString log = QDir(folder).filePath(QStringLiteral("keys.xml"));
    const QString drf = QDir(folder).filePath(QStringLiteral("keys.drf"));
    // The log's old bytes are taken from the file as it stands, so call this after a whole run and
    // before the old bytes are put in place. The comment added after the root makes them fail the
    // log's own test of wholeness. The second test holds a copy of keys, as it outlives this call.
    return {
        { log, fileBytes(log) + "<!-- old -->\n",
            [](const QByteArray &b) { return b.trimmed().endsWith("</BATCHLOG>"); },
            QStringLiteral("unable to write to LOG file '%1'").arg(log) },
        { drf, keys + "# old\r\n", [keys](const QByteArray &b) { return b == keys; },
            QStringLiteral("unable to write to ODRF '%1'").arg(drf) },
    };
}

RunFile batchTraceFile(const QString &path, const QByteArray &old)
{
    // Only the fixed part of the closing line is looked for; what follows "at " differs from run
    // to run.
    return { path, old, [](const QByteArray &b) { return b.contains("\n===== End of DEdavor edit check trace at "); },
        QStringLiteral("Unable to write to trace file '%1'.").arg(path) };
}

} // namespace ost
