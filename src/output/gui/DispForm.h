#pragma once

#include "widgets/DisplayForm.h"

#include <QPointer>

class EmailForm;

// The text display window of the program. In the web client its Email
// button mails the shown text, printed to a PDF, through the shared e-mail
// dialog.
class DispForm : public DisplayForm
{
    Q_OBJECT
public:
    explicit DispForm(QWidget *parent = nullptr);
    ~DispForm() override;

    void setEmailWin(EmailForm *form) { emailWin = form; }
    EmailForm *getEmailWin() const { return emailWin; }

    // The display's mail step (public for the windows and tests that press
    // it without the button).
    void doEmail(bool landscape) override;

private:
    QPointer<EmailForm> emailWin;
};
