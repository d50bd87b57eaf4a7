// The stand-in server's writer of reports laid out for reading, which writes
// a reader short of a right the report anew from what it read: the rows of
// its tables the reader may read, text that names no record. Here a row is
// readable when its patient id (or, in a table of sites, its site) is even,
// a column named "secret" holds a field the reader may not see, and
// "Screening" is the one text of the setup. Whatever the report: whether it
// can be placed does not hang on the reader; what is written stays HTML or
// text as the report was and within a few times its size, and read again it
// holds no row that is not readable and no secret: written again it comes
// back the same.

#include "FuzzCheck.h"

#include "ReportLayout.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool even(const OutputRowKeys &k)
{
    return (k.kind == OutputRowKeys::Site ? quint64(k.site) : k.pid) % 2 == 0;
}

ColumnSight secretHidden(const OutputRowKeys &, const QString &column)
{
    return column.compare(QLatin1String("secret"), Qt::CaseInsensitive) == 0 ? ColumnSight::Hidden
                                                                             : ColumnSight::NoField;
}

OutputJudge judge(std::function<bool(const OutputRowKeys &)> readable,
    std::function<ColumnSight(const OutputRowKeys &, const QString &)> column)
{
    OutputJudge j;
    j.readable = std::move(readable);
    j.values = [](const OutputRowKeys &, const QString &) { return false; };
    j.column = std::move(column);
    // A text the setup gives goes under any column that hides no field.
    j.setupText
        = [](const QString &text) { return text.compare(QLatin1String("Screening"), Qt::CaseInsensitive) == 0; };
    return j;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray report(reinterpret_cast<const char *>(data), qsizetype(size));
    const OutputJudge every = judge([](const OutputRowKeys &) { return true; },
        [](const OutputRowKeys &, const QString &) { return ColumnSight::Shown; });
    QByteArray whole;
    const bool placed = filterReportLayout(report, every, whole);
    QByteArray out;
    ostfuzz::check(filterReportLayout(report, judge(even, secretHidden), out) == placed);
    if (!placed)
        return 0;
    for (const QByteArray *written : { &whole, &out }) {
        ostfuzz::check(reportIsHtml(*written) == reportIsHtml(report));
        ostfuzz::check(written->size() <= 6 * report.size() + 1024);
    }
    QByteArray again;
    ostfuzz::check(filterReportLayout(whole, every, again));
    ostfuzz::check(again == whole);
    const OutputJudge onlyReadable = judge(
        [](const OutputRowKeys &k) {
            ostfuzz::check(even(k));
            return true;
        },
        secretHidden);
    ostfuzz::check(filterReportLayout(out, onlyReadable, again));
    ostfuzz::check(again == out);
    return 0;
}
