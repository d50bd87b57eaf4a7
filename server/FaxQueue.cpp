#include "FaxQueue.h"

#include "DurableFile.h"
#include "FileState.h"

#include <QFile>
#include <QHash>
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

// The queue last read of each study, with the states of its two files
// then: a save asks for it once or twice, and reads the files again only
// when they have changed. Every write the server makes to the queue's files
// appends (the size grows) or replaces the file (a new inode).
struct ReadQueue
{
    FileState incoming;
    FileState removed;
    QList<FaxQueue::Page> pages;
};

QList<FaxQueue::Page> readPages(const QString &studyDir)
{
    const QStringList removedList = fileLines(studyDir + QStringLiteral("/incoming.removed"));
    const QSet<QString> removed(removedList.cbegin(), removedList.cend());
    QList<FaxQueue::Page> out;
    QSet<QString> seen;
    for (const QString &line : fileLines(studyDir + QStringLiteral("/incoming"))) {
        QStringList f = line.split(QLatin1Char('|'));
        if (!f.isEmpty() && f.last().isEmpty())
            f.removeLast();
        if (f.size() < 4 || f.at(0).isEmpty() || removed.contains(f.at(0)) || seen.contains(f.at(0)))
            continue;
        seen.insert(f.at(0));
        FaxQueue::Page p;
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

} // namespace

namespace FaxQueue {

QList<Page> pages(const QString &studyDir)
{
    static QHash<QString, ReadQueue> read;
    // The states are taken before the files are read: a write between the
    // two leaves states that differ from the files' next ones.
    const FileState incoming = FileState::of(studyDir + QStringLiteral("/incoming"));
    const FileState removed = FileState::of(studyDir + QStringLiteral("/incoming.removed"));
    ReadQueue &q = read[studyDir];
    if (!(q.incoming == incoming && q.removed == removed)) {
        q.pages = readPages(studyDir);
        q.incoming = incoming;
        q.removed = removed;
    }
    return q.pages;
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

bool file(const QString &studyDir, const Page &page)
{
    QStringList fields { page.image, page.pid, page.visit, page.plate, page.fax, page.received };
    fields += page.values;
    const QByteArray line = (fields.join(QLatin1Char('|')) + QLatin1Char('|')).toUtf8() + '\n';
    // The queue's line first, the removal after: a crash between the two
    // leaves the page out of the queue (and still in the router's, which
    // files it again), never two lines of one image.
    const QString incoming = studyDir + QStringLiteral("/incoming");
    QByteArray kept;
    bool replaced = false;
    for (const QString &l : fileLines(incoming)) {
        if (l.section(QLatin1Char('|'), 0, 0) == page.image)
            replaced = true;
        else
            kept += l.toUtf8() + '\n';
    }
    if (!(replaced ? DurableFile::write(incoming, kept + line) : DurableFile::append(incoming, line)))
        return false;
    const QString removedPath = studyDir + QStringLiteral("/incoming.removed");
    const QStringList removed = fileLines(removedPath);
    if (!removed.contains(page.image))
        return true;
    QByteArray rest;
    for (const QString &r : removed)
        if (r != page.image)
            rest += r.toUtf8() + '\n';
    return DurableFile::write(removedPath, rest);
}

QString pageLine(const Page &page, unsigned study)
{
    QStringList f { QStringLiteral("0"), QStringLiteral("0"), page.image, QString::number(study), page.plate,
        page.visit, page.pid };
    f += page.values;
    return f.join(QLatin1Char('|')) + QLatin1Char('|');
}

QString lockName(unsigned study, const QString &image)
{
    return QStringLiteral("incoming:%1:").arg(study) + image;
}

} // namespace FaxQueue
