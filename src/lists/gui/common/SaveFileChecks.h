#pragma once

#include <QString>

class QWidget;

// The checks the print and save dialogs make on the file they are to
// write, each as a modal message over that dialog.
namespace SaveFileChecks {

// Asks for the PDF file to print to; empty when the user cancels.
QString choosePdfFile(QWidget *dialog);
// False, once the user has been told why, when the file cannot be written.
bool isWritable(QWidget *dialog, const QString &name);
// Asks whether to replace the existing file; true when the user agrees.
bool confirmReplace(QWidget *dialog, const QString &name);

} // namespace SaveFileChecks
