#pragma once

#include <QList>
#include <QString>

// What the server held of one page as the session read it: its record line
// (a lost page's marker among them), its queries and its reasons, each as
// the page reader let the user see it, with the stamp of its last change.
// Secondary images are no part of it: a save stores nothing over them.
//
// A page whose lock the session lost and took again is a page read again:
// before anything is stored over it, what the server holds then is compared
// with the copy the page was opened from (PageAnew). A copy never read
// matches nothing, so a page without one is never taken for unchanged.
class PageCopy
{
public:
    // Not read.
    PageCopy() = default;
    // A read that found nothing stored at the keys.
    static PageCopy nothingStored();

    bool isRead() const { return read; }
    // When the read was sent, as the connection counts the ends of its
    // locks' holds (SessionLocks::epoch): the read holds for a write only
    // while no hold of a lock covering the page ended after it. A copy
    // never read is stamped when its writer names it.
    quint64 readAt() const { return sentAt; }
    void setReadAt(quint64 at) { sentAt = at; }
    // One line of a page reply: its tag ('d', 'q' or 'r'), its text after
    // the tag and the stamp of its last change ("login yy/mm/dd hh:mm:ss").
    void add(char kind, const QString &text, const QString &modified);
    // Both read, and the same lines, in whatever order they came.
    bool sameAs(const PageCopy &other) const;
    // The stamp of the change this copy holds and the earlier one does not:
    // the record line's where that changed, else the newest of the notes'.
    // Empty when nothing was added, or its stamp is not known.
    QString changeStampSince(const PageCopy &earlier) const;

private:
    struct Line
    {
        QString text;
        QString modified;
    };
    // By their text, so that two reads compare whatever the order.
    QList<Line> lines;
    bool read = false;
    quint64 sentAt = 0;
};
