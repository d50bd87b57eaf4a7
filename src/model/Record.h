#pragma once

#include "model/QcRecord.h"
#include "model/RecordFields.h"
#include "model/RsnRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class LocalLine;
class ReplyFields;

// One data record: one CRF page of one patient at one visit, its field
// values as they travel on the wire ("d|" lines, every field followed by
// "|"), with its queries, reasons, lost marker and secondary image records.
// Fields 0 to 6 are status, level, image, study, plate, visit and patient id;
// the last three are screen status, creation and modification stamps.
class Record : public QObject
{
    Q_OBJECT
public:
    Record();
    explicit Record(int count);
    // A record of a line that comes from no server reply (see LocalLine).
    explicit Record(const LocalLine &line);
    // A record of the fields the one page reader read for a reader on a
    // thread of its own, made on the thread the record belongs to.
    explicit Record(ReplyFields &&read);
    // Whether a secondary image record's image is a page raster ("ras" or
    // "png"), the kind the fax router takes.
    bool isPageRaster() const;
    // The names of the secondary images that are page rasters, sorted: the
    // ones a page sends to the fax router beside its own image.
    static QStringList pageRasterNames(const QHash<QString, Record *> &secondaries);
    // Whether the bytes read alike both ways: plain ASCII. The byte reader
    // drops a byte-order mark that starts a field, which the text keeps.
    static bool readsAlikeFromBytes(QByteArrayView utf8Line);
    // The status, plate, visit and patient id that a record of these fields
    // (as readFields read them) gives: a reader that holds the fields can
    // take the keys before it makes the record.
    static int statusIn(const RecordFields &fields);
    static unsigned int plateIn(const RecordFields &fields);
    static unsigned int visitIn(const RecordFields &fields);
    static long long patientIdIn(const RecordFields &fields);
    ~Record() override;

    int count() const { return int(fields.size()); }
    QString getField(unsigned int index) const;
    // A field's text; past the record's end the null text.
    QString fieldText(unsigned int index) const { return fields.value(qsizetype(index)); }
    // A key field's text as an unsigned number, as QString::toULongLong
    // reads it (0 when it reads none).
    static quint64 unsignedKey(const QString &text);
    // The same of a field, read without making its text when it is plain.
    quint64 unsignedField(unsigned int index) const;
    void setField(unsigned int index, const QString &value);
    void setField(unsigned int index, int value);
    void setField(unsigned int index, unsigned int value);
    void setField(unsigned int index, long long value);
    void setField(unsigned int index, unsigned long long value);

    int getStatus() const;
    int getLevel() const;
    QString getImageName() const;
    unsigned int getPlateNumber() const;
    unsigned int getVisitNumber() const;
    long long getPatientID() const;
    // The screen status and the two stamps stand where the record's plate
    // puts them: after the 7 keys and the plate's fields, the last three
    // fields of a line as long as its plate's. The one page reader tells a
    // record read from a reply its plate's line length (0 where the study
    // does not know the plate, or for a lost page's line, whose own last
    // three they are); a line shorter than that has no place for them, and
    // what stands at its end is a field's value or nothing, no stamp. A
    // record made here, or a copy of a line, is taken to be as long as its
    // plate's.
    void setPlateWidth(int fields) { plateWidth = fields; }
    // The one page reader's verdict on the line the record was read from
    // (PageReply::Line::fits): whether it stands as its plate says and is
    // of the page asked. A record made here, or a copy, fits.
    void setReadFits(bool fits) { readFits = fits; }
    bool fitsItsPlate() const { return readFits; }
    // Their places; -1 where the line does not reach them, or would have
    // them among the keys.
    int screenStatusIndex() const { return stampPlace(3); }
    int createdIndex() const { return stampPlace(2); }
    int modifiedIndex() const { return stampPlace(1); }
    // The stamps' texts; the empty text where the line has no place for
    // them.
    QString getCreated() const;
    QString getModified() const;

    // The fields joined by "|" without a final one: the wire line is "d|",
    // this text and "|\r\n".
    QString getRecordString() const;
    // Appends the whole wire line "d|...|\r\n" as UTF-8.
    void appendWireLine(QByteArray &out) const;

    bool isFinal() const { return getStatus() == 1; }
    bool isIncomplete() const { return getStatus() == 2; }
    bool isPending() const { return getStatus() == 3 && !isNew; }
    bool isStatusMissing() const { return getStatus() == 8; }
    bool isStatusHidden() const { return getStatus() == 9; }
    bool isPrimary() const { return getStatus() < 4; }
    bool isLost(bool any) const;

    QC_record *addQC(QC_record *q);
    bool deleteQC(QC_record *q);
    void deleteQCs();
    void deleteQCs(unsigned int index);
    QList<QC_record *> getQcList(unsigned int index) const;
    QList<QC_record *> getQcList() const;
    QC_record *getQC(unsigned int index, bool unused = false) const;
    QC_record *getQC2(unsigned int index, int problem) const;
    int getAllQCs(QList<QC_record *> &out) const;
    int countOutstanding(unsigned int index) const { return qcMap.countOutstanding(int(index)); }
    int countResolved(unsigned int index) const { return qcMap.countResolved(int(index)); }
    int countPending(unsigned int index) const { return qcMap.countPending(int(index)); }
    int problemCount(bool unused = false) const;

    void addRSN(RSN_record *r);
    bool deleteRSN(RSN_record *r);
    void deleteRSNs();
    int getAllRSNs(QList<RSN_record *> &out) const;
    RSN_record *getRSN(unsigned int index, bool own) const;

    void setLOST(LOST_record *marker);
    LOST_record *getLOST(bool own) const;
    QHash<QString, Record *> &getSecondaryList() { return secondary; }
    int imageCount() const;

    void setNewRecPtr(Record *copy);
    Record *getNewRecPtr() const { return newRec; }
    bool isChanged();
    bool isUserDataChanged() const;
    void wildcardTimestamp(Record *saved);
    void recordSaved(Record *old);
    // After a save: the record line, queries and reasons take the stamps
    // the server stored for them in the page it holds (its record with its
    // queries and reasons): the server stamps what a save changes with its
    // own time and the session's login, and keeps the stored stamps of a
    // line the save left as it was. A query takes its stored reply too,
    // whose leading stamp is the server's. What the stored page lacks keeps
    // its stamps.
    void takeStoredStamps(const Record &stored);
    // The same for the queries and reasons alone, as the working copy
    // beside a saved page takes them; a query or reason still marked
    // changed keeps its stamps: it holds an edit the save did not write.
    void takeStoredItemStamps(const Record &stored);
    void mergeQCs(Record *other);
    void mergeRSNs(Record *other);

    void addSignature(const QList<int> &nameFields, const QStringList &names, const QList<int> &dateFields,
        const QStringList &dates, const QList<int> &timeFields, const QStringList &times);
    void remSignature(const QList<int> &nameFields, const QList<int> &dateFields, const QList<int> &timeFields);

    static QString recStatusToLabels(const QString &codes);

    RecordFields fields;
    // The text of a lost-page line.
    QString lostText() const { return extra ? extra->lostText : QString(); }
    void setLostText(const QString &text);
    // The type of a secondary image record's image; empty for other records.
    QString imageType() const { return extra ? extra->imageType : QString(); }
    void setImageType(const QString &type);
    QcRecMap qcMap;
    QList<RSN_record *> reasons;
    LOST_record *lost = nullptr;
    Record *newRec = nullptr;
    QHash<QString, Record *> secondary;
    bool isNew = false;
    bool inTask = false;
    bool inFilter = false;
    // Set by the task set's expression search on the records that satisfy it.
    bool match = false;

private:
    // A reply's record lines are read into records by the one page reader
    // alone, which judges them first (PageReply::Line::fits); every other
    // line is a LocalLine.
    friend class PageReply;
    // The text after "d|" or "i|".
    explicit Record(const QString &line);
    // The same from UTF-8 bytes, as the reply carries them.
    explicit Record(QByteArrayView utf8Line);
    // The fields of the text after "d|" in UTF-8 bytes, as the record made
    // from them holds them; it touches nothing but the text it makes, so
    // any thread may read them.
    static RecordFields readFields(QByteArrayView utf8Line);
    // The same of the text after "d|", as the record made from the text
    // holds them; any thread may read them too.
    static RecordFields readTextFields(const QString &line);
    // A secondary image record from the text after "i|": its last field is
    // the image's type ("ras", "png", ...), kept in imageType apart from the
    // fields.
    static Record *fromImageLine(const QString &line);

    void finishRead();
    int stampPlace(int fromEnd) const;

    // The number of fields of the plate's lines where the reader knew it.
    int plateWidth = 0;
    bool readFits = true;
    void takeItemStamps(const Record &stored, bool keepChanged);

    // What few records carry, kept apart so that the many rows of a list
    // hold only a pointer for it.
    struct Extra
    {
        QString lostText;
        QString imageType;
    };
    std::unique_ptr<Extra> extra;
};

QString recStatusToLabels(const QString &codes);

// A record line that comes from no server reply: a line of a file kept on
// this machine (an import, an export, a batch control file), a page's own
// text as it stands, or the work record an edit check is handed. A reply's
// record lines go through the one page reader (PageReply), which gives its
// verdict on each; naming a line's source here is how every other reader
// makes a record of a line. A file that reads a reply's body makes none
// (layers.ReplyLinesTest).
class LocalLine
{
public:
    // A line of a local file, its text after "d|" as the file holds it.
    static LocalLine ofFile(const QString &text);
    // The same in UTF-8 bytes, read from its bytes (a byte-order mark that
    // starts a field is dropped); the bytes live while the line is read.
    static LocalLine ofFile(QByteArrayView utf8)
    {
        LocalLine line;
        line.bytes = utf8;
        line.fromBytes = true;
        return line;
    }
    // The page's own text as it stands: a copy of a record already made.
    static LocalLine ofPage(const Record &record);
    // The work record an edit check runs on, in UTF-8 bytes; read from its
    // bytes where that reads as the decoded text would, which live while
    // the line is read.
    static LocalLine ofCheck(QByteArrayView utf8);

private:
    LocalLine() = default;
    friend class Record;
    QString text;
    QByteArrayView bytes;
    bool fromBytes = false;
};

// The fields of a reply's record line as the one page reader read them for
// a reader on a thread of its own (PageReply::readRecordFields): the record
// is made of them later, on the thread it is to belong to. Only the reader
// makes them.
class ReplyFields
{
public:
    ReplyFields() = default;
    const RecordFields &texts() const { return fields; }

private:
    friend class PageReply;
    friend class Record;
    RecordFields fields;
    // The length of its plate's lines, as the record takes it
    // (Record::setPlateWidth).
    int width = 0;
};
