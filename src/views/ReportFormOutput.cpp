// What the Reports tab does with a report's output: save it as text, HTML or
// PDF, print it, mail it as a PDF, choose the text output's font and zoom the
// HTML view.

#include "views/ReportForm.h"

#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "output/gui/MailPdf.h"
#include "util/OutputFile.h"
#include "util/ProgramVersion.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/FontForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>

#include <cmath>

namespace {

// Text output prints at no more than 9 points.
QFont cappedFont(QFont font)
{
    // A 10 or 12 point font becomes 9, while 9 and 8 stay as they are. A font sized in pixels
    // reports -1 here and passes unchanged.
    if (font.pointSize() >= 10)
        font.setPointSize(9);
    return font;
}

} // namespace

void ReportForm::writeError(const QString &title, const QString &fileName, const QString &cause)
{
    MesgForm box(this);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    // The message is shown as HTML, so the file name is escaped; a "&" or an angle bracket in it
    // would otherwise be read as markup.
    box.setMesg(OutputFile::withCause(tr("Unable to write to file:<br>") + fileName.toHtmlEscaped(), cause), true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

// The text comes from a callback, so nothing is rendered when the user cancels the dialog or the
// file cannot be opened.
void ReportForm::saveAs(const QString &title, const QString &filter, const std::function<QString()> &text)
{
    const QString name = getSaveFileName(this, title, QString(), filter);
    if (name.isEmpty())
        return;
    OutputFile file(name);
    if (!file.open()) {
        writeError(title, name, file.errorString());
        return;
    }
    QTextStream out(file.device());
    out.setEncoding(QStringConverter::Utf8);
    out << text();
    // The stream buffers what it is given, so it has to be flushed before commit() or the end of
    // the text could miss the file.
    out.flush();
    if (!file.commit())
        writeError(title, name, file.errorString());
}

void ReportForm::slotSaveAsText()
{
    saveAs(tr("Ostrella") + tr(" - Save As Text"), tr("Text File (*.txt);;All Files (*)"),
        [this] { return is_html_rpt ? webView->toPlainText() : textView->document()->toPlainText(); });
}

void ReportForm::slotSaveAsHTML()
{
    saveAs(tr("Ostrella") + tr(" - Save As HTML"), tr("HTML File (*.htm *.html);;All Files (*)"), [this] {
        if (is_html_rpt)
            return webView->toHtml();
        QString html = textView->document()->toHtml();
        // The match is on the exact text, so only empty paragraphs with precisely this style are
        // shortened; one with another margin or indent stays as Qt wrote it.
        html.replace(QStringLiteral("<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; "
                                    "margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\"></p>"),
            QStringLiteral("<p></p>"));
        return html;
    });
}

void ReportForm::slotSaveAsPDF()
{
    const QString title = tr("Ostrella") + tr(" - Save As PDF");
    const QString name = getSaveFileName(this, title, QString(), tr("PDF File (*.pdf)"));
    if (name.isEmpty())
        return;
    QString error;
    // The target is tested before any printing starts, and a refusal ends here without calling
    // doPdf().
    if (!isFileWritable(name, error, true)) {
        MesgForm box(this);
        box.setWindowTitle(title);
        box.setIcon(QMessageBox::Critical);
        box.setMesg(error + QStringLiteral("<br>") + name.toHtmlEscaped(), true);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        return;
    }
    QString cause;
    if (!doPdf(name, &cause))
        writeError(title, name, cause);
}

bool ReportForm::doPdf(const QString &fileName, QString *cause)
{
    // The margins in doPrint() are fixed counts of device pixels, so they rely on screen
    // resolution; at 1200 dpi a 40 pixel margin would shrink to under a millimetre.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    bool a4 = false;
    // The paper follows the default printer: A4 when that is its size, Letter for any other size
    // and also when there is no default printer to ask.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter probe;
        a4 = probe.pageLayout().pageSize().id() == QPageSize::A4;
    }
    printer.setPageSize(QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setCreator(programCreatorText());
    // doPrint() measures its margins from the corner of the paper, so text output needs the full
    // page; HTML output keeps the printer's page margins.
    printer.setFullPage(!is_html_rpt);
    return printWhole(printer, cause);
}

bool ReportForm::printWhole(QPrinter &printer, QString *cause, QString *fileName)
{
    // A file that cannot be made is never handed to the printer, which
    // would fail without a word; a file printed to counts once whole.
    PrintedFile file(printer);
    // The name is handed out before printing, so a caller such as slotPrint() can still name the
    // file when the job fails.
    if (fileName)
        *fileName = file.fileName();
    if (file.isReady()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit RunLongJob(true);
        // Pending events run once here because the printing below then holds the GUI thread until
        // it is done.
        QCoreApplication::processEvents();
        printOutput(&printer);
        emit RunLongJob(false);
        QApplication::restoreOverrideCursor();
    }
    // finish() is asked even when the file was never ready, so both kinds of failure reach the
    // caller through the same false result and cause.
    if (file.finish())
        return true;
    if (cause)
        *cause = file.errorString();
    return false;
}

void ReportForm::printOutput(QPrinter *printer)
{
    if (is_html_rpt) {
        webView->document()->print(printer);
        return;
    }
    if (is_form_feed && npCk->isChecked()) {
        doPrint(printer);
        return;
    }
    // This is the view's own document, not a copy, so its font and text option are saved first and
    // put back after printing; otherwise the view would keep the print settings.
    QTextDocument *doc = textView->document();
    const QFont font = doc->defaultFont();
    const QTextOption option = doc->defaultTextOption();
    doc->setDefaultFont(cappedFont(font));
    QTextOption wrapped = option;
    // A line too wide for the paper breaks at any character, so long runs without blanks, such as
    // rulings, continue on the next line.
    wrapped.setWrapMode(QTextOption::WrapAnywhere);
    doc->setDefaultTextOption(wrapped);
    doc->print(printer);
    doc->setDefaultFont(font);
    doc->setDefaultTextOption(option);
}

void ReportForm::slotPrint()
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(!is_html_rpt);
    if (!execPrintDialog(&printer, this, tr("Ostrella - Print")))
        return;
    QString file;
    QString cause;
    if (!printWhole(printer, &cause, &file))
        writeError(tr("Ostrella - Print"), file, cause);
}

void ReportForm::doPrint(QPrinter *printer)
{
    const QFont font = cappedFont(textView->font());
    QPainter painter;
    if (!painter.begin(printer))
        return;
    painter.setFont(font);
    // The line height is measured after the font is set on the printer's painter, since the same
    // font can have other metrics on screen. The rectangle only has to be large enough for one
    // letter.
    const int h = painter.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, QStringLiteral("P")).height();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    const int right = paper.right() - paper.left() - 50;
    // With paper 1100 pixels high, bottom is 1099 - 39 = 1060. Lines of 15 pixels then start at
    // 40, 55 and so on up to 1045, which makes 68 lines to a page.
    const int bottom = paper.bottom() - paper.top() - 39;
    int y = 40;
    int number = 0;
    for (QTextBlock block = textView->document()->begin(); block.isValid(); block = block.next(), ++number) {
        // The first two lines are the run's header.
        if (number < 2)
            continue;
        const QString text = block.text();
        // A line holding a form feed only breaks the page; other text on that line is not printed.
        if (text.contains(QChar(12))) {
            printer->newPage();
            y = 40;
            continue;
        }
        // y is 40 only while nothing has been drawn on the page, so blank lines at its top are
        // dropped. The start value, this test and both resets must keep the same number.
        if (text.isEmpty() && y == 40)
            continue;
        const QRect rect(QPoint(50, y), QPoint(right, y + h - 1));
        QRect used;
        // Text wider than the rectangle wraps and runs on below it, as clipping is off. The height
        // really used comes back in used, so a line that wraps once moves y down by two lines.
        painter.drawText(rect,
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextWordWrap | Qt::TextExpandTabs, text, &used);
        // A blank line still takes its line.
        y += std::max(used.height(), h);
        if (y + h > bottom) {
            printer->newPage();
            y = 40;
        }
    }
    painter.end();
}

void ReportForm::slotEmail()
{
    EmailForm *mail = emailWin();
    if (!study || !mail)
        return;
    mail->setEnableOpt(true, false, false);
    mail->setButtonLabels(tr("Send"), tr("Cancel"));
    if (mail->exec() != 1)
        return;
    // The callback writes the PDF to the path it is given and reports by its result whether that
    // worked. A failure is shown here, with the bare file name and no cause.
    mailPdf(this, mail, QStringLiteral("report.pdf"), [this](const QString &path) {
        if (doPdf(path))
            return true;
        writeError(tr("Ostrella") + tr(" - Email"), QFileInfo(path).fileName());
        return false;
    });
}

void ReportForm::slotSelectFont()
{
    const QFont current = textView->font();
    // The sample mixes Chinese, accented French and a date in the system's locale, so the user can
    // see whether a font covers them.
    const QString preview = QStringLiteral("欢迎使用Vessaro报告") + QStringLiteral("\nWelcome to Vessaro Reports\n")
        + QStringLiteral("Bienvenue à Rapports Vessaro\n\n")
        + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
    fontDialog->setPreviewText(preview, false);
    fontDialog->setDefaultFont(current.family(), current.pointSize());
    if (fontDialog->exec() == 1)
        textView->setFont(fontDialog->getFont());
}

QString ReportForm::getPreferFont() const
{
    const QFont f = textView->font();
    return f.family() + QLatin1Char('|') + QString::number(f.pointSize());
}

void ReportForm::setPreferFont(const QString &text)
{
    // Only text of the form getPreferFont() writes, such as "Courier|10", is taken. Without
    // exactly one "|", or before the font dialog exists, the view keeps its font.
    if (!fontDialog || text.count(QLatin1Char('|')) != 1)
        return;
    const QString family = text.section(QLatin1Char('|'), 0, 0);
    const int size = text.section(QLatin1Char('|'), 1).toInt();
    fontDialog->setDefaultFont(family, size);
    textView->setFont(fontDialog->getFont());
}

// ---- zoom of the HTML view ----------------------------------------------------

void ReportForm::applyZoom()
{
    QFont f = webView->font();
    // The size is worked out from webBaseSize and not from the view's present font, so repeated
    // steps do not compound: a base of 10 at zoom 1.5 gives 15. The floor of 1 keeps the size
    // positive, as Qt requires.
    f.setPointSizeF(std::max(1.0, webBaseSize * webZoom));
    webView->setFont(f);
    updateZoomButtons();
}

void ReportForm::updateZoomButtons()
{
    if (zoomInButton)
        zoomInButton->setEnabled(webZoom < 2.0);
    // The exact comparison works because the zoom steps round to tenths, so coming back to one
    // gives 10.0 / 10.0.
    if (zoomActualButton)
        zoomActualButton->setEnabled(webZoom != 1.0);
    if (zoomOutButton)
        zoomOutButton->setEnabled(webZoom > 0.5);
}

// Steps of a tenth are kept to one decimal so that ten steps make exactly
// one whole.
void ReportForm::slotZoomIn()
{
    // From 1.9 a step gives 2.0, and a further call leaves it there. The view is refreshed either
    // way.
    if (webZoom < 2.0)
        webZoom = std::round((webZoom + 0.1) * 10.0) / 10.0;
    applyZoom();
}

void ReportForm::slotZoomOut()
{
    if (webZoom > 0.5)
        webZoom = std::round((webZoom - 0.1) * 10.0) / 10.0;
    applyZoom();
}

void ReportForm::slotZoomActual()
{
    if (webZoom != 1.0)
        webZoom = 1.0;
    applyZoom();
}
