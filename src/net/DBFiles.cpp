// Server files: SAS jobs and their results, batch control files and run
// logs, data retrieval files, the typed files of the request broker, the
// HTML form of a batch log and the submission of a PDF.

#include "net/DB.h"
#include "net/DBRequestParts.h"

using dbrequest::compressed;
using dbrequest::localLine;

namespace {

// "&param=" only when there are parameters.
RequestPath &optionalParam(RequestPath &p, const QString &parameters)
{
    // The caller's path is changed in place and handed back, so the call can stand directly as an
    // argument of enqueue.
    if (!parameters.isEmpty())
        p.text("param", parameters);
    return p;
}

// Starts the path with the command and puts "type" first. It returns by value, so callers can
// chain further parameters onto it within one expression.
RequestPath fileOfType(const char *command, const QString &type)
{
    RequestPath p(command);
    p.text("type", type);
    return p;
}

const QString sas = QStringLiteral("sas");

} // namespace

// Differs from getSasJob() only in the last flag: "zipped" asks for the result, "compress" for the
// job. Swapping them would fetch the other one.
quint16 DB::getRunSasResult(QObject *receiver, const QString &job)
{
    return enqueue(receiver, fileOfType("getfile", sas).text("name", job).flag("zipped"));
}

quint16 DB::runMzrModule(QObject *receiver, int module, const QString &name, const QString &parameters)
{
    RequestPath p = fileOfType("runmzr", QStringLiteral("mzrmodule"));
    // The module is a signed int and goes through snum(); the unsigned values elsewhere use num().
    p.text("name", name).snum("module", module);
    return enqueue(receiver, optionalParam(p, parameters));
}

quint16 DB::runMzr(QObject *receiver, const QString &name, const QString &parameters)
{
    RequestPath p = fileOfType("runmzr", QStringLiteral("mzr"));
    p.text("name", name);
    return enqueue(receiver, optionalParam(p, parameters));
}

// Sends "param" only when there are parameters, and neither "create" nor "createall".
quint16 DB::runSasJob(QObject *receiver, const QString &job, const QString &parameters)
{
    RequestPath p = fileOfType("run", sas);
    p.text("name", job);
    return enqueue(receiver, optionalParam(p, parameters));
}

// Uses the same command and type as runSasJob(); the closing flag is what tells the two apart, so
// one of "create" and "createall" is sent in each case.
quint16 DB::createSasJob(QObject *receiver, const QString &job, const QString &parameters, bool all)
{
    // "&param=" goes also when empty.
    return enqueue(receiver,
        fileOfType("run", sas).text("name", job).text("param", parameters).flag(all ? "createall" : "create"));
}

quint16 DB::getSasJob(QObject *receiver, const QString &job)
{
    return enqueue(receiver, fileOfType("getfile", sas).text("name", job).flag("compress"));
}

quint16 DB::getSasJobList(QObject *receiver)
{
    return enqueue(receiver, fileOfType("enumerate", sas));
}

quint16 DB::getBatchLogFile(QObject *receiver, const QString &name)
{
    return enqueue(receiver, fileOfType("getfile", QStringLiteral("batchlog")).text("name", name).flag("compress"));
}

quint16 DB::getBatchCtlFile(QObject *receiver, const QString &name)
{
    return enqueue(receiver, fileOfType("getfile", QStringLiteral("batchctl")).text("name", name).flag("compress"));
}

// One list serves both kinds of batch file: it is asked for as "batch", whereas the files
// themselves are fetched as "batchlog" and "batchctl".
quint16 DB::getBatchFileList(QObject *receiver)
{
    return enqueue(receiver, fileOfType("enumerate", QStringLiteral("batch")));
}

quint16 DB::getDrfFile(QObject *receiver, const QString &name)
{
    return enqueue(receiver, fileOfType("getfile", QStringLiteral("drf")).text("name", name).flag("compress"));
}

quint16 DB::getDrfFileList(QObject *receiver)
{
    return enqueue(receiver, fileOfType("enumerate", QStringLiteral("drf")));
}

// The general form of the typed fetches above, with the study added. "compress" is always asked
// for, so the receiver reads the reply with uncompressedBody(), not bodyBytes().
quint16 DB::getFile(QObject *receiver, const QString &type, const QString &name, unsigned study)
{
    RequestPath p = fileOfType("getfile", type);
    p.text("name", name);
    dbrequest::study(p, study).flag("compress");
    return enqueue(receiver, p);
}

quint16 DB::getFileList(QObject *receiver, const QString &type, unsigned study)
{
    RequestPath p = fileOfType("enumerate", type);
    return enqueue(receiver, dbrequest::study(p, study));
}

quint16 DB::getBatchHtml(QObject *receiver, const QByteArray &body, bool compressedBody, const QString &stylesheet)
{
    // The caller compresses the log itself and says so.
    RequestPath p("getbatchhtml");
    // An empty stylesheet leaves "xsl" out altogether instead of sending it without a value.
    if (!stylesheet.isEmpty())
        p.text("xsl", stylesheet);
    p.flag("compressed", compressedBody);
    return enqueue(receiver, p, body);
}

// Nothing is compressed here either: compressedBody only sets the flag and must match what the
// caller did to the body. An empty senderInfo is left out.
quint16 DB::submitPDF(QObject *receiver, const QByteArray &body, const QString &senderInfo, bool compressedBody)
{
    RequestPath p("submitpdf");
    p.flag("compressed", compressedBody);
    if (!senderInfo.isEmpty())
        p.text("senderinfo", senderInfo);
    return enqueue(receiver, p, body);
}

// The job name travels in the body, not in the path. This is the request deleteFile() makes for
// the type "sas".
quint16 DB::deleteSasJob(QObject *receiver, const QString &job)
{
    return enqueue(receiver, fileOfType("deletefile", sas), localLine(job));
}

quint16 DB::putSasJob(QObject *receiver, const QString &job, const QByteArray &jobFile)
{
    return enqueue(receiver, fileOfType("putfile", sas).text("name", job).flag("compressed"), compressed(jobFile));
}

// The caller lays out the list; it is compressed here and flagged as such. For a single pair
// renameFile() sends a plain line under the same command, without the flag.
quint16 DB::renameFiles(QObject *receiver, const QString &type, const QByteArray &list)
{
    return enqueue(receiver, fileOfType("renamefile", type).flag("compressed"), compressed(list));
}

// The body is one line with both names: "a" and "b" give "a|b". The bar is the separator, so
// neither name may contain one, and the old name must come first.
quint16 DB::renameFile(QObject *receiver, const QString &type, const QString &oldName, const QString &newName)
{
    return enqueue(receiver, fileOfType("renamefile", type), localLine(oldName + QLatin1Char('|') + newName));
}

quint16 DB::deleteFiles(QObject *receiver, const QString &type, const QByteArray &list)
{
    return enqueue(receiver, fileOfType("deletefile", type).flag("compressed"), compressed(list));
}

// The single-name form of deleteFiles(): the same command, but an uncompressed line and therefore
// no "compressed" flag.
quint16 DB::deleteFile(QObject *receiver, const QString &type, const QString &name)
{
    return enqueue(receiver, fileOfType("deletefile", type), localLine(name));
}

// Compresses the contents itself, so callers pass them plain; contents already compressed would be
// packed twice. The drf and batch put methods below only fix the type and rely on this.
quint16 DB::putFile(QObject *receiver, const QString &type, const QString &name, const QByteArray &contents)
{
    return enqueue(receiver, fileOfType("putfile", type).text("name", name).flag("compressed"), compressed(contents));
}

quint16 DB::putDrfFile(QObject *receiver, const QString &name, const QByteArray &contents)
{
    return putFile(receiver, QStringLiteral("drf"), name, contents);
}

quint16 DB::putBatchLogFile(QObject *receiver, const QString &name, const QByteArray &contents)
{
    return putFile(receiver, QStringLiteral("batchlog"), name, contents);
}

quint16 DB::putBatchCtlFile(QObject *receiver, const QString &name, const QByteArray &contents)
{
    return putFile(receiver, QStringLiteral("batchctl"), name, contents);
}
