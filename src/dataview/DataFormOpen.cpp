// Opening a page on the Data page.
#include "dataview/DataForm.h"

#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"

void DataForm::itemKeys(RecordTreeItem *item, int &site, qint64 &patient, int &visit, int &plate)
{
    site = visit = plate = -1;
    patient = -1;
    if (!item)
        return;
    QTreeWidgetItem *v = item->parent();
    QTreeWidgetItem *p = v ? v->parent() : nullptr;
    QTreeWidgetItem *s = p ? p->parent() : nullptr;
    plate = item->text(RecordTree::COL_ID).toInt();
    if (v)
        visit = v->text(RecordTree::COL_ID).toInt();
    if (p)
        patient = p->text(RecordTree::COL_ID).toLongLong();
    if (s)
        site = s->text(RecordTree::COL_ID).toInt();
}

void DataForm::slotPlateSelected(RecordTreeItem *item, bool viewOnly)
{
    curItem = item;
    openedViewOnly = viewOnly;
    Record *r = item ? item->getRecord() : nullptr;
    imgView->drawPlate(r ? r->getPlateNumber() : 0, item, viewOnly, true, true);
}

bool DataForm::isFieldMatch()
{
    return true;
}

void DataForm::slotRecordStatusChanged(int) { }

bool DataForm::setCurrentRecord(const QString &text)
{
    if (text.split(QLatin1Char('|')).size() < 4)
        return false;
    record = text;
    return true;
}

QString DataForm::currentRecord() const
{
    return record;
}

bool DataForm::isUnsavedRecord() const
{
    return imgView && imgView->isValueChanged();
}

bool DataForm::getUnsavedPage(int *, qint64 *, int *, int *) const
{
    return false;
}

qint64 DataForm::workingPatient() const
{
    return tree ? tree->workingPatient() : -1;
}

int DataForm::workingSite() const
{
    const int open = tree ? tree->workingSite() : -1;
    return open >= 0 ? open : site;
}

QIcon DataForm::getPageIcon(int s, qint64 patient, int visit, int plate) const
{
    return tree ? tree->getPageIcon(s, patient, visit, plate) : QIcon();
}

QString DataForm::getPageLevel(int s, qint64 patient, int visit, int plate) const
{
    return tree ? tree->getPageLevel(s, patient, visit, plate) : QString();
}
