// Work modes, levels and the save buttons of the Data page.
#include "dataview/DataForm.h"

#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"

QString DataForm::decodeLevelLabel(int level) const
{
    return QStringLiteral("': %1'").arg(level);
}

void DataForm::slotModeLevelChanged(EDC_Work, int) { }
void DataForm::slotCurrentPageLevelChanged(int) { }
void DataForm::drawSaveButtonIcon() { }

void DataForm::setLockMode(EDC_Lock mode)
{
    lockMode = mode;
    if (tree)
        tree->setLockMode(mode);
    if (imgView)
        imgView->lockMode = mode;
    emit LockModeChanged(mode);
}

void DataForm::slotLockModeChanged(EDC_Lock mode)
{
    lockMode = mode;
    if (imgView)
        imgView->lockMode = mode;
    emit LockModeChanged(mode);
}

void DataForm::slotChangeLockIcon(LockState) { }

void DataForm::switchEcHandle()
{
    note(QStringLiteral("switchEcHandle"));
}
