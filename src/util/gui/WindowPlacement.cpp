/*
 * Places windows on the screens and runs the print dialog. A move or restore is first checked
 * against the screens' areas, and the window stays where it is when the target does not fit. Both
 * print functions take a queued PrintAnswer, when there is one, in place of a real dialog;
 * whichever is called first uses it up, and both add to the same counter.
 */
#include "util/gui/WindowPlacement.h"

#include "util/gui/PrintedFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRect>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <optional>

namespace {

struct PrintAnswer
{
    bool accept;
    QString outputFile;
    bool landscape = false;
    std::optional<QPageSize> paper;
};
std::optional<PrintAnswer> nextPrintAnswer;
int printDialogs = 0;

// Edges count as inside: a window as large as the area still fits.
bool holds(const QRect &area, const QPoint &p)
{
    // The far edge is x + width, one past QRect::right(): on an area at 0 that is 1920 wide, a
    // window 1920 wide at x = 0 has its corner at 1920 and is still held.
    return p.x() >= area.x() && p.x() <= area.x() + area.width() && p.y() >= area.y()
        && p.y() <= area.y() + area.height();
}

} // namespace

void smartMove(QWidget *window, const QPoint &position, const QSize &size)
{
    if (!window)
        return;
    const QPoint corner = position + QPoint(size.width(), size.height());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // The primary screen is judged by its available area, without panels; the loop below judges
    // screens by their full geometry.
    if (primary && holds(primary->availableGeometry(), position) && holds(primary->availableGeometry(), corner)) {
        window->move(position);
        return;
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With a single screen the test above has already decided.
    if (screens.size() < 2)
        return;
    for (const QScreen *screen : screens) {
        if (holds(screen->geometry(), position) && holds(screen->geometry(), corner)) {
            window->move(position);
            return;
        }
    }
}

QRect windowPlace(const QWidget *window)
{
    return window ? window->geometry() : QRect();
}

bool liesOnOneScreen(const QRect &place, const QList<QRect> &areas)
{
    // An empty rectangle, such as windowPlace gives for no window, is refused before the areas are
    // tried.
    if (!place.isValid())
        return false;
    for (const QRect &area : areas)
        if (area.contains(place))
            return true;
    return false;
}

bool restoreWindowPlace(QWidget *window, const QRect &place)
{
    if (!window)
        return false;
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    if (!liesOnOneScreen(place, areas))
        return false;
    window->setGeometry(place);
    return true;
}

bool hasProgressDialog()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        // A progress dialog that exists but is hidden does not count.
        if (w->isVisible() && qobject_cast<const QProgressDialog *>(w))
            return true;
    }
    return false;
}

bool printDocument(QWidget *parent, QTextDocument *document)
{
    if (!document)
        return false;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setColorMode(QPrinter::GrayScale);
    ++printDialogs;
    bool accepted = false;
    if (nextPrintAnswer) {
        accepted = nextPrintAnswer->accept;
        if (accepted) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(nextPrintAnswer->outputFile);
        }
        // The answer serves one dialog; the next call shows a real one unless another answer is
        // queued.
        nextPrintAnswer.reset();
    } else {
        QPrintDialog dialog(&printer, parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Cancelling is not a failure, so it answers true as a finished print does.
    if (!accepted)
        return true;
    // Print to File: the file takes its name once it holds the document.
    PrintedFile file(printer);
    if (file.isReady())
        document->print(&printer);
    return file.finish();
}

bool execPrintDialog(QPrinter *printer, QWidget *parent, const QString &title, const QString &objectName)
{
    ++printDialogs;
    if (nextPrintAnswer) {
        const bool accepted = nextPrintAnswer->accept;
        if (accepted) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(nextPrintAnswer->outputFile);
            // Without a call to setNextSheet the printer keeps the paper it came with.
            if (nextPrintAnswer->paper)
                printer->setPageSize(*nextPrintAnswer->paper);
            if (nextPrintAnswer->landscape)
                printer->setPageOrientation(QPageLayout::Landscape);
        }
        nextPrintAnswer.reset();
        return accepted;
    }
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(title);
    if (!objectName.isEmpty())
        dialog.setObjectName(objectName);
    return dialog.exec() == QDialog::Accepted;
}

namespace PrintDialogSeam {
void setNextAnswer(bool accept, const QString &outputFile)
{
    // Replaces an answer still waiting, sheet included, so setNextSheet must come after this; with
    // no answer waiting, setNextSheet does nothing.
    nextPrintAnswer = PrintAnswer { accept, outputFile, false, std::nullopt };
}
void setNextSheet(bool landscape, const QPageSize &paper)
{
    if (nextPrintAnswer) {
        nextPrintAnswer->landscape = landscape;
        nextPrintAnswer->paper = paper;
    }
}
int shownCount()
{
    return printDialogs;
}
} // namespace PrintDialogSeam
