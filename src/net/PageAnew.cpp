/*
 * Decides whether a page may be stored by comparing the copy it was opened from with a fresh read.
 * The fresh read is first compared directly, then against what this session itself last saved, so
 * that a part's own save does not stop its next one. What is left is a change, and its words name
 * the author from the stamp that belongs to it.
 */
#include "net/PageAnew.h"

#include "model/PageCopy.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"

PageAnew::Outcome PageAnew::check(Study *study, quint64 id, unsigned visit, unsigned plate, const PageCopy &openedFrom,
    QString &why, PageCopy *readNow, bool lockLost)
{
    why.clear();
    // Without a copy to compare with, a read could decide nothing, so no request is made and
    // readNow stays untouched.
    if (!openedFrom.isRead()) {
        why = lockLost
            ? tr("The page was not saved: its lock, which the session lost, was taken again, but the page as it was "
                 "opened is not known, so a change another session made meanwhile cannot be ruled out. Open the "
                 "page again before saving it.")
            : tr("The page was not saved: the page as it was opened is not known, so a change another session made "
                 "since cannot be ruled out. Open the page again before saving it.");
        return Unread;
    }
    DB *const connection = study ? study->getDB() : nullptr;
    EdcRequest request(connection);
    request.setStudy(study);
    int level = 0;
    request.getDbRecord(id, plate, visit, level);
    const PageCopy &now = request.pageCopy;
    // Filled before the read is judged, so the caller gets it with Unread and Changed too.
    if (readNow)
        *readNow = now;
    if (!now.isRead()) {
        const QString cause = request.message.isEmpty() ? tr("no answer") : request.message;
        why = (lockLost ? tr("The page was not saved: its lock, which the session lost, was taken again, but the "
                             "page could not be read again to see whether another session changed it meanwhile. The "
                             "server says: \"%1\"<br>What was typed is kept: save again.")
                        : tr("The page was not saved: it could not be read again under its lock to see whether "
                             "another session changed it after this page was read. The server says: \"%1\"<br>What "
                             "was typed is kept: save again."))
                  .arg(cause.toHtmlEscaped());
        return Unread;
    }
    // What this session itself stored last, made from this very copy (the
    // same read: the clock ticks per request), is no change to this copy.
    // Made from another copy (another part's read: an import's, a batch's),
    // it is a change like another session's: this copy holds what the page
    // was before it. Where that other copy held something else already,
    // another session changed the page before that save read it.
    const PageCopy ownFrom = connection ? connection->ownSaveFrom(id, visit, plate, now) : PageCopy();
    // Example: this copy was read at 40 and the session saved from it. The server's page now
    // differs from it, but ownFrom was read at 40 as well, so the page counts as unchanged. A save
    // made from a read at 55 does not match and goes on below.
    if (now.sameAs(openedFrom) || (ownFrom.isRead() && ownFrom.readAt() == openedFrom.readAt()))
        return Unchanged;
    // The other copy held the same as this one, so the session's own save is the one change
    // between them.
    const bool ownChange = ownFrom.isRead() && ownFrom.sameAs(openedFrom);
    // Where the session saved from a copy that already differed, the stamp of now would name that
    // own save. The other session's change is read from ownFrom instead.
    const PageCopy &changed = ownFrom.isRead() && !ownChange ? ownFrom : now;
    const QString words = stampWords(study, changed.changeStampSince(openedFrom));
    const QString by = words.isEmpty() ? QString() : tr(" (by %1)").arg(words.toHtmlEscaped());
    if (ownChange) {
        why = tr("The page was not saved: this session stored it%1 from another window or run after this page "
                 "was read, and the save would have stored over that change.<br>What was typed is kept on the "
                 "page.")
                  .arg(by);
        return Changed;
    }
    why = (lockLost ? tr("The page was not saved: another session changed it%1 while the session had lost its lock, "
                         "and the save would have stored over that change.<br>What was typed is kept on the page.")
                    : tr("The page was not saved: another session changed it%1 after this page was read, and the "
                         "save would have stored over that change.<br>What was typed is kept on the page."))
              .arg(by);
    return Changed;
}

// Splits at the first space: "monitor 24/05/06 10:20:30" gives "monitor" and "24/05/06 10:20:30".
// Without a study the time is shown as stamped.
QString PageAnew::stampWords(const Study *study, const QString &stamp)
{
    const QString who = stamp.section(QLatin1Char(' '), 0, 0);
    const QString at = stamp.section(QLatin1Char(' '), 1);
    if (who.isEmpty() || at.isEmpty())
        return QString();
    // Both values go in with one arg() call, so a "%2" within the login is not replaced in its
    // turn.
    return tr("%1 on %2").arg(who, study ? study->toLocalString(at, VXdateTime::DT_Stamp) : at);
}
