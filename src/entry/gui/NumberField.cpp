/*
 * Runs a value through layoutNumber, writes the laid-out text to the line editor, then reads the
 * editor back, because its mask or maximum length may drop characters.
 */
#include "entry/gui/NumberField.h"

#include "entry/NumberLayout.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Field.h"

QString layoutNumberField(FieldWidget *w, const QString &value)
{
    if (!w || !w->line_widget)
        return QString();
    const Field *f = w->field;
    const QString format = f ? f->getFormat() : QString();
    const int recordPos = f ? int(f->getNumber(true)) : -1;
    const int storeLen = f ? int(f->getStoreLen()) : 0;
    const NumberLayoutResult laid = layoutNumber(value, format, recordPos, storeLen, w->isNumberType());

    VXlineWidget *editor = w->line_widget;
    w->setLineText(laid.value);
    if (laid.patientRoad)
        return laid.message;
    if (value.isEmpty()) {
        editor->setCursorPosition(0);
        return QString();
    }
    QString shown = editor->text();
    // An empty masked editor can still return its mask's blanks, so text equal to blank_text
    // counts as nothing kept.
    if (shown == w->blank_text)
        shown.clear();
    if (!laid.message.isEmpty())
        return laid.message;
    return numberReadBackMessage(value, shown, laid.numeric);
}
