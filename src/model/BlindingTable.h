#pragma once

#include <QHash>
#include <QList>

class Plate;
class Record;
class RecordFields;
class Study;
class UserRights;

// What of a page the signed-in user may not see: the hidden and masked
// fields of a page whose blinded fields the user has no right to, each
// known by its record position (its number), wherever a line read from a
// reply ends. Without a permission set nothing is blinded; a page of a
// plate the study lacks (but for the QC report plate 501, which holds no
// blinded field) blinds every field after the keys, as where its values
// stand is not known. The one page reader (PageReply) asks it of every
// line it reads.
//
// The table a reader of the GUI thread makes for itself reads each plate
// of the study as it is first asked. A reader on a thread of its own may
// not touch the study: the GUI thread makes such readers one table of
// every plate (forReaders) and hands it on; a reader that was handed none
// asks a closed table, which tells it nothing may be seen.
class BlindingTable
{
public:
    // Read from the study plate by plate, on this thread alone; without a
    // study nothing is blinded, as there is no page to know.
    explicit BlindingTable(const Study *study);
    // Every plate of the study read now, on the GUI thread: the table then
    // only reads, and readers on several threads may ask it at once while
    // the study lives.
    static BlindingTable forReaders(const Study &study);
    // A table that cannot tell what the user may see: every field after the
    // keys and every note blinded, for any user.
    static BlindingTable closed();

    // Whether the user may not see what the field at this record position
    // of the page holds.
    bool blindsField(long long pid, unsigned int visit, unsigned int plate, unsigned int index) const;
    // Whether any field of the page may be so blinded.
    bool blindsAnyField(long long pid, unsigned int visit, unsigned int plate) const;
    // The number of fields of a record line of the plate (Plate::
    // recordFieldCount); 0 for a plate the study lacks.
    int recordFieldCount(unsigned int plate) const;
    // Whether the table was made for readers on threads of their own
    // (forReaders or closed): one read from the study as it is asked is
    // not for them.
    bool servesThreads() const { return !study && (readers || nothingSeen); }

    // Takes out of a page read from a reply what its blinded fields would
    // tell a user who may not see them: their values (a missing-value code
    // among them), their queries and their reasons, whatever the server
    // sent, so that no view or file made of the page has them. A field is
    // withheld by its number wherever the line ends: a line shorter than
    // its plate's keeps none of them, and a longer one nothing past the
    // plate's stamps, where no field of the plate stands. A lost page's
    // line (status 0) that fits (recordFits), and a line of a plate the
    // study lacks, end with the three that close every line, which are
    // kept. A line that does not fit is the reader's to judge first:
    // PageReply keeps its keys alone where keepsMisfitFrom says.
    void withhold(RecordFields &fields) const;
    void withhold(Record &record) const;
    // The same of an incoming page's line (newPageFits): its status 0 tells
    // of no loss, and every field is withheld by its number.
    void withholdNewPage(RecordFields &fields) const;

    // The verdict on a line read from a reply, one for each kind of line:
    // whether it stands where its plate says, so that a field's number
    // tells what it holds. A record line fits with as many fields as its
    // plate's lines; a lost page's (status 0) as well, or as its marker's
    // own line (LOST_record, 11 fields, or the older 8). An image line has
    // one field more, the image's type. A query line has 22 fields, a
    // reason line 12, and its field number names a field of its plate. A
    // search's row has the fields of its kind (searchRowWidth), and a note's
    // row names a field of its plate too. A plate the study lacks has no
    // rule to judge by: its lines fit, and are withheld whole (above).
    bool recordFits(const RecordFields &fields) const;
    // An incoming page's line (newrecords, newrecordop: status and level 0,
    // its image, the keys, then the values recognition read off the page)
    // fits with the keys alone or with each field of its plate up to the
    // three that close a stored line, which it has not.
    bool newPageFits(const RecordFields &fields) const;
    bool imageFits(qsizetype count, unsigned int plate) const;
    bool noteFits(char kind, qsizetype count, unsigned int plate, int field) const;
    // The number of fields of a "taskbyfields" reply's row of the search's
    // type ("data": keys, status and level; "qcs": keys, field, problem
    // and status; "reasons": keys, field and status); 0 for another type.
    static int searchRowWidth(const QString &type);
    // Whether the record position is that of a field of the plate; true for
    // a plate the study lacks, whose fields are not known.
    bool namesField(unsigned int plate, int index) const;
    // Whether a line of the page that does not fit is kept from the user
    // but for its keys: a page of a plate with a field blinded to the
    // user. A record or image line then keeps its keys alone (keepKeysOnly),
    // a note or a search's row is left out.
    bool keepsMisfitFrom(long long pid, unsigned int visit, unsigned int plate) const
    {
        return blindsAnyField(pid, visit, plate);
    }
    // Whether what the page's blinded fields hold, wherever the page has
    // them, is kept from the user.
    bool keepsBlindedFrom(long long pid, unsigned int visit, unsigned int plate) const
    {
        return keepsFrom(pid, visit, plate);
    }
    // Empties every field after the keys (0 to 6), the line's length kept:
    // a line that does not fit its plate's still does not.
    static void keepKeysOnly(RecordFields &fields);
    // The number of fields of a wire line's text after its tag: the parts
    // between "|", a last empty one after a closing "|" not counted.
    static qsizetype fieldCount(QStringView text);

private:
    BlindingTable() = default;

    // A plate's record line length and the record positions of its hidden
    // and masked fields; a plate the study lacks has no rule (width 0).
    struct PlateRule
    {
        int width = 0;
        QList<unsigned int> blinded;
        // The record positions of the plate's fields.
        QList<unsigned int> fields;
    };
    // The plate's rule; null for a plate the study lacks.
    const PlateRule *rule(unsigned int plate) const;
    // Whether what the page's blinded fields hold is kept from the user.
    bool keepsFrom(long long pid, unsigned int visit, unsigned int plate) const;
    bool blinds(const PlateRule *rule, unsigned int plate, unsigned int index) const;
    // A lost page's line ends with its own stamps, kept.
    void withholdFields(RecordFields &fields, bool lostPage) const;
    static PlateRule ruleOf(Plate *plate);

    // The study a table for one thread reads each plate from, as it is
    // first asked; null once every plate is read, or without a study.
    const Study *study = nullptr;
    const UserRights *rights = nullptr;
    bool readers = false;
    bool nothingSeen = false;
    mutable QHash<unsigned int, PlateRule> plates;
};
