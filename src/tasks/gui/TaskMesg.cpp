/*
 * Shows a task's instructions in a modal dialog and sends them out on request, either to a printer
 * or as a PDF attached to an e-mail. setMesg() fills the labels and the text, and the resulting
 * textChanged signal decides whether the print button is enabled. That button leads to
 * slotPrint(), which hands over to doEmail() in the web client. Both paths render through
 * printInstructions(), so paper and PDF come from the same document.
 */
#include "tasks/gui/TaskMesg.h"

#include "output/gui/EmailForm.h"
#include "util/ClientModes.h"
#include "util/ExternalPrograms.h"
#include "util/TextFunctions.h"
#include "util/WrittenFile.h"
#include "util/gui/PrintedFile.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/WidgetServices.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

TaskMesg::TaskMesg(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Select by Task"));
    setModal(true);
    iconLbl->hide();
    // The caption is chosen once, here, while slotPrint() asks for the mode at each click; the web
    // mode must therefore be set before the dialog is made.
    printBtn->setText(isWebClient() ? tr("&Email") : tr("&Print"));
    taskInst->setLineWrapMode(QTextEdit::WidgetWidth);
    // The text starts empty, so the button starts disabled and textChanged takes over from there.
    printBtn->setEnabled(false);
    connect(taskInst, &QTextEdit::textChanged, this, &TaskMesg::slotEnablePrint);
    connect(printBtn, &QPushButton::clicked, this, &TaskMesg::slotPrint);
    connect(yesBtn, &QPushButton::clicked, this, &TaskMesg::slotYes);
    connect(noBtn, &QPushButton::clicked, this, &TaskMesg::slotNo);
}

void TaskMesg::setEmailWin(EmailForm *win)
{
    emailWin = win;
}

void TaskMesg::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("TaskMesg"), answer);
}

int TaskMesg::exec()
{
    int answer = 0;
    // A preset answer is taken instead of opening the dialog: the label texts are noted, the
    // result is set as a real run would set it, and no event loop starts.
    if (ModalSeam::takeNextAnswer(QStringLiteral("TaskMesg"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("TaskMesg"), taskLbl->text(), infoLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void TaskMesg::setMesg(const QString &task, const QString &text, const QString &info)
{
    const bool html = isHtmlText(text);
    // Old text and selection go first, so the new instructions don't open with a leftover cursor
    // position.
    taskInst->clear();
    QTextCursor cursor = taskInst->textCursor();
    cursor.clearSelection();
    taskInst->setTextCursor(cursor);
    taskLbl->setText(task);
    infoLbl->setText(info);
    // HTML instructions come from the saved task: shown by the text browser,
    // which runs no scripts, loads nothing remote and follows no links.
    if (html)
        taskInst->setHtml(text);
    else
        taskInst->setPlainText(text);
}

void TaskMesg::slotEnablePrint()
{
    // The plain text is tested, not the markup, so HTML that holds tags but no text leaves the
    // button disabled.
    printBtn->setEnabled(!taskInst->toPlainText().isEmpty());
}

void TaskMesg::printInstructions(QPrinter *printer)
{
    printDocumentSmall(*taskInst->document(), *printer);
}

void TaskMesg::slotPrint()
{
    if (isWebClient()) {
        doEmail();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!WidgetServices::instance().execPrintDialog(&printer, this, windowTitle() + tr(" - Print")))
        return;
    // Print to File: the file counts once it holds the whole text.
    PrintedFile file(printer);
    // The drawing runs inside print(), which then tells whether the output succeeded; on false its
    // failure text is shown.
    if (!file.print([&] { printInstructions(&printer); }))
        MesgForm::critical(this, windowTitle() + tr(" - Print"), file.failureText());
}

void TaskMesg::doEmail()
{
    // emailWin is a QPointer and turns null when the form is destroyed, so this test also covers a
    // form that is already gone.
    if (!emailWin || !isWebClient())
        return;
    emailWin->setEnableOpt(true, false, false);
    emailWin->setButtonLabels(tr("Send"), tr("Cancel"));
    if (emailWin->exec() != QDialog::Accepted)
        return;
    const QString to = emailWin->getMailTo();
    const QString subject = emailWin->getSubject();
    // The PDF is written under the entered name in a private folder of our
    // own, never over a file of the PDF folder, and goes with the folder.
    QTemporaryDir folder;
    QString error;
    bool sent = false;
    // Just the last part of the path is kept: "/home/a/task.pdf" gives "task.pdf". A path ending
    // in a slash gives an empty name and is reported as a failure below.
    const QString name = QFileInfo(emailWin->getFullPdfName()).fileName();
    if (!folder.isValid() || name.isEmpty()) {
        error = tr("Unable to create the PDF file.");
    } else {
        const QString pdf = folder.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printInstructions(&printer);
        // The PDF is checked before sending, so an incomplete file is never attached.
        if (!WrittenFile::isWholePdf(pdf))
            error = tr("Unable to create the PDF file.");
        else
            sent = sendEmail(QString(), to, subject, pdf, error);
        QFile::remove(pdf);
    }
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Email"));
    box.setIcon(QPixmap());
    QString text = emailWin->getSummary() + QLatin1String("<br><br>");
    if (sent)
        text += tr("The above email has been sent successfully.");
    else
        text += tr("Unable to send above email.") + QLatin1String("<br>") + error.toHtmlEscaped();
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.activateWindow();
    box.raise();
    box.exec();
}
