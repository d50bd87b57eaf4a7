#pragma once

#include "model/RangeList.h"
#include "net/DBEvent.h"
#include "net/HttpsTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QTimer>

// The signed-in user's connection to the Vessaro server: one HTTPS transport
// to one host, the queue of requests with their receivers, the heartbeat,
// the lost-connection watch, the certificate decision, and the facts the
// sign-in delivers about the user. Every request operation queues its
// request and returns its id at once; the reply comes back as a DBEvent
// posted to the receiver.
class DB : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultHeartbeatInterval = 45000;

    DB();
    ~DB() override;

    // Points the connection at a server. "host:port" connects to that port,
    // a plain host name to 443.
    quint16 setServer(QObject *receiver, const QString &host);
    // GET of the path (no body), POST of the path with the body.
    quint16 enqueue(QObject *receiver, const QString &path);
    quint16 enqueue(QObject *receiver, const QString &path, const QByteArray &body);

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
    quint16 getRecord(QObject *receiver, quint64 id, unsigned plate, unsigned visit);
    quint16 getSequenceNumber(QObject *receiver);
    quint16 runEditCheck(QObject *receiver, const QString &name, const QString &parameters, bool compress);
    quint16 sendMail(
        QObject *receiver, const QString &sendTo, const QString &replyTo, const QString &first, const QString &second);
    quint16 changeKeys(QObject *receiver, quint64 id, unsigned visit, unsigned plate, const QString &newKeys,
        const QString &reason, bool moveMeta, bool becomeSecondary);
    quint16 getMetaStatus(QObject *receiver, const QString &patientIds, const QString &visits, const QString &plates,
        const QString &type, const QString &statuses, const QString &problems, const QString &uses);
    quint16 putRecord(QObject *receiver, quint64 id, unsigned plate, unsigned visit, const QString &recordText);
    quint16 attachSecondary(QObject *receiver, const QString &imageId, const QString &format, quint64 id,
        unsigned plate, unsigned visit, const QByteArray &image);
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

public slots:
    void do_heartbeat();

signals:
    void disconnected();
    void serverValidationFailed();

private slots:
    void requestStarted(int id);
    void responseHeaderReceived(const HttpReplyHeader &header);
    void requestFinished(int id, bool error);
    void stateChanged(int state);
    void sslErrors(const QList<QSslError> &errors);

private:
    quint16 track(DBEvent *event, int id);
    void failWithoutTransport(DBEvent *event);

    bool authoritiesLoaded = false;
};
