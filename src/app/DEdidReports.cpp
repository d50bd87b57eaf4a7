// The main window's property pages, help windows and role summary.

#include "app/DEdid.h"

#include "app/core/AppInfo.h"
#include "app/menus/EdcMenu.h"
#include "app/core/PropertyPages.h"
#include "app/core/RoleSummary.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "output/gui/SubmitForm.h"
#include "tasks/EdcTask.h"
#include "util/TextFunctions.h"

// --- property pages ---

void DEdid::slotFieldProperty(int plateNumber, int fieldPosition)
{
    // The sign test comes before the cast below, where a position of -1 would turn into a very
    // large unsigned number.
    if (!study || fieldPosition < 0)
        return;
    Plate *plate = study->getPlate(unsigned(plateNumber));
    // A missing plate gives a null field as well, so the one test that follows covers both an
    // unknown plate and an unknown position.
    Field *field = plate ? plate->getField(unsigned(fieldPosition)) : nullptr;
    if (!field)
        return;
    fieldPropWin->setText(
        PropertyPages::fieldPage(PropertyPages::headerOf(study), plate, field, fieldPosition), false, false);
    // exec() returns only when the user closes the window, so the clearing after it cannot empty a
    // page still being read.
    fieldPropWin->exec();
    // Nothing of the study stays in the window once it is closed.
    fieldPropWin->clear();
}

void DEdid::slotPageProperty(qint64 patientId, int visit, int plateNumber)
{
    if (!study)
        return;
    Plate *plate = study->getPlate(unsigned(plateNumber));
    if (!plate)
        return;
    // The page counts as blinded only when a permission object exists and reports it for this
    // exact patient, visit and plate.
    const EdcUserPerm *perm = study->getUserPerm();
    const bool blinded = perm && perm->accessBlinded(quint64(patientId), unsigned(visit), unsigned(plateNumber));
    pagePropWin->setText(PropertyPages::platePage(PropertyPages::headerOf(study), plate, blinded), false, false);
    pagePropWin->widenToText();
    pagePropWin->exec();
    pagePropWin->clear();
}

// --- help windows ---

namespace {
// With fallback set, empty text is replaced by a translated notice; without it the window is
// simply left empty. The second argument of setText is true for text that is not HTML, so plain
// help text is not laid out as markup.
void setHelpText(DispForm *win, const QString &text, bool fallback)
{
    if (text.isEmpty() && fallback)
        win->setText(QCoreApplication::translate("DEdid", "Help not available"), true, false);
    else
        win->setText(text, !isHtmlText(text), false);
}

// showNormal() also brings back a minimized window, and raise() puts one that is already open in
// front. Neither call blocks, so help stays open beside the work, unlike the property pages run
// with exec().
void showHelp(DispForm *win)
{
    win->showNormal();
    win->raise();
}
} // namespace

void DEdid::slotSetFieldHelp(const QString &text, const QString &name)
{
    setHelpText(fieldHelpWin, text, true);
    fieldHelpWin->setWindowTitle(name.isEmpty() ? tr("Ostrella - Field Help") : tr("Ostrella - Field: %1").arg(name));
    // The menu row follows the text passed in, not the text displayed: empty help puts the notice
    // in the window and still disables the row.
    if (edcMenu)
        edcMenu->setEnableFieldHelp(!text.isEmpty());
}

void DEdid::slotSetPlateHelp(const QString &text, const QString &name)
{
    setHelpText(plateHelpWin, text, true);
    plateHelpWin->setWindowTitle(name.isEmpty() ? tr("Ostrella - Page Help") : tr("Ostrella - Page: %1").arg(name));
    if (edcMenu)
        edcMenu->setEnablePlateHelp(!text.isEmpty());
}

void DEdid::slotSetStudyHelp(const QString &text)
{
    // No fallback here: a study without help text gives an empty window rather than the notice
    // used for fields and plates.
    setHelpText(studyHelpWin, text, false);
    // The slot can run with no study set; the title then ends in an empty name.
    studyHelpWin->setWindowTitle(tr("Ostrella - Study: %1").arg(study ? study->getName() : QString()));
    if (edcMenu)
        edcMenu->setEnableStudyHelp(!text.isEmpty());
}

void DEdid::slotHelpField()
{
    showHelp(fieldHelpWin);
}

void DEdid::slotHelpPlate()
{
    showHelp(plateHelpWin);
}

void DEdid::slotHelpStudy()
{
    // The text is read from the study again at each opening, so the window shows its current help.
    // With no study the window opens with whatever it last held.
    if (study)
        slotSetStudyHelp(study->studyHelp);
    showHelp(studyHelpWin);
}

// --- role summary ---

void DEdid::slotHelpRole()
{
    if (!study || !study->getUserPerm())
        return;
    // Built once per study: the same summary shows until another study is
    // set.
    if (!roleSummaryHtml.isEmpty()) {
        // A non-empty roleSummaryHtml means that roleWin was already filled and sized by an
        // earlier call, so showing it is enough. Whatever changes the study has to empty this
        // string, or the old roles stay on display.
        roleWin->exec();
        return;
    }
    // The database pointer may be null; the summary is then built with an empty user name.
    const DB *db = study->getDB();
    roleSummaryHtml
        = buildRoleSummary(db ? db->userName : QString(), study->getName(), study->getUserPerm()->getUserRoleList());
    roleWin->setText(roleSummaryHtml, false, false);
    roleWin->resize(600, 500);
    roleWin->exec();
}

// --- task instructions and the help browser ---

void DEdid::slotTaskInstruction()
{
    if (!edcMenu)
        return;
    // All three conditions must hold: a task object, selection by task, and instructions present.
    // A null edcTask ends the test early and turns both rows off.
    edcMenu->setEnableTaskInstruction(
        edcTask && edcTask->getSelectMode() == EDC_SELECT_TASK && edcTask->hasInstructions);
    edcMenu->setTaskAvailable(edcTask && edcTask->isTaskSetAvailable());
}

void DEdid::slotHelpTask()
{
    if (edcTask)
        edcTask->showTaskInstruction();
}

void DEdid::slotHelpContents()
{
    if (!loginForm)
        return;
    // The browser is opened first and then turned to a page, and only when the stale flag is set.
    // Without a mode change since the last time, no page is chosen here.
    loginForm->slotHelpContents();
    if (!helpPageStale)
        return;
    // The router window opened or closed since the browser was last shown:
    // turn it to the page of the mode now active.
    helpPageStale = false;
    if (routerActive)
        loginForm->slotHelpOpenChapter(QStringLiteral("router.chapter.html"));
    else
        loginForm->slotHelpOpenHomePage();
}
