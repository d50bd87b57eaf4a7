#pragma once

#include "lists/gui/common/VXheaderView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSize>
#include <QStringList>
#include <QTableView>

class QAbstractItemModel;

// The rows of a key list, each a page's (or a site's or patient's) keys
// under the headers Site, ID, Visit, Plate and Level.
class KeyListData : public QObject
{
    Q_OBJECT
public:
    virtual int numRows() const = 0;
    virtual QString cell(int row, int column) const = 0;
    // The row of that page, or -1.
    virtual int find(int site, long long patient, int visit, int plate) const = 0;
    QString getHeader(int column) const { return headerList.value(column); }
    int numCols() const { return int(headerList.size()); }

signals:
    void KeyListChanged();

protected:
    explicit KeyListData(QObject *parent = nullptr);

private:
    QStringList headerList;
};

// The table model over one key list, which it owns: a change of the list
// is a change of the layout.
class KeyTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ~KeyTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int find(int site, long long patient, int visit, int plate) const;
    // The list's own text of a cell.
    QString cell(int row, int column) const;
    // The icon the row header shows for a row, or none.
    virtual QIcon headerIcon(int row) const;

protected:
    KeyTableModel(KeyListData *keys, QObject *parent);
    // What a cell shows; the list's own text unless the model knows better.
    virtual QVariant cellText(int row, int column) const;

    KeyListData *const keys;
};

// The vertical header of a key list: each row shows the icon its list
// gives it.
class KeyIconHeaderView : public VXheaderView
{
    Q_OBJECT
public:
    void setIconSize(const QSize &size) { pixSize = size; }

protected:
    explicit KeyIconHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    // The icon of a row, or none: by default the key model's.
    virtual QIcon rowIcon(int row) const;
    void paintEvent(QPaintEvent *event) override;

    QSize pixSize = QSize(24, 16);
};

// What the Data page's two key lists share: a table of key rows that
// selects a row by opening its page, keeps its current cell, and reads its
// counts and headers from its model. Each list says what selecting a row
// does and how keys and rebuilds move the current row.
class KeyTableView : public QTableView
{
    Q_OBJECT
public:
    // The view lets go of its model, then deletes it.
    ~KeyTableView() override;
    void viewportUpdate();

    // Selects a row by opening what it stands for; column -1 keeps the
    // current column.
    virtual bool selectRow(int row, int column) = 0;
    // Makes the row of that page current, without opening it; false (and
    // no selection) when the list has no such row.
    bool selectRow(int site, long long patient, int visit, int plate);
    // The row before or after the current one, as the list moves.
    virtual bool selectPrevRow() = 0;
    virtual bool selectNextRow() = 0;
    QString text(int row, int column) const;
    bool selectCell(const QPoint &pos);
    bool reselectCell(const QPoint &pos);
    bool reselectRow() { return selectRow(currentRow(), -1); }

    virtual void setCurrentCell(int row, int column);
    void clearSelection();
    int currentRow() const;
    int currentColumn() const;
    int rowCount() const;
    int columnCount() const;
    QString columnHeader(int column) const;

public slots:
    virtual void slotResizeRowsColumns();
    // The current row opens again; another row opens at its first column.
    void slotRowDoubleClicked(int row);
    void slotAboutToSelect(int row, int column);

protected:
    explicit KeyTableView(QWidget *parent = nullptr);
    // Shows keys of that model with that row header; plateWidth is the
    // sample text the plate column is made wide enough for.
    void setUpKeys(QAbstractItemModel *keys, KeyIconHeaderView *rows, const QString &plateWidth);
    QPoint viewportPos(QObject *watched, const QPointF &pos) const;
    // A click selects the cell, a double click or Return opens the current
    // row, Up and Down move along the list; drags select nothing.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The open gesture (double click, Return) or the step (Up, Down)
    // begins (true) and ends (false) around the row it selects.
    virtual void openGesture(bool) { }
    virtual void stepGesture(bool) { }

private:
    QAbstractItemModel *keysModel = nullptr;
};

// The first and last row a paint needs, from the rows at the top and
// bottom of the viewport.
void visibleRange(int atTop, int atBottom, int count, int *first, int *last);
