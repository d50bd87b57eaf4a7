#pragma once

#include "widgets/DisplayForm.h"

#include <QPointer>

class EmailForm;

// A text display window that can also send what it shows by e-mail.
class DispForm : public DisplayForm
{
    Q_OBJECT
public:
    explicit DispForm(QWidget *parent = nullptr);

    void setEmailWin(EmailForm *form) { emailWin = form; }
    EmailForm *getEmailWin() const { return emailWin; }

private:
    QPointer<EmailForm> emailWin;
};
