#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// A file dialog's answer put into a form's name field whole
// (ChosenName::put): false for a cancelled dialog, and for a name the field
// cannot hold, which a critical message titled as the form says so.
bool putChosenName(QWidget *form, QLineEdit *field, const QString &name);
