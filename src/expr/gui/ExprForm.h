#pragma once

#include "expr/gui/ExprEditor.h"

#include <QPointer>

class ExprListSource;
class ExprTableSource;
class FieldData;
class Study;

// The modal editor in which the user writes the expression of a record
// selection or a search. It lists the plate's fields with their variable
// names, the codes of the selected coded field, the operators and the
// built-in functions; a click, Space, Return or Enter on an entry appends it
// to the text. It does not check the text: callers compile it after OK.
class ExprForm : public ExprEditor
{
    Q_OBJECT
public:
    explicit ExprForm(QWidget *parent);

    void setListData(ExprListSource *list, int flags);
    void setTable(ExprTableSource *view);
    void setStudy(Study *study);
    void populateFields();
    QString typeName(const FieldData *data) const;

public slots:
    void slotPopulateCodes() override;

protected:
    bool codesAsLabels() const override;

private:
    QPointer<Study> study;
    ExprTableSource *table = nullptr;
    int listFlags = 0;
    bool listMode = false;
    ExprListSource *listData = nullptr;
};
