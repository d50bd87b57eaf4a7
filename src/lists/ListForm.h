#pragma once

#include "app/ViewPage.h"

class MediaManager;
// The List view. Until it is built it shows nothing.
class ListForm : public ViewPage
{
    Q_OBJECT
public:
    ListForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }
};
