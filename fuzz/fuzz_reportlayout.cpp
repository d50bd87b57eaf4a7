// The stand-in server's filter of reports laid out for reading, which gives
// a reader the rows of their tables it may read. Here a row is readable when
// its patient id (or, in a table of sites, its site) is even. Whatever the
// report: a reader of every row gets it as it is; once filtered it is no
// longer, holds no row that is not readable, and filtering it again changes
// nothing.

#include "FuzzCheck.h"

#include "ReportLayout.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool even(const LayoutRowKeys &k)
{
    return (k.bySite ? quint64(k.site) : k.pid) % 2 == 0;
}

bool every(const LayoutRowKeys &)
{
    return true;
}

bool onlyReadable(const LayoutRowKeys &k)
{
    ostfuzz::check(even(k));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray report(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray whole;
    const bool read = filterReportLayout(report, every, whole);
    if (read)
        ostfuzz::check(whole == report);
    QByteArray out;
    ostfuzz::check(filterReportLayout(report, even, out) == read);
    if (!read)
        return 0;
    ostfuzz::check(out.size() <= report.size());
    QByteArray again;
    ostfuzz::check(filterReportLayout(out, onlyReadable, again));
    ostfuzz::check(again == out);
    return 0;
}
