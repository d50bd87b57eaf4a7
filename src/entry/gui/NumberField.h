#pragma once

#include <QString>

class FieldWidget;

// The number branch of showing a value: lays the value out to the field's
// format or store length, puts it into the line editor and checks what the
// editor kept. Returns the message, empty when the value shows unchanged or
// only normalised.
QString layoutNumberField(FieldWidget *w, const QString &value);
