#pragma once

#include "lists/gui/FieldChooser.h"

class ModData;
class ModTable;

// The field chooser of the listing by module: which columns of the module
// table show and in which order. In view mode it only picks the columns of
// a module view and hands them back as a field-list text.
class ModFieldForm : public FieldChooser
{
    Q_OBJECT
public:
    ModFieldForm(QWidget *parent, bool viewMode);

    void setModuleTable(ModTable *t) { moduleTable = t; }
    void populate() override;
    bool populateViewFields(ModData *data, const QString &fields);

public slots:
    void slotOk() override;
    void slotReset() override;

private:
    ModData *source() const;

    ModTable *moduleTable = nullptr;
    ModData *viewData = nullptr;
    bool reverting = false;
};
