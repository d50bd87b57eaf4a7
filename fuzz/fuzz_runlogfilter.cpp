// The stand-in server's filter of batch run logs, which gives a holder of
// the batch right the records it may read without the values it may not
// see. Here a record is readable when its patient id is even, and a field
// blinded when its name has an odd length. Whatever the log: only a
// well-formed log that stands as the runner writes one is read (each record
// under the root with its keys, each value in a record's D that names one
// field); its filtered form is well-formed, no longer, holds no record that
// is not readable and no value of a blinded field (judged by the record's
// keys wherever they stand in it, and by the value's own D), and filtering
// it again changes nothing.

#include "FuzzCheck.h"

#include "RunLogFilter.h"

#include <QByteArray>
#include <QList>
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

struct Element
{
    QString name;
    int parent = -1;
    QXmlStreamAttributes attributes;
    bool holdsText = false;
    bool holdsElements = false;
};

// The log's elements in document order; false when it is not well-formed.
bool elementsOf(const QByteArray &log, QList<Element> &elements)
{
    QXmlStreamReader xr(QString::fromUtf8(log));
    QList<int> open;
    while (!xr.atEnd()) {
        const auto token = xr.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Element e;
            e.name = xr.qualifiedName().toString();
            e.parent = open.isEmpty() ? -1 : open.constLast();
            e.attributes = xr.attributes();
            for (int up = e.parent; up >= 0; up = elements.at(up).parent)
                elements[up].holdsElements = true;
            open.append(int(elements.size()));
            elements.append(e);
        } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            open.removeLast();
        } else if (token == QXmlStreamReader::Characters && !xr.text().isEmpty()) {
            for (int up = open.isEmpty() ? -1 : open.constLast(); up >= 0; up = elements.at(up).parent)
                elements[up].holdsText = true;
        }
    }
    return !xr.hasError();
}

// The one child of the element so named, -1 when it has none or several.
int onlyChild(const QList<Element> &elements, int parent, const char *name)
{
    int found = -1;
    for (int i = parent + 1; i < elements.size(); ++i) {
        if (elements.at(i).parent != parent || elements.at(i).name != QLatin1String(name))
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

RunLogKeys keysOf(const Element &k)
{
    bool pidOk = false, visitOk = false, plateOk = false;
    RunLogKeys keys;
    keys.pid = k.attributes.value(QLatin1String("i")).toULongLong(&pidOk);
    keys.visit = k.attributes.value(QLatin1String("v")).toUInt(&visitOk);
    keys.plate = k.attributes.value(QLatin1String("p")).toUInt(&plateOk);
    keys.known = pidOk && visitOk && plateOk;
    return keys;
}

// The record the element stands in, -1 when none. A value (O, N) does not
// count as standing anywhere but in its D.
int recordOf(const QList<Element> &elements, int i)
{
    for (int up = elements.at(i).parent; up >= 0; up = elements.at(up).parent)
        if (elements.at(up).name == QLatin1String("R"))
            return up;
    return -1;
}

// Whether the element stands within a value, as a part of it.
bool withinValue(const QList<Element> &elements, int i)
{
    for (int up = elements.at(i).parent; up >= 0; up = elements.at(up).parent)
        if (elements.at(up).name == QLatin1String("O") || elements.at(up).name == QLatin1String("N"))
            return true;
    return false;
}

// Whether a log the filter read stands as the runner writes one: each
// record (R) directly under the root, with a K of its own; each value (what
// stands within it aside) of a record's D, and that D naming one field.
bool placed(const QList<Element> &elements)
{
    for (int i = 0; i < elements.size(); ++i) {
        const Element &e = elements.at(i);
        if (e.name != QLatin1String("R") && withinValue(elements, i))
            continue;
        if (e.name == QLatin1String("R") && (e.parent != 0 || onlyChild(elements, i, "K") < 0))
            return false;
        const bool value = (e.name == QLatin1String("O") || e.name == QLatin1String("N")) && e.parent >= 0
            && elements.at(e.parent).name == QLatin1String("D");
        if (value && (recordOf(elements, i) < 0 || onlyChild(elements, e.parent, "V") < 0))
            return false;
    }
    return true;
}

// Whether the filtered log holds only what the reader may read: no record
// of a patient it may not read, no missing-page query about one, no text in
// a value of a blinded field (the field its own D's V names, none for a
// value that holds elements), judged by the record's K wherever it stands.
bool holdsOnlyTheReadable(const QByteArray &log)
{
    QList<Element> elements;
    if (!elementsOf(log, elements))
        return false;
    for (int i = 0; i < elements.size(); ++i) {
        const Element &e = elements.at(i);
        if (recordOf(elements, i) < 0 || withinValue(elements, i))
            continue;
        const QString &parent = elements.at(e.parent).name;
        if (e.name == QLatin1String("K")
            && (parent == QLatin1String("R") || parent == QLatin1String("MQ") || parent == QLatin1String("MX"))) {
            if (!evenPatient(keysOf(e), nullptr))
                return false;
        } else if ((e.name == QLatin1String("O") || e.name == QLatin1String("N")) && parent == QLatin1String("D")
            && e.holdsText) {
            const int field = onlyChild(elements, e.parent, "V");
            const QString name = e.holdsElements || field < 0
                ? QString()
                : elements.at(field).attributes.value(QLatin1String("n")).toString();
            if (oddName({}, nullptr, name))
                return false;
        }
    }
    return true;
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
        QList<Element> elements;
        ostfuzz::check(elementsOf(log, elements) && placed(elements));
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
