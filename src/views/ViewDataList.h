#pragma once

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

class ReportData : public SavedListRecord
{
public:
    using SavedListRecord::SavedListRecord;
};

class ViewData : public SavedListRecord
{
public:
    using SavedListRecord::SavedListRecord;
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

class ReportDataList : public SavedRecordList<ReportData>
{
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
