// The query and reason criteria kept in saved list views: filled from a
// view, written into one, compared with it, and a view applied to the
// listing.

#include "lists/gui/FindMeta.h"

#include "lists/gui/SearchLookups.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Study.h"
#include "tasks/gui/SubjectForm.h"
#include "views/core/ViewDataList.h"

using namespace searchshared;

namespace {

// Ties one bit of the saved mask to its check box, so that get_VQ_spec() and set_VQ_spec() can
// work through tables.
struct Bit
{
    int mask;
    QCheckBox *box;
};

// Gives the criteria without their leading key, if they have one. A view holding nothing but
// "VX_CRITERIA=" therefore counts as having no patient criteria.
QString trailerCriteria(const ViewData *view)
{
    const QLatin1String head("VX_CRITERIA=");
    return view->criteria.startsWith(head) ? view->criteria.mid(head.size()) : view->criteria;
}

// Clears a flag on every way out.
struct Raised
{
    // The flag is held by reference and must outlive this object. The destructor sets it to false
    // rather than to its former value, so two of these on one flag do not nest.
    explicit Raised(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~Raised() { flag = false; }
    Raised(const Raised &) = delete;
    Raised &operator=(const Raised &) = delete;
    bool &flag;
};

} // namespace

// Writes the query choices as "mask:codes", the mask in decimal. With uexCk and snewCk ticked the
// mask is 0x1 + 0x2000 = 8193. The bits 0x10 to 0x1000 are not written here; set_VQ_spec() reads
// them only from a text without a colon.
QString FindMeta::get_VQ_spec() const
{
    const Bit bits[]
        = { { 0x1, uexCk }, { 0x2, uinCk }, { 0x4, tqaCk }, { 0x8, trfCk }, { 0x2000, snewCk }, { 0x4000, snsCk },
              { 0x8000, sseCk }, { 0x10000, snaCk }, { 0x20000, snrCk }, { 0x40000, scoCk }, { 0x80000, speCk } };
    int mask = 0;
    for (const Bit &b : bits)
        if (b.box->isChecked())
            mask |= b.mask;
    return QStringLiteral("%1:%2").arg(mask).arg(probView->selectedCodeString());
}

// Reads what get_VQ_spec() writes, and also a bare mask in which bits stand for the problem codes.
// It only ticks boxes and never clears one, so populateViewData() runs clearSpec() first. A mask
// that is no number ticks nothing, but codes after the colon are still read.
void FindMeta::set_VQ_spec(const QString &spec)
{
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    const QString maskText = (colon < 0 ? spec : spec.left(colon)).trimmed();
    const QString codeText = colon < 0 ? QString() : spec.mid(colon + 1).trimmed();
    bool ok = false;
    int mask = maskText.toInt(&ok);
    if (!ok)
        mask = 0;
    QList<int> codes;
    if (mask > 0) {
        const Bit detail[] = { { 0x1, uexCk }, { 0x2, uinCk }, { 0x4, tqaCk }, { 0x8, trfCk } };
        for (const Bit &b : detail)
            if (mask & b.mask)
                b.box->setChecked(true);
        // Without a colon the codes are in the mask: "8209" is 0x2000 + 0x10 + 0x1, which ticks
        // snewCk and uexCk and selects code 1. With a colon these bits are ignored and the codes
        // come from the text.
        if (colon < 0) {
            const int oldCodes[][2] = { { 0x10, 1 }, { 0x20, 2 }, { 0x40, 3 }, { 0x80, 4 }, { 0x100, 5 }, { 0x200, 6 },
                { 0x400, 21 }, { 0x800, 22 }, { 0x1000, 23 } };
            for (const auto &c : oldCodes)
                if (mask & c[0])
                    codes.append(c[1]);
        }
        const Bit status[] = { { 0x2000, snewCk }, { 0x4000, snsCk }, { 0x8000, sseCk }, { 0x10000, snaCk },
            { 0x20000, snrCk }, { 0x40000, scoCk }, { 0x80000, speCk } };
        for (const Bit &b : status)
            if (mask & b.mask)
                b.box->setChecked(true);
    }
    if (!codeText.isEmpty()) {
        Q_UINT32RangeList list;
        unsigned int pos = 0;
        // Text that cannot be parsed adds no codes. A range from 95 to 200 adds 95 to 99.
        if (list.updateList(codeText, pos)) {
            // Problem codes stop below 100: a wider range never walks on.
            for (int i = 0; i < list.size(); ++i)
                for (unsigned c = list.at(i)->low; c <= list.at(i)->high && c < 100; ++c)
                    codes.append(int(c));
        }
    }
    probView->selectCodes(codes);
    // Called last, so that it finds both the boxes and the selected codes in place.
    slotQcDetailChanged();
}

// Gives 2 only when the box is both enabled and ticked. A tick left in a disabled box does not
// count, so it is neither saved nor seen as a change.
int FindMeta::getMQC() const
{
    if (!mqcBox->isEnabled())
        return 1;
    return mqcCk->isChecked() ? 2 : 1;
}

// Fills the dialog from a view. The field numbers here, in updateViewData() and in
// isViewDataChanged() must agree. The dialog is cleared before the null check, so a null view
// empties it and returns false.
bool FindMeta::populateViewData(ViewData *view)
{
    clearSpec();
    if (!view)
        return false;
    // Blocks the signals of this dialog only; the edit and check boxes filled below still emit
    // theirs.
    const QSignalBlocker blocker(this);
    // Fields are read with value(), which gives an empty string past the end, so a view with a
    // short list fills the rest with blanks.
    const QStringList &f = view->fields;
    filterCk->setChecked(true);
    caseChk->setChecked(f.value(11).toInt() > 0);
    sidVal->setText(f.value(15));
    pidVal->setText(f.value(16));
    vstVal->setText(f.value(17));
    fldVal->setText(f.value(21));
    lvlVal->setText(f.value(18));
    crtVal->setText(f.value(19));
    mdfVal->setText(f.value(20));
    expVal->setText(f.value(28));
    progVal->setText(f.value(13));
    if (metaType == META_REASON) {
        const QString status = f.value(14);
        // An empty status or "*" names no particular status and leaves the three boxes as
        // clearSpec() left them. A text such as "1,3" ticks aprvCk and pendCk.
        if (!status.isEmpty() && status != QLatin1String("*")) {
            aprvCk->setChecked(status.contains(QLatin1Char('1')));
            rjctCk->setChecked(status.contains(QLatin1Char('2')));
            pendCk->setChecked(status.contains(QLatin1Char('3')));
        }
        pltVal->setText(view->getPltList());
        crtBy->setText(f.value(23));
        mdfBy->setText(f.value(24));
        rcodeVal->setText(f.value(25));
        rtextVal->setText(f.value(26));
    } else {
        set_VQ_spec(f.value(14));
        pltVal->setText(view->getPltList());
        crtBy->setText(f.value(23));
        mdfBy->setText(f.value(24));
        // Fields 25 and 26 have two uses: date and user of resolution for queries, code and text
        // for reasons. The metaType decides, so a view must be read by the kind of search that
        // wrote it.
        resVal->setText(f.value(25));
        resBy->setText(f.value(26));
        mqcCk->setChecked(view->mqc > 1);
    }
    // Kept as the criteria dialog writes it, so that the patient lookup
    // finds the dialog holding these very criteria.
    pidCriteria = viewCriteria(view->criteria);
    viewPidCriteria = pidCriteria;
    return takeViewPatients(subjectForm, embedded, dlgParent, QStringLiteral("Ostrella") + tr(" - Error"), pidCriteria,
               pidCriteriaSpec, pidCriteriaIds, useCriteriaPids, pidVal, criteriaLbl)
        != ViewPatients::Refused;
}

// Writes the criteria into the view, putting each in the field populateViewData() reads it from.
bool FindMeta::updateViewData(ViewData *view)
{
    if (!view)
        return false;
    QStringList &f = view->fields;
    // Writing by index past the end of a QStringList is not allowed, so a short list is first
    // filled up to its full length.
    while (f.size() < ViewData::FieldCount)
        f.append(QString());
    f[15] = sidVal->text().simplified();
    // Patients come either from the typed list or from criteria, never both: when criteria are in
    // use the list is saved empty and the criteria are kept in the view instead.
    f[16] = useCriteriaPids ? QString() : pidVal->text().simplified();
    f[17] = vstVal->text().simplified();
    f[21] = fldVal->text().simplified();
    f[18] = lvlVal->text().simplified();
    f[19] = crtVal->text().simplified();
    f[20] = mdfVal->text().simplified();
    // Expression, reason code and reason text are only trimmed, as blanks inside them may matter.
    // The lists are simplified, so "1,  2" is saved as "1, 2".
    f[28] = expVal->text().trimmed();
    f[13] = getProgName();
    view->criteria = useCriteriaPids ? viewCriteria(pidCriteria) : QString();
    if (metaType == META_REASON) {
        f[14] = getStatusList();
        view->setPltList(pltVal->text().simplified());
        f[23] = crtBy->text().simplified();
        f[24] = mdfBy->text().simplified();
        f[25] = rcodeVal->text().trimmed();
        f[26] = rtextVal->text().trimmed();
    } else {
        f[14] = get_VQ_spec();
        view->setPltList(pltVal->text().simplified());
        f[25] = resVal->text().simplified();
        f[23] = crtBy->text().simplified();
        f[24] = mdfBy->text().simplified();
        f[26] = resBy->text().simplified();
        view->mqc = getMQC();
    }
    return true;
}

// Compares the dialog with the view, using the same simplified() and trimmed() calls as
// updateViewData(). If the two differed, a view just saved could look changed. A null view counts
// as unchanged.
bool FindMeta::isViewDataChanged(ViewData *view) const
{
    if (!view)
        return false;
    const QStringList &f = view->fields;
    if (sidVal->text().simplified() != f.value(15))
        return true;
    if ((useCriteriaPids ? QString() : pidVal->text().simplified()) != f.value(16))
        return true;
    // Both sides pass through viewCriteria(), so they are compared in the same form.
    if (viewCriteria(view->criteria) != viewCriteria(pidCriteria))
        return true;
    if (fldVal->text().simplified() != f.value(21) || vstVal->text().simplified() != f.value(17)
        || lvlVal->text().simplified() != f.value(18) || crtVal->text().simplified() != f.value(19)
        || mdfVal->text().simplified() != f.value(20) || expVal->text().trimmed() != f.value(28)
        || getProgName() != f.value(13))
        return true;
    if (metaType == META_REASON) {
        return getStatusList() != f.value(14) || pltVal->text().simplified() != view->getPltList()
            || crtBy->text().simplified() != f.value(23) || mdfBy->text().simplified() != f.value(24)
            || rcodeVal->text().trimmed() != f.value(25) || rtextVal->text().trimmed() != f.value(26);
    }
    return get_VQ_spec() != f.value(14) || getMQC() != view->mqc || pltVal->text().simplified() != view->getPltList()
        || resVal->text().simplified() != f.value(25) || crtBy->text().simplified() != f.value(23)
        || mdfBy->text().simplified() != f.value(24) || resBy->text().simplified() != f.value(26);
}

// Returns true at once for a view without patient criteria. Otherwise it fills the dialog, and the
// result tells whether the patients were refused.
bool FindMeta::checkPidCriteria(ViewData *view)
{
    if (!view || trailerCriteria(view).isEmpty())
        return true;
    return populateViewData(view);
}

// Applies a view to the listing, as a filter or as a task set. viewApplying stays raised until
// return, so doFilter() asks for no confirmation and a view that finds nothing can be reported as
// cancelled.
bool FindMeta::filterByView(ViewData *view)
{
    Raised applying(viewApplying);
    if (!table || !view || !table->dataSource())
        return false;
    // Only a view without patient criteria is filled in here. One that has them must already be in
    // the dialog, through checkPidCriteria() or populateViewData(), or the search would run with
    // whatever the dialog holds.
    if (trailerCriteria(view).isEmpty())
        populateViewData(view);
    if (!verifySpec(true))
        return false;
    specDirty = false;
    const QStringList &f = view->fields;
    // Set before the search, because the cancel message and the task specification both use the
    // name.
    viewName = viewTitle(f);
    // A positive number in field 12 asks for a task set in the mode it encodes. An empty field,
    // text that is no number, or zero reads as 0 and gives a plain filter.
    const int n = f.value(12).toInt();
    if (n <= 0)
        return doFilter();
    const TaskMode asked = decodeViewTaskMode(n, study ? study->getUserPerm() : nullptr);
    // These three must be set before doTask(), which passes them on as the mode of the view.
    viewSignOffLevel = asked.signLevel;
    viewWorkMode = asked.workMode;
    viewDoEc = asked.doEc;
    return doTask(false);
}
