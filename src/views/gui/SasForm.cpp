#include "views/gui/SasForm.h"

#include "model/Study.h"

#include <QLabel>
#include <QVBoxLayout>

SasForm::SasForm(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - VUrev"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(tr("No SAS jobs are available."), this));
    resize(400, 200);
}
