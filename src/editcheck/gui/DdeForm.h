#pragma once

#include <QDialog>

class FieldWidget;
class Record;
class QLabel;

// The double-entry discrepancy dialog: the stored and the re-entered value
// of a field side by side; the user enters again, keeps the stored value or
// takes the new one.
class DdeForm : public QDialog
{
    Q_OBJECT
public:
    explicit DdeForm(QWidget *parent = nullptr);

    void setInfo(const QString &description, const QString &stored, const QString &entered);
    // The modal seam's answer is the choice: 0 enter again, 1 keep the
    // stored value, 2 take the new value.
    int exec() override;
    int getDdeOpt() const { return dde_opt; }
    void selectOldValue(FieldWidget *w, Record *record);

signals:
    void OldValueSelected(FieldWidget *w, Record *record);

private:
    int dde_opt = 0;
    QLabel *infoLbl = nullptr;
};
