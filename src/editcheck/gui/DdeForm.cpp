/*
 * Shows two entered values of one field and reports which one the user picks. A caller fills the
 * texts with setInfo, runs exec, then reads getDdeOpt. Each button's slot stores its number in
 * ddeOpt before closing the dialog, and exec clears that number first, so a choice from an earlier
 * run can't leak into the next. The EntryDialogs functions at the end wrap this sequence for data
 * entry.
 */
#include "editcheck/gui/DdeForm.h"

#include "entry/gui/EntryDialogs.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "widgets/ModalSeam.h"

DdeForm::DdeForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The values read like the text box above them.
    for (QLabel *value : { oldVal, newVal }) {
        value->setAutoFillBackground(true);
        QPalette pal = value->palette();
        // A label paints its background with the Window brush, a text view with Base. Copying
        // group by group keeps the match when the dialog is inactive or disabled.
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            pal.setBrush(g, QPalette::Window, infoTxt->palette().brush(g, QPalette::Base));
        value->setPalette(pal);
    }
    connect(oldBtn, &QPushButton::clicked, this, &DdeForm::slotOldValue);
    connect(newBtn, &QPushButton::clicked, this, &DdeForm::slotNewValue);
    connect(cancelBtn, &QPushButton::clicked, this, &DdeForm::slotCancel);
}

void DdeForm::setInfo(const QString &fieldDescription, const QString &oldValue, const QString &newValue)
{
    infoTxt->setHtml(tr("<p align=\"center\"><b>Field:</b> %1").arg(toHtmlString(fieldDescription))
        + tr("<br><br>Select the correct value or <b>Cancel</b></p>"));
    infoTxt->setFocus();
    oldVal->setText(oldValue.isEmpty() ? tr("(none)") : oldValue);
    newVal->setText(newValue.isEmpty() ? tr("(none)") : newValue);
}

int DdeForm::exec()
{
    // Escape and the window's close button read as a cancel.
    ddeOpt = 0;
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("DdeForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("DdeForm"), windowTitle(),
            infoTxt->toPlainText() + QLatin1Char('\n') + oldVal->text() + QLatin1Char('\n') + newVal->text());
        // Going through the slots sets both ddeOpt and the dialog result, as a click would.
        if (answer == 1)
            slotOldValue();
        else if (answer == 2)
            slotNewValue();
        else
            slotCancel();
        return result();
    }
    return QDialog::exec();
}

void DdeForm::selectOldValue(FieldWidget *field, Record *record)
{
    emit OldValueSelected(field, record);
}

void DdeForm::slotOldValue()
{
    ddeOpt = 1;
    accept();
}

void DdeForm::slotNewValue()
{
    ddeOpt = 2;
    accept();
}

void DdeForm::slotCancel()
{
    ddeOpt = 0;
    reject();
}

// ---- asked by data entry when it leaves a field ----

int EntryDialogs::askDde(
    DdeForm *form, const QString &fieldDescription, const QString &oldValue, const QString &newValue)
{
    form->setInfo(fieldDescription, oldValue, newValue);
    systemBeep();
    form->exec();
    // Old and new value both end in accept(), so exec's return can't tell them apart; ddeOpt can.
    return form->getDdeOpt();
}

void EntryDialogs::ddeOldValueSelected(DdeForm *form, FieldWidget *w, Record *record)
{
    form->selectOldValue(w, record);
}
