#pragma once

#include <QPointer>
#include <QString>

class ListData;
class Record;
class Study;

// The evaluator of the listings' expression language, bound to a study and
// to the records of one plate list. Until the language is built it accepts
// one comparison of a field of the record with a value, "F op value", where
// F is the field's number in the record and op one of ==, !=, <, <=, >, >=
// (numbers compare as numbers, other values as texts).
class ExprEval
{
public:
    ExprEval() = default;

    void setStudy(Study *s);
    void setListData(ListData *list, int) { listData = list; }
    // True when the expression is valid; else the reason is in errorText().
    bool checkSyntax(const QString &expression);
    // True when the record satisfies the expression last accepted.
    bool isRecMatch(const Record *record) const;
    QString errorText() const { return error; }

private:
    QPointer<Study> study;
    ListData *listData = nullptr;
    QString error;
    bool valid = false;
    int field = 0;
    QString op;
    QString value;
};
