#pragma once

// A page's reply made from the lines the server holds of it, with its
// record line or its notes changed so that they no longer fit the page
// asked for: the record line one field long, one field short, a field
// added or one missing after the first value, under another visit's keys
// or another plate's at the plate's own width (values of that other page in
// it); the notes with a field added after the patient id, their field
// number missing, or under another visit's keys. A reader that writes the
// page from such a reply writes nothing of it. Header only.

#include <QByteArray>
#include <QList>
#include <QTest>

namespace ost::misfit {

enum class Shape {
    Whole,
    OneField,
    OneShort,
    AddedInMiddle,
    MissingInMiddle,
    OtherVisitKeys,
    OtherPlateKeys,
    NotesAddedAfterPatient,
    NotesFieldMissing,
    NotesOtherVisitKeys
};

// Whether the shape changes the notes alone, the record line left whole.
inline bool changesNotes(Shape shape)
{
    return shape == Shape::NotesAddedAfterPatient || shape == Shape::NotesFieldMissing
        || shape == Shape::NotesOtherVisitKeys;
}

// The fields of a line after its tag, its closing "|" dropped.
inline QList<QByteArray> fieldsOf(const QByteArray &line)
{
    QList<QByteArray> f = line.mid(2).split('|');
    if (line.endsWith('|'))
        f.removeLast();
    return f;
}

inline QByteArray lineOf(char tag, const QList<QByteArray> &fields)
{
    return QByteArray(1, tag) + '|' + fields.join('|') + "|\n";
}

// The stored page's lines (keys "id=..&visit=..&plate.." as storedPage
// reads them) with the shape applied. Under another page's keys the record
// line holds `otherValues` from its first value on, and names visit
// `otherVisit` or plate `otherPlate`.
inline QByteArray reply(const QByteArray &stored, Shape shape, const QList<QByteArray> &otherValues = {},
    const QByteArray &otherVisit = "3", const QByteArray &otherPlate = "1")
{
    QByteArray out;
    for (QByteArray line : stored.split('\n')) {
        line = line.trimmed();
        if (line.size() < 2 || line.at(1) != '|')
            continue;
        const char tag = line.at(0);
        QList<QByteArray> f = fieldsOf(line);
        if (tag == 'd' && f.size() > 8 && f.value(0) != "0") {
            switch (shape) {
            case Shape::OneField:
                f = f.mid(0, 1);
                break;
            case Shape::OneShort:
                f.removeLast();
                break;
            case Shape::AddedInMiddle:
                f.insert(8, "x");
                break;
            case Shape::MissingInMiddle:
                f.removeAt(7);
                break;
            case Shape::OtherVisitKeys:
            case Shape::OtherPlateKeys:
                f[shape == Shape::OtherVisitKeys ? 5 : 4] = shape == Shape::OtherVisitKeys ? otherVisit : otherPlate;
                for (int i = 0; i < otherValues.size() && 7 + i < f.size(); ++i)
                    f[7 + i] = otherValues.at(i);
                break;
            default:
                break;
            }
        } else if (tag == 'q' || tag == 'r') {
            if (shape == Shape::NotesAddedAfterPatient)
                f.insert(7, "1");
            else if (shape == Shape::NotesFieldMissing)
                f.removeAt(7);
            else if (shape == Shape::NotesOtherVisitKeys)
                f[5] = otherVisit;
        }
        out += lineOf(tag, f);
    }
    return out;
}

// A table test's rows: each shape, by name.
inline void addRows()
{
    QTest::addColumn<int>("shape");
    const auto row = [](const char *name, Shape s) { QTest::newRow(name) << int(s); };
    row("whole", Shape::Whole);
    row("record one field long", Shape::OneField);
    row("record one field short", Shape::OneShort);
    row("record field added after the first value", Shape::AddedInMiddle);
    row("record first value missing", Shape::MissingInMiddle);
    row("record under another visit's keys", Shape::OtherVisitKeys);
    row("record under another plate's keys", Shape::OtherPlateKeys);
    row("notes field added after the patient id", Shape::NotesAddedAfterPatient);
    row("notes field number missing", Shape::NotesFieldMissing);
    row("notes under another visit's keys", Shape::NotesOtherVisitKeys);
}

} // namespace ost::misfit
