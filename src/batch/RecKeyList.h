#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One record page's key of a batch selection (or a task set).
struct RecKey
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString image;
};
Q_DECLARE_TYPEINFO(RecKey, Q_RELOCATABLE_TYPE);

// The keys of the record pages a batch run (or a task set) walks, in the
// order they will be visited, with a sort by up to four columns: 0 patient
// id, 1 visit, 2 plate, 3 image name. The keys are held by value; the
// columns' directions persist between sorts until a sort sets them.
class RecKeyList : public QList<RecKey>
{
public:
    RecKeyList();

    void append(qint64 id, int visit, int plate, const QString &image)
    {
        QList<RecKey>::append(RecKey { id, visit, plate, image });
    }
    using QList<RecKey>::append;

    // The column names "id", "visit", "plate", "img".
    const QStringList &columnNames() const { return names; }
    bool isAscending(int column) const { return column >= 0 && column < 4 && ascending[column]; }

    // One key's column as text; empty for a bad index or column.
    QString cell(int index, int column) const;

    // A key against a value given as text, in the column's direction
    // (negative: the key sorts first). 0 for a bad index or column.
    int compare(int index, int column, const QString &value) const;
    int compare(int index, int column1, const QString &value1, int column2, const QString &value2) const;
    int compare(int index, int column1, const QString &value1, int column2, const QString &value2, int column3,
        const QString &value3) const;
    int compare(int index, int column1, const QString &value1, int column2, const QString &value2, int column3,
        const QString &value3, int column4, const QString &value4) const;

    // Two keys of the list in one column or several, first difference wins.
    int compare(int index1, int index2, int column) const;
    int compare(int index1, int index2, int column1, int column2) const;
    int compare(int index1, int index2, int column1, int column2, int column3) const;
    int compare(int index1, int index2, int column1, int column2, int column3, int column4) const;

    // Sorts the whole list; the first column is the most significant. Each
    // column's direction is stored. Nothing happens for fewer than two keys
    // or a column outside 0..3.
    void sort(int column1, bool ascending1);
    void sort(int column1, bool ascending1, int column2, bool ascending2);
    void sort(int column1, bool ascending1, int column2, bool ascending2, int column3, bool ascending3);
    void sort(int column1, bool ascending1, int column2, bool ascending2, int column3, bool ascending3, int column4,
        bool ascending4);

    // Sorts by a batch's sort list: at most four column names, each with an
    // optional "-" (descending) or "+" in front. False, with the order kept,
    // for an empty list or a name that is no column.
    bool sort(const QStringList &order);

    // Sorts the keys from low to high (both included) by the given columns
    // in their stored directions.
    void sortAny(const QList<int> &columns, int low, int high);

private:
    int compareValue(const RecKey &key, int column, const QString &value) const;
    int compareKeys(const RecKey &a, const RecKey &b, int column) const;
    void sortColumns(const QList<int> &columns, const QList<bool> &directions);

    bool ascending[4] = { true, true, true, true };
    QStringList names;
};
