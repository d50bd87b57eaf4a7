#pragma once

#include "lists/gui/FieldSearchForm.h"

#include <QPointer>
#include <QString>

class AskForm;
class EdcTask;
class EdcUserPerm;
class ListSelect;
class LookForm;
class MOD_record;
class ModData;
class ModExprEval;
class ModExprForm;
class ModTable;
class Study;
class SubjectForm;
class ViewData;
class VXgridView;
class VXeditMenu;

// The search criteria dialog of the listing by module. In search mode it
// finds the next matching cell or row of the module table, filters the
// table or makes a task set of the matches; in definition mode it is the
// module page of the view definition dialog and only edits criteria, which
// it writes into, compares with and reads from a saved view.
class ModFindField : public FieldSearchForm
{
    Q_OBJECT
public:
    ModFindField(QWidget *parent, bool searchMode, QWidget *subParent);
    ~ModFindField() override;

    void setTable(Study *study, ModTable *table);
    void setPreference(int word);
    void setModData(ModData *data, int preference);
    void clearSpec() override;
    bool verifySpec(bool showError) override;

    QString getFldList() const override;
    QString getPltList() const override;
    QString getStaList() const override;

    bool isFldInList(int displayColumn) const override;

    // Search, filter and task set.
    void doSearch() override;
    bool doFilter() override;
    bool doTask(bool merge) override;
    bool searchData(int row);
    bool searchData(MOD_record *record);
    bool searchData(int row, int displayColumn) override;
    bool searchMeta(int row, int displayColumn) override;

    // Saved views.
    bool updateViewData(ViewData *view);
    bool isViewDataChanged(ViewData *view) const;
    bool populateViewData(ViewData *view);
    bool filterByView(ViewData *view);
    bool checkPidCriteria(ViewData *view);

    int getSearchRecAlg() const { return searchRecAlg; }
    QString getFieldSpec() const { return fieldSpec; }

public slots:
    void slotEnableFindValue() override;
    void slotSetSearchAlg() override;
    void slotSetSearchRecAlg() override;
    void slotFieldLookup() override;
    void slotSiteLookup() override;
    void slotVisitLookup() override;
    void slotPlateLookup() override;
    void slotLevelLookup() override;
    void slotExpressionEditor() override;

private:
    bool rowPass(QStringList *keys, int *count);
    bool hasCellCriteria() const { return searchAlg > 0; }
    VXgridView *searchTable() const override;
    QString expressionError(const QString &text) override;
    bool walksByCell() const override { return hasCellCriteria(); }
    void noMatch(bool revert);
    void runLookup(LookForm *look, QLineEdit *box);
    void prepare() override;

    QPointer<EdcTask> &task = edcTask;
    EdcUserPerm *perm = nullptr;
    VXeditMenu *&exprEditMenu = expEditMenu;
    ModTable *table = nullptr;
    ListSelect *&taskDialog = listSelect;
    LookForm *&fieldLookup = fieldLook;
    LookForm *siteLookup = nullptr;
    LookForm *visitLookup = nullptr;
    LookForm *levelLookup = nullptr;
    LookForm *plateLookup = nullptr;
    ModExprForm *exprForm = nullptr;
    ModExprEval *exprEval = nullptr;
    QWidget *&dialogParent = dlgParent;
    QString findText;
    QString qcText;
    QString rsnText;
    int &searchRecAlg = recordAlg;
    // The criteria have changed since the last check.
    bool &needVerify = specDirty;
    // The criteria the last check read, by the names the module search
    // gives them.
    Q_UINT32RangeList &fldRanges = fldList;
    Q_UINT32RangeList &vstRanges = vstList;
    Q_UINT32RangeList &pltRanges = pltList;
    Q_UINT32RangeList &staRanges = staList;
    Q_UINT64RangeList &sidRanges = sidList;
    Q_UINT64RangeList &pidRanges = pidList;
    Q_UINT64RangeList &crtRanges = crtList;
    Q_UINT64RangeList &mdfRanges = mdfList;
    Q_UINT32RangeList &lvlRanges = lvlList;
    QString fieldSpec;
    int preference = 0;
    bool &definitionMode = embedded;
    bool byView = false;
    ModData *modData = nullptr;
    QString viewTitle;
    int &viewLevel = viewSignOffLevel;
    // The patient criteria's ids and whether they are in force, by the
    // names the module search gives them.
    QString &criteriaPidList = pidCriteriaIds;
    QString &announcedCriteria = viewPidCriteria;
    bool &useCriteriaPidsFlag = use_criteria_pids;
    // Whether the row Find examines meets the record criteria; kept
    // between presses within one walk, one per dialog.
    bool recFound = false;
};
