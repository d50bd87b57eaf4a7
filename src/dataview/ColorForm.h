#pragma once

#include <QDialog>

// The field colour legend: one swatch and description per field state.
class ColorForm : public QDialog
{
    Q_OBJECT
public:
    explicit ColorForm(QWidget *parent);
};
