#include "util/ProxyPassword.h"

#include <QEventLoop>
#include <QHash>
#include <QStringList>
#include <QTimer>

#ifdef OST_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const char kService[] = "Ostrella";
const int kKeychainWait = 10000;

#ifdef OST_HAVE_KEYCHAIN
class KeychainBackend : public SecretBackend
{
public:
    Result write(const QString &key, const QString &secret) override
    {
        QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        job.setTextData(secret);
        return run(job);
    }
    Result read(const QString &key, QString &secret) override
    {
        QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        const Result r = run(job);
        if (r == Ok)
            secret = job.textData();
        return r;
    }
    Result remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        return run(job);
    }

private:
    static Result run(QKeychain::Job &job)
    {
        job.setAutoDelete(false);
        // Never the library's clear-text fall-back: without a keychain the
        // password stays in memory.
        job.setInsecureFallback(false);
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(kKeychainWait, &loop, &QEventLoop::quit);
        job.start();
        if (!finished)
            loop.exec();
        if (!finished)
            return Unavailable;
        switch (job.error()) {
        case QKeychain::NoError:
            return Ok;
        case QKeychain::EntryNotFound:
            return NotFound;
        default:
            return Unavailable;
        }
    }
};
#endif

struct State
{
    std::unique_ptr<SecretBackend> backend;
    bool backendChosen = false;
    bool sessionOnly = false;
    bool noticeDue = false;
    std::function<void(const QString &)> notice;
    QHash<QString, QString> session;
};

State &state()
{
    static State s;
    return s;
}

SecretBackend *backend()
{
    State &s = state();
    if (!s.backendChosen) {
        s.backendChosen = true;
#ifdef OST_HAVE_KEYCHAIN
        s.backend = std::make_unique<KeychainBackend>();
#endif
    }
    return s.backend.get();
}

void fallBack()
{
    State &s = state();
    if (s.sessionOnly)
        return;
    s.sessionOnly = true;
    if (s.notice)
        s.notice(ProxyPassword::sessionOnlyNotice());
    else
        s.noticeDue = true;
}

// Entry sections: host, port, type, user name, password.
QString entryKey(const QStringList &sections)
{
    return QStringLiteral("proxy %1:%2").arg(sections.at(0), sections.at(1));
}

template <typename Change> QString eachEntry(const QString &history, Change change)
{
    QString prefix;
    QString body = history;
    if (body.startsWith(QLatin1String("VXPROXY:"))) {
        prefix = QStringLiteral("VXPROXY:");
        body = body.mid(prefix.size());
    }
    QStringList entries = body.split(QLatin1Char('|'));
    for (QString &entry : entries) {
        QStringList sections = entry.split(QLatin1Char(' '));
        if (sections.size() >= 4 && !sections.at(3).isEmpty() && change(sections))
            entry = sections.join(QLatin1Char(' '));
    }
    return prefix + entries.join(QLatin1Char('|'));
}

} // namespace

namespace ProxyPassword {

void setBackend(std::unique_ptr<SecretBackend> b)
{
    State &s = state();
    s.backend = std::move(b);
    s.backendChosen = bool(s.backend);
    s.sessionOnly = false;
    s.noticeDue = false;
    s.session.clear();
}

void setNoticeHandler(std::function<void(const QString &)> handler)
{
    State &s = state();
    s.notice = std::move(handler);
    if (s.notice && s.noticeDue) {
        s.noticeDue = false;
        s.notice(sessionOnlyNotice());
    }
}

QString sessionOnlyNotice()
{
    return QObject::tr("No system keychain is available: proxy passwords are kept for this session only.");
}

bool store(const QString &key, const QString &secret)
{
    State &s = state();
    if (!s.sessionOnly) {
        SecretBackend *b = backend();
        if (b && b->write(key, secret) == SecretBackend::Ok) {
            s.session.remove(key);
            return true;
        }
        fallBack();
    }
    s.session.insert(key, secret);
    return false;
}

QString fetch(const QString &key)
{
    State &s = state();
    if (s.session.contains(key))
        return s.session.value(key);
    if (s.sessionOnly)
        return QString();
    SecretBackend *b = backend();
    QString secret;
    const SecretBackend::Result r = b ? b->read(key, secret) : SecretBackend::Unavailable;
    if (r == SecretBackend::Ok)
        return secret;
    if (r == SecretBackend::Unavailable)
        fallBack();
    return QString();
}

void forget(const QString &key)
{
    State &s = state();
    s.session.remove(key);
    if (!s.sessionOnly) {
        if (SecretBackend *b = backend())
            b->remove(key);
    }
}

bool isSessionOnly()
{
    return state().sessionOnly;
}

QString stripSecrets(const QString &history)
{
    return eachEntry(history, [](QStringList &sections) {
        if (sections.size() < 5 || sections.at(4).isEmpty())
            return false;
        store(entryKey(sections), sections.at(4));
        sections[4].clear();
        return true;
    });
}

QString fillSecrets(const QString &history)
{
    return eachEntry(history, [](QStringList &sections) {
        if (sections.size() < 5 || !sections.at(4).isEmpty())
            return false;
        const QString secret = fetch(entryKey(sections));
        if (secret.isEmpty())
            return false;
        sections[4] = secret;
        return true;
    });
}

QString maskSecrets(const QString &history)
{
    return eachEntry(history, [](QStringList &sections) {
        if (sections.size() < 5 || sections.at(4).isEmpty())
            return false;
        sections[4] = QStringLiteral("***");
        return true;
    });
}

} // namespace ProxyPassword
