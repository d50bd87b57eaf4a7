/*
 * Puts an ApproveForm into the dialog's frame and closes the dialog when the form signals Done.
 */
#include "tasks/gui/approve/ListApprove.h"

#include "qc/gui/ApproveForm.h"

#include <QVBoxLayout>

ListApprove::ListApprove(Study *study, QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    approveForm = new ApproveForm(study, aprvFm, false);
    approveForm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    approveForm->setMaximumHeight(740);
    auto *box = new QVBoxLayout(aprvFm);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(approveForm);
    connect(approveForm, &ApproveForm::DoneButtonClicked, this, &ListApprove::slotClose);
}

void ListApprove::slotClose()
{
    // Done ends the dialog as rejected, so the result of exec() does not tell what was approved.
    reject();
}
