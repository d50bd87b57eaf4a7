// The stand-in server's filter of batch run logs, which gives a holder of
// the batch right the records it may read without the values it may not
// see. Here a record is readable when its patient id is even, and a field
// blinded when its name has an odd length. Whatever the log: only a
// well-formed log is read; its filtered form is well-formed, no longer,
// holds no record that is not readable and no value of a blinded field, and
// filtering it again changes nothing.

#include "FuzzCheck.h"

#include "RunLogFilter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

bool evenPatient(const RunLogKeys &k, const PermRow **)
{
    return k.known && k.pid % 2 == 0;
}

bool oddName(const RunLogKeys &, const PermRow *, const QString &field)
{
    return field.size() % 2 == 1;
}

// Whether the filtered log holds only what the reader may read.
bool holdsOnlyTheReadable(const QByteArray &log)
{
    QXmlStreamReader xr(QString::fromUtf8(log));
    QStringList open;
    QString field;
    bool inValue = false;
    bool blindedValue = false;
    // The depth of the value open: an element within it is part of it.
    qsizetype valueDepth = 0;
    while (!xr.atEnd()) {
        const auto token = xr.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xr.name().toString();
            const QString parent = open.value(open.size() - 1);
            open.append(name);
            if (inValue) {
                // Within the value.
            } else if (name == QLatin1String("K") && parent == QLatin1String("R") && open.size() == 3) {
                const QXmlStreamAttributes a = xr.attributes();
                bool pidOk = false, visitOk = false, plateOk = false;
                RunLogKeys k;
                k.pid = a.value(QLatin1String("i")).toULongLong(&pidOk);
                k.visit = a.value(QLatin1String("v")).toUInt(&visitOk);
                k.plate = a.value(QLatin1String("p")).toUInt(&plateOk);
                k.known = pidOk && visitOk && plateOk;
                if (!evenPatient(k, nullptr))
                    return false;
            } else if (name == QLatin1String("D")) {
                // A stored value's field is the one its own D names, before
                // the value: none yet at the D's start.
                field.clear();
            } else if (name == QLatin1String("V") && parent != QLatin1String("R")) {
                field = xr.attributes().value(QLatin1String("n")).toString();
            } else if ((name == QLatin1String("O") || name == QLatin1String("N")) && parent == QLatin1String("D")) {
                inValue = true;
                valueDepth = open.size();
                blindedValue = open.size() < 3 || open.at(1) != QLatin1String("R") || oddName({}, nullptr, field);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inValue && open.size() == valueDepth)
                inValue = false;
            if (!open.isEmpty())
                open.removeLast();
        } else if (token == QXmlStreamReader::Characters && inValue && blindedValue) {
            return false;
        }
    }
    return !xr.hasError();
}

bool everything(const RunLogKeys &, const PermRow **)
{
    return true;
}

bool nothingBlinded(const RunLogKeys &, const PermRow *, const QString &)
{
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray log(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray whole;
    if (filterRunLog(log, everything, nothingBlinded, whole)) {
        QXmlStreamReader xr(QString::fromUtf8(log));
        while (!xr.atEnd())
            xr.readNext();
        ostfuzz::check(!xr.hasError());
    }
    QByteArray out;
    if (!filterRunLog(log, evenPatient, oddName, out))
        return 0;
    ostfuzz::check(out.size() <= log.size() || QString::fromUtf8(log).toUtf8() != log);
    ostfuzz::check(holdsOnlyTheReadable(out));
    QByteArray again;
    ostfuzz::check(filterRunLog(out, evenPatient, oddName, again));
    ostfuzz::check(again == out);
    return 0;
}
