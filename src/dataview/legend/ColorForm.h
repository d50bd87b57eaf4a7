#pragma once

#include "ui_ColorForm.h"

#include <QDialog>

// The field colour legend: one colour box and description per state in
// which field editors show their value, in the shared colour scheme's
// colours as they stand when the dialog is made.
class ColorForm : public QDialog, public Ui::ColorForm
{
    Q_OBJECT
public:
    explicit ColorForm(QWidget *parent);

    void initColor();

public slots:
    void slotOk();
};
