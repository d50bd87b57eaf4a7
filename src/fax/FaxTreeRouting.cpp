// The fax page list: pages sent to the fax router, new pages removed from
// the queue, the history of a page or a field, and where a page came from.

#include "fax/FaxTree.h"

#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "output/gui/DispForm.h"
#include "router/core/RoutedImages.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>

#include <algorithm>

namespace {

// Tells buildHistory which report the reply belongs to. slotPageHistory clears it and
// slotFieldHistory sets it before the request goes out, because the reply handler picks the window
// title and the empty-reply text from it.
bool req_field_hist = false;

} // namespace

// Returns true and fills stop only when the connection is gone: status 602, or any status while
// connectionReady() is false. After any other failure it returns false and leaves stop as
// requestSendToRouter reset it.
bool FaxTree::routeStopped(int status, const QString &image, int sent, int notSent, bool removing)
{
    if (status != 602 && connectionReady())
        return false;
    // The reply that ended with the loss may still wait in the queue: its
    // words are the cause.
    QCoreApplication::sendPostedEvents(this, DBEvent::EventType);
    stop.image = image;
    stop.cause = DB::causeOfLoss(study ? study->getDB() : nullptr, lostReplyText);
    stop.sent = sent;
    stop.notSent = notSent;
    stop.removing = removing;
    return true;
}

// Sends the images one at a time, waiting for each answer, and deletes a FAX_NEW page from the
// queue only after the last one. A send answered with anything but 200 ends the run before the
// delete, so the page stays in the queue for another try.
bool FaxTree::requestSendToRouter(FaxTreeItem *item, int)
{
    showRequestErrors = true;
    stop = RouteStop();
    lostReplyText.clear();
    if (!item || !connectionReady())
        return false;
    const int status = item->getFaxStatus();
    QStringList names;
    Record *rec = item->getRecord();
    // Of the secondary images only page rasters go, "ras" and "png".
    if (status != FAX_NEW && rec)
        names = Record::pageRasterNames(rec->getSecondaryList());
    names.append(getFaxName(item));
    // An image an earlier try of this move sent stands in the router.
    names.erase(std::remove_if(names.begin(), names.end(),
                    [this](const QString &name) { return !isFaxImage(name) || RoutedImages::contains(study, name); }),
        names.end());
    DB *db = study->getDB();
    routing = true;
    const auto done = qScopeGuard([this] { routing = false; });
    int sent = 0;
    for (qsizetype at = 0; at < names.size(); ++at) {
        const QString &name = names.at(at);
        req_raster.clear();
        req_raster = name;
        QString media = study->getMediaType(name);
        // An empty media type lets the image pass for now. The type is read again after getImage,
        // and an image that then has a type other than CRF is skipped.
        if (!media.isEmpty() && media != QLatin1String("CRF"))
            continue;
        waitingImage = false;
        study->getImage(name, &waitingImage);
        if (waitingImage) {
            // User input is held back while the image is fetched. Only a lost connection ends the
            // run here. The count of unsent images includes the current one: five names and a stop
            // at index 2 give 3.
            const int fetched = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
            waitingImage = false;
            if (routeStopped(fetched, name, sent, int(names.size() - at), false))
                return false;
        }
        if (media.isEmpty()) {
            media = study->getMediaType(name);
            if (!media.isEmpty() && media != QLatin1String("CRF"))
                continue;
        }
        QString image = name;
        image.replace(QLatin1Char('/'), QLatin1Char('.'));
        const QString info = QStringList { image, QStringLiteral("Moved from study %1").arg(study->getNumber()),
            QString::number(study->getNumber()), item->text(FaxTreeItem::ColId), item->text(FaxTreeItem::ColVisit),
            item->text(FaxTreeItem::ColPlate) }
                                 .join(QLatin1Char('|'));
        // The page copy kept with the lock travels with the image. Without a lock a default
        // PageCopy goes instead.
        const FaxKeyLock *held = lockOf(item);
        const int added = sendAndWait(db->addRouterImage(this, info,
                                          WrittenPage { quint64(item->text(FaxTreeItem::ColId).toULongLong()),
                                              item->text(FaxTreeItem::ColVisit).toUInt(),
                                              item->text(FaxTreeItem::ColPlate).toUInt(),
                                              held ? held->read : PageCopy() }),
            item);
        if (added != 200) {
            routeStopped(added, name, sent, int(names.size() - at), false);
            return false;
        }
        // Noted as soon as the 200 arrives, so that if a later image fails, the filter above drops
        // this one on the next try and it is not sent twice.
        RoutedImages::add(study, name);
        ++sent;
    }
    req_raster.clear();
    if (status != FAX_NEW)
        return true;
    if (requestDeleteFax(item))
        return true;
    // All images are out by now and only the removal failed, hence nothing unsent and the removing
    // mark set.
    routeStopped(replyStatus, getFaxName(item), sent, 0, true);
    return false;
}

bool FaxTree::requestDeleteFax(FaxTreeItem *item)
{
    showRequestErrors = true;
    if (!item || !connectionReady())
        return false;
    const quint16 req = study->getDB()->newRecordOperation(this, getFaxName(item).toUtf8(), 4);
    return sendAndWait(req, item) == 200;
}

// The two RunLongJob signals stand outside the condition, so they stay paired even when no report
// is requested. slotFieldHistory gets the same pairing by returning before the first one.
void FaxTree::slotPageHistory()
{
    emit RunLongJob(true);
    if (workingItem && connectionReady() && !getFaxName(workingItem).isEmpty()) {
        const QString args = QString::asprintf("-t %04d0101~today -I %lld -S %d -P %d", study->getStartYear(),
            getPidNum(workingItem), getVstNum(workingItem), getPltNum(workingItem));
        req_field_hist = false;
        sendAndWait(study->getDB()->runReport(this, false, QStringLiteral("VX_ATmods"), args, true), workingItem);
    }
    emit RunLongJob(false);
}

void FaxTree::slotFieldHistory()
{
    FieldWidget *w = EDC::currentField();
    if (!workingItem || !w || !w->getField() || !connectionReady())
        return;
    emit RunLongJob(true);
    // The period runs from 1 January of the study's start year: 2019 gives "20190101~today".
    const QString args
        = QString::asprintf("-t %04d0101~today -I %lld -S %d -P %d -din %d -N data", study->getStartYear(),
            getPidNum(workingItem), getVstNum(workingItem), getPltNum(workingItem), w->getField()->getNumber(true) + 1);
    req_field_hist = true;
    sendAndWait(study->getDB()->runReport(this, false, QStringLiteral("VX_ATmods"), args, true), workingItem);
    emit RunLongJob(false);
}

// The fallback text is stored first and buildContext replaces it only when a usable receipt
// arrives, so contextText can be shown whatever this returns.
bool FaxTree::requestFaxContext(FaxTreeItem *item)
{
    showRequestErrors = false;
    contextText = tr("Unable to determine context for this page.");
    if (!item || !connectionReady())
        return false;
    const quint16 req = study->getDB()->incomingReceipt(this, getFaxName(item).left(9));
    return sendAndWait(req, item) == 200;
}

// The first nine characters of a page name select the receipt and the rest is the page number:
// "2403/0012005" asks for "2403/0012" and shows page 5. A receipt line with fewer than three
// fields leaves the fallback text in place.
void FaxTree::buildContext(QTextStream &reply, FaxTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item)
        return;
    const QString name = getFaxName(item);
    const int page = name.mid(9).toInt();
    // Only the last line counts: an empty one leaves no receipt.
    QStringList fields;
    while (!reply.atEnd())
        fields = reply.readLine().split(QLatin1Char('|'));
    if (fields.size() <= 2)
        return;
    // The receipt's texts are the server's: they are shown escaped.
    QString text = tr("<b>Fax Name:</b> %1").arg(name.toHtmlEscaped())
        + tr("<br><b>Page:</b> %1 of %2").arg(page).arg(fields.at(2).toHtmlEscaped())
        + tr("<br><b>Sender ID:</b> %1").arg(fields.at(0).toHtmlEscaped())
        + tr("<br><b>Received On:</b> %1").arg(fields.at(1).toHtmlEscaped());
    text.remove(QLatin1Char('"'));
    // Escaping has already turned quotes inside the values into &quot;, so removing the plain
    // character alone would leave those behind.
    text.remove(QStringLiteral("&quot;"));
    contextText = text;
}

void FaxTree::buildHistory(QTextStream &reply, FaxTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item)
        return;
    QString text;
    while (!reply.atEnd())
        text += reply.readLine() + QLatin1Char('\n');
    // The window has no parent and deletes itself on close. No pointer to it is kept, so several
    // histories can be open side by side.
    auto *win = new DispForm(nullptr);
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setEmailWin(emailWin);
    win->setShowPrint(true, false);
    win->resize(620, 450);
    win->setWindowTitle(QStringLiteral("Ostrella") + (req_field_hist ? tr(" - Field History") : tr(" - Page History")));
    if (text.isEmpty())
        text = req_field_hist ? tr("No history available for this field.") : tr("No history available for this page.");
    win->setText(text, true, true);
    win->show();
}
