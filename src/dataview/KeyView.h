#pragma once

#include <QList>
#include <QPointer>
#include <QTreeWidget>

class DataForm;
class EdcTask;
class RecordTree;

// The list of page keys that can replace the record tree on the Data tab.
// Until the key lists are built it lists nothing; it keeps its task set and
// tree and the page it was last asked to select.
class KeyView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit KeyView(QWidget *parent = nullptr);

    void setEdcTask(EdcTask *task) { edcTask = task; }
    void setRecTree(RecordTree *t) { tree = t; }
    // Site, patient, visit and plate of the page to select.
    void selectRow(int site, qint64 patient, int visit, int plate);

    QPointer<EdcTask> edcTask;
    QPointer<RecordTree> tree;
    QList<qint64> selected;

public slots:
    void slotBuildKeyList(bool rebuild);
    void slotUpdateKeyListValue() { }
};

// The task set's page keys in place of the record tree.
class TaskKeyView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TaskKeyView(QWidget *parent = nullptr);

    void setEdcTask(DataForm *form, EdcTask *task)
    {
        dataWin = form;
        edcTask = task;
    }
    void selectRow(int site, qint64 patient, int visit, int plate);

    QPointer<DataForm> dataWin;
    QPointer<EdcTask> edcTask;
    QList<qint64> selected;
};
