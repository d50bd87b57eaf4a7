#pragma once

#include "model/PageCopy.h"
#include "model/RangeList.h"
#include "model/StudyConnection.h"
#include "net/DBEvent.h"
#include "net/HttpsTransport.h"
#include "net/LockHandle.h"
#include "net/RequestPath.h"
#include "net/SessionLocks.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

// The signed-in user's connection to the Vessaro server: one HTTPS transport
// to one host, the queue of requests with their receivers, the heartbeat,
// the lost-connection watch, the certificate decision, and the facts the
// sign-in delivers about the user. Every request operation queues its
// request and returns its id at once; the reply comes back as a DBEvent
// posted to the receiver. It answers what an open study asks of its
// connection (StudyConnection) with these same request operations.
class Study;

// One page a write stores over, with the copy of it the write's values were
// made from: the page as it was opened, or as the writer read it under its
// own lock (a default copy where the writer never read it).
struct WrittenPage
{
    quint64 id = 0;
    unsigned visit = 0;
    unsigned plate = 0;
    PageCopy from;
};

class DB : public QObject, public StudyConnection
{
    Q_OBJECT
public:
    static constexpr int defaultHeartbeatInterval = 45000;

    DB();
    ~DB() override;

    // Points the connection at a server. "host:port" connects to that port,
    // a plain host name to 443.
    quint16 setServer(QObject *receiver, const QString &host);
    // The last attempt to connect found no server there: requests fail with
    // its status until the server is set again, or, on a connection that
    // was up before the server closed it, until the next request tries anew.
    bool isUnreachable() const;
    // What the requests wait for besides the server's work, for the texts
    // of the windows that wait: while a session set up anew after a refused
    // body waits for the server to let go of the locks the ended connection
    // held, that; empty otherwise.
    QString waitReason() const { return resumeWaitReason; }
    // GET of the path (no body), POST of the path with the body.
    quint16 enqueue(QObject *receiver, const QString &path);
    quint16 enqueue(QObject *receiver, const QString &path, const QByteArray &body);
    // The same for a path built here: one that names no password is shown
    // as it is, without being searched for one.
    quint16 enqueue(QObject *receiver, const RequestPath &path);
    quint16 enqueue(QObject *receiver, const RequestPath &path, const QByteArray &body);

    void cancel_request(unsigned short id);
    void cancel_request(QObject *receiver);
    void cancel_requests();

    void setSysAdmin(bool on) { sysAdmin = on; }
    void setRouterUser(bool on) { routerUser = on; }
    void setCertificateCheck(bool on) { certificateCheck = on; }
    bool isSysAdmin() const { return connected && sysAdmin; }
    bool isRouterUser() const { return connected && routerUser; }
    void setStudyAdmins(const QString &ranges);
    bool isStudyAdmin(unsigned study) const { return connected && studyAdmins.isInRange(study); }
    // The signed-in user's login name, and whether the sign-in holds.
    QString signedInUser() const override { return userName; }
    bool isSignedIn() const override { return signedIn; }

    // The server's clock from the sign-in reply's "Time:" line.
    void setServerTime(const QString &time);
    void setServerTime(const QString &time, const QDateTime &localNow);
    QString getSigTime(const QString &pattern) const;
    QString getSigDate(const QString &pattern) const;
    QString getSigName(int n) const;

    // Sign-in, password and heartbeat.
    quint16 login(QObject *receiver, const QString &user, const QString &password, const QString &program,
        int heartbeatValue, const QString &protocol);
    quint16 changePassword(QObject *receiver, const QString &user, const QString &password, int validity);
    quint16 resetPassword(QObject *receiver, const QString &user, const QString &email);

    // Records, locks and sequence numbers. Reads, saves and attachments take
    // the plate before the visit; locks, unlocks and key changes the visit
    // first. Every path writes the visit before the plate.
    quint16 getSeqs(QObject *receiver, quint64 id, unsigned plate);
    quint16 unlock(QObject *receiver, quint64 id, unsigned visit, unsigned plate);
    quint16 unlock(QObject *receiver, quint64 id, unsigned visit);
    quint16 unlock(QObject *receiver, quint64 id);
    quint16 lock(QObject *receiver, quint64 id, unsigned visit, unsigned plate);
    quint16 lock(QObject *receiver, quint64 id, unsigned visit);
    quint16 lock(QObject *receiver, quint64 id);
    // The handle of a record lock the part asked for with lock() and was
    // granted (answered 200): the part holds the lock through it, and its
    // end lets the lock go. A part that holds a handle lets go through it,
    // never by unlock().
    LockHandle adoptLock(const QString &lockPath);
    LockHandle adoptLock(quint64 id, int visit = -1, int plate = -1);
    // Ends the handle as its end does, the unlock (where it goes) answered
    // to the receiver, or at once where nothing goes: for a part whose next
    // step must find the lock free on the server.
    quint16 letGo(QObject *receiver, LockHandle &handle);
    // A grant a caller holds by hand (EdcRequest::lock ... unlock) rather
    // than through a handle object: it counts as one.
    void ownByHand(const QString &lockPath) { locks.adopted(lockPath); }
    void disownByHand(const QString &lockPath) { locks.disowned(lockPath); }
    // A part that asked for the lock gave up waiting for its answer: a
    // grant that comes later is let go at once.
    void abandonLock(const QString &lockPath);
    // The server holds the record lock for the session now.
    bool holdsLock(const QString &lockPath) const;
    // The record locks a live handle holds, in the order they were taken:
    // the session holds each on the server, unless it is lost.
    QStringList handledLocks() const;
    // How many handles hold the lock.
    int lockHandles(const QString &lockPath) const { return locks.handles(lockPath); }
    // The path a lock of a patient, of one of its visits or of a page
    // (visit and plate from 0 up; -1 for none) is taken with.
    static RequestPath lockPath(quint64 id, int visit = -1, int plate = -1);
    static RequestPath unlockPath(quint64 id, int visit = -1, int plate = -1);
    quint16 getRecord(QObject *receiver, quint64 id, unsigned plate, unsigned visit);
    quint16 getSequenceNumber(QObject *receiver);
    quint16 runEditCheck(QObject *receiver, const QString &name, const QString &parameters, bool compress);
    quint16 sendMail(
        QObject *receiver, const QString &sendTo, const QString &replyTo, const QString &first, const QString &second);
    // The keys' change names every page it writes: the page it leaves
    // first, then each it writes at the new keys.
    quint16 changeKeys(QObject *receiver, quint64 id, unsigned visit, unsigned plate, const QString &newKeys,
        const QString &reason, bool moveMeta, bool becomeSecondary, const QList<WrittenPage> &pages);
    quint16 getMetaStatus(QObject *receiver, const QString &patientIds, const QString &visits, const QString &plates,
        const QString &type, const QString &statuses, const QString &problems, const QString &uses);
    // Every write of a page names the copy of the page its values were made
    // from (see mayWrite).
    quint16 putRecord(
        QObject *receiver, quint64 id, unsigned plate, unsigned visit, const QString &recordText, const PageCopy &from);
    // The same, the record's lines given as their UTF-8 bytes: sent as they
    // are when they are plain ASCII, as the text they decode to otherwise.
    quint16 putRecordUtf8(
        QObject *receiver, quint64 id, unsigned plate, unsigned visit, const QByteArray &lines, const PageCopy &from);
    quint16 attachSecondary(QObject *receiver, const QString &imageId, const QString &format, quint64 id,
        unsigned plate, unsigned visit, const QByteArray &image, const PageCopy &from);

    // The status a write refused by mayWrite ends with: nothing of it was
    // sent, and the message says why in the user's words (rich text).
    static constexpr int pageWriteRefused = 412;
    // Whether the pages may be written. A page whose copy was read under a
    // hold still current (a lock covering the page held by the session
    // from before the read until now: SessionLocks) may: nothing is asked of
    // the server. Otherwise the page is first made safe: where no lock over
    // it is held now, the gate takes the ones lost (or, where none covers
    // it, the page's own) through handles of its own, and the page is read
    // anew under that hold and compared with the copy the write's values
    // were made from (PageAnew). Where another session changed it, the lock
    // is refused, or the page cannot be read or its copy is not known,
    // nothing may be written, and why says so and who made the change. Once
    // every page is made safe, each is checked again, with no wait between
    // that check and the write's send: a hold that ended meanwhile makes the
    // pages read anew again. Every write of a page passes here. Asked by a
    // caller ahead of its write, the locks taken are let go at once, and the
    // write takes them again.
    bool mayWrite(const QList<WrittenPage> &pages, QString &why);
    // Whether a write of the page that names no copy of it would first read
    // it anew: a lock covering it was lost (the connection ended, or the
    // lock was refused when the session was set up again) and not let go
    // since.
    bool mustReadAnew(quint64 id, unsigned visit, unsigned plate) const;
    // The connection's clock now: a copy is stamped with the tick of the
    // read that makes it when the read is queued (every reply carries it,
    // DBEvent::readAt); a reader that stamps its own read takes the clock
    // just before it sends.
    quint64 readEpoch() const { return locks.epoch(); }
    // A record lock the session holds now covers the page.
    bool holdsLockOver(quint64 id, unsigned visit, unsigned plate) const { return locks.holdsOver(id, visit, plate); }
    // The copy this session's last save of the page was made from, where
    // `now` is the page as the server stored it at that save (its reply,
    // read as a getrecord is): a page read anew that holds it was changed by
    // no other session since that copy, and by none since a copy the same
    // as that one. A save is kept where it went under a lock covering the
    // page (a part's, the gate's own, or one the session had lost), also
    // once that lock is given back: the page holding it byte for byte is
    // the proof, with or without a lock. It goes with the study's release,
    // a sign-in as another user and a new server. Not read where no such
    // save was answered or the page now holds something else.
    PageCopy ownSaveFrom(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const;
    // The page holds what this session's last save of it stored (kept as
    // for ownSaveFrom), whatever copy that save was made from: a save from
    // another window or run of this session, not another session's store.
    bool isOwnSave(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const;
    // The patient's record list.
    quint16 getKeysForPatient(QObject *receiver, quint64 id);

    // The body of the meta-status request.
    static QByteArray metaStatusBody(const QString &patientIds, const QString &visits, const QString &plates,
        const QString &type, const QString &statuses, const QString &problems, const QString &uses);

    // Adds the certificates of dir + "/CA.pem" (PEM) to the process-wide
    // default authorities; a missing or unreadable file adds nothing.
    // Returns the number added.
    static int addCertificateAuthorities(const QString &dir);

    // Splits "host:port"; a plain host name gives 443.
    static void splitServer(const QString &server, QString &hostName, quint16 &port);

    // The login holding what a lock command was refused (409) for, read
    // from the server's text for that command; empty when it names none.
    static QString lockHolder(const QString &command, const QString &message);
    // How long, at most, the server may keep the session of a connection
    // ended for a refused body, by what the link had taken of the body and
    // the server's limits on a body's pace.
    static qint64 endedSessionLastsMs(const HttpsTransport::Refusal &refusal);
    // How long a session set up anew asks again for a lock the server says
    // its own login holds: as long as the ended session may last, but no
    // longer than a body window and a request limit. Past that the lock is
    // taken for another session's of the same login (another window or
    // program signed in as the user), which the server's text cannot tell
    // from the ended one's, and the session is given up.
    static qint64 endedSessionWaitMs(const HttpsTransport::Refusal &refusal);
    // A lock's path in words: "the lock of patient 1004, visit 1, plate 2",
    // "the lock of the study tasks of study 254".
    static QString lockWords(const QString &lockPath);

    bool certificateCheck = true;
    int currentId = 0;
    QString host;
    QString userName;
    QString userEmail;
    // Queued requests not yet finished, by transport id; owned.
    QMap<int, DBEvent *> pending;
    HttpsTransport *http = nullptr;
    QTimer heartbeat;
    // 0: no heartbeat; set by login().
    int heartbeatInterval = 0;
    bool connected = false;
    bool signedIn = false;
    int timeDiff = 0;
    bool clockOk = true;
    bool routerUser = false;
    bool sysAdmin = false;
    QString passwordRules;
    Q_UINT32RangeList studyAdmins;
    QString userFullName;
    unsigned maxMediaSize = 0;
    // While true this connection posts no reply event. Each connection keeps
    // its own, so one connection's loss never silences another.
    bool lostConnection = false;
    // Why the connection was lost, in the transport's words (empty when it
    // gave none): the runs that keep an account say it where the reply that
    // ended with the loss never came.
    QString lossCause;
    // The cause to tell of a connection lost: the words of the reply that
    // ended with the loss, else the transport's (lossCause) where that reply
    // never came, else "Not connected". Every run and save stopped by a
    // loss asks this one.
    static QString causeOfLoss(const DB *db, const QString &replyWords = QString());
    // The transport reached the server since the server was set: only then
    // does its becoming unconnected lose the connection, and only once a
    // sign-in holds on it (before that the next request connects anew).
    bool linkUp = false;

    // Study selection and study lists.
    quint16 releaseStudy(QObject *receiver);
    quint16 selectStudy(QObject *receiver, unsigned study, bool keepExisting) override;
    quint16 getToolsStudyList(QObject *receiver, bool noSetup);
    quint16 getFullStudyList(QObject *receiver);
    quint16 getStudyList(QObject *receiver, bool admin, bool noSetup);
    // Loads of study information; a study of 0 means the selected study.
    quint16 loadEditChecks(QObject *receiver, unsigned study) override;
    quint16 loadCPlateMap(QObject *receiver, unsigned study);
    quint16 loadCVisitMap(QObject *receiver, unsigned study);
    quint16 loadCCycleMap(QObject *receiver, unsigned study);
    quint16 loadCTermMap(QObject *receiver, unsigned study);
    quint16 loadCenters(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadQCMessages(QObject *receiver, bool compress, unsigned study);
    quint16 loadQCCovers(QObject *receiver, bool compress, unsigned study);
    quint16 loadQCTitles(QObject *receiver, bool compress, unsigned study);
    quint16 loadQCSort(QObject *receiver, bool compress, unsigned study);
    quint16 loadLUTMap(QObject *receiver, bool compress, unsigned study);
    quint16 loadQcProblemMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadCRFBKGDMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadCRFTypeMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadMissingMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadPageMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadVisitMap(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadWatermark(QObject *receiver, bool compress, unsigned study) override;
    quint16 loadTips(QObject *receiver) override;
    quint16 loadSetup(QObject *receiver, bool checkWritePermission, unsigned study) override;
    quint16 loadStudyConfig(QObject *receiver) override;
    // The open study, whose page reader reads a page anew as its user sees
    // it (mayWrite).
    void readPagesFor(Study *study) override;
    // Saves of study information.
    quint16 putFileMap(QObject *receiver, const QByteArray &body);
    quint16 putTips(QObject *receiver, const QByteArray &body);
    quint16 putSchemaStl(QObject *receiver, const QByteArray &body);
    quint16 putSchema(QObject *receiver, const QByteArray &body);
    quint16 putSetup(QObject *receiver, const QByteArray &body);
    quint16 putStudyConfig(QObject *receiver, const QByteArray &body);
    quint16 saveCPlateMap(QObject *receiver, const QByteArray &body);
    quint16 saveCVisitMap(QObject *receiver, const QByteArray &body);
    quint16 saveCCycleMap(QObject *receiver, const QByteArray &body);
    quint16 saveCTermMap(QObject *receiver, const QByteArray &body);
    quint16 saveCenters(QObject *receiver, const QByteArray &body);
    quint16 saveQCMessages(QObject *receiver, const QByteArray &body);
    quint16 saveQCCovers(QObject *receiver, const QByteArray &body);
    quint16 saveQCTitles(QObject *receiver, const QByteArray &body);
    quint16 saveQCSort(QObject *receiver, const QByteArray &body);
    quint16 saveLUTMap(QObject *receiver, const QByteArray &body);
    quint16 saveQcProblemMap(QObject *receiver, const QByteArray &body);
    quint16 saveCRFBKGDMap(QObject *receiver, const QByteArray &body);
    quint16 saveCRFTypeMap(QObject *receiver, const QByteArray &body);
    quint16 saveMissingMap(QObject *receiver, const QByteArray &body);
    quint16 savePageMap(QObject *receiver, const QByteArray &body);
    quint16 saveVisitMap(QObject *receiver, const QByteArray &body);
    quint16 copyStudyConfig(QObject *receiver, const QByteArray &body, bool reverse);
    quint16 saveWatermark(QObject *receiver, const QByteArray &body);

    // Saved lists shared by the study's users, with their locks.
    quint16 loadMzrStates(QObject *receiver);
    quint16 loadStudyViewLists(QObject *receiver);
    quint16 unlockStudyViewLists(QObject *receiver);
    quint16 lockStudyViewLists(QObject *receiver, unsigned study);
    quint16 loadStudyReportLists(QObject *receiver);
    quint16 unlockStudyReportLists(QObject *receiver);
    quint16 lockStudyReportLists(QObject *receiver, unsigned study);
    quint16 loadStudyFaxTasks(QObject *receiver);
    quint16 unlockStudyFaxTasks(QObject *receiver);
    quint16 lockStudyFaxTasks(QObject *receiver, unsigned study);
    quint16 loadStudyTasks(QObject *receiver);
    quint16 unlockStudyTasks(QObject *receiver);
    quint16 lockStudyTasks(QObject *receiver, unsigned study);
    quint16 putMzrStates(QObject *receiver, const QByteArray &body);
    quint16 putStudyViewLists(QObject *receiver, const QByteArray &body);
    quint16 putStudyReportLists(QObject *receiver, const QByteArray &body);
    quint16 putStudyFaxTasks(QObject *receiver, const QByteArray &body);
    quint16 putStudyTasks(QObject *receiver, const QByteArray &body);
    // Study-wide and server-wide data locks by type.
    quint16 unlockStudyData(QObject *receiver, unsigned type);
    quint16 lockStudyData(QObject *receiver, unsigned type);
    quint16 unlockData(QObject *receiver, unsigned type);
    quint16 lockData(QObject *receiver, unsigned type);
    // Reports: the catalogue, the list and one run.
    quint16 getReportsInfo(QObject *receiver, bool studyReports, bool compress);
    quint16 runReport(
        QObject *receiver, bool studyReport, const QString &name, const QString &parameters, bool compress);
    quint16 getReportsList(QObject *receiver, bool studyReports);

    // Searches, status counts, listings and images. Site 65535 stands for
    // all sites in the query and reason requests only.
    static constexpr unsigned allSites = 65535;
    quint16 exportLost(QObject *receiver);
    quint16 exportPlate(QObject *receiver, unsigned plate, bool allStatus);
    quint16 getReasonsForCenter(QObject *receiver, unsigned site);
    quint16 getQCsForCenter(QObject *receiver, unsigned site);
    quint16 getIDsForCenter(QObject *receiver, unsigned site);
    quint16 loadImage(QObject *receiver, const QString &imageId, bool highDefinition) override;
    quint16 getQcProblem(
        QObject *receiver, const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    quint16 getStatus(
        QObject *receiver, const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    quint16 getRecordsByFields(QObject *receiver, const QByteArray &searchLines);
    quint16 getIDsByField(QObject *receiver, unsigned plate, unsigned field, const QString &visits,
        const QString &levels, const QString &statuses, int operatorCode, const QString &value);
    quint16 saveImage(QObject *receiver, const QString &imageId, const QString &format, const QByteArray &image);
    // The bodies of the status and query-problem requests and of the
    // patient search by one field.
    static QByteArray criteriaBody(
        const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    static QByteArray idsByFieldBody(unsigned plate, unsigned field, const QString &visits, const QString &levels,
        const QString &statuses, int operatorCode, const QString &value);

    // Study files, configuration files, lookup tables, broadcasts and the
    // compile and syntax check of the production edit checks.
    quint16 getStudyFileInfo(QObject *receiver, const QString &name, bool checkRead, bool checkWrite);
    quint16 getConfigFile(QObject *receiver, const QString &name);
    quint16 getLUT(QObject *receiver, const QString &name, bool compress, const QString &key);
    quint16 getBroadcast(QObject *receiver, const QString &type);
    quint16 compileEditChecks(QObject *receiver, bool compress, bool suppressUndefined);
    quint16 putConfigFile(QObject *receiver, const QString &name, const QByteArray &contents);
    quint16 checkEditChecksSyntax(
        QObject *receiver, bool suppressUndefined, const QString &fileName, const QByteArray &source);
    quint16 putBroadcast(QObject *receiver, const QString &type, const QByteArray &text);

    // The fax router's pages, the incoming-page list and receipts.
    quint16 getFaxID(QObject *receiver, const QString &faxName);
    quint16 incomingReceipt(QObject *receiver, const QString &faxId);
    quint16 routerLocks(QObject *receiver, const QString &generation);
    quint16 getPlateInfo(QObject *receiver, unsigned study, unsigned plate);
    quint16 unlockRouterFax(QObject *receiver, const QString &faxId);
    quint16 lockRouterFax(QObject *receiver, const QString &faxId);
    quint16 deleteRouterImage(QObject *receiver, const QString &imageId);
    quint16 identifyRouterImages(
        QObject *receiver, const QString &study, const QString &plate, const QString &visit, const QString &faxList);
    quint16 getRouterImage(QObject *receiver, const QString &imageId, const QString &format);
    quint16 routerRecords(QObject *receiver, const QString &generation);
    quint16 logRouterAction(QObject *receiver, const QString &imageId, const QString &action);
    quint16 getNewRecordCount(QObject *receiver);
    quint16 newRecords(QObject *receiver, const QString &lastImage, const QString &plates, const QString &visits,
        bool ascending, bool byFax, int count, bool manual, bool readOnly);
    quint16 newRecords(
        QObject *receiver, const QString &lastImage, const QString &plates, bool ascending, bool byFax, int count);
    quint16 notifyReceipt(QObject *receiver, const QByteArray &body);
    quint16 identifyRouterImage(
        QObject *receiver, const QString &record, const QString &format, const QByteArray &image);
    quint16 addRouterImage(QObject *receiver, const QString &info, const QString &format, const QByteArray &image);
    quint16 addRouterImage(QObject *receiver, const QString &info);
    // The image of a page moved to another study: the move writes the page,
    // so it names the page and its copy, and nothing goes to the router
    // where the page may not be written (mayWrite).
    quint16 addRouterImage(QObject *receiver, const QString &info, const WrittenPage &moved);
    quint16 newRecordOperation(QObject *receiver, const QByteArray &body, int operation);
    // The operation name the new-record operation sends for a value.
    static QString newRecordOp(int operation);

    // Administration: users, roles, studies and the fax services.
    quint16 deleteStudy(QObject *receiver, unsigned study, bool deleteData, bool deleteDataAndSetup);
    quint16 getStudyDB(QObject *receiver, unsigned study);
    quint16 getOutboundDB(QObject *receiver);
    quint16 getOutboundStatus(QObject *receiver);
    quint16 getInboundDB(QObject *receiver);
    quint16 getInboundStatus(QObject *receiver);
    quint16 stopOutbound(QObject *receiver);
    quint16 startOutbound(QObject *receiver);
    quint16 disableInbound(QObject *receiver, const QString &key);
    quint16 enableInbound(QObject *receiver, const QString &key);
    quint16 restrictStudy(QObject *receiver, unsigned study, int operation, const QByteArray &message);
    quint16 disableStudy(QObject *receiver, const QString &key);
    quint16 enableStudy(QObject *receiver, unsigned study, const QString &key);
    quint16 getStudyUsers(QObject *receiver);
    quint16 listRolePerms(QObject *receiver, unsigned role);
    quint16 listUserRoles(QObject *receiver, const QString &user);
    quint16 getRoleUsers(QObject *receiver, unsigned role);
    quint16 getRoleInfo(QObject *receiver, unsigned role);
    quint16 nextRole(QObject *receiver);
    quint16 listRoles(QObject *receiver, unsigned study);
    quint16 getUserInfo(QObject *receiver, const QString &user);
    quint16 unlockRole(QObject *receiver);
    quint16 lockRole(QObject *receiver, unsigned role);
    quint16 unlockStudy(QObject *receiver);
    quint16 lockStudy(QObject *receiver, unsigned study);
    quint16 unlockUser(QObject *receiver);
    quint16 lockUser(QObject *receiver, const QString &user);
    quint16 listUsers(QObject *receiver);
    quint16 addStudy(QObject *receiver, const QByteArray &body);
    quint16 putStudyDB(QObject *receiver, const QByteArray &body);
    quint16 putOutboundDB(QObject *receiver, const QByteArray &body);
    quint16 putInboundDB(QObject *receiver, const QByteArray &body);
    quint16 putRolePermInfo(QObject *receiver, const QString &record);
    quint16 putUserRoleInfo(QObject *receiver, const QString &record);
    quint16 putRoleInfo(QObject *receiver, const QString &record);
    quint16 putUserInfo(QObject *receiver, const QString &record);
    // The operation name the study restriction sends for a value.
    static QString restrictStudyOp(int operation);

    // Server files: SAS jobs, batch files, retrieval files and the typed
    // files of the request broker. Type names are the fixed ones the
    // callers pass.
    quint16 getRunSasResult(QObject *receiver, const QString &job);
    quint16 runMzrModule(QObject *receiver, int module, const QString &name, const QString &parameters);
    quint16 runMzr(QObject *receiver, const QString &name, const QString &parameters);
    quint16 runSasJob(QObject *receiver, const QString &job, const QString &parameters);
    quint16 createSasJob(QObject *receiver, const QString &job, const QString &parameters, bool all);
    quint16 getSasJob(QObject *receiver, const QString &job);
    quint16 getSasJobList(QObject *receiver);
    quint16 getBatchLogFile(QObject *receiver, const QString &name);
    quint16 getBatchCtlFile(QObject *receiver, const QString &name);
    quint16 getBatchFileList(QObject *receiver);
    quint16 getDrfFile(QObject *receiver, const QString &name);
    quint16 getDrfFileList(QObject *receiver);
    quint16 getFile(QObject *receiver, const QString &type, const QString &name, unsigned study);
    quint16 getFileList(QObject *receiver, const QString &type, unsigned study);
    // The server sends the HTML back compressed, whatever the log's form.
    quint16 getBatchHtml(QObject *receiver, const QByteArray &body, bool compressed, const QString &stylesheet);
    quint16 submitPDF(QObject *receiver, const QByteArray &body, const QString &senderInfo, bool compressed);
    quint16 deleteSasJob(QObject *receiver, const QString &job);
    quint16 putSasJob(QObject *receiver, const QString &job, const QByteArray &jobFile);
    quint16 renameFiles(QObject *receiver, const QString &type, const QByteArray &list);
    quint16 renameFile(QObject *receiver, const QString &type, const QString &oldName, const QString &newName);
    quint16 deleteFiles(QObject *receiver, const QString &type, const QByteArray &list);
    quint16 deleteFile(QObject *receiver, const QString &type, const QString &name);
    quint16 putFile(QObject *receiver, const QString &type, const QString &name, const QByteArray &contents);
    quint16 putDrfFile(QObject *receiver, const QString &name, const QByteArray &contents);
    quint16 putBatchLogFile(QObject *receiver, const QString &name, const QByteArray &contents);
    quint16 putBatchCtlFile(QObject *receiver, const QString &name, const QByteArray &contents);

public slots:
    void do_heartbeat();

signals:
    // How much of the request's body the server's link has taken.
    void uploadProgress(quint16 requestId, qint64 sent, qint64 total);
    // Every byte of the request has gone to the server's link: what a waiter
    // has to do that needs no answer can be done while the server works.
    void requestSent(quint16 requestId);
    void disconnected();
    void serverValidationFailed();
    // The certificate question is open, from inside the socket's own
    // report, and then answered (before serverValidationFailed where the
    // answer was Abort). Whoever bounds a wait on this connection holds
    // its bound meanwhile: a question left open is no unanswered server,
    // and the connection cannot end under the report that asks.
    void certificateAsked();
    void certificateAnswered();
    void waitReasonChanged(const QString &reason);
    // A session set up anew after a refused body could not take back a lock
    // the one before held, the server answering with a refusal: the
    // connection and its session go on without it, what was queued behind
    // was not sent, and the text says in words which lock and what the
    // server said of who holds it.
    void resumeRefused(const QString &text);
    // Emitted before resumeRefused, with the path of the lock the session
    // no longer holds: whoever took it knows it has to take it again.
    void lockLost(const QString &lockPath);
    // A lock the session held, taken back when the session was set up again
    // after a refused body: it was free meanwhile, so what it guards is read
    // anew before it is written.
    void lockTakenBack(const QString &lockPath);
    // A lock the session did not hold, taken by the write gate for a write
    // under it: the server holds it again, under a new hold. The handles
    // the parts held through the loss hold it again; the gate's own goes
    // once the write is sent.
    void lockTakenAgain(const QString &lockPath);

private slots:
    void requestStarted(int id);
    void responseHeaderReceived(const HttpReplyHeader &header);
    void requestFinished(int id, bool error);
    void stateChanged(int state);
    void sslErrors(const QList<QSslError> &errors);

private:
    // The request `id` is followed as the event's: the id the transport gave
    // it, which every table of the connection's requests below is keyed by.
    // The id a caller is given is its low 16 bits, and a session's requests
    // number more than that: a table keyed by those would lose what it
    // follows from its 65,536th request on.
    int track(DBEvent *event, int id);
    // The id the last request tracked was given, for a table filled once
    // its caller has the request's short id.
    int lastTracked = 0;
    // path is sent, shown is the path with its password values masked.
    quint16 sendGet(QObject *receiver, const QString &path, const QString &shown);
    quint16 sendPost(QObject *receiver, const QString &path, const QString &shown, const QByteArray &body);
    void failWithoutTransport(DBEvent *event);
    // Sets up anew, ahead of the next request, a connection that no sign-in
    // holds and that the server has closed.
    void reopenIfClosed();
    // The connection is gone and its session with it: nothing more is
    // posted, and the windows are told.
    void loseConnection();
    // A session that could not be set up again: the new connection ends
    // before anything queued on it is sent, each queued request fails as
    // not sent (with the cause, when one is known), and the connection is
    // lost.
    void abandonResume(const QString &cause = QString());
    // A lock the session set up anew asked for back, refused by the server
    // with its text: the session goes on without it, and what was queued
    // behind the steps fails as not sent, with the cause.
    // The writes of a page queued before the connection ended, once the
    // session set up again has taken its locks back: failed, never sent.
    void failWritesQueuedAcrossResume();
    void refuseResumedLock(const QString &step, const QString &serverText, bool heldByOurLogin);
    // A connection ended for a refused body is set up anew ahead of every
    // request queued: the sign-in, the study and the locks the session held,
    // in the order they were taken. False when the session holds what it
    // cannot take again.
    bool resumeSession();
    void followSession(int id, const QString &path);
    void sessionStepDone(const QString &path);
    QString signInPath() const;

    bool authoritiesLoaded = false;
    // What the session of this connection was given, to give it again on a
    // new connection: the sign-in (with its password, as the login window
    // keeps it), the study selected, and the locks held, as their paths.
    struct SignIn
    {
        QString user;
        QString password;
        QString program;
        int heartbeat = 0;
        QString protocol;
    } signIn;
    QString studyPath;
    // The session's locks, each held once with its holders counted, and the
    // holds they were granted under.
    SessionLocks locks;
    // A lock asked of a lock the session holds, or an unlock of one another
    // part still holds: answered here, with nothing sent.
    quint16 askLock(QObject *receiver, const RequestPath &path);
    static RequestPath recordLockPath(const char *command, quint64 id, int visit, int plate);
    quint16 giveLock(QObject *receiver, const RequestPath &lock, const RequestPath &unlock);
    // A handle's end (LockHandle): the unlock goes where it was the last.
    friend class LockHandle;
    void releaseHandle(const QString &lockPath);
    void forgetHandle(const QString &lockPath);
    // The unlock of a record lock, sent for nobody: its answer is followed.
    void sendUnlockOf(const QString &lockPath);
    // A reply made here, as if the server had answered: a timer, so that a
    // wait begun after this returns sees it.
    quint16 answerHere(QObject *receiver, const QString &shown, int status, const QString &message,
        const QString &contentType = QString());
    // mayWrite's check, leaving the handles of the locks it took in
    // gateHandles for the caller to let go.
    bool checkPages(const QList<WrittenPage> &pages, QString &why);
    // A refusal of mayWrite as the reply to the write, with nothing sent.
    quint16 refuseWrite(QObject *receiver, const QString &shown, const QString &why);
    // The handles of the locks the write gate took for a write, let go
    // behind it (or at once where it was refused); a write checked while
    // the gate waits for another's takes its own behind them.
    std::vector<LockHandle> gateHandles;
    // The gate's handles taken since `mark` (the count before a check) end.
    void dropGateHandlesFrom(std::size_t mark);
    // A write as mayWrite allows it: sent, or refused with why; the locks it
    // took for the write alone are given back behind it.
    // A save's reply is kept as the page's last written copy (keepStored).
    quint16 writeChecked(QObject *receiver, const QList<WrittenPage> &pages, const RequestPath &path,
        const std::function<quint16()> &send, bool keepStored = false);
    QHash<int, WrittenPage> savesSent;
    // The putrecord of one page, its body as it goes.
    quint16 savePage(QObject *receiver, const WrittenPage &page, const QByteArray &body);
    // By the page: what this session's last save stored, and the page it
    // wrote with the copy it was made from: one entry a page, each save
    // taking the place of the one before. Kept across the give-back of the
    // lock it went under (the next save from the same copy reads the page
    // anew, under no lock held, and finds it as this session left it), for
    // the study and the user signed in (savesSignedInAs). Of the pages no
    // lock of the session covers any more, only the newest ownSavesKept are
    // kept (forgetOldOwnSaves): a batch writes many thousand pages, and a
    // page whose save was forgotten is only read anew and refused where it
    // is not as its copy holds it.
    struct OwnSave
    {
        PageCopy stored;
        WrittenPage page;
        quint64 serial = 0;
    };
    QHash<QString, OwnSave> pageWritten;
    // The page's entry where it stored what `now` holds; null otherwise.
    const OwnSave *ownSaveOf(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const;
    QString savesSignedInAs;
    static constexpr qsizetype ownSavesKept = 1000;
    quint64 ownSavesMade = 0;
    qsizetype ownSavesLookedOverAt = 2 * ownSavesKept;
    void noteWritten(int id, const DBEvent *reply);
    void forgetOldOwnSaves();
    QPointer<Study> pageStudy;
    // Pages of the new-page queue are held: they cannot be taken again by
    // name, so such a session is not resumed.
    bool queuePagesHeld = false;
    // The requests of the session's steps not yet answered, by id.
    QHash<int, QString> followed;
    QHash<int, QString> newPasswords;
    // The requests that set a session up anew, not yet answered, with their
    // paths, and until when a lock the session ended still holds is asked
    // again.
    QHash<int, QString> resumeSteps;
    QDeadlineTimer resumeUntil;
    QString resumeWaitReason;
    void setWaitReason(const QString &reason);
};
