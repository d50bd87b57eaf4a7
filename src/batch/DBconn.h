#pragma once

#include "batch/BatchKeys.h"
#include "batch/RecKeyList.h"
#include "model/PageCopy.h"
#include "net/LockHandle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class DB;
class DBEvent;
class QEventLoop;
class PageReply;
class QTextStream;
class Record;
class Study;
class StudySetting;
class ProxySetting;
class VXsqlite;

// The server connection of a batch run: it borrows the signed-in user's
// connection and the open study, sends one command at a time and waits for
// its reply in a loop of its own, and keeps the last failure as a text. The
// record processing, the trigger queue and the batch edit-check built-ins
// reach the server only through it. A stand-alone mode (its own sign-in,
// study load, stored preferences and proxy) serves an unattended client.
class DBconn : public QObject
{
    Q_OBJECT
public:
    explicit DBconn(QObject *parent = nullptr);
    ~DBconn() override;

    // Requests: without a study or a signed-in connection they send nothing
    // and leave "Not connected".
    Record *reqGetRecord(quint64 id, uint visit, uint plate, bool collect);
    // A page whose line, as reqGetRecord() last read it, does not fit its
    // plate is not written: the write is refused unsent, errMesg naming the
    // page.
    bool reqPutRecord(quint64 id, uint visit, uint plate, const QByteArray &body);
    // The page's lock, waited for: the run holds it through the handle
    // returned, whose end lets it go (none where it was refused or the
    // connection is lost, errMesg saying why). A lock the session holds
    // already is one more handle, with nothing sent.
    LockHandle takeLock(quint64 id, uint visit, uint plate);
    bool reqLut(const QString &name);
    bool reqSendMail(const QString &sendTo, const QString &replyTo, const QString &line1, const QString &line2);
    QString reqMetaStatus(const QString &pids, const QString &visits, const QString &plates, const QString &type,
        const QString &statuses, const QString &problems, const QString &uses);
    QString reqSeqList(quint64 id, uint plate);
    QString reqSequence();
    // The keys of the records that match a batch's criteria, held to the
    // plates that carry one of its edit checks; true only on status 200. A
    // server that finds none (404) fails with its message in errMesg.
    bool reqKeysByBatch(const QString &pids, const QString &visits, const QString &plates, const QString &validations,
        const QString &statuses, const QString &creations, const QString &modifications, const QStringList &editChecks,
        const QString &centers);

    // Existence tests, keys in (id, plate, visit) order. A page whose reply
    // holds a line that does not fit the page asked for exists, and lends
    // nothing: no record text, query or reason is found in it, and
    // misfitRead() says why.
    bool isKeyExist(quint64 id, uint plate, uint visit);
    bool isQcExist(quint64 id, uint plate, uint visit, int field);
    bool isRsnExist(quint64 id, uint plate, uint visit, int field);
    QString getQcAttrValues(int column) const;
    QString getQcRecordString(bool pageLevel, int code) const;
    bool lutExists(const QString &name) const { return lutLoaded.value(name, false); }
    bool isEcExists(int plate) { return keyFilter.isEcExists(study, plate); }

    void buildRecord(QTextStream &stream);
    // The same, read straight from the reply's UTF-8 bytes.
    void buildRecord(const QByteArray &body);
    void readRecord(PageReply &reply);
    void buildLut(QTextStream &stream);
    void buildKeysByBatch(QTextStream &stream);

    // Waits for a request the caller sent itself; true when it ended with 200.
    bool exec();
    bool fromStudy(Study *study);
    void close();
    void closeStudy();

    QString getErrMesg() const { return errMesg; }
    // The status that ended the last wait (404: the server has no such page).
    int lastStatus() const { return replied ? repliedStatus : 0; }
    void setErrMesg(const QString &text) { errMesg = text; }
    QString getReplyText() const { return replyText; }
    // Why the last look-up (isKeyExist, isQcExist, isRsnExist) found
    // nothing though the server answered: a line of its reply does not fit
    // the page asked for. Empty otherwise.
    QString misfitRead() const { return readMisfit; }
    DB *getDB() const;
    Study *getStudy() const;
    bool isOpen() const;
    RecKeyList *getBatchKeyList() { return &batchKeys; }
    QList<qint64> *getBatchPidList() { return &batchPids; }
    RecKeyList *getTaskKeyList() { return &taskKeys; }
    // The retrieval file a batch's keys are held to; off when `keys` is null.
    void setDrfKeys(const QStringList *keys);

    // Stand-alone mode. The preferences and the proxy are read by every
    // constructor too; only the stand-alone sign-in uses them.
    bool open(const QString &server, const QString &login, const QString &password, const QString &program);
    bool fromConn(DB *db);
    bool openStudy(int number);
    bool reqStudyList();
    bool checkStudyList(DBEvent *reply);
    bool readStudySetting();
    void setUseProxy(bool on) { useProxy = on; }
    bool initSqlDB();
    bool readProxySetting();
    QNetworkProxy getProxy() const { return proxy; }
    static QString simpleDecode(const QString &text);

signals:
    void RequestProcessed(int status);

public slots:
    void slotQuit(int status);
    void slotLostConnection();
    void slotServerValidationFailed();
    void slotStudyLoadFailed(int status, QString message);
    void slotSetupLoadFailed(int status, QString message);
    void slotStudyLoadFailed();
    void slotStudyReady();

protected:
    bool event(QEvent *e) override;
    // Checks the connection, sends and waits; the reply's status, or -1 when
    // nothing could be sent.
    int request(const std::function<quint16(DB *)> &send);
    bool connectedToStudy();
    int wait();

    bool dbBorrowed = false;
    bool studyBorrowed = false;
    QPointer<DB> db;
    QPointer<Study> study;
    std::unique_ptr<VXsqlite> sqlDB;
    QEventLoop *loop = nullptr;
    QString errMesg;
    std::unique_ptr<StudySetting> studySetting;
    std::unique_ptr<ProxySetting> proxySetting;
    QNetworkProxy proxy { QNetworkProxy::NoProxy };
    bool useProxy = true;
    QHash<QString, bool> lutLoaded;
    QString lutName;
    QString studyName;
    int studyNumber = 0;
    QString replyText;
    Record *record = nullptr;
    bool collectQc = false;
    int qcField = 0;
    QHash<int, QString> qcByCode;
    bool keysPending = false;
    RecKeyList batchKeys;
    BatchKeyFilter keyFilter;
    QList<qint64> batchPids;
    RecKeyList taskKeys;
    // The page the last reqGetRecord() read, whole, as the run's reader saw
    // it, stamped when the read was sent: its save names it.
    PageCopy lastRead;
    quint64 lastReadId = 0;
    uint lastReadVisit = 0;
    uint lastReadPlate = 0;
    // Whether every page line of the page the last reqGetRecord() read fits
    // (the one page reader's verdict): nothing is written back of one that
    // does not.
    bool lastReadFits = true;
    // The pages whose locks the run took, each with its own read of the
    // page under that lock: the checks' look-ups of other pages, between
    // the read and the write, do not take its place, so the write still
    // names what the run read of its page. Kept while a handle holds the
    // page's lock.
    struct HeldPage
    {
        quint64 id = 0;
        uint visit = 0;
        uint plate = 0;
        PageCopy read;
        bool fits = true;
    };
    QHash<QString, HeldPage> heldPages;
    static QString pageKey(quint64 id, uint visit, uint plate);
    // A handle holds the page's lock.
    bool holdsPage(quint64 id, uint visit, uint plate) const;
    // The stamp of the last record reply, as its read was queued.
    quint64 recordReadAt = 0;
    // The page reqGetRecord() asks for, while it waits.
    bool asking = false;
    quint64 askedId = 0;
    uint askedVisit = 0;
    uint askedPlate = 0;
    // Why the first line of the last reply read for a page asked for does
    // not fit it (PageReply::misfitCause); empty where every line fits.
    QString readMisfit;
    // Where the reply just read holds a line that does not fit, the look-up
    // finds nothing: errMesg and readMisfit say why. True then.
    bool lookupMisfits(quint64 id, uint visit, uint plate);
    // isKeyExist() is waiting: only the record's text is wanted.
    bool lookupOnly = false;
    // The last data line was kept as lookupLine, without a record.
    bool lookupFound = false;
    QString lookupLine;

private:
    QList<int> codeOrder() const;
    bool replied = false;
    int repliedStatus = 0;
    int waitDepth = 0;
    // The request id of the stand-alone sign-in's connect step: its answer
    // is the one untyped 200 that is a success.
    quint16 connectingId = 0;
};
