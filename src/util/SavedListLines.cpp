/*
 * Filters record lines out of a stream and keeps a dialog's list copy in step with the server,
 * with unread blocking sends after a failed read.
 */
#include "util/SavedListLines.h"

#include <QCoreApplication>

QStringList readSavedListLines(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QStringList out;
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.section(QLatin1Char('|'), 0, 0).isEmpty())
            continue;
        out.append(text);
    }
    return out;
}

bool SavedListCopy::read(const Call &load)
{
    unread = !load();
    return !unread;
}

bool SavedListCopy::send(const Call &sendList) const
{
    // The short circuit keeps sendList uncalled while unread is set.
    return !unread && sendList();
}

// A refusal puts the entry back before load runs, so the copy still holds it if that read fails
// too; load's result then decides unread.
bool SavedListCopy::deleteEntry(
    const Call &remove, const Call &sendList, const std::function<void()> &putBack, const Call &load)
{
    if (unread || !remove())
        return false;
    if (sendList())
        return true;
    putBack();
    read(load);
    return false;
}

QString SavedListCopy::unreadText()
{
    return QCoreApplication::translate("SavedListCopy",
        "Nothing was saved: the list could not be read again from the server after the server refused a change, "
        "so what this dialog holds may differ from what the server holds.<br>"
        "Cancel, and open the dialog again to read the list.");
}
