/*
 * Runs the vxserver program as a child process and talks to it over TLS. A start ends the earlier
 * child, launches a new one and reads two lines from its output: the port and the control token,
 * which later control requests carry. Control requests go over a connection of their own, opened
 * for each call, so they leave the session under test alone. VxHttpClient holds one connection and
 * a buffer of bytes not yet used: send writes a request, and read takes one reply and leaves the
 * rest for the next read, so replies must be read in the order of their requests.
 */
#include "VxServerProcess.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <csignal>
#include <sys/prctl.h>

namespace ost {

namespace {
// The servers running now, for fixtures that find one by a client's server.
// Never destroyed: a server held in a static of its own (as a benchmark
// holds one) stops at exit, after every list built on first use has gone.
QList<VxServerProcess *> &runningServers()
{
    static auto *servers = new QList<VxServerProcess *>;
    return *servers;
}
} // namespace

VxServerProcess::VxServerProcess() = default;

VxServerProcess::~VxServerProcess()
{
    stop();
}

VxServerProcess *VxServerProcess::runningOn(quint16 port)
{
    // Port 0 stands for no server, as stop sets it, and so finds none.
    for (VxServerProcess *s : std::as_const(runningServers()))
        if (port != 0 && s->serverPort == port)
            return s;
    return nullptr;
}

QString VxServerProcess::program()
{
    return buildDir() + QStringLiteral("/bin/vxserver");
}

QString VxServerProcess::caFile()
{
    return buildDir() + QStringLiteral("/bin/CA.pem");
}

QString VxServerProcess::untrustedCertFile()
{
    return buildDir() + QStringLiteral("/certs/untrusted.pem");
}

QString VxServerProcess::dataDir() const
{
    // The folder lives inside the temporary one, so it is empty text until the first start and
    // stays the same over a restart.
    return data ? data->path() + QStringLiteral("/data") : QString();
}

QByteArray VxServerProcess::storedPage(const QByteArray &keys) const
{
    VxHttpClient c(port());
    if (!c.openStudy())
        return QByteArray();
    // A study that does not open and a status other than 200 both give an empty array, so the
    // caller cannot tell them apart.
    const VxReply r = c.get("/DEdid?cmd=getrecord&" + keys);
    return r.status == 200 ? r.body : QByteArray();
}

bool VxServerProcess::start(QString *error)
{
    // The old server has to be gone first: replacing data deletes the temporary folder it works
    // in.
    stop();
    data = std::make_unique<QTemporaryDir>();
    return launch(error);
}

bool VxServerProcess::restart(QString *error)
{
    if (!data)
        return start(error);
    stop();
    return launch(error);
}

bool VxServerProcess::launch(QString *error)
{
    process.setProgram(program());
    // This runs in the child between fork and exec. The kernel is told to kill the child when its
    // parent dies, and that setting outlasts the exec. The setup is captured by copy, so a setup
    // given later counts from the next launch on.
    process.setChildProcessModifier([setup = childSetup] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setup)
            setup();
    });
    // Port 0 lets the system choose a free port, so test programs can run side by side; the real
    // one is read back from the output.
    process.setArguments(
        QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir() }
        + extraOptions);
    // Errors go straight to the test's own error output, which keeps them out of the two lines
    // read below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("vxserver did not start: ") + process.errorString();
        return false;
    }
    QByteArray out;
    QDeadlineTimer deadline(15000);
    // The lines may come in pieces, so output is gathered until two line ends are there. The 15
    // seconds are for the whole wait, not for each piece, and an ended child breaks the loop
    // early.
    while (!deadline.hasExpired() && out.count('\n') < 2) {
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        out += process.readAllStandardOutput();
    }
    const QList<QByteArray> lines = out.split('\n');
    if (lines.size() < 2 || !lines.at(0).startsWith("listening on ") || !lines.at(1).startsWith("control token ")) {
        if (error)
            *error = QStringLiteral("vxserver said: ") + QString::fromUtf8(out);
        // The child may be running although its words were wrong; it is ended here so that the
        // next start finds no process.
        stop();
        return false;
    }
    // 13 and 14 are the lengths of "listening on " and "control token ", so "listening on 40123"
    // gives 40123. Text that is no number gives 0, which is returned as a failure.
    serverPort = quint16(lines.at(0).mid(13).trimmed().toUInt());
    controlToken = lines.at(1).mid(14).trimmed();
    if (serverPort != 0 && !runningServers().contains(this))
        runningServers().append(this);
    return serverPort != 0;
}

void VxServerProcess::stop()
{
    // The server gets 5 seconds to end by itself before it is killed. Calling this with no server
    // running is harmless, and start and the destructor rely on that.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    serverPort = 0;
    // The list holds plain pointers, so the entry must go before the object does; the destructor
    // gets here through stop.
    runningServers().removeAll(this);
}

bool VxServerProcess::isRunning() const
{
    return process.state() == QProcess::Running;
}

qint64 VxServerProcess::processId() const
{
    return process.state() == QProcess::Running ? process.processId() : 0;
}

void VxServerProcess::setEnvironment(const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
}

void VxServerProcess::setOptions(const QStringList &options)
{
    extraOptions = options;
}

void VxServerProcess::setChildSetup(std::function<void()> setup)
{
    childSetup = std::move(setup);
}

bool VxServerProcess::control(const QByteArray &operation, QByteArray *body)
{
    VxHttpClient c(serverPort);
    if (!c.open())
        return false;
    // The operation may bring a query of its own: "log" becomes "log?token=..", "fault?cmd=lock"
    // becomes "fault?cmd=lock&token=..".
    const QByteArray sep = operation.contains('?') ? "&" : "?";
    const VxReply r = c.get("/control/" + operation + sep + "token=" + controlToken);
    // The body is handed over whatever the status, but stays untouched when the connection does
    // not open.
    if (body)
        *body = r.body;
    return r.received && r.status == 200;
}

VxReply VxServerProcess::sessionLocks(quint16 clientPort)
{
    VxHttpClient c(serverPort);
    if (!c.open())
        return VxReply();
    // The reply is returned whole, not as true or false, so that the caller can tell a 404 from an
    // empty list of locks.
    return c.get("/control/locks?port=" + QByteArray::number(clientPort) + "&token=" + controlToken);
}

QByteArray VxServerProcess::requestLog()
{
    QByteArray body;
    // The result is not looked at: a server that cannot be reached gives the same empty text as an
    // empty log.
    control("log", &body);
    return body;
}

bool VxServerProcess::clearLog()
{
    return control("clearlog");
}

bool VxServerProcess::faultStatus(const QString &command, int status, const QString &reason)
{
    return control("fault?cmd=" + VxHttpClient::encode(command) + "&status=" + QByteArray::number(status)
        + "&reason=" + VxHttpClient::encode(reason));
}

bool VxServerProcess::faultStatusWhere(
    const QString &command, const QString &name, const QString &value, int status, const QString &reason)
{
    // The pair is encoded as one value, its equals sign too, so that it stays one parameter: "id"
    // and "1002" become match=id%3D1002.
    return control("fault?cmd=" + VxHttpClient::encode(command) + "&status=" + QByteArray::number(status) + "&reason="
        + VxHttpClient::encode(reason) + "&match=" + VxHttpClient::encode(name + QLatin1Char('=') + value));
}

bool VxServerProcess::faultStall(const QString &command, int milliseconds)
{
    return control("fault?cmd=" + VxHttpClient::encode(command) + "&stall=" + QByteArray::number(milliseconds));
}

bool VxServerProcess::faultDropWhere(const QString &command, const QString &name, const QString &value)
{
    return control("fault?cmd=" + VxHttpClient::encode(command)
        + "&drop&match=" + VxHttpClient::encode(name + QLatin1Char('=') + value));
}

bool VxServerProcess::faultDrop(const QString &command)
{
    return control("fault?cmd=" + VxHttpClient::encode(command) + "&drop");
}

bool VxServerProcess::faultAnswer(const QString &command, const QByteArray &body, const QString &match)
{
    // Base64 lets the body hold any bytes. It is percent-encoded on top because its plus, slash
    // and equals signs have meanings in a query.
    return control("fault?cmd=" + VxHttpClient::encode(command) + "&body="
        + VxHttpClient::encode(QString::fromLatin1(body.toBase64())) + "&match=" + VxHttpClient::encode(match));
}

bool VxServerProcess::clearFaults()
{
    return control("clear");
}

VxHttpClient::VxHttpClient(quint16 p, const QString &caFile)
    : port(p)
{
    // The given file replaces the system's certificates for this socket. Errors are only noted,
    // not ignored, so a server that fails the check makes open return false and sslErrors tells
    // why.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(QSslCertificate::fromPath(caFile));
    socket.setSslConfiguration(conf);
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [this](const QList<QSslError> &list) { errors = list; });
}

bool VxHttpClient::open(int timeoutMs)
{
    errors.clear();
    // What is left of an earlier connection's reply would otherwise be read as the start of the
    // first reply on this one.
    buffer.clear();
    socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
    return socket.waitForEncrypted(timeoutMs);
}

bool VxHttpClient::isOpen() const
{
    return socket.state() == QAbstractSocket::ConnectedState && socket.isEncrypted();
}

void VxHttpClient::close()
{
    socket.disconnectFromHost();
    // With nothing left to write the socket may be closed already, and then there is nothing to
    // wait for.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(2000);
}

void VxHttpClient::send(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    QByteArray req = method + ' ' + target + " HTTP/1.1\r\nHost: localhost\r\n";
    // A POST states its length even when it is 0; a GET without a body has no such header.
    if (method == "POST" || !body.isEmpty())
        req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    req += "\r\n" + body;
    socket.write(req);
    // Without an event loop the bytes could stay in the socket's buffer until the next wait, so
    // they are pushed out now for callers that send and do not read at once.
    socket.flush();
}

void VxHttpClient::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

VxReply VxHttpClient::read(int timeoutMs)
{
    VxReply r;
    QDeadlineTimer deadline(timeoutMs);
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        // The buffer is searched before the socket is waited for, as the last read may have left a
        // whole reply there. The header is parsed once, when its blank line has come.
        if (headerEnd < 0 && (headerEnd = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QByteArray first = lines.value(0).trimmed();
            // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the status is the 3
            // characters from 9 and the reason starts at 13. Without a reason sp2 is -1 and the
            // status runs to the end.
            const int sp1 = first.indexOf(' ');
            const int sp2 = first.indexOf(' ', sp1 + 1);
            r.status = first.mid(sp1 + 1, sp2 < 0 ? -1 : sp2 - sp1 - 1).toInt();
            r.reason = sp2 < 0 ? QByteArray() : first.mid(sp2 + 1);
            // A reply without Content-Length counts as having no body and ends at the blank line.
            length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = line.indexOf(':');
                const QByteArray name = line.left(colon).toLower();
                if (name == "content-type")
                    r.contentType = line.mid(colon + 1).trimmed();
                else if (name == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 60 and length 10 the reply takes 74
        // bytes; any beyond them belong to the next one.
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length) {
            r.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            r.received = true;
            return r;
        }
        // This comes after the buffer check, so a reply that arrived whole before the server
        // closed still counts. A reply cut short comes back with received false, though its status
        // may be filled in already.
        if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            return r;
        // A failed wait ends the read only when no bytes are waiting; the last bytes before a
        // close are still taken.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) && socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
                return r;
        }
        buffer += socket.readAll();
    }
}

VxReply VxHttpClient::request(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    // Replies to earlier sends must have been read before this, or the first of them is returned
    // as the answer to this request.
    send(method, target, body);
    return read();
}

bool VxHttpClient::signIn(const QString &login, const QString &password)
{
    const VxReply r = get("/DEdid?cmd=authorize&username=" + encode(login) + "&password=" + encode(password)
        + "&prog=Ost&protocol=2016.0.1&heartbeat=3");
    return r.received && r.status == 200;
}

bool VxHttpClient::openStudy(const QString &login, const QString &password, int study)
{
    // Each step needs the one before it, and the first failure skips the rest. A reply that never
    // came has status 0, so comparing with 200 covers that too.
    return open() && signIn(login, password)
        && get("/DEdid?cmd=setstudy&study=" + QByteArray::number(study)).status == 200;
}

std::unique_ptr<VxHttpClient> studySession(quint16 port, const QString &login, const QString &password, int study)
{
    auto c = std::make_unique<VxHttpClient>(port);
    if (!c->openStudy(login, password, study))
        return nullptr;
    return c;
}

int lockAskedBy(VxHttpClient &other, const QString &lockPath)
{
    // A refusal is returned as it is, 0 when no reply came, and there is no lock to give back
    // then.
    const int status = other.get(lockPath.toLatin1()).status;
    if (status != 200)
        return status;
    QString unlock = lockPath;
    // The keys stay the same and only the command changes, so exactly the lock just taken is
    // released.
    unlock.replace(QLatin1String("cmd=lock"), QLatin1String("cmd=unlock"));
    return other.get(unlock.toLatin1()).status == 200 ? status : -1;
}

int anotherSessionAsks(quint16 port, const QString &lockPath)
{
    // The session lasts only as long as this object; its connection goes when the function
    // returns.
    const std::unique_ptr<VxHttpClient> other = studySession(port);
    return other ? lockAskedBy(*other, lockPath) : -1;
}

QByteArray VxHttpClient::encode(const QString &text)
{
    // The text is turned into UTF-8 first, so one letter can become several escapes: é gives
    // %C3%A9.
    return text.toUtf8().toPercentEncoding();
}

} // namespace ost
