#pragma once

#include "ui_ServerDrf.h"

#include <QDialog>

class DrfInfoList;

// Picks one of the retrieval files kept on the study server from the list
// the task set fetched; it never talks to the server itself.
class ServerDrf : public QDialog, public Ui::ServerDrf
{
    Q_OBJECT
public:
    explicit ServerDrf(QWidget *parent = nullptr);

    void populate(DrfInfoList *list);
    void clear();
    void resizeDrfTable();

    // The row taken by OK: its file name, and its creation text, a line
    // break and its description.
    QString drfName;
    QString drfDesc;

public slots:
    void slotOkBtn();
    void slotCancelBtn();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
