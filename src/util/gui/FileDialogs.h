#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// The four file dialogs of the client. Each remembers, for the rest of the
// run, the folder of the user's last choice through it and starts there.
QString getExistingFolder(QWidget *parent, const QString &caption, const QString &folder);
QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
    QString *selectedFilter = nullptr);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
    QString *selectedFilter = nullptr);
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
    QString *selectedFilter = nullptr);
// The folder a dialog starts in before the user chose one through it: the
// desktop folder where the user has one, else the home folder (a missing
// folder would start the dialog in the program's working folder).
QString firstFolder();

// A form's field of a file or folder name, chosen in one of the dialogs
// above or typed. The name a dialog returned goes into the field whole and
// comes back as it was, white space and all, so that the file written is
// the one the dialog asked about replacing; a name longer than the field
// holds is refused, never cut. A typed name comes back without the blanks
// typed around it.
namespace ChosenName {
// Puts the dialog's name into the field. False, the field left as it was,
// when the field cannot hold the name whole; *refusal then says so and
// names the field's limit.
bool put(QLineEdit *field, const QString &name, QString *refusal);
// The name the field holds: the dialog's as it was until the field is
// edited by hand or set anew, otherwise the typed text trimmed.
QString of(const QLineEdit *field);
} // namespace ChosenName

// Test hook: the next dialogs answer from this queue without showing (an
// empty list is a cancel), and each records the folder it would start in.
namespace FileDialogSeam {
void setNextAnswer(const QStringList &answer);
void clearAnswers();
QString lastStartFolder();
QString lastCaption();
} // namespace FileDialogSeam
