#pragma once

#include "odm/OdmClinicalData.h"

#include <QProgressDialog>

// The progress of the subjects' export: a modal progress dialog on the
// active window, with its Cancel button.
class OdmProgressDialog : public OdmProgress
{
public:
    OdmProgressDialog(int subjects, const QString &firstText);

    void setLabelText(const QString &text) override { dialog.setLabelText(text); }
    void setValue(int value) override;
    bool wasCanceled() const override { return dialog.wasCanceled(); }

    QProgressDialog dialog;

    // Test hook: Cancel is pressed once the value reaches this subject
    // (counted from 1); 0 switches the hook off.
    static void setCancelAfter(int subject);
    // The label text of the last dialog shown, for tests.
    static QString lastText();
};

// Makes the clinical data export show this dialog.
void installOdmProgressDialog();
