/*
 * Keeps the recipient, subject and attachment name in the line edits themselves, so the getters
 * read the widgets and tidy the text at each call. An edit of the address or the name runs
 * slotEnableOk, which decides whether OK can be pressed, and a new name also rewrites the subject.
 * The constructor makes the attachment folder; if that fails, emailOk turns false and OK stays
 * disabled. slotOK stores the edited address in mailTo, and slotCancel puts mailTo back into the
 * field.
 */
#include "output/gui/EmailForm.h"

#include "app/core/AppInfo.h"
#include "widgets/ModalSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>

EmailForm::EmailForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(AppInfo::clientName() + tr(" - Email"));
    emailOk = true;
    pdfPath = QDir::tempPath();
    okBtn->setEnabled(false);
    addrVal->setEnabled(false);
    subjVal->setEnabled(false);
    subjVal->setText(AppInfo::clientName() + QStringLiteral(": "));
    // A name for a file inside the folder: no slash, nothing a shell or a
    // mail header would read.
    pdfVal->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^~`!@#$%^&*()+:;'\"=\\[{\\]}/,?<>|\\\\]*")), pdfVal));
    pdfVal->setContextMenuPolicy(Qt::NoContextMenu);

    QPalette red = msgLbl->palette();
    // The colour is set for all three groups, or the message would lose its red when the window is
    // inactive or disabled.
    for (const QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(g, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    msgLbl->clear();
    connect(okBtn, &QPushButton::clicked, this, &EmailForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &EmailForm::slotCancel);
    connect(addrVal, &QLineEdit::textChanged, this, &EmailForm::slotEnableOk);
    connect(pdfVal, &QLineEdit::textChanged, this, &EmailForm::slotEnableOk);
    connect(pdfVal, &QLineEdit::textChanged, this, &EmailForm::slotSetSubject);

    // The attachments hold patient data: they wait in a folder of this
    // dialog's own, which no other dialog or process shares.
    pdfDir = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath())
            .filePath(QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
    // Without a folder, pdfPath stays at the shared temporary directory, but emailOk is false and
    // so OK remains disabled.
    if (pdfDir->isValid()) {
        pdfPath = pdfDir->path();
    } else {
        pdfDir.reset();
        emailOk = false;
        msgLbl->setText(tr("Error: unable to make PDF path. Email function is not available."));
    }
    // Comes after the folder attempt, because it ends in slotEnableOk, which reads emailOk.
    setEnableOpt(true, false, false);
    pdfVal->setFocus();
}

// Defined here, where QTemporaryDir is a complete type, as unique_ptr needs to delete it; the
// header only declares it.
EmailForm::~EmailForm() = default;

void EmailForm::setMailTo(const QString &address)
{
    // When the folder could not be made, its error message stays on show whatever address arrives.
    if (emailOk)
        msgLbl->clear();
    addrVal->setText(address);
    mailTo = address.trimmed();
    if (emailOk && mailTo.isEmpty())
        msgLbl->setText(tr("You do not have an email address registered. Email function is not available.<br>Please "
                           "contact Vessaro system administrator."));
}

void EmailForm::setSubject(const QString &subject)
{
    subjVal->setText(subject);
}

void EmailForm::setPdfName(const QString &name)
{
    // A changed name fires slotSetSubject, so a subject of the caller's own must be set after the
    // name or it is overwritten.
    pdfVal->setText(name);
}

void EmailForm::setButtonLabels(const QString &okLabel, const QString &cancelLabel)
{
    okBtn->setText(okLabel);
    cancelBtn->setText(cancelLabel);
}

void EmailForm::setEnableOpt(bool pdf, bool bookmarkedPdf, bool taskSet)
{
    pdfCk->setEnabled(pdf);
    bmpdfCk->setEnabled(bookmarkedPdf);
    taskCk->setEnabled(taskSet);
    const auto moveOff = [](QRadioButton *from, QRadioButton *first, QRadioButton *second) {
        if (from->isEnabled() || !from->isChecked())
            return;
        if (first->isEnabled())
            first->setChecked(true);
        else if (second->isEnabled())
            second->setChecked(true);
    };
    // Checking one radio button unchecks its siblings, so the check moves as a whole. With PDF
    // checked and only the task set enabled, the first call moves it to taskCk and the others do
    // nothing. When all three are disabled the check stays, and slotEnableOk turns OK off.
    moveOff(pdfCk, bmpdfCk, taskCk);
    moveOff(bmpdfCk, pdfCk, taskCk);
    moveOff(taskCk, pdfCk, bmpdfCk);
    slotEnableOk();
}

QString EmailForm::getMailTo() const
{
    return addrVal->text().trimmed();
}

QString EmailForm::getSubject() const
{
    const QString subject = subjVal->text().trimmed();
    return subject.isEmpty() ? AppInfo::clientName() : subject;
}

QString EmailForm::getPdfName() const
{
    // "report", "report." and "report.pdf" all give "report.pdf", while "report.txt" gives
    // "report.txt.pdf". An empty name or one with a leading dot gives an empty string, which keeps
    // OK disabled.
    QString name = pdfVal->text().trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return QString();
    if (name.endsWith(QLatin1Char('.')))
        name += QStringLiteral("pdf");
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

QString EmailForm::getFullPdfName() const
{
    const QString name = getPdfName();
    // setText does not run the validator, so a name set from code may hold slashes; only the part
    // after the last one is kept. With no slash, lastIndexOf gives -1 and mid(0) is the whole
    // name.
    return pdfPath + QLatin1Char('/') + name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

int EmailForm::getEmailOpt() const
{
    if (pdfCk->isChecked())
        return 1;
    if (taskCk->isChecked())
        return 3;
    if (bmpdfCk->isChecked())
        return 2;
    return 0;
}

QString EmailForm::getSummary() const
{
    const QString row = QStringLiteral("<tr><td>%1:</td><td>%2</td></tr>");
    return QStringLiteral("<table border=0 cellspacing=3 cellpadding=3>")
        + row.arg(tr("<b>Mail To</b>"), getMailTo().toHtmlEscaped())
        + row.arg(tr("<b>Subject</b>"), getSubject().toHtmlEscaped())
        + row.arg(tr("<b>PDF Name</b>"), getPdfName().toHtmlEscaped()) + QStringLiteral("</table>");
}

void EmailForm::slotEnableOk()
{
    bool ok = emailOk && !getMailTo().isEmpty() && !getPdfName().isEmpty();
    for (const QRadioButton *b : { pdfCk, bmpdfCk, taskCk })
        if (b->isChecked() && !b->isEnabled())
            ok = false;
    okBtn->setEnabled(ok);
}

void EmailForm::slotSetSubject()
{
    subjVal->setText(AppInfo::clientName() + QStringLiteral(": ") + getPdfName());
}

void EmailForm::slotOK()
{
    const QString address = getMailTo();
    // An emptied field leaves mailTo as it was.
    if (!address.isEmpty() && address != mailTo)
        mailTo = address;
    accept();
}

void EmailForm::slotCancel()
{
    addrVal->setText(mailTo);
    reject();
}

int EmailForm::exec()
{
    slotEnableOk();
    int answer = 0;
    // The queued number is returned unchanged, so an answer of 5 cancels the dialog and still
    // returns 5.
    if (ModalSeam::takeNextAnswer(QStringLiteral("EmailForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("EmailForm"), windowTitle(), getSummary());
        if (answer == 1)
            slotOK();
        else
            slotCancel();
        return answer;
    }
    return QDialog::exec();
}
