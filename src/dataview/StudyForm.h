#pragma once

#include "app/ViewPage.h"

// The Info view: the study's own page. Until it is built it shows nothing.
class StudyForm : public ViewPage
{
    Q_OBJECT
public:
    StudyForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void slotShowMessage(const QString &text) { lastMessage = text; }
    QString lastMessage;
};
