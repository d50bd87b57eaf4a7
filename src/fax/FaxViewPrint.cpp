// Printing, saving as PDF and e-mailing new pages from the fax view.

#include "fax/FaxView.h"

#include "app/menus/FaxMenu.h"
#include "fax/FaxPrintForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "output/gui/EdcPrint.h"
#include "output/gui/EmailForm.h"
#include "util/ExternalPrograms.h"
#include "util/WrittenFile.h"
#include "widgets/MesgForm.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Asks in a form which pages to output, gathers their records from the fax tree and hands them to
// EdcPrint for a printout or a PDF. Printing and saving differ only in the flag they pass here;
// e-mailing passes a file path, then checks the PDF before sending it. A cancelled form gives
// false, while true means only that the print call was made.
bool FaxView::doPrint(bool saveToFile, const QString &pdfName)
{
    if (!faxItem || !faxTree)
        return false;
    FaxPrintForm form(saveToFile, this);
    form.setPdfFileName(pdfName);
    form.setMinimumSize(form.sizeHint());
    if (form.exec() != QDialog::Accepted)
        return false;
    QList<Record *> records;
    const int which = form.getPlateOpt();
    // 0 takes the open page alone, 1 the pages of its fax, any other value every top-level page.
    // With 1, ABCDEFGHI002 joins ABCDEFGHI001, as both begin with ABCDEFGHI.
    if (which == 0) {
        records << faxItem->getRecord();
    } else {
        // A fax's pages share the first nine characters of their name.
        const QString fax = faxItem->text(FaxTreeItem::ColName).left(9);
        for (int i = 0; i < faxTree->topLevelItemCount(); ++i) {
            auto *it = static_cast<FaxTreeItem *>(faxTree->topLevelItem(i));
            if (which == 1 && !it->text(FaxTreeItem::ColName).startsWith(fax))
                continue;
            records << it->getRecord();
        }
    }
    EdcPrint printer(study);
    if (form.getOutputOpt() != 0)
        printer.setOutputFile(form.getPdfFileName());
    printer.printFax(form.getOutputOpt(), form.getPrintOpt(), records, false);
    return true;
}

void FaxView::slotPrint()
{
    if (faxItem)
        doPrint(false, QString());
}

void FaxView::slotSave()
{
    if (faxItem)
        doPrint(true, QString());
}

void FaxView::slotEmail()
{
    if (!study || !faxTree || !emailWin)
        return;
    const bool byTask = faxMenu && faxMenu->selectMode == 3;
    emailWin->setEnableOpt(printEnabled, false, byTask);
    emailWin->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (emailWin->exec() != 1)
        return;
    const QString to = emailWin->getMailTo();
    const QString subject = emailWin->getSubject();
    const int option = emailWin->getEmailOpt();
    if (option != 1 && option != 3)
        return;
    // The PDF holds patient data: it is written in a folder of this run's
    // own and removed whatever happens.
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    // Only the last part of the path is kept: /reports/visit.pdf becomes visit.pdf inside the
    // temporary folder.
    QString name = QFileInfo(emailWin->getFullPdfName()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("pages.pdf");
    const QString file = folder.filePath(name);
    bool written = false;
    if (option == 3) {
        written = faxTree->doPrintTaskSet(file);
    } else {
        if (!doPrint(true, file))
            return;
        // doPrint does not pass on the printer's result, so the file itself decides whether there
        // is something to send.
        written = WrittenFile::isWholePdf(file);
    }
    QString error;
    // Without a written PDF the && skips sendEmail, so error gets its text below instead.
    const bool sent = written && sendEmail(QString(), to, subject, file, error);
    if (!written)
        error = tr("The PDF file could not be written.");
    // The folder lasts until this method returns, after the message box closes; removing the file
    // here keeps it from staying on disk while the box waits.
    QFile::remove(file);
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Email"));
    box.setIcon(QMessageBox::NoIcon);
    if (sent)
        box.setMesg(
            emailWin->getSummary() + QStringLiteral("<br><br>") + tr("The above email has been sent successfully."),
            true);
    else
        box.setMesg(emailWin->getSummary() + QStringLiteral("<br><br>") + tr("Unable to send above email.")
                + QStringLiteral("<br>") + error.toHtmlEscaped(),
            true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}
