#pragma once

#include "app/ViewMenuSet.h"

// The menus of the Data view.
class DataMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit DataMenu(QMenuBar *bar);
    ~DataMenu() override;

    void setupMenus();
};
