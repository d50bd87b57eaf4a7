#pragma once

#include "lists/gui/VXheaderView.h"

#include <QIcon>
#include <QSize>
#include <QTableView>

class QAbstractItemModel;

// The vertical header of a key list: each row shows the icon its list
// gives it.
class KeyIconHeaderView : public VXheaderView
{
    Q_OBJECT
public:
    void setIconSize(const QSize &size) { pixSize = size; }

protected:
    explicit KeyIconHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    // The icon of a row, or none.
    virtual QIcon rowIcon(int row) const = 0;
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
    void viewportUpdate();

    // Selects a row by opening what it stands for; column -1 keeps the
    // current column.
    virtual bool selectRow(int row, int column) = 0;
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
    virtual void slotRowDoubleClicked(int row) = 0;
    void slotAboutToSelect(int row, int column);

protected:
    explicit KeyTableView(QWidget *parent = nullptr);
    // Shows keys of that model with that row header; plateWidth is the
    // sample text the plate column is made wide enough for.
    void setUpKeys(QAbstractItemModel *keys, KeyIconHeaderView *rows, const QString &plateWidth);
    QPoint viewportPos(QObject *watched, const QPointF &pos) const;
};

// The first and last row a paint needs, from the rows at the top and
// bottom of the viewport.
void visibleRange(int atTop, int atBottom, int count, int *first, int *last);
