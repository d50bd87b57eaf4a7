#pragma once

#include <QByteArray>
#include <QString>

// Builds a server request path: "/DEdid?cmd=" and the command name, then the
// parameters in the order added. Numbers go in decimal; every text value is
// percent-encoded (UTF-8 bytes, all but letters, digits and "-._~" as "%XX"),
// so a value never adds a parameter or changes the path.
class RequestPath
{
public:
    explicit RequestPath(const char *command);

    // "&key=" and the number in decimal.
    RequestPath &num(const char *key, quint64 value);
    RequestPath &num(const char *key, unsigned int value) { return num(key, quint64(value)); }
    RequestPath &snum(const char *key, qint64 value);
    // "&key=" and the percent-encoded text.
    RequestPath &text(const char *key, const QString &value);
    // "&key" when on.
    RequestPath &flag(const char *key, bool on = true);

    QString path() const { return QString::fromLatin1(built); }
    operator QString() const { return path(); }

    static QByteArray percentEncode(const QString &text);

    // The path with the values of password parameters written as "***", for
    // logs, dumps and anything shown.
    static QString masked(const QString &path);
    // Whether masked() could change the path: a parameter whose key names a
    // password, or a command or key masked() would not split as added.
    bool mayHoldSecret() const { return secret; }

private:
    void addKey(const char *key);

    QByteArray built;
    bool secret = false;
};
