#pragma once

#include "dataview/KeyTableView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>

class EdcTask;
class QPainter;
class RecordTree;
class RecordTreeItem;

// The record tree's visible sites, patients of an open site and pages of an
// open patient as flat rows of keys. The rows point at the tree's own items
// (which the tree owns); the cell texts are read from them when asked.
class KeyData : public KeyListData
{
    Q_OBJECT
public:
    explicit KeyData(QObject *parent = nullptr);

    // Empties the list (clearOnly) or fills it again from the tree.
    void buildKeyList(bool clearOnly);
    QString cell(int row, int column) const override;
    RecordTreeItem *item(int row) const;
    QIcon itemIcon(int row) const;
    int numRows() const override { return int(keyList.size()); }
    int find(int site, long long patient, int visit, int plate) const override;
    // The row of a tree item, or -1.
    int rowOf(const RecordTreeItem *it) const { return int(keyList.indexOf(const_cast<RecordTreeItem *>(it))); }
    void setRecTree(RecordTree *tree);
    void setEdcTask(EdcTask *task) { edcTask = task; }

    QPointer<EdcTask> edcTask;
    QPointer<RecordTree> recTree;

private:
    void dropTreeItems();

    QList<RecordTreeItem *> keyList;
};

// The table model over one KeyData, which it makes and owns.
class KeyModel : public KeyTableModel
{
    Q_OBJECT
public:
    explicit KeyModel(QObject *parent = nullptr);
    ~KeyModel() override;

    QIcon headerIcon(int row) const override;
    KeyData *dataSource() const { return keyData; }
    void setRecTree(RecordTree *tree);
    void setEdcTask(EdcTask *task);

    QPointer<EdcTask> edcTask;

private:
    KeyData *keyData;
};

// The vertical header of the key list: each row shows its tree item's icon.
class KeyHeaderView : public KeyIconHeaderView
{
    Q_OBJECT
public:
    explicit KeyHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    QSize iconSize() const { return pixSize; }
};

// The key list shown on the Data page in place of the record tree. It opens
// nothing itself: a page row asks the tree to open the page, and an open
// gesture on a site or patient row opens or closes it in the tree.
class KeyView : public KeyTableView
{
    Q_OBJECT
public:
    explicit KeyView(QWidget *parent = nullptr);

    void setRecTree(RecordTree *tree);
    void setEdcTask(EdcTask *task);

    using KeyTableView::selectRow;
    bool selectRow(int row, int column) override;
    bool selectPrevRow() override;
    bool selectNextRow() override;

    void setCurrentCell(int row, int column) override;
    RecordTreeItem *item(int row) const;
    KeyModel *keyModel() const { return keyMdl; }

    QPointer<EdcTask> edcTask;
    QPointer<RecordTree> recTree;

public slots:
    void slotBuildKeyList(bool clearOnly);
    void slotUpdateKeyListValue() { viewportUpdate(); }
    void slotResizeRowsColumns() override;

protected:
    // An open gesture on a site or patient row opens or closes it in the
    // tree; a step follows the tree's traversal of the task set.
    void openGesture(bool on) override;
    void stepGesture(bool on) override;
    void paintEvent(QPaintEvent *event) override;
    void paintCell(QPainter *painter, int row, int column, const QRect &rect);

private:
    KeyModel *keyMdl = nullptr;
};

// The Data page reaches both key lists through this header.
#include "dataview/TaskKeyView.h"
