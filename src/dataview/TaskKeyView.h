#pragma once

#include "dataview/KeyTableView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <QStringList>

class DataForm;
class EdcTask;

// Every page of the task set as a row of keys "site|patient|visit|plate|",
// in the task set's order (sites ascending, a site's patients ascending).
class TaskKeyData : public KeyListData
{
    Q_OBJECT
public:
    explicit TaskKeyData(QObject *parent = nullptr);

    void setEdcTask(EdcTask *task);
    QString cell(int row, int column) const override;
    int numRows() const override { return int(keyList.size()); }
    int find(int site, long long patient, int visit, int plate) const override;

    QPointer<EdcTask> edcTask;

public slots:
    void slotBuildKeyList();

private:
    QStringList keyList;
};

// The table model over one TaskKeyData; the Data page gives the levels and
// the icons of the open patient's pages.
class TaskKeyModel : public KeyTableModel
{
    Q_OBJECT
public:
    explicit TaskKeyModel(QObject *parent = nullptr);
    ~TaskKeyModel() override;

    QIcon headerIcon(int row) const override;
    TaskKeyData *dataSource() const { return keyData; }
    void setDataWindow(DataForm *form);
    void setEdcTask(EdcTask *task);

    QPointer<EdcTask> edcTask;

protected:
    QVariant cellText(int row, int column) const override;

private:
    TaskKeyData *keyData;
    QPointer<DataForm> dataWindow;
};

// The vertical header of the task key list: a page's tree icon, or a mark
// telling done and pending task pages apart.
class TaskKeyHeaderView : public KeyIconHeaderView
{
    Q_OBJECT
public:
    explicit TaskKeyHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
};

// The task set's pages in place of the record tree while a task selection
// is active. Every row is a page: a click or key on a row opens it through
// the Data page.
class TaskKeyView : public KeyTableView
{
    Q_OBJECT
public:
    explicit TaskKeyView(QWidget *parent = nullptr);

    void setEdcTask(DataForm *form, EdcTask *task);
    using KeyTableView::selectRow;
    bool selectRow(int row, int column) override;
    bool selectPrevRow() override;
    bool selectNextRow() override;
    TaskKeyModel *keyModel() const { return keyMdl; }

private:
    TaskKeyModel *keyMdl = nullptr;
    QPointer<DataForm> dataForm;
};
