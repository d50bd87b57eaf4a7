/*
 * Wraps a QProgressDialog for the builder's runs. open() creates the window and present() shows
 * it; before open(), or once the window has been destroyed, the other calls do nothing and
 * cancelRequested() returns false.
 */
#include "output/gui/BookmarkProgressDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>

BookmarkProgressDialog::~BookmarkProgressDialog()
{
    // The active window is the box's parent and may have deleted it already; the QPointer is then
    // null and the delete has no effect.
    delete box;
}

void BookmarkProgressDialog::open(bool packageRun, int maximum, const QString &label, const QString &title)
{
    delete box;
    box = new QProgressDialog(QApplication::activeWindow());
    auto *text = new QLabel(box);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setLabel(text);
    if (packageRun) {
        // By default the dialog resets and hides itself on reaching its maximum; a package run
        // keeps it open until close().
        box->setAutoReset(false);
        box->setAutoClose(false);
    }
    box->setMaximum(maximum);
    box->setLabelText(label);
    box->setWindowTitle(title);
    box->setCancelButtonText(QCoreApplication::translate("BookmarkPDF", "Cancel"));
    box->setWindowModality(Qt::ApplicationModal);
    box->setMinimum(0);
}

void BookmarkProgressDialog::present()
{
    if (!box)
        return;
    box->setMinimumSize(350, 150);
    box->show();
}

void BookmarkProgressDialog::setMaximum(int maximum)
{
    if (box)
        box->setMaximum(maximum);
}

void BookmarkProgressDialog::setValue(int value)
{
    if (box)
        box->setValue(value);
}

void BookmarkProgressDialog::setLabel(const QString &label)
{
    if (box)
        box->setLabelText(label);
}

bool BookmarkProgressDialog::cancelRequested()
{
    // The Cancel button takes effect here, between the run's steps.
    QCoreApplication::processEvents();
    return box && box->wasCanceled();
}

void BookmarkProgressDialog::cancel()
{
    if (box)
        box->cancel();
}

void BookmarkProgressDialog::close()
{
    if (box)
        box->close();
}
