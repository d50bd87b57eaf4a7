#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <vector>

// A "*" pattern of a search, read once for a request: "*" stands for any
// text, "?" for one character, every other character for itself in any
// letter case, and the value must match whole. A value is matched in one
// pass over its characters, whatever the pattern holds, so no pattern makes
// a search take longer than the pattern's length times the value's.
class WildcardPattern
{
public:
    WildcardPattern() = default;
    explicit WildcardPattern(const QString &pattern);

    // An empty pattern holds every value.
    bool matches(const QString &value) const;

private:
    using Bits = std::vector<quint64>;
    void shiftIn(const Bits &from, const Bits &mask, Bits &to) const;

    bool everything = true;
    int length = 0; // the pattern's characters, runs of "*" as one
    Bits star; // bit i: the pattern's character i is "*"
    Bits any; // bit i: it is "?"
    QHash<char32_t, Bits> literal; // bit i: it is that character
};

// A range criterion ("1001-1003,2001", "*") read once for a request: its
// ranges sorted and joined, so a value is looked up, not compared with each.
// An empty criterion covers every value, as "*" does.
class RangeCriterion
{
public:
    RangeCriterion() = default;
    explicit RangeCriterion(const QString &text);

    bool contains(quint64 value) const;
    // Whether it covers every value, else the values it holds as sorted
    // spans apart from one another.
    bool coversAll() const { return all; }
    const QList<QPair<quint64, quint64>> &spans() const { return ranges; }

private:
    bool all = false;
    QList<QPair<quint64, quint64>> ranges;
};

// The criteria of a search (taskbyfields, status, qcproblem): "keyword value"
// lines, one keyword a line, a keyword given again taking the later value.
// Only the keywords a search reads are kept, and each value is measured
// before it becomes text: a range or list holds at most maxRangeBytes, a
// pattern or text sought at most maxTextBytes. Every criterion is made ready
// to test once, when the body is read, never again for each value.
class SearchCriteria
{
public:
    static constexpr qsizetype maxRangeBytes = 1024 * 1024;
    static constexpr qsizetype maxTextBytes = 1024;

    // False when a criterion is longer than its limit; tooLong then names
    // its keyword.
    bool read(const QByteArray &body, QString &tooLong);

    bool has(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }

    // An empty criterion covers everything.
    bool inRange(const QString &key, quint64 value) const;
    // The range criterion of the keyword, null when the search gives none.
    const RangeCriterion *range(const QString &key) const
    {
        const auto it = ranges.constFind(key);
        return it == ranges.constEnd() ? nullptr : &it.value();
    }
    // A date criterion (day numbers and "~" ranges) holds the stamp's day.
    bool dayInRange(const QString &key, const QString &stamp) const;
    // A login criterion (a comma list) names the stamp's login.
    bool loginListed(const QString &key, const QString &stamp) const;
    // A text criterion is found in the value: as a pattern when it holds
    // "*" or "?", else as part of it in any letter case.
    bool textHolds(const QString &key, const QString &value) const;
    // The "pattern" criterion matches the value whole; none, or "*", holds
    // every value.
    bool hasPattern() const { return patterned; }
    bool patternMatches(const QString &value) const { return pattern.matches(value); }

    // Whether the keyword is one whose value is a text sought (the tighter
    // limit), and whether a search reads it at all.
    static bool isTextKey(const QString &key);
    static bool isKnownKey(const QString &key);

private:
    void prepare();

    QHash<QString, QString> values;
    QHash<QString, RangeCriterion> ranges;
    QHash<QString, QSet<QString>> logins;
    QHash<QString, WildcardPattern> texts;
    WildcardPattern pattern;
    bool patterned = false;
};

// The day number (one less than the Julian Day) of a stamp "login yy/MM/dd
// hh:mm:ss"; -1 when it holds no date.
qint64 searchStampDay(const QString &stamp);
