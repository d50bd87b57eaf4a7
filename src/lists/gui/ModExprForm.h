#pragma once

#include "entry/EntryTypes.h"
#include "expr/gui/ExprEditor.h"
#include "model/Study.h"

#include <QPointer>

class ModData;
class ModTable;
class Study;

// The Expression Editor of the module listing: the module's columns as
// variables, the codes of the chosen column, the operators and the
// functions; a pick is appended to the expression text.
class ModExprForm : public ExprEditor
{
    Q_OBJECT
public:
    explicit ModExprForm(QWidget *parent);

    void setTable(ModTable *t);
    void setModData(ModData *data, int preference);
    void setPreference(int word) { preference = word; }
    void setStudy(Study *s) { study = s; }
    void populateFields();
    QString typeName(EDC_FieldType type) const;

public slots:
    void slotPopulateCodes() override;

protected:
    bool codesAsLabels() const override;

private:
    QPointer<Study> study;
    ModTable *table = nullptr;
    int preference = 0;
    bool dataMode = false;
    ModData *modData = nullptr;
};
