#pragma once

#include <QTreeWidgetItem>

// One row of the data view's record tree: a site, patient, visit or page.
class RecordTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
};
