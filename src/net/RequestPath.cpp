#include "net/RequestPath.h"

#include <QStringList>

RequestPath::RequestPath(const char *command)
    : built(QByteArray("/DEdid?cmd=") + command)
{ }

RequestPath &RequestPath::num(const char *key, quint64 value)
{
    built += '&';
    built += key;
    built += '=';
    built += QByteArray::number(value);
    return *this;
}

RequestPath &RequestPath::snum(const char *key, qint64 value)
{
    built += '&';
    built += key;
    built += '=';
    built += QByteArray::number(value);
    return *this;
}

RequestPath &RequestPath::text(const char *key, const QString &value)
{
    built += '&';
    built += key;
    built += '=';
    built += percentEncode(value);
    return *this;
}

RequestPath &RequestPath::flag(const char *key, bool on)
{
    if (on) {
        built += '&';
        built += key;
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
