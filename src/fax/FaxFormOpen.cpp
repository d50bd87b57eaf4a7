// The Faxes page's main road: a page the list selects, drawn for entry with
// its image, work mode, save level and Page menu entries; a page another tab
// asks for again; and entering and leaving the tab.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"

void FaxForm::slotFaxSelected(FaxTreeItem *item, bool lockedByOther)
{
    currentItem = item;
    viewOnly = lockedByOther;
}

bool FaxForm::openFaxPage(qint64 pid, int visit, int plate, int, int)
{
    return faxTree && faxTree->openFaxPage(pid, visit, plate);
}

bool FaxForm::openFaxPage(const QString &imageName, int, int)
{
    return faxTree && faxTree->openFaxPage(imageName);
}

void FaxForm::openFaxSelection()
{
    note(QStringLiteral("openFaxSelection"));
}

void FaxForm::slotGotoEdcTab(int view)
{
    if (view != 6)
        emit GotoEdcTab(view);
}

void FaxForm::slotSwitchToDataView()
{
    emit GotoEdcTab(2);
}

void FaxForm::showPageImage() { }
