#pragma once

#include "entry/EdcWork.h"

#include <QDialog>

class FieldWidget;
class Record;
class QLabel;
class QLineEdit;

// The reason-for-change dialog that leaving a changed field opens. Until the
// reason dialogs are built it offers the reason text, saving it (the field
// takes its value as explained), reverting the value, and cancelling.
class ReasonForm : public QDialog
{
    Q_OBJECT
public:
    // The modal seam's answers for this dialog: 1 save the reason, 0
    // cancel, Revert put the last confirmed value back.
    enum { Revert = 2 };

    explicit ReasonForm(QWidget *parent = nullptr);

    void setFieldWidget(FieldWidget *w, Record *record, EDC_Work mode, int level);
    // 1 when a reason was saved.
    int exec() override;
    // 1 reverted, 0 cancelled, 2 saved.
    int getReasonMode() const { return reason_mode; }

    FieldWidget *fieldWidget() const { return field_widget; }
    QString reasonText() const;

public slots:
    void slotSave();
    void slotRevert();

private:
    FieldWidget *field_widget = nullptr;
    Record *record = nullptr;
    EDC_Work work_mode = EDC_WORK_VIEW;
    int sign_level = 1;
    int reason_mode = 0;
    QLabel *fieldLbl = nullptr;
    QLineEdit *reasonEdt = nullptr;
};
