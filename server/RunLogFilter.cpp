#include "RunLogFilter.h"

#include "XmlBounds.h"

#include <QList>
#include <QXmlStreamReader>

#include <array>
#include <charconv>
#include <initializer_list>
#include <iterator>

namespace {

template <std::size_t N> constexpr QLatin1String latin(const char (&text)[N])
{
    return QLatin1String(text, qsizetype(N - 1));
}

// The elements of a run log, as the batch runner names them.
enum class Tag : quint8 {
    Unknown,
    BATCHLOG,
    HL,
    HN,
    DT,
    TM,
    YY,
    MM,
    DD,
    HR,
    MI,
    SC,
    TZ,
    STUDY,
    CWD,
    SRC,
    USER,
    OUTLOG,
    OUTDRF,
    R,
    K,
    A,
    V,
    E,
    D,
    S,
    Q,
    EQ,
    MQ,
    MX,
    M,
    O,
    N,
    T,
    QR,
    NT,
    QRPLY,
    SUMMARY,
    NSEC,
    NSM,
    NR,
    ND,
    NQ,
    NEQ,
    NMQ,
    NMX,
    NM,
    NODRF
};

constexpr QLatin1String tagNames[] = { latin(""), latin("BATCHLOG"), latin("HL"), latin("HN"), latin("DT"), latin("TM"),
    latin("YY"), latin("MM"), latin("DD"), latin("HR"), latin("MI"), latin("SC"), latin("TZ"), latin("STUDY"),
    latin("CWD"), latin("SRC"), latin("USER"), latin("OUTLOG"), latin("OUTDRF"), latin("R"), latin("K"), latin("A"),
    latin("V"), latin("E"), latin("D"), latin("S"), latin("Q"), latin("EQ"), latin("MQ"), latin("MX"), latin("M"),
    latin("O"), latin("N"), latin("T"), latin("QR"), latin("NT"), latin("QRPLY"), latin("SUMMARY"), latin("NSEC"),
    latin("NSM"), latin("NR"), latin("ND"), latin("NQ"), latin("NEQ"), latin("NMQ"), latin("NMX"), latin("NM"),
    latin("NODRF") };
static_assert(std::size(tagNames) == std::size_t(Tag::NODRF) + 1);

QLatin1String nameOf(Tag tag)
{
    return tagNames[int(tag)];
}

// The element the reader stands on; a name in a namespace is none the
// runner writes.
Tag tagHere(const QXmlStreamReader &xr)
{
    if (!xr.namespaceUri().isEmpty())
        return Tag::Unknown;
    const QStringView name = xr.name();
    for (std::size_t i = 1; i < std::size(tagNames); ++i)
        if (name == tagNames[i])
            return Tag(i);
    return Tag::Unknown;
}

// The attributes an element carries, in the order the runner writes them.
struct AttributeRule
{
    QLatin1String name;
    bool number;
    bool required;
};
using AttributeRules = std::initializer_list<AttributeRule>;

constexpr AttributeRule text(const QLatin1String &name)
{
    return { name, false, false };
}
constexpr AttributeRule count(const QLatin1String &name)
{
    return { name, true, false };
}
constexpr AttributeRule need(const QLatin1String &name)
{
    return { name, true, true };
}

const AttributeRules noAttributes = {};
const AttributeRules rootAttributes = { text(latin("version")), text(latin("n")) };
const AttributeRules runAttributes = { need(latin("fd")), count(latin("cur")) };
const AttributeRules stateAttributes = { need(latin("s")), need(latin("l")), text(latin("im")) };
const AttributeRules nameAttributes = { text(latin("n")) };
const AttributeRules checkAttributes = { text(latin("w")), text(latin("n")) };
const AttributeRules entryAttributes = { need(latin("fr")), need(latin("c")) };
const AttributeRules queryAttributes = { need(latin("fr")), need(latin("pr")), need(latin("u")), need(latin("f")),
    count(latin("st")), need(latin("c")), text(latin("prlbl")) };
const AttributeRules deletionAttributes = { need(latin("fr")), count(latin("c")) };
const AttributeRules messageAttributes = { count(latin("fr")), text(latin("sv")), text(latin("t")) };
const AttributeRules okAttributes = { count(latin("ok")) };
const AttributeRules fourCounts
    = { count(latin("apply")), count(latin("ok")), count(latin("notok")), count(latin("trunc")) };
const AttributeRules threeCounts = { count(latin("apply")), count(latin("ok")), count(latin("notok")) };
const AttributeRules twoCounts = { count(latin("apply")), count(latin("ok")) };

const AttributeRules &rulesOf(Tag tag)
{
    switch (tag) {
    case Tag::D:
    case Tag::S:
        return entryAttributes;
    case Tag::Q:
    case Tag::EQ:
    case Tag::MQ:
        return queryAttributes;
    case Tag::MX:
        return deletionAttributes;
    case Tag::NSM:
    case Tag::NR:
        return okAttributes;
    case Tag::ND:
        return fourCounts;
    case Tag::NQ:
    case Tag::NEQ:
    case Tag::NMQ:
    case Tag::NMX:
        return threeCounts;
    case Tag::NM:
    case Tag::NODRF:
        return twoCounts;
    default:
        return noAttributes;
    }
}

// An element's attributes as read: each one the runner writes there, a
// number as the number it holds.
struct Values
{
    struct Value
    {
        bool present = false;
        qint64 number = 0;
        QString text;
    };
    std::array<Value, 7> values;

    const Value &of(const AttributeRules &rules, QLatin1String name) const
    {
        static const Value none;
        int i = 0;
        for (const AttributeRule &r : rules) {
            if (r.name == name)
                return values[i];
            ++i;
        }
        return none;
    }
    int number(const AttributeRules &rules, QLatin1String name, int absent) const
    {
        const Value &v = of(rules, name);
        return v.present ? int(v.number) : absent;
    }
};

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The keys a K gives (i, v, p), all three numbers.
bool keysOf(const QXmlStreamAttributes &attributes, RunLogKeys &keys, bool *unknown = nullptr)
{
    bool pid = false, visit = false, plate = false;
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.name();
        if (a.isDefault() || !a.namespaceUri().isEmpty()) {
            if (unknown)
                *unknown = true;
        } else if (name == QLatin1Char('i')) {
            keys.pid = a.value().toULongLong(&pid);
        } else if (name == QLatin1Char('v')) {
            keys.visit = a.value().toUInt(&visit);
        } else if (name == QLatin1Char('p')) {
            keys.plate = a.value().toUInt(&plate);
        } else if (unknown) {
            *unknown = true;
        }
    }
    return pid && visit && plate;
}

// The level an A gives (l), of an A the reply writes (its s and l numbers);
// -1 when it gives none.
int levelOf(const QXmlStreamAttributes &attributes)
{
    bool status = false;
    qint64 level = -1;
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.isDefault() || !a.namespaceUri().isEmpty())
            continue;
        bool ok = false;
        const qint64 number = a.value().toLongLong(&ok);
        if (a.name() == QLatin1Char('s'))
            status = ok;
        else if (a.name() == QLatin1Char('l'))
            level = ok ? number : -1;
    }
    return status && level >= 0 && level <= 0x7FFFFFFF ? int(level) : -1;
}

// Whether the text matches the form, "#" standing for a decimal number;
// the numbers go to numbers, in their order.
bool matchesForm(QStringView text, QLatin1String form, QList<quint64> &numbers)
{
    numbers.clear();
    qsizetype t = 0;
    for (qsizetype f = 0; f < form.size(); ++f) {
        if (form.at(f) != QLatin1Char('#')) {
            if (t >= text.size() || text.at(t) != form.at(f))
                return false;
            ++t;
            continue;
        }
        const qsizetype from = t;
        while (t < text.size() && text.at(t) >= QLatin1Char('0') && text.at(t) <= QLatin1Char('9'))
            ++t;
        bool ok = false;
        numbers.append(text.mid(from, t - from).toULongLong(&ok));
        if (!ok)
            return false;
    }
    return t == text.size();
}

// The keys of a page a form's numbers give (patient, visit, plate); false
// when its visit or plate is larger than a page's.
bool keysFrom(const QList<quint64> &numbers, RunLogKeys &keys)
{
    if (numbers.size() != 3 || numbers.at(1) > 0xFFFFFFFFu || numbers.at(2) > 0xFFFFFFFFu)
        return false;
    keys = { numbers.at(0), unsigned(numbers.at(1)), unsigned(numbers.at(2)) };
    return true;
}

// The runner's messages that quote no value, "#" a number.
constexpr QLatin1String valueFreeForms[] = {
    latin("This record is locked by another user."),
    latin("This record does not exist or no permission."),
    latin("No permission to modify this record."),
    latin("Warning: batch process was terminated by user action starting from this record."),
    latin("No permission to add QC."),
    latin("No permission to delete QC"),
    latin("No permission to modify QC"),
    latin("No permission to modify reason."),
    latin("No permission to create reason."),
    latin("Field # does not exist on current page."),
    latin("vxtrigger: invalid trigger action #"),
    latin("Edit check vxmail() error:\nNo mail address specified."),
};

// Those that name another page of the record's patient by its keys.
constexpr QLatin1String pageForms[] = {
    latin("vxtrigger: No permission on rcord [#,#,#]."),
    latin("vxtrigger: Record [#,#,#] in use."),
    latin("vxtrigger: No permission to create record [#,#,#]."),
    latin("vxtrigger: No permission to delete lost record [#,#,#]."),
    latin("vxtrigger: No permission to delete QC for lost record [#,#,#]."),
    latin("vxtrigger: Record [#,#,#] does not match plate definition."),
    latin("vxtrigger: No permission to modify record [#,#,#]."),
};

// The field a runner's message that quotes a value names: "Ignoring attempt
// to store invalid value '%1' to field %2 %3" and "Storing value '%1' to
// field %2 %3 has been altered to '%4'" (%2 the field's place in the record
// line plus one, %3 its setup name). False for any other text, and for one
// that could be read as naming another field.
bool quotedField(QStringView text, int &position, QString &name)
{
    static constexpr QLatin1String ignoring = latin("Ignoring attempt to store invalid value '");
    static constexpr QLatin1String storing = latin("Storing value '");
    static constexpr QLatin1String toField = latin("' to field ");
    static constexpr QLatin1String altered = latin(" has been altered to '");
    const bool alteredForm = text.startsWith(storing);
    if (!alteredForm && !text.startsWith(ignoring))
        return false;
    const qsizetype at = text.indexOf(toField);
    if (at < 0 || text.lastIndexOf(toField) != at)
        return false;
    QStringView rest = text.mid(at + toField.size());
    if (alteredForm) {
        const qsizetype end = rest.indexOf(altered);
        if (end < 0 || rest.lastIndexOf(altered) != end || !rest.endsWith(QLatin1Char('\'')))
            return false;
        rest = rest.first(end);
    }
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space <= 0 || !isDigits(rest.first(space)))
        return false;
    bool ok = false;
    position = rest.first(space).toInt(&ok);
    name = rest.mid(space + 1).toString();
    return ok && position > 0 && !name.isEmpty();
}

// The forms the runner writes before its root: the stylesheet instruction
// and the version comment.
bool isStyleSheet(QStringView data)
{
    static constexpr QLatin1String head = latin("type=\"text/xsl\" href=\"");
    if (!data.startsWith(head) || !data.endsWith(QLatin1Char('"')))
        return false;
    const QStringView href = data.mid(head.size(), data.size() - head.size() - 1);
    for (QChar c : href)
        if (c < QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('&') || c == QLatin1Char('?'))
            return false;
    return true;
}

bool isVersion(QStringView comment)
{
    static constexpr QLatin1String head = latin("DEdavor Version: ");
    if (!comment.startsWith(head) || comment.size() == head.size())
        return false;
    for (QChar c : comment.mid(head.size()))
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            return false;
    return true;
}

constexpr QLatin1String documentType = latin("<!DOCTYPE BATCHLOG [\n"
                                             "<!ATTLIST HN fd ID #IMPLIED>\n"
                                             "<!ATTLIST M fr IDREF #IMPLIED>\n"
                                             "<!ATTLIST D fr IDREF #IMPLIED>\n"
                                             "<!ATTLIST Q fr IDREF #IMPLIED>\n"
                                             "<!ATTLIST MQ fr IDREF #IMPLIED>\n"
                                             "<!ATTLIST MX fr IDREF #IMPLIED>\n"
                                             "]>");

// The writer of the reply, in the form the runner's own writer gives a log
// (each element on a line of its own, indented a blank a level, a text
// element on one line), that can take back what it wrote since a mark: a
// record is written as it is read, and left out or cut to its keys when
// what follows in it says so.
class XmlOut
{
public:
    explicit XmlOut(QString &text)
        : out(text)
    { }

    struct Mark
    {
        qsizetype size = 0;
        int depth = 0;
        bool open = false;
    };
    Mark mark() const { return { out.size(), depth, open }; }
    void reset(const Mark &m)
    {
        out.truncate(m.size);
        depth = m.depth;
        open = m.open;
        inText = false;
    }

    // Text that is markup already (the document's head).
    void raw(QStringView text) { out += text; }
    void startElement(QLatin1String name)
    {
        inText = false;
        if (depth > 0) {
            closeStart();
            newLine(depth);
        }
        out += QLatin1Char('<');
        out += name;
        open = true;
        ++depth;
    }
    void attribute(QLatin1String name, QStringView value)
    {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        escaped(value, true);
        out += QLatin1Char('"');
    }
    void attribute(QLatin1String name, quint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        out += QLatin1String(digits, end - digits);
        out += QLatin1Char('"');
    }
    void attribute(QLatin1String name, qint64 value)
    {
        if (value >= 0)
            return attribute(name, quint64(value));
        attribute(name, QString::number(value));
    }
    // The text of the element last started; cdata: as a CDATA section.
    void text(QStringView text, bool cdata = false)
    {
        closeStart();
        inText = true;
        if (!cdata) {
            escaped(text, false);
            return;
        }
        out += QLatin1String("<![CDATA[");
        for (qsizetype from = 0;;) {
            const qsizetype end = text.indexOf(QLatin1String("]]>"), from);
            if (end < 0) {
                out += text.mid(from);
                break;
            }
            out += text.mid(from, end + 2 - from);
            out += QLatin1String("]]><![CDATA[");
            from = end + 2;
        }
        out += QLatin1String("]]>");
    }
    void endElement(QLatin1String name)
    {
        --depth;
        if (open && !inText) {
            out += QLatin1String("/>");
            open = false;
            return;
        }
        if (!inText)
            newLine(depth);
        inText = false;
        out += QLatin1String("</");
        out += name;
        out += QLatin1Char('>');
    }
    void textElement(QLatin1String name, QStringView content)
    {
        startElement(name);
        text(content);
        endElement(name);
    }
    void comment(QStringView text)
    {
        closeStart();
        newLine(depth);
        out += QLatin1String("<!--");
        out += text;
        out += QLatin1String("-->");
    }

private:
    void closeStart()
    {
        if (open) {
            out += QLatin1Char('>');
            open = false;
        }
    }
    void newLine(int level)
    {
        out += QLatin1Char('\n');
        out.resize(out.size() + level, QLatin1Char(' '));
    }
    // As the runner's writer escapes; a carriage return in a text too, so
    // that it reads back as it stands. A character XML does not hold (none
    // a well-formed log gives) is left out.
    void escaped(QStringView text, bool inAttribute)
    {
        static constexpr struct
        {
            char16_t c;
            QLatin1String entity;
        } entities[] = { { u'<', latin("&lt;") }, { u'>', latin("&gt;") }, { u'&', latin("&amp;") },
            { u'"', latin("&quot;") }, { u'\t', latin("&#9;") }, { u'\n', latin("&#10;") }, { u'\r', latin("&#13;") } };
        qsizetype done = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= 0x20 && c != u'<' && c != u'>' && c != u'&' && c != u'"' && c < 0xFFFE)
                continue;
            if (!inAttribute && (c == u'\t' || c == u'\n'))
                continue;
            out += text.mid(done, i - done);
            done = i + 1;
            for (const auto &e : entities)
                if (e.c == c)
                    out += e.entity;
        }
        out += text.mid(done);
    }

    QString &out;
    int depth = 0;
    bool open = false; // a start tag waits for its end
    bool inText = false; // the element last started holds text
};

// What the reader may read of each record, decided before any of it is
// written, in a log where a record's parts may stand before its keys.
struct Verdicts
{
    enum Verdict : quint8 { Out, KeysOnly, Shown };
    struct Judged
    {
        RunLogKeys keys;
        const PermRow *row = nullptr;
    };
    QList<quint8> verdicts; // one a record, in their order
    QList<Judged> judged; // one a record not left out
};

// Whether the row sees the record at the stored page's level and the level
// the log gives it (-1: none); a record of no level known is seen by none.
bool levelsSeen(const RunLogJudge &judge, const PermRow *row, int stored, int logged)
{
    return (stored >= 0 || logged >= 0) && (stored < 0 || judge.seesLevel(row, stored))
        && (logged < 0 || judge.seesLevel(row, logged));
}

// Each record under the root judged by its keys (one K of numbers, a page
// the reader reads) and levels, in a log already read once.
void judgeRecords(QXmlStreamReader &xr, const RunLogJudge &judge, Verdicts &out)
{
    if (!xr.readNextStartElement())
        return;
    while (xr.readNextStartElement()) {
        if (tagHere(xr) != Tag::R) {
            xr.skipCurrentElement();
            continue;
        }
        int keysSeen = 0;
        bool keysRead = false;
        bool levelSeen = false;
        int logged = -1;
        RunLogKeys keys;
        while (xr.readNextStartElement()) {
            const Tag tag = tagHere(xr);
            if (tag == Tag::K) {
                ++keysSeen;
                keysRead = keysOf(xr.attributes(), keys);
            } else if (tag == Tag::A && !levelSeen) {
                levelSeen = true;
                logged = levelOf(xr.attributes());
            }
            xr.skipCurrentElement();
        }
        Verdicts::Verdict verdict = Verdicts::Out;
        const PermRow *row = keysSeen == 1 && keysRead ? judge.reader(keys) : nullptr;
        if (row) {
            verdict = levelsSeen(judge, row, judge.storedLevel(keys), logged) ? Verdicts::Shown : Verdicts::KeysOnly;
            out.judged.append({ keys, row });
        }
        out.verdicts.append(verdict);
    }
}

// The log written anew from what passed, as it is read, noting whether
// anything was left out or blanked, and refused when it cannot be placed:
// not well-formed, declaring or naming entities, or its root no BATCHLOG.
// With no verdicts given, each record is judged as it is read, by the K its
// first element must be (abandoned, else: the records are judged first).
class LogWriter
{
public:
    LogWriter(QXmlStreamReader &reader, QString &text, const RunLogJudge &judge, const Verdicts *verdicts)
        : xr(reader)
        , w(text)
        , judge(judge)
        , verdicts(verdicts)
    { }

    void document();
    bool changed = false;
    // The summary's counts were written from the records that passed, and
    // differ from what it read (or it read counts the records cannot give).
    bool recounted = false;
    bool abandoned = false;
    bool refused = false;

private:
    using Judged = Verdicts::Judged;

    // A text element's slot within an entry.
    struct Text
    {
        bool present = false;
        bool clean = true;
        QString text;
    };
    // What an entry (D, S, Q, EQ, MQ, MX) holds, read whole before it is
    // judged: its field (V) or page (K), and its texts.
    struct Entry
    {
        int fields = 0;
        bool fieldNamed = false;
        QString field;
        int pages = 0;
        bool pageRead = false;
        RunLogKeys page;
        std::array<Text, 6> texts; // O, N, T, QR, NT, QRPLY
    };
    static int slotOf(Tag tag)
    {
        switch (tag) {
        case Tag::O:
            return 0;
        case Tag::N:
            return 1;
        case Tag::T:
            return 2;
        case Tag::QR:
            return 3;
        case Tag::NT:
            return 4;
        case Tag::QRPLY:
            return 5;
        default:
            return -1;
        }
    }

    bool stopped() const { return abandoned || refused; }
    void drop()
    {
        xr.skipCurrentElement();
        changed = true;
    }
    template <typename F> void children(F &&child);
    // What stands between elements, none of it the runner's: text but white
    // space, a comment or an instruction is left out, an entity refuses the
    // log.
    void between(QXmlStreamReader::TokenType token);
    void noContent();
    QString textOf(bool &clean);
    // A text element it stands on read to its end: the runner writes no
    // attribute on one.
    Text readText();
    bool readAttributes(const AttributeRules &rules, Values &values);
    void writeAttributes(const AttributeRules &rules, const Values &values);
    // Starts the element it stands on in the reply, with its attributes of
    // the rules; false, and the element left out, when one it needs is
    // missing.
    bool start(Tag tag, const AttributeRules &rules);
    void writeKeys(const RunLogKeys &keys);
    void writeText(Tag tag, const Text &slot, bool blank = false);

    void root();
    void textElement(Tag tag);
    void history();
    void run();
    void stamp(Tag tag);
    void summary();
    void writeSummary();
    void count(Tag tag, int place);
    void record();
    void state();
    void field(const Judged &record);
    void check(const Judged &record);
    void entry(Tag tag, const Judged &record);
    void entryText(Entry &e, Tag tag);
    // ofCheck: a message of an edit check (in its E), which the summary
    // counts.
    void message(const Judged &record, bool ofCheck = false);
    bool messageShown(const QString &text, const Judged &record) const;

    QXmlStreamReader &xr;
    XmlOut w;
    const RunLogJudge &judge;
    const Verdicts *verdicts;
    qsizetype nextRecord = 0;
    qsizetype nextJudged = 0;
    // A "Begin record" comment waiting for its record.
    bool recordComment = false;
    RunLogKeys commentKeys;
    QString commentTime;

    // The summary as read (its elements NSM to NODRF by their place from
    // NSM), written after the records from what they show.
    static constexpr std::size_t summaryParts = std::size_t(Tag::NODRF) - std::size_t(Tag::NSM) + 1;
    struct Summary
    {
        bool read = false;
        Text seconds;
        std::array<bool, summaryParts> present {};
        std::array<Values, summaryParts> values;
    };
    Summary summaryRead;
    // The counts of the records written, by summary element and the place
    // of the count among its attributes; those of the record being written
    // join them once it is kept whole.
    using Tally = std::array<std::array<qint64, 4>, summaryParts>;
    Tally counted {};
    Tally pending {};
};

// Reads to the end of the element it stands in, calling child at the start
// of each element in it (child reads it to its end); what else stands
// there but white space is left out.
template <typename F> void LogWriter::children(F &&child)
{
    while (!xr.atEnd() && !stopped()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        if (token == QXmlStreamReader::StartElement)
            child(tagHere(xr));
        else if (token == QXmlStreamReader::EndElement)
            return;
        else
            between(token);
    }
}

void LogWriter::between(QXmlStreamReader::TokenType token)
{
    switch (token) {
    case QXmlStreamReader::Characters:
        if (!xr.isWhitespace())
            changed = true;
        break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
        changed = true;
        break;
    case QXmlStreamReader::EntityReference:
        // Entities would let a text stand for what it is not.
        refused = true;
        break;
    default:
        break;
    }
}

void LogWriter::noContent()
{
    children([this](Tag) { drop(); });
}

// The text of the element it stands on, read to its end; an element within
// it makes it no text the runner writes (clean false), and a comment, an
// instruction or an entity in it goes as between elements.
QString LogWriter::textOf(bool &clean)
{
    QString text;
    clean = true;
    while (!xr.atEnd()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        switch (token) {
        case QXmlStreamReader::Characters:
            text += xr.text();
            break;
        case QXmlStreamReader::StartElement:
            xr.skipCurrentElement();
            clean = false;
            break;
        case QXmlStreamReader::EndElement:
            return text;
        default:
            between(token);
            if (refused)
                return text;
            break;
        }
    }
    return text;
}

// The element's attributes of the rules, a number read as the number it
// holds; others, and a number that is none, are left out. False when a
// required one is missing or no number.
bool LogWriter::readAttributes(const AttributeRules &rules, Values &values)
{
    for (const QXmlStreamAttribute &a : xr.attributes()) {
        int i = 0;
        const AttributeRule *rule = nullptr;
        if (!a.isDefault() && a.namespaceUri().isEmpty()) {
            for (const AttributeRule &r : rules) {
                if (a.name() == r.name) {
                    rule = &r;
                    break;
                }
                ++i;
            }
        }
        if (!rule) {
            changed = true;
            continue;
        }
        Values::Value &v = values.values[i];
        if (rule->number) {
            bool ok = false;
            v.number = a.value().toLongLong(&ok);
            v.present = ok;
            if (!ok)
                changed = true;
        } else {
            v.text = a.value().toString();
            v.present = true;
        }
    }
    int i = 0;
    for (const AttributeRule &r : rules) {
        if (r.required && !values.values[i].present)
            return false;
        ++i;
    }
    return true;
}

void LogWriter::writeAttributes(const AttributeRules &rules, const Values &values)
{
    int i = 0;
    for (const AttributeRule &r : rules) {
        const Values::Value &v = values.values[i++];
        if (!v.present)
            continue;
        if (r.number)
            w.attribute(r.name, v.number);
        else
            w.attribute(r.name, v.text);
    }
}

bool LogWriter::start(Tag tag, const AttributeRules &rules)
{
    Values values;
    if (!readAttributes(rules, values)) {
        drop();
        return false;
    }
    w.startElement(nameOf(tag));
    writeAttributes(rules, values);
    return true;
}

void LogWriter::writeKeys(const RunLogKeys &keys)
{
    w.attribute(latin("i"), keys.pid);
    w.attribute(latin("v"), quint64(keys.visit));
    w.attribute(latin("p"), quint64(keys.plate));
}

void LogWriter::writeText(Tag tag, const Text &slot, bool blank)
{
    if (!slot.present)
        return;
    if (!slot.clean || (blank && !slot.text.isEmpty())) {
        changed = true;
        w.textElement(nameOf(tag), QStringView());
        return;
    }
    w.textElement(nameOf(tag), slot.text);
}

void LogWriter::document()
{
    // Before the root: the stylesheet instruction and version comment of
    // the runner's head.
    QString styleSheet;
    QString version;
    bool done = false;
    while (!xr.atEnd() && !stopped()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            if (!xr.entityDeclarations().isEmpty())
                between(QXmlStreamReader::EntityReference);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!done && styleSheet.isEmpty() && xr.processingInstructionTarget() == latin("xml-stylesheet")
                && isStyleSheet(xr.processingInstructionData()))
                styleSheet = xr.processingInstructionData().toString();
            else
                changed = true;
            break;
        case QXmlStreamReader::Comment:
            if (!done && version.isEmpty() && isVersion(xr.text()))
                version = xr.text().toString();
            else
                changed = true;
            break;
        case QXmlStreamReader::StartElement: {
            if (done || tagHere(xr) != Tag::BATCHLOG) {
                refused = true;
                break;
            }
            // The declaration and document type as the runner writes them,
            // with its stylesheet and version when the log gave them.
            QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
            if (!styleSheet.isEmpty())
                head += QLatin1String("<?xml-stylesheet ") + styleSheet + QLatin1String("?>\n");
            if (!version.isEmpty())
                head += QLatin1String("<!--") + version + QLatin1String("-->\n");
            head += documentType;
            head += QLatin1Char('\n');
            w.raw(head);
            root();
            done = true;
            break;
        }
        default:
            between(token);
            break;
        }
    }
    refused = refused || !done || xr.hasError();
}

void LogWriter::root()
{
    start(Tag::BATCHLOG, rootAttributes);
    while (!xr.atEnd() && !stopped()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (recordComment && (token == QXmlStreamReader::Comment || token == QXmlStreamReader::StartElement)
            && !(token == QXmlStreamReader::StartElement && tagHere(xr) == Tag::R)) {
            // A record's comment stands right before it.
            recordComment = false;
            changed = true;
        }
        // The summary ends the log, and is written there.
        if (summaryRead.read && (token == QXmlStreamReader::Comment || token == QXmlStreamReader::StartElement))
            changed = true;
        switch (token) {
        case QXmlStreamReader::StartElement:
            switch (tagHere(xr)) {
            case Tag::HL:
                history();
                break;
            case Tag::STUDY:
            case Tag::CWD:
            case Tag::SRC:
            case Tag::USER:
            case Tag::OUTLOG:
            case Tag::OUTDRF:
                textElement(tagHere(xr));
                break;
            case Tag::R:
                record();
                break;
            case Tag::SUMMARY:
                summary();
                break;
            default:
                // A message outside every record (the runner writes none
                // there) is nobody's the reader could be judged to read.
                drop();
                break;
            }
            break;
        case QXmlStreamReader::Comment: {
            const QStringView comment = xr.text();
            QList<quint64> numbers;
            const qsizetype at = comment.indexOf(latin(") at "));
            if (comment == latin("DEdavor_Log_History_Start")) {
                w.comment(comment);
            } else if (at > 0 && at + 5 < comment.size()
                && matchesForm(comment.first(at + 1), latin("Begin record (#,#,#)"), numbers)
                && keysFrom(numbers, commentKeys)) {
                const QStringView time = comment.mid(at + 5);
                bool timeText = true;
                for (QChar c : time)
                    timeText = timeText
                        && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':')
                            || c == QLatin1Char('.'));
                recordComment = timeText;
                commentTime = time.toString();
                if (!timeText)
                    changed = true;
            } else {
                changed = true;
            }
            break;
        }
        default:
            between(token);
            break;
        }
    }
    if (recordComment)
        changed = true;
    writeSummary();
    w.endElement(nameOf(Tag::BATCHLOG));
    w.raw(u"\n");
}

LogWriter::Text LogWriter::readText()
{
    Values none;
    readAttributes(noAttributes, none);
    Text read;
    read.present = true;
    read.text = textOf(read.clean);
    return read;
}

void LogWriter::textElement(Tag tag)
{
    writeText(tag, readText());
}

void LogWriter::history()
{
    start(Tag::HL, noAttributes);
    children([this](Tag tag) {
        if (tag == Tag::HN)
            run();
        else
            drop();
    });
    w.endElement(nameOf(Tag::HL));
}

void LogWriter::run()
{
    if (!start(Tag::HN, runAttributes))
        return;
    children([this](Tag tag) {
        if (tag == Tag::DT || tag == Tag::TM)
            stamp(tag);
        else
            drop();
    });
    w.endElement(nameOf(Tag::HN));
}

void LogWriter::stamp(Tag tag)
{
    start(tag, noAttributes);
    children([this, tag](Tag part) {
        const bool date = part == Tag::YY || part == Tag::MM || part == Tag::DD;
        const bool time = part == Tag::HR || part == Tag::MI || part == Tag::SC || part == Tag::TZ;
        if ((tag == Tag::DT && date) || (tag == Tag::TM && time))
            textElement(part);
        else
            drop();
    });
    w.endElement(nameOf(tag));
}

// The summary is read here and written after the records (writeSummary),
// each element once, in the runner's order.
void LogWriter::summary()
{
    if (summaryRead.read) {
        drop();
        return;
    }
    summaryRead.read = true;
    Values none;
    readAttributes(noAttributes, none);
    Tag last = Tag::Unknown;
    children([&](Tag tag) {
        const std::size_t place = std::size_t(tag) - std::size_t(Tag::NSM);
        if (tag == Tag::NSEC && !summaryRead.seconds.present) {
            summaryRead.seconds = readText();
        } else if (tag >= Tag::NSM && tag <= Tag::NODRF && !summaryRead.present[place]) {
            summaryRead.present[place] = true;
            readAttributes(rulesOf(tag), summaryRead.values[place]);
            noContent();
        } else {
            drop();
            return;
        }
        if (tag < last)
            changed = true;
        last = tag;
    });
}

// The summary as the records written show it. Its apply flags (what the
// batch let the run write) and the run's time go as read; each count of
// entries and check messages is counted from the records written, so it
// leaves out what they leave out; the records selected (NR) and the keys
// written to the output retrieval file (NODRF) count pages no record shows,
// and go without their counts to a reader who may not read every page.
void LogWriter::writeSummary()
{
    if (!summaryRead.read || stopped())
        return;
    w.startElement(nameOf(Tag::SUMMARY));
    writeText(Tag::NSEC, summaryRead.seconds);
    for (std::size_t place = 0; place < summaryParts; ++place) {
        if (!summaryRead.present[place])
            continue;
        const Tag tag = Tag(std::size_t(Tag::NSM) + place);
        const AttributeRules &rules = rulesOf(tag);
        const Values &read = summaryRead.values[place];
        w.startElement(nameOf(tag));
        int at = 0;
        for (const AttributeRule &rule : rules) {
            const Values::Value &v = read.values[at];
            if ((tag == Tag::NR || tag == Tag::NODRF) && !judge.readsEveryPage) {
                recounted = recounted || v.present;
            } else if (tag == Tag::NR || tag == Tag::NODRF || rule.name == latin("apply")) {
                if (v.present)
                    w.attribute(rule.name, v.number);
            } else {
                const qint64 n = counted[place][at];
                w.attribute(rule.name, n);
                recounted = recounted || !v.present || v.number != n;
            }
            ++at;
        }
        w.endElement(nameOf(tag));
    }
    w.endElement(nameOf(Tag::SUMMARY));
}

// One more of the record being written, for the summary element and the
// place of the count among its attributes.
void LogWriter::count(Tag tag, int place)
{
    ++pending[std::size_t(tag) - std::size_t(Tag::NSM)][place];
}

void LogWriter::record()
{
    const bool commented = recordComment;
    recordComment = false;
    pending = Tally {};
    Values none;
    readAttributes(noAttributes, none);
    const XmlOut::Mark start = w.mark();
    XmlOut::Mark afterKeys;
    Verdicts::Verdict verdict = Verdicts::Shown;
    Judged r;
    bool begun = false;
    bool parts = false;
    // The record's comment (when it stands before it, of its keys), its R
    // and its K.
    const auto begin = [&] {
        if (commented && commentKeys.pid == r.keys.pid && commentKeys.visit == r.keys.visit
            && commentKeys.plate == r.keys.plate)
            w.comment(QStringLiteral("Begin record (%1,%2,%3) at %4")
                          .arg(r.keys.pid)
                          .arg(r.keys.visit)
                          .arg(r.keys.plate)
                          .arg(commentTime));
        else if (commented)
            changed = true;
        w.startElement(nameOf(Tag::R));
        w.startElement(nameOf(Tag::K));
        writeKeys(r.keys);
        w.endElement(nameOf(Tag::K));
        afterKeys = w.mark();
        begun = true;
    };
    const auto keysOnly = [&] {
        w.reset(afterKeys);
        changed = changed || parts;
        verdict = Verdicts::KeysOnly;
    };
    if (verdicts) {
        verdict = Verdicts::Verdict(verdicts->verdicts.value(nextRecord++, Verdicts::Out));
        if (verdict == Verdicts::Out) {
            drop();
            return;
        }
        r = verdicts->judged.at(nextJudged++);
        begin();
    }
    int stored = -1;
    int logged = -1;
    bool stateSeen = false;
    children([&](Tag tag) {
        if (verdict == Verdicts::Out) {
            xr.skipCurrentElement();
            return;
        }
        if (tag == Tag::K) {
            // Its keys are written with the R: anything else it holds is not.
            bool unknown = false;
            RunLogKeys keys;
            const bool read = keysOf(xr.attributes(), keys, &unknown);
            changed = changed || unknown;
            noContent();
            if (verdicts)
                return;
            if (begun) {
                // A record of two K is nobody's to read.
                w.reset(start);
                changed = true;
                verdict = Verdicts::Out;
                return;
            }
            r = { keys, read ? judge.reader(keys) : nullptr };
            if (!r.row) {
                changed = true;
                verdict = Verdicts::Out;
                return;
            }
            stored = judge.storedLevel(keys);
            begin();
            if (stored >= 0 && !judge.seesLevel(r.row, stored))
                verdict = Verdicts::KeysOnly;
            return;
        }
        if (!begun) {
            // Parts before the keys: the records are judged first.
            abandoned = true;
            return;
        }
        parts = true;
        if (verdict == Verdicts::KeysOnly) {
            drop();
        } else if (tag == Tag::A && !stateSeen) {
            stateSeen = true;
            logged = levelOf(xr.attributes());
            if (!verdicts && logged >= 0 && !judge.seesLevel(r.row, logged)) {
                keysOnly();
                drop();
            } else {
                state();
            }
        } else if (tag == Tag::V) {
            field(r);
        } else if (tag == Tag::M) {
            message(r);
        } else {
            drop();
        }
    });
    if (stopped())
        return;
    if (!begun) {
        // No keys, or none the reader reads.
        changed = true;
        return;
    }
    if (verdict == Verdicts::Out)
        return;
    if (!verdicts && verdict == Verdicts::Shown && !levelsSeen(judge, r.row, stored, logged))
        keysOnly();
    w.endElement(nameOf(Tag::R));
    // A record that went as its keys counts nothing.
    if (verdict == Verdicts::Shown)
        for (std::size_t place = 0; place < summaryParts; ++place)
            for (std::size_t at = 0; at < pending[place].size(); ++at)
                counted[place][at] += pending[place][at];
}

void LogWriter::state()
{
    if (!start(Tag::A, stateAttributes))
        return;
    w.endElement(nameOf(Tag::A));
    noContent();
}

void LogWriter::field(const Judged &record)
{
    start(Tag::V, nameAttributes);
    children([&](Tag tag) {
        if (tag == Tag::E)
            check(record);
        else if (tag == Tag::M)
            message(record);
        else
            drop();
    });
    w.endElement(nameOf(Tag::V));
}

void LogWriter::check(const Judged &record)
{
    start(Tag::E, checkAttributes);
    children([&](Tag tag) {
        switch (tag) {
        case Tag::D:
        case Tag::S:
        case Tag::Q:
        case Tag::EQ:
        case Tag::MQ:
        case Tag::MX:
            entry(tag, record);
            break;
        case Tag::M:
            message(record, true);
            break;
        default:
            drop();
            break;
        }
    });
    w.endElement(nameOf(Tag::E));
}

void LogWriter::entryText(Entry &e, Tag tag)
{
    Text &slot = e.texts[slotOf(tag)];
    if (slot.present)
        drop();
    else
        slot = readText();
}

void LogWriter::entry(Tag tag, const Judged &record)
{
    const AttributeRules &rules = rulesOf(tag);
    Values values;
    const bool complete = readAttributes(rules, values);
    const bool onField = tag == Tag::D || tag == Tag::S || tag == Tag::Q || tag == Tag::EQ;
    Entry e;
    children([&](Tag part) {
        if (onField && part == Tag::V) {
            ++e.fields;
            Values name;
            readAttributes(nameAttributes, name);
            e.fieldNamed = name.values[0].present;
            e.field = name.values[0].text;
            noContent();
        } else if (!onField && part == Tag::K) {
            ++e.pages;
            bool unknown = false;
            e.pageRead = keysOf(xr.attributes(), e.page, &unknown);
            changed = changed || unknown;
            if (tag == Tag::MQ) {
                children([&](Tag text) {
                    if (text == Tag::QR || text == Tag::NT)
                        entryText(e, text);
                    else
                        drop();
                });
            } else {
                noContent();
            }
        } else if ((tag == Tag::D && (part == Tag::O || part == Tag::N)) || (tag == Tag::S && part == Tag::T)
            || ((tag == Tag::Q || tag == Tag::EQ) && (part == Tag::QR || part == Tag::NT))
            || (tag == Tag::EQ && part == Tag::QRPLY)) {
            entryText(e, part);
        } else {
            drop();
        }
    });
    // An entry stands for one field of the record, or one other page.
    if (!complete || (onField && e.fields != 1) || (!onField && (e.pages != 1 || !e.pageRead))) {
        changed = true;
        return;
    }
    const int usage = values.number(rules, latin("u"), 0);
    const int status = values.number(rules, latin("st"), -1);
    const PermRow *reader = record.row;
    if (!onField) {
        // A query about another page, judged as that page is.
        reader = judge.reader(e.page);
        const int level = reader ? judge.storedLevel(e.page) : -1;
        if (!reader || (level >= 0 && !judge.seesLevel(reader, level))) {
            changed = true;
            return;
        }
    }
    // A query or reason of a field whose values the reader may not read
    // tells of the value (a weight out of range): none goes, as the page's
    // getrecord and the reader's lists give none.
    const bool query = tag == Tag::Q || tag == Tag::EQ || tag == Tag::MQ;
    if ((query
            && !judge.listsQuery(onField ? record.keys : e.page, reader, usage, status, onField ? &e.field : nullptr))
        || (tag == Tag::S && judge.blinded(record.keys, record.row, e.field))) {
        changed = true;
        return;
    }
    const bool blank = tag == Tag::D && judge.blinded(record.keys, record.row, e.field);
    // What the entry counts in the summary: a stored value as stored (1),
    // refused or lost with its record (0) or stored altered (2); a query's
    // change as done or not (0); a reason counts nothing.
    const Values::Value &c = values.of(rules, latin("c"));
    const qint64 outcome = c.present ? c.number : -1;
    const Tag kind = tag == Tag::D ? Tag::ND
        : tag == Tag::Q            ? Tag::NQ
        : tag == Tag::EQ           ? Tag::NEQ
        : tag == Tag::MQ           ? Tag::NMQ
        : tag == Tag::MX           ? Tag::NMX
                                   : Tag::Unknown;
    if (kind == Tag::ND && outcome >= 0 && outcome <= 2)
        count(kind, outcome == 1 ? 1 : outcome == 0 ? 2 : 3);
    else if (kind != Tag::Unknown && kind != Tag::ND && outcome >= 0)
        count(kind, outcome == 0 ? 2 : 1);
    w.startElement(nameOf(tag));
    writeAttributes(rules, values);
    if (onField) {
        w.startElement(nameOf(Tag::V));
        if (e.fieldNamed)
            w.attribute(latin("n"), e.field);
        w.endElement(nameOf(Tag::V));
        for (Tag part : { Tag::O, Tag::N, Tag::T, Tag::QR, Tag::NT, Tag::QRPLY })
            writeText(part, e.texts[slotOf(part)], blank);
    } else {
        w.startElement(nameOf(Tag::K));
        writeKeys(e.page);
        writeText(Tag::QR, e.texts[slotOf(Tag::QR)]);
        writeText(Tag::NT, e.texts[slotOf(Tag::NT)]);
        w.endElement(nameOf(Tag::K));
    }
    w.endElement(nameOf(tag));
}

void LogWriter::message(const Judged &record, bool ofCheck)
{
    Values values;
    readAttributes(messageAttributes, values);
    bool clean = true;
    const QString text = textOf(clean);
    if (!clean || !messageShown(text, record)) {
        changed = true;
        return;
    }
    // A message of an operation (with a severity) is a CDATA section; a
    // check's counts among them (NSM), any other it raised among its
    // messages (NM).
    const bool operation = values.of(messageAttributes, latin("sv")).present;
    if (ofCheck)
        count(operation ? Tag::NSM : Tag::NM, operation ? 0 : 1);
    w.startElement(nameOf(Tag::M));
    writeAttributes(messageAttributes, values);
    w.text(text, operation);
    w.endElement(nameOf(Tag::M));
}

// A message is text the reader may read only when the server knows what it
// quotes: a runner's message that quotes no value, or only the keys of a
// page the reader reads; one that quotes the value of a field the reader
// sees there; any other (a check's own text, a server's error) where no
// field the log does not name is hidden from the reader.
bool LogWriter::messageShown(const QString &text, const Judged &record) const
{
    int position = 0;
    QString name;
    if (quotedField(text, position, name))
        return !judge.blindedAt(record.keys, record.row, position, name);
    QList<quint64> numbers;
    for (const QLatin1String &form : valueFreeForms)
        if (matchesForm(text, form, numbers))
            return true;
    for (const QLatin1String &form : pageForms) {
        if (matchesForm(text, form, numbers)) {
            RunLogKeys page;
            return keysFrom(numbers, page) && judge.reader(page) != nullptr;
        }
    }
    return !judge.blinded(record.keys, record.row, QString());
}

// One reading of the log, a piece at a time from a buffer that shares its
// bytes, never a copy of it whole; a log beyond what the server reads of
// XML (XmlBounds) is read as none, and refused.
class Reading
{
public:
    explicit Reading(const QByteArray &log)
        : xr(log)
    { }
    BoundedXmlReader xr;
};

} // namespace

RunLogReading filterRunLog(const QByteArray &log, const RunLogJudge &judge, QByteArray &out)
{
    out.clear();
    // The records are judged as they are read, each by the K the runner
    // writes first in it; a log with parts of a record before its keys is
    // read again once every record is judged.
    QString text;
    Reading reading(log);
    LogWriter writer(reading.xr, text, judge, nullptr);
    writer.document();
    if (writer.refused)
        return RunLogReading::Refused;
    bool changed = writer.changed;
    bool recounted = writer.recounted;
    if (writer.abandoned) {
        Verdicts verdicts;
        {
            Reading judging(log);
            judgeRecords(judging.xr, judge, verdicts);
        }
        text.clear();
        Reading again(log);
        LogWriter judged(again.xr, text, judge, &verdicts);
        judged.document();
        if (judged.refused)
            return RunLogReading::Refused;
        changed = judged.changed;
        recounted = judged.recounted;
    }
    if (!changed && !recounted)
        return RunLogReading::AsStored;
    out = text.toUtf8();
    return changed ? RunLogReading::Written : RunLogReading::Recounted;
}
