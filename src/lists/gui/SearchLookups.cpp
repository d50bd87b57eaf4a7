// The lookup pickers of the field search and the query and reason search.

#include "lists/gui/SearchLookups.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "tasks/gui/SubjectForm.h"
#include "util/RangeLists.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

namespace {

// SearchLookups is no QObject and so has no tr() of its own. The literal is the context under
// which translations are looked up, so a changed name here would lose them.
QString tr(const char *text)
{
    return QCoreApplication::translate("SearchLookups", text);
}

} // namespace

SearchLookups::SearchLookups(QWidget *pickerParent)
    : parent(pickerParent)
{ }

SearchLookups::~SearchLookups()
{
    // Pickers with a parent go with it.
    if (!parent)
        for (LookForm *look : pickers)
            delete look;
}

// Level leaves the switch for the last return, so a text comes back on every path.
QString SearchLookups::titleSuffix(Kind kind)
{
    switch (kind) {
    case Site:
        return tr(" - Sites...");
    case Visit:
        return tr(" - Assessments...");
    case Plate:
        return tr(" - Pages...");
    case Level:
        break;
    }
    return tr(" - Levels...");
}

// Each entry begins with its number and " - ", and the readable part follows. Without a study the
// list is empty.
QStringList SearchLookups::values(Kind kind, Study *study)
{
    QStringList out;
    if (!study)
        return out;
    switch (kind) {
    case Site: {
        const CenterList sites(study->centers);
        for (const Center *listed : sites.getCenterList()) {
            // The entry is built from what the lookup by number returns, not from the listed site
            // itself; a number the lookup does not resolve is skipped.
            const Center *c = sites.getCenter(listed->getNumber());
            if (!c)
                continue;
            QString value = QStringLiteral("%1 - %2").arg(c->getNumber()).arg(c->getName());
            if (c->isErrorMonitor())
                value += QStringLiteral(" (Error Monitor)");
            out.append(value);
        }
        break;
    }
    case Visit:
        out = study->visitMap.getRangeLabels();
        break;
    case Plate: {
        // Without a permission object the visibility of a page cannot be asked, so no page is
        // listed at all.
        EdcUserPerm *perm = study->getUserPerm();
        if (!perm)
            break;
        for (const ::Plate *p : std::as_const(study->plates))
            if (perm->isPlateVisible(p->getNumber()))
                out.append(QString::asprintf("%03u - ", p->getNumber()) + p->description);
        // Sorting as text gives page order only because the numbers are padded to three digits:
        // "007 - " comes before "012 - ", whereas a bare "12" would come before "7".
        out.sort();
        break;
    }
    case Level:
        // Levels 0 to 7 each get an entry; one without a label still shows its number.
        for (unsigned level = 0; level <= 7; ++level)
            out.append(QStringLiteral("%1 - %2").arg(level).arg(study->levelLabels.value(level)));
        break;
    }
    return out;
}

// run() calls this once for a kind and keeps the result. The entries therefore stay as they were
// at that first call, even when a later call passes another study.
LookForm *SearchLookups::build(Kind kind, Study *study) const
{
    auto *look = new LookForm(parent, true);
    look->addValueList(values(kind, study), true);
    look->setWindowTitle(QStringLiteral("Ostrella") + titleSuffix(kind));
    return look;
}

int SearchLookups::show(LookForm *look, QWidget *box)
{
    // run() passes null when no study has been given yet. The 0 returned is also the value of
    // QDialog::Rejected, so a missing picker reads like a cancelled one.
    if (!look)
        return 0;
    // A top-level window is moved in screen coordinates, hence mapToGlobal(): for a box 200 wide
    // the local point is (200, 0).
    if (box)
        look->move(box->mapToGlobal(QPoint(box->width(), 0)));
    return look->exec();
}

QStringList SearchLookups::tableFieldValues(VXtableView *table, EdcUserPerm *perm)
{
    QStringList out;
    if (!table)
        return out;
    ListData *list = table->dataSource();
    // Without list data blinded fields count as visible.
    const bool blinded = !list || (perm && perm->accessBlinded(list->getPlateNumber(), false));
    // The two lists run in parallel: the same index in both means the same shown column. Hidden
    // columns are left out of both, so they do not widen the padding either.
    QList<int> columns;
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        columns.append(c);
        headers.append(table->columnHeader(c));
    }
    int width = 10;
    for (const QString &h : std::as_const(headers))
        width = qMax(width, int(h.size()));
    // The 6 is the prefix, a number right-aligned in three places plus " - ". With a longest
    // header of 12, entries are padded to 18 and the descriptions line up two spaces further on.
    width += 6;
    for (int i = 0; i < columns.size(); ++i) {
        const FieldData *fd = table->getFieldData(columns.at(i));
        if (!fd || fieldHiddenFrom(fd->field, blinded))
            continue;
        // The search tests fields by their place in the record, wherever
        // the field chooser has moved their columns.
        QString value = QStringLiteral("%1 - %2").arg(fd->column + 1, 3).arg(headers.at(i));
        if (fd->field)
            value = value.leftJustified(width, QLatin1Char(' ')) + QStringLiteral("  ") + fd->field->getDesc();
        out.append(value);
    }
    return out;
}

QStringList SearchLookups::listFieldValues(ListData *list, int listPrefs, EdcUserPerm *perm)
{
    QStringList out;
    if (!list)
        return out;
    // Two bits of listPrefs choose the headers: 0x20000 takes the unique ones instead of the
    // generic ones, and 0x40000 is handed on as the numbered flag of either.
    const bool numbered = (listPrefs & 0x40000) != 0;
    const QStringList headers
        = (listPrefs & 0x20000) ? list->getAllUniqueHeaders(numbered) : list->getAllGenericHeaders(numbered);
    const QList<FieldData *> columns = list->getAllFieldData();
    const bool blinded = perm && perm->accessBlinded(list->getPlateNumber(), false);
    int width = 10;
    // value(i) gives an empty string past the end, so fewer headers than fields do no harm here or
    // below.
    for (int i = 0; i < columns.size(); ++i)
        width = qMax(width, int(headers.value(i).size()));
    width += 6;
    for (int i = 0; i < columns.size(); ++i) {
        const FieldData *fd = columns.at(i);
        if (!fd || fieldHiddenFrom(fd->field, blinded))
            continue;
        // The number is the field's place among all fields of the list, and skipped fields still
        // count: when the second is hidden, the entries run 1, 3, 4.
        QString value = QStringLiteral("%1 - %2").arg(i + 1, 3).arg(headers.value(i));
        if (fd->field)
            value = value.leftJustified(width, QLatin1Char(' ')) + QStringLiteral("  ") + fd->field->getDesc();
        out.append(value);
    }
    return out;
}

QStringList SearchLookups::metaFieldValues(ListData *list, bool blindedAccess)
{
    QStringList out;
    if (!list)
        return out;
    // Names and fields both in the record's order: the listing's display
    // order would pair a field with another's header.
    const QList<FieldData *> columns = list->getAllFieldData();
    const QStringList headers = list->getAllGenericHeaders(false);
    // With 10 fields the loop takes indexes 1 to 7, shown as 2 to 8; with three or fewer it takes
    // none.
    for (int i = 1; i < int(columns.size()) - 2; ++i) {
        const FieldData *fd = columns.at(i);
        if (!fd || fieldHiddenFrom(fd->field, blindedAccess))
            continue;
        // A column without a field definition falls back on its own description; when that is
        // empty too, the header stands alone.
        const QString desc = fd->field ? fd->field->getDesc() : fd->description;
        QString header = headers.value(i);
        if (!desc.isEmpty())
            header += QStringLiteral("\t\t (") + desc + QLatin1Char(')');
        out.append(QStringLiteral("%1 - %2").arg(i + 1).arg(header));
    }
    return out;
}

bool runPatientLookup(SubjectForm *subjectForm, bool embedded, QString &pidCriteria, QString &pidCriteriaSpec,
    QString &pidCriteriaIds, QString &viewPidCriteria, bool &useCriteriaPids, QLineEdit *pidVal, QLabel *criteriaLbl)
{
    if (!subjectForm)
        return false;
    // The dialog is brought in line with the caller's criteria before it opens. When they already
    // agree it is left alone, so what it holds from its last run stays.
    if (pidCriteria.isEmpty()) {
        subjectForm->clear();
    } else if (pidCriteria != subjectForm->getCriteria()) {
        subjectForm->clear();
        subjectForm->setCriteria(pidCriteria);
    }
    // On cancel the caller's strings, flag and widgets all keep their values.
    if (subjectForm->exec() != QDialog::Accepted)
        return false;
    pidCriteria = subjectForm->getCriteria();
    // The results of the previous run are reset first, because the branches below fill in only
    // what applies. Without criteria the spec stays empty and the ids stay "*".
    pidCriteriaSpec.clear();
    pidCriteriaIds = QStringLiteral("*");
    if (!pidCriteria.isEmpty()) {
        // The embedded form counts no patients: the ids stay "*" and the task spec is asked for
        // with 0.
        if (embedded) {
            pidVal->setText(tr("use patients from criteria"));
            pidCriteriaSpec = subjectForm->getTaskSpec(0);
        } else {
            const int n = subjectForm->pidList ? int(rl_nvalues(subjectForm->pidList, 1)) : 0;
            // Criteria that match nobody select nobody: the empty text, not
            // "*", which would search every patient.
            pidCriteriaIds.clear();
            if (n > 0) {
                // rl_tostring() hands over a C string that has to be released with free(), which
                // accepts null as well.
                char *text = rl_tostring(subjectForm->pidList, 1);
                pidCriteriaIds = text ? QString::fromUtf8(text) : QString();
                free(text);
            }
            pidVal->setText(tr("%1 patients from criteria").arg(n));
            pidCriteriaSpec = subjectForm->getTaskSpec(n);
        }
        // The box now holds a message instead of patient ids, so it is locked, and useCriteriaPids
        // is set along with it.
        pidVal->setEnabled(false);
        useCriteriaPids = true;
        criteriaLbl->show();
    } else {
        pidVal->clear();
        pidVal->setEnabled(true);
        useCriteriaPids = false;
        criteriaLbl->hide();
    }
    // The comparison comes after pidCriteria is updated, so accepting the same criteria again
    // returns false. Outside the embedded form the result is false in every case.
    if (embedded && pidCriteria != viewPidCriteria) {
        viewPidCriteria = pidCriteria;
        return true;
    }
    return false;
}

ViewPatients takeViewPatients(SubjectForm *subjectForm, bool embedded, QWidget *boxParent, const QString &errorTitle,
    const QString &pidCriteria, QString &pidCriteriaSpec, QString &pidCriteriaIds, bool &useCriteriaPids,
    QLineEdit *pidVal, QLabel *criteriaLbl)
{
    // The text of the patient box is not touched here; the box is only unlocked, so ids typed
    // earlier count again.
    if (pidCriteria.isEmpty() || !subjectForm) {
        useCriteriaPids = false;
        pidVal->setEnabled(true);
        criteriaLbl->hide();
        return ViewPatients::None;
    }
    // Refused criteria are cleared from the dialog, while the caller's flag, ids and box stay as
    // they were.
    if (!subjectForm->setCriteria(pidCriteria)) {
        searchshared::showErrorBox(
            boxParent, errorTitle, tr("Error in patient criteria:\n%1").arg(subjectForm->errorText), true);
        subjectForm->clear();
        return ViewPatients::Refused;
    }
    // The embedded form stops before any retrieval: pidCriteriaSpec and pidCriteriaIds are not
    // written.
    if (embedded) {
        useCriteriaPids = true;
        pidVal->setEnabled(false);
        pidVal->setText(tr("use patients from criteria"));
        criteriaLbl->show();
        return ViewPatients::Taken;
    }
    // pidList is read only after slotDone(), which does the dialog's retrieval; read earlier, it
    // would not reflect these criteria.
    subjectForm->slotDone();
    const int n = subjectForm->pidList ? int(rl_nvalues(subjectForm->pidList, 1)) : 0;
    // No error box is shown in this case, so the caller learns of it from Refused alone.
    if (n <= 0)
        return ViewPatients::Refused;
    char *text = rl_tostring(subjectForm->pidList, 1);
    pidCriteriaIds = text ? QString::fromUtf8(text) : QStringLiteral("*");
    free(text);
    pidVal->setText(tr("%1 patients from criteria").arg(n));
    pidCriteriaSpec = subjectForm->getTaskSpec(n);
    criteriaLbl->show();
    useCriteriaPids = true;
    return ViewPatients::Taken;
}
