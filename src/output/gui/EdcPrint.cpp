/*
 * Keeps the records of a print run and fetches what their pages need from the server: the records
 * with their queries and reasons, the arrival context of a fax page, and page images. A record
 * starts as a placeholder holding its keys, and getRecords asks for each in turn while
 * readRecordReply puts the received record in the placeholder's place. A request blocks its caller
 * in waitLoop; event or slotImageAvailable stores the outcome in members such as errorText,
 * context and imageWait, and RequestProcessed ends the wait. These members serve one request at a
 * time, so a second one must not start while the first is waited for.
 */
#include "output/gui/EdcPrint.h"

#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "output/VXwatermark.h"
#include "output/core/AskedPage.h"
#include "util/gui/PrintedFile.h"

#include <QImage>
#include <QProgressDialog>
#include <QTextStream>

#include <vector>

bool is_A4_size = false;
// This is the starting family: getFontSize replaces it with the first family of its own list that
// is installed, and later pages of any run then use that one.
QString EDC_PRINT_FONT = QStringLiteral("Helvetica");
const QBrush EdcPrint::ecMaskBrush(Qt::gray, Qt::Dense5Pattern);

EdcPrint::EdcPrint(Study *s)
    : study(s)
    , db(s ? s->getDB() : nullptr)
{
    waitLoop = new VXeventLoop(this);
    waitLoop->setBusyCursor(false);
    waitLoop->setDB(db);
    setExpPlates(QStringLiteral("0"));
    is_A4_size = false;
    if (study) {
        watermark = study->getWatermark();
        if (watermark) {
            watermark->decode(db ? db->userName : QString());
            // A text that decodes to nothing (only the user, no login name)
            // prints no watermark, never the placeholder itself.
            if (!watermark->hasDecodedText() || watermark->getDecodedText().isEmpty())
                watermark = nullptr;
        }
        connect(study, &Study::ImageAvailable, this, &EdcPrint::slotImageAvailable);
    }
    // This one connection ends the waits of getRecords, getContext and waitForImage, whether
    // event() or slotImageAvailable() emits the signal.
    connect(this, &EdcPrint::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

EdcPrint::~EdcPrint()
{
    // The loop is a child of this object; deleting it here takes it off the child list, so
    // QObject's destructor does not delete it again.
    delete waitLoop;
    waitLoop = nullptr;
    delete progress;
    progress = nullptr;
    clearRecords();
}

void EdcPrint::clearRecords()
{
    // qDeleteAll frees the records but leaves their pointers in the list, so the list is emptied
    // next; the index holds places in that list and has to go with it.
    qDeleteAll(records);
    records.clear();
    keyIndex.clear();
    indexed = 0;
}

EdcPrint::RecordKey EdcPrint::keyOf(unsigned long long id, unsigned int plate, unsigned int visit)
{
    // Plate and visit share one number without overlap, the plate in the upper 32 bits: plate 3,
    // visit 10 gives 3 * 4294967296 + 10 = 12884901898.
    return { quint64(id), (quint64(plate) << 32) | visit };
}

void EdcPrint::indexRecords() const
{
    // Fewer records than the index covers: the list was changed behind it.
    if (indexed > records.size()) {
        keyIndex.clear();
        indexed = 0;
    }
    // Work continues where the last call stopped: with indexed at 3 and five records, places 3 and
    // 4 are read. For keys met twice the earlier place is kept.
    for (; indexed < records.size(); ++indexed) {
        const Record *r = records.at(indexed);
        const RecordKey key = keyOf((unsigned long long)r->getPatientID(), r->getPlateNumber(), r->getVisitNumber());
        if (!keyIndex.contains(key))
            keyIndex.insert(key, indexed);
    }
}

qsizetype EdcPrint::placeOf(unsigned long long id, unsigned int plate, unsigned int visit) const
{
    indexRecords();
    const auto it = keyIndex.constFind(keyOf(id, plate, visit));
    if (it == keyIndex.constEnd())
        return -1;
    // The list is a public member, so a hit is compared with the record really standing there
    // before its place is returned. A key the index lacks gives -1 at once.
    const Record *r = records.at(*it);
    if ((unsigned long long)r->getPatientID() == id && r->getPlateNumber() == plate && r->getVisitNumber() == visit)
        return *it;
    // A record put in another's place behind the index: built again.
    keyIndex.clear();
    indexed = 0;
    indexRecords();
    return keyIndex.value(keyOf(id, plate, visit), -1);
}

Record *EdcPrint::newRecord(unsigned long long id, unsigned int plateNumber, unsigned int visit) const
{
    if (!study)
        return nullptr;
    Plate *plate = study->getPlate(plateNumber);
    if (!plate)
        return nullptr;
    // The patient id goes into field 6, so the plate's field of that number decides how wide the
    // id is written.
    Field *idField = nullptr;
    for (Field *f : plate->getFieldList(false))
        if (f && f->getNumber(true) == 6) {
            idField = f;
            break;
        }
    const int count = plate->recordFieldCount();
    auto *r = new Record(count);
    r->setField(0, 0);
    r->setField(1, 0);
    r->setField(2, QStringLiteral("0000/0000000"));
    r->setField(3, study->getNumber());
    r->setField(4, plateNumber);
    r->setField(5, visit);
    QString idText = QString::number(id);
    if (idField) {
        // The width is the length of the field's format, or its display length when it has none.
        // With width 5, id 42 becomes "00042"; an id longer than the width is left whole.
        const int width
            = idField->getFormat().isEmpty() ? int(idField->getDisplayLen()) : int(idField->getFormat().length());
        if (width > 0)
            idText = idText.rightJustified(width, QLatin1Char('0'));
    }
    r->setField(6, idText);
    // The mark stays on a placeholder the server answers with 404; readRecordReply clears it on
    // the record it files instead.
    r->isNew = true;
    return r;
}

void EdcPrint::setRecord(unsigned long long id, unsigned int plate, unsigned int visit)
{
    if (Record *r = newRecord(id, plate, visit))
        records.append(r);
}

void EdcPrint::setRecords(const QStringList &keys)
{
    for (const QString &line : keys) {
        // "12|3|10" names id 12, plate 3, visit 10. Parts after the third are ignored, and a part
        // that is no number reads as 0.
        const QStringList parts = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (parts.size() < 3)
            continue;
        setRecord(parts.at(0).toULongLong(), parts.at(1).toUInt(), parts.at(2).toUInt());
    }
}

// The list keeps ownership, and the pointer is good until a reply replaces that record or
// clearRecords runs, as both delete it.
Record *EdcPrint::findRecord(unsigned long long id, unsigned int plate, unsigned int visit) const
{
    const qsizetype at = placeOf(id, plate, visit);
    return at < 0 ? nullptr : records.at(at);
}

bool EdcPrint::getRecords()
{
    // Copied: a reply replaces records in place.
    for (int i = 0; i < records.size(); ++i) {
        // Checked before each request, since the connection can drop during the wait for the
        // previous one.
        if (!db || !db->connected)
            return false;
        const Record *r = records.at(i);
        askedId = (unsigned long long)r->getPatientID();
        askedVisit = r->getVisitNumber();
        askedPlate = r->getPlateNumber();
        db->getRecord(this, askedId, askedPlate, askedVisit);
        // A 404 means the server has no such page: the placeholder stays and the run goes on. Any
        // other failure stops here, leaving the later records as placeholders. A 200 can fail too,
        // when readRecordReply has set errorText.
        const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        // A page whose reply does not fit it is a page not read.
        if ((status != 200 && status != 404) || !errorText.isEmpty())
            return false;
    }
    return true;
}

QString EdcPrint::getContext(const QString &name, bool withId)
{
    contextWithId = withId;
    // This answer stands unless readReceipt finds a usable line, so a lost connection, a failed
    // request and a short receipt all give it.
    context = tr("NA");
    if (db && db->connected) {
        // Set before the request and reset after the wait, so that event() drops the error text of
        // a failed receipt request and of no other.
        receiptWait = true;
        db->incomingReceipt(this, name.left(9));
        waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        receiptWait = false;
    }
    return context;
}

bool EdcPrint::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    // Each reply starts with no error, because getRecords takes a text found here after its wait
    // as the failure of that very request.
    errorText.clear();
    // A failure without a content type can belong to any request, so it is handled before the
    // kinds are told apart. It still emits the signal, since the caller is blocked until then.
    if (ev->contentType.isEmpty() && ev->status != 200) {
        errorText = ev->message;
        emit RequestProcessed(ev->status);
        // A fax page without a receipt is no error.
        if (receiptWait)
            errorText.clear();
        return true;
    }
    if (ev->contentType == QLatin1String("vessaro/record")) {
        if (ev->status == 200)
            readRecordReply(ev->bodyBytes());
        else if (ev->status != 404)
            errorText = ev->message;
        emit RequestProcessed(ev->status);
        return true;
    }
    if (ev->contentType == QLatin1String("vessaro/incomingreceipt")) {
        if (ev->status == 200)
            readReceipt(ev->bodyBytes());
        emit RequestProcessed(ev->status);
        return true;
    }
    return false;
}

void EdcPrint::readRecordReply(const QByteArray &body)
{
    // The one reader withholds what each line read may not show: a record
    // of the run is withheld once, when its reply comes.
    PageReply reply(QByteArrayView(body), study);
    std::vector<PageReply::Line> lines;
    const QString misfit = readAskedPage(reply, (long long)askedId, askedVisit, askedPlate, lines);
    if (!misfit.isEmpty()) {
        // Nothing of another page, or of fields shifted, is printed.
        errorText = tr("Record [%1,%2,%3] was not read: %4.").arg(askedId).arg(askedVisit).arg(askedPlate).arg(misfit);
        return;
    }
    // Image lines carry no record keys here: they go to the record filed last from a 'd' line, so
    // they must follow it. Without withSecondary this stays null and they are dropped.
    QHash<QString, Record *> *target = nullptr;
    for (PageReply::Line &line : lines) {
        if (line.kind == 'd') {
            if (line.isLost() || line.record->isLost(false))
                continue;
            Record *r = line.record.get();
            const qsizetype i
                = placeOf((unsigned long long)r->getPatientID(), r->getPlateNumber(), r->getVisitNumber());
            if (i < 0)
                continue;
            // The new record has the keys of the one it replaces, so the index stays right.
            // release() hands it to the list, which would otherwise hold a pointer freed with
            // lines; r still points to it. Queries and reasons must come after this line in the
            // reply, as those added to the old record are lost with it.
            r->isNew = false;
            delete records.at(i);
            records[i] = line.record.release();
            if (withSecondary)
                target = &r->getSecondaryList();
        } else if (line.kind == 'i') {
            if (target && !target->contains(line.imageName))
                target->insert(line.imageName, PageReply::imageRecord(line));
        } else if (line.query) {
            // A query whose record is not in the run is not released, so it is freed together with
            // lines; reasons are treated the same way.
            const QC_record &q = *line.query;
            if (Record *r = findRecord((unsigned long long)q.pid, q.plate, q.visit))
                r->addQC(line.query.release());
        } else if (line.reason) {
            const RSN_record &rsn = *line.reason;
            if (Record *r = findRecord((unsigned long long)rsn.pid, rsn.plate, rsn.visit))
                r->addRSN(line.reason.release());
        }
    }
}

void EdcPrint::readReceipt(const QByteArray &body)
{
    QByteArray data = body;
    QTextStream in(&data);
    in.setEncoding(QStringConverter::Utf8);
    QString last;
    while (!in.atEnd())
        last = in.readLine();
    // The last line of the receipt counts. From "A1"|"ward"|x, quotes included, the context is A1
    // ward with the id and ward without it.
    const QStringList parts = last.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() >= 3) {
        context = contextWithId ? parts.at(0) + QLatin1Char(' ') + parts.at(1) : parts.at(1);
        context.remove(QLatin1Char('"'));
    }
}

QImage EdcPrint::waitForImage(const QString &name)
{
    // The name is set before the image is asked for, because slotImageAvailable compares each
    // announcement with it.
    imageName = name;
    imageWait = false;
    if (!study)
        return QImage();
    // An image the server refused earlier is asked for again: an old
    // refusal is no answer for this page.
    study->forgetRefusal(name);
    QImage image = study->getImage(name, &imageWait);
    if (imageWait) {
        // The study can be closed during this wait, which turns the QPointer null, so it is tested
        // again before the second getImage. That second answer is final: there is no further wait.
        waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        image = study ? study->getImage(name, &imageWait) : QImage();
    }
    if (image.isNull() && study && imageRefusal.isEmpty())
        imageRefusal = study->imageRefusal(name);
    return image;
}

void EdcPrint::slotImageAvailable(QString name)
{
    // Images announced for other requests must not end this wait. The 0 emitted below carries no
    // meaning, as waitForImage ignores what exec returns.
    if (name != imageName)
        return;
    imageWait = false;
    emit RequestProcessed(0);
}

bool EdcPrint::isMissingValue(const QString &text) const
{
    return study && study->missingMap.isMissingCode(text);
}

bool EdcPrint::isNullValue(Field *field, const QString &text) const
{
    if (text.isEmpty())
        return true;
    // This test comes before the choice codes: a missing-value code need not be among them, yet it
    // counts as a value.
    if (isMissingValue(text))
        return false;
    if (!field)
        return true;
    const Field::Field_Type type = field->getType();
    if (type != Field::TYPE_CHOICE && type != Field::TYPE_CHECK)
        return false;
    // For choices and checks a value has to match a code from place 1 on; place 0 stands for
    // nothing chosen. With codes 0, 1, 2 the text "2" is a value, while "0", "7" and "abc" are
    // null, and without codings every text is.
    const FieldCodings *codings = field->getCodings();
    const int count = codings ? int(codings->values.size()) : 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        for (int i = 1; i < count; ++i)
            if (field->getValue(i) == value)
                return false;
    return true;
}
