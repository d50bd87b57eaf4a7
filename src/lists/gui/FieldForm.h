#pragma once

#include "entry/EntryTypes.h"
#include "model/Field.h"
#include "ui_FieldForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class ListData;
class QTableWidgetItem;
class Study;
class VXtableView;

// The field chooser of a plate listing: which columns the record table shows
// and in which order. The select-by-view use applies a saved view's field
// list without showing the dialog; in view mode it only picks and orders the
// fields of a view and hands them back as a field-list text.
class FieldForm : public QDialog, public Ui::FieldForm
{
    Q_OBJECT
public:
    FieldForm(QWidget *parent, bool viewMode);

    void setDataTable(VXtableView *table) { dataTable = table; }
    void setSelectByView(bool on) { selectByView = on; }
    void setStudy(Study *s) { study = s; }
    void populate();
    bool populateViewFields(ListData *data, const QString &fields);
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
    ListData *source() const;
    void swapRows(int a, int b);
    void sizeAndPlace();

    QPointer<Study> study;
    VXtableView *dataTable = nullptr;
    ListData *viewData = nullptr;
    bool resettingOrder = false;
    bool viewMode;
    bool selectByView = false;
    QList<int> viewFields;
    QList<int> withheldRows;
    QList<int> withheldNumbers;
};
