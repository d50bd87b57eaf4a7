/*
 * Carries out the window requests of edit checks: short messages and questions run in dialogs made
 * on the stack, while the capture form, text display, look-up chooser, reload result and log are
 * made on first use and kept. Setters may come before or after a kept window exists, so they store
 * the value and also pass it to a window already made. dropStudyWindows deletes the chooser and
 * the reload result, and the next request builds them afresh.
 */
#include "editcheck/gui/EcGuiWindows.h"

#include "editcheck/EcRuntime.h"
#include "editcheck/EdcEC.h"
#include "editcheck/gui/CaptureForm.h"
#include "editcheck/gui/EcLog.h"
#include "editcheck/gui/LutForm.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>

namespace {

// The wait cursor is taken away while a dialog runs and put back after it.
struct NoWaitCursor
{
    bool had = false;
    NoWaitCursor()
    {
        // Only a wait cursor on top of the override stack is popped; with no override, or one of
        // another shape, had stays false and the destructor leaves the stack alone.
        const QCursor *c = QApplication::overrideCursor();
        had = c && c->shape() == Qt::WaitCursor;
        if (had)
            QApplication::restoreOverrideCursor();
    }
    ~NoWaitCursor()
    {
        if (had)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
};

void growMinimum(QDialog &d)
{
    // The size hint depends on the texts and button labels, so callers fill the dialog before
    // calling this.
    d.setMinimumSize(d.sizeHint() + QSize(20, 20));
}

} // namespace

EcGuiWindows::EcGuiWindows(QWidget *p)
    : parent(p)
{ }

EcGuiWindows::~EcGuiWindows()
{
    delete captureForm;
    delete displayForm;
    // The reload window, the chooser and the log have no parent widget that would delete them, so
    // they must go here.
    delete reloadDialog;
    delete lutForm;
    delete log.data();
}

void EcGuiWindows::setStudy(Study *s)
{
    study = s;
    if (lutForm)
        lutForm->setStudy(s);
}

void EcGuiWindows::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
    if (lutForm)
        lutForm->setSqlDB(db);
}

LutForm *EcGuiWindows::lut()
{
    if (!lutForm) {
        // One chooser for the handler, without a parent; its fetches show
        // as the page's long job.
        lutForm = new LutForm(nullptr);
        lutForm->setStudy(study);
        lutForm->setSqlDB(sqlDB);
        // Connected only when the chooser is made, so edcec_handler has to exist by then for its
        // long jobs to be shown.
        if (edcec_handler)
            QObject::connect(lutForm, &LutForm::RunLongJob, edcec_handler, &EdcEC::slotRunLongJob);
    }
    return lutForm;
}

void EcGuiWindows::setPageWindows(QWidget *data, QWidget *fax)
{
    dataPage = data;
    faxPage = fax;
}

// The reload result window is made once, without a parent, and kept.
void EcGuiWindows::showReloadResult(const QString &title, const QString &html)
{
    if (!reloadDialog) {
        reloadDialog = new DisplayForm(nullptr);
        reloadDialog->resize(480, 350);
    }
    reloadDialog->setWindowTitle(title);
    reloadDialog->setText(html, false, false);
    reloadDialog->exec();
}

void EcGuiWindows::showCompileError(const QString &title, const QString &html)
{
    MesgForm::critical(parent, title, html);
}

bool EcGuiWindows::isPageVisible(int kind)
{
    QWidget *w = kind == 0 ? dataPage.data() : kind == 1 ? faxPage.data() : nullptr;
    if (!w)
        return false;
    // A page inside a parent is judged by that parent: it counts as visible while the parent is
    // shown, even if the page itself is hidden.
    return (w->parentWidget() ? w->parentWidget() : w)->isVisible();
}

EcLog *EcGuiWindows::messageLog()
{
    if (!log)
        log = new EcLog;
    return log;
}

void EcGuiWindows::appendLog(const QString &text, bool show)
{
    EcLog *l = messageLog();
    l->insertMesg(text);
    // A minimised window counts as visible, yet the message would go unseen.
    if (show && (!l->isVisible() || l->isMinimized()))
        l->showNormal();
}

void EcGuiWindows::dropStudyWindows()
{
    // The message log is the program's, not the study's: it keeps its text
    // and its place until the program ends or the user clears it.
    delete lutForm;
    // Cleared so that lut() sees there is no chooser and builds one with the study and database
    // set by then.
    lutForm = nullptr;
    delete reloadDialog;
    reloadDialog = nullptr;
}

void EcGuiWindows::setLogClearEnabled(bool on)
{
    messageLog()->setEnableClear(on);
}

void EcGuiWindows::setBatchWindow(QWidget *form, std::function<QString()> batchName)
{
    batchWindow = form;
    batchWindowName = std::move(batchName);
    // Null when the form is not an EcBatchPage. This plain pointer refers to the same object as
    // batchWindow but is not cleared when that widget is destroyed, so readers test batchWindow, a
    // QPointer, before using it.
    batchPage = dynamic_cast<EcBatchPage *>(form);
}

QString EcGuiWindows::currentBatchRsn() const
{
    return batchWindow && batchPage ? batchPage->currentBatchRsn() : QString();
}

int EcGuiWindows::currentWhichMode() const
{
    return batchWindow && batchPage ? batchPage->currentWhichMode() : 0;
}

bool EcGuiWindows::isBatchWindowShown()
{
    return batchWindow && batchWindow->isVisible();
}

QString EcGuiWindows::currentBatchName(bool &hasWindow)
{
    // Tells "no batch page" apart from "a page without a name", since the returned text is empty
    // in both cases.
    hasWindow = batchWindow != nullptr;
    return batchWindow && batchWindowName ? batchWindowName() : QString();
}

void EcGuiWindows::showMessage(int kind, const QString &title, const QString &text)
{
    // Declared before the dialog, so the wait cursor stays away until the dialog has been
    // destroyed.
    NoWaitCursor cursor;
    MesgForm d(parent);
    d.setWindowTitle(title);
    d.setIcon(kind == 112 ? QMessageBox::Warning : QMessageBox::Critical);
    d.setMesg(text, false);
    growMinimum(d);
    d.exec();
}

void EcGuiWindows::showHelp(const QString &text)
{
    if (page)
        page->showHelp(text);
}

void EcGuiWindows::setEmailWin(EmailForm *form)
{
    emailWin = form;
    if (displayForm)
        displayForm->setEmailWin(form);
}

DispForm *EcGuiWindows::displayWindow()
{
    if (!displayForm) {
        displayForm = new DispForm(parent);
        displayForm->setWindowTitle(QStringLiteral("Ostrella - vxdisplay"));
        displayForm->setDisplayFont(QApplication::font());
        displayForm->setShowPrint(true, false);
        displayForm->setEmailWin(emailWin);
    }
    return displayForm;
}

void EcGuiWindows::showDisplay(const QString &text, bool html)
{
    // Called for its side effect: it makes sure displayForm exists before the lines below use it.
    displayWindow();
    // HTML from a check is shown without scripts or remote loading.
    displayForm->setText(text, !html, false);
    displayForm->exec();
    // The window is kept for the next call, so the text of this check is not left in it.
    displayForm->clear();
}

bool EcGuiWindows::ask(
    const QString &title, const QString &question, const QString &yes, const QString &no, bool defaultYes)
{
    NoWaitCursor cursor;
    AskForm d(parent);
    d.setMesg(title, question, QString(), false);
    d.setButtonLabel(yes, no);
    d.setDefaultButton(defaultYes ? 1 : 0);
    growMinimum(d);
    return d.exec() == 1;
}

void EcGuiWindows::showNotice(const QString &title, const QString &text)
{
    MesgForm d(parent);
    d.setWindowTitle(title);
    d.setIcon(QMessageBox::Warning);
    d.setMesg(text, true);
    growMinimum(d);
    d.exec();
}

QString EcGuiWindows::capture(
    const QString &heading, const QString &fieldList, const QString &defaults, QString &result)
{
    // Cleared up front so that a bad field list leaves no old values behind. The return value
    // carries only the error text; after a cancel both it and the result are empty.
    result.clear();
    if (!captureForm)
        captureForm = new CaptureForm(parent);
    const QString error = captureForm->setFields(heading, fieldList, defaults);
    if (!error.isEmpty())
        return error;
    NoWaitCursor cursor;
    captureForm->exec();
    result = captureForm->getResult();
    return QString();
}

QString EcGuiWindows::lutExactValue(const QString &table, const QString &key, const QString &def)
{
    return lut()->getExactValue(table, key, def);
}

QString EcGuiWindows::lutSearchValue(const QString &table, const QString &text, int mode)
{
    return lut()->searchValue(table, text, mode);
}

bool EcGuiWindows::lutExists(const QString &table)
{
    return lut()->isLutExists(table);
}

int EcGuiWindows::askPassword(const QString &message, int tries, bool signMode, bool clearFirst)
{
    return askPassword(inputForm, message, tries, signMode, clearFirst);
}

int EcGuiWindows::askPassword(InputForm *form, const QString &message, int tries, bool signMode, bool clearFirst)
{
    if (!form)
        return -1;
    // Noted before the prompt opens, because the prompt becomes the active window itself; the
    // focus is handed back to this one afterwards.
    QWidget *active = QApplication::activeWindow();
    NoWaitCursor cursor;
    form->setInfoMesg(message, tries, signMode, clearFirst);
    form->setWindowTitle(QStringLiteral("Ostrella - vxpassword"));
    form->exec();
    // The outcome comes from the prompt's own result field, not from what exec returns.
    const int outcome = form->result;
    if (active)
        active->activateWindow();
    return outcome;
}
