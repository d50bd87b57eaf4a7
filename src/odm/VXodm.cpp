/*
 * Turns a study's metadata tree and its clinical data into one XML document, pushed element by
 * element through a single stream writer. The writer feeds a gathering buffer, the buffer feeds
 * the file, and the file is committed only if no write has failed. Begin and end calls work on one
 * stack of open elements, so they must nest, and both halves of a pair test the same condition.
 * Failures collect in a flag that stays set until the next document begins. The writer is made by
 * setStudy and deleted when the document ends, so another file needs setStudy again.
 */
#include "odm/VXodm.h"

#include "model/Study.h"
#include "model/VXdateTime.h"
#include "odm/OdmBlockOutput.h"
#include "odm/OdmClinicalData.h"
#include "odm/OdmMetaData.h"

#include <QFile>
#include <QXmlStreamWriter>

namespace {
// Used twice in the root element: as the default namespace and as the first half of the
// schemaLocation pair. A validator matches the schema file to the document by this text, so the
// two must stay identical.
const QString odmNamespace = QStringLiteral("http://www.cdisc.org/ns/odm/v1.3");

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The schema wants a name on every definition: one the setup leaves empty
// is written as the definition's OID.
QString nameOr(const QString &name, const QString &oid)
{
    // A null name counts as empty, but one made of blanks is kept: with the OID "F.12", "" gives
    // "F.12" while " " stays " ".
    return name.isEmpty() ? oid : name;
}
} // namespace

VXodm::VXodm(QObject *parent)
    : QObject(parent)
{
    // The switch is global, so building a writer turns it on for the whole program;
    // setSystemModule(false) has to come after construction.
    incl_sys_module = true;
}

VXodm::~VXodm()
{
    clear();
}

void VXodm::setSystemModule(bool on)
{
    incl_sys_module = on;
}

void VXodm::setStudyDescription(const QString &text)
{
    studyDescription = text;
    if (odmStudy)
        odmStudy->StudyDescription = text;
}

// Starts over: whatever an earlier call built is deleted, so pointers got from getStudy,
// getMetaDataVersion or getClinicalData are no longer valid. With null, only the time stamp and a
// file OID without a study number are set, and beginDocument then returns false for want of a
// writer.
void VXodm::setStudy(Study *s)
{
    study = s;
    // The clock is read once, so the creation time and the file OID name the same moment.
    const QDateTime now = VXdateTime::now();
    creationDateTime = now.toString(Qt::ISODate);
    const QDate d = now.date();
    const QTime t = now.time();
    // Zero padding keeps the width fixed, so stamps sort by time. 5 March 2024, 14:07:09.042 gives
    // "20240305_140709042", and study 7 makes that "Study7_20240305_140709042".
    const QString stamp = QString::asprintf(
        "%04d%02d%02d_%02d%02d%02d%03d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    fileOID = stamp;
    delete writer;
    writer = nullptr;
    delete odmStudy;
    odmStudy = nullptr;
    delete clinicalData;
    clinicalData = nullptr;
    if (!s)
        return;
    fileOID = QStringLiteral("Study%1_%2").arg(s->getNumber()).arg(stamp);
    // Qt 6 writes UTF-8 only.
    writer = new QXmlStreamWriter;
    writer->setAutoFormatting(true);
    writer->setAutoFormattingIndent(1);
    odmStudy = new OdmStudy;
    odmStudy->setStudy(s);
    clinicalData = new OdmClinicalData;
    clinicalData->setStudy(s);
    clinicalData->setXmlWriter(writer);
}

OdmMetaDataVersion *VXodm::getMetaDataVersion() const
{
    return odmStudy ? odmStudy->getMetaDataVersion() : nullptr;
}

OdmBasicDefinitions *VXodm::getBasicDefinitions() const
{
    return odmStudy ? odmStudy->getBasicDefinitions() : nullptr;
}

bool VXodm::addMetaData(unsigned visit, unsigned plate)
{
    OdmMetaDataVersion *v = getMetaDataVersion();
    return v && v->addMetaData(visit, plate);
}

void VXodm::createMetaData()
{
    if (OdmMetaDataVersion *v = getMetaDataVersion())
        v->createMetaData();
}

int VXodm::eventCount() const
{
    const OdmMetaDataVersion *v = getMetaDataVersion();
    // No study set gives 0, the same as a study to which nothing was added.
    return v ? v->eventCount() : 0;
}

int VXodm::formCount() const
{
    const OdmMetaDataVersion *v = getMetaDataVersion();
    return v ? v->formCount() : 0;
}

// --- clinical data ---

int VXodm::getSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates)
{
    // Without a study the answer is 0, just as for a search that finds nobody; it is not reported
    // as a failure.
    return clinicalData ? clinicalData->getSubjects(sites, patients, visits, plates) : 0;
}

void VXodm::createClinicalData()
{
    OdmMetaDataVersion *v = getMetaDataVersion();
    if (!odmStudy || !clinicalData || !v)
        return;
    // The OIDs and event refs are handed over as they stand at this call, so the metadata has to
    // be complete first. A ref added to the protocol later is not passed on.
    clinicalData->setStudyOID(odmStudy->OID);
    clinicalData->setMetaDataVersionOID(v->OID);
    if (OdmMetaDataProtocol *p = v->getProtocol())
        for (OdmStudyEventRef *r : p->getStudyEventRefs())
            clinicalData->addStudyEventRef(r);
}

int VXodm::saveClinicalData()
{
    return clinicalData ? clinicalData->saveClinicalData() : 0;
}

// --- the document ---

bool VXodm::saveOdmStart()
{
    // The root element is opened only once the file is. On false, getErrorString has the cause if
    // the file would not open, but gets no new text if there was no writer.
    const bool ok = beginDocument();
    if (ok)
        beginOdm();
    return ok;
}

bool VXodm::checkWritten()
{
    // Gathered output is pushed out first, since a full disk shows only when the bytes go to the
    // file. The flag is not cleared here, so after one failure every later check of this document
    // is false too.
    if (output && !output->writeGathered())
        writeFailed = true;
    if (writer && file && writer->hasError())
        writeFailed = true;
    // The first cause is kept, as later errors often only follow from it.
    if (writeFailed && errorText.isEmpty())
        errorText = unwrittenText(file ? file->errorString() : QString());
    return !writeFailed;
}

QString VXodm::unwrittenText(const QString &cause) const
{
    return tr("Error: unable to write file '%1'").arg(outputFile) + QStringLiteral(": ") + cause;
}

bool VXodm::saveMetaData()
{
    // The ODM schema fixes this sequence: global variables, units, then the version with its
    // protocol, events, forms, item groups, items and code lists. Swapping two calls would still
    // give well-formed XML, but not a valid document.
    beginStudy();
    beginGlobalVariables();
    endGlobalVariables();
    beginBasicDefinitions();
    endBasicDefinitions();
    beginMetaDataVersion();
    OdmMetaDataVersion *v = getMetaDataVersion();
    if (v && v->getProtocol()) {
        beginMetaDataProtocol();
        writeStudyEventRefs();
        endMetaDataProtocol();
    }
    writeStudyEventDefs();
    writeFormDefs();
    writeItemGroupDefs();
    writeItemDefs();
    writeCodeList();
    endMetaDataVersion();
    endStudy();
    // Checking here lets the caller stop on a failed write before any clinical data is written.
    return checkWritten();
}

bool VXodm::saveOdmEnd()
{
    // Has to be read before endDocument, which deletes the writer and clears `file`; read
    // afterwards, it would be false every time.
    const bool opened = writer && file;
    // Closes the root opened by beginOdm. The call closes whichever element was opened last, so
    // everything inside the root must be closed by now.
    if (writer)
        writer->writeEndElement();
    endDocument();
    // discardOutput does not change this result: a discarded export whose writes all succeeded
    // still returns true, though no file is put in place.
    return opened && !writeFailed;
}

bool VXodm::beginDocument()
{
    if (!writer)
        return false;
    // Drops a document still open from an earlier start. This has to precede the new `saved`,
    // because the old output still points at the old file's device.
    closeFile();
    writeFailed = false;
    // A discardOutput made before this point is undone here, so it counts only once the document
    // is open.
    keepOutput = true;
    // Written beside its name, which it takes only when whole.
    saved = std::make_unique<OutputFile>(outputFile);
    if (!saved->open()) {
        errorText = unwrittenText(saved->errorString());
        saved.reset();
        return false;
    }
    file = saved->device();
    output = new OdmBlockOutput(file);
    writer->setDevice(output);
    writer->writeStartDocument(QStringLiteral("1.0"));
    // The instruction must stand before the root element. Its text is not escaped by the writer,
    // and the path sits in double quotes, so it is escaped here: "a&b.xsl" becomes "a&amp;b.xsl".
    if (!stylesheet.isEmpty())
        writer->writeProcessingInstruction(QStringLiteral("xml-stylesheet"),
            QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(stylesheet.toHtmlEscaped()));
    return true;
}

void VXodm::beginOdm()
{
    if (!writer)
        return;
    writer->writeStartElement(QStringLiteral("ODM"));
    writer->writeAttribute(QStringLiteral("xmlns"), odmNamespace);
    writer->writeAttribute(QStringLiteral("xmlns:ds"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    writer->writeAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    writer->writeAttribute(QStringLiteral("xsi:schemaLocation"), odmNamespace + QStringLiteral(" ODM1-3-2.xsd"));
    writer->writeAttribute(QStringLiteral("ODMVersion"), odmVersion);
    writer->writeAttribute(QStringLiteral("FileOID"), fileOID);
    writer->writeAttribute(QStringLiteral("FileType"), fileType);
    writer->writeAttribute(QStringLiteral("Description"), description);
    writer->writeAttribute(QStringLiteral("SourceSystem"), sourceSystem);
    writer->writeAttribute(QStringLiteral("SourceSystemVersion"), sourceSystemVersion);
    writer->writeAttribute(QStringLiteral("CreationDateTime"), creationDateTime);
}

bool VXodm::canWriteStudy() const
{
    return writer && odmStudy;
}

bool VXodm::canWriteVersion() const
{
    // When this is true, callers may use getMetaDataVersion() without a null test of their own.
    return writer && odmStudy && getMetaDataVersion();
}

void VXodm::beginStudy()
{
    if (!canWriteStudy())
        return;
    writer->writeStartElement(QStringLiteral("Study"));
    writer->writeAttribute(QStringLiteral("OID"), odmStudy->OID);
}

void VXodm::beginGlobalVariables()
{
    if (!canWriteStudy())
        return;
    writer->writeStartElement(QStringLiteral("GlobalVariables"));
    writer->writeTextElement(QStringLiteral("StudyName"), odmStudy->StudyName);
    writer->writeTextElement(QStringLiteral("StudyDescription"), odmStudy->StudyDescription);
    writer->writeTextElement(QStringLiteral("ProtocolName"), odmStudy->ProtocolName);
}

void VXodm::endGlobalVariables()
{
    if (canWriteStudy())
        writer->writeEndElement();
}

void VXodm::beginBasicDefinitions()
{
    if (!canWriteStudy())
        return;
    writer->writeStartElement(QStringLiteral("BasicDefinitions"));
    if (const OdmBasicDefinitions *b = getBasicDefinitions()) {
        // The unit text serves as both name and symbol: "kg" gives Name="kg" and a Symbol whose
        // TranslatedText is "kg". Items refer to a unit by the OID written here. The two end calls
        // close Symbol, then MeasurementUnit.
        for (const OdmMeasurementUnit *u : b->getMeasurementUnits()) {
            writer->writeStartElement(QStringLiteral("MeasurementUnit"));
            writer->writeAttribute(QStringLiteral("OID"), u->OID);
            writer->writeAttribute(QStringLiteral("Name"), u->units);
            writer->writeStartElement(QStringLiteral("Symbol"));
            writer->writeTextElement(QStringLiteral("TranslatedText"), u->units);
            writer->writeEndElement();
            writer->writeEndElement();
        }
    }
}

void VXodm::endBasicDefinitions()
{
    if (canWriteStudy())
        writer->writeEndElement();
}

void VXodm::beginMetaDataVersion()
{
    if (!canWriteVersion())
        return;
    const OdmMetaDataVersion *v = getMetaDataVersion();
    writer->writeStartElement(QStringLiteral("MetaDataVersion"));
    writer->writeAttribute(QStringLiteral("OID"), v->OID);
    writer->writeAttribute(QStringLiteral("Name"), v->Name);
    if (!v->Description.isEmpty())
        writer->writeAttribute(QStringLiteral("Description"), v->Description);
}

void VXodm::beginMetaDataProtocol()
{
    // The end call asks for the protocol afresh, so it must not be removed in between: the end
    // would be skipped, and the definitions that follow would land inside Protocol.
    if (canWriteVersion() && getMetaDataVersion()->getProtocol())
        writer->writeStartElement(QStringLiteral("Protocol"));
}

void VXodm::endMetaDataProtocol()
{
    if (canWriteVersion() && getMetaDataVersion()->getProtocol())
        writer->writeEndElement();
}

void VXodm::endMetaDataVersion()
{
    if (canWriteVersion())
        writer->writeEndElement();
}

void VXodm::endStudy()
{
    if (canWriteStudy())
        writer->writeEndElement();
}

void VXodm::endOdm()
{
    // For callers that take the steps one by one. saveOdmEnd closes the root itself, so the two
    // are not used together.
    if (writer)
        writer->writeEndElement();
}

void VXodm::endDocument()
{
    // Also closes any elements still open, so a document cut short ends well-formed.
    if (writer && file)
        writer->writeEndDocument();
    if (file) {
        // The last gathered bytes must reach the file before the commit. Committing after a failed
        // write or a discard would put an incomplete export in the place of an older file, so both
        // are tested first.
        checkWritten();
        if (!writeFailed && keepOutput && !saved->commit()) {
            writeFailed = true;
            errorText = unwrittenText(saved->errorString());
        }
        closeFile();
    }
    // The writer serves one document only. The clinical data outlives it and would keep a dangling
    // pointer, so its link is cut as well.
    delete writer;
    writer = nullptr;
    if (clinicalData)
        clinicalData->setXmlWriter(nullptr);
}

// What the writer gathered went to the file before it was put in place
// (checkWritten); the writer's output goes before the file it wrote into,
// which a failed commit may have freed already.
void VXodm::closeFile()
{
    // Detached first, as the writer would otherwise still point at the output deleted next.
    if (writer)
        writer->setDevice(nullptr);
    delete output;
    output = nullptr;
    file = nullptr;
    // A file not put in place by now goes.
    saved.reset();
}

void VXodm::clear()
{
    // Comes first, while the writer still exists to be detached from its output. A document still
    // open is dropped, not completed; the destructor relies on this too.
    closeFile();
    delete writer;
    writer = nullptr;
    delete odmStudy;
    odmStudy = nullptr;
    delete clinicalData;
    clinicalData = nullptr;
}

// --- metadata elements ---

void VXodm::startDef(const QString &element, const QString &oid, const QString &name, bool repeating)
{
    // Does not test the writer, so callers check canWriteVersion first. The element stays open:
    // the caller can add more attributes before the first child, and has to close it.
    writer->writeStartElement(element);
    writer->writeAttribute(QStringLiteral("OID"), oid);
    writer->writeAttribute(QStringLiteral("Name"), nameOr(name, oid));
    writer->writeAttribute(QStringLiteral("Repeating"), yesNo(repeating));
}

void VXodm::writeNotes(const QString &comment, const QString &description)
{
    if (!comment.isEmpty())
        writer->writeAttribute(QStringLiteral("Comment"), comment);
    // Once this child starts, the definition takes no more attributes, which is why Domain and
    // Length are written before writeNotes is called.
    if (!description.isEmpty()) {
        writer->writeStartElement(QStringLiteral("Description"));
        writer->writeTextElement(QStringLiteral("TranslatedText"), description);
        writer->writeEndElement();
    }
}

void VXodm::writeRef(const QString &element, const QString &oidAttribute, const QString &oid, int order, bool mandatory)
{
    // An empty element takes attributes until something else is written and needs no end call; a
    // writeEndElement here would close the definition around it. Order 2, not mandatory, gives
    // OrderNumber="2" Mandatory="No".
    writer->writeEmptyElement(element);
    writer->writeAttribute(oidAttribute, oid);
    writer->writeAttribute(QStringLiteral("OrderNumber"), QString::number(order));
    writer->writeAttribute(QStringLiteral("Mandatory"), yesNo(mandatory));
}

void VXodm::writeStudyEventRefs()
{
    if (!canWriteVersion() || !getMetaDataVersion()->getProtocol())
        return;
    // Numbered by place in the list: three refs get 1, 2 and 3, and moving one renumbers the
    // others.
    int p = 1;
    for (const OdmStudyEventRef *r : getMetaDataVersion()->getProtocol()->getStudyEventRefs()) {
        writeRef(QStringLiteral("StudyEventRef"), QStringLiteral("StudyEventOID"), r->OID, p++, r->Mandatory);
    }
}

void VXodm::writeStudyEventDefs()
{
    if (!canWriteVersion())
        return;
    for (const OdmStudyEventDef *d : getMetaDataVersion()->studyEventDefs) {
        startDef(QStringLiteral("StudyEventDef"), d->OID, d->Name, d->Repeating);
        // Follows startDef directly, because a FormRef written first would end the attributes.
        writer->writeAttribute(QStringLiteral("Type"), d->Type);
        for (const OdmFormRef *f : d->getFormRefs()) {
            writeRef(QStringLiteral("FormRef"), QStringLiteral("FormOID"), f->FormOID, f->OrderNumber, f->Mandatory);
        }
        writer->writeEndElement();
    }
}

void VXodm::writeFormDefs()
{
    if (!canWriteVersion())
        return;
    for (const OdmFormDef *d : getMetaDataVersion()->formDefs) {
        startDef(QStringLiteral("FormDef"), d->OID, d->Name, d->Repeating);
        // Starts again for each form, so a form with two groups has 1 and 2, and the next begins
        // at 1.
        int q = 1;
        for (const OdmItemGroupRef *g : d->getItemGroupRefs()) {
            writeRef(
                QStringLiteral("ItemGroupRef"), QStringLiteral("ItemGroupOID"), g->ItemGroupOID, q++, g->Mandatory);
        }
        writer->writeEndElement();
    }
}

void VXodm::writeItemGroupDefs()
{
    if (!canWriteVersion())
        return;
    for (const OdmItemGroupDef *d : getMetaDataVersion()->itemGroupDefs) {
        startDef(QStringLiteral("ItemGroupDef"), d->OID, d->Name, d->Repeating);
        if (!d->Domain.isEmpty())
            writer->writeAttribute(QStringLiteral("Domain"), d->Domain);
        writeNotes(d->Comment, d->Description);
        for (const OdmItemRef *i : d->getItemRefs()) {
            writeRef(QStringLiteral("ItemRef"), QStringLiteral("ItemOID"), i->ItemOID, i->OrderNumber, i->Mandatory);
        }
        writer->writeEndElement();
    }
}

void VXodm::writeItemDefs()
{
    if (!canWriteVersion())
        return;
    for (const OdmItemDef *d : getMetaDataVersion()->itemDefs) {
        // Does not go through startDef, since that would add a Repeating attribute, which ItemDef
        // does not have in ODM.
        writer->writeStartElement(QStringLiteral("ItemDef"));
        writer->writeAttribute(QStringLiteral("OID"), d->OID);
        writer->writeAttribute(QStringLiteral("Name"), nameOr(d->Name, d->OID));
        writer->writeAttribute(QStringLiteral("DataType"), d->DataType);
        // Zero means no length is known, and the attribute is left out; 8 gives Length="8".
        if (d->Length > 0)
            writer->writeAttribute(QStringLiteral("Length"), QString::number(d->Length));
        writeNotes(d->Comment, d->Description);
        // The schema wants the unit ref after the description and before the code list refs.
        if (d->unitRef) {
            writer->writeEmptyElement(QStringLiteral("MeasurementUnitRef"));
            writer->writeAttribute(QStringLiteral("MeasurementUnitOID"), d->unitRef->OID);
        }
        for (const OdmCodeListRef *c : d->getCodeListRefs()) {
            // A code list without items is not written, and nothing may
            // refer to it.
            if (!c->codeList || c->codeList->getItems().isEmpty())
                continue;
            writer->writeEmptyElement(QStringLiteral("CodeListRef"));
            writer->writeAttribute(QStringLiteral("CodeListOID"), c->CodeListOID);
        }
        writer->writeEndElement();
    }
}

void VXodm::writeCodeList()
{
    if (!canWriteVersion())
        return;
    for (const OdmCodeList *l : getMetaDataVersion()->codeLists) {
        // Must stay the same test as in writeItemDefs: if only one of them changed, an item could
        // refer to a list that is not in the file, or a written list would have no ref.
        if (l->getItems().isEmpty())
            continue;
        writer->writeStartElement(QStringLiteral("CodeList"));
        writer->writeAttribute(QStringLiteral("OID"), l->OID);
        writer->writeAttribute(QStringLiteral("Name"), nameOr(l->Name, l->OID));
        writer->writeAttribute(QStringLiteral("DataType"), l->DataType);
        for (const OdmCodeListItem *i : l->getItems()) {
            writer->writeStartElement(QStringLiteral("CodeListItem"));
            // The stored code becomes the attribute and its meaning the nested text: code "1" with
            // decode "Yes" gives CodedValue="1" and a TranslatedText of "Yes".
            writer->writeAttribute(QStringLiteral("CodedValue"), i->codedValue);
            writer->writeStartElement(QStringLiteral("Decode"));
            writer->writeTextElement(QStringLiteral("TranslatedText"), i->decode);
            writer->writeEndElement();
            writer->writeEndElement();
        }
        writer->writeEndElement();
    }
}
