#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The two windows the connection layer needs, reached through hooks the GUI
// fills in at start (with the shared question dialog), so this layer links
// no widgets. Tests install their own to read the texts and answer.

// The wait dialog of a wait loop. exec() shows it modally and returns when it
// is answered or closed. As the shared question dialog is used with its
// results swapped: rejected() is "&OK" (keep waiting) and also a close,
// accepted() is "E&xit".
class VXwaitDialog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setMesg(const QString &title, const QString &message, const QString &detail, bool wordWrap) = 0;
    // An empty text leaves that button as it was.
    virtual void setButtonLabel(const QString &yes, const QString &no) = 0;
    // 1: the yes button is the default; anything else the no button.
    virtual void setDefaultButton(int button) = 0;
    virtual bool isVisible() const = 0;
    virtual void exec() = 0;
    // Hides the dialog; counts as a rejection when it was showing.
    virtual void close() = 0;

signals:
    void accepted();
    void rejected();
};

namespace NetPrompts {

// The caller owns the dialog made.
using WaitDialogFactory = std::function<VXwaitDialog *()>;
// The certificate question: title and message (rich text) in, true for
// "&Continue", false for "&Abort".
using CertificateAsk = std::function<bool(const QString &title, const QString &message)>;
// What "E&xit" of the wait dialog does once the pending replies are dropped.
using ExitApplication = std::function<void()>;

void setWaitDialogFactory(WaitDialogFactory factory);
void setCertificateAsk(CertificateAsk ask);
void setExitApplication(ExitApplication exit);

// A wait dialog from the installed factory; without one, a dialog that shows
// nothing and stays "open" until closed (the reply or a lost connection
// closes it).
VXwaitDialog *makeWaitDialog();
// Without an installed question, certificate problems are refused.
bool askCertificate(const QString &title, const QString &message);
// Without an installed action, the application quits.
void exitApplication();

} // namespace NetPrompts
