// The smaller requests of a list: record locks, moving a page's images to
// the fax router, the page history and fax context, the record keys a study
// program selects, and the in-task flags after the task set changed.

#include "lists/ListData.h"

#include "lists/ListDataRows.h"
#include "lists/ListTaskSet.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/PageAnew.h"
#include "router/core/RoutedImages.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QTextStream>

// Makes sure the session holds the page's lock, blocking in wait() when the server has to be
// asked. True also covers the cases where no request is needed, so it does not prove that an entry
// exists in locks.
bool ListData::requestLock(long long patient, int visit, int plateNo)
{
    KeyLock *held = lockAt(patient, visit, plateNo);
    // A lock the session lost is not held: it is taken again.
    if (plateNo != 501 || workMode == 0 || (held && held->handle.isHeld()))
        return true;
    if (!connectionUp())
        return false;
    DB *db = study->getDB();
    db->lock(this, quint64(patient), unsigned(visit), unsigned(plateNo));
    if (wait() != 200)
        return false;
    // The handle is taken only after status 200; on any other status an existing entry stays as it
    // was, and no new one is added.
    LockHandle taken = db->adoptLock(quint64(patient), visit, plateNo);
    // A retake's new handle goes in before the old one ends: the lock is
    // never without one between them.
    if (held)
        held->handle = std::move(taken);
    else
        locks.append(new KeyLock(quint64(patient), visit, plateNo, std::move(taken)));
    return true;
}

// Gets a page ready for saving after its lock may have been lost. A page without a lock entry
// passes at once. Otherwise the lock must be held or retaken, and if the entry is marked readAnew,
// the page must also still match the copy last read.
bool ListData::retakeLostLock(long long patient, int visit, int plateNo, QString &why)
{
    why.clear();
    KeyLock *l = lockAt(patient, visit, plateNo);
    if (!l)
        return true;
    const bool held = l->handle.isHeld() || requestLock(patient, visit, plateNo);
    if (!held) {
        why = tr("The page was not saved: its lock, which the session lost, could not be taken again. The server "
                 "says: \"%1\"<br>Save again once the lock is free.")
                  .arg((lockRefusal.isEmpty() ? tr("the server did not answer") : lockRefusal).toHtmlEscaped());
        return false;
    }
    // The comparison comes after the lock is held, so the page is checked under the lock that will
    // cover the save.
    if (!l->readAnew)
        return true;
    PageCopy now;
    if (PageAnew::check(study, l->patient, unsigned(l->visit), unsigned(l->plate), l->read, why, &now)
        != PageAnew::Unchanged)
        return false;
    // The mark is cleared only after an Unchanged result. A failed check leaves both read and
    // readAnew alone, so the next attempt compares again with the same old copy.
    l->read = now;
    l->readAnew = false;
    return true;
}

void ListData::requestUnlock(long long patient, int visit, int plateNo)
{
    unlock(lockAt(patient, visit, plateNo));
}

// Takes ownership of a lock obtained elsewhere. An empty handle is ignored, so it cannot overwrite
// one already stored; a page that has an entry gets its handle replaced, which keeps one entry per
// page.
void ListData::transferLock(long long patient, int visit, int plateNo, LockHandle held)
{
    if (!held)
        return;
    if (KeyLock *l = lockAt(patient, visit, plateNo))
        l->handle = std::move(held);
    else
        locks.append(new KeyLock(quint64(patient), visit, plateNo, std::move(held)));
}

// ---- the fax router ----------------------------------------------------------

bool ListData::requestSendToRouter()
{
    // State from an earlier move is wiped before any early return, so a caller never reads an old
    // stop or reply text.
    waitingForImage = false;
    awaitedImage.clear();
    routeStop = RouteStop();
    lostReplyText.clear();
    if (!connectionUp() || !currentRec)
        return false;
    // The page's own image goes last, after its secondary page images.
    QStringList names = Record::pageRasterNames(currentRec->getSecondaryList());
    names.append(currentRec->getImageName());
    // An image an earlier try of this move sent stands in the router.
    names.removeIf([this](const QString &name) { return !isFaxImage(name) || RoutedImages::contains(study, name); });

    // The keys are copied before the loop because sendToRouter() waits; every image then goes out
    // under the same page whatever happens to currentRec meanwhile.
    const long long patient = currentRec->getPatientID();
    const int visit = int(currentRec->getVisitNumber());
    const int plateNo = int(currentRec->getPlateNumber());
    for (qsizetype at = 0; at < names.size(); ++at) {
        const QString &name = names.at(at);
        if (!sendToRouter(patient, visit, plateNo, name)) {
            // Only a lost connection fills routeStop. Another refusal also ends the move but
            // leaves routeStop in its reset state.
            if (routeStatus == 602 || !connectionUp()) {
                // The reply that ended with the loss may still wait in the
                // queue: its words are the cause.
                QCoreApplication::sendPostedEvents(this, DBEvent::EventType);
                routeStop.image = name;
                routeStop.cause = DB::causeOfLoss(study ? study->getDB() : nullptr, lostReplyText);
                // With three names and a loss at index 1, sent is 1 and notSent is 2: the image
                // that failed counts as not sent. Names filtered out above are in neither count.
                routeStop.sent = int(at);
                routeStop.notSent = int(names.size() - at);
            }
            return false;
        }
        // Recorded right after each success, so a later try skips this image even if a following
        // one fails.
        RoutedImages::add(study, name);
    }
    return true;
}

// Sends one image in two steps: first it has the study fetch the image, waiting if that is
// pending, then it posts the router request and waits for the reply. An image whose media type is
// known and not CRF needs no sending and returns true.
bool ListData::sendToRouter(long long patient, int visit, int plateNo, const QString &image)
{
    awaitedImage = image;
    routeStatus = 0;
    if (!study || !study->getDB())
        return false;
    const QString crf = QStringLiteral("CRF");
    QString media = study->getMediaType(image);
    if (!media.isEmpty() && media != crf)
        return true;
    bool pending = false;
    study->getImage(image, &pending);
    waitingForImage = pending;
    if (pending)
        routeStatus = wait();
    waitingForImage = false;
    if (routeStatus == 602 || !connectionUp())
        return false;
    // A type unknown before the fetch is asked for once more, as the fetch may have made it known.
    // If it is still empty, the image is sent.
    if (media.isEmpty()) {
        media = study->getMediaType(image);
        if (!media.isEmpty() && media != crf)
            return true;
    }
    // Image 2401/0001002 of study 7, patient 1001, visit 2, plate 5 gives "2401.0001002|Moved from
    // study 7|7|1001|2|5". The arg() calls apply to the literal alone, so a percent sign in the
    // image name is not taken for a placeholder.
    const QString text = QString(image).replace(QLatin1Char('/'), QLatin1Char('.'))
        + QStringLiteral("|Moved from study %1|%1|%2|%3|%4")
              .arg(study->getNumber())
              .arg(patient)
              .arg(visit)
              .arg(plateNo);
    if (!connectionUp())
        return false;
    study->getDB()->addRouterImage(this, text,
        WrittenPage { quint64(patient), unsigned(visit), unsigned(plateNo), copyOf(patient, visit, plateNo) });
    routeStatus = wait();
    return routeStatus == 200;
}

void ListData::slotImageAvailable(QString image)
{
    // Other images may arrive during the wait; only the awaited one may end it.
    if (!currentRec || image != awaitedImage)
        return;
    waitingForImage = false;
    emit RequestProcessed(0);
}

// ---- history and context ---------------------------------------------------------

bool ListData::requestHistory()
{
    // This text stands whenever the request fails before buildHistory() replaces it.
    historyText = tr("No history available for this page.");
    if (!connectionUp())
        return false;
    long long patient = 0;
    int visit = 0;
    int plateNo = 0;
    if (listKind == LIST_REASON && currentRsn) {
        patient = currentRsn->pid;
        visit = int(currentRsn->visit);
        plateNo = int(currentRsn->plate);
    } else if (listKind == LIST_QUERY && currentQc) {
        patient = currentQc->pid;
        visit = int(currentQc->visit);
        plateNo = int(currentQc->plate);
    } else if ((listKind == LIST_DATA || listKind == LIST_LOST) && currentRec) {
        patient = currentRec->getPatientID();
        visit = int(currentRec->getVisitNumber());
        plateNo = int(currentRec->getPlateNumber());
    } else {
        return false;
    }
    // A study starting in 2019 gives "-t 20190101~today" followed by the keys of the current row.
    const QString param
        = QString::asprintf("-t %04d0101~today -I %lld -S %d -P %d", study->getStartYear(), patient, visit, plateNo);
    study->getDB()->runReport(this, false, QStringLiteral("VX_ATmods"), param, true);
    return wait() == 200;
}

void ListData::buildHistory(QTextStream &in)
{
    historyText.clear();
    QString line;
    while (in.readLineInto(&line))
        historyText += line + QLatin1Char('\n');
}

bool ListData::requestContext()
{
    contextText = tr("Unable to determine context for this page.");
    if (listKind != LIST_DATA || !connectionUp() || !currentRec)
        return false;
    contextPending = true;
    // The first nine characters of the image name identify the receipt, and buildContext() reads
    // the rest as the page number: 2401/0001002 splits into 2401/0001 and page 2.
    study->getDB()->incomingReceipt(this, currentRec->getImageName().left(9));
    const int status = wait();
    contextPending = false;
    return status == 200;
}

void ListData::buildContext(QTextStream &in)
{
    const QString image = currentRec ? currentRec->getImageName() : QString();
    const int page = image.mid(9).toInt();
    contextText.clear();
    QStringList fields;
    QString line;
    // Each line overwrites the fields of the one before, so the last line of the reply is the one
    // shown.
    while (in.readLineInto(&line))
        fields = line.split(QLatin1Char('|'));
    if (fields.size() <= 2)
        return;
    // The receipt's texts are the server's: double quotes go, and nothing
    // in them is read as markup.
    auto shown = [](QString s) { return s.remove(QLatin1Char('"')).toHtmlEscaped(); };
    contextText = tr("<b>ID:</b> %1").arg(shown(image))
        + tr("<br><b>Page:</b> %1 of %2").arg(QString::number(page), shown(fields.at(2)))
        + tr("<br><b>Sender ID:</b> %1").arg(shown(fields.at(0)))
        + tr("<br><b>Received On:</b> %1").arg(shown(fields.at(1)));
    // This pass also strips double quotes from the translated labels, which shown() does not
    // touch.
    contextText.remove(QLatin1Char('"'));
}

// ---- program keys and task flags ---------------------------------------------------

bool ListData::requestByProgram(const QString &command)
{
    // The command splits at its first space: "check -a 5" runs check with "-a 5". A leading space
    // gives an empty name and is refused.
    const QString name = command.section(QLatin1Char(' '), 0, 0);
    const QString params = command.section(QLatin1Char(' '), 1);
    progKeys.clear();
    if (!connectionUp() || name.isEmpty())
        return false;
    progPending = true;
    study->getDB()->runEditCheck(this, name, params, false);
    const int status = wait();
    progPending = false;
    // Status 404 counts as success too, so true can come with an empty progKeys.
    return status == 200 || status == 404;
}

// Reads lines of the form patient|visit|plate, with further fields ignored, and appends to
// progKeys, which requestByProgram() has cleared. Lines that do not start with a digit or lack two
// bars are skipped as other program output.
void ListData::buildDrfList(QTextStream &in)
{
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.count(QLatin1Char('|')) < 2 || !line.at(0).isDigit())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString plateText = f.at(2).trimmed();
        if (plateText.isEmpty())
            continue;
        const int plateNo = plateText.toInt();
        if (listKind == LIST_DATA && plateNo != plateNumber)
            continue;
        const QString visitText = f.at(1).trimmed();
        if (visitText.isEmpty())
            continue;
        const qint64 patient = f.at(0).trimmed().toLongLong();
        // Going through numbers normalises the key: "1001| 02|005" becomes "1001|2|5", the same
        // form findProgKey() builds for its text comparison.
        progKeys.append(QStringLiteral("%1|%2|%3").arg(patient).arg(visitText.toInt()).arg(plateNo));
    }
}

bool ListData::findProgKey(long long patient, int visit, int plateNo) const
{
    if (progKeys.isEmpty())
        return false;
    return progKeys.contains(QStringLiteral("%1|%2|%3").arg(patient).arg(visit).arg(plateNo));
}

// Recomputes each row's inTask flag and rebuilds shownRows from it, dropping any filter. Without a
// task nothing changes, the filter included.
void ListData::updateTaskRecords()
{
    if (!task)
        return;
    filterOn = false;
    shownRows.clear();
    auto mark = [&](auto *row, long long patient, int visit, int plateNo, int raw) {
        row->inTask = task->isTaskRecord(patient, visit, plateNo);
        row->inFilter = false;
        // shownRows holds indexes into the full list, in order: if rows 0 and 2 of three are in
        // the task, it becomes 0, 2.
        if (row->inTask)
            shownRows.append(raw);
    };
    switch (listKind) {
    case LIST_QUERY:
        for (int i = 0; i < qcs.size(); ++i)
            mark(qcs.at(i), qcs.at(i)->pid, int(qcs.at(i)->visit), int(qcs.at(i)->plate), i);
        break;
    case LIST_REASON:
        for (int i = 0; i < rsns.size(); ++i)
            mark(rsns.at(i), rsns.at(i)->pid, int(rsns.at(i)->visit), int(rsns.at(i)->plate), i);
        break;
    default:
        for (int i = 0; i < recs.size(); ++i) {
            Record *r = recs.at(i);
            mark(r, r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber()), i);
        }
    }
}
