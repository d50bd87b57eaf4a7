// Print runs: the printer or the PDF file set up, the pages walked (the
// records fetched where their data is needed), each page drawn, a progress
// dialog the user can cancel, and the closing report of pages asked for and
// printed.

#include "output/gui/EdcPrint.h"

#include "app/core/AppInfo.h"
#include "model/Record.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskTree.h"
#include "util/TextFunctions.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSet>

#include <algorithm>

namespace {

// Each set bit among 1 (completed), 2 (blank) and 4 (images) counts once, so options 5 gives 2.
// Callers multiply the result by the number of records or task entries to size the progress bar.
// Bit 8, side by side, is left out because those runs set their own total.
int kindsAsked(int options)
{
    return ((options & 1) ? 1 : 0) + ((options & 2) ? 1 : 0) + ((options & 4) ? 1 : 0);
}

// Outputs 2 and 3 write a PDF without a print dialog. Any other value goes through the dialog to a
// printer.
bool isSave(int output)
{
    return output == 2 || output == 3;
}

// The odd outputs ask for colours, 1 on a printer and 3 in a PDF. This only feeds colorMode;
// beginRun sets the printer itself to colour in either case.
bool withColours(int output)
{
    return output == 1 || output == 3;
}

} // namespace

void EdcPrint::setExpPlates(const QString &plates)
{
    // Clearing first makes the new plates replace those of an earlier call instead of adding to
    // them.
    unsigned int pos = 0;
    expPlates.clear();
    expPlates.updateList(plates, pos);
}

// Every run starts with no pages counted and nothing cancelled.
void EdcPrint::resetRun(bool sideBySideRun, bool secondary, bool visitNumber, bool colours)
{
    // Letter is the fallback paper. beginRun sets this to true only when the dialog's page, or the
    // default printer's for a PDF, is A4.
    is_A4_size = false;
    pageCount = 0;
    // A painter just begun already stands on its first sheet, so no page break is due until
    // something has been drawn. The draw methods then keep this flag up to date.
    newPage = false;
    completedRequested = completedPrinted = blankRequested = blankPrinted = imagesRequested = imagesPrinted = 0;
    cancelled = false;
    imageRefusal.clear();
    sideBySide = sideBySideRun;
    withSecondary = secondary;
    printVisitNumber = visitNumber;
    colorMode = colours;
}

// False means only that the user cancelled the dialog. The unnamed last argument is unused: the
// canvas direction is dealt with later by turnForSheet, once the painter has begun.
bool EdcPrint::beginRun(QPrinter &printer, int output, bool save, bool)
{
    Q_UNUSED(output);
    // Portrait is just the starting point for the dialog. The user may still choose landscape
    // there, which is why turnForSheet reads the orientation back from the printer.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setColorMode(QPrinter::Color);
    if (!save) {
        if (!execPrintDialog(
                &printer, nullptr, AppInfo::clientName() + tr(" - Print"), QStringLiteral("OstrellaPrint")))
            return false;
        // The size has to be read back after the dialog, because the sheet is then forced to A4 or
        // Letter below. Any other choice, A5 for instance, ends up as Letter.
        is_A4_size = printer.pageLayout().pageSize().id() == QPageSize::A4;
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFileName);
        printer.setCreator(AppInfo::clientName() + QLatin1Char(' ') + AppInfo::versionText());
        // With no dialog to ask, the default printer's paper decides the PDF's page size. On a
        // machine with no default printer the PDF is Letter.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            is_A4_size = info.defaultPageSize().id() == QPageSize::A4;
    }
    // Full page puts the origin at the corner of the paper, not of the printable area.
    // turnForSheet depends on this, since it shifts by the height of the whole paper.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(is_A4_size ? QPageSize::A4 : QPageSize::Letter));
    return true;
}

// A dialog left from before is deleted first, so one at most exists. The run must call endProgress
// to remove this one, as it neither closes nor resets itself.
void EdcPrint::startProgress(const QString &title, const QString &label, int total, int minWidth)
{
    delete progress;
    progress = new QProgressDialog();
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setWindowTitle(AppInfo::clientName() + title);
    auto *text = new QLabel(label, progress);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setLabel(text);
    progress->setCancelButtonText(tr("Cancel"));
    // A negative total is raised to 0. A range of 0 to 0 makes Qt show a busy bar without a
    // percentage.
    progress->setRange(0, qMax(0, total));
    // Without this Qt waits to see whether the work will take long before it shows the dialog.
    progress->setMinimumDuration(0);
    // Reaching the maximum would otherwise reset and hide the dialog while the last page is still
    // being drawn, and the user could no longer cancel.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumSize(minWidth, 150);
    progress->setValue(0);
    progress->show();
    // The run keeps the thread busy from here on, so events are handled now to get the dialog
    // painted.
    QCoreApplication::processEvents();
}

// The label given here is only the first one shown; the task runs replace it with one naming each
// patient.
void EdcPrint::startTaskProgress(bool save, int total)
{
    startProgress(save ? tr(" - Save As PDF") : tr(" - Print"), save ? tr("Saving...") : tr("Printing..."), total, 320);
}

bool EdcPrint::stepProgress(int value)
{
    // A refused page image stops the run as a failed fetch does.
    if (!imageRefusal.isEmpty())
        return false;
    // With no dialog there is nobody to cancel, so only an earlier cancellation can stop the run.
    if (!progress)
        return !cancelled;
    // Capping the value keeps the bar in range if a walk counts more steps than its total foresaw.
    progress->setValue(qMin(value, progress->maximum()));
    QCoreApplication::processEvents();
    // The click on Cancel is delivered by processEvents just above, so the test has to follow it.
    // The flag is never cleared within a run: once set, each later step says stop.
    if (progress->wasCanceled())
        cancelled = true;
    return !cancelled;
}

void EdcPrint::endProgress()
{
    if (!progress)
        return;
    // Walks can take fewer steps than the total, for example when records are passed over, so the
    // bar is filled before it goes away.
    progress->setValue(progress->maximum());
    delete progress;
    // stepProgress and endProgress test this pointer, so it must not keep pointing at the deleted
    // dialog.
    progress = nullptr;
}

// Call this once, after the painter has begun and before the first page: the turn stays in force
// for the pages that follow.
void EdcPrint::turnForSheet(QPainter &painter, QPrinter &printer, bool landscapeCanvas)
{
    const bool landscapeSheet = printer.pageLayout().orientation() == QPageLayout::Landscape;
    if (landscapeCanvas == landscapeSheet)
        return;
    // The origin moves to the bottom left corner and x then runs up the sheet. On paper 850 by
    // 1100, canvas point (x, y) lands at (y, 1100 - x), so a canvas 1100 wide and 850 high fills
    // it exactly. Rotating without the shift would put the drawing off the paper.
    painter.translate(0, printer.paperRect(QPrinter::DevicePixel).height());
    painter.rotate(270);
}

// The plate's own picture, under the page's data.
QString EdcPrint::plateBackground(const Record *r) const
{
    return study ? study->getPlateImageName(r->getPlateNumber(), QString::number(r->getVisitNumber()), QString(), true)
                 : QString();
}

// One page of the plate's picture in drawing mode `mode`; a page drawn counts
// in the run's pages and in `printed`, where given.
bool EdcPrint::drawPlate(QPrinter *printer, QPainter *painter, Record *r, int mode, int *printed)
{
    // The modes use the same values as the option bits: 1 completed, 2 blank, 4 images. The mode
    // must be set before draw_image, which is given no argument for it.
    drawMode = mode;
    const bool drawn = draw_image(printer, painter, plateBackground(r), r, IMAGE_NONE);
    if (drawn) {
        ++pageCount;
        if (printed)
            ++*printed;
    }
    newPage = drawn;
    return drawn;
}

bool EdcPrint::drawCompleted(QPrinter *printer, QPainter *painter, Record *r)
{
    return drawPlate(printer, painter, r, 1, &completedPrinted);
}

// The background is the same as for a completed page; only the drawing mode and the counter
// differ.
bool EdcPrint::drawBlank(QPrinter *printer, QPainter *painter, Record *r)
{
    return drawPlate(printer, painter, r, 2, &blankPrinted);
}

// The record's own image comes first, then its secondary ones if the run wants them. Callers have
// already counted the own image as requested, even where the record turns out to have none, so
// only secondary images are added to that count here. Three records, one of them with two
// secondary fax images, give 5 requested.
void EdcPrint::drawImages(QPrinter *printer, QPainter *painter, Record *r)
{
    auto counted = [this](bool drawn) {
        if (drawn) {
            ++pageCount;
            ++imagesPrinted;
        }
        newPage = drawn;
    };
    drawMode = 4;
    if (isFaxImage(r->getImageName()))
        counted(draw_image(printer, painter, r->getImageName(), r, IMAGE_PRIMARY));
    if (!withSecondary)
        return;
    QStringList names = r->getSecondaryList().keys();
    // Sorting by name gives the secondary images a fixed order from one printout to the next.
    std::sort(names.begin(), names.end());
    for (const QString &name : std::as_const(names)) {
        if (!isFaxImage(name))
            continue;
        ++imagesRequested;
        // If no record is stored under the name, the image is drawn with the data of the main
        // record.
        Record *secondary = r->getSecondaryList().value(name);
        drawMode = 4;
        counted(draw_image(printer, painter, name, secondary ? secondary : r, IMAGE_SECONDARY));
    }
}

// The records held, walked as the page options ask; value is the progress
// value, carried on from patient to patient. False when the run stops.
bool EdcPrint::walkRecords(QPrinter *printer, QPainter *painter, int options, int &value)
{
    const bool completed = options & 1;
    const bool blank = options & 2;
    const bool images = options & 4;
    const int n = int(records.size());
    // fetchRecords overwrites the label while it waits, so the text set by the caller is kept here
    // to be put back.
    const QString label = progress ? progress->labelText() : QString();
    auto fetch = [&]() { return fetchRecords(label); };

    // One kind only.
    if ((completed && !blank && !images) || (!completed && blank) || (!completed && !blank && images)) {
        // Blank pages asked without completed ones take this path even if images are asked too, so
        // options 6 draws blank pages only. They need no data from the server, hence no fetch.
        const bool blankOnly = !completed && blank;
        if (!blankOnly && !fetch())
            return false;
        // The whole number of records is counted before any drawing, so a run stopped part way
        // still reports what was asked for.
        if (blankOnly)
            blankRequested += n;
        else if (completed)
            completedRequested += n;
        else
            imagesRequested += n;
        for (int i = 0; i < n; ++i) {
            if (!stepProgress(value + i))
                return false;
            Record *r = records.at(i);
            // A blank page is drawn whether or not the server holds the record. The other kinds
            // pass over records still marked new after the fetch, which therefore show up as
            // requested but not printed.
            if (blankOnly)
                drawBlank(printer, painter, r);
            else if (!r->isNew) {
                if (completed)
                    drawCompleted(printer, painter, r);
                else
                    drawImages(printer, painter, r);
            }
        }
        // The next patient's walk goes on from this value, so the bar does not jump back.
        value += n;
        return true;
    }

    // Combined: completed pages of the records found, with their images,
    // and blank pages for the keys the server does not hold.
    if (completed && !fetch())
        return false;
    if (completed)
        completedRequested += n;
    // Blank pages count as requested for each key, though only keys not found get one. With
    // options 7 and 10 keys of which 7 are found, the report can read completed 10 requested, 7
    // printed and blank 10 requested, 3 printed.
    if (blank)
        blankRequested += n;
    if (images)
        imagesRequested += n;
    for (Record *r : std::as_const(records)) {
        if (!stepProgress(value))
            return false;
        if (!r->isNew) {
            drawCompleted(printer, painter, r);
            if (images) {
                // This extra step lets the user stop between a record's data page and its image.
                if (!stepProgress(value + 1))
                    return false;
                drawImages(printer, painter, r);
                value += 2;
            } else {
                value += 1;
            }
        } else {
            if (blank)
                drawBlank(printer, painter, r);
            value += 1;
        }
    }
    return true;
}

// The records must already be fetched, since nothing here does it. Each record takes one sheet,
// its data page and its image sharing it.
bool EdcPrint::walkSideBySide(QPrinter *printer, QPainter *painter, int base)
{
    const int n = int(records.size());
    completedRequested += n;
    imagesRequested += n;
    for (int i = 0; i < n; ++i) {
        if (!stepProgress(base + i))
            return false;
        Record *r = records.at(i);
        if (r->isNew)
            continue;
        drawMode = 1;
        const bool drawn = draw_image(printer, painter, plateBackground(r), r, IMAGE_NONE);
        if (drawn) {
            ++completedPrinted;
            ++pageCount;
            // The image belongs on the sheet just started, so no page break may come between the
            // two.
            newPage = false;
        }
        if (isFaxImage(r->getImageName())) {
            drawMode = 4;
            const bool image = draw_image(printer, painter, r->getImageName(), r, IMAGE_PRIMARY);
            if (image)
                ++imagesPrinted;
            newPage = image;
        }
        // Once the data page is out the next record needs a new sheet, even if this one's image
        // was missing or could not be drawn.
        if (drawn)
            newPage = true;
    }
    return true;
}

// One record is keyed for each plate of each visit: two visits of three plates make six setRecord
// calls. They carry no data until fetchRecords runs.
void EdcPrint::buildPatientRecords(long long pid, const QList<TaskVisit *> &visits)
{
    for (const TaskVisit *v : visits) {
        if (!v)
            continue;
        for (int plate : v->getTaskPlates())
            setRecord((unsigned long long)pid, unsigned(plate), unsigned(v->visit));
    }
}

// The records fetched from the server, the progress saying so meanwhile and
// `label` after; false, the progress cancelled, when they cannot be had.
bool EdcPrint::fetchRecords(const QString &label)
{
    if (progress)
        progress->setLabelText(tr("Retrieving records..."));
    if (!getRecords()) {
        // Cancelling the dialog makes any later stepProgress return false as well, so the run
        // cannot go on with records that were not fetched.
        if (progress)
            progress->cancel();
        return false;
    }
    if (progress)
        progress->setLabelText(label);
    return true;
}

// Each patient of the task in turn, with the records of its visits' plates
// held while `walk` runs (patients with none are passed over). False once a
// walk stops the run.
bool EdcPrint::walkTaskPatients(EdcTask *task, const std::function<bool(const TaskPatient *)> &walk)
{
    for (const TaskSite *site : task->getTaskSites()) {
        for (const TaskPatient *patient : site->getTaskPatients()) {
            // Records held from before, or from the previous patient, must go first or they would
            // be printed under this patient.
            clearRecords();
            buildPatientRecords(patient->pid, patient->visits);
            if (records.isEmpty())
                continue;
            const bool going = walk(patient);
            // Clearing straight after the walk keeps one patient's records in memory at a time. It
            // also means `walk` must read anything it needs from them, such as their number,
            // before it returns.
            clearRecords();
            if (!going)
                return false;
        }
    }
    return true;
}

// An empty string means there is nothing to tell. Where data and images are both asked, the
// message comes only if neither was printed; one page of either kind is enough to suppress it.
QString EdcPrint::notFoundMessage(bool fax, int options, bool sideBySideRun) const
{
    if (sideBySideRun)
        return completedPrinted == 0 && imagesPrinted == 0 ? tr("No completed pages and CRF images were found.")
                                                           : QString();
    const bool completed = options & 1;
    const bool images = options & 4;
    if (fax) {
        if (completed && images)
            return completedPrinted == 0 && imagesPrinted == 0 ? tr("Unable to save fax data and fax image.")
                                                               : QString();
        if (completed)
            return completedPrinted == 0 ? tr("Unable to save fax data.") : QString();
        if (images)
            return imagesPrinted == 0 ? tr("Unable to save fax image.") : QString();
        return QString();
    }
    // When blank pages were asked, a run without completed pages or images is not reported as
    // empty.
    if (options & 2)
        return QString();
    if (completed && images)
        return completedPrinted == 0 && imagesPrinted == 0 ? tr("No completed pages and CRF images were found.")
                                                           : QString();
    if (completed)
        return completedPrinted == 0 ? tr("No completed pages were found.") : QString();
    if (images)
        return imagesPrinted == 0 ? tr("No CRF images were found.") : QString();
    return QString();
}

namespace {

// The text is shown as markup, with <br> for line breaks, so callers must escape names and server
// messages before passing them in.
void showMessage(const QString &title, const QString &text, bool critical)
{
    MesgForm form(nullptr);
    form.setWindowTitle(AppInfo::clientName() + title);
    if (critical)
        form.setIcon(QMessageBox::Critical);
    form.setMesg(text, true);
    // The size hint is taken after the text is set, so that it allows for the message.
    form.setMinimumSize(form.sizeHint());
    form.exec();
}

// The painter could not begin on the printer or the PDF file.
void showCannotBegin(bool save, QPrinter &printer, const PrintedFile &file)
{
    if (save)
        showMessage(EdcPrint::tr(" - Error"), file.failureText(), true);
    else
        showMessage(EdcPrint::tr(" - Error"),
            EdcPrint::tr("Unable to print on:<br>%1").arg(printer.printerName().toHtmlEscaped()), true);
}

} // namespace

// The printer or the PDF file set up and the painter begun on it. False when
// the user cancels the print dialog, when `hasWork` (asked once the printer
// is set up) finds nothing to print, or, after telling the user, when the
// painter cannot begin.
bool EdcPrint::openRun(QPrinter &printer, QPainter &painter, int output, bool save, bool landscapeCanvas,
    const std::function<bool()> &hasWork)
{
    // The order matters: the dialog settles the printer's settings before PrintedFile is made from
    // it, and PrintedFile must be in place before the painter begins. After a false return the
    // caller just leaves, without closeRun.
    if (!beginRun(printer, output, save, landscapeCanvas))
        return false;
    // The task runs depend on this check to refuse a null task, as they use the task without
    // testing it once openRun has returned true.
    if (hasWork && !hasWork())
        return false;
    // A file printed to takes its name only once it holds the whole run.
    printedFile = std::make_unique<PrintedFile>(printer);
    if (!printedFile->isReady()) {
        showMessage(tr(" - Error"), printedFile->failureText(), true);
        return false;
    }
    if (!painter.begin(&printer)) {
        showCannotBegin(save, printer, *printedFile);
        return false;
    }
    // This is given the painter, so it has to wait until the painter is active on its device.
    getFontSize(&painter);
    return true;
}

// Every run that openRun let through must end here, or do the same steps itself, because
// printedFile is used without a test. The cancelled flag is not looked at: when the user stops a
// run without an error, the pages drawn so far are kept and reported.
void EdcPrint::closeRun(QPainter &painter, bool save, bool fax, int options, bool sideBySideRun)
{
    // Ending the painter completes the output, so it comes before any finish call. Its result is
    // passed on, so that a failed end counts as a failed file.
    const bool ended = painter.end();
    endProgress();
    // A page image the server refused is a failed run, not a blank page.
    if (!imageRefusal.isEmpty() && errorText.isEmpty())
        errorText = imageRefusal;
    PrintedFile &file = *printedFile;
    // A run the server stopped (a refusal, a lost connection) that is no
    // file: the pages drawn go with the rest, and an old file of that name
    // stays.
    const auto noFile = [this, &file](const QString &name) {
        file.finish(false);
        showMessage(tr(" - Error"),
            errorText.toHtmlEscaped() + QStringLiteral("<br><br>")
                + tr("No PDF file was written:<br>%1").arg(name.toHtmlEscaped()),
            true);
    };
    if (!save) {
        // The error text, if there is one, opens the report and the page counts follow it.
        const bool failed = !errorText.isEmpty();
        QString text = errorText.toHtmlEscaped();
        // A printout stopped part way is the pages that came out, counted;
        // one that stopped before any page is no file.
        if (failed && file.isFile() && pageCount == 0) {
            noFile(file.fileName());
            return;
        }
        // Printed to a file: the pages count only once the file holds them.
        if (!file.finish(ended)) {
            showMessage(
                tr(" - Error"), (failed ? text + QStringLiteral("<br><br>") : QString()) + file.failureText(), true);
            return;
        }
        // A kind that was not asked for has a count of 0 and gets no line.
        if (completedRequested > 0)
            text += (fax ? tr("<br>Fax Data: %1 requested, %2 printed")
                         : tr("<br>Completed pages: %1 requested, %2 printed"))
                        .arg(completedRequested)
                        .arg(completedPrinted);
        if (blankRequested > 0)
            text += tr("<br>Blank pages: %1 requested, %2 printed").arg(blankRequested).arg(blankPrinted);
        if (imagesRequested > 0)
            text += (fax ? tr("<br>Fax images: %1 requested, %2 printed")
                         : tr("<br>CRF images: %1 requested, %2 printed"))
                        .arg(imagesRequested)
                        .arg(imagesPrinted);
        // Side by side, a data page and its image add one page between them, so 4 completed pages
        // with 4 images give a total of 4.
        text += tr("<br><br>Total %1 pages printed.").arg(pageCount);
        showMessage(failed ? tr(" - Error") : tr(" - Print..."), text, failed);
        return;
    }
    // Saving is stricter than printing: an error discards the file even if some pages were drawn.
    if (!errorText.isEmpty()) {
        noFile(pdfFileName);
        return;
    }
    const QString notFound = notFoundMessage(fax, options, sideBySideRun);
    // Nothing of what was asked was drawn: no file, except a fax page's.
    if (!notFound.isEmpty() && !fax) {
        file.finish(false);
        showMessage(tr(" - Save As PDF"), notFound, false);
        return;
    }
    if (!file.finish(ended)) {
        showMessage(tr(" - Error"), file.failureText(), true);
        return;
    }
    // Only a fax run gets this far with a message. Its file has been kept, and the user is told
    // what is missing from it.
    if (!notFound.isEmpty())
        showMessage(tr(" - Save As PDF"), notFound, false);
}

// Bit 8 overrides the other options, and secondary images are then not drawn. The records to print
// must already be held, as only their data is fetched here.
void EdcPrint::print(int output, int options, bool allImages)
{
    if (options & 8) {
        printSideBySide(output);
        return;
    }
    const bool save = isSave(output);
    resetRun(false, allImages, true, withColours(output));

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, output, save, false))
        return;
    startProgress(tr(" - Print"), tr("Printing..."), int(records.size()) * kindsAsked(options), 320);
    turnForSheet(painter, printer, false);
    int value = 0;
    // The result is not needed: closeRun tells a finished run from a failed one by the error text
    // and the counts.
    walkRecords(&printer, &painter, options, value);
    closeRun(painter, save, false, options, false);
}

void EdcPrint::printSideBySide(int output)
{
    const bool save = isSave(output);
    resetRun(true, false, true, withColours(output));

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, output, save, true))
        return;
    startProgress(tr(" - Print"), tr("Printing..."), int(records.size()) * 2, 320);
    turnForSheet(painter, printer, true);
    if (fetchRecords(tr("Printing...")))
        walkSideBySide(&printer, &painter, 0);
    // The options passed say data and images, which is what a side by side run prints whatever the
    // caller chose.
    closeRun(painter, save, false, 1 | 4, true);
}

void EdcPrint::printTask(int output, int options, EdcTask *task, bool allImages)
{
    if (options & 8) {
        printSideBySideTask(output, task);
        return;
    }
    const bool save = isSave(output);
    resetRun(false, allImages, true, withColours(output));

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, output, save, false, [task] { return task && task->taskCount() > 0; }))
        return;
    startTaskProgress(save, task->taskCount() * kindsAsked(options));
    turnForSheet(painter, printer, false);
    // One value serves all patients, so the bar runs once over the whole task.
    int value = 0;
    walkTaskPatients(task, [&](const TaskPatient *patient) {
        // The label must be set before walkRecords, which remembers the current one and restores
        // it after fetching.
        progress->setLabelText(
            (save ? tr("Saving records for ID %1...") : tr("Printing records for ID %1...")).arg(patient->pid));
        return walkRecords(&printer, &painter, options, value);
    });
    closeRun(painter, save, false, options, false);
}

void EdcPrint::printSideBySideTask(int output, EdcTask *task)
{
    const bool save = isSave(output);
    resetRun(true, false, true, withColours(output));

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, output, save, true, [task] { return task && task->taskCount() > 0; }))
        return;
    startTaskProgress(save, task->taskCount() * 2);
    turnForSheet(painter, printer, true);
    int base = 0;
    walkTaskPatients(task, [&](const TaskPatient *patient) {
        const QString label
            = (save ? tr("Saving records for ID %1...") : tr("Printing records for ID %1...")).arg(patient->pid);
        const bool going = fetchRecords(label) && walkSideBySide(&printer, &painter, base);
        // The number of records is added here, while they are still held; walkTaskPatients clears
        // them as soon as this returns.
        base += int(records.size());
        return going;
    });
    closeRun(painter, save, false, 1 | 4, true);
}

// The records come from the caller and are drawn as they stand, with no fetch. Colours are off,
// and the blank option is ignored.
void EdcPrint::printFax(int output, int options, const QList<Record *> &list, bool allImages)
{
    const bool save = isSave(output);
    resetRun(false, allImages, true, false);

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, output, save, false))
        return;
    const bool data = options & 1;
    const bool images = options & 4;
    const int n = int(list.size());
    startProgress(tr(" - Print"), tr("Printing..."), n * ((data ? 1 : 0) + (images ? 1 : 0)), 320);
    turnForSheet(painter, printer, false);
    if (data)
        completedRequested = n;
    if (images)
        imagesRequested = n;
    int value = 0;
    for (Record *r : list) {
        // Null records and those with a count below 3 are passed over but stay in the requested
        // figures. With 5 in the list and one of them too short, the report shows 5 requested and
        // at most 4 printed.
        if (!r || r->count() < 3)
            continue;
        if (data) {
            if (!stepProgress(value))
                break;
            drawCompleted(&printer, &painter, r);
            ++value;
        }
        if (images) {
            if (!stepProgress(value))
                break;
            drawImages(&printer, &painter, r);
            ++value;
        }
    }
    closeRun(painter, save, true, options, false);
}

void EdcPrint::printBlankCrfs(QList<Record *> &list, bool visitNumber)
{
    // The records are this object's from here on.
    QSet<Record *> held(records.cbegin(), records.cend());
    for (Record *r : std::as_const(list))
        if (r && !held.contains(r)) {
            // Adding to the set at once means a pointer that occurs twice in the list is taken
            // over only once. This happens before the print dialog, so the records stay with this
            // object even if the user cancels.
            held.insert(r);
            records.append(r);
        }
    // No output argument is passed here: a file name set beforehand is what makes this a PDF run.
    const bool save = !pdfFileName.isEmpty();
    resetRun(false, false, visitNumber, false);

    QPrinter printer(QPrinter::ScreenResolution);
    QPainter painter;
    if (!openRun(printer, painter, save ? 2 : 0, save, false))
        return;
    startProgress(save ? tr(" - Save As PDF") : tr(" - Print"), QString(), int(list.size()), 350);
    drawMode = 2;
    for (int i = 0; i < list.size(); ++i) {
        Record *r = list.at(i);
        if (!r)
            continue;
        progress->setLabelText(
            (save ? tr("Saving CRF for ID %1...") : tr("Printing CRF for ID %1...")).arg(r->getPatientID()));
        if (!stepProgress(i))
            break;
        // No counter is passed because this run ends without a report of pages requested and
        // printed.
        drawPlate(&printer, &painter, r, 2, nullptr);
    }
    // This follows the order of closeRun: end the painter, remove the progress, then finish the
    // file. Success is silent, and a run the user cancels keeps the pages already drawn.
    const bool ended = painter.end();
    endProgress();
    // A blank CRF whose page the server refused is no blank CRF.
    if (!imageRefusal.isEmpty()) {
        printedFile->finish(false);
        showMessage(tr(" - Error"), imageRefusal.toHtmlEscaped(), true);
        return;
    }
    if (!printedFile->finish(ended))
        showMessage(tr(" - Error"), printedFile->failureText(), true);
}
