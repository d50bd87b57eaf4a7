// The Batch Edits page's runs: checks, the summary and its confirmation or
// password, each ticked batch through the batch runner with a progress
// dialog that can cancel, the uploads and transformations after each batch,
// and the offer of the records the run changed as a task set.

#include "app/menus/BatchMenu.h"
#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/RecKeyList.h"
#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchTree.h"
#include "batch/gui/BatchView.h"
#include "batch/gui/BatchWidget.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EdcEC.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "status/select/StatusSelect.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace {

const QString serverFolder = QStringLiteral("VX:");

QString onServer(const QString &name, bool server)
{
    return server ? name + BatchEditForm::tr(" (study server)") : name;
}

} // namespace

void BatchEditForm::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
    if (rsnForm)
        rsnForm->setSqlDB(db);
}

BatchLog *BatchEditForm::getBatchLog() const
{
    return runLog;
}

void BatchEditForm::switchEcHandle()
{
    note(QStringLiteral("switchEcHandle"));
    if (rsnForm)
        EDC::setReasonDialog(rsnForm);
    EDC::setDdeDialog(nullptr);
}

bool BatchEditForm::setTrace(int level, const QString &file, bool overwrite)
{
    note(QStringLiteral("setTrace %1 %2 %3").arg(level).arg(file).arg(overwrite ? 1 : 0));
    if (!runner)
        return false;
    const bool on = runner->setTrace(level, file, overwrite);
    if (!on && level > 0 && !file.isEmpty())
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), toHtmlAsWritten(runner->getErrMesg()));
    return on;
}

void BatchEditForm::closeTrace()
{
    note(QStringLiteral("closeTrace"));
    if (!runner)
        return;
    runner->closeTrace();
    const QStringList unwritten = runner->takeUnwritten();
    if (!unwritten.isEmpty())
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), toHtmlAsWritten(unwritten.join(QLatin1Char('\n'))));
}

void BatchEditForm::slotSetEcMode(bool keep)
{
    ecMode = keep;
    EdcEC *ec = EDC::getEcHandler();
    if (BatchMenu *menu = batchMenu())
        menu->setReloadMode(ec && ec->isEcEnabled() ? EDC_BatchReloadEc : EDC_BatchReloadLut);
}

void BatchEditForm::showMessage(const QString &text)
{
    mesgLbl->setText(text);
    mesgLbl->setVisible(!text.isEmpty());
}

// ---- fetching for a run ------------------------------------------------------------------

bool BatchEditForm::loadBatchActionLog(BatchActionLog *log)
{
    if (!log || log->folder != serverFolder)
        return false;
    if (loadLogCk->isChecked() && (log->loadLog() || log->loadTmpLog()))
        return false;
    if (!reqGetBatchLogFile(log->shortName.isEmpty() ? log->file : log->shortName))
        return false;
    log->logText = QString::fromUtf8(replyData);
    log->saveTmpLog();
    return true;
}

void BatchEditForm::loadRunHistory(BatchActionLog *log)
{
    if (!log || !log->historyOnServer())
        return;
    const bool fetched = reqGetBatchLogFile(log->shortName);
    log->takeServerCopy(fetched ? 200 : replyStatus, replyData, errorText);
}

bool BatchEditForm::loadIdrf(BatchCriteria *criteria)
{
    if (!criteria || !criteria->idrfOnServer())
        return false;
    const bool fetched = reqGetDrf(criteria->idrf);
    criteria->takeServerIdrf(fetched ? 200 : replyStatus, replyData, errorText);
    return criteria->serverIdrf.ready;
}

// ---- the run -----------------------------------------------------------------------------

void BatchEditForm::slotRun()
{
    runBatchList(xml2htmlCk->isChecked(), xslBox->currentText());
}

QString BatchEditForm::runSummary(const QString &control) const
{
    const QString row = QStringLiteral("<tr><td align=right><b>%1:</b></td><td>&nbsp;&nbsp;%2</td></tr>\n");
    QString html = QStringLiteral("<table border=0>");
    const bool ctlOnServer = control.startsWith(serverFolder);
    html += row.arg(tr("Control Name"),
        onServer((ctlOnServer ? control.mid(serverFolder.size()) : control).toHtmlEscaped(), ctlOnServer));
    for (const Batch *b : std::as_const(batchCtl->batches)) {
        if (!b || !b->selected)
            continue;
        html += row.arg(tr("Batch Name"), b->name.toHtmlEscaped());
        const BatchAction *a = b->action;
        if (a && a->apply) {
            const int which = a->apply->which;
            const QString applied = (which == 0 || which == 2) ? tr("no")
                : (which & 1)                                  ? tr("data &amp; qc")
                                                               : tr("qc only");
            html += row.arg(tr("Apply Changes"), applied);
            if (applied != tr("no"))
                html += row.arg(
                    tr("Change to Level"), a->apply->level == 0 ? tr("no change") : QString::number(a->apply->level));
        }
        if (a && a->log)
            html += row.arg(tr("Log File"),
                a->log->file.isEmpty() ? tr("no log")
                                       : onServer(a->log->file.toHtmlEscaped(), a->log->folder == serverFolder));
        if (a && a->odrf && !a->odrf->file.isEmpty())
            html += row.arg(tr("Output DRF"), onServer(a->odrf->file.toHtmlEscaped(), a->odrf->folder == serverFolder));
        if (b->criteria && !b->criteria->idrf.isEmpty())
            html += row.arg(
                tr("Input DRF"), onServer(b->criteria->idrf.toHtmlEscaped(), b->criteria->ctlDir == serverFolder));
    }
    return html;
}

bool BatchEditForm::runBatchList(bool transform, const QString &styleSheet)
{
    if (running)
        return false;
    const QString control = nameVal->text().trimmed();
    BatchEC *handler = BATCH::getBatchHandler();
    if (htmlWindow) {
        htmlWindow->close();
        htmlWindow->clear();
    }
    if (xml2htmlCk->isChecked() != transform)
        xml2htmlCk->setChecked(transform);
    if (!styleSheet.isEmpty() && styleSheet != xslBox->currentText())
        setXslName(styleSheet);
    if (handler && handler->getErrorCount() > 0) {
        QString text = handler->getErrorString();
        if (text.size() > 200)
            text = text.left(200) + QStringLiteral("\n...");
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), text);
        return false;
    }
    taskText.clear();
    dataTask = qcTask = false;
    needPassword = false;
    QString errors;
    bool hasCriteria = true;
    if (!verifyBatchList(errors, hasCriteria, true)) {
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), toHtmlAsWritten(tr("Error:\n") + errors));
        return false;
    }
    if (!xml2htmlCk->isChecked())
        showHtml(false, true);
    // verifyBatchList leaves the task text and the password flag; the
    // rebuild of the model keeps both.
    const QString task = taskText;
    const bool password = needPassword;
    applyBatchList();
    taskText = task;
    needPassword = password;
    batchRsn = batchCtl->control ? batchCtl->control->reason : QString();
    if (!control.isEmpty())
        batchCtl->updateControlName(control);

    const QString summary = runSummary(control);
    if (needPassword) {
        const QString message = summary
            + QStringLiteral("</table>\n<p align=\"center\"><b><font color=\"red\" size=\"+1\">")
            + tr("Applying changes to database requires password. The changes cannot be undone!")
            + QStringLiteral("</font></b></p><p align=\"center\"><b>") + tr("Please enter password:")
            + QStringLiteral("</b></p>");
        // Writing to the database always asks, edit checks loaded or not.
        if (!EDC::verifyPassword(message, true, false, true))
            return false;
    } else {
        AskForm ask(this);
        ask.setMesg(tr("Ostrella - Batch Edits"), summary + QStringLiteral("<br>"),
            tr("Continue to run this batch control?"), true);
        ask.setButtonLabel(tr("Run"), tr("Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(20, 2));
        if (ask.exec() != 1)
            return false;
    }
    if (!hasCriteria && !noCriteriaAsked) {
        AskForm form(this);
        form.setOptionVisible(true, tr("Do not show this message again"));
        form.setMesg(tr("Ostrella - Batch Edits"),
            tr("No criteria specified. All data and metadata are qualified.<br><br>OK to continue?"), QString(), true);
        form.setMinimumSize(form.sizeHint());
        const bool yes = form.exec() == 1;
        noCriteriaAsked = form.isOptionSelected();
        if (!yes)
            return false;
    }

    // From here to its closing message the run keeps its account: a lost
    // connection lets the logs and output files be written, and the
    // message say so, before the program starts again.
    const AccountedRun accounted;
    emit RunLongJob(true);
    running = true;
    if (runner)
        runner->beginTrace();
    // A history log or retrieval file the server did not give keeps every
    // batch from running; each run fetches them anew.
    QString refused;
    for (Batch *b : std::as_const(batchCtl->batches)) {
        if (!b || !b->selected)
            continue;
        loadRunHistory(b->action ? b->action->log : nullptr);
        loadIdrf(b->criteria);
        if (refused.isEmpty())
            refused = b->runRefusal();
    }
    cancelRun = false;
    int last = refused.isEmpty() ? 0 : -1;
    int sum = last;
    bool stopped = false;
    const QList<Batch *> batches = batchCtl->batches;
    for (Batch *b : batches) {
        if (cancelRun || last < 0)
            break;
        if (!b)
            continue;
        BatchActionLog *log = b->action ? b->action->log : nullptr;
        if (log) {
            log->ctlPath = control.startsWith(serverFolder) ? control.mid(serverFolder.size()) : control;
            log->ctlShortName = log->ctlPath.section(QLatin1Char('/'), -1);
        }
        if (!b->selected)
            continue;
        const BatchActionApply *apply = b->action ? b->action->apply : nullptr;
        curBatchName = b->name;
        curWhenMode = apply ? apply->when : 0;
        curWhichMode = apply ? apply->which : 0;
        if (batchView)
            batchView->setWhenMode(curWhenMode);
        if (taskCk->isEnabled() && taskCk->isChecked() && apply) {
            if (apply->which & 1)
                dataTask = true;
            if (apply->which & 4)
                qcTask = true;
        }
        if ((dataTask || qcTask) && edcTask) {
            edcTask->clear();
            edcTask->taskChanged();
            edcTask->setSelectMode(EDC_SELECT_TASK);
            edcTask->setBatchEditTask(b->name, taskText);
            updateWindowTitle(QString());
        }
        curBatch = b;
        curBatchLog = log;
        // The HTML of an earlier run does not describe the new log.
        if (log) {
            log->htmlText.clear();
            log->styleSheet.clear();
        }
        last = runBatch(b);
        curBatchName.clear();
        curWhenMode = curWhichMode = 0;
        if (batchView)
            batchView->setWhenMode(0);
        if (last < 0)
            break;
        // Uploads and transformations that fail leave the local text in
        // place; the failure is told once the run is over, and the listed
        // copy of a log the server refused keeps what the server holds.
        bool logSaved = true;
        if (curBatchLog && curBatchLog->onServer()
            && !reqPutBatchLogFile(curBatchLog->shortName, curBatchLog->logText.toUtf8())) {
            logSaved = false;
            uploadErrors
                << tr("Unable to save batch log '%1' to study server: %2").arg(curBatchLog->shortName, errorText);
        }
        BatchActionOdrf *odrf = b->action ? b->action->odrf : nullptr;
        if (odrf && odrf->folder == serverFolder && runLog && runLog->nodrfOk > 0) {
            QByteArray bytes;
            if (odrf->loadTmpOdrf(bytes) && !reqPutOdrf(odrf->file, bytes))
                uploadErrors << tr("Unable to save output DRF '%1' to study server: %2").arg(odrf->file, errorText);
        }
        if (xml2htmlCk->isChecked())
            xml2html(curBatchLog);
        sum += last;
        if (logSaved)
            batchTree->refreshLog(curBatchLog);
        // A lost connection ends the whole run: no later batch can reach
        // the server.
        if (runner && runner->runStopped()) {
            stopped = true;
            break;
        }
    }
    if (BatchMenu *menu = batchMenu()) {
        menu->setEnableExportLog(last >= 0, last >= 0);
        menu->setEnablePrintLog(last >= 0, last >= 0);
    }
    delete runLog.data();
    runLog = nullptr;
    bool offer = false;
    if (last >= 0) {
        if (curBatch) {
            const int n = qMin(batchList->count(), batchStack->count());
            for (int i = 0; i < n; ++i) {
                if (static_cast<BatchWidget *>(batchStack->widget(i))->batchId == curBatch->id) {
                    const QSignalBlocker quiet(batchList);
                    batchList->setCurrentRow(i);
                    batchStack->setCurrentIndex(i);
                    break;
                }
            }
        }
        if ((dataTask || qcTask) && edcTask) {
            offer = last > 0 && edcTask->recordCount > 0;
            if (!offer) {
                edcTask->clear();
                edcTask->taskChanged();
            }
        }
        updateBatchPtr();
    }
    emit RunLongJob(false);
    running = false;
    if (runner) {
        runner->endTrace();
        // The run's log, output retrieval file and trace the disk did not
        // hold, each with its cause.
        uploadErrors += runner->takeUnwritten();
    }
    emit RunFinished();
    if (QWidget *w = closeAfterRun.data()) {
        closeAfterRun = nullptr;
        QTimer::singleShot(0, w, &QWidget::close);
    }
    if (offer)
        launchDataView();
    dataTask = qcTask = false;
    // What failed, in one message: the run's own failure or where it
    // stopped first, then the files that did not reach the study server.
    QStringList problems;
    if (!refused.isEmpty())
        problems << refused;
    else if (last < 0 || stopped)
        problems << (runner ? runner->getErrMesg() : errorText);
    problems += uploadErrors;
    uploadErrors.clear();
    if (!problems.isEmpty())
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), toHtmlAsWritten(problems.join(QLatin1Char('\n'))));
    return sum >= 0;
}

int BatchEditForm::runBatch(Batch *batch)
{
    RecKeyList *keys = runner ? runner->getTaskKeyList() : nullptr;
    progressMax = 2;
    progressValue = 0;
    delete progress;
    progress = new QProgressDialog(tr("Retrieve records. Please wait..."), tr("Cancel"), 0, 2,
        QApplication::activeWindow() ? QApplication::activeWindow() : this);
    auto *label = new QLabel(progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setLabel(label);
    progress->setWindowModality(Qt::WindowModal);
    progress->setLabelText(tr("Retrieving records..."));
    progress->setWindowTitle(tr("Ostrella - Batch Edits"));
    progress->setMinimumSize(350, 150);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->show();
    connect(progress, &QProgressDialog::canceled, this, &BatchEditForm::slotBatchCmdCanceled);
    batchOutput->clear();
    batchOutput->textCursor().clearSelection();
    delete runLog.data();
    runLog = nullptr;
    if (keys)
        keys->clear();

    int result = 0;
    if (batch) {
        if (!runner) {
            errorText = tr("Not connected");
            result = -1;
        } else {
            runLog = new BatchLog;
            Study *s = study();
            if (s) {
                runLog->setQcProbMap(&s->qcProbMap);
                runLog->setMultipleQcEnabled(s->multipleQC);
            }
            runLog->setBatch(batch);
            const QString ctl = batchCtl->getCtlFileName();
            runLog->setInput(ctl.startsWith(serverFolder) ? batchCtl->batchDir : batchCtl->ctlDir, ctl);
            result = runner->runBatch(batch, batchCtl, runLog, dataTask || qcTask);
            if (batch->action && batch->action->log)
                batchOutput->setPlainText(batch->action->log->logText.text());
        }
        if ((dataTask || qcTask) && keys && edcTask) {
            for (const RecKey &k : std::as_const(*keys))
                edcTask->addTaskRecord(k.id, k.visit, k.plate, false, false);
            keys->clear();
        }
    }
    if (progress) {
        progress->setValue(progress->maximum());
        delete progress;
        progress = nullptr;
    }
    return result;
}

void BatchEditForm::slotBatchCmdKeyCount(int count)
{
    if (!progress)
        return;
    if (count > 0) {
        progressMax = count + 1;
        progress->setMaximum(progressMax);
        progress->setLabelText(tr("Processing records..."));
    } else {
        progress->setValue(progress->maximum());
    }
    QCoreApplication::processEvents();
}

void BatchEditForm::slotBatchCmdProgress(const QString &text)
{
    if (!progress)
        return;
    progress->setValue(progressValue);
    ++progressValue;
    progress->setLabelText(text);
    QCoreApplication::processEvents();
}

void BatchEditForm::slotBatchCmdCanceled()
{
    cancelRun = true;
    emit BatchCmdCanceled();
}

void BatchEditForm::dropRunner()
{
    if (running)
        slotBatchCmdCanceled();
    delete runner;
    runner = nullptr;
}

bool BatchEditForm::cancelRunAndClose(QWidget *window)
{
    if (!running)
        return false;
    // The close comes while the run waits for its events: the runner stops
    // after the record in hand and gives back its lock, and the window
    // closes once the run has ended.
    closeAfterRun = window;
    slotBatchCmdCanceled();
    return true;
}

void BatchEditForm::closeEvent(QCloseEvent *e)
{
    if (cancelRunAndClose(this)) {
        e->ignore();
        return;
    }
    ViewPage::closeEvent(e);
}

// ---- the task set --------------------------------------------------------------------------

void BatchEditForm::launchDataView()
{
    if (!edcTask || !statusSelect)
        return;
    BatchActionLog *log = curBatch && curBatch->action ? curBatch->action->log : nullptr;
    const QString kind = dataTask ? QStringLiteral("data") : QStringLiteral("qcs");
    const QString question = dataTask ? tr(" Open Data View?") : tr(" Open Queries View?");
    const QString text
        = QStringLiteral("<br>") + tr("Task set contains <b>%1</b> records.").arg(edcTask->recordCount) + question;
    statusSelect->clear();
    statusSelect->setSelected(kind, QString(), text);
    statusSelect->setWindowTitle(tr("Ostrella - Batch Edits"));
    statusSelect->setShowOpt(log && !log->styleSheet.isEmpty(), tr("Open HTML batch log window"));
    prepareDataPageTask();
    if (statusSelect->exec() != QDialog::Accepted)
        return;
    edcTask->setSelectMode(EDC_SELECT_TASK);
    if (dataTask) {
        emit GotoEdcTab(2);
        openDataPageTask();
    } else if (qcTask) {
        emit GotoEdcTab(3);
    }
    if (statusSelect->isOptSelected() && log) {
        if (!htmlWindow) {
            htmlWindow = new DisplayForm(nullptr);
            htmlWindow->resize(800, 600);
            const QRect area = QApplication::primaryScreen()->availableGeometry();
            htmlWindow->move(area.right() - 799, 22);
        }
        htmlWindow->setWindowTitle(tr("Ostrella - Batch Edits: %1").arg(curBatch ? curBatch->name : QString()));
        htmlWindow->setShowPrint(true, true);
        htmlWindow->setText(log->htmlText, false);
        htmlWindow->show();
    }
}

// ---- the hidden view's checks ------------------------------------------------------------

QString BatchEditForm::ecAddReason(FieldWidget *field, Record *record, const QString &text)
{
    ReasonForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &ReasonForm::ReasonChanged, this, &BatchEditForm::slotReasonChanged);
    form.setFieldWidget(field, record, EDC_Work(workMode), signLevel);
    form.setEcOptions(text);
    form.setWindowTitle(
        tr("Ostrella") + QStringLiteral(" - vxaddreason: ") + QString::fromStdString(exec_data.callbuf));
    return form.ecAddReason() ? form.getReasonText() : QString();
}

int BatchEditForm::autoResolveQuery(FieldWidget *field, const QString &text, int method)
{
    return batchView ? batchView->autoResolveQuery(field, text, method) : 0;
}

void BatchEditForm::slotNewQuery(QC_record *query)
{
    if (batchView)
        batchView->slotNewQuery(query);
    FieldWidget *w = EDC::currentField();
    if (query && w && !w->isKeyField())
        w->setValueChanged(true);
}

void BatchEditForm::slotReasonChanged(RSN_record *reason)
{
    if (batchView)
        batchView->slotValueChanged(true);
    FieldWidget *w = EDC::currentField();
    if (reason && w && !w->isKeyField())
        w->setValueChanged(true);
}
