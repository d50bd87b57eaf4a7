// The task set as a printed report or PDF file, and the upload of PDF files.

#include "tasks/EdcTask.h"

#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTaskFlags.h"
#include "tasks/TaskData.h"
#include "tasks/TaskWindows.h"
#include "util/OutputFile.h"
#include "util/SearchTerms.h"

// Appends the record table to printText, so the heading must already be there. The rows follow the
// nesting of site, patient, visit and plate.
bool EdcTask::getKeys()
{
    printText += tr("Data Records:\n");
    printText += tr("                   ID   Visit  Plate\n");
    printText += QStringLiteral("  -------------------  ------  -----\n");
    int n = 0;
    for (const TaskSite *s : *taskSites)
        for (const TaskPatient *p : s->patients)
            for (const TaskVisit *v : p->visits)
                for (const TaskPlate *plate : v->plates) {
                    // The widths 19, 6 and 5 match the dashes of the heading above and must change
                    // together with them. A longer number is not cut but pushes its row to the
                    // right.
                    printText += QString::asprintf("  %19lld  %6d  %5d\n", p->pid, v->visit, plate->plate);
                    ++n;
                }
    // The count is of plates, one per row: a patient with two visits of three plates each adds 6.
    // An empty set still prints its heading and "0 records".
    printText += tr("\nEnd of Task Set: %1 records\n").arg(n);
    return true;
}

// Builds the whole report in printText and hands it to the windows object. The text depends on
// selectMode, while the record table is the same for each mode. cause is passed on to printText()
// for the reason of a failure.
bool EdcTask::doPrintTaskSet(const QString &fileName, QString *cause)
{
    // The comparison relies on the enum's order: modes numbered after EDC_SELECT_IMPORT_CRF have
    // no report, so a new mode's place in the enum matters here.
    if (selectMode == EDC_SELECT_ALL || int(selectMode) > int(EDC_SELECT_IMPORT_CRF))
        return false;
    // Assigned and not appended, so a second print does not repeat the first one.
    printText = taskStamp + QLatin1String("\n\n");
    const QString mode = tr("  mode=") + workModeLabel(workMode) + tr(", level=") + QString::number(signLevel)
        + tr(", edit checks=") + (doEc ? tr("enabled\n") : tr("disabled\n"));
    const QString none = tr("none");
    const QString commonTail
        = tr("Instructions:\n  none\n\n") + tr("Specifications:\n") + mode + listSpec + QLatin1Char('\n');
    switch (selectMode) {
    case EDC_SELECT_FIELDS:
        printText += tr("Select - By Data Fields") + QLatin1String("\n\n") + commonTail;
        break;
    case EDC_SELECT_DRF:
        // Here listSpec is a file name, a bar and a description. "a.drf|first|second" prints
        // "a.drf" in the heading and "first|second" as the description, since the second section()
        // call runs to the end.
        printText += tr("Select - By Data Retrieval File") + QLatin1Char('\n') + QLatin1String("  ")
            + listSpec.section(QLatin1Char('|'), 0, 0) + QLatin1String("\n\n") + tr("Instructions:\n  none\n\n")
            + tr("Specifications:\n") + mode + tr("  DRF description: ") + listSpec.section(QLatin1Char('|'), 1)
            + QLatin1Char('\n');
        break;
    case EDC_SELECT_TASK: {
        const TaskData *task = taskData->getTaskData(taskName);
        printText += tr("Select - By Task:\n");
        // The task may not be in the list, which gives a null pointer. The report then shows the
        // bare name, and "none" for the instructions.
        if (task)
            printText += QLatin1String("  ") + taskName + QLatin1String(" - ")
                + (task->fields.at(1).isEmpty() ? none : task->fields.at(1)) + QLatin1String("\n\n");
        else
            printText += QLatin1String("  ") + taskName + QLatin1String("\n\n");
        printText += tr("Instructions:\n");
        const QString instructions = task ? task->instructions() : QString();
        printText += QLatin1String("  ") + (instructions.isEmpty() ? none : instructions) + QLatin1String("\n\n");
        printText += tr("Specifications:\n") + mode + listSpec + QLatin1Char('\n');
        break;
    }
    case EDC_SELECT_STATUS:
        printText += tr("Select - By Database Status") + QLatin1String("\n\n") + commonTail;
        break;
    case EDC_SELECT_LIST:
        printText += tr("Select - By List") + QLatin1String("\n\n") + commonTail;
        break;
    case EDC_SELECT_IMPORT:
        printText += tr("Select - By Import Data") + QLatin1String("\n\n") + commonTail;
        break;
    case EDC_SELECT_IMPORT_CRF:
        printText += tr("Select - By Import Patient CRFs") + QLatin1String("\n\n") + commonTail;
        break;
    default:
        return false;
    }
    getKeys();
    return windows->printText(printText, fileName, tr("Ostrella - Print Task Set"), cause);
}

bool EdcTask::printTaskSet()
{
    if (!isTaskSetAvailable())
        return false;
    return doPrintTaskSet(QString());
}

bool EdcTask::saveTaskSet()
{
    if (!isTaskSetAvailable())
        return false;
    const QString caption = tr("Ostrella - Save Task Set As PDF");
    const QString name = windows->saveFileName(caption, tr("PDF File (*.pdf)"));
    // No name chosen ends the save quietly, without a message.
    if (name.isEmpty())
        return false;
    QString error;
    // Checked before the report is built, so that an unusable place is reported with its own
    // reason.
    if (!isFileWritable(name, error, true)) {
        // The message is put together with a <br>, so the file name is escaped to keep characters
        // such as & and < as they are.
        windows->showMessage(caption, error + QLatin1String("<br>") + name.toHtmlEscaped(), 3, 20, false);
        return false;
    }
    QString cause;
    if (doPrintTaskSet(name, &cause))
        return true;
    windows->showMessage(caption,
        OutputFile::withCause(tr("Unable to write file '%1'.").arg(name.toHtmlEscaped()), cause), 3, 20, false);
    return false;
}

// Sends one PDF and waits for the reply. It needs a study, a connected DB and a non-empty file;
// otherwise it returns false with an empty requestErrorText.
bool EdcTask::requestSubmitPDF(const QByteArray &pdf, const QString &senderInfo)
{
    requestErrorText.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected || pdf.isEmpty())
        return false;
    edctask::popup_mesg = true;
    // The busy cursor is off only during this wait and is turned on again afterwards, whatever the
    // status.
    eventLoop->setBusyCursor(false);
    // qCompress() puts the uncompressed length in four bytes before the zlib data, so the receiver
    // must expect that form and not a bare zlib stream. Level -1 is zlib's default.
    const int status = waitRequest(db->submitPDF(this, qCompress(pdf, -1), senderInfo, true));
    eventLoop->setBusyCursor(true);
    edctask::popup_mesg = false;
    return status == 200;
}
