// The query status report of the query search: printed, saved as PDF or
// mailed as a PDF attachment.

#include "lists/gui/FindMeta.h"

#include "app/core/AppInfo.h"
#include "model/Study.h"
#include "net/DB.h"
#include "output/gui/EmailForm.h"
#include "qc/ProbDataList.h"
#include "util/ClientModes.h"
#include "util/ExternalPrograms.h"
#include "util/OutputFile.h"
#include "util/ScreenFonts.h"
#include "util/SearchTerms.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextOption>

namespace {

// The label is inserted as it stands, so callers escape any text that may hold markup, as
// reportText() does for the problem labels. The two-argument arg() fills both places in one pass,
// so a "%2" inside a label is not taken for the count's place.
QString reportLine(const QString &label, const QString &count)
{
    return QStringLiteral("<tr><td>&nbsp;&nbsp;%1&nbsp;&nbsp;</td><td align=\"right\">&nbsp;&nbsp;%2</td></tr>")
        .arg(label, count);
}

// The heading also goes in unescaped. Only the first section of a table passes true, which leaves
// out the line break before it.
QString sectionHead(const QString &heading, bool first)
{
    return (first ? QString() : QStringLiteral("<br>")) + QStringLiteral("<tr><td>") + heading
        + QStringLiteral("</td><td>&nbsp;</td></tr><tr><td><hr></td><td><hr></td></tr>");
}

} // namespace

// Builds the whole report as one HTML string that doPrint() hands to the printer. The usage, type
// and status counts are read back from the dialog's own labels and the problem counts from
// probView, so the report shows what the dialog shows at that moment and runs no search of its
// own. Without a study or a database the header fields stay blank.
QString FindMeta::reportText() const
{
    DB *db = study ? study->getDB() : nullptr;
    const QString when = study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) : QString();
    QString html = QStringLiteral("<table border=0><tr><td align=\"right\">") + tr("Ostrella QC Report for study")
        + QStringLiteral(":&nbsp;</td><td align=\"left\">") + (study ? study->getName().toHtmlEscaped() : QString())
        + QStringLiteral("</td></tr><tr><td align=\"right\">") + tr("created on")
        + QStringLiteral(":&nbsp;</td><td align=\"left\">") + when.toHtmlEscaped()
        + QStringLiteral("</td></tr><tr><td align=\"right\">") + tr("by")
        + QStringLiteral(":&nbsp;</td><td align=\"left\">")
        + (db ? db->userName.toHtmlEscaped() + QLatin1Char('@') + db->host.toHtmlEscaped() : QString())
        + QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<br><br>") + tr("Specifications:") + QStringLiteral("<br>");
    // An empty specification means that nothing narrowed the report, so it says so instead of
    // leaving a gap under the heading.
    if (!reportSpec.isEmpty())
        html += toHtmlString(reportSpec);
    else
        html += QStringLiteral("&nbsp;&nbsp;") + tr("all qcs") + QStringLiteral("<br>");
    html += QStringLiteral("<table border=0>");
    auto count = [](const QLabel *label) { return label->text().toHtmlEscaped(); };
    html += sectionHead(tr("Usage:"), true);
    html += reportLine(tr("external"), count(uexN));
    html += reportLine(tr("internal"), count(uinN));
    html += sectionHead(tr("Type:"), false);
    html += reportLine(tr("clarification"), count(tqaN));
    html += reportLine(tr("correction"), count(trfN));
    html += sectionHead(tr("Problem:"), false);
    // One line for each row of probView, in its order, so the length of this section follows the
    // list.
    for (int r = 0; r < probView->rowCount(); ++r)
        html += reportLine(probView->getCodeLabel(r).toHtmlEscaped(), QString::number(probView->getCodeCount(r)));
    html += sectionHead(tr("Status:"), false);
    html += reportLine(tr("new, not in report"), count(snewN));
    html += reportLine(tr("in report, not sent"), count(snsN));
    html += reportLine(tr("in report, sent"), count(sseN));
    html += reportLine(tr("resolved, not available"), count(snaN));
    html += reportLine(tr("resolved, not relevant"), count(snrN));
    html += reportLine(tr("resolved, corrected"), count(scoN));
    html += reportLine(tr("pending"), count(speN));
    html += QStringLiteral("</table><br>");
    html += QStringLiteral("<br>") + tr("End of QC Report: %1 qcs matched").arg(matchCount) + QStringLiteral("<br>");
    return html;
}

// Sends the report to a PDF when pdfFile is given, and otherwise to whatever the print dialog
// chooses. With a file name the caller has to report a failure, from the result and the optional
// cause; without one the message box is shown here.
bool FindMeta::doPrint(const QString &pdfFile, QString *cause)
{
    if (!study || !study->getDB())
        return false;
    const QString html = reportText();
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts the origin at the corner of the paper instead of the printable area, so the
    // margins are left to the code that lays out the text.
    printer.setFullPage(true);
    if (!pdfFile.isEmpty()) {
        // Set explicitly, because QPrinter picks PDF by itself only for names ending in .pdf; a
        // name typed without that ending still gives a PDF.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFileName(pdfFile);
        printer.setCreator(AppInfo::clientName() + QLatin1Char(' ') + AppInfo::versionText());
    } else if (!execPrintDialog(&printer, nullptr, tr("Ostrella - Print QC Status Report"))) {
        // Cancelling the print dialog is the user's choice and not an error, so it counts as
        // success and shows no message.
        return true;
    }
    // A PDF that was not written whole is a failure, not a report.
    const QString failure = printWholeText(printer, html, true, courierOrFixedFont(9), cause);
    // Print to File: the file the dialog chose is reported here.
    if (!failure.isEmpty() && pdfFile.isEmpty())
        MesgForm::critical(dlgParent, tr("Ostrella - Print QC Status Report"), failure);
    return failure.isEmpty();
}

void FindMeta::slotSave()
{
    const QString caption = tr("Ostrella - Save QC Status Report As PDF");
    const QString name = getSaveFileName(QApplication::activeWindow(), caption, QString(), tr("PDF File (*.pdf)"));
    if (name.isEmpty())
        return;
    QString message;
    QString cause;
    // Two failures share the box below: a name that cannot be written, explained by the text left
    // in message, and a PDF that failed while being written, which gets a fixed text and the cause
    // from doPrint().
    if (isFileWritable(name, message, true)) {
        if (doPrint(name, &cause))
            return;
        message = tr("Unable to write the PDF file.");
    }
    // Message and file name are escaped before they join the HTML, since a file name may hold
    // characters such as & or <.
    const QString text
        = OutputFile::withCause(message.toHtmlEscaped() + QStringLiteral("<br>") + name.toHtmlEscaped(), cause);
    MesgForm box(dlgParent);
    box.setWindowTitle(caption);
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, false);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

void FindMeta::slotPrint()
{
    // A web client gets the report by mail and is never shown the print dialog.
    if (isWebClient())
        doEmail();
    else
        doPrint(QString());
}

// Lets the user address the mail, writes the report as a PDF into a temporary folder, sends it and
// shows the outcome. It returns true only when the mail was sent. Cancelling, a rejected file name
// and a PDF that could not be written all return false without a message from here.
bool FindMeta::doEmail()
{
    if (!emailWin || !isWebClient())
        return false;
    // The report waits for the mail packer in a folder of its own, removed
    // with everything in it when the mail has gone.
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    // The shared dialog goes back to its own folder on every way out.
    struct FolderBack
    {
        // The dialog may be destroyed while its exec() runs an event loop; the QPointer then turns
        // null and the destructor leaves it alone.
        QPointer<EmailForm> form;
        QString folder;
        ~FolderBack()
        {
            // This object is declared after the QTemporaryDir, so it is destroyed first: the
            // dialog has left the temporary folder before that folder is deleted. The old path
            // must be read before setPdfFolder() below, or the temporary one would be put back.
            if (form)
                form->setPdfFolder(folder);
        }
    } back { emailWin, QFileInfo(emailWin->getFullPdfName()).absolutePath() };
    emailWin->setPdfFolder(folder.path());
    emailWin->setEnableOpt(true, false, false);
    emailWin->setButtonLabels(tr("Send"), tr("Cancel"));
    if (emailWin->exec() != QDialog::Accepted)
        return false;
    const QString to = emailWin->getMailTo();
    const QString subject = emailWin->getSubject();
    const QString pdf = emailWin->getFullPdfName();
    // The name the user typed stays inside the private folder.
    if (QFileInfo(pdf).absolutePath() != QDir(folder.path()).absolutePath() || QFileInfo(pdf).fileName().isEmpty())
        return false;
    // A failed print may leave part of a file behind, which is removed so that it is never mailed.
    if (!doPrint(pdf)) {
        QFile::remove(pdf);
        return false;
    }
    QString error;
    const bool sent = sendEmail(QString(), to, subject, pdf, error);
    QFile::remove(pdf);
    QString text = emailWin->getSummary() + QStringLiteral("<br><br>");
    if (sent)
        text += tr("The above email has been sent successfully.");
    else
        text += tr("Unable to send above email.") + QStringLiteral("<br>") + error.toHtmlEscaped();
    MesgForm box(dlgParent);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Email"));
    box.setIcon(QPixmap());
    box.setMesg(text, false);
    activateWindow();
    raise();
    box.setMinimumSize(box.sizeHint());
    box.activateWindow();
    box.raise();
    box.exec();
    return sent;
}
