/*
 * Paints the status report page by page onto a printer or into a PDF file. startPrint opens the
 * output, fits the font and sets the page limits; the draw methods then work downwards from the
 * shared position curY, and endPrint closes the last page and settles whether the output was
 * written. drawTable must run before drawGraph, because it sets the rectangles and label width the
 * graphs align to and may leave the painter scaled for drawGraph to restore. Only the user table
 * breaks across pages by itself, through nextPage.
 */
#include "status/StatusPrint.h"

#include "app/core/AppInfo.h"
#include "status/StatusGraph.h"
#include "status/StatusModel.h"
#include "util/ProgramVersion.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

QPen rulePen()
{
    return QPen(QBrush(Qt::darkGray, Qt::SolidPattern), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

const QBrush headerFill()
{
    return QBrush(QColor(QStringLiteral("#e0e0e0")), Qt::SolidPattern);
}

// Counting trailing spaces keeps the blank that toPrint appends, so right-aligned numbers stand
// clear of the grid line. labelFlags omits this, as level labels are drawn without toPrint.
constexpr int centredFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextIncludeTrailingSpaces;
constexpr int cellLeftFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces;
constexpr int cellRightFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces;
constexpr int labelFlags = Qt::AlignRight | Qt::AlignVCenter;

// The height of the table's first row; a hidden first row has none, so the
// table's usual row height stands in for it.
int firstRowHeight(const QTableWidget *table)
{
    // A table without rows takes the default height as well.
    const int h = table->rowCount() > 0 ? table->rowHeight(0) : 0;
    return h > 0 ? h : table->verticalHeader()->defaultSectionSize();
}

// A cell that was never given an item yields a null pointer, which reads as empty text.
QString cellText(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::DisplayRole).toString() : QString();
}

} // namespace

StatusPrint::StatusPrint()
    : textFlags(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextWordWrap | Qt::TextIncludeTrailingSpaces)
{ }

// Ends a report abandoned before endPrint. It has to happen here: printer is declared after
// painter and so is destroyed first, which must not occur while the painter is still drawing on
// it.
StatusPrint::~StatusPrint()
{
    if (painter.isActive())
        painter.end();
}

// An empty name switches back to the print dialog.
void StatusPrint::setPdfFileName(const QString &name)
{
    pdfFileName = name;
    isPdf = !name.isEmpty();
}

// Returns false when the dialog is cancelled or the output file cannot be made; nothing has been
// drawn then. The title must be set beforehand, as the first page's title is drawn here.
bool StatusPrint::startPrint()
{
    isScaled = false;
    // Coordinates then count from the edge of the paper, so the margins of 50 are measured from
    // the sheet itself.
    printer.setFullPage(true);
    if (isPdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFileName);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setCreator(programCreatorText());
    } else if (!execPrintDialog(&printer, nullptr, AppInfo::clientName() + tr(" - Print..."))) {
        return false;
    }
    // A file printed to takes its name once it holds the whole report.
    printedFile = std::make_unique<PrintedFile>(printer);
    if (!printedFile->isReady()) {
        showNotWritten();
        return false;
    }
    painter.begin(&printer);
    // Must come before the title, which needs the line height and the right limit.
    setupPosition();
    if (!title.isEmpty())
        drawTitle();
    return true;
}

// Works in report coordinates, where a portrait sheet has its sides swapped. With margins of 50, a
// portrait sheet of 850 by 1100 gives rightX 1050 and bottomY 800, the same as a landscape sheet
// of 1100 by 850.
void StatusPrint::pageLimits()
{
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    if (printer.pageLayout().orientation() == QPageLayout::Portrait) {
        bottomY = paper.width() - leftX;
        rightX = paper.height() - topY;
    } else {
        rightX = paper.width() - leftX;
        bottomY = paper.height() - topY;
    }
    // Without full-page mode the limits move in by one more margin, so a rightX of 1050 becomes
    // 1000.
    if (!printer.fullPage()) {
        rightX -= leftX;
        bottomY -= topY;
    }
}

void StatusPrint::setupPosition()
{
    if (!painter.isActive())
        return;
    // The font is settled first because lineHeight is measured with it below.
    getFontSize();
    leftX = 50;
    topY = 50;
    if (printer.pageLayout().orientation() == QPageLayout::Portrait) {
        // The report is wider than high: it runs up the sheet.
        const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
        // The origin moves to the lower left corner before the turn; the other way round, the
        // shift would follow the turned axes. On a sheet 1100 high, report point (50, 50) lands at
        // (50, 1050), and x runs up the paper.
        painter.translate(0, paper.height());
        painter.rotate(270);
    }
    pageLimits();
    lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("VX")).height();
    curY = topY;
}

// Steps the point size until "VX" has a suitable height. Growth stops at 10 points; shrinking goes
// on while the text is 13 or more high or the size is 12 or more, but ends at 8 points at the
// latest. A font of 14 points therefore comes down to 11 at least.
void StatusPrint::getFontSize()
{
    QFont font = painter.font();
    int p = font.pointSize();
    // A font sized in pixels reports -1 here, so counting starts from 10.
    if (p <= 0)
        p = 10;
    int h = painter.fontMetrics().boundingRect(QStringLiteral("VX")).height();
    const auto apply = [&] {
        font.setPointSize(p);
        painter.setFont(font);
        h = painter.fontMetrics().boundingRect(QStringLiteral("VX")).height();
    };
    while (h <= 9 && p < 10) {
        ++p;
        apply();
    }
    while ((h >= 13 || p >= 12) && p >= 9) {
        --p;
        apply();
    }
}

// A blank line is drawn in white and serves as a spacer; both kinds move curY down by 3.
void StatusPrint::drawLine(bool blank)
{
    const QPen old = painter.pen();
    painter.setPen(blank ? QPen(Qt::white) : rulePen());
    painter.drawLine(leftX, curY, rightX, curY);
    painter.setPen(old);
    curY += 3;
}

// Draws at topY but advances curY, so callers set curY to topY first. The height actually drawn is
// used, as the bold text may be taller than lineHeight.
void StatusPrint::drawTitle()
{
    const QFont old = painter.font();
    QFont bold = old;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    QRect drawn;
    painter.drawText(QRect(leftX, topY, rightX - leftX, lineHeight),
        Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces, toPrint(title), &drawn);
    painter.setFont(old);
    curY += drawn.height();
    drawLine(true);
    drawLine(false);
}

// The box is one line high, but the flags wrap the text and let it run on below. With a line
// height of 16, text wrapped to 45 moves curY by 45, and empty text still moves it by 16.
void StatusPrint::drawParagraph(const QString &text)
{
    QRect drawn;
    painter.drawText(QRect(leftX, curY, rightX, lineHeight), textFlags, text, &drawn);
    curY += qMax(lineHeight, drawn.height());
}

void StatusPrint::drawRouterCnt(int pages)
{
    drawParagraph(
        tr("%1 pages awaiting review in the unidentified fax router (includes pages for all studies) ").arg(pages));
    drawLine(true);
}

// The two counts are separate and are added for the first number: 7 not in use and 2 in use print
// as 9 pages including 2.
void StatusPrint::drawFaxCnt(int notInUse, int inUse)
{
    drawParagraph(tr("%1 pages awaiting review in the study new fax queue (includes %2 pages in use) ")
                      .arg(notInUse + inUse)
                      .arg(inUse));
    drawLine(true);
    drawLine(false);
}

void StatusPrint::drawCriteria(const QString &text)
{
    drawParagraph(text);
    drawLine(true);
    drawLine(false);
}

void StatusPrint::drawCell(const QRect &cell, int flags, const QString &text)
{
    painter.fillRect(cell, headerFill());
    if (!text.isEmpty())
        painter.drawText(cell, flags, text);
}

// Draws the three tables side by side with one shared row height and column width. Level labels
// come from levelHeaders, while values come from the visible table rows, so the rows line up only
// if each table shows one row per header, in the same order, followed by its total.
void StatusPrint::drawTable(QTableWidget *data, QTableWidget *qc, QTableWidget *rsn)
{
    if (!data || !qc || !rsn)
        return;
    const int n = int(levelHeaders.size());
    const int dc = data->columnCount();
    const int qcc = qc->columnCount();
    const int rc = rsn->columnCount();
    const QFontMetrics fm = painter.fontMetrics();
    const int numberWidth = fm.boundingRect(QStringLiteral("99999999")).width();
    int widest = 0;
    for (const QString &h : levelHeaders)
        widest = qMax(widest, fm.boundingRect(h).width());
    labelWidth = 4 + widest;
    const int cellHeight = qMin(firstRowHeight(data), 16);
    // The first data column sets the width for all three tables, capped at the room eight digits
    // need.
    const int cellWidth = qMin(dc > 0 ? data->columnWidth(0) : numberWidth, numberWidth);

    // Tables wider than the page are drawn smaller, graphs with them.
    const int available = rightX - 50;
    const int columns = (dc + qcc + rc) * cellWidth;
    // With 900 for the columns, a label width of 134 and 1000 available, 1056 is too wide: total
    // is 1046, the scale about 0.956, shift 4 and t 3, so the origin moves by (3, 6). The second
    // condition keeps the divisor above zero.
    if (columns + labelWidth + 22 > available && columns + labelWidth + 12 > 0) {
        const int total = columns + labelWidth + 12;
        const int shift = (total - available) / 10;
        const float s = float(available) / float(total);
        // This save is undone by the restore at the end of drawGraph, which isScaled triggers.
        painter.save();
        const int t = int(float(shift) * s);
        painter.translate(t, 2 * t);
        painter.scale(s, s);
        isScaled = true;
    }

    const int y0 = curY;
    painter.drawText(QRect(leftX + labelWidth, y0, 120, lineHeight), textFlags, toPrint(tr("Data Records")));
    const int y1 = y0 + lineHeight + 3;
    curY = y1;
    // Only this rectangle includes the label column; drawGraph takes it off again. The n + 2 rows
    // are the header, the levels and the total.
    dataRect = QRect(leftX, y1, labelWidth + dc * cellWidth, (n + 2) * cellHeight);
    drawCell(QRect(leftX, y1, labelWidth, cellHeight), centredFlags, toPrint(tr("Level")));
    for (int i = 0; i <= n; ++i) {
        const QRect cell(leftX, y1 + (i + 1) * cellHeight, labelWidth, cellHeight);
        if (i < n)
            drawCell(cell, labelFlags, levelHeaders.at(i));
        else
            drawCell(cell, centredFlags, toPrint(tr("Total")));
    }
    drawHeader(leftX + labelWidth, y1, data, cellHeight, cellWidth);
    // Lines outnumber what they enclose by one: eight levels make 10 rows and 11 horizontal lines,
    // and the label column with dc number columns needs dc + 2 vertical ones.
    drawGrid(leftX, y1, n + 3, cellHeight, dc + 2, cellWidth, true);
    drawValues(leftX + labelWidth, y1 + cellHeight, data, cellHeight, cellWidth);

    const int qx = leftX + labelWidth + dc * cellWidth + 3;
    painter.drawText(QRect(qx, y0, 80, lineHeight), textFlags, toPrint(tr("Queries")));
    qcRect = QRect(qx, y1, qcc * cellWidth, dataRect.height());
    drawHeader(qx, y1, qc, cellHeight, cellWidth);
    drawGrid(qx, y1, n + 3, cellHeight, qcc + 1, cellWidth, false);
    drawValues(qx, y1 + cellHeight, qc, cellHeight, cellWidth);

    const int rx = qx + qcc * cellWidth + 3;
    painter.drawText(QRect(rx, y0, 80, lineHeight), textFlags, toPrint(tr("Reasons")));
    rsnRect = QRect(rx, y1, rc * cellWidth, dataRect.height());
    drawHeader(rx, y1, rsn, cellHeight, cellWidth);
    drawGrid(rx, y1, n + 3, cellHeight, rc + 1, cellWidth, false);
    drawValues(rx, y1 + cellHeight, rsn, cellHeight, cellWidth);

    curY = y1 + (n + 2) * cellHeight + 3;
}

// A colWidth of 0 means the table's own column widths plus 20, with text to the left. drawValues
// applies the same rule, and the two must agree for the headings to stand over their columns.
int StatusPrint::drawHeader(int x, int y, QTableWidget *table, int rowHeight, int colWidth)
{
    const int cols = table->columnCount();
    for (int c = 0; c < cols; ++c) {
        const int w = colWidth > 0 ? colWidth : table->columnWidth(c) + 20;
        const QRect cell(x, y, w, rowHeight);
        painter.fillRect(cell, headerFill());
        const QString text = cellText(table->horizontalHeaderItem(c));
        if (!text.isEmpty())
            painter.drawText(cell, colWidth > 0 ? centredFlags : cellLeftFlags, toPrint(text));
        x += w;
    }
    return cols;
}

int StatusPrint::drawValues(int x, int y, QTableWidget *table, int rowHeight, int colWidth)
{
    const int flags = colWidth > 0 ? cellRightFlags : cellLeftFlags;
    const int rows = table->rowCount();
    for (int r = 0; r < rows; ++r) {
        // Hidden rows take up no space, so the next visible row moves up.
        if (table->isRowHidden(r))
            continue;
        // Breaks pages only for tables drawn with their own widths. With bottomY 800 and rows of
        // 20, a row at 780 still fits and one at 781 goes to the next page, under a repeated
        // caption and header.
        if (colWidth <= 0 && y + rowHeight > bottomY) {
            nextPage();
            painter.drawText(QRect(leftX, curY, 240, lineHeight), textFlags, toPrint(tr("Study Users (continue)")));
            curY += lineHeight + 3;
            drawHeader(leftX, curY, table, rowHeight, 0);
            curY += rowHeight;
            y = curY;
        }
        int cx = x;
        for (int c = 0; c < table->columnCount(); ++c) {
            const int w = colWidth > 0 ? colWidth : table->columnWidth(c) + 20;
            const QString text = cellText(table->item(r, c));
            if (!text.isEmpty())
                painter.drawText(QRect(cx, y, w, rowHeight), flags, toPrint(text));
            cx += w;
        }
        y += rowHeight;
    }
    return rows;
}

void StatusPrint::drawGrid(int x, int y, int rows, int rowHeight, int cols, int colWidth, bool labelColumn)
{
    const QPen old = painter.pen();
    painter.setPen(rulePen());
    int xEnd = x + (cols - 1) * colWidth;
    // The label column replaces one number column in the width. From x 50 with 6 lines, columns of
    // 60 and labels of 100, the end moves from 350 to 390, which is 50 + 100 + 4 * 60.
    if (labelColumn)
        xEnd = xEnd - colWidth + labelWidth;
    for (int i = 0; i < rows; ++i)
        painter.drawLine(x, y + i * rowHeight, xEnd, y + i * rowHeight);
    const int yEnd = y + (rows - 1) * rowHeight;
    int lx = x;
    for (int i = 0; i < cols; ++i) {
        painter.drawLine(lx, y, lx, yEnd);
        lx += (i == 0 && labelColumn) ? labelWidth : colWidth;
    }
    painter.setPen(old);
}

void StatusPrint::drawGraph(StatusGraph *data, StatusGraph *qc, StatusGraph *rsn)
{
    if (!data || !qc || !rsn)
        return;
    const int n = int(levelHeaders.size());
    const int tableHeight = dataRect.height();
    const bool byLevel = data->isLevelGraph();
    // By level, each level gets 20 plus 40 in all, so eight levels need 200; by status the minimum
    // is 180. A taller table raises either, and the page bottom limits the result.
    int h = byLevel ? qMax(20 * n + 40, tableHeight) : qMax(180, tableHeight);
    if (curY + h > bottomY)
        h = bottomY - curY;
    if (byLevel) {
        for (int i = 0; i < n; ++i)
            drawCell(QRect(leftX, curY + 10 + 20 * i, labelWidth, 18), labelFlags, levelHeaders.at(i));
    }
    // Each frame spans the number columns of its table, so a graph stands directly below the
    // counts it shows.
    const struct
    {
        int left;
        int right;
        StatusGraph *graph;
    } frames[] = {
        { dataRect.left() + labelWidth, dataRect.right(), data },
        { qcRect.left(), qcRect.right(), qc },
        { rsnRect.left(), rsnRect.right(), rsn },
    };
    for (const auto &f : frames) {
        // Both corners belong to the rectangle, hence the - 1 for a height of h.
        const QRect frame(QPoint(f.left, curY), QPoint(f.right, curY + h - 1));
        const QPen old = painter.pen();
        painter.setPen(rulePen());
        painter.drawRect(frame);
        painter.setPen(old);
        f.graph->drawBarGraph(&painter, frame.translated(2, 20));
    }
    // Ends the scaling begun in drawTable, so the user table and the footer are drawn at full
    // size.
    if (isScaled) {
        isScaled = false;
        painter.restore();
    }
}

// The footer goes first, while the old page is current and pageNumber still holds its number. curY
// must be back at the top before drawTitle advances it.
void StatusPrint::nextPage()
{
    drawFooter();
    leftX = topY = 50;
    pageLimits();
    curY = topY;
    printer.newPage();
    ++pageNumber;
    if (!title.isEmpty())
        drawTitle();
}

void StatusPrint::drawUserTable(QTableWidget *users)
{
    if (!users)
        return;
    // The number in the caption counts hidden rows too, although drawValues leaves them out.
    painter.drawText(
        QRect(leftX, curY, 240, lineHeight), textFlags, toPrint(tr("Study Users (%1)").arg(users->rowCount())));
    curY += lineHeight + 3;
    const int rh = firstRowHeight(users);
    drawHeader(leftX, curY, users, rh, 0);
    curY += rh;
    drawValues(leftX, curY, users, rh, 0);
}

// Draws below bottomY, inside the bottom margin, so page content that respects the limit cannot
// run into it.
void StatusPrint::drawFooter()
{
    const QPen old = painter.pen();
    painter.setPen(rulePen());
    painter.drawLine(leftX, bottomY + 8, rightX, bottomY + 8);
    painter.setPen(old);
    const QRect box(leftX, bottomY + 11, rightX - leftX, lineHeight);
    painter.drawText(box, Qt::AlignRight, toPrint(QString::number(pageNumber)));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, toPrint(lastUpdateText));
}

// Adds the footer of the last page; nextPage has drawn the earlier ones.
void StatusPrint::endPrint()
{
    drawFooter();
    // The painter has to end before finish is called, since the output is complete only then; the
    // result is passed on to finish.
    const bool ended = painter.isActive() && painter.end();
    // A file that could not be made was reported as the print started.
    if (printedFile && !printedFile->isReady()) {
        written = false;
        return;
    }
    written = printedFile ? printedFile->finish(ended) : ended;
    if (printedFile && printedFile->isFile() && !written) {
        showNotWritten();
        return;
    }
    // A saved PDF ends without a message. Otherwise pageNumber, which starts at 1 and grows with
    // each new page, is also the number of pages.
    if (isPdf)
        return;
    MesgForm mesg;
    mesg.setWindowTitle(AppInfo::clientName() + tr(" - Print..."));
    mesg.setMesg(tr("<br><b>%1</b> pages printed.").arg(pageNumber), true);
    mesg.setMinimumSize(mesg.sizeHint());
    mesg.setModal(true);
    mesg.exec();
}

// Reads the failure text from printedFile, so it may be called only once that object exists.
void StatusPrint::showNotWritten()
{
    MesgForm mesg;
    mesg.setWindowTitle(AppInfo::clientName() + (isPdf ? tr(" - Save As PDF") : tr(" - Print...")));
    mesg.setIcon(QMessageBox::Critical);
    mesg.setMesg(printedFile->failureText(), true);
    mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
    mesg.setModal(true);
    mesg.exec();
}
