#pragma once

#include <QString>
#include <QStringList>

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

// Test hook: the next dialogs answer from this queue without showing (an
// empty list is a cancel), and each records the folder it would start in.
namespace FileDialogSeam {
void setNextAnswer(const QStringList &answer);
void clearAnswers();
QString lastStartFolder();
QString lastCaption();
} // namespace FileDialogSeam
