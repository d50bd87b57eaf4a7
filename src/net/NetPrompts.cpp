/*
 * Keeps one process-wide hook for each of the wait dialog, the certificate question and the exit,
 * and falls back to a silent dialog, a refusal or a plain quit where a hook is empty.
 */
#include "net/NetPrompts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

NetPrompts::WaitDialogFactory &waitFactory()
{
    static NetPrompts::WaitDialogFactory f;
    return f;
}

NetPrompts::CertificateAsk &certificateAsk()
{
    static NetPrompts::CertificateAsk f;
    return f;
}

NetPrompts::ExitApplication &exitAction()
{
    static NetPrompts::ExitApplication f;
    return f;
}

// Stands in for the window where there is none: "shown" while exec() runs.
class SilentWaitDialog : public VXwaitDialog
{
public:
    using VXwaitDialog::VXwaitDialog;

    void setMesg(const QString &, const QString &, const QString &, bool) override { }
    void setButtonLabel(const QString &, const QString &) override { }
    void setDefaultButton(int) override { }
    bool isVisible() const override { return loop != nullptr; }
    void exec() override
    {
        QEventLoop local;
        // Set before exec(), so that a slot run inside this loop sees the dialog as visible and
        // its close() finds the loop to quit.
        loop = &local;
        local.exec();
        loop = nullptr;
    }
    void close() override
    {
        if (!loop)
            return;
        // quit() lets exec() return once control is back in the loop. The pointer is cleared
        // before the signal, so a slot that calls close() again returns at once and rejected() is
        // not emitted twice.
        loop->quit();
        loop = nullptr;
        emit rejected();
    }

private:
    QPointer<QEventLoop> loop;
};

} // namespace

namespace NetPrompts {

void setWaitDialogFactory(WaitDialogFactory factory)
{
    waitFactory() = std::move(factory);
}

void setCertificateAsk(CertificateAsk ask)
{
    certificateAsk() = std::move(ask);
}

void setExitApplication(ExitApplication exit)
{
    exitAction() = std::move(exit);
}

VXwaitDialog *makeWaitDialog()
{
    if (waitFactory()) {
        // A factory that returns null counts as none: the silent dialog takes over.
        if (VXwaitDialog *d = waitFactory()())
            return d;
    }
    return new SilentWaitDialog;
}

bool askCertificate(const QString &title, const QString &message)
{
    if (!certificateAsk())
        return false;
    return certificateAsk()(title, message);
}

void exitApplication()
{
    if (exitAction()) {
        exitAction()();
        return;
    }
    QCoreApplication::exit(0);
}

} // namespace NetPrompts
