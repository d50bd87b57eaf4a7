#pragma once

#include <QCoreApplication>
#include <QString>

class PageCopy;
class Study;

// A lock lost and taken again is a page read again. The one step every page
// that saves under a lock the session lost asks once the lock is its own
// again (the Data page's tree, the Faxes page's list and its key dialog, the
// List tab's query report pages): the page the save would store over is
// read anew and compared with the copy it was opened from (PageCopy). Where
// another session changed it meanwhile, nothing may be stored over it; where
// it cannot be read again, or the copy it was opened from is not known, the
// change cannot be ruled out, and nothing may be stored either.
class PageAnew
{
    Q_DECLARE_TR_FUNCTIONS(PageAnew)
public:
    enum Outcome { Unchanged, Changed, Unread };

    // Reads the page at the keys through the study's connection (a request
    // of its own, waiting as every record call waits). Unchanged only where
    // the server holds what the copy holds; otherwise why says so in the
    // user's words (rich text): who changed the page and when, from the
    // stamps of the page as it now stands, or why it could not be compared.
    // readNow, where given, takes the page as read now, stamped when the
    // read was sent: Unchanged holds only while that read does, and a
    // window that goes on writing from the page names that read from then
    // on (its copy of before stays one of an ended hold). lockLost says
    // why the page is read anew, as the words then say: a lock covering it
    // was lost since the copy was read, or none was (the copy was read
    // under no hold current now, and the write takes the page's lock).
    static Outcome check(Study *study, quint64 id, unsigned visit, unsigned plate, const PageCopy &openedFrom,
        QString &why, PageCopy *readNow = nullptr, bool lockLost = true);
    // Who and when of a stamp of the server's ("login yy/mm/dd hh:mm:ss"),
    // as the windows say it: "monitor on <date> <time>"; empty for a stamp
    // that tells neither. A saved list's change is told in the same words.
    static QString stampWords(const Study *study, const QString &stamp);
};
