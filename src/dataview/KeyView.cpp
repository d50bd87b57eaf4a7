/*
 * Lists the shown branches of the record tree as flat rows of sites, patients and pages, and lets
 * the user open and step through them. KeyData holds pointers to the tree's items, the model reads
 * their text through it, and the view calls the tree to open a row. A rebuilt list comes back
 * through layoutChanged into slotResizeRowsColumns, which chooses the current row anew. That can
 * happen while selectRow is still waiting for the tree, so the file-level variables carry the
 * wanted row, the column and the kind of gesture across the call. Without a tree, a rebuild gives
 * an empty list.
 */
#include "dataview/KeyView.h"

#include "dataview/RecordTree.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "tasks/EdcTask.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Shared by every key view (there is one, on the Data page): the site or
// patient to come back to after the tree rebuilds the list during an open
// gesture, the column to keep, and what gesture is being handled while the
// tree answers it synchronously.
int reopen_sid = -1;
// -1 stands for no patient; the site alone then picks the row.
qint64 reopen_pid = -1;
int reopen_col = 0;
// True only during a double click or Return. selectRow opens a site or patient in the tree only
// while it is set.
bool is_open_action = false;
// True only during Up or Down, when a rebuild must not choose a row by itself.
bool is_next_action = false;

// A tree item's key, as the number it stands for.
QString keyText(const QTreeWidgetItem *item)
{
    // The way through a number drops leading zeros, so "0042" shows as "42". A missing item gives
    // an empty text, which is not the same as "0".
    return item ? QString::number(item->text(RecordTree::COL_ID).toLongLong()) : QString();
}

} // namespace

// ---- KeyData ----

KeyData::KeyData(QObject *parent)
    : KeyListData(parent)
{ }

void KeyData::setRecTree(RecordTree *tree)
{
    // Otherwise a removal in the former tree would empty a list built from the new one.
    if (recTree && recTree != tree && recTree->model())
        disconnect(recTree->model(), nullptr, this, nullptr);
    recTree = tree;
    if (!tree || !tree->model())
        return;
    // The rows point at the tree's items: once the tree deletes some, the
    // list must not be read until the tree asks for the rebuild.
    QAbstractItemModel *m = tree->model();
    // Setting the same tree again adds no second connection, so a removal is handled once.
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, &KeyData::dropTreeItems, Qt::UniqueConnection);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, &KeyData::dropTreeItems, Qt::UniqueConnection);
}

void KeyData::dropTreeItems()
{
    // Runs before the items go, so no pointer outlives its item. Even a single removal empties the
    // whole list.
    buildKeyList(true);
}

void KeyData::buildKeyList(bool clearOnly)
{
    if (clearOnly) {
        // Further removals after the first find the list empty and emit nothing, which spares the
        // view a refit for each.
        if (keyList.isEmpty())
            return;
        keyList.clear();
        emit KeyListChanged();
        return;
    }
    // Rows follow the tree's order, each parent before its children. An expanded site with one
    // expanded patient, who has two visits of three pages, all shown, gives 1 + 1 + 6 = 8 rows.
    keyList.clear();
    if (RecordTree *t = recTree.data()) {
        for (int s = 0; s < t->topLevelItemCount(); ++s) {
            auto *site = static_cast<RecordTreeItem *>(t->topLevelItem(s));
            if (t->isItemHidden(site))
                continue;
            keyList.append(site);
            // A collapsed site keeps its own row but none below it; a hidden one is left out with
            // its whole branch.
            if (!t->isItemExpanded(site))
                continue;
            for (int p = 0; p < site->childCount(); ++p) {
                auto *patient = static_cast<RecordTreeItem *>(site->child(p));
                if (t->isItemHidden(patient))
                    continue;
                keyList.append(patient);
                if (!t->isItemExpanded(patient))
                    continue;
                // Visits are never rows, and whether one is open does not
                // matter: its pages are listed as long as it is shown.
                for (int v = 0; v < patient->childCount(); ++v) {
                    QTreeWidgetItem *visit = patient->child(v);
                    if (t->isItemHidden(visit))
                        continue;
                    for (int g = 0; g < visit->childCount(); ++g) {
                        auto *page = static_cast<RecordTreeItem *>(visit->child(g));
                        if (!t->isItemHidden(page))
                            keyList.append(page);
                    }
                }
            }
        }
    }
    // Emitted even if the rows came out the same; the view refits and chooses its current cell
    // again during this call.
    emit KeyListChanged();
}

QString KeyData::cell(int row, int column) const
{
    const RecordTreeItem *it = item(row);
    if (!it || column < 0 || column >= numCols())
        return QString();
    // Depth 0 is a site, 1 a patient and 3 a page. The blank cells carry meaning:
    // KeyView::selectRow knows a page row by its plate text, and a site row has no ID. A site 12
    // reads "12" followed by four blanks.
    switch (RecordTree::itemDepth(it)) {
    case 0:
        return column == 0 ? keyText(it) : QString();
    case 1:
        if (column == 0)
            return keyText(it->parent());
        return column == 1 ? keyText(it) : QString();
    case 3: {
        const QTreeWidgetItem *visit = it->parent();
        const QTreeWidgetItem *patient = visit ? visit->parent() : nullptr;
        const QTreeWidgetItem *site = patient ? patient->parent() : nullptr;
        switch (column) {
        case 0:
            return keyText(site);
        case 1:
            return keyText(patient);
        case 2:
            return keyText(visit);
        case 3:
            return keyText(it);
        default:
            return it->levelText;
        }
    }
    default:
        return QString();
    }
}

RecordTreeItem *KeyData::item(int row) const
{
    // Null for a row out of range, which includes -1 for no current row; cell() and itemIcon()
    // rely on this.
    return row >= 0 && row < numRows() ? keyList.at(row) : nullptr;
}

QIcon KeyData::itemIcon(int row) const
{
    const RecordTreeItem *it = item(row);
    return it ? it->icon(0) : QIcon();
}

int KeyData::find(int site, long long patient, int visit, int plate) const
{
    // The tree lists sites and the patients of a site in ascending order,
    // so a larger key ends the search.
    for (int row = 0; row < numRows(); ++row) {
        const RecordTreeItem *it = keyList.at(row);
        switch (RecordTree::itemDepth(it)) {
        case 0:
            // An equal site goes on, because its pages come after its own row.
            if (it->text(RecordTree::COL_ID).toLongLong() > site)
                return -1;
            break;
        case 1:
            if (it->text(RecordTree::COL_ID).toLongLong() > patient)
                return -1;
            break;
        // Only page rows can match. A page under a collapsed site or patient is not in the list,
        // so it is not found even though the tree has it.
        case 3: {
            const QTreeWidgetItem *v = it->parent();
            const QTreeWidgetItem *p = v ? v->parent() : nullptr;
            if (p && p->text(RecordTree::COL_ID).toLongLong() == patient
                && v->text(RecordTree::COL_ID).toLongLong() == visit
                && it->text(RecordTree::COL_ID).toLongLong() == plate)
                return row;
            break;
        }
        default:
            return -1;
        }
    }
    return -1;
}

// ---- KeyModel ----

KeyModel::KeyModel(QObject *parent)
    : KeyTableModel(new KeyData, parent)
    , keyData(static_cast<KeyData *>(keys))
{ }

// The base deletes the list.
KeyModel::~KeyModel() = default;

QIcon KeyModel::headerIcon(int row) const
{
    return keyData ? keyData->itemIcon(row) : QIcon();
}

void KeyModel::setRecTree(RecordTree *tree)
{
    if (keyData)
        keyData->setRecTree(tree);
}

void KeyModel::setEdcTask(EdcTask *task)
{
    edcTask = task;
    if (keyData)
        keyData->setEdcTask(task);
}

// ---- KeyHeaderView ----

KeyHeaderView::KeyHeaderView(Qt::Orientation orientation, QWidget *parent)
    : KeyIconHeaderView(orientation, parent)
{ }

// ---- KeyView ----

KeyView::KeyView(QWidget *parent)
    : KeyTableView(parent)
    , keyMdl(new KeyModel)
{
    // These variables outlive a view, so a new one starts by clearing what an earlier one left.
    is_open_action = false;
    is_next_action = false;
    reopen_sid = -1;
    reopen_pid = -1;
    reopen_col = 0;

    // The model gets no parent here; the base keeps it and deletes it with the view.
    setUpKeys(keyMdl, new KeyHeaderView(Qt::Vertical, this), QStringLiteral("999999"));
}

void KeyView::setRecTree(RecordTree *tree)
{
    // Keys remembered from the former tree could match unrelated rows in the new one.
    reopen_sid = -1;
    reopen_pid = -1;
    reopen_col = 0;
    recTree = tree;
    keyMdl->setRecTree(tree);
}

void KeyView::setEdcTask(EdcTask *task)
{
    edcTask = task;
    keyMdl->setEdcTask(task);
}

void KeyView::slotBuildKeyList(bool clearOnly)
{
    if (KeyData *d = keyMdl->dataSource())
        d->buildKeyList(clearOnly);
}

RecordTreeItem *KeyView::item(int row) const
{
    const KeyData *d = keyMdl->dataSource();
    return d ? d->item(row) : nullptr;
}

void KeyView::setCurrentCell(int row, int column)
{
    // currentColumn() gives -1 when no cell is current, and callers pass that on; it lands on the
    // first column.
    if (column < 0 || column >= columnCount())
        column = 0;
    reopen_col = column;
    KeyTableView::setCurrentCell(row, column);
}

bool KeyView::selectRow(int row, int column)
{
    // The upper bound also stops Down on the last row, since selectNextRow does not check for it.
    if (row < 0 || row >= rowCount())
        return false;
    // The texts are kept beside the numbers because a blank cell converts to 0 and could not be
    // told from a key of 0.
    const int site = text(row, 0).toInt();
    const qint64 patient = text(row, 1).toLongLong();
    const QString patientText = text(row, 1);
    const QString visitText = text(row, 2);
    const QString plateText = text(row, 3);
    if (column < 0)
        column = currentColumn();
    // Stored before the tree is called, so that a rebuild during the call returns to the same
    // column.
    reopen_col = column;

    // A plate text marks a page row. Pages open on any selection, and if the tree refuses, the
    // cell is not moved here.
    if (!plateText.isEmpty()) {
        if (!recTree || !recTree->gotoPlate(site, patient, visitText.toInt(), plateText.toInt()))
            return false;
        setCurrentCell(row, column);
        return true;
    }

    // A site or patient becomes current on a plain click but opens only within an open gesture.
    RecordTreeItem *it = item(row);
    setCurrentCell(row, column);
    if (is_open_action && recTree) {
        reopen_sid = site;
        // A site row has no patient, so -1 makes the rebuild look for the site.
        reopen_pid = patientText.isEmpty() ? -1 : patient;
        // The tree rebuilds the list before it returns; the rebuild finds
        // the row again by reopen_sid and reopen_pid.
        recTree->slotReturnPressed(it);
        // Cleared at once, or a later rebuild would jump back to this row.
        reopen_sid = -1;
        reopen_pid = -1;
    }
    viewport()->repaint();
    return true;
}

bool KeyView::selectPrevRow()
{
    reopen_col = currentColumn();
    // With a narrower selection than EDC_SELECT_ALL the tree does the step, and the list follows
    // to the page it has open.
    if (recTree && edcTask && edcTask->getSelectMode() != EDC_SELECT_ALL) {
        recTree->prevPlate(TRAV_TASK);
        if (RecordTreeItem *open = recTree->workingPlate()) {
            const int row = keyMdl->dataSource()->rowOf(open);
            // The open page may not be listed, for instance under a collapsed patient; the plain
            // step to the row above is then used.
            if (row >= 0) {
                setCurrentCell(row, reopen_col);
                return true;
            }
        }
    }
    if (!currentIndex().isValid() || currentRow() <= 0)
        return false;
    return selectRow(currentRow() - 1, reopen_col);
}

bool KeyView::selectNextRow()
{
    reopen_col = currentColumn();
    if (recTree && edcTask && edcTask->getSelectMode() != EDC_SELECT_ALL) {
        recTree->nextPlate(TRAV_TASK);
        if (RecordTreeItem *open = recTree->workingPlate()) {
            const int row = keyMdl->dataSource()->rowOf(open);
            if (row >= 0) {
                setCurrentCell(row, reopen_col);
                return true;
            }
        }
    }
    if (!currentIndex().isValid())
        return false;
    // Past the last row selectRow returns false and the current cell stays.
    return selectRow(currentRow() + 1, reopen_col);
}

void KeyView::slotResizeRowsColumns()
{
    // Must be read first, because the base call clears the current cell and currentRow() would
    // then give -1.
    int remembered = currentRow();
    KeyTableView::slotResizeRowsColumns();

    KeyData *d = keyMdl->dataSource();
    if (recTree && recTree->workingPlate()) {
        // During a step the row number is simply kept, since the stepping method sets the final
        // row once the tree returns.
        if (is_next_action) {
            setCurrentCell(remembered, reopen_col);
            return;
        }
        const int row = d->rowOf(recTree->workingPlate());
        if (row >= 0) {
            setCurrentCell(row, reopen_col);
            return;
        }
    }
    // With no row requested by selectRow, the tree's working site and patient are looked for.
    if (reopen_sid < 0 && recTree) {
        reopen_sid = recTree->workingSite();
        reopen_pid = recTree->workingPatient();
    }
    if (reopen_sid >= 0 || reopen_pid >= 0) {
        for (int row = 0; row < rowCount(); ++row) {
            const QString id = d->cell(row, 1);
            const QString s = d->cell(row, 0);
            // A patient takes precedence over a site, and the first hit is the parent's own row
            // because it stands above its children. For site 3 and patient 1005, the rows "3", "3
            // 1005" and "3 1005 1" give the second.
            const bool hit = reopen_pid >= 0 ? (!id.isEmpty() && id.toLongLong() == reopen_pid)
                                             : (!s.isEmpty() && s.toInt() == reopen_sid);
            if (hit) {
                setCurrentCell(row, reopen_col);
                return;
            }
        }
    }
    if (rowCount() > 0) {
        // Without a former row the first one is taken. In an empty list -1 stays, so no cell
        // becomes current.
        remembered = qMax(remembered, 0);
        reopen_col = qMax(reopen_col, 0);
        setFocus(Qt::OtherFocusReason);
    }
    setCurrentCell(remembered, reopen_col);
}

void KeyView::openGesture(bool on)
{
    is_open_action = on;
}

void KeyView::stepGesture(bool on)
{
    is_next_action = on;
}

void KeyView::paintEvent(QPaintEvent *event)
{
    // The base draws the grid and the cells first; paintCell then covers the insides of the cells.
    QTableView::paintEvent(event);
    const int rows = rowCount();
    if (rows == 0)
        return;
    int first = 0, last = rows - 1;
    // Up to 50 rows are simply all tried. With 200 rows, 40 at the top and 60 at the bottom, the
    // loop runs from 39 to 60.
    if (rows > 50)
        visibleRange(rowAt(1), rowAt(viewport()->height() - 8), rows, &first, &last);
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            const QRect rect = visualRect(keyMdl->index(row, column));
            // Cells outside the area to repaint, including those scrolled out of sight, are
            // skipped here.
            if (rect.intersects(event->rect()))
                paintCell(&painter, row, column, rect);
        }
    }
}

void KeyView::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    const RecordTreeItem *it = item(row);
    // Compared by pointer, so the row counts as open only while the list holds the tree's own
    // item.
    const bool openRow = it && recTree && recTree->workingPlate() == it;
    const bool currentRowHere = row == currentRow();
    QColor fill(Qt::white), ink(Qt::black);
    if (openRow) {
        fill = palette().color(QPalette::Current, QPalette::Highlight);
        ink = Qt::white;
    } else if (it) {
        ink = it->getItemColor();
    }
    // The grid stays visible: the bottom and right lines always, the top
    // and left lines on rows that carry no highlight.
    const QRect area = openRow || currentRowHere ? rect.adjusted(0, 0, -1, -1) : rect.adjusted(1, 1, -1, -1);
    // One painter serves all cells, so pen and brush are put back after each.
    painter->save();
    // A cell of 60 by 22 is filled over 59 by 21 on an open or current row, and over 58 by 20 on
    // others.
    painter->fillRect(area, fill);
    painter->setPen(ink);
    painter->drawText(rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text(row, column));
    if (currentRowHere && column == currentColumn()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::black, 1));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -2 here
        // to stay inside the grid line.
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
        painter->setPen(QPen(openRow ? Qt::white : Qt::black, 1));
        painter->drawRect(rect.adjusted(2, 2, -3, -3));
        // On the highlight colour the black frame alone would be hard to see, so white runs on
        // both sides of it.
        if (openRow) {
            painter->setPen(QPen(Qt::white, 1));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    painter->restore();
}
