#include "FaxQueue.h"

#include "DurableFile.h"

#include <QFile>
#include <QSet>

namespace {

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &l : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(l).trimmed();
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

} // namespace

namespace FaxQueue {

QList<Page> pages(const QString &studyDir)
{
    const QStringList removedList = fileLines(studyDir + QStringLiteral("/incoming.removed"));
    const QSet<QString> removed(removedList.cbegin(), removedList.cend());
    QList<Page> out;
    QSet<QString> seen;
    for (const QString &line : fileLines(studyDir + QStringLiteral("/incoming"))) {
        QStringList f = line.split(QLatin1Char('|'));
        if (!f.isEmpty() && f.last().isEmpty())
            f.removeLast();
        if (f.size() < 4 || f.at(0).isEmpty() || removed.contains(f.at(0)) || seen.contains(f.at(0)))
            continue;
        seen.insert(f.at(0));
        Page p;
        p.image = f.at(0);
        p.pid = f.at(1);
        p.visit = f.at(2);
        p.plate = f.at(3);
        p.fax = f.value(4);
        p.received = f.value(5);
        p.values = f.mid(6);
        out.append(p);
    }
    return out;
}

bool isReceivedImage(const QString &name)
{
    return name.size() == 12 && name.at(4) == QLatin1Char('/') && !name.startsWith(QLatin1String("0000"));
}

bool contains(const QString &studyDir, const QString &image)
{
    for (const Page &p : pages(studyDir))
        if (p.image == image)
            return true;
    return false;
}

bool remove(const QString &studyDir, const QStringList &images)
{
    if (images.isEmpty())
        return true;
    QByteArray add;
    for (const QString &i : images)
        add += i.toUtf8() + '\n';
    return DurableFile::append(studyDir + QStringLiteral("/incoming.removed"), add);
}

QString pageLine(const Page &page, unsigned study)
{
    QStringList f { QStringLiteral("0"), QStringLiteral("0"), page.image, QString::number(study), page.plate,
        page.visit, page.pid };
    f += page.values;
    return f.join(QLatin1Char('|')) + QLatin1Char('|');
}

} // namespace FaxQueue
