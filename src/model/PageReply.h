#pragma once

#include "model/PageCopy.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class QTextStream;
class Study;

// The one reader of a page reply: its record ("d|"), secondary image
// ("i|"), query ("q|") and reason ("r|") lines in the order the server sent
// them. What a blinded field would tell a user without the right to see it
// (its value, a missing-value code among them, its queries and reasons) is
// withheld here, once for each line, whatever the server sent: a reader of
// pages has nothing of it to show or to forget.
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
        // blinded fields held withheld. Its record is then null.
        RecordFields fields;
        // A plain ASCII record line of a reply read from its bytes: its
        // bytes after the tag, as long as the reply's bytes live.
        QByteArrayView bytes;
        // A record line read for its text only (see readRecordTexts): the
        // text its record would give back. Its record is then null.
        QString recordText;

        bool isLost() const { return !lost.isNull(); }
    };

    // The study gives the reader's rights; without a study nothing is
    // withheld, as there is no page to know.
    PageReply(QTextStream &in, const Study *study);
    // The reply's bytes as a text stream reads them; a plain ASCII record
    // line is read from its bytes.
    PageReply(QByteArrayView body, const Study *study);

    // The page the reply was asked for: a note before any record line
    // belongs to it, and is withheld as a note of its fields as well.
    void askedFor(long long pid, unsigned int visit, unsigned int plate);
    // Lines that begin with a digit are record lines without their tag, as
    // an exported plate carries them.
    void readBareRecords() { bareRecords = true; }
    // Record lines are wanted for their text only, as a look-up wants them:
    // a plain line of ordinary fields (no "\\", no CR inside, not a lost
    // page's) of a page with no field blinded to the reader is kept as the
    // text its record would give back, without making the record.
    void readRecordTexts() { recordTexts = true; }
    // Record lines are wanted as their fields, without the record made of
    // them (Record(RecordFields &&) makes it), as a reader on a thread of
    // its own wants them: a record belongs to the thread that makes it.
    // Nothing the reader does then writes to the study: once
    // Study::prepareBlindingReaders has run, readers on several threads may
    // read the parts of one reply.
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

private:
    bool nextText(QString &text, QByteArrayView &bytes);
    bool take(Line &line, const QString &text, QByteArrayView bytes);
    bool blindsNote(long long pid, unsigned int visit, unsigned int plate, int field) const;
    bool takeRecordText(Line &line, QByteArrayView rest);
    void addToCopy(const Line &line);

    QTextStream *stream = nullptr;
    QByteArrayView rest;
    const Study *study;
    bool bareRecords = false;
    bool recordTexts = false;
    bool recordFields = false;
    bool recordsOnly = false;
    PageCopy *copy = nullptr;
    // The line just read is plain ASCII, kept as its bytes.
    bool plainLine = false;
    bool asked = false;
    long long askedPid = 0;
    unsigned int askedVisit = 0;
    unsigned int askedPlate = 0;
    // The keys of the last record line: the notes that follow it are its.
    bool inPage = false;
    long long pagePid = 0;
    unsigned int pageVisit = 0;
    unsigned int pagePlate = 0;
};
