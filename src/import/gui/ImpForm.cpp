#include "import/gui/ImpForm.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QLabel>
#include <QVBoxLayout>

ImpForm::ImpForm(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Import Data"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(tr("Data import is not available yet."), this));
    resize(400, 200);
}
