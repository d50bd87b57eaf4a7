#include "net/RequestPath.h"

#include <QStringList>

namespace {

// Whether masked() might read a name otherwise than as one plain key: a
// character it splits at, or one outside ASCII, whose case it folds its own
// way.
bool oddName(QByteArrayView name)
{
    for (const char c : name)
        if (c == '&' || c == '=' || c == '?' || static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

RequestPath::RequestPath(const char *command)
    : built(QByteArray("/DEdid?cmd=") + command)
    , secret(oddName(command))
{ }

void RequestPath::addKey(const char *key)
{
    built += '&';
    built += key;
    built += '=';
    if (secret)
        return;
    // masked() hides the value of every key but "cmd" that holds "pass" in
    // any case.
    const QByteArrayView name(key);
    if (oddName(name)) {
        secret = true;
        return;
    }
    for (qsizetype i = 0; i + 4 <= name.size(); ++i) {
        if ((name[i] | 0x20) == 'p' && (name[i + 1] | 0x20) == 'a' && (name[i + 2] | 0x20) == 's'
            && (name[i + 3] | 0x20) == 's') {
            secret = true;
            return;
        }
    }
}

RequestPath &RequestPath::num(const char *key, quint64 value)
{
    addKey(key);
    built += QByteArray::number(value);
    return *this;
}

RequestPath &RequestPath::snum(const char *key, qint64 value)
{
    addKey(key);
    built += QByteArray::number(value);
    return *this;
}

RequestPath &RequestPath::text(const char *key, const QString &value)
{
    addKey(key);
    built += percentEncode(value);
    return *this;
}

RequestPath &RequestPath::flag(const char *key, bool on)
{
    if (on) {
        built += '&';
        built += key;
        secret = secret || oddName(key);
    }
    return *this;
}

QByteArray RequestPath::percentEncode(const QString &text)
{
    // Qt's encoder keeps exactly the unreserved set and writes upper-case
    // hexadecimal digits.
    return text.toUtf8().toPercentEncoding();
}

QString RequestPath::masked(const QString &path)
{
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query < 0)
        return path;
    QStringList parts = path.mid(query + 1).split(QLatin1Char('&'));
    bool changed = false;
    for (QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq);
        if (key != QLatin1String("cmd") && key.contains(QLatin1String("pass"), Qt::CaseInsensitive)) {
            part = key + QLatin1String("=***");
            changed = true;
        }
    }
    if (!changed)
        return path;
    return path.left(query + 1) + parts.join(QLatin1Char('&'));
}
