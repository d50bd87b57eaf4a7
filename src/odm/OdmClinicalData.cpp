/*
 * Fetches a study's patients and their page records from the server and writes them as the
 * ClinicalData element of an ODM XML export. A tree of events, forms, groups and items, built from
 * the metadata, decides which pages are asked for and which fields are written. Replies arrive as
 * events, which keep the status and end a nested wait loop, so a request reads like a blocking
 * call. The writer must be set before event references are added, and the study before subjects
 * are requested. A lost connection stops further requests, yet elements already opened are still
 * closed.
 */
#include "odm/OdmClinicalData.h"

#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "odm/OdmMetaData.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringConverter>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <utility>
#include <vector>

namespace {
// A function-local static, built at its first use, so the factory can be set at any point of the
// program's start. While it is empty the export runs without a progress display.
OdmProgressFactory &progressFactory()
{
    static OdmProgressFactory factory;
    return factory;
}

constexpr int StatusLost = 602;

// The longest a request's push onto the wire may hand the event loop; it
// takes a few microseconds, unless something else keeps the loop busy.
constexpr int pushLimitMs = 5;
} // namespace

void OdmClinicalData::setProgressFactory(OdmProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

// --- the data tree ---

void OdmStudyEventData::setStudyEventRef(OdmStudyEventRef *r)
{
    // The old forms are dropped first, so setting a reference again replaces the tree instead of
    // adding to it. `writer` is copied down as each level is built: it must be set before this
    // call, since a form built with a null writer writes nothing.
    qDeleteAll(forms);
    forms.clear();
    ref = r;
    if (!r || !r->definition)
        return;
    for (OdmFormRef *f : r->definition->getFormRefs()) {
        auto *form = new OdmFormData;
        form->FormOID = f->FormOID;
        form->writer = writer;
        form->setFormRef(f);
        forms.append(form);
    }
}

void OdmFormData::setFormRef(OdmFormRef *r)
{
    qDeleteAll(groups);
    groups.clear();
    ref = r;
    if (!r || !r->definition)
        return;
    for (OdmItemGroupRef *g : r->definition->getItemGroupRefs()) {
        auto *group = new OdmItemGroupData;
        group->ItemGroupOID = g->ItemGroupOID;
        // Points into the form's definition, not at a copy: the metadata must outlive this tree.
        group->missingMap = &r->definition->missingMap;
        group->writer = writer;
        group->setItemGroupRef(g);
        groups.append(group);
    }
}

void OdmItemGroupData::setItemGroupRef(OdmItemGroupRef *r)
{
    qDeleteAll(items);
    items.clear();
    ref = r;
    if (!r || !r->definition)
        return;
    for (OdmItemRef *i : r->definition->getItemRefs()) {
        auto *item = new OdmItemData;
        item->ItemOID = i->ItemOID;
        item->writer = writer;
        item->setItemRef(i);
        items.append(item);
    }
}

void OdmFormData::writeFormData(Record *rec, bool seesBlinded, const OdmFormKeys &keys)
{
    // A record with one to six fields passes here but is turned away by each group, which needs
    // the seven that reach the patient key. Such a form becomes a FormData element without groups.
    if (!writer || !rec || rec->count() < 1)
        return;
    writer->writeStartElement(QStringLiteral("FormData"));
    writer->writeAttribute(QStringLiteral("FormOID"), FormOID);
    for (OdmItemGroupData *g : groups)
        g->writeItemGroupData(rec, seesBlinded, keys);
    writer->writeEndElement();
}

namespace {
// Where a record line holds its page's keys.
constexpr int PlateAt = 4;
constexpr int VisitAt = 5;
constexpr int PatientAt = 6;

// False also for empty text and for a number too large for 64 bits, so the toLongLong() that
// follows a true answer can be relied on.
bool isDecimalInteger(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}
} // namespace

// Writes one ItemData for each item that has a value to export. The group's element is written
// even where all its items are left out. `keys` is the page that was asked for, and the plate,
// visit and patient items take their values from it, not from the line's text.
void OdmItemGroupData::writeItemGroupData(Record *rec, bool seesBlinded, const OdmFormKeys &keys)
{
    if (!writer || !rec || rec->count() < 7)
        return;
    writer->writeStartElement(QStringLiteral("ItemGroupData"));
    writer->writeAttribute(QStringLiteral("ItemGroupOID"), ItemGroupOID);
    for (OdmItemData *item : items) {
        if (!item->ref)
            continue;
        // The position selects the source of the value: 99998 and 99999 are the creation and
        // modification stamps, 4 to 6 the page's keys, any other from 0 up a field of the line. A
        // negative position gives an empty value.
        const int p = item->ref->recordPosition;
        // The stamps stand where the record's plate puts them; a line that
        // does not reach them has none to write.
        const bool stamp = p == 99998 || p == 99999;
        const QString value = p == 99998 ? rec->getCreated()
            : p == 99999                 ? rec->getModified()
            : p == PlateAt               ? QString::number(keys.plate)
            : p == VisitAt               ? QString::number(keys.visit)
            : p == PatientAt             ? QString::number(keys.id)
            : p >= 0                     ? rec->getField(unsigned(p))
                                         : QString();
        // Only data fields, from position 7 on, are filtered. Keys, stamps and the fields before
        // them are written as they are, even when empty.
        if (p >= 7 && !stamp) {
            if (value.isEmpty() || (missingMap && missingMap->isMissingCode(value)))
                continue;
            Field *f = item->ref->field;
            // The server blanks blinded values for such a user; one that
            // sends them anyway still does not put them in the file.
            if (!seesBlinded && f && f->getHidden() != Field::HIDDEN_NO)
                continue;
            // A choice or check field is left out when its value is no integer or equals the
            // field's value number 0. If getValue(0) is 0, a stored "0" writes no item and a
            // stored "2" writes Value="2".
            if (f && (f->getType() == Field::TYPE_CHOICE || f->getType() == Field::TYPE_CHECK)
                && (!isDecimalInteger(value) || value.toLongLong() == f->getValue(0)))
                continue;
        }
        writer->writeEmptyElement(QStringLiteral("ItemData"));
        writer->writeAttribute(QStringLiteral("ItemOID"), item->ItemOID);
        writer->writeAttribute(QStringLiteral("Value"), value);
    }
    writer->writeEndElement();
}

// --- the clinical data ---

OdmClinicalData::OdmClinicalData(QObject *parent)
    : QObject(parent)
{ }

OdmClinicalData::~OdmClinicalData()
{
    qDeleteAll(events);
    delete record;
}

void OdmClinicalData::setStudy(Study *s)
{
    study = s;
    subjects.clear();
    if (!s)
        return;
    // Deleting the old loop also cancels the requests this object still has at the old connection,
    // and drops the signal connection to it. With a null study the loop stays, but connectionUp()
    // is then false and nothing is sent.
    delete loop;
    loop = new VXeventLoop(this);
    loop->setDB(s->getDB());
    connect(this, &OdmClinicalData::RequestProcessed, loop, &VXeventLoop::slotQuit);
}

void OdmClinicalData::addStudyEventRef(OdmStudyEventRef *ref)
{
    if (!ref)
        return;
    auto *e = new OdmStudyEventData;
    e->StudyEventOID = ref->OID;
    // Set before setStudyEventRef(), which hands it down to the forms, groups and items.
    e->writer = writer;
    e->setStudyEventRef(ref);
    events.append(e);
}

bool OdmClinicalData::connectionUp() const
{
    const DB *db = study ? study->getDB() : nullptr;
    return db && db->connected && loop;
}

// Builds the request's filter, one "key value" line each, and leaves out empty filters. Sites
// "1-3" with the rest empty give "centers 1-3" and "type data", each ended by CR LF.
QByteArray OdmClinicalData::subjectsBody(
    const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    QString body;
    const auto line = [&body](const char *key, const QString &value) {
        if (!value.isEmpty())
            body += QLatin1String(key) + QLatin1Char(' ') + value + QStringLiteral("\r\n");
    };
    line("centers", sites);
    line("pids", patients);
    line("visits", visits);
    line("plates", plates);
    body += QStringLiteral("type data\r\n");
    return body.toUtf8();
}

// Returns the number of distinct patients, or -1 when the request failed. A 404 counts as an
// answer without patients, so it gives 0 and not -1.
int OdmClinicalData::getSubjects(
    const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    subjects.clear();
    if (!reqSubjects(sites, patients, visits, plates))
        return -1;
    return int(subjects.size());
}

bool OdmClinicalData::reqSubjects(
    const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    subjects.clear();
    if (!study)
        return false;
    if (!connectionUp()) {
        message = tr("No connection to the server");
        return false;
    }
    loop->setBusyCursor(true);
    // The reply is handled inside exec(): event() fills `subjects` before it ends the loop, so the
    // list is complete when exec() returns.
    study->getDB()->getRecordsByFields(this, subjectsBody(sites, patients, visits, plates));
    const int status = loop->exec(QEventLoop::ExcludeUserInputEvents, true);
    loop->setBusyCursor(false);
    if (status == StatusLost && message.isEmpty())
        message = tr("No connection to the server");
    return status == 200 || status == 404;
}

// Asks for one page and waits for it. True means the server answered, not that there is a record:
// after a 404, or a line that does not fit the page, `record` is null.
bool OdmClinicalData::reqRecord(quint64 id, uint visit, uint plate)
{
    delete record;
    record = nullptr;
    recordReply.clear();
    if (!sendRecordRequest(id, visit, plate))
        return false;
    const bool ok = waitRecordReply();
    readRecordReply(id, visit, plate);
    return ok;
}

bool OdmClinicalData::sendRecordRequest(quint64 id, uint visit, uint plate)
{
    if (!connectionUp()) {
        lost = true;
        message = tr("No connection to the server");
        return false;
    }
    // Cleared before the request goes out, so that an answer to an earlier request is not taken
    // for this one's.
    replyIn = false;
    study->getDB()->getRecord(this, id, plate, visit);
    return true;
}

// Runs the event loop briefly so the transport can send the queued request. A reply that arrives
// here finds no loop waiting; noteReply() keeps it for waitRecordReply().
void OdmClinicalData::pushRecordRequest()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, pushLimitMs);
}

// Takes the status of a reply already in, or waits for one. Entering the loop after the reply had
// come would wait for a signal already past. If the connection dropped in between, exec() returns
// 602 at once instead of waiting.
bool OdmClinicalData::waitRecordReply()
{
    // The reply may have come in while the one before it was written.
    const int status = replyIn ? replyStatus : loop->exec(QEventLoop::ExcludeUserInputEvents, true);
    replyIn = false;
    if (status == StatusLost) {
        lost = true;
        if (message.isEmpty())
            message = tr("No connection to the server");
    }
    return status == 200 || status == 404;
}

void OdmClinicalData::readRecordReply(quint64 id, uint visit, uint plate)
{
    delete record;
    record = nullptr;
    if (recordReply.isEmpty())
        return;
    buildRecord(recordReply, id, visit, plate);
    recordReply.clear();
}

// Receives the server's replies, both while a wait loop runs and while pushRecordRequest() handles
// events. The body or message is stored before noteReply(), since that call releases the waiter.
bool OdmClinicalData::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    if (reply->contentType.isEmpty() && reply->status != 200) {
        message = reply->message;
        noteReply(reply->status);
    } else if (reply->contentType == QLatin1String("vessaro/record")) {
        // Read by the waiter once the next request is on its way.
        if (reply->status == 200)
            recordReply = reply->bodyBytes();
        else
            message = reply->message;
        noteReply(reply->status);
    } else if (reply->contentType == QLatin1String("vessaro/taskbyfields")) {
        if (reply->status == 200) {
            const QByteArray bytes = reply->bodyBytes();
            QTextStream stream(bytes);
            stream.setEncoding(QStringConverter::Utf8);
            buildSubjects(stream);
        } else {
            message = reply->message;
        }
        noteReply(reply->status);
    }
    return true;
}

// Announces a reply in two ways: the signal ends a loop that is waiting now, and the stored status
// serves a waiter that comes later.
void OdmClinicalData::noteReply(int status)
{
    replyIn = true;
    replyStatus = status;
    emit RequestProcessed(status);
}

void OdmClinicalData::buildSubjects(QTextStream &stream)
{
    subjects.clear();
    // The reply has a line per record: a subject's many lines are found
    // again by hash, not by walking the list.
    QSet<quint64> seen;
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        // Comment lines and lines with fewer than two bars are no records. The lines "1001|1|5",
        // "1001|2|5" and "1002|1|5" give the subjects 1001 and 1002, in the order of first
        // appearance.
        if (line.startsWith(QLatin1Char('#')) || line.count(QLatin1Char('|')) < 2)
            continue;
        bool ok = false;
        const quint64 id = QStringView(line).left(line.indexOf(QLatin1Char('|'))).toULongLong(&ok, 10);
        if (!ok || seen.contains(id))
            continue;
        seen.insert(id);
        subjects.append(id);
    }
}

// The page's record is the reply's first record line, read by the one
// page reader.
void OdmClinicalData::buildRecord(const QByteArray &body)
{
    // The zeros are placeholders: with `asked` false the reader is given no page to compare the
    // line with.
    buildRecord(body, 0, 0, 0, false);
}

void OdmClinicalData::buildRecord(const QByteArray &body, quint64 id, uint visit, uint plate)
{
    buildRecord(body, id, visit, plate, true);
}

// A line that does not fit the page asked (PageReply's verdict) is no
// record of the form: nothing of it is exported, and why is kept for the
// export's report.
void OdmClinicalData::buildRecord(const QByteArray &body, quint64 id, uint visit, uint plate, bool asked)
{
    delete record;
    record = nullptr;
    PageReply reply(QByteArrayView(body), study.data());
    if (asked)
        reply.askedFor((long long)id, visit, plate);
    PageReply::Line line;
    while (reply.next(line)) {
        // Lines of other kinds are passed over. The first 'd' line settles the result, and nothing
        // after it is read.
        if (line.kind != 'd')
            continue;
        if (!line.fits) {
            unreadForms.append(reply.misfitCause(line));
            return;
        }
        // Ownership leaves the line here: the record is kept as `record` or deleted. One that is
        // neither final, pending nor incomplete is not exported.
        Record *r = line.record.release();
        if (r->isFinal() || r->isPending() || r->isIncomplete())
            record = r;
        else
            delete r;
        return;
    }
}

// --- writing ---

int OdmClinicalData::saveClinicalData()
{
    // The element is closed whatever the result, so a cancelled or interrupted export still leaves
    // balanced XML. Negative results are passed on to the caller.
    beginWriteClinicalData();
    const int written = writeSubjectData();
    endWriteClinicalData();
    return written;
}

void OdmClinicalData::beginWriteClinicalData()
{
    if (!writer)
        return;
    writer->writeStartElement(QStringLiteral("ClinicalData"));
    writer->writeAttribute(QStringLiteral("StudyOID"), studyOID);
    writer->writeAttribute(QStringLiteral("MetaDataVersionOID"), metaDataVersionOID);
}

void OdmClinicalData::endWriteClinicalData()
{
    if (writer)
        writer->writeEndElement();
}

// Called for each form that has a record, but opens the element just once per subject. A patient
// without any exportable record therefore gets no SubjectData at all.
void OdmClinicalData::beginWriteSubjectData(quint64 id)
{
    if (!writer || subjectOpen)
        return;
    subjectOpen = true;
    writer->writeStartElement(QStringLiteral("SubjectData"));
    writer->writeAttribute(QStringLiteral("SubjectKey"), QString::number(id));
}

void OdmClinicalData::beginWriteStudyEventData(const QString &oid)
{
    if (!writer || !subjectOpen || eventOpen)
        return;
    eventOpen = true;
    writer->writeStartElement(QStringLiteral("StudyEventData"));
    writer->writeAttribute(QStringLiteral("StudyEventOID"), oid);
}

// The writer closes its innermost open element, so the event must be closed before the subject.
// The flags are left as they are; the caller resets them.
void OdmClinicalData::endWriteSubjectData()
{
    if (writer && subjectOpen)
        writer->writeEndElement();
}

void OdmClinicalData::endWriteStudyEventData()
{
    if (writer && subjectOpen && eventOpen)
        writer->writeEndElement();
}

// Writes one subject and returns whether at least one of its forms was written. With event A
// holding forms 1 and 2 and event B form 3, form 2 is requested once reply 1 is in, then form 1 is
// written. A is closed after form 2, before B can open.
bool OdmClinicalData::writeSubjectData(quint64 id)
{
    subjectOpen = false;
    eventOpen = false;
    bool written = false;
    // The subject's forms in order. Each request goes out as soon as the
    // reply before it is in, and that reply's record is read and written
    // while the server answers: still one request at a time, in order. The
    // transport sends a request from the event loop, so the events ready
    // then are handled first (user input left alone) to put it on the wire;
    // a reply that comes in meanwhile waits for the waiter.
    struct Form
    {
        OdmStudyEventData *event;
        OdmFormData *form;
        uint visit;
        uint plate;
    };
    // Flattened so that the next form's request can be made across an event's border. A missing
    // reference or plate gives 0 as the key.
    std::vector<Form> forms;
    for (OdmStudyEventData *e : events)
        for (OdmFormData *f : e->getFormDataList())
            forms.push_back(
                { e, f, e->ref ? e->ref->visit : 0, f->ref && f->ref->plate ? f->ref->plate->getNumber() : 0 });
    delete record;
    record = nullptr;
    recordReply.clear();
    bool sent = !forms.empty() && !lost && sendRecordRequest(id, forms[0].visit, forms[0].plate);
    for (size_t i = 0; i < forms.size(); ++i) {
        const Form &f = forms[i];
        if (i == 0 || forms[i - 1].event != f.event)
            eventOpen = false;
        // After a loss the remaining forms are passed over, but the loop goes on so that an event
        // already opened is closed at its last form.
        if (!lost) {
            const bool ok = sent && waitRecordReply();
            // Set aside: the next reply may be in before this one is read.
            const QByteArray reply = std::exchange(recordReply, QByteArray());
            // If the connection turns out to be down here, `lost` is set, yet the reply already
            // set aside is still read and written below.
            sent = i + 1 < forms.size() && !lost && sendRecordRequest(id, forms[i + 1].visit, forms[i + 1].plate);
            if (sent)
                pushRecordRequest();
            if (!reply.isEmpty())
                buildRecord(reply, id, f.visit, f.plate);
            // The elements are opened only now, with a record in hand, so events without one leave
            // no empty element.
            if (ok && record && record->count() >= 1) {
                beginWriteSubjectData(id);
                beginWriteStudyEventData(f.event->StudyEventOID);
                // The blinded values are written only where the user may
                // see those of the form's own page as well as of the page
                // the line names.
                const EdcUserPerm *perm = study->getUserPerm();
                const bool sees
                    = seesBlindedValues(study.data(), record) && (!perm || perm->accessBlinded(id, f.visit, f.plate));
                f.form->writeFormData(record, sees, { id, f.visit, f.plate });
                written = true;
            }
            delete record;
            record = nullptr;
        }
        if (i + 1 == forms.size() || forms[i + 1].event != f.event) {
            endWriteStudyEventData();
            eventOpen = false;
        }
    }
    endWriteSubjectData();
    subjectOpen = false;
    return written;
}

// Writes all subjects and returns how many had data, -2 when the connection was lost, or -1 when
// the user cancelled. What was written before a stop stays in the output.
int OdmClinicalData::writeSubjectData()
{
    const int n = int(subjects.size());
    lost = false;
    unreadForms.clear();
    std::unique_ptr<OdmProgress> progress;
    if (progressFactory())
        progress = progressFactory()(
            n, tr("Retrieving records...<br><br>Completed %1 of %2 patients. Please wait!").arg(0).arg(n));
    int count = 0;
    bool cancelled = false;
    for (int i = 0; i < n; ++i) {
        const quint64 id = subjects.at(i);
        if (progress) {
            // The bar runs one ahead of the label: with 3 patients the first sets it to 1 while
            // the text says 0 completed. The final n + 1, here 4, marks the end.
            progress->setValue(i + 1);
            progress->setLabelText(
                tr("Exporting data for patient %1...<br><br>Completed %2 of %3 patients. Please wait!")
                    .arg(id)
                    .arg(i)
                    .arg(n));
        }
        // User input is let in here, unlike during the requests, so that a click on cancel is
        // seen. No record request is outstanding between two subjects.
        QCoreApplication::processEvents();
        if (writeSubjectData(id))
            ++count;
        // Checked before the cancel button, so a loss is reported as -2 even if the user cancelled
        // as well.
        if (lost)
            break;
        if (progress && progress->wasCanceled()) {
            cancelled = true;
            break;
        }
    }
    if (progress)
        progress->setValue(n + 1);
    if (lost)
        return -2;
    if (cancelled) {
        message = tr("Export CDISC ODM data was canceled.");
        return -1;
    }
    return count;
}
