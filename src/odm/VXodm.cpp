#include "odm/VXodm.h"

#include "model/Plate.h"
#include "model/Study.h"

#include <QDateTime>
#include <QXmlStreamWriter>

VXodm::VXodm(QObject *parent)
    : QObject(parent)
{ }

VXodm::~VXodm()
{
    delete xml;
}

void VXodm::setStudy(Study *s)
{
    study = s;
    const QDateTime now = QDateTime::currentDateTime();
    creationTime = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    fileOid
        = QStringLiteral("VX.%1.%2").arg(s ? s->getNumber() : 0).arg(now.toString(QStringLiteral("yyyyMMddhhmmss")));
}

int VXodm::getSubjects(const QString &, const QString &, const QString &, const QString &)
{
    return 0;
}

bool VXodm::addMetaData(unsigned visit, unsigned plate)
{
    if (!study || !study->getPlate(plate))
        return false;
    events.append({ visit, plate });
    return true;
}

void VXodm::createMetaData()
{
    visits.clear();
    forms.clear();
    for (const auto &e : std::as_const(events)) {
        if (!visits.contains(e.first))
            visits.append(e.first);
        if (!forms.contains(e.second))
            forms.append(e.second);
    }
}

int VXodm::eventCount() const
{
    return int(visits.size());
}

int VXodm::formCount() const
{
    return int(forms.size());
}

void VXodm::createClinicalData() { }

bool VXodm::saveOdmStart()
{
    output.setFileName(outputFileName);
    if (outputFileName.isEmpty() || !output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorText = tr("Error: unable to write file '%1'").arg(outputFileName);
        return false;
    }
    xml = new QXmlStreamWriter(&output);
    xml->setAutoFormatting(true);
    xml->writeStartDocument();
    if (!stylesheet.isEmpty())
        xml->writeProcessingInstruction(
            QStringLiteral("xml-stylesheet"), QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(stylesheet));
    xml->writeStartElement(QStringLiteral("ODM"));
    xml->writeDefaultNamespace(QStringLiteral("http://www.cdisc.org/ns/odm/v1.3"));
    if (!description.isEmpty())
        xml->writeAttribute(QStringLiteral("Description"), description);
    xml->writeAttribute(QStringLiteral("FileType"), QStringLiteral("Snapshot"));
    xml->writeAttribute(QStringLiteral("FileOID"), fileOid);
    xml->writeAttribute(QStringLiteral("CreationDateTime"), creationTime);
    xml->writeAttribute(QStringLiteral("ODMVersion"), odmVersion);
    xml->writeAttribute(QStringLiteral("SourceSystem"), QStringLiteral("Vessaro"));
    xml->writeAttribute(QStringLiteral("SourceSystemVersion"), QStringLiteral("2014.0.0"));
    return true;
}

void VXodm::saveMetaData()
{
    if (!xml || !study)
        return;
    const QString oid = QStringLiteral("S.%1").arg(study->getNumber());
    xml->writeStartElement(QStringLiteral("Study"));
    xml->writeAttribute(QStringLiteral("OID"), oid);
    xml->writeStartElement(QStringLiteral("GlobalVariables"));
    xml->writeTextElement(QStringLiteral("StudyName"), study->getName());
    xml->writeTextElement(QStringLiteral("StudyDescription"), studyDescription);
    xml->writeTextElement(QStringLiteral("ProtocolName"), study->getName());
    xml->writeEndElement();
    xml->writeStartElement(QStringLiteral("MetaDataVersion"));
    xml->writeAttribute(QStringLiteral("OID"), QStringLiteral("MDV.1"));
    xml->writeAttribute(QStringLiteral("Name"), study->getName());
    xml->writeStartElement(QStringLiteral("Protocol"));
    for (unsigned v : std::as_const(visits)) {
        xml->writeEmptyElement(QStringLiteral("StudyEventRef"));
        xml->writeAttribute(QStringLiteral("StudyEventOID"), QStringLiteral("SE.%1").arg(v));
        xml->writeAttribute(QStringLiteral("Mandatory"), QStringLiteral("No"));
    }
    xml->writeEndElement();
    for (unsigned v : std::as_const(visits)) {
        xml->writeStartElement(QStringLiteral("StudyEventDef"));
        xml->writeAttribute(QStringLiteral("OID"), QStringLiteral("SE.%1").arg(v));
        xml->writeAttribute(QStringLiteral("Name"), QStringLiteral("Visit %1").arg(v));
        xml->writeAttribute(QStringLiteral("Repeating"), QStringLiteral("No"));
        xml->writeAttribute(QStringLiteral("Type"), QStringLiteral("Common"));
        for (const auto &e : std::as_const(events)) {
            if (e.first != v)
                continue;
            xml->writeEmptyElement(QStringLiteral("FormRef"));
            xml->writeAttribute(
                QStringLiteral("FormOID"), QStringLiteral("F.%1").arg(e.second, 3, 10, QLatin1Char('0')));
            xml->writeAttribute(QStringLiteral("Mandatory"), QStringLiteral("No"));
        }
        xml->writeEndElement();
    }
    for (unsigned p : std::as_const(forms)) {
        const Plate *plate = study->getPlate(p);
        xml->writeEmptyElement(QStringLiteral("FormDef"));
        xml->writeAttribute(QStringLiteral("OID"), QStringLiteral("F.%1").arg(p, 3, 10, QLatin1Char('0')));
        xml->writeAttribute(QStringLiteral("Name"), plate ? plate->description : QString());
        xml->writeAttribute(QStringLiteral("Repeating"), QStringLiteral("No"));
    }
    xml->writeEndElement();
    xml->writeEndElement();
}

int VXodm::saveClinicalData()
{
    if (!xml || !study)
        return 0;
    xml->writeStartElement(QStringLiteral("ClinicalData"));
    xml->writeAttribute(QStringLiteral("StudyOID"), QStringLiteral("S.%1").arg(study->getNumber()));
    xml->writeAttribute(QStringLiteral("MetaDataVersionOID"), QStringLiteral("MDV.1"));
    xml->writeEndElement();
    return 0;
}

void VXodm::saveOdmEnd()
{
    if (xml) {
        xml->writeEndDocument();
        xmlFailed = xml->hasError();
        delete xml;
        xml = nullptr;
    }
    if (output.isOpen()) {
        // A write that failed on the way is reported, not passed as done.
        output.flush();
        if ((xmlFailed || output.error() != QFileDevice::NoError) && errorText.isEmpty())
            errorText = tr("Error: unable to write file '%1'").arg(outputFileName);
        output.close();
    }
}
