#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ost {

// A reply as read off the wire.
struct VxReply
{
    bool received = false;
    int status = 0;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;
};

// The stand-in server vxserver as a child process for tests: a fresh
// temporary data folder made from the demo seed, a free port, and the
// control path (request log, faults) that the server guards with the
// token it prints at start.
class VxServerProcess
{
public:
    VxServerProcess();
    ~VxServerProcess();
    VxServerProcess(const VxServerProcess &) = delete;
    VxServerProcess &operator=(const VxServerProcess &) = delete;

    // Starts the server and waits for its "listening on PORT" line.
    bool start(QString *error = nullptr);
    // Stops the server and starts it again on the same data folder, so it
    // reads the study folders anew (a test may change them in between).
    bool restart(QString *error = nullptr);
    // Ends the server by its process id and waits for it.
    void stop();
    bool isRunning() const;
    // The running server's process id, for tests that act on the process
    // itself (resource limits, signals); 0 when none runs.
    qint64 processId() const;
    // Runs in the child just before vxserver starts (for example to set a
    // resource limit); kept for later starts until replaced. The server
    // dies with the test however the test ends, so that a test that
    // crashed fails at once instead of leaving its output open until the
    // suite's timeout.
    void setChildSetup(std::function<void()> setup);
    // The environment of later starts (the test's own by default).
    void setEnvironment(const QProcessEnvironment &environment);
    // Options given to later starts besides the port and data folder (its
    // wire limits, for example).
    void setOptions(const QStringList &options);

    quint16 port() const { return serverPort; }
    QByteArray token() const { return controlToken; }
    QString dataDir() const;

    static QString program();
    // The trusted certificate (CA.pem beside the client) and a second one
    // that nobody trusts.
    static QString caFile();
    static QString untrustedCertFile();

    // The lines the server holds for one page of the demo study ("d|", "i|",
    // "q|", "r|"), read by the monitor on a session of its own; empty when it
    // holds none. keys: "id=..&plate=..&visit=..".
    QByteArray storedPage(const QByteArray &keys) const;

    // Control path. faultStatus answers every request of the command with
    // the status and reason; faultStall delays its reply; faultDrop closes
    // the connection when the command arrives.
    QByteArray requestLog();
    bool clearLog();
    bool faultStatus(const QString &command, int status, const QString &reason = QString());
    // The same for only the requests whose parameter `name` is `value`
    // (one patient's getrecord: "id", "1002").
    bool faultStatusWhere(
        const QString &command, const QString &name, const QString &value, int status, const QString &reason);
    bool faultStall(const QString &command, int milliseconds);
    // Closes the connection at only the requests whose parameter `name` is
    // `value`.
    bool faultDropWhere(const QString &command, const QString &name, const QString &value);
    bool faultDrop(const QString &command);
    // faultAnswer answers the command with status 200 and the body, as
    // another server would, where the request carries every parameter of
    // match ("id=1005;visit=1;plate=2"; all requests when empty).
    bool faultAnswer(const QString &command, const QByteArray &body, const QString &match = QString());
    bool clearFaults();
    // The control path's listing of the locks the session signed in on the
    // connection from the client's port holds: a "session LOGIN" line, then
    // "record ID[ VISIT[ PLATE]]" and "list NAME" lines (404 where no
    // session is signed in on it).
    VxReply sessionLocks(quint16 clientPort);
    // The server started by this process that listens on the port, if any.
    static VxServerProcess *runningOn(quint16 port);

private:
    bool launch(QString *error);
    bool control(const QByteArray &operation, QByteArray *body = nullptr);

    std::unique_ptr<QTemporaryDir> data;
    QProcess process;
    std::function<void()> childSetup;
    QStringList extraOptions;
    quint16 serverPort = 0;
    QByteArray controlToken;
};

// A plain blocking HTTPS client for tests: one TLS connection (so one
// server session), requests written as they are, replies read in order.
class VxHttpClient
{
public:
    explicit VxHttpClient(quint16 port, const QString &caFile = VxServerProcess::caFile());

    bool open(int timeoutMs = 5000);
    bool isOpen() const;
    void close();
    // The connection's port on this side, which names its session on the
    // server's control path; 0 while closed.
    quint16 localPort() const { return socket.localPort(); }
    QList<QSslError> sslErrors() const { return errors; }

    void send(const QByteArray &method, const QByteArray &target, const QByteArray &body = QByteArray());
    // Writes the bytes as they are, for requests no well-behaved client sends.
    void sendRaw(const QByteArray &bytes);
    VxReply read(int timeoutMs = 5000);
    VxReply get(const QByteArray &target) { return request("GET", target); }
    VxReply post(const QByteArray &target, const QByteArray &body) { return request("POST", target, body); }
    VxReply request(const QByteArray &method, const QByteArray &target, const QByteArray &body = QByteArray());

    // Signs in with "authorize"; true on status 200.
    bool signIn(const QString &login, const QString &password);
    // Opens the connection, signs in and sets the study: true when all three
    // are done. A second session beside the one under test, as another
    // user's client: it holds locks and reads or writes pages itself.
    bool openStudy(const QString &login = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"), int study = 254);

    static QByteArray encode(const QString &text);

private:
    QSslSocket socket;
    quint16 port;
    QByteArray buffer;
    QList<QSslError> errors;
};

// A client on port with openStudy done; none when a step failed.
std::unique_ptr<VxHttpClient> studySession(quint16 port, const QString &login = QStringLiteral("monitor"),
    const QString &password = QStringLiteral("Monitor254!"), int study = 254);

// Another session, on its own client, asks for the lock (its path,
// "/DEdid?cmd=lock&..."): the lock's status, the lock given back at once
// where it got it, so that the session under test can take it next; -1
// where the lock it got would not go back.
int lockAskedBy(VxHttpClient &other, const QString &lockPath);
// The same asked by a new session of the monitor on port; -1 where it
// could not open the study.
int anotherSessionAsks(quint16 port, const QString &lockPath);

} // namespace ost
