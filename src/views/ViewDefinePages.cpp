// The view definition dialog's steps that make and ask the listing windows'
// criteria pages and field choosers, which sit a floor above the dialog.

#include "views/gui/ViewDefine.h"

#include "lists/gui/FieldForm.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/ModFieldForm.h"
#include "lists/gui/ModFindField.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QLayout>
#include <QStackedWidget>

// Builds the two field choosers and the four criteria pages. It has to run before the other
// methods here, which use these pointers without testing them.
void ViewDefine::makePages()
{
    fieldForm = new FieldForm(dlgParent, true);
    modFieldForm = new ModFieldForm(dlgParent, true);
    modFindField = new ModFindField(critStack, false, dlgParent);
    findField = new FindField(critStack, false, dlgParent);
    findQc = new FindMeta(critStack, false, dlgParent);
    findRsn = new FindMeta(critStack, false, dlgParent);
    // findQc and findRsn are the same class; this call is what sets them apart.
    findRsn->setMetaType(1, false);
    // The order fixes each page's index in the stack: 0 findField, 1 findQc, 2 findRsn, 3
    // modFindField. The switches below use the same numbers, so a change of order must be made in
    // all of them.
    QWidget *pages[] = { findField, findQc, findRsn, modFindField };
    int minimum = qMax(findField->minimumHeight(), findQc->minimumHeight());
    for (int i = 0; i < 4; ++i) {
        QWidget *page = pages[i];
        // Clearing the window flags lets the page sit inside the stack instead of opening as a
        // window of its own.
        page->setWindowFlags(Qt::Widget);
        critStack->insertWidget(i, page);
        if (page->layout())
            page->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The stack is at least 200 high: minimum heights of 150 and 180 give 200, while 150 and 320
    // give 320.
    critStack->setMinimumHeight(qMax(minimum, 200));
    // An edit on any of the four pages runs the same slot, whichever page is in front.
    connect(findField, &FindField::SpecChanged, this, &ViewDefine::slotEnableSave);
    connect(findQc, &FindMeta::SpecChanged, this, &ViewDefine::slotEnableSave);
    connect(findRsn, &FindMeta::SpecChanged, this, &ViewDefine::slotEnableSave);
    connect(modFindField, &ModFindField::SpecChanged, this, &ViewDefine::slotEnableSave);
}

// Pages and choosers all get the study at once, so switching pages later needs no further setup.
void ViewDefine::pagesSetStudy()
{
    findField->setTable(study, nullptr);
    findQc->setTable(study, nullptr);
    findRsn->setTable(study, nullptr);
    modFindField->setTable(study, nullptr);
    fieldForm->setStudy(study);
    modFieldForm->setStudy(study);
}

// Only the criteria pages take the task; the two field choosers are given just the study.
void ViewDefine::pagesSetEdcTask(EdcTask *task)
{
    findField->setEdcTask(task);
    findQc->setEdcTask(task);
    findRsn->setEdcTask(task);
    modFindField->setEdcTask(task);
}

void ViewDefine::pagesClearSpec()
{
    findRsn->clearSpec();
    findQc->clearSpec();
    findField->clearSpec();
    modFindField->clearSpec();
}

// Covers the pages that work on a ListData. Page 3 works on a ModData and is filled through
// pageSetModData().
void ViewDefine::pageSetListData(int page, ListData *data, int prefer)
{
    if (page == 2)
        findRsn->setListData(data, prefer);
    else if (page == 1)
        findQc->setListData(data, prefer);
    else
        findField->setListData(data, prefer);
}

void ViewDefine::pageSetModData(ModData *data, int prefer)
{
    modFindField->setModData(data, prefer);
}

// Page 0 is the default case, so any number other than 1 to 3 also goes to findField.
// pageUpdate(), pageChanged() and pageValidate() choose in the same way.
bool ViewDefine::pagePopulate(int page, ViewData *view)
{
    switch (page) {
    case 1:
        return findQc->populateViewData(view);
    case 2:
        return findRsn->populateViewData(view);
    case 3:
        return modFindField->populateViewData(view);
    default:
        return findField->populateViewData(view);
    }
}

bool ViewDefine::pageUpdate(int page, ViewData *view)
{
    switch (page) {
    case 1:
        return findQc->updateViewData(view);
    case 2:
        return findRsn->updateViewData(view);
    case 3:
        return modFindField->updateViewData(view);
    default:
        return findField->updateViewData(view);
    }
}

bool ViewDefine::pageChanged(int page, ViewData *view) const
{
    switch (page) {
    case 1:
        return findQc->isViewDataChanged(view);
    case 2:
        return findRsn->isViewDataChanged(view);
    case 3:
        return modFindField->isViewDataChanged(view);
    default:
        return findField->isViewDataChanged(view);
    }
}

// The error text is fetched after the check whether or not it passed, so error is overwritten in
// both cases; the result, not the text, tells if the page is valid.
bool ViewDefine::pageValidate(int page, bool showMessage, QString &error)
{
    bool ok = true;
    switch (page) {
    case 1:
        ok = findQc->validateSpec(showMessage);
        error = findQc->getErrorText();
        break;
    case 2:
        ok = findRsn->validateSpec(showMessage);
        error = findRsn->getErrorText();
        break;
    case 3:
        ok = modFindField->validateSpec(showMessage);
        error = modFindField->errorText;
        break;
    default:
        ok = findField->validateSpec(showMessage);
        error = findField->getErrorText();
        break;
    }
    return ok;
}

bool ViewDefine::runFieldChooser(bool module, ListData *list, ModData *mod, const QString &fields, QString &chosen)
{
    // One branch is cast to the shared base because the conditional operator cannot join two
    // unrelated pointer types by itself.
    FieldChooser *chooser = module ? static_cast<FieldChooser *>(modFieldForm) : fieldForm;
    if (module)
        modFieldForm->populateViewFields(mod, fields);
    else
        fieldForm->populateViewFields(list, fields);
    // The chooser opens with its top left corner at the top right of the field value box, in
    // screen coordinates.
    chooser->move(fldVal->mapToGlobal(QPoint(fldVal->width(), 0)));
    // On cancel chosen is left untouched, so the caller's earlier fields survive.
    if (chooser->exec() != 1)
        return false;
    chosen = chooser->getViewFields();
    return true;
}
