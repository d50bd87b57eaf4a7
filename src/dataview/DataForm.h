#pragma once

#include "app/ViewPage.h"

class MediaManager;
// The Data view. Until it is built it keeps only what the main window saves and restores.
class DataForm : public ViewPage
{
    Q_OBJECT
public:
    DataForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int workingSite() const { return site; }
    QString currentRecord() const { return record; }
    bool isUnsavedRecord() const { return unsaved; }
    int getTraverseMode() const { return traverse; }
    int getBinderState() const { return binderState; }
    bool saveOnExit() override { return !keepChanges; }

    int site = 0;
    QString record;
    bool unsaved = false;
    bool keepChanges = false;
    int traverse = 0;
    int binderState = 0;
};
