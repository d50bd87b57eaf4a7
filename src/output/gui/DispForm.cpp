/*
 * Mails the text shown in the window as a PDF: the shared dialog supplies the address, the subject
 * and the file path, the text document is printed to that path, and the file goes to sendEmail and
 * is then removed. A failing step leaves its reason in error, and one message box at the end
 * reports the outcome either way.
 */
#include "output/gui/DispForm.h"

#include "app/core/AppInfo.h"
#include "output/gui/EmailForm.h"
#include "util/ClientModes.h"
#include "util/ExternalPrograms.h"
#include "util/WrittenFile.h"
#include "widgets/MesgForm.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

DispForm::DispForm(QWidget *parent)
    : DisplayForm(parent)
{ }

DispForm::~DispForm() = default;

void DispForm::doEmail(bool landscape)
{
    if (!emailWin || !isWebClient())
        return;
    EmailForm *mail = emailWin;
    mail->setEnableOpt(true, false, false);
    mail->setButtonLabels(tr("Send"), tr("Cancel"));
    if (mail->exec() != 1 || !mail)
        return;
    const QString address = mail->getMailTo();
    const QString subject = mail->getSubject();
    const QString pdf = mail->getFullPdfName();
    QString error;
    bool sent = false;
    // An empty path, or one ending in a slash such as "out/", has no file name; printing is
    // skipped and the closing box says so.
    if (QFileInfo(pdf).fileName().isEmpty()) {
        error = tr("The PDF file could not be written.");
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QTextDocument *doc = dispText->document();
        // This is the document on screen, so its font and text option are kept here and put back
        // after printing; the 9-point size and the word wrap are for the PDF alone.
        const QFont font = doc->defaultFont();
        const QTextOption option = doc->defaultTextOption();
        QFont small = font;
        small.setPointSize(9);
        doc->setDefaultFont(small);
        QTextOption wrap = option;
        wrap.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(wrap);
        doc->print(&printer);
        doc->setDefaultFont(font);
        doc->setDefaultTextOption(option);
        // Only a PDF that was written goes out.
        if (WrittenFile::isWholePdf(pdf))
            sent = sendEmail(QString(), address, subject, pdf, error);
        else
            error = tr("The PDF file could not be written.");
        // The file goes whether or not the mail was sent, so sendEmail has to be finished with it
        // when it returns.
        QFile::remove(pdf);
    }

    MesgForm box(this);
    box.setWindowTitle(AppInfo::clientName() + QCoreApplication::translate("EmailForm", " - Email"));
    box.setIcon(QPixmap());
    QString text = mail->getSummary() + QStringLiteral("<br><br>");
    // The text is built with HTML tags, so the error is escaped: a "<" in it would otherwise be
    // read as markup.
    if (sent)
        text += tr("The above email has been sent successfully.");
    else
        text += tr("Unable to send above email.") + QStringLiteral("<br>") + error.toHtmlEscaped();
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.activateWindow();
    box.raise();
    box.exec();
}
