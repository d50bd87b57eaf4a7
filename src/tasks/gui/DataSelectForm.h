#pragma once

#include "tasks/TaskCriteria.h"
#include "ui_DataSelect.h"

#include <QString>

#include <functional>

class ExprEval;
class ExprForm;
class ListData;
class LookForm;
class QcSpecForm;
class SubjectForm;
class QObject;
class QWidget;
class Study;

// The record selection form that the data-field selection DataSelect and
// the task definition TaskDefine both show: the criteria as the form holds
// them, read the one way both dialogs store and send them, and the part of
// Clear that empties the criteria entries. Each dialog adds what it keeps
// beside the form (the expression's plate, patients from criteria, the
// query details) to what the form reads.
class DataSelectForm : public Ui::DataSelect
{
public:
    virtual ~DataSelectForm() = default;

    // The criteria as the form holds them now ("*" for no restriction).
    QString getUseType() const;
    QString getSiteList() const;
    QString getPatientList() const;
    QString getVisitList() const;
    QString getPlateList() const;
    QString getFieldList() const;
    QString getLevelList() const;
    QString getStatusList() const;
    QString getCreateList() const;
    QString getModifyList() const;
    QString getResolveList() const;
    QString getPattern() const;
    QString getExpression() const;
    QString getProgram() const;

    // The controls as the readers, the check and the change detection read
    // them: the form's entries and boxes, and what the dialog adds.
    virtual TaskControls controls() const;

protected:
    DataSelectForm() = default;

    // The lookups of the criteria entries: sites, assessments, pages, the
    // fields of one page's list and levels.
    enum CriteriaLookup { SiteLookup, VisitLookup, PlateLookup, FieldLookup, LevelLookup };
    // Where a dialog shows its lookups: the parent, whether every list is
    // sorted by its numbers (the pages always are), and whether a lookup
    // opens below its entry or beside it.
    struct LookupPlace
    {
        QWidget *parent = nullptr;
        bool sorted = false;
        bool below = false;
    };
    // Where this dialog shows its lookups, and the object their choices
    // are delivered in.
    void setLookupPlace(const LookupPlace &place, QObject *owner);
    // Shows the lookup `kind` over the study's setup (the field lookup over
    // `fields`, hidden fields left out unless `blinded`); a choice goes into
    // the kind's entry. The site, assessment and level lookups are made
    // once and kept for the study; the page and field lookups at each use.
    void criteriaLookup(
        CriteriaLookup kind, const Study *study, const ListData *fields = nullptr, bool blinded = false);
    LookForm *keptLookup(CriteriaLookup kind) const { return kept[kind]; }
    // The kept lookups list the study they were made for: a new study
    // drops them.
    void dropKeptLookups();
    // A value chosen in a lookup goes into its entry; an empty one changes
    // nothing.
    static void takeChoice(QLineEdit *entry, const QString &value);
    // Opens the patient criteria dialog on `criteria`; OK gives `criteria`
    // the dialog's. False when it was cancelled.
    static bool editPatientCriteria(SubjectForm *form, QString &criteria);
    // Runs the expression editor over a page's list; OK puts its
    // expression into the entry.
    void editExpression(ListData *list, ExprEval *eval, ExprForm *editor);
    // The eight query details (usage, type, status, problem, report,
    // query, note, reply) read from `form`, or all cleared; the info line
    // says which.
    void readQcDetails(const QcSpecForm *form, bool clearOnly, QString *const (&details)[8]);

    // Enables the patient entry, empties the criteria entries, unchecks the
    // status boxes with their own labels back and chooses data records.
    void clearCriteriaEntries();

private:
    LookupPlace place;
    QObject *lookupOwner = nullptr;
    LookForm *kept[LevelLookup + 1] = {};
};
