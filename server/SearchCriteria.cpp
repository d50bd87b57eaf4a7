#include "SearchCriteria.h"

#include "RangeText.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// The characters of a text as code points, each folded to its one letter
// case, so that "?" stands for one character whatever its encoding.
QList<char32_t> folded(const QString &text)
{
    QList<char32_t> out;
    const QList<uint> chars = text.toUcs4();
    out.reserve(chars.size());
    for (const uint c : chars)
        out.append(QChar::toCaseFolded(char32_t(c)));
    return out;
}

const QSet<QString> &rangeKeys()
{
    static const QSet<QString> keys = { "centers", "pids", "visits", "plates", "validations", "statuses", "fields",
        "qcusage", "qctype", "qcproblem" };
    return keys;
}

const QSet<QString> &dayKeys()
{
    static const QSet<QString> keys = { "creations", "modifications", "resolutions", "qclastreport" };
    return keys;
}

const QSet<QString> &loginKeys()
{
    static const QSet<QString> keys = { "creator", "modifier", "resolver" };
    return keys;
}

const QSet<QString> &textKeys()
{
    static const QSet<QString> keys = { "pattern", "qcquerytext", "qcnotetext", "qcreplytext" };
    return keys;
}

// No keyword a search reads is longer than this.
constexpr qsizetype longestKey = 32;

} // namespace

WildcardPattern::WildcardPattern(const QString &text)
{
    QList<char32_t> chars = folded(text);
    // A run of "*" says no more than one.
    chars.erase(std::unique(chars.begin(), chars.end(), [](char32_t a, char32_t b) { return a == '*' && b == '*'; }),
        chars.end());
    everything = chars.isEmpty();
    length = int(chars.size());
    const size_t words = size_t(length) / 64 + 1;
    star.assign(words, 0);
    any.assign(words, 0);
    for (int i = 0; i < length; ++i) {
        const quint64 bit = quint64(1) << (i % 64);
        const char32_t c = chars.at(i);
        if (c == '*')
            star[size_t(i) / 64] |= bit;
        else if (c == '?')
            any[size_t(i) / 64] |= bit;
        else {
            Bits &mask = literal[c];
            if (mask.empty())
                mask.assign(words, 0);
            mask[size_t(i) / 64] |= bit;
        }
    }
}

// The states after one character: each state whose character takes it moves
// one on, each "*" stays, and a "*" reached is also passed over at once (no
// two stand side by side, so once is enough).
void WildcardPattern::shiftIn(const Bits &from, const Bits &mask, Bits &to) const
{
    quint64 carry = 0;
    for (size_t w = 0; w < from.size(); ++w) {
        const quint64 taken = from[w] & mask[w];
        to[w] = (taken << 1) | carry | (from[w] & star[w]);
        carry = taken >> 63;
    }
    carry = 0;
    for (size_t w = 0; w < to.size(); ++w) {
        const quint64 stars = to[w] & star[w];
        to[w] |= (stars << 1) | carry;
        carry = stars >> 63;
    }
}

bool WildcardPattern::matches(const QString &value) const
{
    if (everything)
        return true;
    const size_t words = star.size();
    Bits states(words, 0);
    Bits next(words, 0);
    Bits mask(words, 0);
    // Before the first character: the start, and past a leading "*".
    states[0] = 1 | ((star[0] & 1) << 1);
    for (const char32_t c : folded(value)) {
        const auto it = literal.constFind(c);
        for (size_t w = 0; w < words; ++w)
            mask[w] = any[w] | (it == literal.constEnd() ? 0 : it.value()[w]);
        shiftIn(states, mask, next);
        states.swap(next);
        if (std::all_of(states.cbegin(), states.cend(), [](quint64 w) { return w == 0; }))
            return false;
    }
    return (states[size_t(length) / 64] >> (length % 64)) & 1;
}

RangeCriterion::RangeCriterion(const QString &text)
{
    const RangeText parsed(text);
    all = parsed.isAll() || text.trimmed().isEmpty();
    ranges = joinedRanges(parsed.list());
}

bool RangeCriterion::contains(quint64 value) const
{
    if (all)
        return true;
    // The first range that ends at the value or after it.
    const auto it = std::lower_bound(ranges.cbegin(), ranges.cend(), value,
        [](const QPair<quint64, quint64> &r, quint64 v) { return r.second < v; });
    return it != ranges.cend() && it->first <= value;
}

namespace {

// Every keyword a search reads, as the bytes a body writes it in; the texts
// sought come last, from firstTextKey on.
constexpr QByteArrayView knownKeys[] = { "type", "centers", "pids", "visits", "plates", "validations", "statuses",
    "fields", "qcusage", "qctype", "qcproblem", "creations", "modifications", "resolutions", "qclastreport", "creator",
    "modifier", "resolver", "pattern", "qcquerytext", "qcnotetext", "qcreplytext" };
constexpr int knownKeyCount = int(std::size(knownKeys));
constexpr int firstTextKey = 18;

// The known keyword a word names, -1 for none. Every known keyword is
// ASCII, so the bytes compare as the text would.
int knownKeyIndex(QByteArrayView word)
{
    for (int k = 0; k < knownKeyCount; ++k)
        if (word == knownKeys[k])
            return k;
    return -1;
}

} // namespace

bool SearchCriteria::isTextKey(const QString &key)
{
    return knownKeyIndex(key.toUtf8()) >= firstTextKey;
}

bool SearchCriteria::isKnownKey(const QString &key)
{
    return knownKeyIndex(key.toUtf8()) >= 0;
}

bool SearchCriteria::read(const QByteArray &body, QString &tooLong)
{
    values.clear();
    // Each keyword's latest value as the body's bytes: a keyword given again
    // takes the later value, and only the values kept become text, so a body
    // of one line again and again costs a pass over its bytes.
    QByteArrayView latest[knownKeyCount];
    bool given[knownKeyCount] = {};
    const QByteArrayView all(body);
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(at, end - at);
        at = end + 1;
        const qsizetype sp = line.indexOf(' ');
        const QByteArrayView rawKey = (sp < 0 ? line : line.first(sp)).trimmed();
        if (rawKey.size() > longestKey)
            continue;
        // A "\r" within the keyword is passed over.
        const int k = rawKey.contains('\r') ? knownKeyIndex(QByteArray(rawKey.data(), rawKey.size()).replace("\r", ""))
                                            : knownKeyIndex(rawKey);
        if (k < 0)
            continue;
        const QByteArrayView rawValue = sp < 0 ? QByteArrayView() : line.sliced(sp + 1).trimmed();
        if (rawValue.size() > (k >= firstTextKey ? maxTextBytes : maxRangeBytes)) {
            tooLong = QString::fromLatin1(knownKeys[k]);
            values.clear();
            return false;
        }
        latest[k] = rawValue;
        given[k] = true;
    }
    for (int k = 0; k < knownKeyCount; ++k) {
        if (!given[k])
            continue;
        QString value = QString::fromUtf8(latest[k]);
        value = std::move(value.remove(QLatin1Char('\r'))).trimmed();
        values.insert(QString::fromLatin1(knownKeys[k]), value);
    }
    prepare();
    return true;
}

void SearchCriteria::prepare()
{
    ranges.clear();
    logins.clear();
    texts.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &key = it.key();
        const QString &text = it.value();
        if (rangeKeys().contains(key) || dayKeys().contains(key)) {
            ranges.insert(key, RangeCriterion(text));
        } else if (loginKeys().contains(key)) {
            QSet<QString> names;
            for (const QString &l : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                names.insert(l.trimmed());
            logins.insert(key, names);
        } else if (textKeys().contains(key) && key != QLatin1String("pattern")) {
            if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')))
                texts.insert(key, WildcardPattern(text));
        }
    }
    const QString p = values.value(QStringLiteral("pattern"));
    patterned = !p.isEmpty() && p != QLatin1String("*");
    pattern = patterned ? WildcardPattern(p) : WildcardPattern();
}

bool SearchCriteria::inRange(const QString &key, quint64 value) const
{
    const auto it = ranges.constFind(key);
    return it == ranges.constEnd() || it->contains(value);
}

bool SearchCriteria::dayInRange(const QString &key, const QString &stamp) const
{
    const QString text = values.value(key);
    if (text.isEmpty() || text == QLatin1String("*"))
        return true;
    const qint64 day = searchStampDay(stamp);
    return day >= 0 && ranges.value(key).contains(quint64(day));
}

bool SearchCriteria::loginListed(const QString &key, const QString &stamp) const
{
    const QString text = values.value(key);
    if (text.isEmpty() || text == QLatin1String("*"))
        return true;
    return logins.value(key).contains(stamp.simplified().section(QLatin1Char(' '), 0, 0));
}

bool SearchCriteria::textHolds(const QString &key, const QString &value) const
{
    const QString text = values.value(key);
    if (text.isEmpty() || text == QLatin1String("*"))
        return true;
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return it->matches(value);
    return value.contains(text, Qt::CaseInsensitive);
}

qint64 searchStampDay(const QString &stamp)
{
    const QStringList parts = stamp.simplified().split(QLatin1Char(' '));
    for (const QString &p : parts) {
        QDate d = QDate::fromString(p, QStringLiteral("yy/MM/dd"));
        if (d.isValid()) {
            if (d.year() < 1970)
                d = d.addYears(100);
            return d.toJulianDay() - 1;
        }
        d = QDate::fromString(p, QStringLiteral("yyyy/MM/dd"));
        if (d.isValid())
            return d.toJulianDay() - 1;
    }
    return -1;
}
