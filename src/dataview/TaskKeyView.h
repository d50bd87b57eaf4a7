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
class TaskKeyData : public QObject
{
    Q_OBJECT
public:
    explicit TaskKeyData(QObject *parent = nullptr);

    void setEdcTask(EdcTask *task);
    QString cell(int row, int column) const;
    QString getHeader(int column) const;
    int numRows() const { return int(keyList.size()); }
    int numCols() const { return int(headerList.size()); }
    // The row of that page, or -1.
    int find(int site, long long patient, int visit, int plate) const;

    QPointer<EdcTask> edcTask;

public slots:
    void slotBuildKeyList();

signals:
    void KeyListChanged();

private:
    QStringList keyList;
    QStringList headerList;
};

// The table model over one TaskKeyData; the Data page gives the levels and
// the icons of the open patient's pages.
class TaskKeyModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TaskKeyModel(QObject *parent = nullptr);
    ~TaskKeyModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QIcon headerIcon(int row) const;
    int find(int site, long long patient, int visit, int plate) const;
    TaskKeyData *dataSource() const { return keyData; }
    void setDataWindow(DataForm *form);
    void setEdcTask(EdcTask *task);

    QPointer<EdcTask> edcTask;

private:
    TaskKeyData *keyData = nullptr;
    QPointer<DataForm> dataWindow;
};

// The vertical header of the task key list: a page's tree icon, or a mark
// telling done and pending task pages apart.
class TaskKeyHeaderView : public KeyIconHeaderView
{
    Q_OBJECT
public:
    explicit TaskKeyHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QIcon rowIcon(int row) const override;
};

// The task set's pages in place of the record tree while a task selection
// is active. Every row is a page: a click or key on a row opens it through
// the Data page.
class TaskKeyView : public KeyTableView
{
    Q_OBJECT
public:
    explicit TaskKeyView(QWidget *parent = nullptr);
    ~TaskKeyView() override;

    void setEdcTask(DataForm *form, EdcTask *task);

    bool selectRow(int site, long long patient, int visit, int plate);
    bool selectRow(int row, int column) override;
    bool selectPrevRow();
    bool selectNextRow();

    QString text(int row, int column) const;
    TaskKeyModel *keyModel() const { return keyMdl; }

public slots:
    void slotRowDoubleClicked(int row) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TaskKeyModel *keyMdl = nullptr;
    QPointer<DataForm> dataForm;
};
