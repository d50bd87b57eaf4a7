#pragma once

#include <QString>

#include <functional>
#include <memory>

// Where a secret is kept: the system keychain, or a test's own store.
class SecretBackend
{
public:
    enum Result { Ok, NotFound, Unavailable };
    virtual ~SecretBackend() = default;
    virtual Result write(const QString &key, const QString &secret) = 0;
    virtual Result read(const QString &key, QString &secret) = 0;
    virtual Result remove(const QString &key) = 0;
};

// Proxy passwords live in the system keychain, never in the preference
// database. When no keychain answers they are kept for this session only,
// and the user is told so once.
namespace ProxyPassword {

// Null restores the system keychain.
void setBackend(std::unique_ptr<SecretBackend> backend);
// Receives the one notice that passwords are kept for the session only;
// a notice given before a handler was set is handed to it at once.
void setNoticeHandler(std::function<void(const QString &)> handler);
QString sessionOnlyNotice();

// True when the secret went to the keychain, false when it is kept for the
// session only.
bool store(const QString &key, const QString &secret);
QString fetch(const QString &key);
void forget(const QString &key);
bool isSessionOnly();

// A proxy history text with each entry's password field emptied (the
// passwords go to the keychain), and back.
QString stripSecrets(const QString &history);
QString fillSecrets(const QString &history);
// The same text with every password shown as "***", for printing.
QString maskSecrets(const QString &history);

} // namespace ProxyPassword
