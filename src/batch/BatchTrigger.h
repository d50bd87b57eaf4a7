#pragma once

#include "editcheck/TriggerPages.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DEdavor;
class Field;
class Record;
class RSN_record;
class Study;

// A key (visit or patient id) brought to the length of its field: the
// format's length (without its "-" when dropDashes), or the store length
// without a format; padded with "0" on the left, and leading zeros dropped
// while it is longer.
QString batchKeyText(QString value, const Field *field, bool dropDashes);

// One page of the same patient that a record's edit checks ask to run next,
// with the image name its run gives a new page.
struct TriggerData : TriggerEntry
{
    TriggerData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &names, int action);

    // "ALL" in any case runs every plate-enter check; otherwise the names,
    // split at blanks and commas.
    void parse_ec_names(const QString &text);

    QString imageName = QStringLiteral("0000/0000000");
};

// The queue of pages that a record's checks ask to run after it. Each page
// is examined, locked and read when it is asked for; each entry holds its
// lock through a handle until the queue is emptied, and emptying it (or the
// queue's end) always gives every lock back.
class BatchTrigger : public QObject, public TriggerQueueOf<TriggerData>
{
    Q_OBJECT
public:
    explicit BatchTrigger(DEdavor *runner, QObject *parent = nullptr);
    ~BatchTrigger() override;

    bool addTrigData(
        quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &names, int action);
    bool requestRecord(quint64 id, unsigned visit, unsigned plate);
    Record *newRecord(quint64 id, unsigned visit, unsigned plate) const;
    Record *newRecord() const { return newRecord(curId, curVisit, curPlate); }
    RSN_record *newLostRsnRecord() const;
    bool deleteLostRecord(TriggerData *entry, bool send);
    void clear();
    void dump() const;
    void test(quint64 id);
    QString getErrMesg() const { return errMesg; }

private:
    bool refuse(const QString &text);

    QPointer<Study> study;
    QPointer<DEdavor> runner;
    Record *candidate = nullptr;
    QString errMesg;
    quint64 curId = 0;
    unsigned curVisit = 0;
    unsigned curPlate = 0;
    int curStatus = 0;
    int curLevel = 0;
};
