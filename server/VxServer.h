#pragma once

#include "HttpMessage.h"
#include "LockTable.h"
#include "NamedLocks.h"
#include "Session.h"
#include "Store.h"
#include "StudyFolder.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <memory>

class HttpConnection;
class QSslServer;

// The stand-in Vessaro server: HTTPS on loopback over a data folder made
// from the seed at first start.
class VxServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataDir;
        QString seedDir;
        QString certFile;
        QString keyFile;
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;
    };

    struct Outcome
    {
        HttpReply reply;
        bool drop = false;
        int stallMs = 0;
    };

    explicit VxServer(QObject *parent = nullptr);
    ~VxServer() override;

    bool start(const Options &options, QString &error);
    quint16 port() const;
    QByteArray controlToken() const { return token; }

    Outcome handle(HttpConnection &conn, const HttpRequest &req);
    void sessionEnded(const Session &session);

    Store &store() { return db; }
    LockTable &locks() { return lockTable; }
    NamedLocks &namedLocks() { return nameLocks; }
    StudyFolder *study(unsigned number);
    QList<unsigned> studyNumbers() const;
    QString dataDir() const { return opts.dataDir; }
    QString passwordRules() const { return rules; }

    static QByteArray hashPassword(const QByteArray &password, const QByteArray &salt, int iterations);

private:
    bool prepareData(QString &error);
    bool importSeed(QString &error);
    HttpReply control(HttpConnection &conn, const HttpRequest &req);

    struct Fault
    {
        int status = 0;
        QByteArray reason;
        int stallMs = 0;
        bool drop = false;
    };

    Options opts;
    std::unique_ptr<QSslServer> server;
    Store db;
    LockTable lockTable;
    NamedLocks nameLocks;
    QHash<unsigned, StudyFolder> studies;
    QHash<QString, Fault> faults;
    QStringList requestLog;
    QByteArray token;
    QString rules;
    quint64 nextSession = 1;
};
