// Key changes of the shown page, and pages sent back to the fax router.

#include "dataview/ImgView.h"

void ImgView::slotFixKey()
{
    fixStudyNumber = false;
}

void ImgView::slotFixStudyNumber(int) { }

bool ImgView::requestSendToRouter(RecordTreeItem *page, int)
{
    return page != nullptr;
}

bool ImgView::sendToRouter(qint64, int, int, const QString &)
{
    return study != nullptr;
}
