#pragma once

#include "entry/EntryTypes.h"
#include "model/Field.h"
#include "ui_FieldForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QTableWidgetItem;
class Study;

// What the plate and the module field choosers share over the one field
// form: the check box column with select and deselect all, moving rows up
// and down, the field-list text of a view, and the names of field types.
// Each chooser fills the table from its own listing and applies the outcome
// to it.
class FieldChooser : public QDialog, public Ui::FieldForm
{
    Q_OBJECT
public:
    void setSelectByView(bool on) { selectByView = on; }
    void setStudy(Study *s) { study = s; }
    virtual void populate() = 0;
    QString getViewFields() const;
    QString typeToName(EDC_FieldType type) const;
    QString mapToName(MapType type) const;
    QString imputeToName(EDC_Date_Imputation type) const;
    void clearFieldTable();

public slots:
    virtual void slotOk() = 0;
    virtual void slotReset() = 0;
    void slotResetOrder();
    void slotCancel();
    void slotSelectAll();
    void slotDeselectAll();
    void slotSelectField(QTableWidgetItem *item);
    void slotMoveUp();
    void slotMoveDown();
    void slotEnableMove();
    int exec() override;

protected:
    // seamName answers exec() in offscreen runs.
    FieldChooser(QWidget *parent, bool viewMode, const QString &seamName);

    static QTableWidgetItem *textItem(const QString &text);
    // Empties the table and sets the check boxes and buttons as a fresh
    // table wants them; the caller holds the table's signals.
    void startPopulate();
    // Sizes the filled table, puts the current cell on its first row and
    // shows what the fields belong to.
    void finishPopulate(const QString &label);
    // Reads a field-list text of 1-based numbers up to count into
    // viewFields; false, with none kept, when a number is out of range.
    bool readViewFields(const QString &fields, unsigned int count);
    void swapRows(int a, int b);
    void sizeAndPlace();

    QPointer<Study> study;
    bool resettingOrder = false;
    bool viewMode;
    bool selectByView = false;
    QList<int> viewFields;

private:
    QString seamName;
};
