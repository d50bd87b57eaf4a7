#pragma once

#include "model/PageCopy.h"
#include "net/LockHandle.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DB;
struct WrittenPage;
class QC_record;
class Record;
class RSN_record;
class Study;
class VXeventLoop;
class QTextStream;

// The record-level requests of the data side as calls that wait for their
// answer: each sends one request, waits in its own wait loop until its
// event() has read the reply, and returns a plain result, with `message`
// saying why when it fails. Callers read message, result, sequence and
// record after a call.
class EdcRequest : public QObject
{
    Q_OBJECT
public:
    explicit EdcRequest(DB *db, QObject *parent = nullptr);
    ~EdcRequest() override;

    void setStudy(Study *s);

    bool sendMail(const QString &sendTo, const QString &replyTo, const QString &first, const QString &second);
    QString getMetaStatus(const QString &patientIds, const QString &visits, const QString &plates, const QString &type,
        const QString &statuses, const QString &problems, const QString &uses);
    QString getSeqList(quint64 id, unsigned plate);
    QString getDbRecordInfo(Study *s, const QString &currentImage, QString &imageName);
    bool isRsnExist(quint64 id, unsigned plate, unsigned visit, int field);
    bool isQcExist(quint64 id, unsigned plate, unsigned visit, int field);
    bool getDbRecord(quint64 id, unsigned plate, unsigned visit, int &level);
    QString runEditCheck(const QString &name, const QString &parameters);
    QString getQcAttrValues(int index) const;
    QString getQcRecordString(bool firstOf21To23, int code) const;
    bool isKeyExist(quint64 id, unsigned plate, unsigned visit);
    bool isKey2Exist(quint64 id, unsigned plate, unsigned visit);
    // A write names each page it writes with the copy its values were made
    // from (DB::mayWrite): the key change the page it leaves first, then
    // those it writes at the new keys.
    bool changeKeys(quint64 id, unsigned plate, unsigned visit, const QString &newKeys, const QString &reason,
        bool moveMeta, bool becomeSecondary, const QList<WrittenPage> &pages);
    bool putRecord(quint64 id, unsigned plate, unsigned visit, const QString &recordText, const PageCopy &from);
    // The copy a writer that kept none of the page it read names: its own
    // last read of a record, whatever it asked of it (a key check, a query's
    // or a reason's look-up, the whole page), where that read was of this
    // page; else none where the write would not read the page anew
    // (DB::mustReadAnew), no request being sent; else the page read now. A
    // writer asks for it after the read its values are made from, never
    // before: an earlier read of the page is not what it writes from.
    PageCopy copyForWrite(quint64 id, unsigned plate, unsigned visit);
    // After a save, from its reply (the lines of the page as the server
    // stored it): the page takes the stamps the server wrote, and the
    // working copy beside it, when given, those of its queries and reasons
    // (Record::takeStoredStamps). False, every stamp kept, when the reply
    // holds no page. The Data page and the approve panel both ask it.
    static bool takeSavedStamps(const QByteArray &lines, Record *page, Record *working = nullptr);
    bool reqSequence();
    bool unlock(quint64 id, unsigned visit, unsigned plate);
    bool unlock(quint64 id, unsigned visit);
    bool unlock(quint64 id);
    bool lock(quint64 id, unsigned visit, unsigned plate);
    bool lock(quint64 id, unsigned visit);
    bool lock(quint64 id);
    // The lock of the patient, of one of its visits (plate -1) or of a
    // page, waited for: the part holds it through the handle returned (none
    // where it was refused, with `message` saying why).
    LockHandle takeLock(quint64 id, int visit = -1, int plate = -1);
    // Ends the handle, and waits for the unlock where its end sends one.
    bool letGo(LockHandle &handle);

    bool event(QEvent *e) override;

    QPointer<Study> study;
    QPointer<DB> db;
    VXeventLoop *loop = nullptr;
    QString message;
    // The status the last call ended with (602 when it found no connection).
    int lastStatus = 0;
    // Why the connection was lost, for a call that ended with 602: the
    // reply's words, or where the loss came before the reply (which then
    // never comes) the cause the connection kept of it.
    QString lostCause() const;
    QString result;
    // The record line the last key check (isKeyExist) found, as the one page
    // reader made it for the page asked for: a writer builds its body from
    // it. Null where the check found none.
    std::unique_ptr<Record> lookedUp;
    // Why the last look-up of a page (a key check, a query's or a reason's)
    // found nothing though the server answered: a line of its reply does
    // not fit the page asked for (which page's line it is, and the page
    // asked). Empty otherwise.
    QString misfit;
    QString sequence;
    QMap<int, QString> qcMap;
    int mode = 0;
    int rsnField = 0;
    int qcField = 0;
    quint64 keyId = ~quint64(0);
    unsigned keyVisit = ~0u;
    unsigned keyPlate = ~0u;
    Record *record = nullptr;
    // The page the last getDbRecord read, whole, as the page reader let the
    // user see it (PageCopy); not read where the request failed.
    PageCopy pageCopy;
    // The page the last record request asked for.
    quint64 askedId = 0;
    unsigned askedVisit = 0;
    unsigned askedPlate = 0;
    // The reply of the last putRecord that succeeded: the page's lines as
    // the server stored them, with the stamps the server wrote. Empty
    // before such a save and while the next one is under way.
    QByteArray savedLines;
    QString currentImage;
    QString metaStatus;
    // The request the current call waits for: other replies are left unread.
    quint16 expectedId = 0;

signals:
    void RequestProcessed(int status);

private:
    bool ready();
    bool readyToUnlock();
    // A lock of the patient, a visit (plate -1) or a page; byHand: the caller
    // holds the grant until its unlock(), not through a handle.
    bool lockAs(quint64 id, int visit, int plate, bool byHand);
    bool askLock(const QString &path, const std::function<quint16()> &ask, bool byHand);
    int wait();
    // The record of a reply, read through the one page reader for the
    // study's user; asking gives the page asked for.
    // A copy given takes the whole page as read.
    static bool loadDbRecord(
        QTextStream &in, Record *&into, const Study *study, const EdcRequest *asking, PageCopy *copy = nullptr);
    // A look-up's reply gave a line that does not fit the page asked for:
    // the look-up finds nothing, keeps no copy, and says why (misfit,
    // message).
    void notFitting(const QString &cause);
    // Sends the record request, keeping the keys it asks for.
    quint16 askRecord(quint64 id, unsigned plate, unsigned visit);
    QList<int> orderedCodes() const;
    QString noPermission(quint64 id, unsigned visit, unsigned plate) const;
    // Reads the record at the keys in the reading mode; false only where
    // the page holds nothing (404) or no request could be sent.
    bool pageRead(int readMode, quint64 id, unsigned plate, unsigned visit);
    // A key check's answer from its status and whether the record found is
    // hidden from the user.
    bool keysAnswer(int status, bool hidden, quint64 id, unsigned plate, unsigned visit);

    bool replied = false;
    // The last read of a record, of any mode, whole, with its keys.
    PageCopy ownRead;
    quint64 ownReadId = 0;
    unsigned ownReadVisit = 0;
    unsigned ownReadPlate = 0;
    void keepOwnRead(const PageCopy &read);
};
