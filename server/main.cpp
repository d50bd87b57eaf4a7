/*
 * Turns a command line into either one line of JSON for a hashed password or a running VxServer.
 * The password mode ends the program before a data folder is asked for; otherwise control goes
 * through checks of the port and the limits to the server's start and then the event loop. One
 * table ties each limit's option to its member and serves twice, to declare the options and to
 * read them back. A value refused here exits with 2, a server that does not start with 1.
 */
#include "VxServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

#ifndef VX_SEED_DIR
// Both macros have to be quoted literals when the build sets them: QStringLiteral takes them at
// compile time, and the certificate defaults join a file name to theirs.
#define VX_SEED_DIR ""
#endif
#ifndef VX_CERT_DIR
#define VX_CERT_DIR ""
#endif

namespace {

// Prints the users.json fields of a password read from standard input, so
// the seed never holds a password in clear.
int hashPasswordMode(int iterations)
{
    QTextStream in(stdin);
    // readLine drops the line's end, so the newline typed after a password is not hashed with it.
    // Input that is already at its end gives an empty password, which is hashed like another.
    const QByteArray password = in.readLine().toUtf8();
    QByteArray salt(16, '\0');
    // Four 32-bit words fill exactly the 16 bytes of the salt; the count is in words, so it has to
    // change with the salt's size.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    QJsonObject o;
    o["salt"] = QString::fromLatin1(salt.toHex());
    o["hash"] = QString::fromLatin1(VxServer::hashPassword(password, salt, iterations).toHex());
    // The count goes out beside the salt because the same hash comes out only from the same
    // password, salt and count.
    o["iterations"] = iterations;
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vxserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in Vessaro server for tests and the demo"));
    parser.addHelpOption();
    const QCommandLineOption portOpt("port", "Port to listen on (0 picks a free one).", "PORT", "8443");
    const QCommandLineOption dataOpt("data", "Data folder; filled from the seed when empty.", "DIR");
    const QCommandLineOption seedOpt(
        "seed", "Seed folder copied into an empty data folder.", "DIR", QStringLiteral(VX_SEED_DIR));
    const QCommandLineOption certOpt(
        "cert", "Server certificate (PEM).", "FILE", QStringLiteral(VX_CERT_DIR "/server.pem"));
    const QCommandLineOption keyOpt(
        "key", "Server private key (PEM).", "FILE", QStringLiteral(VX_CERT_DIR "/server.key"));
    const QCommandLineOption hashOpt("hash-password", "Read a password on standard input and print its hash.");
    const QCommandLineOption iterOpt("iterations", "PBKDF2 iterations for --hash-password.", "N", "10000");
    // The limits, each set by an option whose default is the server's own.
    struct LimitOption
    {
        const char *name;
        const char *help;
        const char *valueName;
        // A pointer to member, so one loop can read the default from one Limits and write the
        // chosen value into another.
        int VxServer::Limits::*limit;
    };
    // The order matters: limitOpts is filled in this order, and the loop that reads the values
    // pairs the two by index.
    static const LimitOption limitTable[] = {
        { "handshake-limit", "Milliseconds a TLS handshake may take.", "MS", &VxServer::Limits::handshakeMs },
        { "idle-limit", "Milliseconds a connection may wait between requests.", "MS", &VxServer::Limits::idleMs },
        { "request-limit", "Milliseconds a request header may take to arrive, and a body between two parts.", "MS",
            &VxServer::Limits::requestMs },
        { "guest-idle-limit",
            "Milliseconds a connection may wait for its first request, and one not signed in take for a header.", "MS",
            &VxServer::Limits::guestIdleMs },
        { "body-window", "Milliseconds over which a body must average --body-rate.", "MS",
            &VxServer::Limits::bodyWindowMs },
        { "body-rate", "Bytes a second a body must average over each --body-window.", "BYTES",
            &VxServer::Limits::bodyMinRate },
        { "signin-delay", "Milliseconds of the first wait after five failed sign-ins of a login in a row.", "MS",
            &VxServer::Limits::signInDelayMs },
        { "signin-fade",
            "Milliseconds after which failed sign-ins are forgotten, counted from the last among the names that share "
            "their place.",
            "MS", &VxServer::Limits::signInFadeMs },
        { "login-body-budget", "KiB the bodies being read may hold for one login.", "KIB",
            &VxServer::Limits::loginBodyBudgetKiB },
        { "body-budget", "KiB the bodies being read may hold in all.", "KIB", &VxServer::Limits::bodyBudgetKiB },
        { "login-reply-share",
            "KiB of replies one login's connections may hold unsent before their large replies wait.", "KIB",
            &VxServer::Limits::loginReplyShareKiB },
        { "reply-share", "KiB of replies all connections may hold unsent before their large replies wait.", "KIB",
            &VxServer::Limits::replyShareKiB },
        { "small-reply", "KiB of a reply's body below which it never waits for room.", "KIB",
            &VxServer::Limits::smallReplyKiB },
        { "share-wait", "Milliseconds a large reply may wait for room before it is answered 503.", "MS",
            &VxServer::Limits::shareWaitMs },
    };
    const VxServer::Limits defaults;
    QList<QCommandLineOption> limitOpts;
    for (const LimitOption &l : limitTable)
        limitOpts.append(QCommandLineOption(l.name, l.help, l.valueName, QString::number(defaults.*l.limit)));
    parser.addOptions({ portOpt, dataOpt, seedOpt, certOpt, keyOpt, hashOpt, iterOpt });
    parser.addOptions(limitOpts);
    // Does not return for --help or an unknown option: the parser prints its text and exits the
    // process.
    parser.process(app);

    // The floor of 1000 also catches text that is no number, which toInt turns into 0: "500" and
    // "abc" both give 1000, while leaving the option out gives 10000.
    if (parser.isSet(hashOpt))
        return hashPasswordMode(qMax(1000, parser.value(iterOpt).toInt()));

    if (!parser.isSet(dataOpt)) {
        std::fputs("vxserver: --data DIR is required\n", stderr);
        return 2;
    }
    VxServer::Options opts;
    opts.dataDir = QFileInfo(parser.value(dataOpt)).absoluteFilePath();
    opts.seedDir = parser.value(seedOpt);
    opts.certFile = parser.value(certOpt);
    opts.keyFile = parser.value(keyOpt);
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The range is checked before the narrowing below: 65536 would become 0 there and quietly ask
    // for a free port.
    if (!ok || port > 65535) {
        std::fputs("vxserver: bad --port\n", stderr);
        return 2;
    }
    opts.port = quint16(port);

    VxServer::Limits limits;
    for (qsizetype k = 0; k < limitOpts.size(); ++k) {
        const int value = parser.value(limitOpts.at(k)).toInt(&ok);
        // An option not given yields its default as text and passes through this same check. Zero,
        // negative numbers and numbers too large for an int are refused, so no limit can be
        // switched off with 0.
        if (!ok || value < 1) {
            std::fprintf(stderr, "vxserver: bad --%s\n", limitTable[k].name);
            return 2;
        }
        limits.*limitTable[k].limit = value;
    }

    // Declared after app, so it is destroyed before the application object goes.
    VxServer server;
    QString error;
    if (!server.start(opts, limits, error)) {
        std::fprintf(stderr, "vxserver: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The port is asked of the server, not taken from opts, since with --port 0 only the server
    // knows which one it got.
    std::printf("listening on %u\n", unsigned(server.port()));
    std::printf("control token %s\n", server.controlToken().constData());
    // Output to a pipe is held in a buffer, and exec does not return while the server runs:
    // without the flush a program waiting for these two lines could wait forever.
    std::fflush(stdout);
    return app.exec();
}
