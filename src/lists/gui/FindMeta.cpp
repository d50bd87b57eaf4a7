#include "lists/gui/FindMeta.h"

#include "lists/gui/VXtableView.h"
#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"

FindMeta::FindMeta(QWidget *parent, bool, QWidget *)
    : QDialog(parent)
{
    setMetaType(0, true);
}

void FindMeta::setMetaType(int t, bool)
{
    type = t;
    setWindowTitle(t == 0 ? tr("Search Queries") : tr("Search Reasons"));
}

void FindMeta::show()
{
    QDialog::show();
}

void FindMeta::setTable(Study *s, VXtableView *t)
{
    study = s;
    table = t;
}
