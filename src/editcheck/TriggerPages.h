#pragma once

// What the interactive and the batch trigger queues do alike: the check
// names an entry asks for, the empty page and the lost-page reason they
// queue, the refusals of a key before it is locked, and the lines that
// restore a lost page on the server.

#include "net/LockHandle.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class EdcUserPerm;
class Record;
class RSN_record;
class Study;

// One page of the current patient that a record's checks ask to run next:
// its keys, the status and level to give it, the checks to run, the
// queue's hold of its lock (none where the page owner's lock covers it),
// and the page as read (or a new page), which the entry owns. The entry's
// end lets its lock go.
struct TriggerEntry
{
    TriggerEntry(quint64 id, unsigned visit, unsigned plate, int status, int level, int action);
    ~TriggerEntry();
    TriggerEntry(const TriggerEntry &) = delete;
    TriggerEntry &operator=(const TriggerEntry &) = delete;

    quint64 id = 0;
    unsigned visit = 0;
    unsigned plate = 0;
    int status = 0;
    int level = 0;
    int action = 0;
    LockHandle lock;
    bool allChecks = false;
    QStringList ecNames;
    Record *record = nullptr;
};

struct TriggerPages
{
    Q_DECLARE_TR_FUNCTIONS(TriggerPages)

public:
    // Adds the check names of text to names: every plate-enter check (all set)
    // for "ALL" in any case, else the names cut at blanks and commas; nothing
    // for an empty text.
    static void addEcNames(const QString &text, QStringList &names, bool &all);

    // The debugging aids' sample requests for one patient: each asks for a
    // page at its visit and plate with a status, a level and check names.
    struct Sample
    {
        unsigned visit;
        unsigned plate;
        int status;
        int level;
        const char *names;
    };
    static const QList<Sample> &samples();

    // The entry at index, or none past either end.
    template <typename Entry> static Entry *at(const QList<Entry *> &queue, int index)
    {
        return index >= 0 && index < queue.size() ? queue.at(index) : nullptr;
    }

    // The first entry of queue with the keys, or none.
    template <typename Entry, typename List>
    static Entry *find(const List &queue, quint64 id, unsigned visit, unsigned plate)
    {
        for (Entry *t : queue)
            if (t->id == id && t->visit == visit && t->plate == plate)
                return t;
        return nullptr;
    }

    // An empty record of the plate's shape for the page, marked new; none for
    // a plate the study lacks.
    static Record *newRecord(const Study *study, quint64 id, unsigned visit, unsigned plate);

    // The reason that explains a lost page replaced by the queue.
    static RSN_record *newLostRsnRecord(const Study *study, quint64 id, unsigned visit, unsigned plate, int level);

    // Why the key may not be queued before it is locked and read: already
    // queued, a plate, visit, status or level out of range, or a page the user
    // may not see. Empty when it may.
    static QString keyRefusal(const Study *study, const EdcUserPerm *perm, bool queued, quint64 id, unsigned visit,
        unsigned plate, int status, int level);

    // The lines that delete a lost page's marker (its lost-page reason first,
    // looked up with rsnAny), so an empty page may take its place.
    static QByteArray lostRecordBody(Record *rec, int studyNumber, bool rsnAny);
};

// What both queues answer of their entries: how many, one by its place in
// the queue, one by its keys.
template <typename Entry> class TriggerQueueOf
{
public:
    int count() const { return int(pages.size()); }
    Entry *getTrigData(int index) const { return TriggerPages::at(pages, index); }
    Entry *getTrigData(quint64 id, unsigned visit, unsigned plate) const
    {
        return TriggerPages::find<Entry>(pages, id, visit, plate);
    }

protected:
    QList<Entry *> pages;
};
