#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The messages and questions the import dialogs show over themselves: word
// wrapped, and 20 pixels wider and higher than they would need.
namespace ImpDialogs {

void message(QWidget *over, const QString &title, QMessageBox::Icon icon, const QString &text);
// True when the user answers Yes.
bool ask(QWidget *over, const QString &title, const QString &message, const QString &question);
// Asks whether the existing file may be replaced, titled with the dialog's
// own title; true on Yes.
bool confirmReplace(QWidget *over, const QString &name);

} // namespace ImpDialogs
