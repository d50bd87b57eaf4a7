// The report lists of the Reports tab: a list or one of its reports run from
// the selection dialog, the definition and import dialogs, and the export of
// all the study's lists to a local file.

#include "views/ReportForm.h"

#include "app/menus/ReportMenu.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "util/gui/FileDialogs.h"
#include "views/core/ReportData.h"
#include "views/gui/ImpDefnReport.h"
#include "views/gui/ReportDefine.h"
#include "views/gui/ReportSelect.h"
#include "widgets/ExportFile.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QTextEdit>

namespace {

// The list a shown entry names. The chooser shows a list as its name, " - "
// and its description; a name may itself hold "-" or " - ", so the whole
// text and each part before a " - " are tried, shortest name last.
ReportData *listOfEntry(const ReportDataList *lists, const QString &listText, QString *name)
{
    QStringList candidates { listText.trimmed() };
    qsizetype at = listText.lastIndexOf(QLatin1String(" - "));
    while (at >= 0) {
        candidates.append(listText.left(at).trimmed());
        at = at > 0 ? listText.lastIndexOf(QLatin1String(" - "), at - 1) : -1;
    }
    for (const QString &c : candidates)
        if (ReportData *r = lists->getReportData(c)) {
            *name = c;
            return r;
        }
    return nullptr;
}

} // namespace

void ReportForm::slotSelectReport()
{
    if (!edcTask)
        return;
    selectDialog->setReportDataList(edcTask->getReportData(), false);
    if (selectDialog->exec() == QDialog::Accepted) {
        activateWindow();
        raise();
        slotRunSelectedReport();
    }
}

void ReportForm::slotRunSelectedReport()
{
    const QString text = selectDialog->getReportListText();
    if (!text.isEmpty())
        runReportList(text, selectDialog->getReportIndex());
}

void ReportForm::runReportList(const QString &listText, int index)
{
    QString listName;
    ReportData *list = edcTask ? listOfEntry(edcTask->getReportData(), listText, &listName) : nullptr;
    if (!list) {
        is_run_report_list = false;
        is_run_report_error = false;
        return;
    }
    // Shows the report in its list; false when the list does not offer it.
    auto showReport = [this](const QString &type, const QString &name) {
        typeBox->setCurrentIndex(type == QLatin1String("vessaro") ? 0 : 1);
        QListWidget *shown = currentList();
        const QList<QListWidgetItem *> hits
            = shown ? shown->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive) : QList<QListWidgetItem *>();
        if (hits.isEmpty())
            return false;
        shown->setCurrentItem(hits.first());
        return true;
    };

    QString type, name, params;
    if (index >= 0) {
        list->getReport(index, type, name, params);
        if (type.isEmpty() || name.isEmpty())
            return;
        if (showReport(type, name)) {
            optVal->setPlainText(params);
            slotRunReport();
        }
        is_run_report_list = false;
        is_run_report_error = false;
        return;
    }

    QString firstRun;
    const int count = list->getNumOfReports();
    auto *progress = new QProgressDialog(this);
    progress->setWindowTitle(tr("Ostrella - Report List: ") + listName);
    progress->setMinimumSize(360, 120);
    progress->setModal(true);
    if (auto *label = progress->findChild<QLabel *>())
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setRange(0, count);
    progress->setMinimumDuration(0);
    progress->show();
    connect(this, &ReportForm::RunReportError, progress, &QProgressDialog::cancel);

    listRunning = true;
    emit RunLongJob(true);
    is_run_report_list = true;
    is_run_report_error = false;
    for (int i = 0; i < count; ++i) {
        list->getReport(i, type, name, params);
        progress->setLabelText(tr("Running: %1...").arg(name.toHtmlEscaped()));
        progress->setValue(i);
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            break;
        if (type.isEmpty() || name.isEmpty())
            continue;
        if (firstRun.isEmpty())
            firstRun = params.isEmpty() ? name : name + QLatin1Char(' ') + params;
        if (!showReport(type, name))
            continue;
        optVal->setPlainText(params);
        slotRunReport();
        if (is_run_report_error) {
            is_run_report_list = false;
            is_run_report_error = false;
            progress->close();
            delete progress;
            listRunning = false;
            emit RunLongJob(false);
            return;
        }
    }
    progress->setValue(count);
    delete progress;

    if (!firstRun.isEmpty()) {
        typeBox->setCurrentIndex(2);
        for (int row = historyList->count() - 1; row >= 0; --row)
            if (historyList->item(row)->text() == firstRun) {
                historyList->setCurrentRow(row);
                break;
            }
    }
    listRunning = false;
    emit RunLongJob(false);
    is_run_report_list = false;
    is_run_report_error = false;
}

void ReportForm::slotDefineReport()
{
    defineDialog->exec();
    if (edcTask && isVisible() && reportMenu)
        reportMenu->setEnableReportSelect(edcTask->getReportData()->count() > 0);
}

void ReportForm::slotImportReport()
{
    if (!edcTask)
        return;
    if (!edcTask->requestLockReports()) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Import Report List"));
        box.setIcon(QMessageBox::Information);
        box.setMesg(tr("%1<br><br>Please try again later.").arg(edcTask->listLockOwner.toHtmlEscaped()), true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    // The lock is let go on every way out of the import.
    if (edcTask->requestReportData()) {
        importDialog->exec();
        edcTask->requestUnlockReports();
        activateWindow();
        if (reportMenu)
            reportMenu->setEnableReportSelect(edcTask->getReportData()->count() > 0);
    } else {
        edcTask->requestUnlockReports();
    }
}

void ReportForm::slotExportReport()
{
    if (!edcTask || !study)
        return;
    const ReportDataList *lists = edcTask->getReportData();
    if (!lists || lists->count() == 0)
        return;
    const QString title = tr("Ostrella - Export Report List");
    const QString name = getSaveFileName(nullptr, title, QString(), tr("Text File (*.txt *.dat)"));
    if (name.isEmpty())
        return;
    QString text = tr("# Report list for study: %1 - %2\n# Exported by: %3 (%4 report lists)\n# DO NOT MODIFY "
                      "THIS FILE!!!\n")
                       .arg(QString::number(study->getNumber()), study->getName(), study->getQueryTimestamp(),
                           QString::number(lists->count()));
    for (const ReportData *r : lists->getRecords())
        text += r->getRecordString() + QLatin1Char('\n');
    writeExportFile(title, name, text.toUtf8());
}
