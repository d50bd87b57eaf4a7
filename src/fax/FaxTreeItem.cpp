/*
 * Draws the small status marks of a page row and manages up to three records for it: the working
 * one, a secondary one and a backup. Swaps and backups exchange pointers between these slots
 * instead of copying records, and flags tell which exchange is in force so that it can be undone
 * once. The row owns what the slots hold, though one record may sit in two slots. The status lives
 * only as text in a column, written together with the icon and parsed back on demand. After a save
 * or a discard the exchanges are ended, each by its own cleanup method.
 */
#include "fax/FaxTreeItem.h"

#include "model/Record.h"
#include "util/TextFunctions.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <utility>

namespace FaxPictures {

namespace {

void drawCheck(QPainter &p, const QColor &c)
{
    QPen pen(c, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygon({ QPoint(11, 8), QPoint(14, 12), QPoint(21, 3) }));
}

void drawCross(QPainter &p, const QColor &c)
{
    QPen pen(c, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(12, 3, 20, 12);
    p.drawLine(20, 3, 12, 12);
}

void drawDash(QPainter &p, const QColor &c)
{
    p.fillRect(QRect(12, 7, 10, 2), c);
}

// The small hooked return arrow of a page filed as a secondary image.
void drawReturn(QPainter &p, const QColor &c)
{
    QPen pen(c, 1.4);
    p.setPen(pen);
    QPainterPath path;
    path.moveTo(7, 9);
    path.lineTo(7, 13);
    path.lineTo(2, 13);
    p.drawPath(path);
    p.setBrush(c);
    p.drawPolygon(QPolygon({ QPoint(1, 13), QPoint(4, 10), QPoint(4, 16) }));
}

void drawDownArrow(QPainter &p)
{
    QLinearGradient g(0, 0, 16, 0);
    g.setColorAt(0, QColor(0x5c, 0xd6, 0x5c));
    g.setColorAt(1, QColor(0x00, 0x73, 0x00));
    p.setPen(QPen(QColor(0x00, 0x55, 0x00), 1));
    p.setBrush(g);
    p.drawPolygon(QPolygon(
        { QPoint(5, 1), QPoint(11, 1), QPoint(11, 8), QPoint(15, 8), QPoint(8, 15), QPoint(1, 8), QPoint(5, 8) }));
}

void drawCircleX(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x10, 0x10));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(5, 5, 11, 11);
    p.drawLine(11, 5, 5, 11);
}

// The mark kinds get a 24 by 16 canvas: the check, cross or dash starts at x 11 or 12, which
// leaves the left part free for the return arrow of the secondary kinds. The two remaining drawn
// kinds fill a 16 by 16 square.
QPixmap draw(Kind kind)
{
    const bool small = kind == DoneArrow || kind == CircleX;
    QPixmap pm(small ? 16 : 24, 16);
    // A new pixmap has undefined contents, so it is made transparent before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x00, 0x8a, 0x00);
    const QColor red(0xdb, 0x00, 0x00);
    const QColor yellow(0xe1, 0xb5, 0x00);
    switch (kind) {
    case None:
        break;
    case GreenCheck:
    case SecondaryGreenCheck:
        drawCheck(p, green);
        if (kind == SecondaryGreenCheck)
            drawReturn(p, green);
        break;
    case RedCross:
    case SecondaryRedCross:
        drawCross(p, red);
        if (kind == SecondaryRedCross)
            drawReturn(p, red);
        break;
    case YellowDash:
    case SecondaryYellowDash:
        drawDash(p, yellow);
        if (kind == SecondaryYellowDash)
            drawReturn(p, yellow);
        break;
    case DoneArrow:
        drawDownArrow(p);
        break;
    case CircleX:
        drawCircleX(p);
        break;
    }
    return pm;
}

} // namespace

// Each kind is drawn at its first request and then served from the cache; the returned copies
// share their pixel data. QPixmap needs a running GUI application and belongs to the GUI thread.
QPixmap pixmap(Kind kind)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(int(kind));
    if (it == cache.end())
        it = cache.insert(int(kind), draw(kind));
    return it.value();
}

} // namespace FaxPictures

FaxTreeItem::FaxTreeItem()
{
    init();
}

FaxTreeItem::FaxTreeItem(QTreeWidgetItem *parent)
    : VXtreeWidgetItem(parent)
{
    init();
}

FaxTreeItem::FaxTreeItem(QTreeWidget *parent)
    : VXtreeWidgetItem(parent)
{
    init();
}

void FaxTreeItem::init()
{
    record = secondary = backup = nullptr;
    secondaryFlag = recordSwapped = recordBackedUp = keysBackedUp = rawEntry = false;
}

FaxTreeItem::~FaxTreeItem()
{
    // A record held in two slots is deleted once.
    if (secondary == record)
        secondary = nullptr;
    if (backup == record || backup == secondary)
        backup = nullptr;
    delete record;
    delete secondary;
    delete backup;
}

// Without a tree, or with a negative sort column, the first column decides.
bool FaxTreeItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *tree = treeWidget();
    int column = 0;
    if (auto *vx = qobject_cast<const VXtreeWidget *>(tree))
        column = vx->sortColumn();
    else if (tree)
        column = tree->sortColumn();
    if (column < 0)
        column = 0;
    // The Fax Name column sorts by the name with its century.
    if (column == ColName)
        column = ColName4;
    // A true user-role value on this item's cell asks for a numeric comparison: 9 then sorts
    // before 10, while as text "10" would come first. Text that is no number counts as 0 here.
    if (data(column, Qt::UserRole).toBool()) {
        const qlonglong a = text(column).toLongLong();
        const qlonglong b = other.text(column).toLongLong();
        return a < b;
    }
    return text(column) < other.text(column);
}

// The record an earlier lookup left in the secondary slot goes, so that
// only the lookup at the keys asked now can fill it again. While the records
// are swapped the slot holds the page's own record and stays.
void FaxTreeItem::forgetSecondary()
{
    if (recordSwapped)
        return;
    // A record shared with another slot is only dropped from this one, since the other slot still
    // uses it.
    if (secondary && secondary != record && secondary != backup)
        delete secondary;
    secondary = nullptr;
    secondaryFlag = false;
}

// Works only while secondaryFlag is set, and uses it up: a repeated call does nothing until the
// flag is set again. The page's own record waits in the secondary slot meanwhile.
void FaxTreeItem::swapRecord()
{
    if (!secondaryFlag)
        return;
    std::swap(record, secondary);
    recordSwapped = true;
    secondaryFlag = false;
}

// Leaves secondaryFlag cleared, so swapRecord cannot exchange the records again until the flag is
// set anew.
void FaxTreeItem::revertSwap()
{
    if (!recordSwapped)
        return;
    std::swap(record, secondary);
    recordSwapped = false;
}

// The first backup stands until it is restored or cleared; later calls change nothing.
void FaxTreeItem::backupRecord()
{
    if (recordBackedUp)
        return;
    recordBackedUp = true;
    // The swap is undone first so that the page's own record, not the secondary one, goes into the
    // backup.
    if (recordSwapped) {
        std::swap(record, secondary);
        recordSwapped = false;
    }
    // The record slot now holds what the backup slot held, which is null on a fresh row.
    std::swap(record, backup);
}

void FaxTreeItem::restoreBackup()
{
    if (!recordBackedUp)
        return;
    recordBackedUp = false;
    std::swap(record, backup);
}

void FaxTreeItem::backupKeys(const QString &id, const QString &visit, const QString &plate)
{
    if (keysBackedUp)
        return;
    keysBackedUp = true;
    backupId = id;
    backupVisit = visit;
    backupPlate = plate;
}

// A key differs only when sameNumber rejects the pair and the trimmed texts differ too, so " 12"
// and "12" are the same key. Record fields 6, 5 and 4 hold id, visit and plate.
bool FaxTreeItem::keysDifferFromBackup() const
{
    if (!keysBackedUp || !record)
        return false;
    const auto differs
        = [](const QString &a, const QString &b) { return !sameNumber(a, b, true) && a.trimmed() != b.trimmed(); };
    return differs(backupId, record->getField(6u)) || differs(backupVisit, record->getField(5u))
        || differs(backupPlate, record->getField(4u));
}

void FaxTreeItem::restoreKeys()
{
    if (!keysBackedUp)
        return;
    keysBackedUp = false;
    if (record) {
        record->setField(6u, backupId);
        record->setField(5u, backupVisit);
        record->setField(4u, backupPlate);
    }
    // The record gets the texts back as they were, while the id and visit columns show plain
    // numbers: "0012" is displayed as 12. An empty key stays blank instead of turning into 0.
    setText(ColId, backupId.isEmpty() ? QString() : QString::number(backupId.toLongLong()));
    setText(ColVisit, backupVisit.isEmpty() ? QString() : QString::number(backupVisit.toInt()));
    setText(ColPlate, backupPlate);
}

// The working record stays as the page's record. Dropping the key backup makes the keys now in it
// final, since restoreKeys then has nothing to put back.
void FaxTreeItem::clearFlagsOnSave()
{
    if (secondary != record)
        delete secondary;
    secondary = nullptr;
    if (backup != record)
        delete backup;
    backup = nullptr;
    rawEntry = secondaryFlag = recordSwapped = recordBackedUp = keysBackedUp = false;
}

void FaxTreeItem::initOnDiscard()
{
    const int status = getFaxStatus();
    if (status == FAX_NEW) {
        if (recordSwapped) {
            std::swap(record, secondary);
            recordSwapped = false;
        }
        if (record) {
            QHash<QString, Record *> &images = record->getSecondaryList();
            qDeleteAll(images);
            // qDeleteAll frees the records but leaves their pointers in the hash, so it must be
            // emptied at once.
            images.clear();
            if (rawEntry) {
                setText(ColName, record->getImageName());
                setText(ColName4, record->getImageName());
            }
        }
    }
    if (recordBackedUp) {
        recordBackedUp = false;
        std::swap(record, backup);
    }
    // Comes after the backup is back in place, so the old keys are written to that record and not
    // to the one it replaces.
    restoreKeys();
    if (status == FAX_NEW)
        return;
    // The record is reduced to a stub that keeps its keys: with 10 fields, 7 to 9 are emptied, 0
    // and 1 are reset, and 2 to 6 stay.
    if (record && record->count() > 0 && !record->isLost(false)) {
        // The stored state is fetched again when the page is next opened.
        record->isNew = true;
        record->setField(0u, 3);
        record->setField(1u, 0);
        for (int i = 7; i < record->count(); ++i)
            record->setField(unsigned(i), QString());
        record->deleteQCs();
        record->deleteRSNs();
    }
    if (secondary != record)
        delete secondary;
    if (backup != record && backup != secondary)
        delete backup;
    secondary = backup = nullptr;
    rawEntry = secondaryFlag = recordSwapped = recordBackedUp = keysBackedUp = false;
}

// An unknown status leaves the row untouched. The primary flag matters only for final, incomplete
// and pending pages.
void FaxTreeItem::setFaxStatus(int status, bool primary)
{
    using namespace FaxPictures;
    Kind icon = None;
    switch (status) {
    case FAX_NEW:
        icon = None;
        break;
    case FAX_FINAL:
        icon = primary ? GreenCheck : SecondaryGreenCheck;
        break;
    case FAX_INCOMPLETE:
        icon = primary ? RedCross : SecondaryRedCross;
        break;
    case FAX_PENDING:
        icon = primary ? YellowDash : SecondaryYellowDash;
        break;
    case FAX_DONE:
        icon = DoneArrow;
        break;
    default:
        return;
    }
    setColorMode(status == FAX_NEW ? ColorDimmed : ColorNormal);
    setIcon(ColName, QIcon(pixmap(icon)));
    setText(ColStatus, status == FAX_NEW ? QString() : QString::number(status));
}

// Parses the status column, so a blank cell, as setFaxStatus leaves for a new page, reads as 0.
int FaxTreeItem::getFaxStatus() const
{
    return text(ColStatus).toInt();
}

void FaxTreeItem::setImageList(const QString &name, const QStringList &images, const QStringList &texts)
{
    reviewImage = name;
    reviewImages = images;
    reviewTexts = texts;
}
