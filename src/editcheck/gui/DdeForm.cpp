#include "editcheck/gui/DdeForm.h"

#include "widgets/ModalSeam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DdeForm::DdeForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DdeForm"));
    setWindowTitle(tr("Ostrella - Double Data Entry"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    infoLbl = new QLabel(this);
    infoLbl->setTextFormat(Qt::PlainText);
    infoLbl->setWordWrap(true);
    layout->addWidget(infoLbl);
    auto *buttons = new QHBoxLayout;
    auto *againBtn = new QPushButton(tr("Enter Again"), this);
    auto *oldBtn = new QPushButton(tr("Keep Stored Value"), this);
    auto *newBtn = new QPushButton(tr("Take New Value"), this);
    buttons->addWidget(againBtn);
    buttons->addWidget(oldBtn);
    buttons->addWidget(newBtn);
    layout->addLayout(buttons);
    againBtn->setDefault(true);
    connect(againBtn, &QPushButton::clicked, this, [this] {
        dde_opt = 0;
        reject();
    });
    connect(oldBtn, &QPushButton::clicked, this, [this] {
        dde_opt = 1;
        accept();
    });
    connect(newBtn, &QPushButton::clicked, this, [this] {
        dde_opt = 2;
        accept();
    });
}

void DdeForm::setInfo(const QString &description, const QString &stored, const QString &entered)
{
    infoLbl->setText(tr("%1\nStored value: %2\nNew value: %3").arg(description, stored, entered));
}

int DdeForm::exec()
{
    dde_opt = 0;
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DdeForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("DdeForm"), windowTitle(), infoLbl->text());
        dde_opt = answer >= 0 && answer <= 2 ? answer : 0;
        setResult(dde_opt ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}

void DdeForm::selectOldValue(FieldWidget *w, Record *record)
{
    emit OldValueSelected(w, record);
}
