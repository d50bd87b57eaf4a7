#pragma once

#include "entry/EdcWork.h"
#include "model/RangeList.h"
#include "tasks/TaskTree.h"
#include "tasks/gui/DataSelectForm.h"

#include <QDialog>
#include <QStringList>

class EdcTask;
class ExprEval;
class ExprForm;
class ListDataMap;
class LookForm;
class QcSpecForm;
class Study;
class SubjectForm;
class VXcomboBox;
class VXeditMenu;

// "Ostrella - Select by Data Fields": records, queries or reasons chosen by
// their fields, or by an edit-check program, become the task set (select
// mode 1). Build Set asks the task set for the matching records; further
// builds add to the set; Done keeps what was built and Cancel brings back
// the set from before the opening. The form is shared with the task
// definition dialog, whose task part stays hidden here.
class DataSelect : public QDialog, public DataSelectForm
{
    Q_OBJECT
public:
    explicit DataSelect(QWidget *parent = nullptr);
    ~DataSelect() override;

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);

    // The criteria as the form holds them now ("*" for no restriction);
    // the patients from criteria are sent as their ids, and a status list
    // of no box, every box or a program is no restriction.
    QString getPatientList() const;
    QString getStatusList() const;
    TaskControls controls() const override;

    int getMaxFieldNum() const;
    bool verifySpec(QString &kind, QString &sites, QString &patients, QString &plates, QString &visits, QString &fields,
        QString &levels, QString &statuses, QString &creations, QString &modifications, QString &resolutions,
        QString &pattern, QString &creationDays, QString &modificationDays, QString &resolutionDays,
        QString &expression);
    bool isSpecChanged() const;

    VXcomboBox *getModeBox() const { return modeBox; }
    SubjectForm *getSubjectForm() const { return subjectForm; }
    QcSpecForm *getQcSpecForm() const { return qcSpecForm; }
    ExprForm *getExprForm() const { return exprForm; }
    QString getSpecText() const { return specText; }
    // The 24 values of the last request handed to the task set, in order.
    QStringList getRequestValues() const { return requestValues; }
    int getExprPlate() const { return exprPlate; }
    int getLookupPlate() const { return lookupPlate; }
    QString getCriteriaString() const { return criteriaString; }
    QString getCriteriaPids() const { return criteriaPids; }

    // Dialog state shared by every instance for the whole run.
    static bool spec_changed;
    static bool first_set;
    static bool undo_merge_on_cancel;
    static bool use_criteria_pids;
    static bool is_1st_open;
    static const QString LEVEL_ALL;

public slots:
    int exec() override;
    void reject() override;
    void slotOkBtn();
    void slotDoneBtn();
    void slotClearBtn();
    void slotCancelBtn();
    void slotPlateLookup() { criteriaLookup(PlateLookup, study); }
    void slotPlateValueSelected(const QString &value) { takeChoice(pltVal, value); }
    void slotSetLevelEnabled(const QString &mode);
    void slotCustomContextMenuRequested();
    void slotSpecChanged();
    void slotCheckProgram();
    void slotSiteLookup() { criteriaLookup(SiteLookup, study); }
    void slotPatientLookup();
    void slotVisitLookup() { criteriaLookup(VisitLookup, study); }
    void slotSiteSelected(const QString &value) { takeChoice(sidVal, value); }
    void slotVisitSelected(const QString &value) { takeChoice(vstVal, value); }
    void slotFieldLookup();
    void slotFieldSelected(const QString &value) { takeChoice(fldVal, value); }
    void slotLevelLookup() { criteriaLookup(LevelLookup, study); }
    void slotLevelSelected(const QString &value) { takeChoice(lvlVal, value); }
    void slotQcDetail();
    void slotQcDetailChanged(bool clearOnly);
    void slotExpressionEditor();
    void slotEnableExpression();

protected slots:
    void slotUseStatus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QLineEdit *> entries() const;
    void showError(const QString &errors);

    struct BuiltSpec
    {
        QString kind, program, sites, patients, plates, visits, fields, levels, statuses, creations, modifications,
            pattern, expression, resolutions, creator, modifier, resolver;
        QString qcUsage, qcType, qcProblem, qcStatus, qcQuery, qcLastReport, qcNote, qcReply;
    };

    Study *study = nullptr;
    EdcTask *edcTask = nullptr;
    VXcomboBox *modeBox;
    VXeditMenu *editMenu;
    VXeditMenu *exprEditMenu;
    QcSpecForm *qcSpecForm;
    SubjectForm *subjectForm;
    Q_UINT32RangeList siteRanges;
    Q_UINT64RangeList patientRanges;
    Q_UINT32RangeList plateRanges;
    Q_UINT32RangeList fieldRanges;
    Q_UINT32RangeList visitRanges;
    Q_UINT32RangeList levelRanges;
    BuiltSpec builtSpec;
    QString qcUsage, qcType, qcProblem, qcStatus, qcQuery, qcLastReport, qcNote, qcReply;
    EDC_Work savedWorkMode = EDC_WORK_VIEW;
    EDC_Select savedSelectMode = EDC_SELECT_ALL;
    int savedSignOffLevel = 1;
    bool savedDoEc = true;
    QString specText;
    ListDataMap *listDataMap = nullptr;
    ExprForm *exprForm;
    ExprEval *exprEval;
    int exprPlate = 0;
    int lookupPlate = 0;
    QString criteriaSpec;
    QString criteriaString;
    QString criteriaPids;
    QStringList requestValues;
};
