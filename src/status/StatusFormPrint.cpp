// The Status tab's File menu: the face shown printed, saved as a PDF file or
// mailed as a PDF. The database status view prints as a paged report, the
// dashboard as one page of pictures of its summary, charts and problems.

#include "status/StatusForm.h"

#include "app/core/AppInfo.h"
#include "model/Study.h"
#include "net/DB.h"
#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "status/StatusModel.h"
#include "status/StatusPrint.h"
#include "status/StatusPrintForm.h"
#include "status/StatusWidget.h"
#include "tasks/EdcTask.h"
#include "util/ExternalPrograms.h"
#include "util/ProgramVersion.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "widgets/MesgForm.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>

// Produces the printed, saved or mailed form of the Status tab. doPrint chooses by has_mgr_perm
// between the paged report and doPrintDash, which draws pictures of the dashboard frames on one
// page. Printing and saving pass an empty file name, so the user is asked for one when saving;
// slotEmail passes the path it is given, and the PDF goes there. The result tells the caller
// whether output was produced, and a cancelled dialog counts as not produced.
bool StatusForm::doPrint(bool pdf, const QString &fileName)
{
    if (!has_mgr_perm)
        return doPrintDash(pdf, fileName);
    if (!study)
        return false;
    const QString defaultTitle = study->getName() + tr(" - Database Status");

    StatusPrint report;
    StatusPrintForm options(this);
    if (pdf) {
        options.setMode(PdfMode);
        options.setPdfFileName(fileName);
    } else {
        options.setMode(PrintMode);
    }
    options.setDefaultTitle(defaultTitle);
    if (options.exec() != QDialog::Accepted)
        return false;
    // A preset name is the mail's attachment in its private folder: the
    // report goes there whatever the field was changed to, so nothing is
    // left outside that folder and the mail sends what was written.
    if (pdf)
        report.setPdfFileName(fileName.isEmpty() ? options.getPdfFileName() : fileName);
    report.setTitle(options.getTitleName());
    report.setLastUpdate(tr("Last update: ") + lastUpdate);
    report.levelHeaders = statusWidget->getLevelHeaders();
    if (!report.startPrint())
        return false;
    // isHidden() is true only for a frame that was hidden explicitly. A frame that is out of sight
    // just because its parent is not showing still gets printed.
    if (!routerFm->isHidden())
        report.drawRouterCnt(routerCount);
    if (!faxFm->isHidden())
        report.drawFaxCnt(newRecordCount, pagesInUse);

    report.drawCriteria(printCriteria());

    report.drawTable(statusWidget->dataTable, statusWidget->qcTable, statusWidget->rsnTable);
    report.drawGraph(statusWidget->dataGraph, statusWidget->qcGraph, statusWidget->rsnGraph);
    statusWidget->resizeUserTableColumns();
    // Starts the user table on a page of its own, after its columns have been sized.
    report.nextPage();
    report.drawUserTable(statusWidget->userTable);
    report.endPrint();
    // A PDF that could not be written is reported as not produced.
    return !pdf || report.outputWritten();
}

// Puts the criteria in force on one line. A site selection is printed instead of the patients, and
// "*" is written as "all": with only visit 1 chosen, the line reads "Specifications: Patients=all,
// Assessments=1, Plates=all".
QString StatusForm::printCriteria() const
{
    QString spec = tr("Specifications: ");
    const QString all = tr("all");
    if (siteSpec == QLatin1String("*")) {
        // Patient criteria in force print as the field shows them.
        const QString pids = use_criteria_pids ? pidVal->text() : pidSpec;
        spec += tr("Patients=") + (pids == QLatin1String("*") ? all : pids);
    } else {
        spec += tr("Sites=") + siteSpec;
    }
    spec += tr(", Assessments=") + (visitSpec == QLatin1String("*") ? all : visitSpec);
    spec += tr(", Plates=") + (plateSpec == QLatin1String("*") ? all : plateSpec);
    return toPrint(spec);
}

// Takes pictures of three frames and lays them out on a Letter page. The form is altered for the
// pictures, so its buttons must be shown again before any return that follows.
bool StatusForm::doPrintDash(bool pdf, const QString &fileName)
{
    QString name = fileName;
    QString error;
    if (pdf) {
        if (name.isEmpty())
            name = getSaveFileName(this, tr("Ostrella - Save As PDF"), QString(), tr("PDF File (*.pdf)"));
        // Still empty after the file dialog means the user cancelled.
        if (name.isEmpty())
            return false;
        // Checked before the form is touched, so that a bad path costs only a message.
        if (!isFileWritable(name, error, true)) {
            MesgForm mesg(this);
            mesg.setWindowTitle(tr("Ostrella - Save As PDF"));
            mesg.setIcon(QMessageBox::Critical);
            mesg.setMesg(error + QStringLiteral("<br>") + name.toHtmlEscaped(), true);
            mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
            mesg.setModal(true);
            mesg.exec();
            return false;
        }
    }

    // The pictures show no focus, no selection and no buttons.
    updateBtn->setFocus(Qt::OtherFocusReason);
    sumTable->clearSelection();
    probView->clearSelection();
    // The scroll bar sits at the right of the problem list, and its width is cut from that
    // picture.
    const int barWidth = probView->verticalScrollBar()->isVisible() ? probView->verticalScrollBar()->width() : 0;
    // Remembered so that a button which was already hidden is not shown afterwards.
    const bool siteButton = sidBt2->isVisible();
    if (siteButton)
        sidBt2->hide();
    updateBt2->hide();

    // Returns a null picture for an empty size, which makes the whole print stop after the buttons
    // are restored.
    const auto grab = [](QWidget *from, const QSize &size) {
        if (size.width() <= 0 || size.height() <= 0)
            return QPixmap();
        QPixmap picture(size);
        picture.fill(Qt::white);
        from->render(&picture, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return picture;
    };
    // Covers the summary only down to the end of its table. With a title of 20, labels of 18 and
    // 22 and a table of 200, the height is 20 + 5 + 18 + 200 - 1 = 242.
    const QPixmap summary = grab(sumFm,
        QSize(sumFm->width(),
            sumTitle->height() + 5 + qMin(sidVa2->height(), sidLb2->height()) + sumTable->height() - 1));
    const QPixmap chart = grab(chartFm, chartFm->size());
    QPixmap problems
        = grab(probFm, QSize(probFm->width() - barWidth, qcProbBtnFm->height() + 3 + probView->height() - 1));

    if (siteButton)
        sidBt2->show();
    updateBt2->show();
    if (summary.isNull() || chart.isNull() || problems.isNull())
        return false;

    QPrinter printer(QPrinter::ScreenResolution);
    // Puts the origin at the paper's edge instead of the printable area, so the offsets below
    // include their own margins.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    if (pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
        printer.setCreator(programCreatorText());
    }
    // The file takes its name once it holds the whole page.
    PrintedFile file(printer);
    QPainter painter;
    if (!file.isReady() || !painter.begin(&printer)) {
        showNotWritten(file);
        return false;
    }
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const int W = paper.width();
    const int T = paper.top();
    const int B = paper.bottom();
    const int SH = summary.height();
    // Everything after this is in scaled units, so a length on paper is divided by 0.6. On paper
    // 850 wide, (850 - 120) / 0.6 gives a header 1216 units wide.
    painter.scale(0.6, 0.6);

    QString header;
    if (study) {
        const DB *db = study->getDB();
        // The connection keeps "host:port"; the header names the host.
        QString hostName;
        quint16 port = 0;
        if (db)
            DB::splitServer(db->host, hostName, port);
        header = tr("Study: %1 - %2").arg(study->getNumber()).arg(study->getName()) + QStringLiteral("    ")
            + tr("User: %1@%2").arg(db ? db->userName : QString(), hostName);
    }
    painter.drawText(QRect(60, 38, int((W - 120) / 0.6), 24), Qt::AlignTop | Qt::AlignHCenter, header);
    painter.drawLine(60, 58, int((W - 60) / 0.6), 58);
    painter.drawPixmap(100, 66, summary);
    // The height left for the problem list: with B at 1099 and T at 0, (1099 - 115) / 0.6 gives
    // 1640. A taller picture is squeezed in height only and keeps its width.
    const int maxHeight = int((B - T - 115) / 0.6);
    if (problems.height() > maxHeight && maxHeight > 0)
        problems = problems.scaled(problems.width(), maxHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(summary.width() + 108, 66, problems);
    const int chartWidth = qMin(chart.width(), int((W - 120) / 0.6));
    // The chart picture is cropped, not scaled, to the room under the summary. If the summary
    // leaves none, the charts are left out.
    const int chartHeight = qMin(chart.height(), int((B - T - 115 - SH) / 0.6));
    if (chartWidth > 0 && chartHeight > 0)
        painter.drawPixmap(100, 66 + SH, chart, 0, 0, chartWidth, chartHeight);
    painter.drawText(100, int((B - T - 49) / 0.6), msgLbl->text());
    // The painter must end before finish() is called, because the printer completes its output
    // only then.
    const bool ended = painter.end();
    if (!file.finish(ended)) {
        showNotWritten(file);
        return false;
    }
    return ended;
}

// Shows the failure only when the output was a file; a failed print to paper returns without a
// message here.
void StatusForm::showNotWritten(const PrintedFile &file)
{
    if (!file.isFile())
        return;
    MesgForm mesg(this);
    mesg.setWindowTitle(tr("Ostrella - Save As PDF"));
    mesg.setIcon(QMessageBox::Critical);
    mesg.setMesg(file.failureText(), true);
    mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
    mesg.setModal(true);
    mesg.exec();
}

void StatusForm::slotPrint()
{
    doPrint(false, QString());
}

void StatusForm::slotSaveAsPDF()
{
    doPrint(true, QString());
}

// Mails either this tab or the task set as a PDF, depending on the choice in the mail dialog.
void StatusForm::slotEmail()
{
    EmailForm *mail = emailWin();
    if (!study || !task || !mail)
        return;
    mail->setEnableOpt(printEnabled, false, task->getSelectMode() != 0);
    mail->setButtonLabels(tr("Continue"), tr("Cancel"));
    if (mail->exec() != QDialog::Accepted)
        return;
    const int option = mail->getEmailOpt();
    // Option 1 sends the status and option 3 the task set; any other choice sends nothing.
    if (option != 1 && option != 3)
        return;
    // The function passed in writes the PDF to the given path and returns whether that worked. It
    // holds local variables by reference, so it must not be kept beyond this call.
    mailPdf(this, mail, QStringLiteral("status.pdf"),
        [&](const QString &path) { return option == 3 ? task->doPrintTaskSet(path) : doPrint(true, path); });
}
