#pragma once

#include "expr/VXeval.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MOD_record;
class ModData;
class ModTableSource;
class Study;

// Binds the columns of one module listing to expression variables, named
// "$(" + header + ")", checks an expression against them and tells whether
// a row of the module table satisfies it.
class ModExprEval : public QObject, public VXeval
{
    Q_OBJECT
public:
    ModExprEval();

    void setTable(ModTableSource *table);
    void setModData(ModData *data, int preference);
    void setStudy(Study *s);
    bool checkSyntax(const QString &expression);
    bool isMatch(int row);
    bool isRecMatch(int row, MOD_record *record);

    QString errorString;

private:
    bool define(const QString &name, const QString &text, int kind, const class FieldData *fd);
    bool evaluateResult();

    QPointer<Study> study;
    ModTableSource *table = nullptr;
    QString expression;
    QList<int> columns;
    QList<int> kinds;
    int preference = 0;
    bool dataMode = false;
    bool checked = false;
    ModData *modData = nullptr;
};
