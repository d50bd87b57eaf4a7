/*
 * Shows the export's progress in a Qt dialog built through a factory that installOdmProgressDialog
 * registers. The cancel threshold and last label text are file-wide, so tests can set or read them
 * without holding a dialog.
 */
#include "odm/gui/OdmProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
int cancelAfter = 0;
QString shownText;
} // namespace

OdmProgressDialog::OdmProgressDialog(int subjects, const QString &firstText)
    : dialog(QApplication::activeWindow())
{
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(QObject::tr("Ostrella - Export CDISC ODM Data"));
    auto *label = new QLabel(&dialog);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dialog.setLabel(label);
    dialog.setCancelButtonText(QObject::tr("Cancel"));
    dialog.setMinimumSize(350, 150);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(true);
    dialog.setAutoClose(true);
    // One step beyond the subjects, because reaching the maximum resets and closes the dialog:
    // with 3 subjects, value 3 leaves it open and 4 closes it.
    dialog.setRange(0, subjects + 1);
    dialog.setLabelText(firstText);
    shownText = firstText;
    dialog.setValue(0);
}

void OdmProgressDialog::setValue(int value)
{
    dialog.setValue(value);
    shownText = dialog.labelText();
    // The maximum is excluded, since the dialog has reset itself by then.
    if (cancelAfter > 0 && value >= cancelAfter && value < dialog.maximum())
        dialog.cancel();
}

void OdmProgressDialog::setCancelAfter(int subject)
{
    cancelAfter = subject;
}

QString OdmProgressDialog::lastText()
{
    return shownText;
}

void installOdmProgressDialog()
{
    OdmClinicalData::setProgressFactory([](int subjects, const QString &firstText) -> std::unique_ptr<OdmProgress> {
        return std::make_unique<OdmProgressDialog>(subjects, firstText);
    });
}
