#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class Field;
class ListDataMap;
class Record;
class Study;

// One column of a record list: its field number, its field (may be null)
// and a description of its own.
struct ListFieldData
{
    int number = 0;
    Field *field = nullptr;
    QString description;
};

// The records of one plate, as a listing holds them: 511 lists queries, 510
// reasons, any other number the plate's data records.
class ListData
{
public:
    explicit ListData(int plate);
    ~ListData();
    ListData(const ListData &) = delete;
    ListData &operator=(const ListData &) = delete;

    void clear();
    void setDataViewFlag(bool on) { dataView = on; }
    // Fetches the plate's records from the server and waits; true on success.
    bool requestRecords();
    int numRows() const { return int(records.size()); }
    Record *getRecord(int row) const { return records.value(row); }
    Record *findRecord(qint64 pid, int visit) const;
    int getPlateNumber() const { return plate; }
    QList<ListFieldData> getAllFieldData() const;
    QStringList getHeaders(bool) const;
    bool aboutToEdit(Record *record) const { return record != nullptr; }

private:
    friend class ListDataMap;

    int plate;
    bool dataView = false;
    QPointer<Study> study;
    QList<Record *> records;
};
