#pragma once

#include "app/ViewPage.h"

class MediaManager;
// The Faxes view. Until it is built it keeps only its selection settings.
class FaxForm : public ViewPage
{
    Q_OBJECT
public:
    FaxForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    QString getFaxSettings() const { return faxSettings; }
    bool saveOnExit() override { return true; }
    QString faxSettings;
};
