#pragma once

#include "lists/gui/FieldSearchForm.h"

#include <QPointer>
#include <QString>

#include <memory>

class AskForm;
class EdcTask;
class EdcUserPerm;
class ExprEval;
class ExprForm;
class ListData;
class ListSelect;
class LookForm;
class SearchLookups;
class Record;
class Study;
class SubjectForm;
class ViewData;
class VXeditMenu;
class VXgridView;
class VXtableView;

namespace searchshared {
class TableSource;
}

// The field search of a plate listing: it tests the records of the listed
// plate by their field values, the queries and reasons on those fields and
// record criteria, and finds the next matching cell, filters the listing
// down to the matching records, or makes or grows the task set with them.
// The List tab owns one standalone window; the view definition dialog
// embeds one (no action buttons) to edit the field criteria of a saved view.
class FindField : public FieldSearchForm
{
    Q_OBJECT
public:
    FindField(QWidget *parent, bool standalone, QWidget *dialogParent);
    ~FindField() override;

    void setTable(Study *study, VXtableView *table);
    void setListData(ListData *data, int prefs);

    // Criteria (their texts, the check, the membership tests).
    void clearSpec() override;
    bool verifySpec(bool showErrors) override;
    QString getPltList() const override;
    QString getFldList() const override;
    QString getStaList() const override;
    bool isFldInList(int column) const override;

    // Find, filter and task set.
    void doSearch() override;
    bool searchData(Record *record);
    bool searchData(int row);
    bool searchData(int row, int col) override;
    bool searchMeta(int row, int col) override;
    bool doFilter() override;
    bool doTask(bool add) override;

    // Saved views.
    bool updateViewData(ViewData *view);
    bool isViewDataChanged(ViewData *view) const;
    bool populateViewData(ViewData *view);
    bool checkPidCriteria(ViewData *view);
    bool filterByView(ViewData *view);

    // What the dialog holds, for its owners and tests.
    int getRecAlg() const { return recAlg; }
    QString getValueSpec() const { return valueSpec; }
    QString getErrorText() const { return errorText; }
    bool isSpecDirty() const { return specDirty; }
    bool isLostMode() const { return lostMode; }
    bool isEmbedded() const { return embedded; }
    LookForm *fieldLookup() const { return fieldLook; }
    SearchLookups *lookups() const { return lookupSet; }
    // The record keys of the last task action, in the order they were added.
    QStringList lastTaskKeys() const { return taskKeys; }

public slots:
    void slotEnableFindValue() override;
    void slotSetSearchAlg() override;
    void slotSetSearchRecAlg() override;
    void slotFieldLookup() override;
    void slotExpressionEditor() override;
    void slotShowLost(bool lost);
    // The owner's slotUpdate(): the field search keeps no counts to refresh.
    void slotUpdate();

private:
    void prepare() override;
    void takeValueTests();
    VXgridView *searchTable() const override;
    QString expressionError(const QString &text) override;
    bool walksByCell() const override;
    // Cell or record criteria, or a program to filter by.
    bool hasFindCriteria() const override;
    bool mayTest(Record *record, int col) const;
    bool scanRows(QStringList *keys, int *count, bool *anyCriteria);
    void noMatch(bool revert);

    EdcUserPerm *userPerm = nullptr;
    VXtableView *table = nullptr;
    // The site, visit, plate and level pickers, built at their first use.
    ExprForm *exprForm = nullptr;
    ExprEval *exprEval = nullptr;
    QString findValue;
    QString qcText;
    QString rsnText;
    int &recAlg = recordAlg;
    QString valueSpec;
    int listPrefs = 0;
    bool viewApplying = false;
    ListData *listData = nullptr;
    QString viewName;
    bool lostMode = false;
    QStringList taskKeys;
    // Whether the row Find is in meets the record criteria: one per dialog,
    // so the view definition's copy never changes what the List tab's
    // search uses.
    bool rec_found = false;
    // The table as the expression evaluator and editor read it.
    std::unique_ptr<searchshared::TableSource> tableSource;
};
