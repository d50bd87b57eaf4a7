#pragma once

#include "lists/ModData.h"
#include "lists/ModTableSource.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

class EdcTask;
class FieldData;
class MOD_record;
class ModData;
class Study;

// The item model of the module table: cells, tool tips, numbered headers
// and task icons, all read from the module data; nothing is editable.
class ModModel : public QAbstractTableModel
{
public:
    explicit ModModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;
    void sort(int first, int second, Qt::SortOrder order);

    void setPreference(int word);
    int getPreference() const { return preference; }
    void clear();
    void setDataSource(ModData *data);
    void setEdcTask(EdcTask *t) { task = t; }
    ModData *dataSource() const { return source; }
    MOD_record *getModRecord(int row) const;
    FieldData *getFieldData(int row, int column) const;
    void rowCountChanged();

private:
    QPointer<EdcTask> task;
    QPointer<ModData> source;
    int preference = 0;
};

// The table of the listing by module: the twin of the record table over a
// module's data. A cell change is first offered to the module data, which
// may fetch the row's record; only then does the table move and report the
// module record and the field.
class ModTable : public QTableView, public ModTableSource
{
    Q_OBJECT
public:
    explicit ModTable(QWidget *parent = nullptr);
    ~ModTable() override;

    void setStudy(Study *s) { study = s; }
    Study *getStudy() const { return study; }
    void setDataSource(ModData *data);
    void reload(ModData *data);
    void clear();
    void setEdcTask(EdcTask *t);
    void setPreference(int word);
    ModData *dataSource() const override;
    bool isShowFilter() const;
    int rowCount() const override;
    int columnCount() const override;
    QString text(int row, int column) const override;
    QString columnHeader(int column) const override;
    int currentRow() const;
    int currentColumn() const;
    int firstVisibleColumn() const;
    bool setCurrentCell(int row, int column);
    void selectNextCell();
    void selectPrevCell();
    void selectNextRow(bool keepColumn);
    void selectPrevRow(bool keepColumn);
    void selectCell(const QPoint &pos);
    void showFilter();
    void setShowSelected(bool on);
    void refreshCurrentRow();
    void updateVisibleColumns();
    void updateTaskRecords();
    void doScrollTo(int row, int column);
    void doScrollTo(int row);
    void paintCell(QPainter *painter, int row, int column, const QRect &rect);

    MOD_record *getModRecord(int row) const;
    FieldData *getFieldData(int row, int column) const override;
    bool selectModRecord(long long id, int visit, int plate, int module, int instance);
    void selectPlateField(int number);
    ModModel *modModel() const { return model_; }
    int sortKey() const { return sortKey_; }
    bool sortDescending() const { return sortOrder_; }

signals:
    void ModRecordSelected(MOD_record *record);
    void ModFieldSelected(int row, int column);
    void UpdateTaskMessage(MOD_record *record);
    void AboutToChange(int row, int column);
    void CellDoubleClicked();
    void RowDoubleClicked(int row);
    void EnsureRectVisible(QRect rect);

public slots:
    void slotAboutToSelect(int row, int column);
    void slotAboutToChange(int row, int column);
    void slotAboutToChange(int row);
    void slotMoveToRow(int row);
    void slotSortByColumn(int column);
    void resizeRowsToContents();
    void resizeColumnsToContents();
    void resizeColumnToContents(int column);
    void clearSelection();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showCurrent(int row, int column);
    void rowsChanged();

    QPointer<Study> study;
    ModModel *model_;
    int preference = -1;
    int sortKey_ = 6;
    int currentKey = 0;
    bool showSelected = false;
    bool sortOrder_ = false;
    bool doUpdateRecord = false;
};
