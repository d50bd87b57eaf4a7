#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPageSize;
class QPrinter;
class QTextDocument;
class QWidget;

// Moves window to position only when it will lie whole on a screen.
void smartMove(QWidget *window, const QPoint &position, const QSize &size);
// Where a window stands, kept between sessions: its own area, without the
// window manager's frame. Given back to restoreWindowPlace, the same
// measure both ways, the window reopens where it was closed whatever
// frame the window manager draws and however it honours a placement.
QRect windowPlace(const QWidget *window);
// Gives the window that area when it lies whole on the available area of
// one screen; false, leaving the window as it was, when it does not.
bool restoreWindowPlace(QWidget *window, const QRect &place);
// Whether the place lies whole on one of the areas (a screen's available
// area each): both its corners on the same one, never across two.
bool liesOnOneScreen(const QRect &place, const QList<QRect> &areas);
// A visible top-level progress dialog exists.
bool hasProgressDialog();
// Prints the document through the print dialog; false for no document, or
// when the file chosen as Print to File could not be written whole.
bool printDocument(QWidget *parent, QTextDocument *document);
// Runs the print dialog on printer, titled title (and named objectName
// when one is given); true when accepted.
bool execPrintDialog(QPrinter *printer, QWidget *parent, const QString &title, const QString &objectName = QString());

// Test hook: the next print dialog answers without showing; an accepted
// dialog prints to outputFile as PDF.
namespace PrintDialogSeam {
void setNextAnswer(bool accept, const QString &outputFile = QString());
// The sheet the queued answer chooses (only execPrintDialog applies it).
void setNextSheet(bool landscape, const QPageSize &paper);
int shownCount();
} // namespace PrintDialogSeam
