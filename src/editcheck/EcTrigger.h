#pragma once

// The queue of other pages of the current patient that plate-exit checks
// asked to change (vxtrigger): each entry is checked against the keys and
// the user's rights, locked on the server where the page owner needs it,
// fetched (or made new), and kept with the names of the checks to run until
// the page owner runs and saves it. Clearing the queue releases its locks.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DB;
class EdcRequest;
class EdcUserPerm;
class Record;
class Study;

struct TrigData
{
    TrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames, int action);
    ~TrigData();
    TrigData(const TrigData &) = delete;
    TrigData &operator=(const TrigData &) = delete;

    // The check names: none for an empty text, allChecks for "ALL", else the
    // names cut at blanks and commas.
    void parseEcNames(const QString &text);

    quint64 id;
    unsigned visit;
    unsigned plate;
    int status;
    int level;
    int action;
    bool locked = false;
    bool allChecks = false;
    bool reload = false;
    QStringList ecNames;
    Record *record = nullptr;
};

class EcTrigger : public QObject
{
    Q_OBJECT
public:
    EcTrigger(Study *study, DB *db, EdcUserPerm *perm, QObject *parent = nullptr);
    ~EcTrigger() override;

    int count() const { return int(queue.size()); }
    TrigData *getTrigData(int index) const;
    TrigData *getTrigData(quint64 id, unsigned visit, unsigned plate) const;

    // Validates and queues one entry; false with errorText saying why.
    bool addTrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames,
        int action, bool lock, bool reload);
    // Sends the page's changes ("d|", "q|", "r|" lines); true when saved.
    bool saveTrigData(TrigData *entry, const QString &body);
    // Unlocks every locked entry, then drops all entries.
    void clear();

    bool lock(quint64 id, unsigned visit, unsigned plate);
    bool unlock(quint64 id, unsigned visit, unsigned plate);
    // An empty record of the plate's shape for the page, marked new.
    Record *newRecord(quint64 id, unsigned visit, unsigned plate) const;

    QString errorText;

private:
    // Fetches the page: true with fetchedRecord, or with none when the server
    // has no such page.
    bool requestRecord(quint64 id, unsigned visit, unsigned plate);
    bool refuse(const QString &text, bool unlockFirst, quint64 id, unsigned visit, unsigned plate);

    QPointer<Study> study;
    QPointer<DB> db;
    EdcUserPerm *perm = nullptr;
    EdcRequest *request = nullptr;
    QList<TrigData *> queue;
    Record *fetchedRecord = nullptr;
    int curStatus = 0;
    int curLevel = 0;
};
