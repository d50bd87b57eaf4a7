/*
 * Carries out the task code's requests for messages, questions, instructions and printouts with
 * real windows. The report and instruction windows live as long as the object, while the task
 * message dialog is created when first needed and short boxes are made for each call. The email
 * window can be set at any time: it is passed to the windows that exist and remembered for the one
 * made later. Most calls block until the user answers, but the instructions are filled by one call
 * and shown by another without waiting.
 */
#include "tasks/gui/TaskGuiWindows.h"

#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/gui/TaskMesg.h"
#include "util/ProgramVersion.h"
#include "util/ScreenFonts.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

namespace {

// "Courier" where the system has it, else the system's fixed-pitch font.
QFont reportFont()
{
    const QString family = getScalableFont(QStringLiteral("Courier"));
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    font.setPointSize(9);
    // Has the font system choose a typewriter face if the family cannot be matched, which keeps
    // columns aligned.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace

// Both windows are made without a parent, so the unique pointers are their sole owners.
TaskGuiWindows::TaskGuiWindows()
    : messageWin(std::make_unique<DispForm>(nullptr))
    , instructionWin(std::make_unique<DispForm>(nullptr))
{
    messageWin->setWindowTitle(QObject::tr("Ostrella - Error"));
    instructionWin->setShowPrint(true, false);
    instructionWin->resize(550, 450);
    instructionWin->setWindowTitle(QObject::tr("Ostrella - Task Instructions"));
}

TaskGuiWindows::~TaskGuiWindows()
{
    // The dialog is a child of whichever window was active when it was made, and that window may
    // already have deleted it. The QPointer is then null and the delete does nothing.
    delete taskMesgWin.data();
}

// The window is remembered but not owned; the guarded pointer turns null if it is destroyed
// elsewhere.
void TaskGuiWindows::setEmailWin(EmailForm *win)
{
    mail = win;
    messageWin->setEmailWin(win);
    instructionWin->setEmailWin(win);
    if (taskMesgWin)
        taskMesgWin->setEmailWin(win);
}

TaskMesg *TaskGuiWindows::taskMessageWindow() const
{
    return taskMesgWin;
}

EmailForm *TaskGuiWindows::emailWin() const
{
    return mail;
}

void TaskGuiWindows::showMessage(const QString &title, const QString &text, int icon, int extra, bool parentTitle)
{
    QWidget *parent = QApplication::activeWindow();
    MesgForm box(parent);
    // The active window's title is used only when asked for and when there is such a window;
    // otherwise the given title stands.
    box.setWindowTitle(parentTitle && parent ? parent->windowTitle() : title);
    // 1 and 3 are Qt's values for the information and critical icons; another number leaves the
    // box's icon as it was.
    if (icon == 1 || icon == 3)
        box.setIcon(QMessageBox::Icon(icon));
    box.setMesg(text, true);
    // The error box is wider than it is taller; the others grow alike.
    box.setMinimumSize(box.sizeHint() + QSize(extra, extra >= 40 ? 10 : extra));
    box.exec();
}

bool TaskGuiWindows::ask(
    const QString &title, const QString &info, const QString &question, const QString &yes, const QString &no)
{
    AskForm box(QApplication::activeWindow());
    box.setMesg(title, info, question, true);
    box.setButtonLabel(yes, no);
    box.setMinimumSize(box.sizeHint());
    // 1 is QDialog::Accepted, so dismissing the box counts as no.
    return box.exec() == 1;
}

bool TaskGuiWindows::taskMessage(const QString &task, const QString &text, const QString &info)
{
    // Also true again after the dialog was deleted along with its parent; the new one then needs
    // the email window handed over.
    if (!taskMesgWin) {
        taskMesgWin = new TaskMesg(QApplication::activeWindow());
        taskMesgWin->setEmailWin(mail);
    }
    taskMesgWin->setMesg(task, text, info);
    return taskMesgWin->exec() == QDialog::Accepted;
}

void TaskGuiWindows::showBuildErrors(const QString &html)
{
    messageWin->setText(html, false, false);
    messageWin->exec();
    // Emptied after closing, so the report does not stay in the window.
    messageWin->clear();
}

void TaskGuiWindows::setInstructions(const QString &title, const QString &text, bool html)
{
    instructionWin->setWindowTitle(title);
    // The flag is inverted because the display window expects true for plain text.
    instructionWin->setText(text, !html, true);
}

void TaskGuiWindows::clearInstructions(const QString &title)
{
    instructionWin->setWindowTitle(title);
    instructionWin->clear();
}

void TaskGuiWindows::showInstructions()
{
    // Restores the window if it was minimised, then brings it to the front; the call returns while
    // it is open.
    instructionWin->showNormal();
    instructionWin->raise();
}

QString TaskGuiWindows::saveFileName(const QString &caption, const QString &filter)
{
    return getSaveFileName(nullptr, caption, QString(), filter);
}

// Writes a Letter-size PDF when a file name is given and otherwise prints through the print
// dialog. True means nothing failed, which includes a print dialog the user cancelled.
bool TaskGuiWindows::printText(const QString &text, const QString &fileName, const QString &dialogTitle, QString *cause)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!fileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFileName(fileName);
        printer.setCreator(programCreatorText());
    } else {
        printer.setDocName(dialogTitle);
        if (!WidgetServices::instance().execPrintDialog(&printer, QApplication::activeWindow(), dialogTitle))
            return true;
    }
    // The file takes its name once it holds the whole text.
    const QString failure = printWholeText(printer, text, false, reportFont(), cause);
    // A box appears only for the printer; for a file the caller gets false and is left to report
    // it.
    if (!failure.isEmpty() && fileName.isEmpty())
        MesgForm::critical(QApplication::activeWindow(), dialogTitle, failure);
    return failure.isEmpty();
}
