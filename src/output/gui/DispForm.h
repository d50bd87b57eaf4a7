#pragma once

#include "widgets/DisplayForm.h"

// The text display window of the main window's reports, help texts and
// logs.
class DispForm : public DisplayForm
{
    Q_OBJECT
public:
    explicit DispForm(QWidget *parent = nullptr);
};
