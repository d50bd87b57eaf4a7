/*
 * Declares the review grid of an import and the delegate that edits its cells. The grid is given
 * its rows as an ImpData through setDataSource, and keeps a model, a delegate, the sort column
 * with its direction and two display switches as its own state. Count changes are announced by
 * signals that carry no number, so a receiver asks the grid for the counts.
 */
#pragma once

#include "entry/EntryTypes.h"

#include <QDate>
#include <QItemDelegate>
#include <QList>
#include <QTableView>

// Forward declarations are enough here, because the header uses these types through pointers and
// in signatures; code that calls into them needs their own headers.
class ImpData;
class ImpModel;
class QAction;
class QMenu;
class VXcellWidget;
struct ImpRec;

// Edits a review grid cell with the list-cell editor of its column's type.
class ImpDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit ImpDelegate(QObject *parent = nullptr);
    ~ImpDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

public slots:
    void slotEditFinished(QWidget *editor);

private:
    // Null until an editor widget is set. The const overrides above cannot assign it, since it is
    // not mutable.
    VXcellWidget *cellWidget = nullptr;
};

// The import review grid: the loaded input rows against the plate's
// columns, each cell painted in the colour of its check.
class ImpTable : public QTableView
{
    Q_OBJECT
public:
    explicit ImpTable(QWidget *parent = nullptr);
    ~ImpTable() override;

    void setDataSource(ImpData *data);
    ImpData *dataSource() const;
    int columnCount() const;
    int rowCount() const;
    bool isMapped(int col) const;
    int illegalCnt(bool stored) const;
    int formattedCnt(bool stored) const;
    int qualifyCnt(bool stored) const;
    void setIllegal(bool on);
    void setFormatted(bool on);
    void setQualify(bool on);
    void resetFilter();
    bool isShowFilter() const;
    ImpRec *getImpRec(int row) const;
    void setInputDateFmt(const QString &fmt);
    void doDataChanged();
    void showFilter(int flags);
    void setShowColor(bool on);
    bool isShowColor() const { return showColor; }
    void setShowFormatValue(bool on);
    bool isShowFormatValue() const { return showFormatValue; }
    // Keeps the pointer and not a copy of the list, so the list must outlive the grid or be
    // replaced before it goes.
    void setFieldMenu(QList<QMenu *> *menus) { fieldMenus = menus; }
    int currentColumn() const;
    int currentRow() const;
    void setCurrentCell(int row, int col);
    QString columnHeader(int col) const;
    QString text(int row, int col) const;
    QString text(int row, int col, EDC_DataCode &code) const;
    void redoSort();
    void sortKeys(bool single, bool descending);
    int getSortColumn() const { return sortColumn; }
    bool isSortDescending() const { return sortDescending; }
    // The member named model hides QAbstractItemView::model() inside this class, and this accessor
    // gives the typed model without a cast.
    ImpModel *impModel() const { return model; }

    // A study date format as a pattern for QDate::toString.
    static QString toQtDateFormat(const QString &fmt);

signals:
    void HelpMessage(const QString &message);
    void QualifyCountChanged();
    void FormattedCountChanged();

public slots:
    void slotSortByColumn(int col);
    void slotColumnChanged();
    void slotQualifyCountChanged();
    void slotFormattedCountChanged();
    void slotCodeSelected(QAction *a);
    void slotCalendarSelected(QDate d);
    void slotFieldContextMenu(QPoint pos);
    // These four share their names with Qt's own slots, which are not virtual: a call through a
    // QTableView pointer reaches Qt's version, not this one.
    void resizeRowsToContents();
    void resizeColumnsToContents();
    void resizeColumnToContents(int col);
    void clearSelection();

protected:
    // Sees the events of those objects on which the grid was installed as event filter.
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void paintCell(QPainter &p, int row, int col, const QRect &rect);
    void sortIndicator();

    ImpModel *model = nullptr;
    ImpDelegate *delegate = nullptr;
    QList<QMenu *> *fieldMenus = nullptr;
    // Column 0, ascending, is what the getters report until a sort changes it.
    int sortColumn = 0;
    bool sortDescending = false;
    bool showFormatValue = false;
    bool showColor = true;
};
