#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A study's queue of new pages, faxed or scanned and not yet filed: the
// "image|pid|visit|plate|fax|received|values..." lines of the study folder's
// "incoming" file (the values are what recognition read from the page's
// data fields), less the images named in "incoming.removed".
namespace FaxQueue {

struct Page
{
    QString image;
    QString pid;
    QString visit;
    QString plate;
    QString fax;
    QString received;
    QStringList values;
};

QList<Page> pages(const QString &studyDir);
// Whether a record's image name is a received page's ("2612/0015001"):
// pages entered on screen are named with "R" in fifth place, and
// "0000/0000000" names no image, so neither has one to keep.
bool isReceivedImage(const QString &name);
bool contains(const QString &studyDir, const QString &image);
// Takes the images out of the queue; false when the file cannot be written.
bool remove(const QString &studyDir, const QStringList &images);
// Puts the page into the queue in place of any line of its image before
// (a page taken out, sent to the router and filed again comes back with
// its new keys); false when the files cannot be written.
bool file(const QString &studyDir, const Page &page);
// The name of the lock (NamedLocks) a session holds on a new page while it
// works it, from its claim (newrecords, newrecordop) until it lets it go.
QString lockName(unsigned study, const QString &image);
// The page as the client reads a new page:
// "status|level|image|study|plate|visit|pid|values...|".
QString pageLine(const Page &page, unsigned study);

} // namespace FaxQueue
