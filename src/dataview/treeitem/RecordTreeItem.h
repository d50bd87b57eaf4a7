#pragma once

#include "widgets/VXtreeWidget.h"

#include "model/PageCopy.h"
#include "model/Record.h"

#include <QPointer>
#include <QString>

class Record;

// One node of the data view's record tree: a site, patient, visit or page.
// Its keys and states live in the tree's hidden columns; a page item owns
// its record (a record destroyed elsewhere reads as null).
class RecordTreeItem : public VXtreeWidgetItem
{
public:
    RecordTreeItem();
    explicit RecordTreeItem(QTreeWidget *parent);
    explicit RecordTreeItem(QTreeWidgetItem *parent);
    ~RecordTreeItem() override;

    Record *getRecord() const { return record.data(); }
    // Only re-points the guard: the record it replaces is not destroyed.
    void setRecord(Record *r) { record = r; }

    // Hidden because an edit check hid or trimmed it.
    bool ecHidden = false;
    // A page hidden because a need names other pages of its visit.
    bool needHidden = false;
    // Added or opened explicitly: checks never trim or hide it.
    bool pinned = false;
    // The page's validation level as last read or saved.
    QString levelText;
    // The page as the server held it when the tree last read it.
    PageCopy readCopy;
    // The page was read while the tree did not hold its lock, or stood open
    // while the session lost it: it is read anew, and compared with
    // readCopy, before it is saved (PageAnew).
    bool readAnew = false;

private:
    QPointer<Record> record;
};
