#pragma once

#include "model/BlindingTable.h"
#include "model/PageCopy.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;
class QTextStream;
class Study;

// The one reader of a page reply: its record ("d|"), secondary image
// ("i|"), query ("q|") and reason ("r|") lines in the order the server sent
// them. What a blinded field would tell a user without the right to see it
// (its value, a missing-value code among them, its queries and reasons) is
// withheld here, once for each line, whatever the server sent: a reader of
// pages has nothing of it to show or to forget. Here too, once for every
// kind of line, the reader judges whether the line fits (Line::fits): a
// field's number tells what it holds only where the fields stand where the
// plate says.
//
// A reply is one UTF-8 text, read as a text stream with the UTF-8 codec
// reads it, whichever way it comes in: a byte-order mark at the reply's
// very start is no part of its first line, one anywhere else is the
// character U+FEFF (a line that begins with it has no tag); a byte that is
// no part of a UTF-8 character reads as U+FFFD; a character the reply's
// end cuts off is no part of its last line.
class PageReply
{
public:
    struct Line
    {
        // 'd', 'i', 'q' or 'r'.
        char kind = 0;
        // A record line's record, a lost page's marker too, with what its
        // blinded fields held withheld.
        std::unique_ptr<Record> record;
        // A lost page's marker line (status 0): its text after "d|", which
        // tells of the page's loss, not of its fields. Null otherwise.
        QString lost;
        // An image line's text after "i|" and the image's name in it.
        QString image;
        QString imageName;
        std::unique_ptr<QC_record> query;
        std::unique_ptr<RSN_record> reason;
        // A query's or reason's line after its tag, as the server sent it;
        // a record line's too where it is read for its fields (see
        // readRecordFields) and is not plain ASCII.
        QString text;
        // A record line read for its fields: its fields, with what its
        // blinded fields held withheld, and its plate's width. Its record
        // is then null.
        ReplyFields fields;
        // The length of its plate's lines, for the record made of the
        // fields (Record::setPlateWidth); 0 where the study lacks the
        // plate, and for a lost page's line.
        int plateWidth = 0;
        // A plain ASCII record line of a reply read from its bytes: its
        // bytes after the tag, as long as the reply's bytes live (read from
        // a stream's device: until the next line is read).
        QByteArrayView bytes;
        // A record line read for its text only (see readRecordTexts): the
        // text its record would give back. Its record is then null.
        QString recordText;
        // A search's row (see readSearchRows): its fields, the page's keys
        // first (patient id, visit, plate), then the field where its kind
        // names one.
        QStringList row;
        // The reader's verdict on the line, whatever its kind and status:
        // whether it stands where its plate says (BlindingTable::recordFits
        // and its kin) and names the page (or plate) asked for, a note the
        // page it follows too, where there is one; in a listing of notes,
        // a note of the QC report plate 501 names no page whose fields are
        // known and does not fit. A line that does not fit, of a page
        // with a field blinded to the reader, keeps its keys alone (a record
        // or image line) or is not given at all (a note, a search's row).
        bool fits = true;
        // Whether the line names the page (or the plate) asked for, as one
        // part of its verdict: a line of another page is none of the page a
        // reader of one page reads.
        bool ofPage = true;

        bool isLost() const { return !lost.isNull(); }
    };

    // The study gives the reader's rights; without a study nothing is
    // withheld, as there is no page to know. A stream over a device (a
    // reply's buffer, a file) is read from its device's bytes where the
    // stream stands, as the reply's bytes are read; one over a text, its
    // text's lines.
    PageReply(QTextStream &in, const Study *study);
    // The reply's bytes; a plain ASCII record line is read from its bytes.
    PageReply(QByteArrayView body, const Study *study);
    // The same on a thread of its own, which may not touch the study: what
    // is withheld is what the table the GUI thread made for such readers
    // (BlindingTable::forReaders) says, read for its fields
    // (readRecordFields); a table of another kind tells it nothing may be
    // seen. The table outlives the reader.
    PageReply(QByteArrayView body, const BlindingTable &readers);

    // The page the reply was asked for: a note before any record line
    // belongs to it, and is withheld as a note of its fields as well.
    void askedFor(long long pid, unsigned int visit, unsigned int plate);
    // Only the plate was asked for (a plate's listing): a line of another
    // plate does not fit, and is judged by the plate asked as well.
    void askedForPlate(unsigned int plate);
    // Lines that begin with a digit are record lines without their tag, as
    // an exported plate carries them.
    void readBareRecords() { bareRecords = true; }
    // Every line is an incoming page's line (newrecords, newrecordop), a
    // record line without its tag (BlindingTable::newPageFits): its status
    // 0 tells of no loss, and its record is never a lost page's.
    void readNewPages() { newPages = true; }
    // Every line is a query's ('q') or a reason's ('r') line without its
    // tag, as the Queries and Reasons lists' listings carry them.
    void readBareNotes(char kind) { bareKind = kind == 'r' ? 'r' : 'q'; }
    // Every line is a row of a search ("taskbyfields") of the type ("data",
    // "qcs", "reasons"), given as kind 's' with its row: one that does not
    // fit the type's width (BlindingTable::searchRowWidth) or names no page,
    // and a note's row that names a field the reader may not see or no
    // field of its plate, is not given to a reader kept from the page's
    // blinded fields. A line that begins with "#" is none.
    void readSearchRows(const QString &type);
    // Record lines are wanted for their text only, as a look-up wants them:
    // a plain line of ordinary fields (no "\\", no CR inside, not a lost
    // page's) of a page with no field blinded to the reader is kept as the
    // text its record would give back, without making the record.
    void readRecordTexts() { recordTexts = true; }
    // Record lines are wanted as their fields, without the record made of
    // them (Record(ReplyFields &&) makes it), as a reader on a thread
    // of its own wants them: a record belongs to the thread that makes it.
    // Such a reader asks only the table it was handed: readers on several
    // threads may read the parts of one reply. One made with a study in
    // place of the table cannot tell what the user may see, and withholds
    // every field after the keys and every note.
    void readRecordFields() { recordFields = true; }
    // Only record lines are wanted: the others are passed over unread.
    void readRecordsOnly() { recordsOnly = true; }
    // The copy starts anew, read and empty, and every record, query and
    // reason line the reader gives from now on goes into it, as the page
    // stood when it was read (see PageCopy): a reader of a page the user
    // may save over keeps it.
    void keepCopy(PageCopy *into);

    // The next line the reader may see; false at the reply's end. A line of
    // another kind, an empty one or one withheld whole is passed over.
    bool next(Line &line);
    // A secondary image record of an image line the reader gave (its
    // image's text); null for a line of another kind.
    static Record *imageRecord(const Line &line);
    // Why the line just given does not fit, as a refusal of a write made
    // from it says: which page's line it is, and the page it was sent for
    // or the plate it does not fit. Empty where the line fits.
    QString misfitCause(const Line &line) const;

private:
    bool nextText(QString &text, QByteArrayView &bytes);
    bool nextLineEnd(const char *&eol);
    bool readMore();
    bool take(Line &line, const QString &text, QByteArrayView bytes);
    bool blindsNote(long long pid, unsigned int visit, unsigned int plate, int field) const;
    bool ofItsPage(long long pid, unsigned int visit, unsigned int plate) const;
    bool keepsMisfit(long long pid, unsigned int visit, unsigned int plate) const;
    bool takeNote(Line &line, char kind);
    bool takeImage(Line &line, QString text);
    bool takeSearchRow(Line &line, const QString &text);
    const BlindingTable &blinding() const;
    bool takeRecordText(Line &line, QByteArrayView rest);
    void addToCopy(const Line &line);

    // A stream over a text; or the device a stream reads, its bytes read
    // so far kept in held, rest the part of them not yet read.
    QTextStream *stream = nullptr;
    QIODevice *device = nullptr;
    QByteArray held;
    // How much of rest is known to hold no line end.
    qsizetype scanned = 0;
    QByteArrayView rest;
    // The reader stands at the reply's start: a byte-order mark there is
    // still to be passed over.
    bool atStart = true;
    const Study *study = nullptr;
    // What is withheld: the table handed to a reader on a thread of its
    // own, or else the reader's own, read from the study as it goes.
    const BlindingTable *handed = nullptr;
    BlindingTable own;
    bool bareRecords = false;
    bool newPages = false;
    bool recordTexts = false;
    bool recordFields = false;
    bool recordsOnly = false;
    PageCopy *copy = nullptr;
    // The line just read is plain ASCII, kept as its bytes.
    bool plainLine = false;
    char bareKind = 0;
    bool searchRows = false;
    int searchWidth = 0;
    bool searchNotes = false;
    bool asked = false;
    // Only the plate was asked for.
    bool askedPlateOnly = false;
    long long askedPid = 0;
    unsigned int askedVisit = 0;
    unsigned int askedPlate = 0;
    // The keys of the last record line: the notes that follow it are its.
    bool inPage = false;
    long long pagePid = 0;
    unsigned int pageVisit = 0;
    unsigned int pagePlate = 0;
};
