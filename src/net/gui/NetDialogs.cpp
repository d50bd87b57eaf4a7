#include "net/gui/NetDialogs.h"

#include "net/NetPrompts.h"
#include "widgets/AskForm.h"

#include <QApplication>
#include <memory>

namespace {

// The wait dialog: the shared question with its results swapped, so "&OK"
// (the yes button) rejects and "E&xit" (the no button) accepts.
class AskWaitDialog : public VXwaitDialog
{
public:
    AskWaitDialog()
        : form(std::make_unique<AskForm>())
    {
        form->swapYesNo = true;
        connect(form.get(), &QDialog::accepted, this, [this] {
            signalled = true;
            emit accepted();
        });
        connect(form.get(), &QDialog::rejected, this, [this] {
            signalled = true;
            emit rejected();
        });
    }

    void setMesg(const QString &title, const QString &message, const QString &detail, bool wordWrap) override
    {
        form->setMesg(title, message, detail, wordWrap);
    }
    void setButtonLabel(const QString &yes, const QString &no) override { form->setButtonLabel(yes, no); }
    void setDefaultButton(int button) override { form->setDefaultButton(button); }
    bool isVisible() const override { return form->isVisible(); }
    void exec() override
    {
        signalled = false;
        const int answer = form->exec();
        // An answer given without showing the dialog (the test seam) is
        // passed on as the buttons would.
        if (!signalled) {
            if (answer == QDialog::Accepted)
                emit accepted();
            else
                emit rejected();
        }
    }
    void close() override { form->close(); }

private:
    std::unique_ptr<AskForm> form;
    bool signalled = false;
};

bool askCertificate(const QString &title, const QString &message)
{
    AskForm form(QApplication::activeWindow());
    form.setMesg(title, message, QString(), true);
    form.setButtonLabel(QCoreApplication::translate("DB", "&Continue"), QCoreApplication::translate("DB", "&Abort"));
    // Return alone must never send the password to a server nobody
    // vouches for: continuing takes a deliberate choice.
    form.setDefaultButton(2);
    form.setIcon(QMessageBox::Warning);
    const QSize hint = form.sizeHint();
    form.setMinimumSize(hint.width() + 40, hint.height());
    return form.exec() == QDialog::Accepted;
}

} // namespace

void installNetDialogs()
{
    NetPrompts::setWaitDialogFactory([] { return new AskWaitDialog; });
    NetPrompts::setCertificateAsk(askCertificate);
}
