/*
 * Draws the rows of one site's list onto a QPrinter page by page, and carries a run from opening
 * the output to its closing message. The settings must be made first, because startPrint turns
 * them into column positions and draws the first header at once. doPrint then measures a row,
 * starts a new page if needed and draws at currentY, the vertical position that the drawing steps
 * share and push down. These steps return at once while the painter is inactive, so rows sent
 * after a cancel do nothing. endPrint, reached from the driver or from the Cancel button, closes a
 * run once.
 */
#include "qc/gui/QcListPainter.h"

#include "util/OutputFile.h"
#include "util/ProgramVersion.h"
#include "util/gui/PrintedFile.h"
#include "widgets/MesgForm.h"
#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPixmap>
#include <QTreeWidgetItem>

// Screen resolution keeps the fixed distances used below, such as the 50 unit margins, near their
// size on screen. Qt::TextDontClip matters because cells are drawn into rectangles one line high:
// wrapped text runs on below them, and the returned bounding rectangle gives its real height.
QcListPainter::QcListPainter(const Texts &t, QObject *parent)
    : QObject(parent)
    , printer(QPrinter::ScreenResolution)
    , textFlags(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces)
    , patientHeader(t.patientHeader)
    , visitPlateHeader(t.visitPlateHeader)
    , lastHeader(t.lastHeader)
    , texts(t)
{ }

QcListPainter::~QcListPainter()
{
    // The painter is declared before the printer, so the printer would be destroyed first; an
    // abandoned run has to stop painting here, while its device still exists.
    if (painter.isActive())
        painter.end();
    // The progress window has no parent to delete it. The pointer is null when endPrint has
    // already disposed of the window.
    delete progress;
}

void QcListPainter::setOptions(bool l, bool s)
{
    landscape = l;
    lineSeparated = s;
}

void QcListPainter::setPrintIcon(bool on, int size)
{
    printIcon = on;
    iconWidth = on ? size : 0;
}

// Without toPdf the file name is left alone, so one set earlier still sends the run to that file.
// The 16 is both the width and the height of the picture's cell.
void QcListPainter::configure(bool toPdf, const QString &pdfFile, const QString &title, bool icon, bool separated,
    bool inLandscape, long long maxPatientId, int visitPlateWidth)
{
    if (toPdf)
        setPdfFileName(pdfFile);
    setOptions(inLandscape, separated);
    setPrintIcon(icon, 16);
    setMaxPatientId(maxPatientId);
    setVisitPlateWidth(visitPlateWidth);
    setTitle(title);
}

// doPrint processes events after a row, so the site item must stay alive until the loop ends.
// After a cancel the loop still runs through, with doPrint returning at once.
void QcListPainter::printShownRows(QTreeWidgetItem *site, int patientColumn, int visitPlateColumn, int textColumn,
    const std::function<QString(const QString &)> &textOf)
{
    for (int i = 0; i < site->childCount(); ++i) {
        QTreeWidgetItem *item = site->child(i);
        if (item->isHidden())
            continue;
        const QPixmap picture
            = printIcon ? item->icon(patientColumn).pixmap(QSize(24, 16), QIcon::Normal, QIcon::Off) : QPixmap();
        doPrint(picture, item->text(patientColumn), item->text(visitPlateColumn), textOf(item->text(textColumn)));
    }
}

void QcListPainter::setMaxPatientId(long long id)
{
    maxPatientId = id;
}

void QcListPainter::setVisitPlateWidth(int width)
{
    visitPlateWidth = width;
}

void QcListPainter::setTitle(const QString &t)
{
    title = t;
}

void QcListPainter::setHeader(const QString &p, const QString &v, const QString &l)
{
    patientHeader = p;
    visitPlateHeader = v;
    lastHeader = l;
}

// The name alone selects the output: an empty one means the printer and its dialog.
void QcListPainter::setPdfFileName(const QString &name)
{
    pdfFileName = name;
    pdfOutput = !name.isEmpty();
}

// The output is settled before any run state changes, so after a cancelled print dialog endPrint
// finds nothing started and returns.
bool QcListPainter::startPrint(int rows)
{
    printer.setFullPage(true);
    if (pdfOutput) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFileName);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setCreator(programCreatorText());
    } else {
        printer.setDocName(texts.printTitle);
        if (!WidgetServices::instance().execPrintDialog(&printer, nullptr, texts.printTitle))
            return false;
    }
    rowsDrawn = 0;
    expectedRows = rows;
    pageCount = 0;
    delete progress;
    progress = new QProgressDialog();
    progress->setAttribute(Qt::WA_QuitOnClose, false);
    progress->setCancelButtonText(texts.cancel);
    connect(progress.data(), &QProgressDialog::canceled, this, &QcListPainter::slotPrintAborted);
    if (pdfOutput) {
        progress->setWindowTitle(texts.pdfTitle);
        progress->setLabelText(texts.saving);
    } else {
        progress->setWindowTitle(texts.printTitle);
    }
    progress->setMinimumSize(350, 150);
    // A list expected to be done within a second shows no progress window.
    progress->setMinimumDuration(1000);
    progress->setRange(0, rows);
    progress->setValue(0);

    started = true;
    ended = false;
    aborted = false;
    written = false;
    // A file printed to takes its name once it holds the whole list.
    printedFile = std::make_unique<PrintedFile>(printer);
    opened = printedFile->isReady() && painter.begin(&printer);
    if (!opened) {
        // An output that cannot be opened ends the run with a message rather
        // than looking as if the list had been printed.
        ended = true;
        delete progress;
        showFailure();
        return false;
    }
    // The painter must be open by now, since the columns are measured with its font, and the title
    // and header are placed by the results.
    setupPosition();
    if (!title.isEmpty())
        drawTitle();
    drawHeader();
    return true;
}

// Lays the columns out from left to right. With rightEdge 750, iconWidth 16, patientWidth 56 and
// visitPlateWidth 100, patientX is 66, visitPlateX 122, lastX 228 and lastWidth 522, so the last
// column ends at 228 + 522 = 750, exactly the right edge.
void QcListPainter::setupPosition()
{
    if (!painter.isActive())
        return;
    // The font comes first, because every text width below is measured with it.
    getFontSize();
    leftMargin = topMargin = 50;
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    rightEdge = paper.width() - 50;
    bottomEdge = paper.height() - 50;
    if (!printer.fullPage()) {
        rightEdge -= 50;
        bottomEdge -= 50;
    }
    const QFontMetrics fm = painter.fontMetrics();
    const QRect idRect = fm.boundingRect(QString::number(maxPatientId));
    const int idWidth = idRect.width();
    const int headerWidth = fm.boundingRect(patientHeader).width();

    iconX = leftMargin;
    if (!printIcon)
        iconWidth = 0;
    patientX = leftMargin + iconWidth;
    patientWidth = qMax(idWidth, headerWidth) + 6;
    visitPlateX = patientX + patientWidth;
    // At least as wide as its header, at most a third of rightEdge: a wanted 400 with rightEdge
    // 750 becomes 250. The result replaces the wanted width in the field.
    visitPlateWidth = qMin(qMax(fm.boundingRect(visitPlateHeader).width(), visitPlateWidth), rightEdge / 3);
    lastX = visitPlateX + visitPlateWidth + 6;
    lastWidth = rightEdge - 6 - leftMargin - iconWidth - patientWidth - visitPlateWidth;
    lineHeight = qMax(idRect.height(), iconWidth);
    currentY = topMargin;
}

// Steps the point size until "VX" measures at most 12 units. A font measuring 9 or less first
// grows, though not beyond 10 points; then the size falls while it is above 12 points or still
// measures above 12 units. Each step sets the font on the painter, because the height is read back
// from there.
void QcListPainter::getFontSize()
{
    QFont font = painter.font();
    auto height = [this] { return painter.fontMetrics().boundingRect(QStringLiteral("VX")).height(); };
    // Qt reports a point size of -1 for a font sized in pixels; the search then starts at 10.
    int size = font.pointSize() > 0 ? font.pointSize() : 10;
    font.setPointSize(size);
    painter.setFont(font);
    while (height() <= 9 && size < 10) {
        font.setPointSize(++size);
        painter.setFont(font);
    }
    // A font that never measures 12 units or less stops at one point.
    while ((height() > 12 || size > 12) && size > 1) {
        font.setPointSize(--size);
        painter.setFont(font);
    }
}

void QcListPainter::drawTitle()
{
    if (!painter.isActive())
        return;
    const QFont saved = painter.font();
    QFont bold = saved;
    bold.setBold(true);
    painter.setFont(bold);
    QRect drawn;
    painter.drawText(QRect(leftMargin, topMargin, rightEdge - leftMargin, lineHeight),
        Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces, title, &drawn);
    painter.setFont(saved);
    // Leaves one empty line under the title: with lineHeight 16 and a title no taller, currentY
    // goes from 50 to 82.
    currentY += qMax(lineHeight, drawn.height()) + lineHeight;
    rowHeight = 0;
}

void QcListPainter::drawHeader()
{
    if (!painter.isActive())
        return;
    QRect drawn;
    // The patient heading starts at the left margin and also covers the picture column, which has
    // no heading of its own.
    painter.drawText(
        QRect(leftMargin, currentY, iconWidth + patientWidth, lineHeight), textFlags, patientHeader, &drawn);
    int tallest = drawn.height();
    painter.drawText(QRect(visitPlateX, currentY, visitPlateWidth, lineHeight), textFlags, visitPlateHeader, &drawn);
    tallest = qMax(tallest, drawn.height());
    painter.drawText(QRect(lastX, currentY, lastWidth, lineHeight), textFlags, lastHeader, &drawn);
    tallest = qMax(tallest, drawn.height());
    currentY += tallest;
    rowHeight = 0;
    drawLine(false);
}

void QcListPainter::drawLine(bool separator)
{
    if (!painter.isActive())
        return;
    if (!separator) {
        painter.drawLine(leftMargin, currentY, rightEdge, currentY);
    } else if (lineSeparated) {
        const QPen saved = painter.pen();
        painter.setPen(QColor(Qt::gray));
        painter.drawLine(leftMargin, currentY, rightEdge, currentY);
        painter.setPen(saved);
    }
    // The gap is added even when no line is drawn, so rows are spaced alike with and without
    // separators.
    currentY += 3;
}

void QcListPainter::drawStatusIcon(const QPixmap &picture)
{
    if (!painter.isActive() || !printIcon || picture.isNull())
        return;
    const QRect cell(leftMargin, currentY, iconWidth, iconWidth);
    painter.save();
    painter.setClipRect(cell);
    painter.drawPixmap(cell, picture);
    painter.restore();
    // Keeps the row at least as high as its picture, or the next row would be drawn over it.
    rowHeight = qMax(rowHeight, iconWidth);
}

// Measures the wrapped texts before drawing, so that the page break falls before the row and not
// inside it. With bottomEdge 1000 and currentY 980, a height of 20 still fits, while 30 moves the
// row to the next page.
void QcListPainter::doPrint(
    const QPixmap &statusIcon, const QString &patient, const QString &visitPlate, const QString &text)
{
    if (!painter.isActive())
        return;
    const QFontMetrics fm = painter.fontMetrics();
    const int needed = qMax(
        fm.boundingRect(QRect(visitPlateX, currentY, visitPlateWidth, lineHeight), textFlags, visitPlate).height(),
        fm.boundingRect(QRect(lastX, currentY, lastWidth, lineHeight), textFlags, text).height());
    if (currentY + needed > bottomEdge)
        nextPage();

    drawStatusIcon(statusIcon);
    QRect drawn;
    painter.drawText(QRect(patientX, currentY, patientWidth, lineHeight), textFlags, patient, &drawn);
    rowHeight = qMax(rowHeight, drawn.height());
    painter.drawText(QRect(visitPlateX, currentY, visitPlateWidth, lineHeight), textFlags, visitPlate, &drawn);
    rowHeight = qMax(rowHeight, drawn.height());
    painter.drawText(QRect(lastX, currentY, lastWidth, lineHeight), textFlags, text, &drawn);
    rowHeight = qMax(rowHeight, drawn.height());
    currentY += rowHeight;
    rowHeight = 0;
    drawLine(true);

    if (progress) {
        // The value is set before the count goes up, so five rows show 0 to 4. The maximum is left
        // to endPrint, because a progress dialog that reaches it resets and hides itself.
        progress->setValue(rowsDrawn);
        ++rowsDrawn;
        // Lets a click on Cancel arrive. It can end the whole run inside this call, so nothing
        // after it may rely on an open painter or a progress window.
        QCoreApplication::processEvents();
    }
}

// Completes a page, which is why the page count goes up here and nowhere else. The footer lies
// below bottomEdge, in the strip that rows leave free.
void QcListPainter::drawFooter(bool last)
{
    if (!painter.isActive())
        return;
    const QRect footer(leftMargin, bottomEdge + 3, rightEdge - leftMargin, lineHeight);
    ++pageCount;
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QString::number(pageCount));
    QRect dateRect;
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat), &dateRect);
    if (last) {
        // The date's measured extent gives the start of the room in which the end-of-list text is
        // centred.
        const int x = dateRect.right() + 1;
        painter.drawText(QRect(x, footer.top(), rightEdge - leftMargin - x, lineHeight), Qt::AlignCenter,
            texts.endOfList.arg(siteNumber));
    }
}

void QcListPainter::nextPage()
{
    if (!painter.isActive())
        return;
    // The footer belongs to the page being left, so it has to be drawn before newPage.
    drawFooter(false);
    printer.newPage();
    currentY = topMargin;
    drawHeader();
}

void QcListPainter::endPrint()
{
    if (!started || ended)
        return;
    // Set before anything else, because closing the progress window emits canceled, which leads
    // back here through slotPrintAborted; the second call must return at once.
    ended = true;
    const bool wasOpen = painter.isActive();
    // Needs the painter still open, and counts the last page for the message below.
    drawFooter(true);
    if (wasOpen) {
        written = painter.end();
        // A list saved or mailed is the whole list or nothing: a cancelled
        // one leaves the old file as it was, and no file to send.
        if (aborted && pdfOutput) {
            printedFile->finish(false);
            written = false;
        } else {
            // finish stands on the left so that it runs even when painter.end has failed.
            written = printedFile->finish(written) && written;
        }
    }
    if (progress) {
        progress->setValue(progress->maximum());
        progress->close();
        progress->deleteLater();
        progress = nullptr;
    }
    // A cancelled PDF ends without a message, while a cancelled printer run goes on to report its
    // pages.
    if (!wasOpen || (aborted && pdfOutput))
        return;
    if (!written) {
        showFailure();
        return;
    }
    if (pdfOutput)
        return;
    MesgForm mesg(nullptr);
    mesg.setWindowTitle(texts.printTitle);
    mesg.setMesg(texts.pagesPrinted.arg(pageCount), true);
    mesg.setMinimumSize(mesg.sizeHint());
    mesg.exec();
}

void QcListPainter::slotPrintAborted()
{
    // The progress window's closing also arrives here after a normal end, which must not count as
    // a cancel.
    if (started && !ended)
        aborted = true;
    endPrint();
}

void QcListPainter::showFailure()
{
    MesgForm mesg(nullptr);
    mesg.setWindowTitle(pdfOutput ? texts.pdfTitle : texts.printTitle);
    mesg.setIcon(QMessageBox::Critical);
    QString text = texts.printFailed;
    // Also covers printing to a file from the print dialog. The name is escaped because the
    // message carries markup.
    if (printedFile && printedFile->isFile())
        text = OutputFile::withCause(texts.pdfFailed + QStringLiteral("<br>") + printedFile->fileName().toHtmlEscaped(),
            printedFile->errorString());
    mesg.setMesg(text, true);
    mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
    mesg.exec();
}

// Draws one cell of a row built step by step: it only raises rowHeight and leaves currentY, so the
// next cell starts at the same height.
void QcListPainter::drawPatientId(const QString &text)
{
    if (!painter.isActive())
        return;
    QRect drawn;
    painter.drawText(QRect(patientX, currentY, patientWidth, lineHeight), textFlags, text, &drawn);
    rowHeight = qMax(rowHeight, drawn.height());
}

void QcListPainter::drawVisitPlate(const QString &text)
{
    if (!painter.isActive())
        return;
    QRect drawn;
    painter.drawText(QRect(visitPlateX, currentY, visitPlateWidth, lineHeight), textFlags, text, &drawn);
    rowHeight = qMax(rowHeight, drawn.height());
}

// Must be the last cell of such a row, since it moves currentY below the tallest cell and clears
// rowHeight.
void QcListPainter::drawLastCell(const QString &text)
{
    if (!painter.isActive())
        return;
    QRect drawn;
    painter.drawText(QRect(lastX, currentY, lastWidth, lineHeight), textFlags, text, &drawn);
    currentY += qMax(rowHeight, drawn.height());
    rowHeight = 0;
}

void QcListPainter::drawEndOfList()
{
    if (!painter.isActive())
        return;
    painter.drawText(QRect(leftMargin, currentY, rightEdge, lineHeight), textFlags, texts.endOfList.arg(siteNumber));
}
