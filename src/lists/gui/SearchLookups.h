#pragma once

#include "widgets/LookForm.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>

class EdcUserPerm;
class ListData;
class QLabel;
class Study;
class SubjectForm;
class VXtableView;

// The lookup pickers beside the criteria of the field search and of the
// query and reason search: sites, assessments, pages and levels in pickers
// built at their first use and kept, the fields of a listing, and the
// patients that the patient criteria dialog selects.
class SearchLookups
{
public:
    enum Kind { Site = 0, Visit = 1, Plate = 2, Level = 3 };

    // pickerParent is the parent of the pickers; without one the pickers
    // are top-level windows that this object deletes.
    explicit SearchLookups(QWidget *pickerParent);
    ~SearchLookups();
    SearchLookups(const SearchLookups &) = delete;
    SearchLookups &operator=(const SearchLookups &) = delete;

    // The picker of the kind, built with the study's values at the first
    // call that has a study, its choice connected to slot of receiver; then
    // shown modally just right of box. Nothing without a study and without
    // a picker built before.
    template <class R, class S>
    void run(Kind kind, Study *study, QLineEdit *box, R *receiver, void (S::*slot)(const QString &))
    {
        if (!pickers[kind] && study) {
            pickers[kind] = build(kind, study);
            QObject::connect(pickers[kind], &LookForm::ValueSelected, receiver, slot);
        }
        show(pickers[kind], box);
    }
    LookForm *picker(Kind kind) const { return pickers[kind]; }

    static QStringList values(Kind kind, Study *study);
    static QString titleSuffix(Kind kind);
    // Moves the picker just right of the box's top-right corner and runs it.
    static int show(LookForm *look, QWidget *box);

    // The field search's field picker: a table's shown columns (blinded
    // fields only with blinded access), or a view's list data with the
    // view's header style.
    static QStringList tableFieldValues(VXtableView *table, EdcUserPerm *perm);
    static QStringList listFieldValues(ListData *list, int listPrefs, EdcUserPerm *perm);
    // The query and reason search's field picker: the plate's list data,
    // without its first and last two columns.
    static QStringList metaFieldValues(ListData *list, bool blindedAccess);

private:
    LookForm *build(Kind kind, Study *study) const;

    QWidget *parent;
    LookForm *pickers[4] = { nullptr, nullptr, nullptr, nullptr };
};

// Runs the patient criteria dialog and takes its criteria: the criteria
// text, their readable form, the patient ids they gave as range text (empty
// when they match nobody, "*" without criteria) and whether the patients
// come from the criteria; pidVal and criteriaLbl show the outcome. True
// when, in the embedded form, the criteria differ from viewPidCriteria, the
// criteria last announced, which then takes them (the caller emits
// SpecChanged()).
bool runPatientLookup(SubjectForm *subjectForm, bool embedded, QString &pidCriteria, QString &pidCriteriaSpec,
    QString &pidCriteriaIds, QString &viewPidCriteria, bool &useCriteriaPids, QLineEdit *pidVal, QLabel *criteriaLbl);

// What became of the patient criteria of a saved view.
enum class ViewPatients { None, Taken, Refused };

// Gives the patient criteria of a saved view to the patient criteria
// dialog: none leave the typed patient ids in force; criteria the dialog
// refuses are said in an error box titled errorTitle on boxParent. In the
// embedded form the view keeps the criteria; otherwise the dialog retrieves
// the patients, and criteria that give none are refused as well.
ViewPatients takeViewPatients(SubjectForm *subjectForm, bool embedded, QWidget *boxParent, const QString &errorTitle,
    const QString &pidCriteria, QString &pidCriteriaSpec, QString &pidCriteriaIds, bool &useCriteriaPids,
    QLineEdit *pidVal, QLabel *criteriaLbl);
