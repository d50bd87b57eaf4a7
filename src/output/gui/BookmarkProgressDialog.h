#pragma once

#include "output/core/BookmarkBuilder.h"

#include <QPointer>

class QProgressDialog;

// The progress window of a bookmarked-PDF run: a modal progress dialog over
// the active window whose Cancel button is read between steps.
class BookmarkProgressDialog : public BookmarkProgress
{
public:
    BookmarkProgressDialog() = default;
    ~BookmarkProgressDialog() override;
    BookmarkProgressDialog(const BookmarkProgressDialog &) = delete;
    BookmarkProgressDialog &operator=(const BookmarkProgressDialog &) = delete;

    void open(bool packageRun, int maximum, const QString &label, const QString &title) override;
    void present() override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setLabel(const QString &label) override;
    bool cancelRequested() override;
    void cancel() override;
    void close() override;

    QProgressDialog *dialog() const { return box; }

private:
    QPointer<QProgressDialog> box;
};
