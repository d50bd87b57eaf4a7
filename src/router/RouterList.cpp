/*
 * Keeps a list of fax pages in step with the server and locks the faxes whose pages are selected.
 * sendAndWait sends a request and runs the event loop, during which slotResponseSuccess stores the
 * reply in members that the caller reads next. A selection change refreshes the list, then
 * recordSelectionChanged takes and gives back locks and emits the picture. Two generation numbers
 * keep unchanged replies from being applied again. A row's status is 0 for gone, 1 for free, 2 for
 * locked by this client and 3 for locked elsewhere. Selected pages can also be printed, exported
 * or mailed.
 */
#include "router/RouterList.h"

#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "router/RouterPictures.h"
#include "router/RouterText.h"
#include "router/core/RouterReplies.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/WinEvent.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Passing the list as parent adds the row to it at once, and the list then owns it.
RouterListWidgetItem::RouterListWidgetItem(QListWidget *list, const QString &name)
    : QListWidgetItem(name, list, 0)
    , name(name)
{ }

RouterList::RouterList(DBhandler *broker, QWidget *parent)
    : QListWidget(parent)
    , db(broker)
{
    // Must come before updateRecords below, whose replies arrive through this slot.
    if (db)
        connect(db, &DBhandler::ResponseSuccess, this, &RouterList::slotResponseSuccess);
    setMinimumWidth(150);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    unknownIcon = QIcon(QPixmap(unknown_xpm));
    mineIcon = QIcon(QPixmap(mine_xpm));
    lockedIcon = QIcon(QPixmap(locked_xpm));
    deletedIcon = QIcon(QPixmap(deleted_xpm));
    connect(this, &QListWidget::itemSelectionChanged, this, &RouterList::recordSelectionChangedWithUpdate);
    updateRecords();
}

RouterList::~RouterList()
{
    // Locks still held when the list goes are given back; the replies are
    // not waited for.
    if (db)
        for (auto it = locks.cbegin(); it != locks.cend(); ++it)
            db->sendRequest(DBR_UnlockRouterFax, it.key());
}

void RouterList::setEmailWin(EmailForm *form)
{
    // The form is only borrowed: the destructor does not delete it, and mailing does nothing while
    // it is null.
    emailWin = form;
}

RouterListWidgetItem *RouterList::pageAt(int r) const
{
    // The cast holds because slotPopulateRecords makes the rows as this type.
    return static_cast<RouterListWidgetItem *>(item(r));
}

RouterListWidgetItem *RouterList::find(const QString &name) const
{
    for (int r = 0; r < count(); ++r)
        if (pageAt(r)->name == name)
            return pageAt(r);
    return nullptr;
}

QList<RouterListWidgetItem *> RouterList::selectedRows() const
{
    // Built from top to bottom, so printing follows the list order and moveToPrevAvail gets the
    // topmost row as the first.
    QList<RouterListWidgetItem *> rows;
    for (int r = 0; r < count(); ++r)
        if (pageAt(r)->isSelected())
            rows.append(pageAt(r));
    return rows;
}

QStringList RouterList::selectedLockedRecords() const
{
    QStringList names;
    for (QListWidgetItem *i : selectedItems())
        if (static_cast<RouterListWidgetItem *>(i)->status == 2)
            names.append(i->text());
    return names;
}

void RouterList::setStatus(RouterListWidgetItem *item, int status)
{
    item->status = status;
    switch (status) {
    case 0:
        item->setIcon(deletedIcon);
        break;
    case 2:
        item->setIcon(mineIcon);
        break;
    case 3:
        item->setIcon(lockedIcon);
        break;
    default:
        item->setIcon(unknownIcon);
        break;
    }
    // The paler colour marks the rows that recordSelectionChanged does not let stay selected.
    item->setForeground(palette().color(status == 0 || status == 3 ? QPalette::Midlight : QPalette::Text));
}

bool RouterList::sendAndWait(DB_REQ code, const QString &first, const QString &second)
{
    // True only when the request went out and the loop returned 200. Other events can be handled
    // while the loop runs, so methods of this class may be entered again before this returns.
    return db && db->sendRequest(code, first, second, QByteArray()) && db->execEventLoop() == 200;
}

void RouterList::updateRecords()
{
    // The locks are asked for even when the pages have not changed, since they have a generation
    // of their own.
    if (sendAndWait(DBR_RouterRecords, RouterReplies::generationText(recordGen)))
        updateRecordStatus();
}

void RouterList::updateRecordStatus()
{
    sendAndWait(DBR_RouterLocks, RouterReplies::generationText(lockGen));
}

void RouterList::recordSelectionChangedWithUpdate()
{
    // Runs for selection changes made by code too; while busy is set, only this refresh takes
    // effect and the next call returns at once.
    updateRecords();
    recordSelectionChanged();
}

void RouterList::slotResponseSuccess(DB_REQ code, DBEvent *event)
{
    switch (code) {
    case DBR_RouterRecords:
        slotPopulateRecords(event);
        break;
    case DBR_RouterLocks:
        slotUpdateRecordStatus(event);
        break;
    case DBR_GetRouterImage:
        // Selection, reset and printing share this one picture, so a caller has to use it before
        // the next picture is requested.
        image.loadFromData(event->bodyBytes(), "png");
        break;
    case DBR_IncomingReceipt:
        receiptLine = RouterReplies::firstLine(event->bodyBytes());
        break;
    default:
        break;
    }
}

void RouterList::slotPopulateRecords(DBEvent *event)
{
    const RouterReplies::PageList list = RouterReplies::readPageList(event->bodyBytes());
    if (list.generation == recordGen)
        return;
    // All rows are marked gone first, and the listed ones are then set back to 1. With rows A and
    // B and a reply of B and C, A stays at 0, B returns to 1 and C is added. Gone rows are not
    // removed, so row pointers stay valid.
    for (int r = 0; r < count(); ++r)
        setStatus(pageAt(r), 0);
    int added = 0;
    for (const QString &name : list.names) {
        RouterListWidgetItem *row = find(name);
        if (!row) {
            row = new RouterListWidgetItem(this, name);
            ++added;
        }
        setStatus(row, 1);
    }
    if (added) {
        sortItems(Qt::AscendingOrder);
        totalRows += added;
    }
    // The listed rows were just set to 1, so the next lock reply must be applied even if the
    // server's lock generation has not moved.
    lockGen = 0;
    recordGen = list.generation;
}

void RouterList::slotUpdateRecordStatus(DBEvent *event)
{
    const RouterReplies::LockState state = RouterReplies::readLockState(event->bodyBytes());
    if (state.generation == lockGen)
        return;
    QList<RouterRecord> records;
    for (auto it = state.locks.cbegin(); it != state.locks.cend(); ++it)
        records.append(RouterRecord(it.key(), it.value()));
    present = 0;
    busyRows = 0;
    for (int r = 0; r < count(); ++r) {
        RouterListWidgetItem *row = pageAt(r);
        if (row->status == 0)
            continue;
        ++present;
        // Locks are held for a fax and not for a page, so its listed pages all get the same
        // status.
        const QString fax = faxOf(row->name);
        auto held
            = std::find_if(records.cbegin(), records.cend(), [&](const RouterRecord &l) { return l.name == fax; });
        if (held == records.cend()) {
            setStatus(row, 1);
        } else if (held->flag != 0) {
            // A nonzero flag marks a lock of this client; 0 marks one held elsewhere.
            setStatus(row, 2);
        } else {
            setStatus(row, 3);
            ++busyRows;
        }
    }
    emit recordCounts(present, busyRows);
    lockGen = state.generation;
}

void RouterList::recordSelectionChanged()
{
    // Deselecting rows below, and the event loops inside sendAndWait, can lead back here; the
    // outer run then finishes the work alone.
    if (busy)
        return;
    busy = true;
    // Each lock's value is recounted as the number of selected pages of that fax. Two pages of one
    // fax cost one lock request and count 2; with one deselected the count is 1 and the lock
    // stays; with both deselected it is 0 and the lock is given back below.
    for (auto it = locks.begin(); it != locks.end(); ++it)
        it.value() = 0;
    selected = 0;
    bool changed = false;
    RouterListWidgetItem *kept = nullptr;
    for (int r = 0; r < count(); ++r) {
        RouterListWidgetItem *row = pageAt(r);
        if (!row->isSelected())
            continue;
        // A page that is gone or locked elsewhere is deselected without asking for a lock.
        if (row->status == 0 || row->status == 3) {
            row->setSelected(false);
            continue;
        }
        const QString fax = faxOf(row->name);
        if (locks.contains(fax)) {
            ++locks[fax];
            ++selected;
            kept = row;
        } else if (sendAndWait(DBR_LockRouterFax, fax)) {
            locks.insert(fax, 1);
            ++selected;
            changed = true;
            kept = row;
        } else {
            row->setSelected(false);
        }
    }
    // A copy of the keys, because the loop removes entries from the map itself.
    const QStringList held = locks.keys();
    for (const QString &fax : held) {
        if (locks.value(fax) != 0)
            continue;
        // A refused release holds nothing this client could use: the fax
        // is no longer counted as ours either way.
        sendAndWait(DBR_UnlockRouterFax, fax);
        locks.remove(fax);
        changed = true;
    }
    // The icons depend on who holds the locks, so they are refreshed once after all changes and
    // not after each one.
    if (changed)
        updateRecordStatus();
    emit recordsSelected(selected);

    QString name;
    if (selected == 1 && kept) {
        name = kept->name;
        sendAndWait(DBR_GetRouterImage, name);
    } else if (selected >= 2 && currentItem()) {
        // With several pages selected, the picture shown is that of the current row.
        name = static_cast<RouterListWidgetItem *>(currentItem())->name;
        sendAndWait(DBR_GetRouterImage, name);
    } else {
        // Sets the pixels to 0 but keeps the size of the last picture.
        image.fill(0);
    }
    emit routerImageName(name);
    emit routerImage(image);
    busy = false;
}

void RouterList::resetImage()
{
    // Sends out the last fetched picture again without a new request.
    emit routerImage(image);
}

void RouterList::releaseLocks()
{
    bool sent = false;
    // The request stands to the left of "|| sent" on purpose: the other way round, nothing more
    // would be sent after the first success.
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        sent = (db && db->sendRequest(DBR_UnlockRouterFax, it.key())) || sent;
    // One wait serves all the requests. sent is true only with a db, so the pointer is not null
    // here.
    if (sent)
        db->execEventLoop();
    // Asked back whatever the answers: a refused release holds nothing
    // this client could still use, and nothing is sent twice.
    locks.clear();
}

void RouterList::keepOnlyCurrent()
{
    QListWidgetItem *current = currentItem();
    // Only deselects the others; the current row itself is not selected here.
    for (int r = 0; r < count(); ++r)
        if (item(r) != current && item(r)->isSelected())
            item(r)->setSelected(false);
    if (current)
        scrollToItem(current);
    viewport()->update();
}

bool RouterList::moveToPrevAvail()
{
    updateRecords();
    if (count() == 0)
        return false;
    const QList<RouterListWidgetItem *> rows = selectedRows();
    if (rows.isEmpty())
        return false;
    // The row above the topmost selected one. From row 0 the target is -1: nothing moves, the
    // selection shrinks to the current row and the result is false.
    const int target = row(rows.first()) - 1;
    const bool moved = target >= 0;
    if (moved)
        setCurrentRow(target);
    keepOnlyCurrent();
    return moved;
}

bool RouterList::moveToNextAvail()
{
    updateRecords();
    if (count() == 0)
        return false;
    const QList<QListWidgetItem *> chosen = selectedItems();
    // With nothing selected "Next" starts at the first row.
    const int target = chosen.isEmpty() ? 0 : row(chosen.last()) + 1;
    // In a list of 10 rows, row 9 leads to target 10, which is past the end. True says only that
    // there was a row to go to; its status is not looked at here.
    const bool moved = target < count();
    if (moved)
        setCurrentRow(target);
    keepOnlyCurrent();
    return moved;
}

bool RouterList::moveToFirstAvail()
{
    updateRecords();
    // totalRows only grows, and gone rows stay in the list, so the question comes up only while no
    // page has been listed yet.
    if (totalRows == 0) {
        AskForm ask(this);
        ask.setIcon(QMessageBox::Question);
        ask.setMesg(tr("No Records"), tr("There are no records in the router."), tr("Do you want to continue?"), true);
        if (ask.exec() != 1) {
            emit noMoreRecords();
            return false;
        }
    }
    RouterListWidgetItem *chosen = nullptr;
    const bool wasBusy = busy;
    // Keeps recordSelectionChanged from giving back locks while the rows are deselected one by
    // one.
    busy = true;
    for (int r = 0; r < count(); ++r) {
        RouterListWidgetItem *row = pageAt(r);
        // A page already locked by this client wins over a free one: with the statuses 3, 1, 2, 1
        // the third row is chosen. Among several rows of status 2 the last is taken, among free
        // ones the first.
        if (row->status == 2 || (row->status == 1 && !chosen)) {
            chosen = row;
            // NoUpdate moves the current row without selecting it; the selection is made once,
            // after the loop.
            setCurrentItem(row, QItemSelectionModel::NoUpdate);
        }
        row->setSelected(false);
    }
    busy = wasBusy;
    if (!chosen)
        return false;
    chosen->setSelected(true);
    scrollToItem(chosen);
    recordSelectionChanged();
    return true;
}

bool RouterList::confirmDeleteAndMoveToNext()
{
    AskForm ask(this);
    ask.setIcon(QMessageBox::Question);
    ask.setMesg(tr("Confirm delete"), tr("This operation cannot be undone."), tr("Do you wish to continue?"), true);
    if (ask.exec() != 1)
        return false;
    deleteSelectedRecords(false);
    // With no row below, deselecting the current one lets recordSelectionChanged give back its
    // lock.
    if (!moveToNextAvail() && currentItem())
        currentItem()->setSelected(false);
    // True means that the user confirmed, even if the server refused a deletion.
    return true;
}

void RouterList::deleteSelectedRecords(bool localOnly)
{
    for (RouterListWidgetItem *row : selectedRows()) {
        // A page the server refuses to delete keeps its status. With localOnly the row is marked
        // as gone and nothing is sent.
        if (!localOnly && !sendAndWait(DBR_DeleteRouterImage, row->name))
            continue;
        setStatus(row, 0);
    }
}

void RouterList::imageProcessed(bool localOnly)
{
    deleteSelectedRecords(localOnly);
    if (!moveToNextAvail() && currentItem())
        currentItem()->setSelected(false);
}

void RouterList::recordContext()
{
    const QList<RouterListWidgetItem *> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const QString name = rows.first()->name;
    // The page number is the end of the name: a name ending in 003 gives 3.
    const int page = name.right(3).toInt();
    QString fax = faxOf(name);
    // The receipt is asked for with a slash as the fifth character: 0423R0012 becomes 0423/0012. A
    // shorter text is sent as it is.
    if (fax.size() >= 5)
        fax[4] = QLatin1Char('/');
    // Emptied first, so that an earlier receipt cannot be taken for the answer to this request.
    receiptLine.clear();
    if (!sendAndWait(DBR_IncomingReceipt, fax))
        return;
    RouterReplies::Receipt receipt;
    if (!RouterReplies::readReceipt(receiptLine, receipt))
        return;
    MesgForm box(this);
    box.setWindowTitle(tr("Record Context"));
    // Both texts go in through one arg call, so a percent sign followed by a digit in the first is
    // not taken for the place of the second.
    box.setMesg(routerHtml(tr("This is page %1 of a %2 page fax\nreceived on %3\nfrom sender id %4.")
                               .arg(page)
                               .arg(receipt.pages)
                               .arg(receipt.received, receipt.sender)),
        true);
    box.exec();
}

bool RouterList::printSelectedRecords(const QString &fileName)
{
    const QList<RouterListWidgetItem *> rows = selectedRows();
    const int n = int(rows.size());
    if (n == 0)
        return false;
    QPrinter printer(QPrinter::ScreenResolution);
    if (!fileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
    }
    // Presets the range for the dialog; a run with a file name skips the dialog and prints pages 1
    // to n.
    printer.setFromTo(1, n);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    if (fileName.isEmpty()) {
        WinEvent pump(this);
        pump.start(5000);
        const bool accepted = execPrintDialog(&printer, this, tr("Print"));
        // Stopped before the answer is looked at, so it ends after a cancel too.
        pump.stop();
        if (!accepted)
            return false;
    }
    // A file (the export's, or Print to File) takes its name once it holds
    // every page.
    PrintedFile file(printer);
    const auto notSaved = [&]() {
        MesgForm::critical(this, tr("Export PDF Failed"),
            routerHtml(tr("Unable to save %1").arg(file.fileName()) + QLatin1Char('\n') + file.errorString()));
        return false;
    };
    if (!file.isReady())
        return notSaved();
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (file.isFile())
            MesgForm::critical(this, tr("Export PDF Failed"), routerHtml(tr("Unable to save %1").arg(file.fileName())));
        else
            MesgForm::critical(this, tr("Print Failed"), tr("Unable to print Page"));
        return false;
    }
    const int r = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect pageArea = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int hm = (paper.width() - pageArea.width()) / 2;
    const int vm = (paper.height() - pageArea.height()) / 2;
    // A quarter of an inch in printer dots: 24 at 96 dpi.
    const int q = r / 4;
    const int from = printer.fromPage();
    const int to = printer.toPage();
    const double paperW = paper.right() - paper.left() + 1;
    const double paperH = paper.bottom() - paper.top() + 1;
    int k = 0;
    for (RouterListWidgetItem *row : rows) {
        ++k;
        // The range counts the selected pages and not the rows of the list; pages before it are
        // neither fetched nor logged.
        if (k < from)
            continue;
        // Each page starts from a plain transform, or the shifts and scales of the pages would add
        // up.
        painter.resetTransform();
        sendAndWait(DBR_GetRouterImage, row->name);
        const VXImage copy = image;
        // Without a picture the size is taken as 864 by 1078, which also keeps the divisions below
        // from dividing by 0.
        double H = copy.isNull() ? 1078 : copy.height();
        const double W = copy.isNull() ? 864 : copy.width();
        const bool landscape = !copy.isNull() && W > H && W > 864;
        double sx;
        double sy;
        double X;
        if (landscape) {
            // The page will lie turned, so its height is fitted to the paper's width and its width
            // to the paper's height.
            sx = paperW / H;
            sy = paperH / W;
            X = hm;
        } else {
            // Rows beyond 1078 count twice in the fitting, so a longer page is drawn smaller: 1100
            // rows are fitted as if they were 1122.
            if (H > 1078)
                H = 2 * H - 1078;
            sx = paperW / W;
            sy = paperH / H;
            X = -hm;
        }
        painter.translate(0, q);
        // The smaller factor serves both directions, which keeps the page's proportions.
        const double s = std::min(sx, sy);
        painter.scale(s, s);
        painter.translate(X, q - vm);
        if (landscape) {
            // After a turn by 270 degrees the picture's columns run upwards from the origin, off
            // the paper; the shift by W less 50 columns brings it back down.
            painter.rotate(270);
            painter.translate(50 - W, X);
        }
        painter.drawImage(0, 0, copy);
        if (db)
            db->sendRequest(DBR_LogRouterAction, row->name, QStringLiteral("printed"));
        // With a range of 2 to 3, page 2 is followed by a new sheet and page 3 ends the loop. When
        // both ends are 0 no range was set, and all n pages are printed with a new sheet between
        // them.
        if (to > k)
            printer.newPage();
        else if (to != 0 || from != 0)
            break;
        else if (k < n)
            printer.newPage();
        else
            break;
    }
    // The painter has to end before finish is called, which is told whether the painting ended
    // well.
    const bool ended = painter.end();
    if (!file.finish(ended))
        return notSaved();
    return true;
}

void RouterList::exportPDFSelectedRecords()
{
    // With nothing selected the user is not asked for a file name; an empty name below means the
    // question was cancelled.
    if (selectedRows().isEmpty())
        return;
    const QString name = getSaveFileName(nullptr, tr("Export as PDF"), QString(), tr("PDF File (*.pdf)"));
    if (!name.isEmpty())
        printSelectedRecords(name);
}

void RouterList::emailSelectedRecords()
{
    if (selectedRows().isEmpty() || !emailWin)
        return;
    emailWin->setEnableOpt(true, false, false);
    emailWin->setButtonLabels(tr("Send"), tr("Cancel"));
    if (emailWin->exec() != 1)
        return;
    if (emailWin->getFullPdfName().trimmed().isEmpty())
        return;
    // The pages go into a folder of this run's own and are removed once
    // mailed; a PDF that cannot be written stops the mail (it said why).
    mailPdf(this, emailWin, QStringLiteral("router.pdf"),
        [this](const QString &path) { return printSelectedRecords(path); });
}
