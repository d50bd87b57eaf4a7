#include "dataview/KeyView.h"

#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "tasks/EdcTask.h"

KeyView::KeyView(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

void KeyView::selectRow(int site, qint64 patient, int visit, int plate)
{
    selected = { site, patient, visit, plate };
}

void KeyView::slotBuildKeyList(bool)
{
    clear();
}

TaskKeyView::TaskKeyView(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

void TaskKeyView::selectRow(int site, qint64 patient, int visit, int plate)
{
    selected = { site, patient, visit, plate };
}
