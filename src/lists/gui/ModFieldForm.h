#pragma once

#include "entry/EntryTypes.h"
#include "model/Field.h"
#include "ui_FieldForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class ModData;
class ModTable;
class QTableWidgetItem;
class Study;

// The field chooser of the listing by module: which columns of the module
// table show and in which order. In view mode it only picks the columns of
// a module view and hands them back as a field-list text.
class ModFieldForm : public QDialog, public Ui::FieldForm
{
    Q_OBJECT
public:
    ModFieldForm(QWidget *parent, bool viewMode);

    void setModuleTable(ModTable *t) { moduleTable = t; }
    void setSelectByView(bool on) { selectByView = on; }
    void setStudy(Study *s) { study = s; }
    void populate();
    bool populateViewFields(ModData *data, const QString &fields);
    QString getViewFields() const;
    QString typeToName(EDC_FieldType type) const;
    QString mapToName(MapType type) const;
    QString imputeToName(EDC_Date_Imputation type) const;
    void clearFieldTable();

public slots:
    void slotOk();
    void slotReset();
    void slotResetOrder();
    void slotCancel();
    void slotSelectAll();
    void slotDeselectAll();
    void slotSelectField(QTableWidgetItem *item);
    void slotMoveUp();
    void slotMoveDown();
    void slotEnableMove();
    int exec() override;

private:
    ModData *source() const;
    void swapRows(int a, int b);
    void sizeAndPlace();

    QPointer<Study> study;
    ModTable *moduleTable = nullptr;
    ModData *viewData = nullptr;
    bool resettingOrder = false;
    bool reverting = false;
    bool viewMode;
    bool selectByView = false;
    QList<int> viewFields;
};
