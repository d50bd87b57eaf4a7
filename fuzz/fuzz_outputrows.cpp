// The stand-in server's writer of outputs read row by row (edit-check runs'
// key-list rows, reports with a "#" header, retrieval files), which writes
// a reader short of a right each row anew from its cells. The first byte
// picks the form. Here a row is readable when its patient id (or site) is
// even, a field or column named "secret" is one the reader may not see and
// one named "shown" one it may, and "Screening" is the one text of the
// setup. Whatever the output: what is written is no longer than the output
// read as text, and read again it holds no row that is not readable and no
// secret: written again it comes back the same.

#include "FuzzCheck.h"

#include "OutputRows.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool even(const OutputRowKeys &k)
{
    return (k.kind == OutputRowKeys::Site ? quint64(k.site) : k.pid) % 2 == 0;
}

OutputJudge judge(std::function<bool(const OutputRowKeys &)> readable)
{
    OutputJudge j;
    j.readable = std::move(readable);
    j.values = [](const OutputRowKeys &k, const QString &field) {
        return k.kind != OutputRowKeys::Unplaced && !field.contains(QLatin1String("secret"), Qt::CaseInsensitive);
    };
    j.column = [](const OutputRowKeys &, const QString &column) {
        if (column.compare(QLatin1String("secret"), Qt::CaseInsensitive) == 0)
            return ColumnSight::Hidden;
        return column.compare(QLatin1String("shown"), Qt::CaseInsensitive) == 0 ? ColumnSight::Shown
                                                                                : ColumnSight::NoField;
    };
    // A text the setup gives goes under any column that hides no field.
    j.setupText
        = [](const QString &text) { return text.compare(QLatin1String("Screening"), Qt::CaseInsensitive) == 0; };
    return j;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const RowsForm form = RowsForm(data[0] % 3);
    const QByteArray output(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray out = filterOutputRows(output, form, judge(even));
    ostfuzz::check(out.size() <= QString::fromUtf8(output).toUtf8().size() + 8);
    const QByteArray again = filterOutputRows(out, form, judge([](const OutputRowKeys &k) {
        ostfuzz::check(even(k));
        return true;
    }));
    ostfuzz::check(again == out);
    return 0;
}
