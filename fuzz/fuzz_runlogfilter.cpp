// The stand-in server's filter of batch run logs, which gives a holder of
// the batch right what it writes of a log from its reading: the records it
// may read, without what it may not see. Here a page is readable when its
// patient id is even, at a level the reader sees when its patient id is no
// multiple of three (else the stored page is at level 4), a field is
// blinded when its name has an odd length (one the log does not name is
// blinded), and an internal query is never shown, nor a query or reason of
// a blinded field. Whatever the log: a log
// refused to one reader is refused to every reader; what is written is
// well-formed, holds only the runner's elements and only what the reader
// may read, counts in its summary only what its records show, and reading
// it again finds nothing more to leave out.

#include "FuzzCheck.h"

#include "RunLogFilter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

const int rowOfTheReader = 0;
const PermRow *const row = reinterpret_cast<const PermRow *>(&rowOfTheReader);

bool readable(const RunLogKeys &k)
{
    return k.pid % 2 == 0;
}

bool levelSeen(const RunLogKeys &k)
{
    return k.pid % 3 != 0;
}

bool oddName(const QString &field)
{
    return field.isEmpty() || field.size() % 2 == 1;
}

RunLogJudge restricted()
{
    RunLogJudge j;
    j.reader = [](const RunLogKeys &k) { return readable(k) ? row : nullptr; };
    j.storedLevel = [](const RunLogKeys &k) { return levelSeen(k) ? 1 : 4; };
    j.seesLevel = [](const PermRow *, int level) { return level < 4; };
    j.blinded = [](const RunLogKeys &, const PermRow *, const QString &field) { return oddName(field); };
    j.blindedAt = [](const RunLogKeys &, const PermRow *, int, const QString &name) { return oddName(name); };
    j.listsQuery = [](const RunLogKeys &, const PermRow *, int usage, int, const QString *field) {
        return usage != 2 && (!field || !oddName(*field));
    };
    return j;
}

RunLogJudge everything()
{
    RunLogJudge j;
    j.reader = [](const RunLogKeys &) { return row; };
    j.storedLevel = [](const RunLogKeys &) { return -1; };
    j.seesLevel = [](const PermRow *, int) { return true; };
    j.blinded = [](const RunLogKeys &, const PermRow *, const QString &) { return false; };
    j.blindedAt = [](const RunLogKeys &, const PermRow *, int, const QString &) { return false; };
    j.listsQuery = [](const RunLogKeys &, const PermRow *, int, int, const QString *) { return true; };
    j.readsEveryPage = true;
    return j;
}

// The field a message quoting a value names ("... to field N NAME", and
// "... to field N NAME has been altered to '...'" of a stored value), empty
// when it quotes none.
QString quotedName(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String("' to field "));
    if (at < 0)
        return QString();
    QString rest = text.mid(at + 11);
    const qsizetype altered = rest.indexOf(QLatin1String(" has been altered to '"));
    if (altered >= 0 && text.startsWith(QLatin1String("Storing value '")))
        rest.truncate(altered);
    return rest.section(QLatin1Char(' '), 1);
}

// Whether the log holds only the runner's elements and only what the reader
// may read: each record directly under the root, with one K of a readable
// page; of a page at a level the reader may not see, K alone; no value of a
// blinded field (the field its own D's V names, wherever the V stands in
// it); no missing-page query about a page the reader may not read or see;
// no internal query, and no query or reason of a blinded field (its own V);
// no message outside a record, and none that quotes a
// value (a quote mark in it) but of a field the reader sees.
bool holdsOnlyTheReadable(const QByteArray &log)
{
    static const QSet<QString> names
        = { "BATCHLOG", "HL", "HN", "DT", "TM", "YY", "MM", "DD", "HR", "MI", "SC", "TZ", "STUDY", "CWD", "SRC", "USER",
              "OUTLOG", "OUTDRF", "R", "K", "A", "V", "E", "D", "S", "Q", "EQ", "MQ", "MX", "M", "O", "N", "T", "QR",
              "NT", "QRPLY", "SUMMARY", "NSEC", "NSM", "NR", "ND", "NQ", "NEQ", "NMQ", "NMX", "NM", "NODRF" };
    // Each record's keys first, wherever they stand in it.
    QList<QList<quint64>> keysOfRecords;
    {
        QXmlStreamReader xr(log);
        int depth = 0;
        while (!xr.atEnd()) {
            const auto token = xr.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 2 && xr.name() == QLatin1String("R"))
                    keysOfRecords.append(QList<quint64>());
                else if (depth == 3 && xr.name() == QLatin1String("K") && !keysOfRecords.isEmpty())
                    keysOfRecords.last().append(xr.attributes().value(QLatin1String("i")).toULongLong());
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (xr.hasError())
            return false;
    }
    QXmlStreamReader xr(log);
    QStringList open;
    qsizetype record = -1;
    bool keysOnly = false;
    QString field;
    bool valued = false;
    QString message;
    while (!xr.atEnd()) {
        const auto token = xr.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xr.name().toString();
            const QString parent = open.isEmpty() ? QString() : open.constLast();
            const auto a = xr.attributes();
            if (!names.contains(name) || (name == QLatin1String("R") && open.size() != 1))
                return false;
            if (name == QLatin1String("R")) {
                const QList<quint64> &keys = keysOfRecords.at(++record);
                if (keys.size() != 1 || !readable({ keys.first() }))
                    return false;
                keysOnly = !levelSeen({ keys.first() });
            }
            if (parent == QLatin1String("R") && keysOnly && name != QLatin1String("K"))
                return false;
            if (name == QLatin1String("K") && parent != QLatin1String("R")) {
                const RunLogKeys k { a.value(QLatin1String("i")).toULongLong() };
                if (!readable(k) || !levelSeen(k))
                    return false;
            }
            if (name == QLatin1String("M")) {
                if (!open.contains(QLatin1String("R")))
                    return false;
                message.clear();
            }
            if ((name == QLatin1String("Q") || name == QLatin1String("EQ") || name == QLatin1String("MQ"))
                && a.value(QLatin1String("u")) == QLatin1String("2"))
                return false;
            if (name == QLatin1String("D")) {
                field.clear();
                valued = false;
            }
            if (name == QLatin1String("V") && parent == QLatin1String("D"))
                field = a.value(QLatin1String("n")).toString();
            if (name == QLatin1String("V")
                && (parent == QLatin1String("Q") || parent == QLatin1String("EQ") || parent == QLatin1String("S"))
                && oddName(a.value(QLatin1String("n")).toString()))
                return false;
            open.append(name);
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = open.takeLast();
            if (name == QLatin1String("D") && valued && oddName(field))
                return false;
            if (name == QLatin1String("M") && message.contains(QLatin1Char('\'')) && oddName(quotedName(message)))
                return false;
        } else if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            const QString &in = open.constLast();
            if ((in == QLatin1String("O") || in == QLatin1String("N")) && !xr.isWhitespace())
                valued = true;
            if (in == QLatin1String("M"))
                message += xr.text();
        }
    }
    return !xr.hasError();
}

// Whether the summary of the log counts what its records show: each count
// of the entries of its checks (D by outcome 1, 0, 2; Q, EQ, MQ, MX by done
// or not) and of their messages (with a severity: NSM), and no count of
// the records selected (NR) nor of the keys kept (NODRF).
bool countsWhatItShows(const QByteArray &log)
{
    QXmlStreamReader xr(log);
    QStringList open;
    QHash<QString, qint64> shown;
    QHash<QString, QXmlStreamAttributes> summary;
    static const QHash<QString, QString> kinds
        = { { "D", "ND" }, { "Q", "NQ" }, { "EQ", "NEQ" }, { "MQ", "NMQ" }, { "MX", "NMX" } };
    while (!xr.atEnd()) {
        const auto token = xr.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xr.name().toString();
        const auto a = xr.attributes();
        const QString parent = open.isEmpty() ? QString() : open.constLast();
        open.append(name);
        if (parent == QLatin1String("SUMMARY")) {
            summary.insert(name, a);
        } else if (parent == QLatin1String("E") && kinds.contains(name) && a.hasAttribute(QLatin1String("c"))) {
            const qint64 c = a.value(QLatin1String("c")).toLongLong();
            const QString count = name == QLatin1String("D") ? (c == 1 ? "ok"
                                          : c == 0                     ? "notok"
                                          : c == 2                     ? "trunc"
                                                                       : "")
                : c == 0                                     ? "notok"
                                                             : "ok";
            if (!a.value(QLatin1String("c")).startsWith(QLatin1Char('-')))
                ++shown[kinds.value(name) + QLatin1Char('.') + count];
        } else if (parent == QLatin1String("E") && name == QLatin1String("M")) {
            ++shown[a.hasAttribute(QLatin1String("sv")) ? QStringLiteral("NSM.ok") : QStringLiteral("NM.ok")];
        }
    }
    for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
        for (const QXmlStreamAttribute &a : it.value()) {
            const QString count = it.key() + QLatin1Char('.') + a.name().toString();
            if (it.key() == QLatin1String("NR") || it.key() == QLatin1String("NODRF"))
                return false;
            if (a.name() != QLatin1String("apply") && a.value().toLongLong() != shown.value(count))
                return false;
        }
    }
    return !xr.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray log(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray whole;
    const RunLogReading everyRight = filterRunLog(log, everything(), whole);
    QByteArray out;
    const RunLogReading reading = filterRunLog(log, restricted(), out);
    ostfuzz::check((everyRight == RunLogReading::Refused) == (reading == RunLogReading::Refused));
    if (reading == RunLogReading::Refused)
        return 0;
    const QByteArray &shown = reading == RunLogReading::AsStored ? log : out;
    ostfuzz::check(holdsOnlyTheReadable(shown));
    ostfuzz::check(countsWhatItShows(shown));
    QByteArray again;
    ostfuzz::check(filterRunLog(shown, restricted(), again) == RunLogReading::AsStored);
    if (everyRight != RunLogReading::AsStored) {
        QByteArray wholeAgain;
        ostfuzz::check(filterRunLog(whole, everything(), wholeAgain) == RunLogReading::AsStored);
    }
    return 0;
}
