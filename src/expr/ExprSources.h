#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FieldData;

// What the expression binding and its editor read of a plate record list:
// the few calls of the list that they make, so that they never depend on
// how the list loads, sorts or shows its rows. The plate record list
// implements it; tests use a small fake.
class ExprListSource
{
public:
    virtual ~ExprListSource() = default;

    // All columns in creation order (entry i has field index i).
    virtual QList<FieldData *> getAllFieldData() const = 0;
    // The headers by field index; numbered: "i+1:" in front.
    virtual QStringList getAllUniqueHeaders(bool numbered) const = 0;
    virtual QStringList getAllGenericHeaders(bool numbered) const = 0;
    // The column shown at a column position; null when out of range.
    virtual FieldData *getFieldData(int position) const = 0;
    // The column at a field index; null when out of range.
    virtual FieldData *getFieldDataByNumber(int index) const = 0;
    // The header of a column position; empty when out of range.
    virtual QString getHeader(int position, bool unique, bool numbered) const = 0;
    // Whether the user rights that the list holds give access to the blinded
    // fields of that record; false when the list holds no rights.
    virtual bool accessBlinded(unsigned long long patient, unsigned int visit, unsigned int plate) const = 0;
};

// What they read of a listing table that shows such a list.
class ExprTableSource
{
public:
    virtual ~ExprTableSource() = default;

    // The list shown, or null.
    virtual ExprListSource *dataSource() const = 0;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The cell text as the table shows it (blanked where the user may not see it).
    virtual QString text(int row, int column) const = 0;
    // The header as the table's model gives it.
    virtual QString columnHeader(int column) const = 0;
    virtual FieldData *getFieldData(int column) const = 0;
    virtual bool isColumnHidden(int column) const = 0;
};
