/*
 * Puts a chosen name into the field and shows the reason when it is refused; an empty name leaves
 * the field untouched.
 */
#include "widgets/ChosenNameField.h"

#include "util/gui/FileDialogs.h"
#include "widgets/MesgForm.h"

#include <QLineEdit>

bool putChosenName(QWidget *form, QLineEdit *field, const QString &name)
{
    if (name.isEmpty())
        return false;
    QString refusal;
    if (ChosenName::put(field, name, &refusal))
        return true;
    MesgForm::critical(form, form ? form->window()->windowTitle() : QString(), refusal.toHtmlEscaped());
    return false;
}
