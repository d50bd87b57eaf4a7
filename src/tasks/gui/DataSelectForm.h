#pragma once

#include "tasks/TaskCriteria.h"
#include "ui_DataSelect.h"

#include <QString>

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
    // Enables the patient entry, empties the criteria entries, unchecks the
    // status boxes with their own labels back and chooses data records.
    void clearCriteriaEntries();
};
