#pragma once

#include <QHeaderView>

// The header of the listing tables. It selects whole rows, one at a time,
// and leaves the choice to its table: a press only announces the section
// (AboutToSelect) and the table decides whether to move there; a double
// click on the selected row of a vertical header announces an open
// (RowDoubleClicked).
class VXheaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit VXheaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    // (row, 0) on a vertical header, (0, column) on a horizontal one.
    void AboutToSelect(int row, int column);
    void RowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
