#pragma once

#include "app/ViewMenuSet.h"

// The menus of the Faxes view.
class FaxMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit FaxMenu(QMenuBar *bar);
    ~FaxMenu() override;

    void setupMenus();
};
