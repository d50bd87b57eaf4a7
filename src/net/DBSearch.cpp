// Searches across a study, the status counts, the listings' exports and the
// page images.

#include "net/DB.h"
#include "net/DBRequestParts.h"

#include <QXmlStreamWriter>

namespace {

// Site 65535 asks for every site.
RequestPath bySite(const char *command, unsigned site)
{
    RequestPath p(command);
    // The all-sites number is turned into a word and does not reach the path as a number: 65535
    // gives site "all", 12 gives site 12.
    if (site == DB::allSites)
        p.text("site", QStringLiteral("all"));
    else
        p.num("site", site);
    p.flag("compress");
    return p;
}

} // namespace

quint16 DB::exportLost(QObject *receiver)
{
    return enqueue(receiver, RequestPath("exportlost").flag("compress"));
}

quint16 DB::exportPlate(QObject *receiver, unsigned plate, bool allStatus)
{
    // A false flag sends the parameter with no value.
    return enqueue(receiver,
        RequestPath("exportplate")
            .num("plate", plate)
            .text("all_status", allStatus ? QStringLiteral("1") : QString())
            .flag("compress"));
}

// The all-sites value works here and in getQCsForCenter because both build their path through
// bySite.
quint16 DB::getReasonsForCenter(QObject *receiver, unsigned site)
{
    return enqueue(receiver, bySite("reasons", site));
}

quint16 DB::getQCsForCenter(QObject *receiver, unsigned site)
{
    return enqueue(receiver, bySite("qcs", site));
}

quint16 DB::getIDsForCenter(QObject *receiver, unsigned site)
{
    // 65535 is an ordinary site number here.
    return enqueue(receiver, RequestPath("ptlist").num("site", site));
}

// The parameter is named imageid here and in saveImage, but imgid in the router's requests; the
// two are not interchangeable.
quint16 DB::loadImage(QObject *receiver, const QString &imageId, bool highDefinition)
{
    return enqueue(receiver, RequestPath("getimage").text("imageid", imageId).flag("hdimage", highDefinition));
}

// Builds four lines in a fixed order, each a keyword, a space, the text in UTF-8 and a line end.
// An empty text keeps its line: patients "" gives "pids " and nothing after the space.
QByteArray DB::criteriaBody(const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    QByteArray out;
    out += "centers " + sites.toUtf8() + "\r\n";
    out += "pids " + patients.toUtf8() + "\r\n";
    out += "visits " + visits.toUtf8() + "\r\n";
    out += "plates " + plates.toUtf8() + "\r\n";
    return out;
}

// Shares its body with getStatus, so a change to criteriaBody reaches both requests; they differ
// in the command alone.
quint16 DB::getQcProblem(
    QObject *receiver, const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    return enqueue(receiver, RequestPath("qcproblem"), criteriaBody(sites, patients, visits, plates));
}

quint16 DB::getStatus(
    QObject *receiver, const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    return enqueue(receiver, RequestPath("status"), criteriaBody(sites, patients, visits, plates));
}

quint16 DB::getRecordsByFields(QObject *receiver, const QByteArray &searchLines)
{
    return enqueue(receiver, RequestPath("taskbyfields"), searchLines);
}

// Builds the XML body of getIDsByField. The writer escapes markup characters, so a value such as
// "<5" cannot break the element it stands in. No document start is written, so the body begins at
// REQUEST without an XML declaration.
QByteArray DB::idsByFieldBody(unsigned plate, unsigned field, const QString &visits, const QString &levels,
    const QString &statuses, int operatorCode, const QString &value)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Keeps line breaks and indents out of the body.
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("REQUEST"));
    w.writeTextElement(QStringLiteral("HEADER"), QStringLiteral("pidsbyfield"));
    w.writeTextElement(QStringLiteral("PLATENUM"), QString::number(plate));
    w.writeTextElement(QStringLiteral("FIELDNUM"), QString::number(field));
    // The element order is the reverse of the argument order.
    const auto optional = [&w](const char *name, const QString &text) {
        if (!text.isEmpty())
            w.writeTextElement(QLatin1String(name), text);
    };
    // An empty filter leaves its element out: with visits "1" and the other two empty, VISITS
    // alone stands between FIELDNUM and OPCODE.
    optional("STATUSES", statuses);
    optional("LEVELS", levels);
    optional("VISITS", visits);
    // OPCODE and VALUE do not go through the helper above, so they are written even when the value
    // is empty.
    w.writeTextElement(QStringLiteral("OPCODE"), QString::number(operatorCode));
    w.writeTextElement(QStringLiteral("VALUE"), value);
    // Closes REQUEST; without it the returned text would not be well-formed XML.
    w.writeEndElement();
    return out;
}

quint16 DB::getIDsByField(QObject *receiver, unsigned plate, unsigned field, const QString &visits,
    const QString &levels, const QString &statuses, int operatorCode, const QString &value)
{
    return enqueue(receiver, RequestPath("pidsbyfield"),
        idsByFieldBody(plate, field, visits, levels, statuses, operatorCode, value));
}

// The image bytes are the whole body, unchanged; its id and format have to go on the path.
quint16 DB::saveImage(QObject *receiver, const QString &imageId, const QString &format, const QByteArray &image)
{
    return enqueue(receiver, RequestPath("putimage").text("imageid", imageId).text("format", format), image);
}
