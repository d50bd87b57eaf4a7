#pragma once

#include <QList>
#include <QObject>
#include <QTableWidget>

// A table whose entries in one column (the drag column) move by drag and
// drop: from a source table into empty cells of a target table, back again
// (each entry "n-..." returns to row n - 1 of its source), or to another
// empty cell of the same target table. The items themselves move.
class DndTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    DndTableWidget(bool source, QWidget *parent = nullptr);

    void setDndColumn(int column) { dndColumn = column; }
    int getDndColumn() const { return dndColumn; }
    bool isDndSource() const { return dndSource; }
    QList<QTableWidgetItem *> getDndItems();

    virtual void clear();
    virtual void resizeRowsToContents();
    virtual void setCurrentCell(int row, int column);
    virtual void setCurrentItem(QTableWidgetItem *item);

    QTableWidgetItem *nextDropItem(int row) const;
    void swapItem(int rowA, int rowB, int column);

    // What a drag from `source` over the viewport position `pos` would do;
    // the drag and drop events answer through these.
    bool acceptsDrag(QObject *source, const QPoint &pos) const;
    bool dropFrom(QObject *source, const QPoint &pos);

public slots:
    void slotUpdateDndItems();

signals:
    void DropAccepted(int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static bool isEmptyCell(const QTableWidgetItem *item) { return item && item->text().isEmpty(); }

    bool dndSource;
    int dndColumn;
    QList<QTableWidgetItem *> dndItems;
};
