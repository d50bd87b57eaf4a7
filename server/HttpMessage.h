#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

class QFile;
class QObject;

// The most a request body may hold, as sent and once inflated: signed in,
// and before sign-in (or while the password must be changed), when no
// command carries a body of any size.
constexpr qint64 maxRequestBody = 256 * 1024 * 1024;
constexpr qint64 maxRequestBodyUnsigned = 4 * 1024;

// One request as our HTTP/1.1 reader hands it on: the path split at "?",
// its parameters percent-decoded (an empty parameter, "&&", is dropped),
// and the body as it came.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray path;
    QList<QPair<QString, QString>> params;
    QByteArray body;
    // The length the header gives the body: what a refusal made before the
    // body is read measures.
    qint64 contentLength = 0;
    bool close = false;

    // False when a decoded name or value holds CR, LF or NUL: such a
    // request could be read as another and is refused whole.
    bool parseTarget();
    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // The parameter as a plain decimal number: digits only, no blank, sign
    // or other character; false when absent, malformed or too large.
    bool number(const QString &key, quint64 &out) const;
    // The text as such a number, at most most.
    static bool isPlainNumber(
        const QString &text, quint64 *out = nullptr, quint64 most = std::numeric_limits<quint64>::max());
    // The target as the request log shows it: password values as "***".
    QByteArray loggedTarget() const;
    // A parameter or field name that may carry a password ("password",
    // "newpassword", "passwd", "pwd" ...), in any letter case.
    static bool isSecretName(const QString &name);
    // The text with the value of every password-like field masked as "***":
    // "name=value" (to the next "&" or line end), "name: value" and
    // "<name>value</name>".
    static QByteArray maskedText(const QByteArray &text);

    enum class Inflated { Whole, Unreadable, TooLarge };
    // Inflates a body in qCompress form (a four-byte length, then a zlib
    // stream) into out, holding never more than limit bytes: a body whose
    // length or content passes the limit is TooLarge at that point.
    static Inflated inflate(const QByteArray &compressed, qsizetype limit, QByteArray &out);
};

struct HttpReply;

// Work a reply waits for that may take long (a search through every record):
// it is done a slice at a time, the other connections served between the
// slices, so that no request holds the rest of the server.
class ReplyWork
{
public:
    virtual ~ReplyWork() = default;
    // Does the next slice; true once the reply is whole.
    virtual bool step(HttpReply &reply) = 0;
    // Work that waits for something (its job off the server's thread, its
    // turn) calls resume (on the server's thread, while context lives) once
    // its next step may go on, and answers true: the connection waits for
    // that instead of stepping again at once.
    virtual bool resumes(QObject *context, std::function<void()> resume)
    {
        Q_UNUSED(context);
        Q_UNUSED(resume);
        return false;
    }
    // The bytes of body the work holds so far, or will hold once its next
    // step is done: what its login's share of replies counts of it.
    virtual qint64 bodySoFar() const { return 0; }
    // The work waits where it stands until its login's replies drain: it
    // gives back what it holds of its turn among the login's work.
    virtual void pauses() { }
    // The next step ends once the body holds this much, whatever time it
    // has left (0: by time alone): a body that grows past the size below
    // which it never waits is asked about there, not a slice later.
    void endStepAt(qint64 bytes) { stepBodyBound = bytes; }

protected:
    qint64 stepBodyBound = 0;
};

struct HttpReply
{
    int status = 200;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;
    // Work still to do before the reply goes out, and whether its body is
    // then to be compressed (the request asked "compress").
    std::shared_ptr<ReplyWork> work;
    bool compressWhenDone = false;
    // A body sent from a stored file as the client takes it, a piece at a
    // time, never read whole: the file as it stood when the reply was made
    // (it stays open, so a file put in its place meanwhile is not seen), and
    // its length then.
    std::shared_ptr<QFile> file;
    qint64 fileLength = 0;
    // Files up to this size are read at once.
    static constexpr qint64 readAtOnce = 256 * 1024;

    qint64 bodyLength() const { return file ? fileLength : body.size(); }
    // The stored file as the body: false when it cannot be opened.
    bool setFileBody(const QString &path);
    // The stored file as a reply that goes as stored; 404 with the reason
    // missing when it cannot be opened.
    static HttpReply stored(const QByteArray &kind, const QString &path, const QByteArray &missing);

    static HttpReply make(const QByteArray &kind, int status = 200, const QByteArray &reason = QByteArray(),
        const QByteArray &body = QByteArray());
    // The status line and headers alone, the blank line that ends them
    // included: the body goes after them as it is.
    QByteArray header(bool keepAlive) const;
};
