#include "output/gui/EmailForm.h"

#include "widgets/ModalSeam.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

EmailForm::EmailForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EmailForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Email"));
    auto *form = new QFormLayout(this);
    toEdit = new QLineEdit(this);
    subjectEdit = new QLineEdit(this);
    messageEdit = new QTextEdit(this);
    form->addRow(tr("To:"), toEdit);
    form->addRow(tr("Subject:"), subjectEdit);
    form->addRow(messageEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void EmailForm::setMailTo(const QString &mail)
{
    address = mail;
    toEdit->setText(mail);
}

int EmailForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("EmailForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("EmailForm"), windowTitle(), toEdit->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
