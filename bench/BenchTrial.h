#pragma once

// The generated trial-size study that the benchmarks at trial scale share,
// and a stand-in server of their own on it. Study 254 with 50 sites of 200
// patients (pids s*1000+1 .. s*1000+200 at site s, which holds s*1000+1 ..
// s*1000+999), 30 pages a patient (300,000 pages: enrolment, 20 vital-signs
// visits, 5 adverse events and 4 medication pages), 12,505 queries and
// 4,001 reasons (on every 16th and 50th page, of those of the vital-signs
// plate); a site 51 opened late with 3 patients; and the demo's two
// QC report pages (plate 501). It is written as the seed's records.txt and
// imported by vxserver at its first start.

#include "VxServerProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace trial {

constexpr int sites = 50;
constexpr int patientsPerSite = 200;
constexpr int newSitePatients = 3; // site 51, opened late
constexpr int queryEvery = 300000 / 18000; // 12,505 queries, on vital-signs pages only
constexpr int reasonEvery = 50; // 4,001 reasons, the same
inline const QString login = QStringLiteral("monitor");
inline const QString password = QStringLiteral("Monitor254!");
inline const QByteArray stamp = "monitor 26/11/02 10:00:00";

inline bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// The demo seed with the trial's sites and records.
inline bool writeTrialSeed(const QString &dir)
{
    if (!copyTree(QStringLiteral(OST_DEMO_SEED), dir))
        return false;
    const QString study = dir + QStringLiteral("/studies/254/");
    QByteArray centers;
    for (int s = 1; s <= sites + 1; ++s)
        centers += QByteArray::number(s) + "|S" + QByteArray::number(s) + "|Site " + QByteArray::number(s)
            + "|Dr Site|+44 1000 000000|1 Road|Town|UK|||" + QByteArray::number(s * 1000 + 1) + ' '
            + QByteArray::number(s * 1000 + 999) + '\n';
    centers += "99|EM|Error monitor|Data management|||||||ERROR MONITOR\n";
    QFile c(study + QStringLiteral("centers"));
    if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate) || c.write(centers) != centers.size())
        return false;
    c.close();

    QFile r(study + QStringLiteral("records.txt"));
    if (!r.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    int page = 0;
    auto add = [&](int plate, int visit, int pid, const QByteArray &values) {
        const QByteArray keys = "|254|" + QByteArray::number(plate) + '|' + QByteArray::number(visit) + '|'
            + QByteArray::number(pid) + '|';
        const int status = 1 + page % 3;
        out += "d|" + QByteArray::number(status) + "|1|0000/0000000" + keys + values + stamp + '|' + stamp + "|\n";
        if (plate == 2 && page % queryEvery == 0)
            out += "q|" + QByteArray::number(page / queryEvery % 6) + "|1|0000/0000000" + keys
                + "6|1||||Weight (kg)|72.5|" + QByteArray::number(1 + page % 5) + "|1|Please confirm the weight|Note|"
                + stamp + '|' + stamp + "||" + (page % 7 == 0 ? "2" : "1") + "|\n";
        if (plate == 2 && page % reasonEvery == 0)
            out += "r|" + QByteArray::number(1 + page % 3) + "|1|0000/0000000" + keys + "7|OTH|Measured twice|" + stamp
                + '|' + stamp + "|\n";
        ++page;
    };
    for (int s = 1; s <= sites + 1; ++s) {
        for (int p = 1; p <= (s > sites ? newSitePatients : patientsPerSite); ++p) {
            const int pid = s * 1000 + p;
            add(1, 0, pid, "ABC|12/03/1970|2|1|09:30|1|");
            for (int v = 1; v <= 20; ++v)
                add(2, v, pid,
                    "05/11/2026|" + QByteArray::number(60 + page % 40) + '|' + QByteArray::number(110 + page % 50)
                        + "|35|0|2|");
            for (int v = 1; v <= 5; ++v)
                add(3, v, pid, "Headache|1|04/11/2026|0|14:15|GLU|1|");
            for (int v = 1; v <= 4; ++v)
                add(12, v, pid, "Aspirin|100|Metformin|500|1|");
        }
        if (r.write(out) != out.size())
            return false;
        out.clear();
    }
    // The demo's QC report pages, as they stand there.
    QFile demo(QStringLiteral(OST_DEMO_SEED "/studies/254/records.txt"));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : demo.readAll().split('\n'))
        if (line.startsWith("d|") && line.contains("|254|501|"))
            out += line + '\n';
    return r.write(out) == out.size() && r.flush();
}

// A vxserver of its own on a data folder seeded from the folder given.
struct TrialServer
{
    QProcess process;
    quint16 port = 0;
    // The control path's token.
    QByteArray token;

    bool start(const QString &seed, const QString &data)
    {
        process.setProgram(ost::VxServerProcess::program());
        process.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data,
            QStringLiteral("--seed"), seed });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QByteArray said;
        QDeadlineTimer deadline(600000);
        while (!deadline.hasExpired() && said.count('\n') < 2)
            if (process.waitForReadyRead(1000))
                said += process.readAllStandardOutput();
        if (!said.startsWith("listening on "))
            return false;
        port = quint16(said.mid(13, said.indexOf('\n') - 13).trimmed().toUInt());
        const qsizetype at = said.indexOf("control token ");
        token = at < 0 ? QByteArray() : said.mid(at + 14, said.indexOf('\n', at) - at - 14).trimmed();
        return port != 0;
    }
    ~TrialServer()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace trial
