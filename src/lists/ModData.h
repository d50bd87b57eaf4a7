#pragma once

#include "entry/EntryTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class EdcTask;
class EdcUserPerm;
class ExpModData;
class Field;
class FieldData;
class ListDataMap;
class MOD_record;
class Module;
class ReqModData;
class Study;

// The rows and columns of the listing of one module: one row per instance
// of the module on a record, the ten key columns, one column per module
// field, and the two stamps. The rows belong to the request object's export
// store, which holds the module requested last; a column number is a
// column's place in that order, a display column its place on screen.
class ModData : public QObject
{
    Q_OBJECT
public:
    // Key and stamp columns.
    enum { ColStatus = 0, ColValid = 1, ColPlate = 4, ColVisit = 5, ColPid = 6, KeyColumns = 10 };

    explicit ModData(int moduleId);
    ~ModData() override;

    void init(Study *study, EdcTask *task, ListDataMap *listMap, Module *module);
    void setReqModData(ReqModData *request);
    void setPreference(int bits) { preference = bits; }
    int getPreference() const { return preference; }

    int numCols() const { return int(names.size()); }
    int numRows() const;
    int getModID() const;
    QString getModName() const;
    QString getModDesc() const;
    Module *getModule() const;
    Study *getStudy() const;
    EdcTask *getEdcTask() const;
    Field *getModField(int column) const;
    int getFieldNumber(int displayColumn) const;
    int getFieldColumn(int column) const;
    EDC_FieldType getFieldType(int displayColumn) const;
    QString getFieldDesc(int displayColumn) const;
    bool isColumnHidden(int displayColumn) const;
    QStringList getAllHeaders(bool numbered) const;
    QStringList getHeaders(bool numbered) const;
    QString getHeader(int displayColumn, bool numbered) const;
    bool setFieldDataOrder(const QList<int> &order);
    bool resetFieldDataOrder();
    bool setColumnsHidden(const QList<int> &hidden);
    const QStringList &getColumnDescs() const { return descs; }
    const QList<EDC_FieldType> &getColumnTypes() const { return types; }
    const QList<int> &getHiddenFlags() const { return hiddenFlags; }
    const QList<int> &getDisplayOrder() const { return order; }
    const QList<int> &getPlates() const { return plates; }

    MOD_record *getModRecord(int row) const;
    QString cell(int row, int displayColumn) const;
    QString toolTip(int row, int displayColumn) const;
    FieldData *getFieldData(int row, int displayColumn) const;
    bool fieldInPlate(int row, int displayColumn) const;
    bool hasAccessMasked(int row) const;
    // Whether the row's value in the column is hidden from this user: a
    // blinded or masked field on a page the user may not see unblinded.
    bool isBlinded(int row, int column) const;

    void setShowSelected(bool on);
    bool isShowSelected() const { return showSelected; }
    bool isFilterShown() const { return filterShown; }
    void showFilter();
    void resetFilter();
    void revertFilter();
    void updateTaskRecords();
    int currentRow() const;
    int currentColumn() const;
    MOD_record *getCurrentRecord() const { return currentRec; }
    bool setCurrentCell(int row, int displayColumn);
    bool loadFieldData(int row);
    int selectModRecord(long long patientId, int visit, int plate, int moduleId, int instance);
    bool reqModRecords();
    bool reqModRecord(unsigned long long patientId, unsigned visit, unsigned plate, int recordPosition);

    void sort(int displayColumn, Qt::SortOrder order);
    void sort(int displayColumn1, int displayColumn2, Qt::SortOrder order);

    bool requestProgram(const QString &spec);
    int progKeyCount() const;
    bool findProgKey(unsigned long long patientId, unsigned visit, unsigned plate) const;
    const QString &requestContext(const QString &faxName);
    void showErrMsg(const QString &text) const;
    void clear();

private:
    int recordPosition(int row) const;
    int recordCount() const;
    QString fieldValue(const MOD_record *r, int column, const FieldData *fd) const;
    bool hiddenFromUser(const MOD_record *r, const FieldData *fd) const;
    QString storedValue(const MOD_record *r, int column, const FieldData *fd) const;
    bool taskInUse() const;
    void resetCurrentIfHidden();
    void rebuildShown(bool fromMatch);
    int sortMode(int displayColumn, QStringList &keys, bool labelRule) const;
    void buildTimestampKeys(QStringList &keys, int column) const;
    void buildDateKeys(QStringList &keys, int displayColumn) const;
    void runSort(int c1, int c2, bool two, Qt::SortOrder order);

    QPointer<ReqModData> request;
    QPointer<ExpModData> store;
    QList<MOD_record *> *records = nullptr;
    ListDataMap *listMap = nullptr;
    EdcUserPerm *perm = nullptr;
    QPointer<EdcTask> task;
    QPointer<Module> module;
    QPointer<Study> study;
    int modId;
    QList<int> plates;
    QStringList names;
    QStringList descs;
    QList<EDC_FieldType> types;
    QList<int> hiddenFlags;
    QList<int> order;
    int preference = 0;
    QList<int> shown;
    bool showSelected = false;
    bool filterShown = false;
    int currRow = -1;
    int currCol = -1;
    MOD_record *currentRec = nullptr;
    QStringList keys1;
    QStringList keys2;
    bool descending = false;
    int mode1 = 0;
    int mode2 = 0;
    QString contextFallback;
};

// The List tab's listings by module, one per module id; the map owns them.
class ModDataMap
{
public:
    ModDataMap(Study *study, EdcTask *task);
    ~ModDataMap();
    ModDataMap(const ModDataMap &) = delete;
    ModDataMap &operator=(const ModDataMap &) = delete;

    void setListDataMap(ListDataMap *map) { listMap = map; }
    void setReqModData(ReqModData *r);
    ModData *getModData(int moduleId) const { return modules.value(moduleId, nullptr); }
    void addModData(ModData *data);
    void initData(ModData *data);
    void clear();

private:
    QHash<int, ModData *> modules;
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ListDataMap *listMap = nullptr;
    QPointer<ReqModData> request;
};
