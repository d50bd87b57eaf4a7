#pragma once

// What the benchmarks that seed the stand-in server with records and watch
// their memory share: the process's peak resident size and a vital-signs
// record line of the demo study.

#include <QFile>
#include <QString>

#include <malloc.h>

namespace bench {

// A line of a process's status file in kB ("VmRSS", "VmHWM"), the process
// a pid or "self"; -1 when it cannot be read.
inline qint64 statusKb(const QString &process, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(process));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = key + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The process's peak resident size (VmHWM) in kB, 0 when unknown.
inline long peakKb()
{
    return long(qMax<qint64>(0, statusKb(QStringLiteral("self"), "VmHWM")));
}

// Starts the peak resident size anew from what the process holds now, once
// the heap has given back the memory it holds free: what an earlier
// benchmark freed would otherwise stay resident, and a later run would grow
// into it unseen.
inline void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A vital-signs record (plate 2) of the demo study, without its "d|" tag;
// i varies the values.
inline QString vitalsLine(quint64 pid, unsigned visit, int i)
{
    return QStringLiteral("2|1|0000/0000000|254|2|%1|%2|05/11/2026|%3|%4|35|%5|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/02 10:00:00|")
        .arg(visit)
        .arg(pid)
        .arg(60 + i % 40)
        .arg(110 + i % 50)
        .arg(i % 3);
}

} // namespace bench
