#pragma once

#include "lists/ModData.h"
#include "lists/ModTableSource.h"
#include "lists/gui/common/VXgridModel.h"
#include "lists/gui/common/VXgridView.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QPointer>

class EdcTask;
class FieldData;
class MOD_record;
class ModData;
class Study;

// The item model of the module table: cells, tool tips, numbered headers
// and task icons, all read from the module data; nothing is editable.
class ModModel : public VXgridModel<ModData>
{
public:
    explicit ModModel(QObject *parent);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setPreference(int word);
    void clear();
    void setDataSource(ModData *data);
    void setEdcTask(EdcTask *t) { task = t; }
    MOD_record *getModRecord(int row) const;
    FieldData *getFieldData(int row, int column) const;

protected:
    QVariant cellTip(const QString &tip) const override;

private:
    QPointer<EdcTask> task;
};

// The table of the listing by module: the twin of the record table over a
// module's data, sharing its keys, mouse, sorting, row header and painting.
// A cell change is first offered to the module data, which may fetch the
// row's record; only then does the table move and report the module record
// and the field. No module cell opens an editor.
class ModTable : public VXgridView, public ModTableSource
{
    Q_OBJECT
public:
    using VXgridView::slotAboutToChange;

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
    int currentRow() const override;
    int currentColumn() const override;
    bool setCurrentCell(int row, int column) override;
    void showFilter();
    void setShowSelected(bool on);
    void updateTaskRecords();
    void paintCell(QPainter *painter, int row, int column, const QRect &rect) override;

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
    void afterRowsChanged();

    QPointer<Study> study;
    ModModel *model_;
    bool showSelected = false;
    // Set around a cell change that must report the row's module record
    // even when the row stays; the module table's own, not the record
    // tables'.
    bool doUpdateRecord = false;
};
