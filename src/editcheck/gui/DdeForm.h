#pragma once

#include "ui_DdeForm.h"

#include <QDialog>

class FieldWidget;
class Record;

// The double-entry discrepancy dialog: the first and the second entry of a
// field side by side; the user keeps the old value, takes the new one, or
// cancels and stays in the field.
class DdeForm : public QDialog, public Ui::DdeForm
{
    Q_OBJECT
public:
    explicit DdeForm(QWidget *parent = nullptr);

    void setInfo(const QString &fieldDescription, const QString &oldValue, const QString &newValue);
    // The choice after exec(): 0 cancelled, 1 old value, 2 new value. A
    // test's queued answer through the modal seam is that choice.
    int exec() override;
    int getDdeOpt() const { return ddeOpt; }
    // Called once the old value has been put back.
    void selectOldValue(FieldWidget *field, Record *record);

signals:
    void OldValueSelected(FieldWidget *field, Record *record);

public slots:
    void slotOldValue();
    void slotNewValue();
    void slotCancel();

private:
    int ddeOpt = 0;
};
