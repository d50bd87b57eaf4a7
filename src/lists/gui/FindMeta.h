#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class EmailForm;
class Study;
class ViewData;
class VXtableView;

// The search of the queries list (meta type 0) and of the reasons list
// (meta type 1). Until the search is built it keeps what the List tab hands
// it and finds nothing: a view's patient criteria are accepted and a view
// filters no rows.
class FindMeta : public QDialog
{
    Q_OBJECT
public:
    FindMeta(QWidget *parent, bool searchMode, QWidget *subParent);

    void setMetaType(int type, bool searchMode);
    int metaType() const { return type; }
    void show();
    void slotUpdate() { }
    void clearExpression() { }
    void setEdcTask(EdcTask *task) { edcTask = task; }
    void setTable(Study *study, VXtableView *table);
    void setEnableMergeTask() { }
    void setEmailWin(EmailForm *form) { emailWin = form; }
    void clearQcCount() { }
    void buildQcCount() { }
    bool checkPidCriteria(ViewData *) { return true; }
    bool filterByView(ViewData *) { return false; }

signals:
    void ApplyFilter();
    void ShowAllRecord();
    void TaskCreated(bool show);
    void ViewCancelled();

private:
    int type = 0;
    QPointer<EdcTask> edcTask;
    QPointer<EmailForm> emailWin;
    QPointer<Study> study;
    QPointer<VXtableView> table;
};
