#pragma once

#include <QString>

class FieldData;
class MOD_record;
class ModData;

// What the module expressions and searches read of the module table: the
// texts it shows, its headers and the module data behind it. The table
// implements it, so the evaluator needs no widgets.
class ModTableSource
{
public:
    virtual ~ModTableSource() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual QString columnHeader(int column) const = 0;
    virtual FieldData *getFieldData(int row, int column) const = 0;
    virtual ModData *dataSource() const = 0;
};
