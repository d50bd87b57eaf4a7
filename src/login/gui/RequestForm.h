#pragma once

#include "ui_RequestForm.h"

#include <QDialog>

class DB;
class VXeventLoop;

// A user who cannot sign in asks the server to mail a temporary password to
// the address registered for the login name. Accepted only on the server's
// confirmation.
class RequestForm : public QDialog, public Ui::RequestForm
{
    Q_OBJECT
public:
    explicit RequestForm(QWidget *parent);

    void setServer(DB *db, const QString &login);
    void setInfoMesg(const QString &text);
    void setErrorMesg(const QString &text);

    DB *db = nullptr;
    VXeventLoop *loop = nullptr;

public slots:
    void slotEnableOK(const QString &text);
    void slotOK();
    void slotCancel();

signals:
    void RequestProcessed(int status);

protected:
    bool event(QEvent *e) override;
};
