#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

class FaxData;
class FaxDataList;
class QPoint;
class Study;

// The item model over a new-page list: a check box (or the padlock of a page
// another session holds) in the first column, the list's cell texts in the
// others. It never accepts edits; claims and releases go through the table.
class FaxTableModel : public QAbstractTableModel
{
public:
    explicit FaxTableModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort(int column, int column2, Qt::SortOrder order);
    FaxData *getRecord(int row) const;
    FaxDataList *dataSource() const { return source; }
    void setDataSource(FaxDataList *list);
    // Only the check column changes when pages are claimed or released.
    void rowDataChanged(int first, int last);
    void rowCountChanged();
    void clear();

private:
    QPointer<FaxDataList> source;
};

// The table of the manual new-page selection: one row per new page, with a
// check box that claims the page for this user on the server (lock and
// fetch) or gives it back. A double click takes all pages of a fax, Shift
// clicks mark a run of rows, and a page another session holds shows a
// padlock and cannot be checked. The table owns its model and its list;
// clearAndRelease gives back every page it claimed, which the selection
// dialog calls on every way it closes other than OK.
class FaxTable : public QTableView
{
    Q_OBJECT
public:
    explicit FaxTable(QWidget *parent = nullptr);
    ~FaxTable() override;

    void setStudy(Study *s);
    bool reqFaxList(const QString &plates, const QString &visits, bool ascending);
    // Forgets the pages without releasing them (they stay claimed).
    void clear();
    // Releases every checked page, then forgets the pages.
    void clearAndRelease();

    void selectByPage();
    void selectByFax();
    bool selectAllFax();
    bool deselectAllFax();
    bool selectByList(QList<int> &rows, bool select);
    void selectCell(const QPoint &position, bool byFax);
    void shiftSelectCell(const QPoint &position);
    bool isFaxSelected() const { return selectedCount > 0; }
    // The number of pages claimed through this table.
    int getSelectedCount() const { return selectedCount; }
    bool isBusy() const { return busy; }
    void sortFax(bool ascending);

    bool selectPrevRow(bool keepColumn);
    bool selectNextRow(bool keepColumn);
    bool selectPrevCell();
    bool selectNextCell();
    bool setCurrentCell(int row, int column);
    int currentRow() const;
    int currentColumn() const;
    int rowCount() const;
    int columnCount() const;
    FaxData *getRecord(int row) const;
    QString text(int row, int column) const;
    QString columnHeader(int column) const;
    int firstVisibleColumn() const;
    void resizeColumnsToContents();
    void resizeRowsToContents();
    bool reqFaxLockList(QList<FaxData *> *pages);
    bool reqFaxUnlockList(QList<FaxData *> *pages);

    FaxDataList *faxDataList() const { return dataList; }
    FaxTableModel *faxModel() const { return tableModel; }
    // The rows of the current run of Shift-clicks, ascending.
    const QList<int> &getShiftRows() const { return shiftRows; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void slotAboutToChange(int row, int column);
    void slotSortByColumn(int column);

signals:
    void AboutToChange(int row, int column);
    void FaxSelected(bool any);

private:
    bool claim(QList<FaxData *> *pages, bool waitCursor);
    bool release(QList<FaxData *> *pages);
    void claimOrRelease(QList<FaxData *> *pages, bool select, bool waitCursor, int first, int last);
    bool claimOrReleaseAll(bool select);
    void changedRows(int first, int last);
    QList<FaxData *> pagesInState(int state, const QString &fax, int *first, int *last) const;
    void forgetPages();
    // Gives back the checked pages without waiting (the table is going).
    void sendRelease();

    bool busy = false;
    FaxTableModel *tableModel = nullptr;
    FaxDataList *dataList = nullptr;
    bool sortAscending = true;
    int sortColumn = 1;
    int selectedCount = 0;
    QList<int> shiftRows;
};
