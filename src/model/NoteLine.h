#pragma once

#include "model/Record.h"

#include <QString>
#include <QStringList>

// What the "q|", "r|" and lost-page lines of a record share: the keys of the
// page and field they belong to (fields 4 to 7, the field carried minus 2),
// and the wildcards a changed note's stamps travel as.
namespace NoteLine {

// The place of a page with no image on a note line.
inline constexpr char noImage[] = "0000/0000000";

template <class Note> void setKeys(Note *note, unsigned long long pid, unsigned int plate, unsigned int visit)
{
    note->pid = (long long)pid;
    note->plate = plate;
    note->visit = visit;
}

template <class Note, class Parts> void readKeys(Note *note, const Parts &p)
{
    const int n = int(p.size());
    if (n > 4)
        note->plate = p.at(4).toUInt();
    if (n > 5)
        note->visit = p.at(5).toUInt();
    if (n > 6)
        note->pid = p.at(6).toLongLong();
    if (n > 7)
        note->field = int(unsigned(p.at(7).toInt()) + 2u);
}

// The page's keys from the record where one is given, else the note's own.
template <class Note> void writeKeys(const Note *note, QStringList &p, const Record *record)
{
    if (record) {
        p << QString::number(record->getPlateNumber()) << QString::number(record->getVisitNumber())
          << QString::number(record->getPatientID());
    } else {
        p << QString::number(note->plate) << QString::number(note->visit) << QString::number(note->pid);
    }
}

// A stamp the server does not hold as it stands goes as "*", for the server
// to set.
template <class Note> void wildcardStamps(Note *note, const Note *saved)
{
    const QString star = QStringLiteral("*");
    if (note->created.isEmpty() || !saved || note->created != saved->created)
        note->created = star;
    if (note->modified.isEmpty() || !saved || note->modified != saved->modified)
        note->modified = star;
}

} // namespace NoteLine
