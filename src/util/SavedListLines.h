#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Reads the record lines of a saved list (tasks, fax tasks, views, report
// lists) as UTF-8, trimmed, skipping blank lines, "#" lines and lines whose
// name (the text before the first "|") is empty.
QStringList readSavedListLines(QTextStream &stream);

// A saved list's entry of one name as it was before the shown definition
// was stored into the list: whether the list held one of that name, and
// that one's record line. A store the server then refuses is taken back
// with it, so the list holds only what the server holds.
struct SavedListEntry
{
    QString name;
    bool held = false;
    QString line;
};

// The entry of `name`; `find(name)` gives the list's item of that name or
// null.
template <class Find> SavedListEntry savedListEntry(const QString &name, Find find)
{
    SavedListEntry entry;
    entry.name = name;
    if (const auto *item = find(name)) {
        entry.held = true;
        entry.line = item->getRecordString();
    }
    return entry;
}

// Puts the entry back: the item held before reads its line again, one
// added by the store is removed (`remove(name)`). Gives the item now held
// under the name, null when none.
template <class Item, class Find, class Remove>
Item *putSavedListEntryBack(const SavedListEntry &entry, Find find, Remove remove)
{
    Item *item = find(entry.name);
    if (!item)
        return nullptr;
    if (entry.held) {
        *item = Item(entry.line);
        return item;
    }
    remove(entry.name);
    return nullptr;
}
