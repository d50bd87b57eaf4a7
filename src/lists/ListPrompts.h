#pragma once

#include <QString>

#include <functional>

// The two windows of a plate record list, reached through hooks the GUI
// fills in at start, so the list links no widgets: the modal progress dialog
// of a long parse and the error message. Without hooks the progress shows
// nothing and is never cancelled, and errors go nowhere. Tests install
// their own to read the texts and press Cancel.
class ListProgress
{
public:
    virtual ~ListProgress() = default;

    virtual void setLabelText(const QString &text) = 0;
    virtual int value() const = 0;
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
};

namespace ListPrompts {

// Title, label text and cancel button text in; the caller owns the result.
using ProgressFactory
    = std::function<ListProgress *(const QString &title, const QString &label, const QString &cancel)>;
// Title and rich text of a critical message, shown modally with word wrap.
using ErrorDialog = std::function<void(const QString &title, const QString &text)>;

void setProgressFactory(ProgressFactory factory);
void setErrorDialog(ErrorDialog dialog);

ListProgress *makeProgress(const QString &title, const QString &label, const QString &cancel);
void showError(const QString &title, const QString &text);

} // namespace ListPrompts
