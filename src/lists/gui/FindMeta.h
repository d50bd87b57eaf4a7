#pragma once

#include "lists/gui/SearchDialog.h"

#include "lists/gui/FindMetaForm.h"
#include "model/RangeList.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class AskForm;
class EdcTask;
class EmailForm;
class ExprTableSource;
class ExprEval;
class ExprForm;
class ListData;
class ListSelect;
class QcCount;
class QC_record;
class RSN_record;
class SearchLookups;
class Study;
class SubjectForm;
class ViewData;
class VXeditMenu;
class VXtableView;

enum Meta_Type { META_QUERY = 0, META_REASON = 1 };

// The search window of the query listing (plate 511) and of the reason
// listing (plate 510): it finds the next matching query or reason, filters
// the listing, makes or extends the task set, counts the listed queries by
// usage, type, status and problem code and prints their status report. Made
// with the flag false it is a criteria page of the view definition dialog.
class FindMeta : public SearchDialog, public Ui::FindMeta
{
    Q_OBJECT
public:
    FindMeta(QWidget *parent, bool standalone, QWidget *subParent = nullptr);
    ~FindMeta() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void setMetaType(Meta_Type mode, bool standalone);
    // The same with the mode as a number: 0 queries, anything else reasons.
    void setMetaType(int mode, bool standalone) { setMetaType(mode == 0 ? META_QUERY : META_REASON, standalone); }
    Meta_Type getMetaType() const { return metaType; }
    void setTable(Study *study, VXtableView *table);
    void setEdcTask(EdcTask *task);
    void setEmailWin(EmailForm *form);
    void setListData(ListData *list, int plate);
    void setEnableMergeTask();

    // Criteria.
    void clearExpression();
    void clearSpec();
    bool verifySpec(bool show);
    bool validateSpec(bool show);
    QString getSiteList() const;
    QString getPatientList() const;
    QString getVisitList() const;
    QString getPlateList() const;
    QString getFieldList() const;
    QString getLevelList() const;
    QString getCreateList() const;
    QString getModifyList() const;
    QString getResolveList() const;
    QString getExpList() const;
    QString getProgName() const;
    QString getStatusList() const;
    QString getQcStatus() const;
    QString getQcType() const;
    QString getQcUsage() const;
    QString getQcProb() const;
    int getMaxFieldNum() const;

    // Per-field query counts.
    void clearQcCount();
    void buildQcCount();
    QcCount *getQcCount() const { return qcCount; }

    // Find, filter and task set.
    bool searchQc(QC_record *query);
    bool searchRsn(RSN_record *reason);
    bool searchQc(int row);
    bool searchRsn(int row);
    bool nextRow(int row, int *next);
    bool currRow(int *row);
    void doSearch();
    bool doFilter();
    bool doTask(bool add);
    void taskFromSearch(bool add);

    // Saved views.
    QString get_VQ_spec() const;
    void set_VQ_spec(const QString &spec);
    bool populateViewData(ViewData *view);
    bool updateViewData(ViewData *view);
    bool isViewDataChanged(ViewData *view) const;
    bool checkPidCriteria(ViewData *view);
    bool filterByView(ViewData *view);
    int getMQC() const;

    // The query status report.
    QString reportText() const;
    bool doPrint(const QString &pdfFile, QString *cause = nullptr);
    bool doEmail();

    int getSearchAlg() const { return searchAlg; }
    QString getTaskSpec() const { return taskSpec; }
    QString getReportSpec() const { return reportSpec; }
    QString getErrorText() const { return errorText; }
    int getMatchCount() const { return matchCount; }
    bool isNewSearch() const { return newSearch; }
    bool isSpecDirty() const { return specDirty; }
    int getLookupPlate() const { return lookupPlate; }
    QStringList getCrtByList() const { return crtByList; }
    SearchLookups *lookups() const { return lookupSet; }
    SubjectForm *getSubjectForm() const { return subjectForm; }
    AskForm *getResetAsk() const { return resetAsk; }
    bool usesCriteriaPids() const { return useCriteriaPids; }

signals:
    void ApplyFilter();
    void ShowAllRecord();
    void TaskCreated(bool byView);
    void SpecChanged();
    void ViewCancelled();

public slots:
    void slotFind();
    void slotUpdate();
    void slotSave();
    void slotPrint();
    void slotReset();
    void slotCancel();
    void slotQcDetailChanged();
    void slotFieldLookup();
    void slotPatientLookup();
    void slotFieldSelected(const QString &text);
    void slotCustomContextMenuRequested();
    void slotSpecChanged();
    void slotEnableFieldLookup();
    void slotExpressionEditor();
    void slotSetFindLabel();
    void slotNewTask();
    void slotAddTask();
    void slotToggleProgram();
    void slotToggleFilter();
    int exec() override;
    void show();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QLineEdit *> criterionFields() const;
    QList<QCheckBox *> qcDetailBoxes() const;
    QList<QLabel *> countLabels() const;
    void prepare();
    void fitMinimumToLayout();
    bool taskActive() const;
    bool isUp() const;
    bool dateIn(const QString &stamp, const Q_UINT64RangeList &list) const;
    bool userIn(const QString &stamp, const QStringList &names) const;
    bool textHas(const QString &text, const QString &part) const;
    // The site, patient, visit, plate, field, level, date and user tests
    // that a query and a reason meet alike.
    template <class Meta> bool meetsPlaceAndStamps(const Meta *meta) const;
    // The record test of filter and task: program keys, criteria, expression.
    bool rowMatches(int row, bool progKeys, bool noCriteria);
    void noMatchMessage();
    void viewCancelledMessage();
    QString noMatchText() const;

    QPointer<EdcTask> edcTask;
    QPointer<EmailForm> emailWin;
    ListSelect *listSelect = nullptr;
    VXtableView *table = nullptr;
    VXeditMenu *editMenu = nullptr;
    VXeditMenu *expEditMenu = nullptr;
    ExprForm *exprForm = nullptr;
    ExprEval *exprEval = nullptr;
    AskForm *resetAsk = nullptr;
    QWidget *dlgParent = nullptr;
    Meta_Type metaType = META_QUERY;
    int searchAlg = 0;
    bool newSearch = true;
    bool specDirty = true;
    Q_UINT64RangeList sidPidList;
    Q_UINT32RangeList vstList;
    Q_UINT32RangeList pltList;
    Q_UINT32RangeList fldList;
    Q_UINT32RangeList staList;
    Q_UINT32RangeList probList;
    Q_UINT32RangeList useList;
    Q_UINT32RangeList typeList;
    Q_UINT32RangeList lvlList;
    Q_UINT64RangeList crtList;
    Q_UINT64RangeList mdfList;
    Q_UINT64RangeList resList;
    QStringList crtByList;
    QStringList mdfByList;
    QStringList resByList;
    QString qcUsage;
    QString qcType;
    QString qcProb;
    QString qcStatus;
    QString taskSpec;
    QString reportSpec;
    int matchCount = 0;
    bool embedded = false;
    bool viewApplying = false;
    QString viewName;
    int viewWorkMode = 0;
    int viewSignOffLevel = 1;
    bool viewDoEc = false;
    QcCount *qcCount = nullptr;
    SubjectForm *subjectForm = nullptr;
    QString pidCriteriaSpec;
    QString pidCriteria;
    QString pidCriteriaIds = QStringLiteral("*");
    QString viewPidCriteria;
    int lookupPlate = 0;
    QString errorText;
    ExprTableSource *tableSource = nullptr;
    bool ownsSubDialogs = false;
    // Whether the patient criterion comes from the patient criteria dialog:
    // one flag per dialog, so the query and the reason search never take
    // each other's patients.
    bool useCriteriaPids = false;
};
