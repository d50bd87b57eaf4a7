// The open page's change history, of the whole page or of one field, and
// the context of its image: the fax it came in, its page of that fax, the
// sender and the time of receipt.
#include "dataview/RecordTree.h"

#include "app/core/AppInfo.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "output/gui/DispForm.h"
#include "widgets/MesgForm.h"

#include <QTextStream>

// A slot checks that a page is open, a request method builds the server query from that page's
// record and waits in sendAndWait, and a build method turns the reply into a window or a text. The
// build methods get only the stream and the item, so the request leaves what else they need in
// members, set before the wait. For the context, contextText starts as the failure message and is
// replaced only by a usable reply, so the slot can show it whatever happened.
void RecordTree::slotPageHistory()
{
    if (!plateItem)
        return;
    emit RunLongJob(true);
    // History reports may take long on the server.
    waitLoop->setTimerInterval(300000);
    // Field 0 stands for the whole page. The result is not tested, so the timer and the long-job
    // signal are put back after a failure too.
    requestHistory(plateItem, 0);
    waitLoop->setTimerInterval(60000);
    emit RunLongJob(false);
}

void RecordTree::slotFieldHistory()
{
    FieldWidget *w = EDC::currentField();
    if (!plateItem || !w || !w->getField())
        return;
    emit RunLongJob(true);
    waitLoop->setTimerInterval(300000);
    requestHistory(plateItem, int(w->getField()->getNumber(true)));
    waitLoop->setTimerInterval(60000);
    emit RunLongJob(false);
}

bool RecordTree::requestHistory(RecordTreeItem *item, int field)
{
    if (!item || itemDepth(item) != 3 || !study)
        return false;
    Record *record = item->getRecord();
    if (!record || record->count() == 0)
        return false;
    // A start year of 1998 gives "-t 19980101~today", so the report runs from the first day of the
    // study's first year.
    QString parameters = QString::asprintf("-t %04d0101~today -I %lld -S %d -P %d", study->getStartYear(),
        static_cast<long long>(record->getField(6).toLongLong()), record->getField(5).toInt(),
        record->getField(4).toInt());
    // The report takes the field number raised by one: field 7 is sent as "-din 8".
    if (field > 0)
        parameters += QStringLiteral(" -din %1 -N data").arg(field + 1);
    // Set before the wait, because buildHistory picks its title and its empty-reply text by it.
    req_field_hist = field > 0;
    if (!connectionReady())
        return false;
    int status = 0;
    sendAndWait(study->getDB()->runReport(this, false, QStringLiteral("VX_ATmods"), parameters, true), item, &status);
    return status == 200;
}

void RecordTree::buildHistory(QTextStream &reply, RecordTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item)
        return;
    QString text;
    while (!reply.atEnd())
        text += reply.readLine() + QLatin1Char('\n');
    auto *win = new DispForm(nullptr);
    win->setObjectName(QStringLiteral("pageHistory"));
    // The window has no parent and no pointer to it is kept, so closing it is what frees it.
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setEmailWin(emailWin.data());
    win->setShowPrint(true, false);
    win->resize(620, 450);
    win->setWindowTitle(AppInfo::clientName() + (req_field_hist ? tr(" - Field History") : tr(" - Page History")));
    if (text.isEmpty())
        text = req_field_hist ? tr("No history available for this field.") : tr("No history available for this page.");
    win->setText(text, true, true);
    // The window stays open while the user works on.
    win->show();
}

void RecordTree::slotPageContext()
{
    if (!plateItem)
        return;
    requestPageContext(plateItem);
    MesgForm box(this);
    box.setWindowTitle(AppInfo::clientName() + tr(" - Context"));
    box.setMesg(contextText, true);
    const QSize natural = box.sizeHint();
    box.resize(natural.width() + 20, natural.height() + 10);
    box.setModal(true);
    box.exec();
}

bool RecordTree::requestPageContext(RecordTreeItem *item)
{
    // Set ahead of the checks, so each early return leaves a text that can be shown.
    contextText = tr("Unable to determine context for this page.");
    if (!item || itemDepth(item) != 3)
        return false;
    const Record *record = item->getRecord();
    const QString image = record ? record->getImageName() : QString();
    if (image.isEmpty() || !connectionReady())
        return false;
    pageContextRequest = true;
    int status = 0;
    // The first nine characters of the image name identify the receipt; buildPageContext reads the
    // page number from the rest.
    sendAndWait(study->getDB()->incomingReceipt(this, image.left(9)), item, &status);
    pageContextRequest = false;
    return status == 200;
}

void RecordTree::buildPageContext(QTextStream &reply, RecordTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item)
        return;
    const Record *record = item->getRecord();
    const QString image = record ? record->getImageName() : QString();
    // A name of nine characters followed by 0003 gives page 3; a rest that is not a number gives
    // 0.
    const int page = image.mid(9).toInt();
    QString last;
    while (!reply.atEnd()) {
        const QString line = reply.readLine();
        // Only the last line that is not empty counts, so blank lines at the end do no harm.
        if (!line.isEmpty())
            last = line;
    }
    const QStringList fields = last.split(QLatin1Char('|'));
    // Sender, time and page count need three fields; with fewer, the failure text stays.
    if (fields.size() <= 2)
        return;
    // Quotes are dropped first; the server's texts and the image name are
    // then shown escaped.
    const auto shown = [](QString text) { return text.remove(QLatin1Char('"')).toHtmlEscaped(); };
    contextText = tr("<b>ID:</b> %1").arg(shown(image))
        + tr("<br><b>Page:</b> %1 of %2").arg(page).arg(shown(fields.at(2)))
        + tr("<br><b>Sender ID:</b> %1").arg(shown(fields.at(0)))
        + tr("<br><b>Received On:</b> %1").arg(shown(fields.at(1)));
}
