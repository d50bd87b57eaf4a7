#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

// Where a line's stamps stand among its fields: its creation and
// modification stamps, and its resolution stamp (-1 for a line without one).
struct StampPlaces
{
    int created;
    int modified;
    int resolved;

    // A record line's stamps are its last two fields, whatever its plate.
    static constexpr StampPlaces ofRecord(qsizetype fields) { return { int(fields) - 2, int(fields) - 1, -1 }; }
};
inline constexpr StampPlaces queryStamps { 18, 19, 20 };
inline constexpr StampPlaces reasonStamps { 10, 11, -1 };
inline constexpr StampPlaces lostMarkerStamps { 9, 10, -1 };

// Reads a page body ("d|", "n|", "q|", "r|" lines) a line at a time,
// handing each tagged line to take as its tag and fields. A line is
// measured before it becomes text: one with more fields than a line of
// its kind holds (recordFields for a record, a lost marker's 11, a
// query's 22, a reason's 12), a line longer than its values and texts
// allow, or more query or reason lines than a page can carry, stop the
// reading with the status and reason of the refusal.
// A stored line's fields, its closing "|" taken off, and fields made a
// stored line again.
QStringList splitFields(const QString &line);
QString joinFields(const QStringList &f);
// Empties the values at the positions (masked and hidden fields).
void blankAt(QStringList &fields, const QList<int> &positions);
// Keeps the stored values at the positions, so that a save by a user who
// never saw them cannot blank them.
void keepAt(QStringList &fields, const QStringList &stored, const QList<int> &positions);

bool readPageLines(const QByteArray &body, int recordFields,
    const std::function<void(char tag, QStringList &&fields)> &take, int &status, QByteArray &why);
