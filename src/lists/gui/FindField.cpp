#include "lists/gui/FindField.h"

#include "lists/gui/VXtableView.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

FindField::FindField(QWidget *parent, bool, QWidget *)
    : QDialog(parent)
{
    setWindowTitle(tr("Search Fields"));
}

void FindField::show()
{
    QDialog::show();
}

void FindField::setTable(Study *s, VXtableView *t)
{
    study = s;
    table = t;
}
