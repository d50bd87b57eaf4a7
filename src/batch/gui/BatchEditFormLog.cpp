// The Batch Edits page's log views: a run log as XML text or as the HTML
// the study server makes of it with a stylesheet, zoom, transformation,
// export, PDF and printing, and the Batch Logs tree.

#include "app/menus/BatchMenu.h"
#include "batch/BatchAction.h"
#include "batch/BatchList.h"
#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchSelect.h"
#include "batch/gui/BatchTree.h"
#include "batch/gui/BatchWidget.h"
#include "model/Study.h"
#include "net/DB.h"
#include "util/ProgramVersion.h"
#include "util/ScreenFonts.h"
#include "util/SearchTerms.h"
#include "util/TextFunctions.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXhtmlView.h"
#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTextDocument>

namespace {

bool looksLikeHtml(const QString &text)
{
    static const char *const starts[] = { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P" };
    for (const char *s : starts) {
        if (text.startsWith(QLatin1String(s)))
            return true;
    }
    return false;
}

} // namespace

BatchActionLog *currentLogOf(BatchEditForm *page)
{
    if (!page->curBatchLog && page->curBatch && page->curBatch->action)
        page->curBatchLog = page->curBatch->action->log;
    return page->curBatchLog;
}

bool BatchEditForm::isShowHtmlMode() const
{
    return htmlBtn->text() == tr("Show XML");
}

bool BatchEditForm::isLogViewer() const
{
    return viewerStack->currentIndex() == 1;
}

void BatchEditForm::showHtml(bool html, bool setButton)
{
    BatchActionLog *log = currentLogOf(this);
    const bool hasXml = log && !log->logText.isEmpty();
    if (html) {
        webView->clearHistory();
        if (!hasXml) {
            webView->setHtml(emptyHtml);
        } else if (!log->htmlText.isEmpty()) {
            webView->setHtml(log->htmlText);
        } else {
            webView->setHtml(noHtml);
        }
        // Every link of the server's HTML comes to the page; none leaves it.
        webView->setOpenLinks(false);
        webView->show();
        batchOutput->hide();
        batchOutput->clear();
        slotZoomActual();
    } else {
        webView->setHtml(emptyHtml);
        batchOutput->show();
        webView->hide();
        webView->setOpenLinks(false);
        batchOutput->setFont(courierOrFixedFont(batchOutput->font().pointSize()));
        batchOutput->clear();
        batchOutput->textCursor().clearSelection();
        if (log)
            batchOutput->setPlainText(log->logText.text());
    }
    if (setButton)
        htmlBtn->setText(html ? tr("Show XML") : tr("Show HTML"));
    if (hasXml) {
        if (BatchMenu *menu = static_cast<BatchMenu *>(menuSet())) {
            menu->setEnableExportLog(true, true);
            menu->setEnablePrintLog(true, true);
        }
    }
}

void BatchEditForm::writeHtmlMessage()
{
    const QString text
        = tr("toggle button [%1] to view %2").arg(htmlBtn->text(), isShowHtmlMode() ? tr("XML log") : tr("HTML log"));
    htmlMsg->setText(text);
    htmlMsg->setToolTip(text);
    htmlMsg->setCursorPosition(0);
}

void BatchEditForm::slotShowHtml()
{
    const bool wasHtml = isShowHtmlMode();
    showHtml(!wasHtml, true);
    writeHtmlMessage();
}

void BatchEditForm::slotSwitchHtml()
{
    const bool on = xml2htmlCk->isChecked();
    if (on) {
        QString error;
        transformHTML(currentLogOf(this), error);
    }
    showHtml(on, true);
    writeHtmlMessage();
}

// ---- zoom ---------------------------------------------------------------------------

void BatchEditForm::updateZoomButtons(int points)
{
    if (!webView->isHidden()) {
        const double f = webZoomFactor;
        zoomIBtn->setEnabled(f < 2.0);
        zoomABtn->setEnabled(int((f + 0.001) * 100) != 100);
        zoomOBtn->setEnabled(f > 0.5);
    } else {
        zoomIBtn->setEnabled(points < zoomActual || points - zoomActual < 5);
        zoomABtn->setEnabled(points != zoomActual);
        zoomOBtn->setEnabled(points > zoomActual || zoomActual - points < 5);
    }
}

namespace {

void applyWebZoom(BatchEditForm *page)
{
    QFont f = page->webView->font();
    f.setPointSizeF(qMax(1.0, page->zoomActual * page->webZoomFactor));
    page->webView->setFont(f);
}

} // namespace

void BatchEditForm::slotZoomIn()
{
    if (!webView->isHidden()) {
        double &f = webZoomFactor;
        // Steps of a tenth, kept on the tenth so that the limits hold.
        if (f < 2.0)
            f = qRound((f + 0.1) * 10) / 10.0;
        applyWebZoom(this);
        updateZoomButtons(0);
    }
    if (!batchOutput->isHidden()) {
        const int n = batchOutput->font().pointSize() + 1;
        if (n < zoomActual || n - zoomActual < 6) {
            QFont font = batchOutput->font();
            font.setPointSize(n);
            batchOutput->setFont(font);
        }
        updateZoomButtons(n);
    }
}

void BatchEditForm::slotZoomOut()
{
    if (!webView->isHidden()) {
        double &f = webZoomFactor;
        if (f > 0.5)
            f = qRound((f - 0.1) * 10) / 10.0;
        applyWebZoom(this);
        updateZoomButtons(0);
    }
    if (!batchOutput->isHidden()) {
        const int n = batchOutput->font().pointSize() - 1;
        if (zoomActual < n || zoomActual - n < 6) {
            QFont font = batchOutput->font();
            font.setPointSize(n);
            batchOutput->setFont(font);
        }
        updateZoomButtons(n);
    }
}

void BatchEditForm::slotZoomActual()
{
    if (!webView->isHidden()) {
        webZoomFactor = 1.0;
        applyWebZoom(this);
    }
    if (!batchOutput->isHidden() && batchOutput->font().pointSize() != zoomActual) {
        QFont font = batchOutput->font();
        font.setPointSize(zoomActual);
        batchOutput->setFont(font);
    }
    zoomIBtn->setEnabled(true);
    zoomOBtn->setEnabled(true);
    zoomABtn->setEnabled(false);
}

// ---- stylesheets ----------------------------------------------------------------------

QString BatchEditForm::getXslName() const
{
    return xslBox->currentText();
}

void BatchEditForm::setXslName(const QString &name)
{
    if (name.isEmpty())
        return;
    int i = xslBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        xslBox->addItem(name);
        i = xslBox->count() - 1;
    }
    xslBox->setCurrentIndex(i);
    // The log view's box shows the same stylesheet.
    slotSetXslInde2(i);
}

void BatchEditForm::slotSetXslIndex(int index)
{
    const QSignalBlocker quiet(xslBox);
    xslBox->setCurrentIndex(index);
}

void BatchEditForm::slotSetXslInde2(int index)
{
    const QSignalBlocker quiet(xslBo2);
    xslBo2->setCurrentIndex(index);
}

void BatchEditForm::slotSetEditText(const QString &text)
{
    if (xslBox->count() == xslBo2->count())
        return;
    const QSignalBlocker quiet(xslBox);
    xslBox->addItem(text);
    xslBox->setCurrentIndex(xslBox->count() - 1);
}

void BatchEditForm::slotSetEditTex2(const QString &text)
{
    if (xslBox->count() == xslBo2->count())
        return;
    const QSignalBlocker quiet(xslBo2);
    xslBo2->addItem(text);
    xslBo2->setCurrentIndex(xslBo2->count() - 1);
}

// ---- transformation ---------------------------------------------------------------------

bool BatchEditForm::reqGetBatchHtml(const QByteArray &xml)
{
    Study *s = study();
    DB *db = s ? s->getDB() : nullptr;
    if (!db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    heartbeat = true;
    const QByteArray packed = qCompress(xml);
    const QString sheet = getXslName();
    const bool ok = sendAndWait([this, packed, sheet](DB *d) { return d->getBatchHtml(this, packed, true, sheet); });
    heartbeat = false;
    return ok;
}

bool BatchEditForm::xml2html(BatchActionLog *log)
{
    if (htmlWindow) {
        htmlWindow->close();
        htmlWindow->clear();
    }
    if (!log)
        return false;
    QProgressDialog wait(tr("Transforming XML batch log to HTML.<br><br>Please wait..."), QString(), 0, 100, this);
    wait.setWindowTitle(tr("Ostrella - Batch Edits"));
    wait.setMinimumSize(350, 150);
    wait.setWindowModality(Qt::WindowModal);
    wait.setCancelButton(nullptr);
    wait.show();
    if (!running)
        emit RunLongJob(true);
    // The reply fills the current log: the one transformed here.
    BatchActionLog *was = curBatchLog;
    curBatchLog = log;
    const QString before = log->htmlText;
    log->htmlText.clear();
    const bool sent = reqGetBatchHtml(log->logText.toUtf8());
    bool ok = false;
    if (sent && !log->htmlText.isEmpty()) {
        if (looksLikeHtml(log->htmlText)) {
            log->styleSheet = getXslName();
            ok = true;
        } else {
            errorText = log->htmlText;
            log->styleSheet.clear();
        }
    } else {
        if (!before.isEmpty()) {
            log->htmlText = before;
        } else {
            log->htmlText = errorText.isEmpty() ? tr("Error: XML to HTML transformation request failed.")
                                                : errorText.toHtmlEscaped();
        }
        log->styleSheet.clear();
    }
    curBatchLog = was ? was : log;
    showHtml(isShowHtmlMode(), false);
    wait.setValue(100);
    log->saveTmpHtml();
    if (!running)
        emit RunLongJob(false);
    return ok;
}

bool BatchEditForm::askTransform(BatchActionLog *log, QSize extra)
{
    const QString sheet = getXslName().toHtmlEscaped();
    AskForm form(this);
    if (!log->styleSheet.isEmpty())
        form.setMesg(tr("Ostrella - Batch Edits"),
            tr("Current HTML was transformed using <b>%1</b>.").arg(log->styleSheet.toHtmlEscaped()),
            tr("Do you want to retransform using <b>%1</b>?").arg(sheet), true);
    else
        form.setMesg(tr("Ostrella - Batch Edits"), tr("HTML batch log is not available."),
            tr("Do you want to transform XML log to HTML<br>using stylesheet <b>%1</b>?").arg(sheet), true);
    form.setButtonLabel(tr("Yes"), tr("No"));
    form.setMinimumSize(form.sizeHint() + extra);
    return form.exec() == 1;
}

bool BatchEditForm::transformHTML(BatchActionLog *log, QString &error)
{
    if (!log || (log->styleSheet.isEmpty() && log->logText.isEmpty())) {
        error = tr("HTML batch log is not available.");
        return false;
    }
    if ((!log->htmlText.isEmpty() && log->styleSheet == getXslName()) || log->logText.isEmpty())
        return true;
    if (!askTransform(log, QSize())) {
        error.clear();
        return false;
    }
    log->htmlText.clear();
    log->styleSheet.clear();
    curBatchLog = log;
    const bool ok = xml2html(log);
    if (!ok)
        error = !errorText.isEmpty() ? errorText : log->htmlText;
    return ok;
}

void BatchEditForm::slotLinkClicked(const QUrl &url)
{
    if (url.isEmpty())
        return;
    // The server's HTML may hold any link: only "Transform Now" does
    // anything, and nothing is opened outside the page.
    if (url.toString() == tr("VXxml2html")) {
        QString error;
        transformHTML(currentLogOf(this), error);
    }
}

// ---- export, PDF and print ------------------------------------------------------------------

bool BatchEditForm::exportHTML(const QString &file, QString &error)
{
    BatchActionLog *log = currentLogOf(this);
    if (!transformHTML(log, error) || !log)
        return false;
    return writeLogText(file, log->htmlText, tr("unable to create HTML file '%1'.").arg(file),
        tr("unable to write HTML to file '%1'.").arg(file), error);
}

void BatchEditForm::slotExportHTML()
{
    const QString title = tr("Ostrella - Save Batch Log As HTML...");
    const QString file = getSaveFileName(this, title, QString(), tr("HTML File (*.html *.htm)"));
    if (file.isEmpty())
        return;
    QString error;
    if (!exportHTML(file, error) && !error.isEmpty())
        MesgForm::critical(this, title, toHtmlAsWritten(error));
}

bool BatchEditForm::doPrint(bool html, const QString &file, QString *cause)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    const bool a4 = !QPrinterInfo::defaultPrinter().isNull() && printer.pageLayout().pageSize().id() == QPageSize::A4;
    printer.setPageSize(QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter));
    if (html)
        printer.setFullPage(false);
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCreator(programCreatorText());
    } else if (!WidgetServices::instance().execPrintDialog
        || !WidgetServices::instance().execPrintDialog(&printer, this, QString())) {
        return true;
    }
    if (html) {
        BatchActionLog *log = currentLogOf(this);
        if (log && !(!log->htmlText.isEmpty() && log->styleSheet == getXslName()) && !log->logText.isEmpty()) {
            if (!askTransform(log, QSize(20, 2)))
                return true;
            log->htmlText.clear();
            log->styleSheet.clear();
            if (!xml2html(log)) {
                if (isVisible())
                    MesgForm::critical(this, tr("Ostrella - Batch Edits"),
                        toHtmlAsWritten(tr("Error:\n") + (!errorText.isEmpty() ? errorText : log->htmlText)));
                return true;
            }
        }
    }
    // The file takes its name once it holds the whole log.
    PrintedFile printed(printer);
    if (printed.isReady()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit RunLongJob(true);
        QCoreApplication::processEvents();
        if (html) {
            webView->print(&printer);
        } else {
            QTextDocument *doc = batchOutput->document();
            const QFont was = doc->defaultFont();
            QFont small = was;
            if (small.pointSize() > 9)
                small.setPointSize(9);
            doc->setDefaultFont(small);
            doc->print(&printer);
            doc->setDefaultFont(was);
        }
        emit RunLongJob(false);
        QApplication::restoreOverrideCursor();
    }
    if (printed.finish())
        return true;
    if (cause)
        *cause = printed.errorString();
    // Print to File: the file the dialog chose is reported here.
    if (file.isEmpty())
        MesgForm::critical(this, tr("Ostrella - Batch Edits"), printed.failureText());
    return false;
}

void BatchEditForm::slotPrintLog()
{
    doPrint(isShowHtmlMode(), QString());
}

void BatchEditForm::slotSaveLogPDF()
{
    const QString title = tr("Ostrella - Save Batch Log As PDF...");
    const QString file = getSaveFileName(this, title, QString(), tr("PDF File (*.pdf)"));
    if (file.isEmpty())
        return;
    QString error;
    if (!isFileWritable(file, error, true)) {
        MesgForm::critical(this, title, toHtmlAsWritten(error + QLatin1Char('\n') + file));
        return;
    }
    // A PDF that did not reach the disk is reported.
    QString cause;
    if (!doPrint(isShowHtmlMode(), file, &cause))
        MesgForm::critical(this, title,
            toHtmlAsWritten(tr("unable to write PDF to file '%1'.").arg(file) + QLatin1Char('\n') + cause));
}

// ---- Batch Logs ----------------------------------------------------------------------------

void BatchEditForm::slotOpenLogs()
{
    logSelect->exec();
    const bool any = batchTree->topLevelItemCount() > 0;
    clearLogAction->setEnabled(any);
    if (BatchMenu *menu = batchMenu())
        menu->setEnableClearLog(any);
    activateWindow();
    batchTree->setFocus();
}

void BatchEditForm::slotOpenLocalLogs()
{
    const QStringList paths
        = getOpenFileNames(this, tr("Ostrella - Select Batch Logs"), QString(), tr("Log file (*.xml *.log)"));
    if (paths.isEmpty())
        return;
    QString errors;
    batchTree->addBatchFileList(paths, errors);
    if (!errors.isEmpty())
        MesgForm::warning(this, tr("Ostrella - Batch Edits"), errors);
    const bool any = batchTree->topLevelItemCount() > 0;
    clearLogAction->setEnabled(any);
    if (BatchMenu *menu = batchMenu())
        menu->setEnableClearLog(any);
}

void BatchEditForm::slotOpenServerLogs(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    batchTree->addServerLogList(lines);
    const bool any = batchTree->topLevelItemCount() > 0;
    clearLogAction->setEnabled(any);
    if (BatchMenu *menu = batchMenu())
        menu->setEnableClearLog(any);
}

void BatchEditForm::slotClearLogs()
{
    batchTree->clear();
    slotBatchLogSelected(nullptr);
    clearLogAction->setEnabled(false);
    if (BatchMenu *menu = batchMenu())
        menu->setEnableClearLog(false);
    activateWindow();
    batchTree->setFocus();
}

void BatchEditForm::slotBatchLogSelected(BatchActionLog *log)
{
    if (!isLogViewer())
        return;
    if (log && log->logText.isEmpty())
        loadBatchActionLog(log);
    updateLogHtml(log);
    curBatch = nullptr;
    if (log && log == curBatchLog)
        return;
    curBatchLog = log;
    showLog();
}

void BatchEditForm::updateLogHtml(BatchActionLog *log)
{
    if (!log || !log->htmlText.isEmpty() || log->getCtlName() != nameVal->text())
        return;
    for (const Batch *b : std::as_const(batchCtl->batches)) {
        const BatchActionLog *run = b && b->action ? b->action->log : nullptr;
        if (!run || run->file != log->file || run->htmlText.isEmpty() || run->logText != log->logText)
            continue;
        log->htmlText = run->htmlText;
        log->styleSheet = run->styleSheet;
        if (!run->tmpHtmlFile.isEmpty()) {
            log->tmpHtmlFile = run->tmpHtmlFile + QStringLiteral(".html");
            QFile::remove(log->tmpHtmlFile);
            QFile::copy(run->tmpHtmlFile, log->tmpHtmlFile);
        }
        return;
    }
}

void BatchEditForm::slotBatchSelected(int row)
{
    if (BatchMenu *menu = batchMenu()) {
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }
    if (row < 0 || row >= batchStack->count() || row >= batchList->count())
        return;
    batchStack->setCurrentIndex(row);
    auto *editor = static_cast<BatchWidget *>(batchStack->widget(row));
    curBatch = editor->batch;
    for (Batch *b : std::as_const(batchCtl->batches)) {
        if (b && b->id == editor->batchId)
            curBatch = b;
    }
    curBatchLog = curBatch && curBatch->action ? curBatch->action->log : nullptr;
    showLog();
}

void BatchEditForm::slotLoadLogs()
{
    if (!loadLogCk->isChecked())
        return;
    for (Batch *b : std::as_const(batchCtl->batches)) {
        BatchActionLog *log = b && b->action ? b->action->log : nullptr;
        if (!log || log->file.isEmpty() || !log->logText.isEmpty())
            continue;
        if (loadBatchActionLog(log) && !log->logText.isEmpty() && b == curBatch)
            slotBatchSelected(batchList->currentRow());
    }
}
