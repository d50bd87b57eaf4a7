#pragma once

#include "views/core/ReportData.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// One saved report list or view: its record line as the server keeps it
// (field 0 its name).
class SavedListRecord
{
public:
    explicit SavedListRecord(const QString &line)
        : text(line)
    { }
    QString getName() const { return text.section(QLatin1Char('|'), 0, 0); }
    QString getRecordString() const { return text; }

    QString text;
};

// A saved view: the 29 "|" fields of its line, the patient-criteria
// trailer (kept whole, "VX_CRITERIA=" included) and the multiple-query
// value. Field 2 holds the plate, or "M" and the module id of a module view;
// field 22 the plate list, "M" and the search-mode code.
class ViewData : public SavedListRecord
{
public:
    static constexpr int FieldCount = 29;

    ViewData();
    explicit ViewData(const QString &line);

    QString getName() const { return fields.value(0); }
    QString getRecordString() const;
    bool isModViewData() const { return fields.value(2).startsWith(QLatin1Char('M')); }
    int getModID() const { return fields.value(2).mid(1).toInt(); }
    void setModID(int id) { fields[2] = QStringLiteral("M%1").arg(id); }
    QString getPltList() const { return fields.value(22).section(QLatin1Char('M'), 0, 0); }
    void setPltList(const QString &list);
    int get_DV_spec() const;
    void set_DV_spec(int code);
    void set_QV_spec(int code) { fields[24] = QString::number(code); }
    void set_RV_spec(int code) { fields[26] = QString::number(code); }

    QStringList fields;
    QString criteria;
    int mqc = 1;
};

// A saved list of records read one per line (blank and "#" lines skipped),
// in name order; the list owns its records.
template <typename T> class SavedRecordList
{
public:
    SavedRecordList() = default;
    ~SavedRecordList() { clear(); }
    SavedRecordList(const SavedRecordList &) = delete;
    SavedRecordList &operator=(const SavedRecordList &) = delete;

    bool load(QTextStream &stream);
    void clear()
    {
        qDeleteAll(records);
        records.clear();
    }
    int count() const { return int(records.size()); }
    const QList<T *> &getRecords() const { return records; }

private:
    QList<T *> records;
};

class ViewDataList : public SavedRecordList<ViewData>
{
};

// Reads the lines of a saved list, skipping blank and "#" lines.
QStringList readSavedListLines(QTextStream &stream);

template <typename T> bool SavedRecordList<T>::load(QTextStream &stream)
{
    clear();
    for (const QString &line : readSavedListLines(stream))
        records.append(new T(line));
    return true;
}
