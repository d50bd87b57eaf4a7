#pragma once

// The vital signs of a patient's first visit (PID/1/2) as a server may send
// them to any reader with its lines changed: the record line one field
// long, one field short, a field added after the visit date, the visit date
// missing, under another plate's keys, or a lost page's status with fields
// past the plate; a query and a reason on the masked weight and on the
// hidden systolic pressure beside it, shifted the same ways (a field added
// after the patient id, the field number missing). The lines hold values of
// their own (a weight of 300, a pressure of 163, the note texts WQSECRET,
// SQSECRET, WRSECRET and SRSECRET), so that what a road shows is told from
// what the server stores. Header only.

#include "VxServerProcess.h"
#include "model/Record.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace ost::shifted {

// The record positions of the plate's visit date, masked weight and hidden
// systolic pressure, and the length of its lines.
constexpr int visitDateAt = 7;
constexpr int weightAt = 8;
constexpr int pressureAt = 9;
constexpr int width = 15;

inline const QString weight = QStringLiteral("300");
inline const QString pressure = QStringLiteral("163");
inline const QStringList secrets = { QStringLiteral("WQSECRET"), QStringLiteral("SQSECRET"), QStringLiteral("WRSECRET"),
    QStringLiteral("SRSECRET") };

// How the record line is changed; `Notes` changes the notes alone.
enum class Record { Whole, OneField, OneShort, AddedAfterDate, DateMissing, OtherPlateKeys, LostLonger };
// How the note lines are changed.
enum class Notes { Whole, AddedAfterPatient, FieldMissing, OtherPlateKeys };

// The plate's fields of the whole line: keys, visit date, weight, pressure,
// pain, smoker, screen status, the two stamps.
inline QStringList wholeFields(qint64 pid, int plate = 2)
{
    return { "1", "1", "2645R0001002", "254", QString::number(plate), "1", QString::number(pid), "06/11/2026", weight,
        pressure, "35", "0", "1", "siteuser 26/11/06 09:00:00", "siteuser 26/11/06 09:30:00" };
}

inline QByteArray recordLine(Record shape, qint64 pid)
{
    QStringList f = wholeFields(pid);
    switch (shape) {
    case Record::Whole:
        break;
    case Record::OneField:
        f = f.mid(0, 1);
        break;
    case Record::OneShort:
        f.removeLast();
        break;
    case Record::AddedAfterDate:
        f.insert(visitDateAt + 1, QStringLiteral("x"));
        break;
    case Record::DateMissing:
        f.removeAt(visitDateAt);
        break;
    case Record::OtherPlateKeys:
        f[4] = QStringLiteral("501");
        break;
    case Record::LostLonger:
        f[0] = QStringLiteral("0");
        f << weight << pressure;
        break;
    }
    return "d|" + f.join(QLatin1Char('|')).toUtf8() + "|\n";
}

// A note on the field's record position: a query ('q') or a reason ('r')
// line, with its tag where `tagged`.
inline QByteArray noteLine(char kind, int at, Notes shape, qint64 pid, bool tagged = true)
{
    const QString text = QStringLiteral("%1%2SECRET").arg(at == weightAt ? 'W' : 'S').arg(kind == 'q' ? 'Q' : 'R');
    QStringList f { kind == 'q' ? "1" : "2", "1", "0000/0000000", "254", "2", "1", QString::number(pid),
        QString::number(at - 2) };
    if (kind == 'q')
        f << "1"
          << ""
          << ""
          << ""
          << "Field" << (at == weightAt ? weight : pressure) << "3"
          << "1" << text << ""
          << "monitor 26/11/06 10:00:00"
          << "monitor 26/11/06 10:00:00"
          << ""
          << "1";
    else
        f << "OTH" << text << "siteuser 26/11/06 11:00:00"
          << "siteuser 26/11/06 11:00:00";
    switch (shape) {
    case Notes::Whole:
        break;
    case Notes::AddedAfterPatient:
        f.insert(7, QStringLiteral("1"));
        break;
    case Notes::FieldMissing:
        f.removeAt(7);
        break;
    case Notes::OtherPlateKeys:
        f[4] = QStringLiteral("501");
        break;
    }
    return (tagged ? QByteArray(1, kind) + '|' : QByteArray()) + f.join(QLatin1Char('|')).toUtf8() + "|\n";
}

// The page's reply: its record line, then a query and a reason on the weight
// and on the pressure.
inline QByteArray reply(Record record, Notes notes, qint64 pid = 1001)
{
    QByteArray out = recordLine(record, pid);
    for (const int at : { weightAt, pressureAt })
        out += noteLine('q', at, notes, pid) + noteLine('r', at, notes, pid);
    return out;
}

// Has the server answer the first visit's vital signs page (PID 1001) with
// the reply.
inline bool serve(VxServerProcess &server, Record record, Notes notes)
{
    return server.faultAnswer(
        QStringLiteral("getrecord"), reply(record, notes), QStringLiteral("id=1001;visit=1;plate=2"));
}

// A Queries' or Reasons' listing of the notes, untagged, as the lists'
// requests answer.
inline QByteArray listing(char kind, Notes notes, qint64 pid = 1001)
{
    QByteArray out;
    for (const int at : { weightAt, pressureAt })
        out += noteLine(kind, at, notes, pid, false);
    return out;
}

struct Shape
{
    Record record;
    Notes notes;
};

// A table test's rows: each way the record line is changed (its notes
// whole), each way the notes are (the record line whole), and the whole
// reply, which a reader who may not see blinded fields reads as the plate
// says.
inline void addRows()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("notes");
    const auto row = [](const char *name, Record r, Notes n) { QTest::newRow(name) << int(r) << int(n); };
    row("whole", Record::Whole, Notes::Whole);
    row("record one field long", Record::OneField, Notes::Whole);
    row("record one field short", Record::OneShort, Notes::Whole);
    row("record field added after the visit date", Record::AddedAfterDate, Notes::Whole);
    row("record visit date missing", Record::DateMissing, Notes::Whole);
    row("record under plate 501's keys", Record::OtherPlateKeys, Notes::Whole);
    row("status 0 longer than its plate", Record::LostLonger, Notes::Whole);
    row("notes field added after the patient id", Record::Whole, Notes::AddedAfterPatient);
    row("notes field number missing", Record::Whole, Notes::FieldMissing);
    row("notes under plate 501's keys", Record::Whole, Notes::OtherPlateKeys);
}

// The blinded values and texts a text shows: the weight and the pressure
// as values of their own (a field, a column, an XML value), and each note
// text.
inline QStringList blindedIn(const QString &text)
{
    QStringList out;
    for (const QString &value : { weight, pressure }) {
        const QRegularExpression alone(QStringLiteral("(^|[^0-9.])%1($|[^0-9.])").arg(value));
        if (text.contains(alone))
            out << value;
    }
    for (const QString &secret : secrets)
        if (text.contains(secret))
            out << secret;
    return out;
}

// What a record read from such a reply holds: its fields, its queries'
// values and texts and its reasons' texts.
inline QString heldBy(const ::Record &r)
{
    QStringList out { r.getRecordString() };
    for (const QC_record *q : r.getQcList())
        out << q->value << q->query << q->note;
    QList<RSN_record *> reasons;
    r.getAllRSNs(reasons);
    for (const RSN_record *n : std::as_const(reasons))
        out << n->text;
    return out.join(QLatin1Char('|'));
}

} // namespace ost::shifted
