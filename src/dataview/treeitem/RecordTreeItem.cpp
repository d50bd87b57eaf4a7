/*
 * Constructs tree nodes and, on destruction, deletes the guarded record; deleting a null one does
 * nothing.
 */
#include "dataview/treeitem/RecordTreeItem.h"

RecordTreeItem::RecordTreeItem() = default;

RecordTreeItem::RecordTreeItem(QTreeWidget *parent)
    : VXtreeWidgetItem(parent)
{ }

RecordTreeItem::RecordTreeItem(QTreeWidgetItem *parent)
    : VXtreeWidgetItem(parent)
{ }

RecordTreeItem::~RecordTreeItem()
{
    // The item owns its page's record.
    delete record.data();
}
