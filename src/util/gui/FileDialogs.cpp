/*
 * Shows the file dialogs and remembers a start folder for each. Every public getter owns a static
 * folder and passes it by reference to remembered, which settles the start, calls runDialog and
 * updates the folder from the answer. runDialog looks in the answer queue before it shows
 * anything, so answers queued through FileDialogSeam follow the same path as a user's choice.
 * ChosenName works apart from this, keeping the chosen name as a property of the line edit itself.
 */
#include "util/gui/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QStandardPaths>

namespace {

// The queue is created on first use, so it does not depend on the order in which static objects
// are set up.
QList<QStringList> &answers()
{
    static QList<QStringList> queue;
    return queue;
}
QString seenStart;
QString seenCaption;

enum class Kind { Folder, OpenMany, Open, Save };

QStringList runDialog(Kind kind, QWidget *parent, const QString &caption, const QString &start, const QString &filter,
    QString *selectedFilter)
{
    // Recorded before the queue is consulted, so lastStartFolder and lastCaption hold for shown
    // and queued dialogs alike.
    seenStart = start;
    seenCaption = caption;
    // One answer is used up per dialog, whatever its kind, and *selectedFilter is left as it was.
    if (!answers().isEmpty())
        return answers().takeFirst();
    QStringList result;
    switch (kind) {
    case Kind::Folder:
        result << QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
        break;
    case Kind::OpenMany:
        result = QFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter);
        break;
    case Kind::Open:
        result << QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter);
        break;
    case Kind::Save:
        result << QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter);
        break;
    }
    // A cancelled single-choice dialog has put an empty string in the list; removing it makes
    // every cancel an empty list, which is what remembered tests for.
    result.removeAll(QString());
    return result;
}

// A folder given by the caller wins over the remembered one, and firstFolder serves when both are
// empty. With "/a" remembered and "/b" given, the dialog starts in "/b"; a cancel restores "/a",
// while choosing "/b/c/x.pdf" leaves "/b/c".
QStringList remembered(QString &lastDir, Kind kind, QWidget *parent, const QString &caption, const QString &folder,
    const QString &filter, QString *selectedFilter)
{
    const QString previous = lastDir;
    if (!folder.isEmpty())
        lastDir = folder;
    if (lastDir.isEmpty())
        lastDir = firstFolder();
    const QStringList result = runDialog(kind, parent, caption, lastDir, filter, selectedFilter);
    if (result.isEmpty())
        lastDir = previous;
    else if (kind == Kind::Folder)
        lastDir = result.first();
    else
        lastDir = QFileInfo(result.first()).absolutePath();
    return result;
}

} // namespace

QString firstFolder()
{
    // A missing desktop folder would reach the dialog as the proposed file
    // name "Desktop".
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

QString getExistingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    static QString last_dir;
    const QStringList r = remembered(last_dir, Kind::Folder, parent, caption, folder, QString(), nullptr);
    return r.isEmpty() ? QString() : r.first();
}

QStringList getOpenFileNames(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter, QString *selectedFilter)
{
    static QString last_dir;
    return remembered(last_dir, Kind::OpenMany, parent, caption, folder, filter, selectedFilter);
}

QString getOpenFileName(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter, QString *selectedFilter)
{
    static QString last_dir;
    const QStringList r = remembered(last_dir, Kind::Open, parent, caption, folder, filter, selectedFilter);
    return r.isEmpty() ? QString() : r.first();
}

QString getSaveFileName(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter, QString *selectedFilter)
{
    static QString last_dir;
    const QStringList r = remembered(last_dir, Kind::Save, parent, caption, folder, filter, selectedFilter);
    return r.isEmpty() ? QString() : r.first();
}

namespace ChosenName {
namespace {
// The name the dialog returned, kept beside the text the field shows.
constexpr char chosenKey[] = "chosenFileName";
// Marks a field whose textEdited signal is already connected, so repeated calls of put do not pile
// up connections.
constexpr char watchedKey[] = "chosenFileNameWatched";
} // namespace

bool put(QLineEdit *field, const QString &name, QString *refusal)
{
    // A line edit cuts a longer text to its limit without a word.
    if (name.size() > field->maxLength()) {
        if (refusal)
            *refusal = QCoreApplication::translate("QCoreApplication",
                "The name chosen has %1 characters, and this field holds at most %2: choose a shorter name.")
                           .arg(name.size())
                           .arg(field->maxLength());
        return false;
    }
    // An edit by hand makes it a typed name, even one that ends as the
    // dialog's was.
    if (!field->property(watchedKey).toBool()) {
        field->setProperty(watchedKey, true);
        // textEdited is sent for edits by the user and not for setText, so the setText below does
        // not wipe the name just stored. The field is also the context object, which ends the
        // connection with it.
        QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(chosenKey, QVariant()); });
    }
    field->setProperty(chosenKey, name);
    field->setText(name);
    return true;
}

QString of(const QLineEdit *field)
{
    const QString text = field->text();
    // Comparing with the stored name also catches a field set anew by code: after put with " a.txt
    // " that text comes back whole, but a later setText(" b.txt ") gives "b.txt".
    if (!text.isEmpty() && text == field->property(chosenKey).toString())
        return text;
    return text.trimmed();
}
} // namespace ChosenName

namespace FileDialogSeam {
void setNextAnswer(const QStringList &answer)
{
    // Answers add up and are served in the order they were set.
    answers().append(answer);
}
void clearAnswers()
{
    answers().clear();
}
QString lastStartFolder()
{
    return seenStart;
}
QString lastCaption()
{
    return seenCaption;
}
} // namespace FileDialogSeam
