#pragma once

#include <QList>
#include <QString>

// One part of a blinded-field list: plates and fields, an empty
// list meaning every plate, or every field.
struct PFspec
{
    QList<int> plates;
    QList<int> fields;
};

// The parts of a blinded-field list in the order written, as in
// "1~3:7,9; 12:8": plates, a colon, the fields of those plates.
class PFlist : public QList<PFspec *>
{
public:
    PFlist() = default;
    ~PFlist() { clear(); }
    PFlist(const PFlist &) = delete;
    PFlist &operator=(const PFlist &) = delete;

    // False when a part cannot be read, names no plate or field that may be
    // blinded (plates 1 to 501, fields from 6 to 2000), or names a plate an
    // earlier part covers already; the parts read so far stay.
    bool parse(const QString &text);
    void clear();
    bool isPlateInList(int plate) const;
};
