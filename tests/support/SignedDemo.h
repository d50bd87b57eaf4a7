#pragma once

// The demo study as demo/start seeds it for signing: its vital signs plate
// (2) carries signature name, date and time fields after the smoker box and
// the monitor's saves ask for the signature password. vxdemodocs makes the
// change in the server's data folder, which the server then seeds anew.
// Header only; the test's target depends on vxdemodocs.

#include "VxServerProcess.h"

#include "model/Study.h"
#include "net/EdcRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// The server started on a fresh data folder seeded for signing: one that
// runs is ended first (its start does it), so a road test's rows that sign
// call this alone, on the server their class started.
inline bool startSignedDemo(ost::VxServerProcess &server, QString *why)
{
    if (!server.start(why))
        return false;
    server.stop();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QFileInfo(ost::VxServerProcess::program()).absolutePath() + QStringLiteral("/vxdemodocs"),
        { QStringLiteral("--signature"), server.dataDir() + QStringLiteral("/studies/254") });
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("vxdemodocs --signature failed: ") + tool.errorString();
        return false;
    }
    for (const char *suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite") + QLatin1String(suffix));
    return server.restart(why);
}

// The field values of a vital signs page after the keys: visit date,
// weight, systolic pressure, pain, smoker, then the three signature fields.
struct VitalsPage
{
    quint64 pid = 0;
    unsigned visit = 1;
    int status = 1;
    int level = 1;
    QString sigName;
    QString sigDate;
    QString sigTime;
    QString image = QStringLiteral("0000/0000000");
};

inline VitalsPage vitals(quint64 pid, unsigned visit, int status, int level)
{
    VitalsPage p;
    p.pid = pid;
    p.visit = visit;
    p.status = status;
    p.level = level;
    return p;
}

// Writes the page as a new or changed record ("*" stamps for the server),
// from the copy of it the writer names.
inline bool putVitals(EdcRequest &request, const VitalsPage &p, const PageCopy &from = PageCopy())
{
    const QString line = QStringLiteral("d|%1|%2|%3|254|2|%4|%5|05/11/2026|70.0|120|35|0|%6|%7|%8|%1|*|*|\r\n")
                             .arg(p.status)
                             .arg(p.level)
                             .arg(p.image)
                             .arg(p.visit)
                             .arg(p.pid)
                             .arg(p.sigName, p.sigDate, p.sigTime);
    return request.putRecord(p.pid, 2, p.visit, line, from);
}

// The same through a part of the study's own connection, from no copy.
inline bool putVitals(Study *study, const VitalsPage &p)
{
    EdcRequest request(study->getDB());
    request.study = study;
    return putVitals(request, p);
}

// The prefix of the image names the session may give its pages, from its
// sequence request, in a received page's form ("2651/1001"): a name is the
// prefix and three digits, as the client names a new page image. Empty when
// the request fails.
inline QString sessionImagePrefix(EdcRequest &request)
{
    if (!request.reqSequence() || request.sequence.trimmed().size() != 9)
        return QString();
    QString prefix = request.sequence.trimmed();
    prefix[4] = QLatin1Char('/');
    return prefix;
}

// The fields of the page's "d|" line as the server holds it; empty when none.
inline QStringList storedVitals(const ost::VxServerProcess &server, quint64 pid, unsigned visit)
{
    const QByteArray lines
        = server.storedPage("id=" + QByteArray::number(pid) + "&plate=2&visit=" + QByteArray::number(visit));
    for (const QByteArray &line : lines.split('\n')) {
        if (line.startsWith("d|"))
            return QString::fromUtf8(line.mid(2)).split(QLatin1Char('|'));
    }
    return {};
}
