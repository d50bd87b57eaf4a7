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
    const QByteArray password = in.readLine().toUtf8();
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    QJsonObject o;
    o["salt"] = QString::fromLatin1(salt.toHex());
    o["hash"] = QString::fromLatin1(VxServer::hashPassword(password, salt, iterations).toHex());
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
    const VxServer::Limits defaults;
    const QCommandLineOption handshakeOpt(
        "handshake-limit", "Milliseconds a TLS handshake may take.", "MS", QString::number(defaults.handshakeMs));
    const QCommandLineOption idleOpt(
        "idle-limit", "Milliseconds a connection may wait between requests.", "MS", QString::number(defaults.idleMs));
    const QCommandLineOption requestOpt("request-limit",
        "Milliseconds a request header may take to arrive, and a body between two parts.", "MS",
        QString::number(defaults.requestMs));
    const QCommandLineOption guestIdleOpt("guest-idle-limit",
        "Milliseconds a connection may wait for its first request, and one not signed in take for a header.", "MS",
        QString::number(defaults.guestIdleMs));
    const QCommandLineOption bodyWindowOpt("body-window", "Milliseconds over which a body must average --body-rate.",
        "MS", QString::number(defaults.bodyWindowMs));
    const QCommandLineOption bodyRateOpt("body-rate", "Bytes a second a body must average over each --body-window.",
        "BYTES", QString::number(defaults.bodyMinRate));
    const QCommandLineOption signInOpt("signin-delay",
        "Milliseconds of the first wait after five failed sign-ins of a login in a row.", "MS",
        QString::number(defaults.signInDelayMs));
    const QCommandLineOption signInFadeOpt("signin-fade",
        "Milliseconds after which failed sign-ins are forgotten, counted from the last among the names that share "
        "their place.",
        "MS", QString::number(defaults.signInFadeMs));
    const QCommandLineOption loginBodyOpt("login-body-budget", "KiB the bodies being read may hold for one login.",
        "KIB", QString::number(defaults.loginBodyBudgetKiB));
    const QCommandLineOption bodyBudgetOpt("body-budget", "KiB the bodies being read may hold in all.", "KIB",
        QString::number(defaults.bodyBudgetKiB));
    const QCommandLineOption loginShareOpt("login-reply-share",
        "KiB of replies one login's connections may hold unsent before their large replies wait.", "KIB",
        QString::number(defaults.loginReplyShareKiB));
    const QCommandLineOption shareOpt("reply-share",
        "KiB of replies all connections may hold unsent before their large replies wait.", "KIB",
        QString::number(defaults.replyShareKiB));
    const QCommandLineOption smallReplyOpt("small-reply", "KiB of a reply's body below which it never waits for room.",
        "KIB", QString::number(defaults.smallReplyKiB));
    const QCommandLineOption shareWaitOpt("share-wait",
        "Milliseconds a large reply may wait for room before it is answered 503.", "MS",
        QString::number(defaults.shareWaitMs));
    parser.addOptions({ portOpt, dataOpt, seedOpt, certOpt, keyOpt, hashOpt, iterOpt, handshakeOpt, idleOpt, requestOpt,
        guestIdleOpt, bodyWindowOpt, bodyRateOpt, signInOpt, signInFadeOpt, loginBodyOpt, bodyBudgetOpt, loginShareOpt,
        shareOpt, smallReplyOpt, shareWaitOpt });
    parser.process(app);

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
    if (!ok || port > 65535) {
        std::fputs("vxserver: bad --port\n", stderr);
        return 2;
    }
    opts.port = quint16(port);

    VxServer::Limits limits;
    const QList<QPair<const QCommandLineOption *, int *>> limitOptions
        = { { &handshakeOpt, &limits.handshakeMs }, { &idleOpt, &limits.idleMs }, { &requestOpt, &limits.requestMs },
              { &guestIdleOpt, &limits.guestIdleMs }, { &bodyWindowOpt, &limits.bodyWindowMs },
              { &bodyRateOpt, &limits.bodyMinRate }, { &signInOpt, &limits.signInDelayMs },
              { &signInFadeOpt, &limits.signInFadeMs }, { &loginBodyOpt, &limits.loginBodyBudgetKiB },
              { &bodyBudgetOpt, &limits.bodyBudgetKiB }, { &loginShareOpt, &limits.loginReplyShareKiB },
              { &shareOpt, &limits.replyShareKiB }, { &smallReplyOpt, &limits.smallReplyKiB },
              { &shareWaitOpt, &limits.shareWaitMs } };
    for (const auto &l : limitOptions) {
        const int ms = parser.value(*l.first).toInt(&ok);
        if (!ok || ms < 1) {
            std::fprintf(stderr, "vxserver: bad --%s\n", qPrintable(l.first->names().constFirst()));
            return 2;
        }
        *l.second = ms;
    }

    VxServer server;
    QString error;
    if (!server.start(opts, limits, error)) {
        std::fprintf(stderr, "vxserver: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("listening on %u\n", unsigned(server.port()));
    std::printf("control token %s\n", server.controlToken().constData());
    std::fflush(stdout);
    return app.exec();
}
