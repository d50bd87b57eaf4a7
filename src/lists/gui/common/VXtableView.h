#pragma once

#include "lists/gui/common/VXgridModel.h"
#include "lists/gui/common/VXgridView.h"

#include <QHash>
#include <QItemDelegate>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTableView>

class EdcTask;
class FieldData;
class ListData;
class QC_record;
class RSN_record;
class Record;
class VXcellWidget;
class VXheaderView;

// The item model of the record table: cells, tool tips, headers and task
// marks, all read from the record list; nothing is ever stored back.
class VXtableModel : public VXgridModel<ListData>
{
public:
    explicit VXtableModel(QObject *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setDataSource(ListData *list);
    void setEdcTask(EdcTask *task);
    void setPreference(int word, bool apply);
    void clear();
    FieldData *getFieldData(int column) const;
    Record *getRecord(int row) const;
    QC_record *getQcRecord(int row) const;
    RSN_record *getRsnRecord(int row) const;

    // The row header's task icons, shared with the module table: state 0
    // final, 1 pending, 2 incomplete, 3 other; and the transparent mark of
    // a row that is no task record.
    static const QPixmap &taskMark(int state, bool done);
    static const QPixmap &noTaskMark();

protected:
    QVariant cellTip(const QString &tip) const override;

private:
    QVariant taskIcon(int row) const;

    QPointer<EdcTask> task;
};

// Paints through Qt's defaults and gives multi-line text cells a read-only
// viewer whose keys move the table's cursor on.
class VXtableDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit VXtableDelegate(QObject *parent = nullptr);
    ~VXtableDelegate() override;

    void setPreference(int word);
    // While on, a cell measures as the cell of the same text measured
    // before it, with the same view options: sizing the columns of a long
    // list lays out each distinct text of their sample rows once.
    void measureAlike(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void MoveFocus(int step);
    void MoveToRow(int step);
    void ItemDoubleClicked();

private:
    void leave(QWidget *editor);

    VXcellWidget *cellWidget;
    int preference = 0;
    bool measuring = false;
    mutable QHash<QString, QSize> measured;
    mutable QStyleOptionViewItem measuredWith;
};

// The record table of a plate listing: one row per record of its list, one
// column per field. A cell change is first offered to the list, which may
// load the row's record from the server or refuse; only then does the table
// move and report the record and the field. The table paints the current
// row and cell itself, colour-codes cells and covers masked values.
class VXtableView : public VXgridView
{
    Q_OBJECT
public:
    using VXgridView::slotAboutToChange;

    explicit VXtableView(QWidget *parent = nullptr);
    ~VXtableView() override;

    void setDataSource(ListData *list);
    void reload(ListData *list);
    // Asks the list for its records (ListData::requestRecords) and shows
    // the rows a long load has read so far while it reads the rest; the
    // caller then sets the list as the table's source.
    bool loadRecords(ListData *list);
    void clear();
    void setEdcTask(EdcTask *task);
    void setPreference(int word);
    ListData *dataSource() const;
    bool isShowFilter() const;
    int rowCount() const override;
    int columnCount() const override;
    QString text(int row, int column) const;
    QString columnHeader(int column) const;
    FieldData *getFieldData(int column) const;
    Record *getRecord(int row) const;
    QC_record *getQcRecord(int row) const;
    RSN_record *getRsnRecord(int row) const;
    int currentRow() const override;
    int currentColumn() const override;
    bool setCurrentCell(int row, int column) override;
    void setCurrentField(int number);
    bool selectRecord(long long id, int visit, int plate, int field, int problem);
    void showFilter();
    void setShowSelected(bool only);
    bool isShowSelected() const { return showSelected; }
    void updateTaskRecords();
    void paintCell(QPainter *painter, int row, int column, const QRect &rect) override;

    VXtableModel *tableModel() const { return model_; }
    int sortField() const { return sortKey_; }
    int currentField() const { return currentKey_; }

signals:
    void RecordSelected(Record *record);
    void RecordSelected(QC_record *record);
    void RecordSelected(RSN_record *record);
    void FieldSelected(FieldData *field);
    void UpdateTaskMessage(Record *record);
    void UpdateTaskMessage(QC_record *record);
    void UpdateTaskMessage(RSN_record *record);

public slots:
    void slotAboutToChange(int row, int column) override;

protected:
    bool hasSource() const override;
    int columnKey(int column) const override;
    int keyColumn(int key) const override;
    int sourceRow() const override;
    int sourceColumn() const override;
    void sortSource(int first, int second, Qt::SortOrder order) override;
    bool columnShown(int column) const override;
    FieldData *cellField(int row, int column) const override;
    void emitUpdateTaskMessage(int row) override;
    void emitNoRecord() override;
    void setUpdateRecord(bool on) override;

private:
    void emitRecordSelected(int row);

    VXtableDelegate *delegate_;
    VXtableModel *model_;
    bool showSelected = false;
    // The list whose load sized the columns at its first rows: the same
    // rows head the table once the whole list is in, so setting it as the
    // source measures them no second time.
    ListData *sizedAtFirstRows = nullptr;
};
