#pragma once

// The queue of other pages of the current patient that plate-exit checks
// asked to change (vxtrigger): each entry is checked against the keys and
// the user's rights, locked on the server where the page owner needs it,
// fetched (or made new), and kept with the names of the checks to run until
// the page owner runs and saves it. Each entry holds its lock through a
// handle: clearing the queue, an entry refused part way and the queue's end
// let it go.

#include "editcheck/TriggerPages.h"
#include "model/PageCopy.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DB;
class EdcRequest;
class QTextStream;
class RSN_record;
class VXeventLoop;
class EdcUserPerm;
class Record;
class Study;

struct TrigData : TriggerEntry
{
    TrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames, int action);

    // The check names: none for an empty text, allChecks for "ALL", else the
    // names cut at blanks and commas.
    void parseEcNames(const QString &text);

    bool reload = false;
    // The page as the queue read it under its lock, which its save names.
    PageCopy read;
};

class EcTrigger : public QObject, public TriggerQueueOf<TrigData>
{
    Q_OBJECT
public:
    EcTrigger(Study *study, DB *db, EdcUserPerm *perm, QObject *parent = nullptr);
    ~EcTrigger() override;

    // Validates and queues one entry; false with errorText saying why.
    bool addTrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames,
        int action, bool lock, bool reload);
    // Sends the page's changes ("d|", "q|", "r|" lines); true when saved.
    bool saveTrigData(TrigData *entry, const QString &body);
    // Drops every entry, letting go of the locks they hold.
    void clear();

    // The page's lock, waited for: none where it was refused, errorText
    // saying why. A lock the session holds already is one more handle, with
    // nothing sent.
    LockHandle lock(quint64 id, unsigned visit, unsigned plate);
    // An empty record of the plate's shape for the page, marked new.
    Record *newRecord(quint64 id, unsigned visit, unsigned plate) const;
    // The same for the keys of the entry being added.
    Record *newRecord() const { return newRecord(curId, curVisit, curPlate); }
    // The reason that explains a lost page replaced by the queue.
    RSN_record *newLostRsnRecord() const;
    // A lost page of the entry is restored: the lost marker deleted on the
    // server (when send) and an empty record in its place; false when the
    // record is not lost or the server refused.
    bool deleteLostRecord(TrigData *entry, bool send);
    // Fetches the entry's record again when its reload flag is set.
    void reloadTrigRecord(TrigData *entry);

    // Debugging aids: the queue's entries to the debug output, and six sample
    // entries for a patient with their refusals.
    void dump() const;
    void test(quint64 id, int flag);

    QString errorText;

signals:
    void RequestProcessed(int status);

protected:
    bool event(QEvent *e) override;

private:
    // Fetches the page: true with fetchedRecord, or with none when the server
    // has no such page.
    bool requestRecord(quint64 id, unsigned visit, unsigned plate);
    void buildRecord(QTextStream &stream);
    int wait(quint16 id);
    bool refuse(const QString &text);

    QPointer<Study> study;
    QPointer<DB> db;
    EdcUserPerm *perm = nullptr;
    EdcRequest *request = nullptr;
    QList<TrigData *> &queue = pages;
    Record *fetchedRecord = nullptr;
    PageCopy fetchedCopy;
    // The stamp of the last record reply, as its read was queued.
    quint64 fetchedReadAt = 0;
    // Why the page's reply holds a line that does not fit the page: the
    // queue takes no page from it.
    QString fetchedMisfit;
    VXeventLoop *waitLoop = nullptr;
    quint16 expectedId = 0;
    quint64 curId = 0;
    unsigned curVisit = 0;
    unsigned curPlate = 0;
    int curStatus = 0;
    int curLevel = 0;
};
