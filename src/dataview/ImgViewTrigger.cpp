// Another page's edit checks, run on a hidden canvas of the data-entry view.

#include "dataview/ImgView.h"

bool ImgView::runTrigger(RecordTreeItem *page, TrigData *trig, QByteArray &lines)
{
    Q_UNUSED(lines)
    return page && trig;
}
