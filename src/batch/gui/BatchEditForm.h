#pragma once

#include "app/ViewPage.h"

// The Batch Edits view. Until it is built it shows nothing.
class BatchEditForm : public ViewPage
{
    Q_OBJECT
public:
    BatchEditForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }
};
