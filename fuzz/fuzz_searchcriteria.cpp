// The stand-in server's reader of search criteria and its "*" patterns. The
// input up to its first NUL is a pattern, the rest a value: the one-pass
// matcher must answer as a plain reading of the pattern does (every way of
// giving "*" its text tried). The whole input, read as a search body, keeps
// only criteria within their limits, or names the one past it.

#include "FuzzCheck.h"

#include "SearchCriteria.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

QList<char32_t> folded(const QString &text)
{
    QList<char32_t> out;
    for (const uint c : text.toUcs4())
        out.append(QChar::toCaseFolded(char32_t(c)));
    return out;
}

// Whether the pattern's first p characters match the value's first v, the
// table filled one row at a time.
bool plainMatch(const QList<char32_t> &pattern, const QList<char32_t> &value)
{
    const qsizetype n = value.size();
    std::vector<char> row(size_t(n + 1), 0);
    row[0] = 1;
    for (const char32_t c : pattern) {
        std::vector<char> next(size_t(n + 1), 0);
        for (qsizetype v = 0; v <= n; ++v) {
            if (c == '*')
                next[size_t(v)] = row[size_t(v)] || (v > 0 && next[size_t(v - 1)]);
            else if (v > 0)
                next[size_t(v)] = row[size_t(v - 1)] && (c == '?' || c == value.at(v - 1));
        }
        row.swap(next);
    }
    return row[size_t(n)] != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\0');
    if (cut >= 0 && cut <= 300 && size - size_t(cut) <= 300) {
        const QString pattern = QString::fromUtf8(input.left(cut));
        const QString value = QString::fromUtf8(input.mid(cut + 1));
        const bool expected = pattern.isEmpty() || plainMatch(folded(pattern), folded(value));
        ostfuzz::check(WildcardPattern(pattern).matches(value) == expected);
    }

    SearchCriteria criteria;
    QString tooLong;
    if (!criteria.read(input, tooLong)) {
        ostfuzz::check(SearchCriteria::isKnownKey(tooLong));
        return 0;
    }
    for (const char *key : { "pattern", "qcquerytext", "pids", "type", "creator", "creations" }) {
        const QString value = criteria.value(QLatin1String(key));
        const qsizetype limit = SearchCriteria::isTextKey(QLatin1String(key)) ? SearchCriteria::maxTextBytes
                                                                              : SearchCriteria::maxRangeBytes;
        // The limit is the value's bytes as read: each becomes at most one
        // character (a byte that is no UTF-8 becomes U+FFFD, three bytes
        // when written out again).
        ostfuzz::check(value.size() <= limit);
        // Every criterion answers, whatever it holds.
        criteria.inRange(QLatin1String(key), 1001);
        criteria.dayInRange(QLatin1String(key), QStringLiteral("monitor 26/11/02 10:00:00"));
        criteria.loginListed(QLatin1String(key), QStringLiteral("monitor 26/11/02 10:00:00"));
        criteria.textHolds(QLatin1String(key), QStringLiteral("Please confirm the weight"));
    }
    if (criteria.hasPattern())
        criteria.patternMatches(QStringLiteral("Headache"));
    return 0;
}
