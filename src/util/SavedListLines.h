#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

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
// added by the store is removed (`remove(name)`), one deleted since goes in
// again (`add(item)`, true when the list took it). Gives the item now held
// under the name, null when none.
template <class Item, class Find, class Remove, class Add>
Item *putSavedListEntryBack(const SavedListEntry &entry, Find find, Remove remove, Add add)
{
    Item *item = find(entry.name);
    if (!item) {
        if (!entry.held)
            return nullptr;
        auto back = std::make_unique<Item>(entry.line);
        if (!add(back.get()))
            return nullptr;
        return back.release();
    }
    if (entry.held) {
        *item = Item(entry.line);
        return item;
    }
    remove(entry.name);
    return nullptr;
}

// A define dialog's copy of one of the study's saved lists, held to what
// the server stored. An entry deleted leaves the copy for good only when
// the server stores the list without it: where the server refuses, the
// entry goes back and the server's copy is read again. Where that read
// fails too, the copy may differ from the server's (a refusal the server
// may yet have stored, a link that is down), so nothing is sent from it
// until the list has been read again.
class SavedListCopy
{
public:
    using Call = std::function<bool()>;

    // Reads the server's copy with `load`; false when it could not be read.
    bool read(const Call &load);
    // Sends the copy; false when the server refuses it or when the copy is
    // unread (then without asking the server).
    bool send(const Call &sendList) const;
    // `remove` takes the entry out of the copy, `sendList` sends the copy,
    // `putBack` puts the entry back, `load` reads the server's copy. True
    // when the server stored the list without the entry.
    bool deleteEntry(const Call &remove, const Call &sendList, const std::function<void()> &putBack, const Call &load);

    bool isUnread() const { return unread; }
    // What a dialog says when it refuses to send an unread copy.
    static QString unreadText();

private:
    bool unread = false;
};
