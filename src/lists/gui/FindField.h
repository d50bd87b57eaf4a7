#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;
class ViewData;
class VXtableView;

// The field search of the data plates. Until the search is built it keeps
// what the List tab hands it and finds nothing: a view's patient criteria
// are accepted and a view filters no rows.
class FindField : public QDialog
{
    Q_OBJECT
public:
    FindField(QWidget *parent, bool searchMode, QWidget *subParent);

    void show();
    void slotUpdate() { }
    void clearExpression() { }
    void setEdcTask(EdcTask *task) { edcTask = task; }
    void setTable(Study *study, VXtableView *table);
    void setEnableMergeTask() { }
    bool checkPidCriteria(ViewData *) { return true; }
    bool filterByView(ViewData *) { return false; }

signals:
    void ApplyFilter();
    void ShowAllRecord();
    void TaskCreated(bool show);
    void ViewCancelled();

private:
    QPointer<EdcTask> edcTask;
    QPointer<Study> study;
    QPointer<VXtableView> table;
};
