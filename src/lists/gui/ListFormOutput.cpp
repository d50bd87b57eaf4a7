// The List tab's output and view commands: loading, choosing, defining,
// importing and exporting views; the bookmarked PDF, print and PDF of QC
// report pages; e-mail; the data retrieval file; the data file; the import
// wizard and the SAS jobs window.

#include "lists/gui/ListForm.h"

#include "app/menus/ListMenu.h"
#include "import/gui/ImpForm.h"
#include "lists/ListData.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ListPrintForm.h"
#include "lists/gui/ListSave.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkPDF.h"
#include "output/gui/DispForm.h"
#include "output/gui/EdcPrint.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/DrfForm.h"
#include "util/ClientModes.h"
#include "util/ExternalPrograms.h"
#include "util/gui/FileDialogs.h"
#include "views/core/ViewDataList.h"
#include "views/gui/ImpDefnView.h"
#include "views/gui/SasForm.h"
#include "views/gui/ViewDefine.h"
#include "views/gui/ViewSelect.h"
#include "widgets/ExportFile.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QFile>

using namespace listform;

// The load runs once for each study: viewListFlag stays set until setStudy() clears it for the
// next one.
void ListForm::getViewList()
{
    note(QStringLiteral("getViewList"));
    if (viewListFlag)
        return;
    viewListFlag = true;
    if (!edcTask)
        return;
    edcTask->loadViewData();
    // The chooser returns how many views it took in, and "select by view" is offered only when
    // that is above zero. The last argument is a plate number; 0 stands for no plate, as in
    // slotDefineView() when nothing is chosen in the tree.
    const int n = viewSelect->setViewDataList(edcTask->getViewData(), false, 0);
    if (listMenu)
        listMenu->setEnableSelectByView(n > 0);
}

void ListForm::slotSelectView()
{
    if (viewSelect)
        viewSelect->exec();
}

// The dialog opens on the plate chosen in the tree. Once it closes, the chooser is filled again
// from the task's views, so that views added or removed there show up and the menu entry follows
// the new count.
void ListForm::slotDefineView()
{
    if (!viewDefine)
        return;
    const int plate = pltNode ? itemNumber(pltNode) : 0;
    viewDefine->setCurrentPlate(plate);
    viewDefine->exec();
    if (edcTask && study()) {
        const int n = viewSelect->setViewDataList(edcTask->getViewData(), false, plate);
        if (listMenu)
            listMenu->setEnableSelectByView(n >= 1);
    }
}

// The views lock is held for as long as the import dialog is open. Every path that leaves after
// the lock was granted must give it back, or the views stay locked.
void ListForm::slotImportView()
{
    if (!edcTask)
        return;
    // When the lock is refused nothing has been taken, so this branch returns without unlocking.
    // The error text is escaped because the box shows its message as HTML.
    if (!edcTask->requestLockViews()) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Import Views"));
        box.setMesg(tr("%1<br><br>Please try again later.").arg(edcTask->requestErrorText.toHtmlEscaped()), true);
        box.setIcon(QMessageBox::Information);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    // The views are fetched only once the lock is held, so the dialog does not start from a list
    // read before it. A failed fetch releases the lock before returning.
    if (!edcTask->requestViewData()) {
        edcTask->requestUnlockViews();
        return;
    }
    impDefnView->exec();
    edcTask->requestUnlockViews();
    activateWindow();
    const int n = viewSelect->setViewDataList(edcTask->getViewData(), false, 0);
    if (listMenu)
        listMenu->setEnableSelectByView(n > 0);
}

// Writes a text file with three header lines that start with "#", then one line for each view.
// Without a task or with no views, no file name is even asked for.
void ListForm::slotExportView()
{
    ViewDataList *views = edcTask ? edcTask->getViewData() : nullptr;
    if (!views || views->count() == 0)
        return;
    const QString file
        = getSaveFileName(nullptr, tr("Ostrella - Export Views"), QString(), tr("Text File (*.txt *.dat)"));
    // An empty name means that the file dialog was cancelled.
    if (file.isEmpty())
        return;
    Study *s = study();
    // Without a study the header falls back to number 0 and an empty name.
    QString text = QStringLiteral("# Views for study: %1 - %2\n")
                       .arg(s ? int(s->getNumber()) : 0)
                       .arg(s ? s->getName() : QString());
    text += QStringLiteral("# Exported by: %1 (%2 views)\n")
                .arg(s ? s->getQueryTimestamp() : QString())
                .arg(views->count());
    text += QStringLiteral("# DO NOT MODIFY THIS FILE!!!\n");
    for (const ViewData *v : views->getRecords())
        text += v->getRecordString() + QLatin1Char('\n');
    writeExportFile(tr("Ostrella - Export Views"), file, text.toUtf8());
}

void ListForm::slotOpenBookmark()
{
    openBookmark(QString());
}

// The dialog is modal and the result comes back through bookmarkFlag: it is reset here, and
// slotCreateBookmark() sets it from the number of pages written. Closing the dialog without
// creating a PDF therefore returns false, which slotEmail() relies on to stop.
bool ListForm::openBookmark(const QString &pdfName)
{
    bookmarkFlag = false;
    EdcUserPerm *perm = study() ? study()->getUserPerm() : nullptr;
    bookmarkForm->setEnableOpt(true, false, false, true, edcTask && edcTask->taskCount() > 0);
    bookmarkForm->setPdfPerm(perm && perm->bookmark_pdf, perm && perm->print_image, false);
    bookmarkForm->setPdfFileName(pdfName);
    bookmarkForm->exec();
    return bookmarkFlag;
}

// Works in two stages. The writer is initialised while the form is still open, so that after a
// failure the choices are still there to be changed; only then is the form closed and the PDF
// created. The form is still asked for its QC report choices after it has closed, so it must keep
// them.
void ListForm::slotCreateBookmark()
{
    const bool allImages = bookmarkForm->isAllImages();
    const bool prmImages = bookmarkForm->isPrmImages();
    const bool rawData = bookmarkForm->isRawData();
    const bool faxData = bookmarkForm->isFaxData();
    const bool lostData = bookmarkForm->isLostData();
    const bool colour = bookmarkForm->isColorPdf();
    const int nesting = bookmarkForm->getNesting();
    bool sortFlag = false;
    const QString sortMap = bookmarkForm->getSortMap(sortFlag);
    const QString outFile = bookmarkForm->getOutFile();
    const QString password = bookmarkForm->getPassword();
    Study *s = study();
    if (!s)
        return;
    BookmarkPDF writer(s);
    if (!writer.init(outFile, password, bookmarkForm->getVisitMap(), bookmarkForm->getFileMap(), sortMap,
            bookmarkForm->getPageMap(), bookmarkForm->getBlinds(), bookmarkForm->getTitle(), bookmarkForm->getHeader(),
            bookmarkForm->getFooter(), 3, nesting, sortFlag)) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella") + tr(" - Error"));
        box.setMesg(writer.errorText, true);
        box.setIcon(QMessageBox::Critical);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    bookmarkForm->close();
    bool many = false;
    if (bookmarkForm->isQcReportTask() && edcTask) {
        writer.setRecords(edcTask);
        // More than 20 records count as a long job: 20 do not, 21 do.
        many = edcTask->taskCount() > 20;
    }
    if (prmImages || allImages) {
        QStringList keys;
        // Runs in step with keys: owners[i] is the patient ID of keys[i]. An insertion into one
        // must be made at the same index in the other.
        QList<long long> owners;
        const auto keyOf = [](const Record *r) {
            // The key is patient, plate, visit, in that order: patient 1001, plate 5, visit 2
            // gives "1001|5|2".
            return QStringLiteral("%1|%2|%3").arg(r->getPatientID()).arg(r->getPlateNumber()).arg(r->getVisitNumber());
        };
        if (bookmarkForm->isQcReportAll()) {
            for (int row = 0; row < dataTable->rowCount(); ++row) {
                const Record *r = dataTable->getRecord(row);
                if (!r || r->count() <= 0)
                    continue;
                const long long id = r->getPatientID();
                // Keeps the records of a patient together while patients stay in the order of
                // their first row. Rows of patients 7, 9, 7 come out as 7, 7, 9: the third row
                // finds 7 last at index 0 and goes in at index 1, ahead of 9.
                const int last = int(owners.lastIndexOf(id));
                if (last >= 0) {
                    keys.insert(last + 1, keyOf(r));
                    owners.insert(last + 1, id);
                } else {
                    keys.append(keyOf(r));
                    owners.append(id);
                }
            }
            // Keeps a long job already found from the task, even if the table gives few keys.
            many = many || keys.size() > 20;
        } else if (currRecord && currRecord->count() > 0) {
            keys.append(keyOf(currRecord));
        }
        writer.setRecords(keys);
    }
    // The start signal must be matched by the one after create(), so nothing between them may
    // return or change the flag.
    if (many)
        emit RunLongJob(true);
    int pages = writer.create(prmImages, allImages, rawData, faxData, lostData, colour, false, 0, QString(), QString());
    if (many)
        emit RunLongJob(false);
    const QString encryption = password.isEmpty() ? tr("Encryption: No<br>") : tr("Encryption: Yes<br>");
    // The writer puts a file in place only when it wrote pages whole; an
    // old file of that name stays after a failure.
    if (!writer.errorText.isEmpty()) {
        dispForm->setText(tr("Error in creating PDF file:<br><br>") + writer.errorText
                + tr("<br><br><b>Details:</b><br><br>") + encryption + writer.details + QStringLiteral("<br>"),
            false, false);
        dispForm->exec();
        // Forces the flag below to false, so that slotEmail() does not go on to send a file whose
        // creation failed.
        pages = 0;
    } else if (!isWebClient()) {
        // On the web client a success is not announced here. qMax() keeps a negative page count
        // from being shown.
        dispForm->setText(tr("PDF file contains <b>%1</b> pages and has been saved to file:<br><b>%2</b>")
                              .arg(qMax(pages, 0))
                              .arg(outFile.toHtmlEscaped())
                + tr("</b><br><br><b>Details:</b><br><br>") + encryption + writer.details + QStringLiteral("<br>"),
            false, false);
        dispForm->exec();
    }
    bookmarkFlag = pages > 0;
}

// False means that the table has no rows or that the dialog was cancelled, and nothing is printed.
// Both slotPrint() and slotSavePDF() come through here, as does slotEmail() with a file name
// already chosen.
bool ListForm::doPrint(bool pdf, const QString &pdfName)
{
    if (dataTable->rowCount() <= 0)
        return false;
    ListPrintForm dialog(pdf, this);
    dialog.setPdfFileName(pdfName);
    dialog.setMinimumSize(dialog.sizeHint());
    if (dialog.exec() != 1)
        return false;
    const int range = dialog.getPlateOpt();
    const int flags = dialog.getPrintOpt();
    const int output = dialog.getOutputOpt();
    const bool allImages = dialog.printAllImages();
    QList<Record *> records;
    bool many = false;
    // Any range but 0 takes the rows of the table; 0 takes the current record alone, which never
    // counts as a long job.
    if (range != 0) {
        // Only the rows the table shows are printed.
        for (int row = 0; row < dataTable->rowCount(); ++row)
            if (Record *r = dataTable->getRecord(row))
                records.append(r);
        many = records.size() > 20;
    } else if (currRecord) {
        records.append(currRecord);
    }
    EdcPrint printer(study());
    // Only an output other than 0 goes to a file and needs its name.
    if (output != 0)
        printer.setOutputFile(dialog.getPdfFileName());
    if (many)
        emit RunLongJob(true);
    printer.printFax(output, flags, records, allImages);
    if (many)
        emit RunLongJob(false);
    return true;
}

void ListForm::slotPrint()
{
    doPrint(false, QString());
}

void ListForm::slotSavePDF()
{
    doPrint(true, QString());
}

// The PDF is made first, by one of three routes, then mailed and removed. The first two routes
// open a dialog of their own with the file name filled in, and cancelling that dialog ends the
// e-mail without a message.
void ListForm::slotEmail()
{
    if (!study() || !edcTask || !emailWin)
        return;
    emailWin->setEnableOpt(printAllowed, pdfAllowed, edcTask->taskCount() > 0);
    emailWin->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (emailWin->exec() != 1)
        return;
    QString error;
    const QString to = emailWin->getMailTo();
    const QString subject = emailWin->getSubject();
    const QString file = emailWin->getFullPdfName();
    bool ok = false;
    switch (emailWin->getEmailOpt()) {
    case 1:
        ok = doPrint(true, file);
        break;
    case 2:
        ok = openBookmark(file);
        break;
    case 3:
        ok = edcTask->doPrintTaskSet(file);
        break;
    default:
        return;
    }
    if (!ok)
        return;
    const bool sent = sendEmail(QString(), to, subject, file, error);
    // The PDF served only as the attachment, so it goes whether or not the sending worked. This
    // has to come after sendEmail(), which is given its path.
    QFile::remove(file);
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella") + tr(" - Email"));
    box.setIcon(QPixmap());
    box.setMesg(emailWin->getSummary() + QStringLiteral("<br><br>")
            + (sent ? tr("The above email has been sent successfully.")
                    : tr("Unable to send above email.") + QStringLiteral("<br>") + error.toHtmlEscaped()),
        true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

// The form starts from the last path used. A new path is kept and announced only when the form is
// accepted; setStudy() puts it back to the study's folder.
void ListForm::slotSaveDRF()
{
    if (!drfForm->chooseFile(drfPath))
        return;
    if (drfForm->exec() == 1) {
        drfPath = drfForm->getDrfPath();
        emit DrfPathChanged(drfPath);
    }
}

void ListForm::slotSave()
{
    // The module table is handed over just before saving; the data table was already given in
    // setStudy().
    if (moduleMode)
        listSave->setModuleTable(modTable);
    listSave->saveExec(moduleMode);
}

// Only a hidden window is loaded with slotLoad() when it is shown. One that is already open,
// minimized or maximized is just brought forward, so that an import under way in it is not started
// over.
void ListForm::slotImport()
{
    if (impForm->isMinimized() || impForm->isMaximized()) {
        impForm->showNormal();
        impForm->raise();
    } else if (impForm->isHidden()) {
        impForm->show();
        impForm->raise();
        impForm->activateWindow();
        impForm->slotLoad();
        return;
    } else {
        impForm->raise();
    }
    impForm->activateWindow();
}

void ListForm::slotSas()
{
    if (sasForm->isMinimized() || sasForm->isMaximized())
        sasForm->showNormal();
    else
        sasForm->show();
    sasForm->raise();
    sasForm->activateWindow();
}
