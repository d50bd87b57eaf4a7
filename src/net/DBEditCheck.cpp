// Study file information, the server's configuration files, lookup tables,
// broadcast texts and the compile and syntax check of the production edit
// checks.

#include "net/DB.h"
#include "net/DBRequestParts.h"

// Sends the name and at most one check flag; with both bools false the name goes alone.
quint16 DB::getStudyFileInfo(QObject *receiver, const QString &name, bool checkRead, bool checkWrite)
{
    RequestPath p("serverfileinfo");
    p.text("name", name);
    // The combined case has to be tested first. Behind the checkWrite branch it would never be
    // reached, and a call with both bools true would lose its read check.
    if (checkRead && checkWrite)
        p.flag("checkreadwrite");
    else if (checkWrite)
        p.flag("checkwrite");
    else if (checkRead)
        p.flag("checkread");
    return enqueue(receiver, p);
}

quint16 DB::getConfigFile(QObject *receiver, const QString &name)
{
    return enqueue(receiver, RequestPath("getconfig").text("name", name));
}

quint16 DB::getLUT(QObject *receiver, const QString &name, bool compress, const QString &key)
{
    // "&key=" goes also when the key is empty.
    return enqueue(receiver, RequestPath("getlut").text("name", name).text("key", key).flag("compress", compress));
}

quint16 DB::getBroadcast(QObject *receiver, const QString &type)
{
    return enqueue(receiver, RequestPath("getbroadcast").text("type", type));
}

// With compress set the receiver has to read the reply through uncompressedBody(). "supressundef"
// is the word the server is sent, in the same spelling as in checkEditChecksSyntax(), so the two
// change together or not at all.
quint16 DB::compileEditChecks(QObject *receiver, bool compress, bool suppressUndefined)
{
    return enqueue(receiver,
        RequestPath("run")
            .text("type", QStringLiteral("eccompile"))
            .text("name", QStringLiteral("production"))
            .flag("supressundef", suppressUndefined)
            .flag("compress", compress));
}

quint16 DB::putConfigFile(QObject *receiver, const QString &name, const QByteArray &contents)
{
    return enqueue(receiver, RequestPath("putconfig").text("name", name), contents);
}

// The "compressed" flag describes the body, not the reply, and must stay paired with
// dbrequest::compressed().
quint16 DB::checkEditChecksSyntax(
    QObject *receiver, bool suppressUndefined, const QString &fileName, const QByteArray &source)
{
    return enqueue(receiver,
        RequestPath("checksyntax")
            .flag("compressed")
            .text("name", QStringLiteral("production"))
            .text("file", fileName)
            .flag("supressundef", suppressUndefined),
        dbrequest::compressed(source));
}

// The text is compressed on its way up, while getBroadcast() asks for no compression on the way
// back.
quint16 DB::putBroadcast(QObject *receiver, const QString &type, const QByteArray &text)
{
    return enqueue(
        receiver, RequestPath("putbroadcast").text("type", type).flag("compressed"), dbrequest::compressed(text));
}
