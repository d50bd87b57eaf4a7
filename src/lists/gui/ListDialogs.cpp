/*
 * Gives ListPrompts the widgets it shows progress and errors with. installListDialogs registers a
 * factory, which makes a new DialogProgress per call, and showError, which blocks until the user
 * closes the message.
 */
#include "lists/gui/ListDialogs.h"

#include "lists/ListPrompts.h"
#include "widgets/MesgForm.h"

#include <QLabel>
#include <QProgressDialog>

namespace {

class DialogProgress : public ListProgress
{
public:
    DialogProgress(const QString &title, const QString &label, const QString &cancel)
    {
        dialog.setWindowTitle(title);
        dialog.setWindowModality(Qt::ApplicationModal);
        auto *text = new QLabel(&dialog);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The dialog takes over the label. It is set before the text, since setLabelText writes to
        // the current label.
        dialog.setLabel(text);
        dialog.setCancelButtonText(cancel);
        dialog.setLabelText(label);
        dialog.setRange(0, 100);
        dialog.setMinimumSize(350, 150);
        dialog.setMinimumDuration(1000);
    }

    void setLabelText(const QString &text) override { dialog.setLabelText(text); }
    int value() const override { return dialog.value(); }
    void setValue(int v) override { dialog.setValue(v); }
    bool wasCanceled() const override { return dialog.wasCanceled(); }

private:
    QProgressDialog dialog;
};

void showError(const QString &title, const QString &text)
{
    MesgForm form;
    form.setWindowTitle(title);
    form.setMesg(text, true);
    form.setIcon(QMessageBox::Critical);
    // Measured after the text is set, so the size hint allows for it.
    form.setMinimumSize(form.sizeHint());
    form.exec();
}

} // namespace

void installListDialogs()
{
    ListPrompts::setProgressFactory([](const QString &title, const QString &label, const QString &cancel) {
        return new DialogProgress(title, label, cancel);
    });
    ListPrompts::setErrorDialog(showError);
}
