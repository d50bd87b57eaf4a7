#pragma once

// 1001's baseline vital signs (1001/1/2) as a server may send them to any
// reader: the record line cut short after each of its fields, whole, or
// longer than its plate, each followed by a query and a reason on the
// masked weight and on the hidden systolic pressure. The lines hold values
// of their own (a visit date of 06/11/2026, a weight of 301.7, a pressure
// of 183, stamps of 26/11/06), so that what a road read from the reply is
// told from what the server stores. Header only.

#include "DemoSession.h"
#include "VxServerProcess.h"

#include "model/Record.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace ost::cutline {

// The record positions of the plate's visit date, masked weight and
// hidden systolic pressure, and the length of its lines.
constexpr int visitDateAt = 7;
constexpr int weightAt = 8;
constexpr int pressureAt = 9;
constexpr int width = 15;
// The `last` of the line longer than its plate: the whole line and two
// fields more, which hold the weight and the pressure again.
constexpr int longer = width + 1;

inline const QString visitDate = QStringLiteral("06/11/2026");
inline const QString weight = QStringLiteral("301.7");
inline const QString pressure = QStringLiteral("183");
inline const QString created = QStringLiteral("siteuser 26/11/06 09:00:00");
inline const QString modified = QStringLiteral("siteuser 26/11/06 09:30:00");
inline const QString queryText = QStringLiteral("Weighed in pounds?");
inline const QString reasonText = QStringLiteral("Taken twice, arm moved");

// The line's fields as the plate has them: keys (the stored page's image
// among them), visit date, weight, pressure, pain and smoker, screen
// status and the two stamps.
inline QStringList wholeFields(qint64 pid)
{
    return { "1", "1", "2645R0001002", "254", "2", "1", QString::number(pid), visitDate, weight, pressure, "35", "0",
        "1", created, modified };
}

// The reply whose record line holds the fields 0 to `last` (the whole line
// at width - 1, the longer one at `longer`), and the notes.
inline QByteArray reply(int last, qint64 pid = 1001)
{
    QStringList f = wholeFields(pid);
    if (last >= width)
        f << weight << pressure;
    else
        f = f.mid(0, last + 1);
    QByteArray out = "d|" + f.join(QLatin1Char('|')).toUtf8() + "|\n";
    for (const int at : { weightAt, pressureAt }) {
        const QByteArray keys = "|1|0000/0000000|254|2|1|" + QByteArray::number(pid) + '|' + QByteArray::number(at - 2);
        const QByteArray value = (at == weightAt ? weight : pressure).toUtf8();
        out += "q|1" + keys + "|1||||Field|" + value + "|3|1|" + queryText.toUtf8()
            + "||monitor 26/11/06 10:00:00|monitor 26/11/06 10:00:00||1|\n";
        out += "r|2" + keys + "|OTH|" + reasonText.toUtf8()
            + "|siteuser 26/11/06 11:00:00|siteuser 26/11/06 11:00:00|\n";
    }
    return out;
}

// Has the server answer the page's getrecord with the reply.
inline bool serve(VxServerProcess &server, int last)
{
    return server.faultAnswer(QStringLiteral("getrecord"), reply(last), QStringLiteral("id=1001;visit=1;plate=2"));
}

// The same for the plate's export.
inline bool serveExport(VxServerProcess &server, int last)
{
    return server.faultAnswer(QStringLiteral("exportplate"), reply(last), QStringLiteral("plate=2"));
}

// Signs in as the monitor, or as the reviewer, who may not see blinded
// fields.
inline bool signIn(DemoSession &session, quint16 port, bool monitor)
{
    return monitor ? session.openStudy(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                   : session.openStudy(port, QStringLiteral("reviewer"), QStringLiteral("Review254!"));
}

// A table test's rows: the line cut after each field from `from` on (6, the
// patient id: a line that names its page), whole and longer.
inline void addRows(int from = 0)
{
    QTest::addColumn<int>("last");
    for (int k = from; k < width - 1; ++k)
        QTest::addRow("cut after field %d", k) << k;
    QTest::newRow("whole line") << width - 1;
    QTest::newRow("longer than its plate") << longer;
}

// Whether the line holds the record position.
inline bool holds(int last, int index)
{
    return index <= last;
}

// Whether a reader gets what the line holds at the record position: a line
// that does not fit its plate (any but the whole one) keeps its keys alone
// for a reader who may not see blinded fields (sees false).
inline bool shown(int last, int index, bool sees)
{
    return holds(last, index) && (sees || index <= 6 || last == width - 1);
}

// What a record read from the reply holds amiss: for a reader who may not
// see blinded fields (sees false) any of the weight, the pressure and their
// notes, wherever they stand; for the monitor, one of them missing where the
// line holds it (notes: whether the road keeps the page's notes). For both,
// the visit date where the line holds it, and a stamp only where the line
// reaches the plate's place for it; for the reader who may not see blinded
// fields, neither where the line does not fit its plate. Empty when nothing
// is amiss.
inline QStringList amissIn(const Record &r, int last, bool sees, bool notes = true)
{
    QStringList out;
    const auto expect = [&out](const QString &what, const QString &got, const QString &want) {
        if (got != want)
            out << QStringLiteral("%1 \"%2\", not \"%3\"").arg(what, got, want);
    };
    expect(
        QStringLiteral("visit date"), r.getField(visitDateAt), shown(last, visitDateAt, sees) ? visitDate : QString());
    expect(QStringLiteral("weight"), r.getField(weightAt), sees && holds(last, weightAt) ? weight : QString());
    expect(QStringLiteral("pressure"), r.getField(pressureAt), sees && holds(last, pressureAt) ? pressure : QString());
    for (int i = width; i < r.count(); ++i)
        expect(QStringLiteral("field %1").arg(i), r.getField(unsigned(i)),
            sees ? (i == width ? weight : pressure) : QString());
    expect(QStringLiteral("creation stamp"), r.getCreated(), shown(last, width - 2, sees) ? created : QString());
    expect(QStringLiteral("modification stamp"), r.getModified(), shown(last, width - 1, sees) ? modified : QString());
    for (const int at : { weightAt, pressureAt }) {
        const bool kept = sees && notes;
        if ((r.getQcList(unsigned(at)).size() == 1) != kept)
            out << QStringLiteral("%1 queries on field %2").arg(r.getQcList(unsigned(at)).size()).arg(at);
        if ((r.getRSN(unsigned(at), true) != nullptr) != kept)
            out << QStringLiteral("reason on field %1 %2").arg(at).arg(kept ? "missing" : "kept");
    }
    return out;
}

// The blinded values and notes a text holds: the weight, the pressure as
// a value of its own, the query's and the reason's texts.
inline QStringList blindedIn(const QString &text)
{
    QStringList out;
    static const QRegularExpression pressureValue(QStringLiteral("(^|[^0-9.])183($|[^0-9.])"));
    if (text.contains(weight))
        out << weight;
    if (text.contains(pressureValue))
        out << pressure;
    for (const QString &note : { queryText, reasonText })
        if (text.contains(note))
            out << note;
    return out;
}

} // namespace ost::cutline
