#pragma once

#include "net/DBhandler.h"
#include "router/KeysDialogUi.h"

#include <QWidget>

// The identify panel under the router's page view: the study, plate and
// visit under which the page is filed, filled from the page's barcode or
// typed. "Identify" checks the keys (fixed ranges, and the server's plate
// information: does the plate code the visit in its barcode?) and reports
// them. It also carries the page view's zoom list and "Reset Image".
class KeysDialog : public QWidget, public Ui::KeysDialog
{
    Q_OBJECT
public:
    KeysDialog(DBhandler *broker, QWidget *parent = nullptr, const char *name = nullptr);

    // False when the study or the plate field is blank.
    bool getValues(int &study, int &plate, int &visit, bool &hasVisit);

    bool visitCoded() const { return coded; }
    bool plateAccepted() const { return accepted; }

signals:
    void Identified(int study, int plate, int visit, bool hasVisit);

public slots:
    void okPressed();
    void setValues(int study, int plate, int visit, bool hasVisit);

private slots:
    void slotResponseSuccess(DB_REQ request, DBEvent *event);
    void slotFixKeysChecked(bool on);
    void slotEnableOK();

private:
    static void focusField(QWidget *field, bool select);

    DBhandler *db;
    bool coded = false;
    bool accepted = false;
};
