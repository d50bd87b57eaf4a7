#pragma once

// A streaming JSON writer for the setup document: the same text a JSON
// library writes in its compact form or with an indentation of 2, written
// straight from the model without building a document tree first (a large
// setup is tens of thousands of objects).

#include <QByteArray>
#include <QString>
#include <QVector>

namespace setupjson {

class JsonWriter
{
public:
    explicit JsonWriter(bool indent);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // A key of the open object; its value follows.
    void key(const char *name);

    void value(const QString &text);
    void value(const char *text);
    void value(long long number);
    void value(bool flag) = delete;
    void boolean(bool flag);

    void string(const char *name, const QString &text)
    {
        key(name);
        value(text);
    }
    void string(const char *name, const char *text)
    {
        key(name);
        value(text);
    }
    void number(const char *name, long long n)
    {
        key(name);
        value(n);
    }
    void flag(const char *name, bool on)
    {
        key(name);
        boolean(on);
    }

    const QByteArray &text() const { return out; }
    QByteArray &text() { return out; }

private:
    void beforeValue();
    void newline();
    void escaped(const char *utf8, qsizetype length);

    struct Level
    {
        bool object;
        int count;
    };
    QByteArray out;
    QVector<Level> levels;
    bool indent;
    bool afterKey = false;
};

} // namespace setupjson
