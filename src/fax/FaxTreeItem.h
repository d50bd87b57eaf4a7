#pragma once

#include "widgets/VXtreeWidget.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class Record;

// Where a new page stands: not filed yet, filed in a record saved final,
// incomplete or pending, or gone from the new queue (deleted, moved to
// another study, its image deleted in review).
enum FaxStatus { FAX_NEW = 0, FAX_FINAL = 1, FAX_INCOMPLETE = 2, FAX_PENDING = 3, FAX_DONE = 4 };

// The pictures of the fax page list (drawn once, transparent background).
namespace FaxPictures {
enum Kind {
    None, // 24 x 16, empty
    GreenCheck,
    RedCross,
    YellowDash,
    SecondaryGreenCheck,
    SecondaryRedCross,
    SecondaryYellowDash,
    DoneArrow, // 16 x 16
    CircleX // 16 x 16
};
QPixmap pixmap(Kind kind);
} // namespace FaxPictures

// One row of the fax page list: a page of the new queue with its working
// record, the record stored at the page's keys (or, while swapped, the
// page's own record), a backup slot for a record and the keys it came with,
// and its status as the Status column text.
class FaxTreeItem : public VXtreeWidgetItem
{
public:
    enum Column {
        ColName = 0,
        ColId = 1,
        ColVisit = 2,
        ColPlate = 3,
        ColStatus = 4,
        ColFaxLock = 5,
        ColKeyLock = 6,
        ColName4 = 7
    };

    FaxTreeItem();
    explicit FaxTreeItem(QTreeWidgetItem *parent);
    explicit FaxTreeItem(QTreeWidget *parent);
    ~FaxTreeItem() override;
    FaxTreeItem(const FaxTreeItem &) = delete;
    FaxTreeItem &operator=(const FaxTreeItem &) = delete;

    bool operator<(const QTreeWidgetItem &other) const override;

    void setRecord(Record *r) { record = r; }
    Record *getRecord() const { return record; }
    void setSecondary(Record *r) { secondary = r; }
    Record *getSecondary() const { return secondary; }
    void setSecondaryFlag(bool on) { secondaryFlag = on; }
    bool hasSecondary() const { return secondaryFlag; }
    bool isRecordSwap() const { return recordSwapped; }
    bool isRecordBackedUp() const { return recordBackedUp; }
    bool isKeysBackedUp() const { return keysBackedUp; }
    Record *getBackup() const { return backup; }

    void forgetSecondary();
    void swapRecord();
    void revertSwap();
    void backupRecord();
    void restoreBackup();
    void backupKeys(const QString &id, const QString &visit, const QString &plate);
    void restoreKeys();
    // The record's keys are other than those the page had when they were
    // first typed over (as numbers: "07777" is 7777).
    bool keysDifferFromBackup() const;
    void clearFlagsOnSave();
    void initOnDiscard();
    void setFaxStatus(int status, bool primary);
    int getFaxStatus() const;
    void setImageList(const QString &name, const QStringList &images, const QStringList &texts);

    QString backupId;
    QString backupVisit;
    QString backupPlate;
    QString reviewImage;
    QStringList reviewImages;
    QStringList reviewTexts;
    bool rawEntry = false;

private:
    void init();

    Record *record = nullptr;
    Record *secondary = nullptr;
    Record *backup = nullptr;
    bool secondaryFlag = false;
    bool recordSwapped = false;
    bool recordBackedUp = false;
    bool keysBackedUp = false;
};
