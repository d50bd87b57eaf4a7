/*
 * Shows batch logs in two levels, control files with their logs beneath, and keeps at most one log
 * open. The data lives in fileList, and the tree items only point into it, so each change to the
 * list ends in rebuildTree and items are removed before the data they point to. Both adding
 * methods pass their logs through addLog and end in finishAdding, which restores the open log.
 * Opening goes through slotAboutToChange, which loads the texts and announces the log with
 * BatchLogSelected; a null there means that no log is shown.
 */
#include "batch/gui/BatchTree.h"

#include "batch/BatchAction.h"
#include "batch/gui/BatchFile.h"
#include "batch/gui/images/folder_closed.xpm.h"
#include "batch/gui/images/folder_open.xpm.h"
#include "batch/gui/images/plate.xpm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>

BatchTree::BatchTree(QWidget *parent)
    : VXtreeWidget(parent, false)
{
    setColumnCount(1);
    setHeaderLabels({ tr("CONTROL / BATCHLOG") });
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Owned by the tree and deleted in the destructor.
    fileList = new BatchFileList;

    connect(this, &VXtreeWidget::AboutToChange, this, &BatchTree::slotAboutToChange);
    connect(this, &VXtreeWidget::AboutToExpand, this, &BatchTree::slotAboutToExpand);
    connect(this, &VXtreeWidget::AboutToCollapse, this, &BatchTree::slotAboutToCollapse);
    connect(this, &VXtreeWidget::ReturnPressed, this, &BatchTree::slotReturnPressed);
    // The tree filters its own events, which is how eventFilter gets to see key presses before the
    // normal handling.
    installEventFilter(this);
}

BatchTree::~BatchTree()
{
    // The items point into the list: they go first.
    QTreeWidget::clear();
    openLogItem = nullptr;
    delete fileList;
}

QString BatchTree::logToolTip(const BatchActionLog *log)
{
    return tr("File name: %1\nLast started: %2\nPerformed by: %3")
        .arg(log->getLogFileName(), log->runDateTime, log->user);
}

// Takes over the log in every case: it is either listed or, if the same run is listed already,
// deleted, and the caller must not use it after a false return. Two logs are the same run when
// control file, log file name and start time all agree.
bool BatchTree::addLog(BatchActionLog *log, const QString &openCtl, const QString &openLogName, BatchActionLog *&reopen)
{
    const QString ctl = log->getCtlName();
    const QString name = log->getLogFileName();
    if (BatchFile *file = fileList->findFile(ctl)) {
        if (BatchActionLog *listed = file->findLog(name)) {
            if (listed->runDateTime == log->runDateTime) {
                delete log;
                return false;
            }
            // A later run of the same log file takes its place.
            if (openLogItem && openLogItem->getBatchLog() == listed)
                openLogItem = nullptr;
            file->removeLog(name);
        }
    }
    BatchFile *file = fileList->findFile(ctl);
    if (!file) {
        file = new BatchFile(ctl, log->getCtlShortName());
        fileList->addFile(file);
    }
    file->addLog(log);
    // Compared by name, because the log that was open may have just been removed. This moves
    // reopen from the removed log to its successor, also when one batch replaces it several times.
    if (ctl == openCtl && name == openLogName)
        reopen = log;
    return true;
}

// Returns the number of logs newly listed or replaced. A run that is listed already adds nothing
// and gives no error, so the result can be smaller than the number of paths while errors stays
// empty.
int BatchTree::addBatchFileList(const QStringList &paths, QString &errors)
{
    BatchActionLog *reopen = openLogItem ? openLogItem->getBatchLog() : nullptr;
    // The names are copied as strings now, since the log they come from may be gone before the
    // loop ends.
    const QString openCtl = reopen ? reopen->getCtlName() : QString();
    const QString openName = reopen ? reopen->getLogFileName() : QString();
    int added = 0;
    for (const QString &path : paths) {
        auto *log = new BatchActionLog;
        const bool resolved = log->setFile(path, false, true);
        log->studyNumber = studyNumber;
        if (resolved) {
            QString message;
            if (!log->parseXmlLog(message)) {
                // The error text is HTML, so the path and the parser's message are escaped.
                errors
                    += tr("<b>%1:</b><br>&nbsp;&nbsp;- %2<br><br>").arg(path.toHtmlEscaped(), message.toHtmlEscaped());
                delete log;
                continue;
            }
        } else {
            errors += tr("<b>%1:</b><br>&nbsp;&nbsp;- invalid log file or no permission<br><br>")
                          .arg(path.toHtmlEscaped());
            delete log;
            continue;
        }
        if (addLog(log, openCtl, openName, reopen))
            ++added;
    }
    if (!errors.isEmpty() && added < paths.size())
        errors = tr("Unable to add the following files:<hr>%1").arg(errors);
    finishAdding(reopen);
    return added;
}

// Lists logs from the server's lines alone, without parsing any log. A line has the fields control
// file, log file, start time and user; one with fewer than three separators is skipped without
// notice.
int BatchTree::addServerLogList(const QStringList &lines)
{
    BatchActionLog *reopen = openLogItem ? openLogItem->getBatchLog() : nullptr;
    const QString openCtl = reopen ? reopen->getCtlName() : QString();
    const QString openName = reopen ? reopen->getLogFileName() : QString();
    int added = 0;
    for (const QString &line : lines) {
        if (line.count(QLatin1Char('|')) < 3)
            continue;
        auto *log = new BatchActionLog;
        log->studyNumber = studyNumber;
        log->folder = QStringLiteral("VX:");
        log->ctlPath = line.section(QLatin1Char('|'), 0, 0);
        log->ctlShortName = log->ctlPath;
        log->file = line.section(QLatin1Char('|'), 1, 1);
        log->shortName = log->file;
        log->runDateTime = line.section(QLatin1Char('|'), 2, 2);
        // Without an end index section returns the whole remainder, so for "c|f|t|u|v" the user is
        // "u|v".
        log->user = line.section(QLatin1Char('|'), 3);
        if (addLog(log, openCtl, openName, reopen))
            ++added;
    }
    finishAdding(reopen);
    return added;
}

// The item has to be looked up after the rebuild, which deletes all items. As openLogItem is null
// by then, slotAboutToChange does not take the log for one already open and loads it again.
void BatchTree::finishAdding(BatchActionLog *reopen)
{
    rebuildTree();
    if (topLevelItemCount() < 1)
        return;
    if (BatchTreeItem *item = findItem(reopen)) {
        slotAboutToChange(item);
        return;
    }
    // No log carries over, so listeners are told to show none. The first control file is expanded,
    // and if it is the only one and has a single log, that log is opened at once.
    emit BatchLogSelected(nullptr);
    QTreeWidgetItem *first = topLevelItem(0);
    slotAboutToExpand(first);
    if (topLevelItemCount() == 1 && first->childCount() == 1)
        slotAboutToChange(first->child(0));
}

// Recreates all items from the list, with every control file collapsed and no log open. The logs
// and their loaded texts are untouched, but any item pointer kept from before is invalid.
void BatchTree::rebuildTree()
{
    QTreeWidget::clear();
    openLogItem = nullptr;
    for (BatchFile *file : std::as_const(fileList->files)) {
        auto *top = new BatchTreeItem(this);
        top->setText(0, file->ctlShortName);
        top->setToolTip(0, file->ctlName);
        top->setIcon(0, QPixmap(folder_closed_xpm));
        top->setBatchFile(file);
        for (BatchActionLog *log : std::as_const(file->logs)) {
            auto *item = new BatchTreeItem(top);
            item->setText(0, log->shortName);
            item->setToolTip(0, logToolTip(log));
            item->setIcon(0, QPixmap(plate_xpm));
            item->setBatchFile(file);
            item->setBatchLog(log);
            item->setLeafLevel(true);
            item->setColorMode(VXtreeWidgetItem::ColorNormal);
        }
    }
}

// Matches by control file name and log file name rather than by pointer, so a log object that is
// not itself in the list finds its row too. Returns null for a null log or when no row matches.
BatchTreeItem *BatchTree::findItem(BatchActionLog *log) const
{
    if (!log || topLevelItemCount() == 0)
        return nullptr;
    const QString ctl = log->getCtlName();
    const QString name = log->getLogFileName();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto *top = static_cast<BatchTreeItem *>(topLevelItem(i));
        if (!top->getBatchFile() || top->getBatchFile()->ctlName != ctl)
            continue;
        for (int c = 0; c < top->childCount(); ++c) {
            auto *item = static_cast<BatchTreeItem *>(top->child(c));
            if (item->getBatchLog() && item->getBatchLog()->getLogFileName() == name)
                return item;
        }
    }
    return nullptr;
}

// Loads the texts of the open log again, the counterpart of closeLog. With notify and no open log
// it announces null.
void BatchTree::openLog(bool notify)
{
    BatchActionLog *log = openLogItem ? openLogItem->getBatchLog() : nullptr;
    if (log) {
        log->loadLog();
        log->loadTmpHtml();
    }
    if (notify)
        emit BatchLogSelected(log);
}

// Releases the texts but keeps openLogItem, so that openLog can bring the same log back.
void BatchTree::closeLog(bool notify)
{
    if (openLogItem && openLogItem->getBatchLog()) {
        openLogItem->getBatchLog()->logText.clear();
        openLogItem->getBatchLog()->htmlText.clear();
    }
    if (notify)
        emit BatchLogSelected(nullptr);
}

// Copies a newer state of a log into its listed entry without rebuilding the tree. Taking over the
// start time matters for addLog, which then recognises this run as listed. No signal is sent, so
// showing the new text is up to the caller.
void BatchTree::refreshLog(BatchActionLog *log)
{
    if (!log)
        return;
    BatchFile *file = fileList->findFile(log->getCtlName());
    if (!file)
        return;
    const QString name = log->getLogFileName();
    BatchActionLog *listed = nullptr;
    for (BatchActionLog *candidate : std::as_const(file->logs)) {
        // An entry with the same text needs no update; this also covers being handed the listed
        // log itself.
        if (candidate->getLogFileName() == name && candidate->logText != log->logText) {
            listed = candidate;
            break;
        }
    }
    if (!listed)
        return;
    listed->logText = log->logText;
    listed->runDateTime = log->runDateTime;
    listed->user = log->user;
    // These belong to the text just replaced and would otherwise go on showing the earlier run.
    listed->htmlText.clear();
    listed->styleSheet.clear();
    listed->remTmpHtmlFile();
    if (BatchTreeItem *item = findItem(listed))
        item->setToolTip(0, logToolTip(listed));
}

// Items go before the list they point into, as in the destructor. Unlike dropOpenLog, this
// announces nothing.
void BatchTree::clear()
{
    QTreeWidget::clear();
    openLogItem = nullptr;
    fileList->clear();
}

// Leaves openLogItem set; both callers assign it right afterwards, to the new item or to null.
void BatchTree::dropOpenLog()
{
    if (!openLogItem)
        return;
    openLogItem->setFocusItem(false);
    if (BatchActionLog *log = openLogItem->getBatchLog()) {
        log->logText.clear();
        log->htmlText.clear();
    }
    emit BatchLogSelected(nullptr);
}

// Any row can be selected, but only a log that is not open yet goes on to be loaded. Listeners
// first get null from dropOpenLog, if a log was open, and then the new log, whose texts are loaded
// before the signal.
void BatchTree::slotAboutToChange(QTreeWidgetItem *treeItem)
{
    if (!treeItem)
        return;
    auto *item = static_cast<BatchTreeItem *>(treeItem);
    clearSelection();
    setItemSelected(item, true);
    setCurrentItem(item);
    scrollToItem(item);
    if (!item->parent() || !item->getBatchLog() || item == openLogItem)
        return;
    if (!isItemExpanded(item->parent()))
        slotAboutToExpand(item->parent());
    dropOpenLog();
    item->setFocusItem(true);
    openLogItem = item;
    item->getBatchLog()->loadLog();
    item->getBatchLog()->loadTmpHtml();
    viewport()->update();
    emit BatchLogSelected(item->getBatchLog());
}

// Acts on control file rows only. A row already expanded is still scrolled into view.
void BatchTree::slotAboutToExpand(QTreeWidgetItem *item)
{
    if (!item || item->parent())
        return;
    scrollToItem(item);
    if (isItemExpanded(item))
        return;
    setItemExpanded(item, true);
    item->setIcon(0, QPixmap(folder_open_xpm));
}

void BatchTree::slotAboutToCollapse(QTreeWidgetItem *item)
{
    if (!item || item->parent())
        return;
    scrollToItem(item);
    if (!isItemExpanded(item))
        return;
    setItemExpanded(item, false);
    item->setIcon(0, QPixmap(folder_closed_xpm));
    // An open log does not stay open inside a collapsed control file, so it is closed here;
    // slotAboutToChange keeps the same rule by expanding the parent before it opens a log.
    if (openLogItem && openLogItem->parent() == item) {
        dropOpenLog();
        openLogItem = nullptr;
    }
}

// Toggles a control file. On a log row nothing happens, because slotAboutToExpand returns for
// items that have a parent.
void BatchTree::slotReturnPressed(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (isItemExpanded(item))
        slotAboutToCollapse(item);
    else
        slotAboutToExpand(item);
}

// Returning true swallows the event. Only repeated arrow presses are stopped; the first press and
// all other events go on to the base class.
bool BatchTree::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Holding an arrow moves one item: each step is its own press.
            if (key->isAutoRepeat())
                return true;
            break;
        default:
            break;
        }
    }
    return VXtreeWidget::eventFilter(watched, event);
}
