#pragma once

// What the benchmarks against the stand-in server share: the application
// object, one server for the whole run, a receiver that counts replies, and
// the reading of the server's request log.

#include "VxServerProcess.h"
#include "net/DB.h"
#include "net/DBEvent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSslConfiguration>
#include <QSslSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

inline QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

// The stand-in server, started once and trusted by the connection; null
// when it cannot start.
inline ost::VxServerProcess *server()
{
    static std::unique_ptr<ost::VxServerProcess> s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        app();
        s = std::make_unique<ost::VxServerProcess>();
        const QString certDir = QFileInfo(ost::VxServerProcess::caFile()).absolutePath();
        if (!s->start() || DB::addCertificateAuthorities(certDir) <= 0)
            s.reset();
    }
    return s.get();
}

class Waiter : public QObject
{
public:
    int replies = 0;
    int lastStatus = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        ++replies;
        lastStatus = static_cast<DBEvent *>(e)->status;
        return true;
    }
    void waitFor(int n)
    {
        while (replies < n)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// One request written on a bare socket and its reply read whole, by
// Content-Length; the reply's status goes to status and its body to body
// when asked. False when no reply came.
inline bool bareRound(QSslSocket &socket, const QByteArray &request, QByteArray &buffer, int *status = nullptr,
    QByteArray *body = nullptr)
{
    socket.write(request);
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = buffer.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length
                = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (buffer.size() >= end + 4 + length) {
                if (status)
                    *status = head.mid(9, 3).toInt();
                if (body)
                    *body = buffer.mid(end + 4, length);
                buffer.remove(0, end + 4 + length);
                return true;
            }
        }
        if (!socket.waitForReadyRead(10000))
            return false;
        buffer += socket.readAll();
    }
}

// A bare TLS connection to the stand-in, signed in (and in a study when one
// is named), that writes requests by hand: the yardstick of the benchmarks
// that go through the server.
struct BareConnection
{
    QSslSocket socket;
    QByteArray buffer;
    QByteArray host;

    bool open(quint16 port, const QString &login, const QString &password, int study = 0)
    {
        // The socket may be older than the trust in the server's certificate.
        socket.setSslConfiguration(QSslConfiguration::defaultConfiguration());
        socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
        if (!socket.waitForEncrypted(10000))
            return false;
        host = "Host: localhost:" + QByteArray::number(port) + "\r\n";
        int status = 0;
        const QByteArray signIn = "GET /DEdid?cmd=authorize&username=" + login.toUtf8().toPercentEncoding()
            + "&password=" + password.toUtf8().toPercentEncoding()
            + "&prog=bench&protocol=2016.0.1&heartbeat=3 HTTP/1.1\r\n" + host + "\r\n";
        if (!bareRound(socket, signIn, buffer, &status) || status != 200)
            return false;
        return study == 0
            || (bareRound(socket,
                    "GET /DEdid?cmd=setstudy&study=" + QByteArray::number(study) + " HTTP/1.1\r\n" + host + "\r\n",
                    buffer, &status)
                && status == 200);
    }

    // The seconds that many heartbeats take, one after another; -1 when a
    // reply is missing.
    double heartbeats(int rounds)
    {
        const QByteArray beat = "GET /DEdid?cmd=heartbeat HTTP/1.1\r\n" + host + "\r\n";
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            if (!bareRound(socket, beat, buffer))
                return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// The connection's heartbeats, one after another, while busy says so (at
// most limit of them): the seconds each waited; none when a reply is
// missing.
inline std::vector<double> heartbeatsWhile(BareConnection &c, const std::function<bool()> &busy, int limit)
{
    std::vector<double> waits;
    const QByteArray beat = "GET /DEdid?cmd=heartbeat HTTP/1.1\r\n" + c.host + "\r\n";
    while (int(waits.size()) < limit && busy()) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!bareRound(c.socket, beat, c.buffer))
            return {};
        waits.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return waits;
}

inline double worst(const std::vector<double> &waits)
{
    return waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
}

inline double median(std::vector<double> waits)
{
    if (waits.empty())
        return 0;
    std::sort(waits.begin(), waits.end());
    return waits[waits.size() / 2];
}

// The replies read off a socket that is not being waited on, as far as they
// have come: the count of whole ones.
inline int wholeReplies(QSslSocket &socket, QByteArray &buffer)
{
    socket.waitForReadyRead(0);
    buffer += socket.readAll();
    int n = 0;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n", at);
        if (end < 0)
            break;
        const QByteArray head = buffer.mid(at, end - at).toLower();
        const qsizetype field = head.indexOf("content-length:");
        const qsizetype length
            = field < 0 ? 0 : head.mid(field + 15, head.indexOf('\r', field) - field - 15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            break;
        at = end + 4 + length;
        ++n;
    }
    return n;
}

// Starts the peak resident size of the server's process anew from what it
// holds now; false when it cannot.
inline bool resetServerPeak(qint64 pid)
{
    QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

// Opens the benchmark's bare connection to the stand-in; false, with the
// benchmark skipped, when it cannot.
inline bool openBare(
    benchmark::State &state, BareConnection &c, const QString &login, const QString &password, int study = 0)
{
    ost::VxServerProcess *s = server();
    if (s && c.open(s->port(), login, password, study))
        return true;
    state.SkipWithError("vxserver is not available");
    return false;
}

// One request of the server's log: "METHOD target" a line; a line that
// begins with a blank continues the one before and is left out.
struct LoggedRequest
{
    QByteArray method;
    QByteArray target;
};

inline QList<LoggedRequest> loggedRequests(const QByteArray &log)
{
    QList<LoggedRequest> out;
    for (const QByteArray &line : log.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && !line.startsWith(' '))
            out.append({ line.left(space), line.mid(space + 1) });
    }
    return out;
}

// The command a request names ("cmd=..."), or empty.
inline QByteArray commandOf(const QByteArray &request)
{
    const qsizetype at = request.indexOf("cmd=");
    if (at < 0)
        return QByteArray();
    const qsizetype end = request.indexOf('&', at);
    return request.mid(at + 4, end < 0 ? -1 : end - at - 4);
}

// How many requests of each command the server's log holds, by the
// command's name; a request naming no command is not counted.
inline QMap<QByteArray, int> commandCounts(ost::VxServerProcess &server)
{
    QMap<QByteArray, int> out;
    for (const LoggedRequest &q : loggedRequests(server.requestLog()))
        if (const QByteArray name = commandOf(q.target); !name.isEmpty())
            ++out[name];
    return out;
}

// The counts once the run's last unlock reached the server: a part's
// handle lets its lock go as the part returns, and the unlock goes from the
// event loop behind it. Waited for two seconds at most: an unlock still
// missing then is counted missing.
inline QMap<QByteArray, int> commandCountsOnceLetGo(ost::VxServerProcess &server)
{
    QDeadlineTimer until(2000);
    QMap<QByteArray, int> counts = commandCounts(server);
    while (counts.value("unlock") < counts.value("lock") && !until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        counts = commandCounts(server);
    }
    return counts;
}

// The counts as text ("1 getrecord, 3 putrecord"), in the names' order.
inline QByteArray countsText(const QMap<QByteArray, int> &counts)
{
    QByteArray out;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i)
        out += (out.isEmpty() ? "" : ", ") + QByteArray::number(i.value()) + ' ' + i.key();
    return out;
}

} // namespace bench
