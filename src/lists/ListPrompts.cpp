/*
 * Keeps the GUI's two hooks and stands in for them while they are unset.
 */
#include "lists/ListPrompts.h"

namespace {

// The static is built on first call, so a hook can be set at any point of start-up.
ListPrompts::ProgressFactory &progressFactory()
{
    static ListPrompts::ProgressFactory f;
    return f;
}

ListPrompts::ErrorDialog &errorDialog()
{
    static ListPrompts::ErrorDialog f;
    return f;
}

class SilentProgress : public ListProgress
{
public:
    void setLabelText(const QString &) override { }
    int value() const override { return current; }
    // The value is kept so that callers can read back their own count.
    void setValue(int v) override { current = v; }
    bool wasCanceled() const override { return false; }

private:
    int current = 0;
};

} // namespace

namespace ListPrompts {

void setProgressFactory(ProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

void setErrorDialog(ErrorDialog dialog)
{
    errorDialog() = std::move(dialog);
}

ListProgress *makeProgress(const QString &title, const QString &label, const QString &cancel)
{
    // A factory that returns null also falls through, so the caller gets an object to delete
    // either way.
    if (progressFactory())
        if (ListProgress *p = progressFactory()(title, label, cancel))
            return p;
    return new SilentProgress;
}

void showError(const QString &title, const QString &text)
{
    if (errorDialog())
        errorDialog()(title, text);
}

} // namespace ListPrompts
