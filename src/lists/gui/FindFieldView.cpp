// The field criteria of a saved list view: written into a view, compared
// with it, read back, and a view applied to the listing as a filter or as
// a new task set.

#include "lists/gui/FindField.h"

#include "lists/ListData.h"
#include "lists/gui/FindFieldShared.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "tasks/gui/SubjectForm.h"
#include "views/core/ViewDataList.h"

using namespace fieldsearch;
using namespace searchshared;

bool FindField::updateViewData(ViewData *v)
{
    // Without a view there is nothing to write, which counts as success.
    if (!v)
        return true;
    QStringList &f = v->fields;
    storeValueTests(*this, searchAlg, v);
    f[14] = getStaList();
    f[15] = sidVal->text().simplified();
    // Patients come either from the typed list or from criteria. When criteria are in use the list
    // is stored empty and the criteria text goes into the view below.
    f[16] = use_criteria_pids ? QString() : pidVal->text().simplified();
    f[17] = vstVal->text().simplified();
    // The plate list is written in lost mode alone; otherwise the view keeps the one it has.
    if (lostMode)
        v->setPltList(pltVal->text().simplified());
    f[18] = lvlVal->text().simplified();
    f[19] = crtVal->text().simplified();
    f[20] = mdfVal->text().simplified();
    f[28] = expVal->text().trimmed();
    f[13] = getProgName();
    v->criteria = use_criteria_pids ? viewCriteria(pidCriteria) : QString();
    return true;
}

bool FindField::isViewDataChanged(ViewData *v) const
{
    if (!v)
        return false;
    const QStringList &f = v->fields;
    // Each text is cleaned the same way updateViewData() cleans it, so a view just written from
    // the dialog does not look changed because of blanks.
    return valueTestsDiffer(*this, searchAlg, v) || getStaList() != f.at(14) || sidVal->text().simplified() != f.at(15)
        || (use_criteria_pids ? QString() : pidVal->text().simplified()) != f.at(16)
        || viewCriteria(v->criteria) != viewCriteria(pidCriteria) || vstVal->text().simplified() != f.at(17)
        || pltVal->text().simplified() != v->getPltList() || lvlVal->text().simplified() != f.at(18)
        || crtVal->text().simplified() != f.at(19) || mdfVal->text().simplified() != f.at(20)
        || expVal->text().trimmed() != f.at(28) || getProgName() != f.at(13);
}

bool FindField::populateViewData(ViewData *v)
{
    // The dialog is emptied before the view is checked, so a null view leaves a cleared dialog and
    // returns false.
    clearSpec();
    if (!v)
        return false;
    // This holds back the dialog's own signals while it is filled. The boxes are separate objects,
    // so their signals still reach the dialog's slots.
    const QSignalBlocker quiet(this);
    const QStringList &f = v->fields;
    filterCk->setChecked(true);
    loadValueTests(*this, v, ~0);
    const QString status = f.at(14);
    if (!status.isEmpty() && status != QLatin1String("*")) {
        // The position in the list is the status code: a status text of "0,2" ticks dlCk and diCk.
        const QList<QCheckBox *> boxes = { dlCk, dfCk, diCk, dpCk };
        for (int code = 0; code < boxes.size(); ++code)
            if (status.contains(QChar(u'0' + code)))
                boxes.at(code)->setChecked(true);
    }
    loadViewTexts(*this, v, lostMode);

    pidCriteria = viewCriteria(v->criteria);
    viewPidCriteria = pidCriteria;
    const ViewPatients patients = takeViewPatients(subjectForm, embedded, dlgParent, tr("Ostrella - Error"),
        pidCriteria, pidCriteriaSpec, pidCriteriaIds, use_criteria_pids, pidVal, criteriaLbl);
    if (patients == ViewPatients::Taken)
        // The text change ran while the patients still came from pidVal.
        slotSetSearchRecAlg();
    return patients != ViewPatients::Refused;
}

bool FindField::checkPidCriteria(ViewData *v)
{
    // Views without patient criteria are not loaded here; filterByView() fills the dialog for
    // those.
    if (!v || v->criteria.isEmpty())
        return true;
    return populateViewData(v);
}

bool FindField::filterByView(ViewData *v)
{
    // The destructor clears the flag on every way out of the function, so a later search by hand
    // is not taken for a view.
    struct Applying
    {
        bool &flag;
        explicit Applying(bool &f)
            : flag(f)
        {
            flag = true;
        }
        ~Applying() { flag = false; }
    } applying(viewApplying);
    ListData *data = table ? table->dataSource() : nullptr;
    if (!v || !data)
        return false;
    // The lost mode is set before the view is read, because populateViewData() loads the plate
    // list in lost mode alone.
    slotShowLost(data->getPlateNumber() == 999);
    // Patient criteria filled the dialog before the lost mode was known.
    if (!v->criteria.isEmpty() && lostMode)
        pltVal->setText(v->getPltList());
    // A view with patient criteria is not loaded again, so checkPidCriteria() must have run for it
    // before.
    if (v->criteria.isEmpty())
        populateViewData(v);
    if (!verifySpec(true))
        return false;
    specDirty = false;
    const QStringList &f = v->fields;
    viewName = viewTitle(f);
    const int mode = f.at(12).toInt();
    // An empty or non-numeric mode reads as 0 and makes a filter; a positive one makes a task set.
    if (mode <= 0)
        return doFilter();
    const TaskMode asked = decodeViewTaskMode(mode, userPerm);
    // doTask() takes the mode from these members, so they are set before the call.
    viewSignOffLevel = asked.signLevel;
    viewWorkMode = asked.workMode;
    viewDoEc = asked.doEc;
    return doTask(false);
}
