#pragma once

#include <QHeaderView>

// The header of the listing tables. It selects whole rows, one at a time,
// and leaves the choice to its table: a press only announces the section
// (AboutToSelect) and the table decides whether to move there, so a table
// whose source refuses the row stays where it is; a double click on the
// current row of a vertical header announces an open (RowDoubleClicked).
class VXheaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit VXheaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Whether the current index lies in the section (its row for a vertical
    // header, its column for a horizontal one).
    bool isSelected(int section) const;
    // Makes the section's first cell the current index.
    void setSelected(int section);

signals:
    // (row, 0) on a vertical header, (0, column) on a horizontal one; the
    // section is -1 below the last one.
    void AboutToSelect(int row, int column);
    void RowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
