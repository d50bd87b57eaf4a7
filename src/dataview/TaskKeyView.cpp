/*
 * Flattens the tree of a task set into a list of page keys and shows it as a table whose rows open
 * pages. TaskKeyData rebuilds the list on each TaskChanged signal and looks pages up in it,
 * relying on the order of the task set. TaskKeyModel lays the data form's levels and icons over
 * those keys. TaskKeyView opens a row's page through the data form first and moves the current
 * cell only if that worked. The task and the form are held by QPointer, so they read as null once
 * destroyed.
 */
#include "dataview/TaskKeyView.h"

#include "dataview/DataForm.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskTree.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The index-th "|"-separated part of a key string; empty past the end.
QStringView part(const QString &key, int index)
{
    // For "12|345|6|7|" and index 1, from moves to 3 and the next bar is at 6, giving "345"; index
    // 4 starts at the end and gives an empty part. The result points into key and must not outlive
    // it.
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype bar = key.indexOf(QLatin1Char('|'), from);
        if (bar < 0)
            return QStringView();
        from = bar + 1;
    }
    const qsizetype bar = key.indexOf(QLatin1Char('|'), from);
    return QStringView(key).mid(from, bar < 0 ? -1 : bar - from);
}

// The mark of a task page that the Data page has no tree icon for: a small
// t once it is done, a capital T while it waits.
QIcon taskGlyph(bool done)
{
    // Each icon is drawn on first use and then shared by all rows. Pixmaps need the GUI
    // application, so the first call must come after it exists.
    static QIcon icons[2];
    QIcon &icon = icons[done ? 1 : 0];
    if (icon.isNull()) {
        QPixmap pix(16, 16);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        QFont f = p.font();
        f.setPixelSize(done ? 13 : 12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x36, 0x36, 0x36));
        p.drawText(pix.rect(), Qt::AlignCenter, done ? QStringLiteral("t") : QStringLiteral("T"));
        // Painting has to end before the pixmap is handed to the icon.
        p.end();
        icon = QIcon(pix);
    }
    return icon;
}

} // namespace

// ---- TaskKeyData ----

TaskKeyData::TaskKeyData(QObject *parent)
    : KeyListData(parent)
{ }

void TaskKeyData::setEdcTask(EdcTask *task)
{
    // The old task must stop triggering rebuilds. A destroyed one already reads as null here, and
    // Qt has dropped its connection.
    if (edcTask && edcTask != task)
        disconnect(edcTask, &EdcTask::TaskChanged, this, &TaskKeyData::slotBuildKeyList);
    edcTask = task;
    // Runs for a null task too, which empties the list.
    slotBuildKeyList();
    // Setting the same task twice keeps one connection, so a change does not rebuild the list
    // twice.
    if (task)
        connect(task, &EdcTask::TaskChanged, this, &TaskKeyData::slotBuildKeyList, Qt::UniqueConnection);
}

// Rebuilds from scratch, so row numbers taken earlier may point to other pages afterwards.
// Listeners are told even when the list ends up empty.
void TaskKeyData::slotBuildKeyList()
{
    keyList.clear();
    if (const EdcTask *task = edcTask.data()) {
        for (const TaskSite *s : task->getTaskSites()) {
            if (!s)
                continue;
            for (const TaskPatient *p : s->getTaskPatients()) {
                if (!p)
                    continue;
                for (const TaskVisit *v : p->visits) {
                    if (!v)
                        continue;
                    // One row per plate: site 12, patient 345, visit 6 with plates 7 and 8 gives
                    // "12|345|6|7|" and "12|345|6|8|".
                    for (int plate : v->getTaskPlates())
                        keyList.append(
                            QStringLiteral("%1|%2|%3|%4|").arg(s->site).arg(p->pid).arg(v->visit).arg(plate));
                }
            }
        }
    }
    emit KeyListChanged();
}

QString TaskKeyData::cell(int row, int column) const
{
    if (row < 0 || row >= numRows() || column < 0 || column >= numCols())
        return QString();
    return part(keyList.at(row), column).toString();
}

// Returns the row of a page, or -1. Sites must ascend, and patients within a site; visits and
// plates may come in any order, as the patient's block is scanned row by row.
int TaskKeyData::find(int site, long long patient, int visit, int plate) const
{
    const int n = numRows();
    if (n == 0)
        return -1;
    const auto siteOf = [this](int r) { return part(keyList.at(r), 0).toInt(); };
    const auto patientOf = [this](int r) { return part(keyList.at(r), 1).toLongLong(); };
    const auto pageIs
        = [&](int r) { return part(keyList.at(r), 2).toInt() == visit && part(keyList.at(r), 3).toInt() == plate; };
    const auto samePatient = [&](int r) { return siteOf(r) == site && patientOf(r) == patient; };

    // Binary search on the site, then a walk to the patient's block.
    int low = 0, high = n - 1, row = -1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int s = siteOf(mid);
        if (s < site) {
            low = mid + 1;
        } else if (s > site) {
            high = mid - 1;
        } else {
            // This is some row of the site, not necessarily its first, so the patient may lie in
            // either direction.
            row = mid;
            break;
        }
    }
    if (row < 0)
        return -1;
    // With patients 10, 10, 20, 30 as the only rows, the search hits row 1. Looking for 30 walks
    // down to row 3; looking for 25 also stops at row 3, where the check below fails.
    if (patientOf(row) < patient) {
        while (row < n && siteOf(row) == site && patientOf(row) < patient)
            ++row;
    } else if (patientOf(row) > patient) {
        while (row >= 0 && siteOf(row) == site && patientOf(row) > patient)
            --row;
    }
    // The walk can run off either end of the list, into another site or past a patient who is
    // absent, so the bounds are tested before the row is read.
    if (row < 0 || row >= n || !samePatient(row))
        return -1;
    if (pageIs(row))
        return row;
    // The walk may have entered the block at any point, so both sides are scanned until the
    // patient changes.
    for (int r = row - 1; r >= 0 && samePatient(r); --r)
        if (pageIs(r))
            return r;
    for (int r = row + 1; r < n && samePatient(r); ++r)
        if (pageIs(r))
            return r;
    return -1;
}

// ---- TaskKeyModel ----

TaskKeyModel::TaskKeyModel(QObject *parent)
    : KeyTableModel(new TaskKeyData, parent)
    , keyData(static_cast<TaskKeyData *>(keys))
{ }

// The base deletes the list.
TaskKeyModel::~TaskKeyModel() = default;

QVariant TaskKeyModel::cellText(int row, int column) const
{
    // The level of a task page is the Data page's, not the task set's.
    if (column == 4 && dataWindow)
        return dataWindow->getPageLevel(keyData->cell(row, 0).toInt(), keyData->cell(row, 1).toLongLong(),
            keyData->cell(row, 2).toInt(), keyData->cell(row, 3).toInt());
    // Without a data form, column 4 lands here too and comes out empty, since a key has only four
    // parts.
    return keyData->cell(row, column);
}

QIcon TaskKeyModel::headerIcon(int row) const
{
    if (!keyData || row < 0 || row >= keyData->numRows())
        return QIcon();
    const int site = keyData->cell(row, 0).toInt();
    const qint64 patient = keyData->cell(row, 1).toLongLong();
    const int visit = keyData->cell(row, 2).toInt();
    const int plate = keyData->cell(row, 3).toInt();
    if (dataWindow) {
        const QIcon icon = dataWindow->getPageIcon(site, patient, visit, plate);
        if (!icon.isNull())
            return icon;
    }
    // Used when the form is absent or has no icon for the page. With no task set, the page counts
    // as waiting.
    return taskGlyph(edcTask && edcTask->isTaskCompleted(site, patient, visit, plate));
}

void TaskKeyModel::setDataWindow(DataForm *form)
{
    dataWindow = form;
}

void TaskKeyModel::setEdcTask(EdcTask *task)
{
    edcTask = task;
    // The list rebuilds itself at once; the model keeps its own pointer for the completion test in
    // headerIcon.
    if (keyData)
        keyData->setEdcTask(task);
}

// ---- TaskKeyHeaderView ----

TaskKeyHeaderView::TaskKeyHeaderView(Qt::Orientation orientation, QWidget *parent)
    : KeyIconHeaderView(orientation, parent)
{ }

// ---- TaskKeyView ----

TaskKeyView::TaskKeyView(QWidget *parent)
    : KeyTableView(parent)
    , keyMdl(new TaskKeyModel)
{
    setUpKeys(keyMdl, new TaskKeyHeaderView(Qt::Vertical, this), QStringLiteral("99999"));
}

void TaskKeyView::setEdcTask(DataForm *form, EdcTask *task)
{
    // The view needs the form to open pages, the model needs the same one for levels and icons.
    dataForm = form;
    keyMdl->setEdcTask(task);
    keyMdl->setDataWindow(form);
}

bool TaskKeyView::selectRow(int row, int column)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The keys are read as plain values before the page opens, because opening it can move the
    // list.
    const int site = text(row, 0).toInt();
    const qint64 patient = text(row, 1).toLongLong();
    const int visit = text(row, 2).toInt();
    const int plate = text(row, 3).toInt();
    if (!dataForm || !dataForm->gotoPlate(site, patient, visit, plate))
        return false;
    // Opening the page has already moved the list to its row; the column
    // is the one now current.
    if (column < 0)
        column = currentColumn();
    setCurrentCell(row, column);
    return true;
}

bool TaskKeyView::selectPrevRow()
{
    if (!currentIndex().isValid() || currentRow() <= 0)
        return false;
    // A column of -1 stands for the column that is current after the page has opened.
    return selectRow(currentRow() - 1, -1);
}

bool TaskKeyView::selectNextRow()
{
    if (!currentIndex().isValid())
        return false;
    // The upper end is left to selectRow: with 5 rows and row 4 current, row 5 is refused and
    // false comes back.
    return selectRow(currentRow() + 1, -1);
}
