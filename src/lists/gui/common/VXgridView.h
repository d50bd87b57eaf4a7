#pragma once

#include <QTableView>

class FieldData;
class QKeyEvent;
class VXheaderView;

// What the record table and the module table share: one row header that
// selects whole rows, a cursor that moves only when the source agrees,
// keys and mouse that move it without wrapping, sorting by a clicked column
// (Shift-click within the sort column's equal values), and the painting of
// the current row, colour codes, masked cells and the current cell's
// frame. The tables say what their source answers through the hooks.
class VXgridView : public QTableView
{
    Q_OBJECT
public:
    explicit VXgridView(QWidget *parent = nullptr);

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int currentRow() const = 0;
    virtual int currentColumn() const = 0;
    // Offers the cell to the source first; false when it refuses.
    virtual bool setCurrentCell(int row, int column) = 0;
    virtual void paintCell(QPainter *painter, int row, int column, const QRect &rect) = 0;

    int firstVisibleColumn() const;
    bool selectNextCell();
    bool selectPrevCell();
    bool selectNextRow(bool keepColumn);
    bool selectPrevRow(bool keepColumn);
    void selectCell(const QPoint &pos);
    void refreshCurrentRow();
    void updateVisibleColumns();
    void doScrollTo(int row, int column);
    void doScrollTo(int row);

    int getPreference() const { return preference; }
    bool isSortDescending() const { return sortOrder_; }

    // The display bits of a preference word whose change re-applies the
    // word to the source, and whether a newly set option widens the columns.
    static int displayBits(int word);
    static bool widensColumns(int stored, int word);

signals:
    void AboutToChange(int row, int column);
    void CellDoubleClicked();
    void RowDoubleClicked(int row);
    void EnsureRectVisible(QRect rect);

public slots:
    void slotAboutToSelect(int row, int column);
    virtual void slotAboutToChange(int row, int column) = 0;
    void slotAboutToChange(int step);
    void slotMoveToRow(int step);
    void slotSortByColumn(int column);
    void resizeRowsToContents();
    void resizeColumnsToContents();
    void resizeColumnToContents(int column);
    void clearSelection();

protected:
    // Models, header and event filters; called by the table's constructor
    // once its model exists.
    void setUpGrid(QAbstractItemModel *model);

    // The source: whether there is one, a column's key (-1 for none) and
    // back, the source's own current cell, sorting by two columns (the
    // model's sort sorts by one), and whether a column is shown.
    virtual bool hasSource() const = 0;
    virtual int columnKey(int column) const = 0;
    virtual int keyColumn(int key) const = 0;
    virtual int sourceRow() const = 0;
    virtual int sourceColumn() const = 0;
    virtual void sortSource(int first, int second, Qt::SortOrder order) = 0;
    virtual bool columnShown(int column) const = 0;
    // The field data whose rectangle a press on the current cell shows.
    virtual FieldData *cellField(int row, int column) const = 0;
    // Reports of the table's own signals.
    virtual void emitUpdateTaskMessage(int row) = 0;
    virtual void emitNoRecord() = 0;
    // Makes the next cell change report the row's record even when the
    // row stays the same.
    virtual void setUpdateRecord(bool on) = 0;

    void sortRows(int column, bool shift);
    // After a reload: sorted again by key in the order it had.
    void restoreSort(int key, bool descending);
    // After a filter changed the rows: the current cell again, or the
    // first row's, or the report that no rows are left.
    void afterFilter();
    void setRowHeights();
    void resetSort();
    // After the model took a new source with updates off: sorted by the
    // patient column, its columns shown and sized (unless the first rows of
    // this source's load sized them already), and painted again.
    void showNewSource(int pidColumn, bool sized = false);

    // Painting a cell: the colour or current-row fill with the text over
    // it, the mask of a hidden value, and the current cell's frame.
    static void paintCellFace(QPainter *painter, const QRect &rect, int code, const QString &text);
    static void paintMask(QPainter *painter, const QRect &rect);
    static void paintGray(QPainter *painter, const QRect &rect);
    static void paintFrame(QPainter *painter, const QRect &rect);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    VXheaderView *rowHeader = nullptr;
    int preference = -1;
    int sortKey_ = 6;
    int currentKey_ = 0;
    bool sortOrder_ = false;

private:
    bool keyPress(QKeyEvent *event);
    bool moveToRow(int row, bool keepColumn);

    // The modifiers of the last press on the column header: the click that
    // sorts arrives as the header's sectionClicked, without its event.
    Qt::KeyboardModifiers headerModifiers;
};
