#pragma once

// A connection signed in to vxserver as the login window signs it in, and
// a session on its demo study 254 loaded from there. Header only: the tests
// that include it link the client libraries it uses.

#include "SessionLockCheck.h"
#include "VxServerProcess.h"

#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

#include <memory>

// Makes the client trust the test server's certificate.
inline bool trustTestServer()
{
    return DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0;
}

// Starts the stand-in server of a test class and trusts its certificate;
// the test is skipped where the server cannot start. For initTestCase.
#define OST_START_TRUSTED_SERVER(server)                                                                               \
    do {                                                                                                               \
        QString ostStartWhy;                                                                                           \
        if (!(server).start(&ostStartWhy))                                                                             \
            QSKIP(qPrintable(ostStartWhy));                                                                            \
        QVERIFY(trustTestServer());                                                                                    \
    } while (false)

// A receiver for the sign-in replies of a test session.
class SignInSink : public QObject
{
public:
    QList<int> statuses;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        statuses.append(static_cast<DBEvent *>(e)->status);
        return true;
    }
};

// Signs the connection in to the server on the port; true when both
// sign-in replies are 200.
inline bool signInToServer(DB &db, SignInSink &sink, quint16 port, const QString &user, const QString &password)
{
    db.setServer(&sink, QStringLiteral("localhost:%1").arg(port));
    db.login(&sink, user, password, QStringLiteral("Ostrella"), 0, QStringLiteral("2016.0.1"));
    if (!QTest::qWaitFor([&] { return sink.statuses.size() >= 2; }, 60000))
        return false;
    if (sink.statuses.at(0) != 200 || sink.statuses.at(1) != 200)
        return false;
    db.connected = true;
    db.signedIn = true;
    db.userName = user;
    return true;
}

// One signed-in session with the demo study loaded from the server. As it
// ends, the locks the stand-in holds for it are checked against those its
// live handles hold, and then that the server holds none for it
// (SessionLockCheck.h).
struct DemoSession
{
    SignInSink sink;
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;

    DemoSession() = default;
    DemoSession(const DemoSession &) = delete;
    DemoSession &operator=(const DemoSession &) = delete;
    ~DemoSession()
    {
        const QString label = QStringLiteral("the test's DemoSession");
        const quint16 port = ost::checkSessionLocks(db.get(), label);
        ost::sessionEnded(db.get(), port, label);
        study.reset();
        db.reset();
        ost::checkEndedSessions();
    }

    bool openStudy(quint16 port, const QString &user, const QString &password)
    {
        db = std::make_unique<DB>();
        if (!signInToServer(*db, sink, port, user, password))
            return false;
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        return study->Load();
    }
};
