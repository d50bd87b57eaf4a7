#include "RunLogFilter.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// What an element of a run log is, by the place it stands in.
enum class Role {
    Container, // holds elements only
    Text, // holds text only
    Empty, // holds nothing
    Record, // R: a record, whose K says whose it is
    Keys, // the record's K
    PageKeys, // the K of a missing-page query (MQ), holding its texts
    PageMark, // the K of a deleted missing-page query (MX)
    Stored, // D: a value a check stored
    FieldName, // the V of an entry, naming its field
    Value, // the old or new value (O, N) of a D
    InValue, // an element within a value: part of it
};

bool holdsElements(Role r)
{
    return r == Role::Container || r == Role::Record || r == Role::PageKeys || r == Role::Stored || r == Role::Value
        || r == Role::InValue;
}

bool holdsText(Role r)
{
    return r == Role::Text || r == Role::Value || r == Role::InValue;
}

// The places the batch runner writes elements in, as "parent/element" (the
// root as "/BATCHLOG"), and what each element is there. A field's V in a
// record holds checks, an entry's V none; the same holds for the K of a
// record, of an MQ and of an MX.
const QHash<QString, Role> &places()
{
    static const QHash<QString, Role> table = [] {
        QHash<QString, Role> t;
        const auto add = [&t](const char *parent, std::initializer_list<const char *> names, Role role) {
            for (const char *name : names)
                t.insert(QLatin1String(parent) + QLatin1Char('/') + QLatin1String(name), role);
        };
        add("", { "BATCHLOG" }, Role::Container);
        add("BATCHLOG", { "HL", "SUMMARY" }, Role::Container);
        add("BATCHLOG", { "STUDY", "CWD", "SRC", "USER", "OUTLOG", "OUTDRF", "M" }, Role::Text);
        add("BATCHLOG", { "R" }, Role::Record);
        add("HL", { "HN" }, Role::Container);
        add("HN", { "DT", "TM" }, Role::Container);
        add("DT", { "YY", "MM", "DD" }, Role::Text);
        add("TM", { "HR", "MI", "SC", "TZ" }, Role::Text);
        add("R", { "K" }, Role::Keys);
        add("R", { "A" }, Role::Empty);
        add("R", { "V" }, Role::Container);
        add("R", { "M" }, Role::Text);
        add("V", { "E" }, Role::Container);
        add("V", { "M" }, Role::Text);
        add("E", { "D" }, Role::Stored);
        add("E", { "S", "Q", "EQ", "MQ", "MX" }, Role::Container);
        add("E", { "M" }, Role::Text);
        add("D", { "V" }, Role::FieldName);
        add("D", { "O", "N" }, Role::Value);
        add("S", { "V" }, Role::FieldName);
        add("S", { "T" }, Role::Text);
        add("Q", { "V" }, Role::FieldName);
        add("Q", { "QR", "NT" }, Role::Text);
        add("EQ", { "V" }, Role::FieldName);
        add("EQ", { "QR", "NT", "QRPLY" }, Role::Text);
        add("MQ", { "K" }, Role::PageKeys);
        add("K", { "QR", "NT" }, Role::Text);
        add("MX", { "K" }, Role::PageMark);
        add("SUMMARY", { "NSEC" }, Role::Text);
        add("SUMMARY", { "NSM", "NR", "ND", "NQ", "NEQ", "NMQ", "NMX", "NM", "NODRF" }, Role::Empty);
        return t;
    }();
    return table;
}

struct Node
{
    Role role = Role::Container;
    QString name;
    int parent = -1;
    // The record it stands in and the value it is part of (-1: none).
    int record = -1;
    int value = -1;
    // Its text from its start tag (a record's "Begin record" comment) to
    // the end of its end tag, and its content between the tags.
    qint64 start = 0;
    qint64 end = 0;
    qint64 contentStart = 0;
    qint64 contentEnd = 0;
    RunLogKeys keys; // of a K
    QString field; // of an entry's V
    bool holdsElements = false; // of a value
};

RunLogKeys keysOf(const QXmlStreamAttributes &a)
{
    RunLogKeys keys;
    bool pidOk = false, visitOk = false, plateOk = false;
    keys.pid = a.value(QLatin1String("i")).toULongLong(&pidOk);
    keys.visit = a.value(QLatin1String("v")).toUInt(&visitOk);
    keys.plate = a.value(QLatin1String("p")).toUInt(&plateOk);
    keys.known = pidOk && visitOk && plateOk;
    return keys;
}

// The log's elements in document order, each placed where the runner
// writes it; false when one stands where it writes none, or the log cannot
// be read as it stands (not well-formed, entities declared, attributes a
// declaration adds, names in a namespace).
bool readTree(const QString &text, QList<Node> &nodes)
{
    QXmlStreamReader xr(text);
    QList<int> open;
    qint64 commentStart = -1;
    while (!xr.atEnd()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        // The reader's offset after a tag or comment is the place after its
        // last character (after text it has read on to the next "<"): a
        // tag begins at the last "<" before it, a comment at its "<!--".
        const qint64 tokenEnd = xr.characterOffset();
        const qint64 tokenStart = token == QXmlStreamReader::Comment
            ? text.lastIndexOf(QLatin1String("<!--"), tokenEnd - 1)
            : text.lastIndexOf(QLatin1Char('<'), tokenEnd - 1);
        switch (token) {
        case QXmlStreamReader::DTD:
            if (!xr.entityDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::Comment:
            if (open.size() == 1 && xr.text().startsWith(QLatin1String("Begin record")))
                commentStart = tokenStart;
            break;
        case QXmlStreamReader::StartElement: {
            if (!xr.namespaceUri().isEmpty())
                return false;
            const QXmlStreamAttributes attributes = xr.attributes();
            for (const QXmlStreamAttribute &a : attributes)
                if (a.isDefault())
                    return false;
            Node n;
            n.name = xr.qualifiedName().toString();
            n.parent = open.isEmpty() ? -1 : open.constLast();
            const Node *parent = n.parent < 0 ? nullptr : &nodes.at(n.parent);
            if (parent && (parent->role == Role::Value || parent->role == Role::InValue)) {
                // What a value holds is its text; a record there is none the
                // readers would place.
                if (n.name == QLatin1String("R"))
                    return false;
                n.role = Role::InValue;
            } else {
                if (parent && !holdsElements(parent->role))
                    return false;
                const auto place = places().constFind((parent ? parent->name : QString()) + QLatin1Char('/') + n.name);
                if (place == places().constEnd())
                    return false;
                n.role = *place;
            }
            n.record = n.role == Role::Record ? int(nodes.size()) : parent ? parent->record : -1;
            n.value = n.role == Role::Value ? int(nodes.size()) : parent ? parent->value : -1;
            if (n.role == Role::InValue)
                nodes[n.value].holdsElements = true;
            n.start = n.role == Role::Record && commentStart >= 0 ? commentStart : tokenStart;
            n.contentStart = tokenEnd;
            if (n.role == Role::Keys || n.role == Role::PageKeys || n.role == Role::PageMark)
                n.keys = keysOf(attributes);
            if (n.role == Role::FieldName)
                n.field = attributes.value(QLatin1String("n")).toString();
            open.append(int(nodes.size()));
            nodes.append(n);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (open.isEmpty())
                return false;
            Node &n = nodes[open.takeLast()];
            n.end = tokenEnd;
            // An element without content (<N/>) ends where it begins.
            n.contentEnd = std::max(n.contentStart, tokenStart);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!xr.isWhitespace() && (open.isEmpty() || !holdsText(nodes.at(open.constLast()).role)))
                return false;
            break;
        default:
            break;
        }
        if (token != QXmlStreamReader::Comment && !(token == QXmlStreamReader::Characters && xr.isWhitespace()))
            commentStart = -1;
    }
    return !xr.hasError();
}

} // namespace

bool filterRunLog(const QByteArray &log, const std::function<bool(const RunLogKeys &, const PermRow **)> &readable,
    const std::function<bool(const RunLogKeys &, const PermRow *, const QString &field)> &blinded, QByteArray &out)
{
    // The log is read as text so that the reader's offsets are places in
    // it: what is left out or blanked is cut from the text as written.
    const QString text = QString::fromUtf8(log);
    QList<Node> nodes;
    if (!readTree(text, nodes))
        return false;

    // Whose each record is, from its K wherever it stands among the
    // record's elements: a record without one is nobody's the log could
    // name, one with two nobody's to read.
    QHash<int, int> keysOfRecord;
    QHash<int, int> fieldsOfEntry;
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes.at(i);
        if (n.role == Role::Keys)
            keysOfRecord[n.parent] = keysOfRecord.contains(n.parent) ? -1 : i;
        else if (n.role == Role::FieldName && nodes.at(n.parent).role == Role::Stored)
            fieldsOfEntry[n.parent] = fieldsOfEntry.contains(n.parent) ? -1 : i;
    }
    struct Reading
    {
        bool shown = false;
        const PermRow *reader = nullptr;
    };
    QHash<int, Reading> records;
    QList<QPair<qint64, qint64>> cuts;
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes.at(i);
        if (n.role != Role::Record)
            continue;
        const int k = keysOfRecord.value(i, -2);
        if (k == -2)
            return false;
        Reading r;
        r.shown = k >= 0 && readable(nodes.at(k).keys, &r.reader);
        records.insert(i, r);
        if (!r.shown)
            cuts.append({ n.start, n.end });
    }
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes.at(i);
        if (n.record < 0 || !records.value(n.record).shown)
            continue;
        const Reading r = records.value(n.record);
        const RunLogKeys &keys = nodes.at(keysOfRecord.value(n.record)).keys;
        if (n.role == Role::PageKeys || n.role == Role::PageMark) {
            // A missing-page query about a page the reader may not read
            // goes with its keys and texts.
            const PermRow *pageReader = nullptr;
            if (!readable(n.keys, &pageReader))
                cuts.append({ nodes.at(n.parent).start, nodes.at(n.parent).end });
        } else if (n.role == Role::Stored) {
            // A stored value's field is the one its own V names.
            if (fieldsOfEntry.value(i, -1) < 0)
                return false;
        } else if (n.role == Role::Value && n.contentEnd > n.contentStart) {
            // A value that holds elements is no value of the field its D
            // names: it is judged as one of a field the log does not name.
            const int f = fieldsOfEntry.value(n.parent, -1);
            if (f < 0)
                return false;
            if (blinded(keys, r.reader, n.holdsElements ? QString() : nodes.at(f).field))
                cuts.append({ n.contentStart, n.contentEnd });
        }
    }
    if (cuts.isEmpty()) {
        out = log;
        return true;
    }
    // A value or query cut lies within its record, and a record cut stands
    // alone: the cuts go from the last, each one apart from the others.
    std::sort(cuts.begin(), cuts.end());
    QList<QPair<qint64, qint64>> apart;
    qint64 covered = -1;
    for (const auto &c : std::as_const(cuts)) {
        if (c.first < covered)
            continue;
        apart.append(c);
        covered = c.second;
    }
    QString kept = text;
    for (auto it = apart.crbegin(); it != apart.crend(); ++it)
        kept.remove(it->first, it->second - it->first);
    out = kept.toUtf8();
    return true;
}
