#pragma once

#include "expr/VXeval.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ExprListSource;
class ExprTableSource;
class FieldData;
class Record;
class Study;

// Binds the expression engine to the records of one plate: to a listing
// table (row matching for the searches) or to a plate record list (record
// matching for the task set and the data selections). Variables are the
// column headers, "$(" + header + ")". Matching sees only what the user may
// see: a table gives its blanked cells, and a list blanks hidden and masked
// fields of records whose blinded fields the user may not see.
class ExprEval : public QObject, public VXeval
{
    Q_OBJECT
public:
    ExprEval();

    void setListData(ExprListSource *list, int flags);
    void setTable(ExprTableSource *view);
    void setStudy(Study *study);

    // Compiles against the bound source; false with errorText set.
    bool checkSyntax(const QString &text);
    bool isMatch(int row);
    bool isRecMatch(Record *record);

    // Why the last compile failed; empty after a success.
    QString errorText;

    static int conversionKind(const FieldData *data);
    // Module references on the plate of a column; 0 without field data or plate.
    static int moduleCount(const FieldData *data);

    // Bits of the display preference mask read by the binding and the editor.
    static constexpr int UniqueHeaders = 0x20000;
    static constexpr int NumberedHeaders = 0x40000;
    static constexpr int CodeLabels = 0x80000;
    static constexpr int CalendarDates = 0x800000;
    static constexpr int DayNumberDates = 0x1000000;

private:
    QString tableName(int column, int modules) const;
    // Defines the k-th of matchNames from a cell's text.
    bool defineValue(int k, const QString &text, const FieldData *data, int kind, int mask, bool fromTable);
    // The same for every text but plain digits in an integer field.
    bool defineConverted(int k, const QString &text, const FieldData *data, int kind, int mask, bool fromTable);
    // Sets the k-th of matchNames to the value.
    bool storeValue(int k, const val_s &value);
    // Defines the k-th of matchNames from the record, blank where blinded.
    bool defineField(int k, Record *record);
    template <int Count> bool matchInPlace(Record *record);
    bool evaluateMatch();

    QPointer<Study> study;
    ExprTableSource *table = nullptr;
    QString expression;
    QByteArray expressionUtf8;
    QList<int> varColumns;
    QList<int> varKinds;
    // The names matching defines, taken once per compile (the source does
    // not change between a compile and its matching calls).
    QList<QByteArray> matchNames;
    // Their variables once defined, while the table is the same.
    QList<var_s *> matchVars;
    unsigned matchGeneration = 0;
    // The engine's number for the expression once it was evaluated.
    unsigned keptNumber = 0;
    bool keptValid = false;
    int listFlags = 0;
    bool listMode = false;
    ExprListSource *listData = nullptr;
};
