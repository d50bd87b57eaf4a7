#pragma once

#include "login/PasswdRules.h"
#include "ui_PasswdForm.h"

#include <QDialog>
#include <QPointer>

class DB;
class VXeventLoop;

// The signed-in user chooses a new password: checked against the server's
// rules while typed, typed twice, sent with the change-password command.
// Accepted only when the server confirmed the change.
class PasswdForm : public QDialog, public Ui::PasswdForm
{
    Q_OBJECT
public:
    PasswdForm(DB *db, QWidget *parent);

    void setInfoMesg(const QString &text);
    void setErrorMesg(const QString &text);
    QString getNewPassword() const;
    bool isValid();

    QPointer<DB> db;
    VXeventLoop *loop = nullptr;
    PasswdRules rules;

public slots:
    void slotEnableOK(const QString &confirmText);
    bool slotCheckPassword(const QString &password);
    void slotOK();
    void slotCancel();

signals:
    void RequestProcessed(int status);

protected:
    bool event(QEvent *e) override;
};
