#include "output/gui/EmailForm.h"

#include "widgets/ModalSeam.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

EmailForm::EmailForm(QWidget *parent)
    : QDialog(parent)
    , pdfFolder(QDir::tempPath())
{
    setObjectName(QStringLiteral("EmailForm"));
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Email"));
    auto *form = new QFormLayout(this);
    toEdit = new QLineEdit(this);
    subjectEdit = new QLineEdit(this);
    messageEdit = new QTextEdit(this);
    pdfEdit = new QLineEdit(this);
    form->addRow(tr("To:"), toEdit);
    form->addRow(tr("Subject:"), subjectEdit);
    form->addRow(messageEdit);
    auto *options = new QHBoxLayout;
    pdfOpt = new QRadioButton(tr("PDF"), this);
    bookmarkOpt = new QRadioButton(tr("Bookmarked PDF"), this);
    specOpt = new QRadioButton(tr("Task set specification"), this);
    pdfOpt->setChecked(true);
    options->addWidget(pdfOpt);
    options->addWidget(bookmarkOpt);
    options->addWidget(specOpt);
    form->addRow(tr("Attach:"), options);
    form->addRow(tr("PDF file:"), pdfEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setPdfName(QStringLiteral("ostrella.pdf"));
}

void EmailForm::setMailTo(const QString &mail)
{
    address = mail;
    toEdit->setText(mail);
}

void EmailForm::setPdfName(const QString &name)
{
    pdfEdit->setText(name);
}

void EmailForm::setEnableOpt(bool pdf, bool bookmark, bool taskSpec)
{
    QRadioButton *const opts[] = { pdfOpt, bookmarkOpt, specOpt };
    const bool on[] = { pdf, bookmark, taskSpec };
    QRadioButton *chosen = nullptr;
    for (int i = 0; i < 3; ++i) {
        opts[i]->setEnabled(on[i]);
        if (opts[i]->isChecked())
            chosen = opts[i];
    }
    if (chosen && !chosen->isEnabled()) {
        for (QRadioButton *o : opts)
            if (o->isEnabled()) {
                o->setChecked(true);
                break;
            }
    }
}

void EmailForm::setButtonLabels(const QString &accept, const QString &cancel)
{
    if (!accept.isEmpty())
        okButton->setText(accept);
    if (!cancel.isEmpty())
        cancelButton->setText(cancel);
}

QString EmailForm::getMailTo() const
{
    return toEdit->text().trimmed();
}

QString EmailForm::getSubject() const
{
    return subjectEdit->text().trimmed();
}

QString EmailForm::getFullPdfName() const
{
    return QDir::cleanPath(pdfFolder + QLatin1Char('/') + pdfEdit->text().trimmed());
}

QString EmailForm::getSummary() const
{
    return tr("To: %1<br>Subject: %2<br>PDF: %3")
        .arg(getMailTo().toHtmlEscaped(), getSubject().toHtmlEscaped(), pdfEdit->text().trimmed().toHtmlEscaped());
}

int EmailForm::getEmailOpt() const
{
    if (pdfOpt->isChecked() && pdfOpt->isEnabled())
        return 1;
    if (bookmarkOpt->isChecked() && bookmarkOpt->isEnabled())
        return 2;
    if (specOpt->isChecked() && specOpt->isEnabled())
        return 3;
    return 0;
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
