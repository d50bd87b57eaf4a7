#include "odm/VXodm.h"

#include "model/Study.h"

#include <QDateTime>
#include <QSet>

VXodm::VXodm(QObject *parent)
    : QObject(parent)
{ }

int VXodm::getSubjects(const QString &, const QString &, const QString &, const QString &)
{
    return 0;
}

void VXodm::addMetaData(int visit, int plate)
{
    if (!events.contains({ visit, plate }))
        events.append({ visit, plate });
}

int VXodm::eventCount() const
{
    QSet<int> visits;
    for (const auto &e : events)
        visits.insert(e.first);
    return int(visits.size());
}

int VXodm::formCount() const
{
    QSet<int> plates;
    for (const auto &e : events)
        plates.insert(e.second);
    return int(plates.size());
}

bool VXodm::write(const QByteArray &bytes)
{
    if (file.write(bytes) == bytes.size())
        return true;
    errorString = tr("Error: unable to write file '%1'").arg(outputFile);
    return false;
}

bool VXodm::saveOdmStart()
{
    errorString.clear();
    file.close();
    file.setFileName(outputFile);
    if (outputFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorString = tr("Error: unable to write file '%1'").arg(outputFile);
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    fileOID = QStringLiteral("Ostrella.%1.%2")
                  .arg(study ? study->getNumber() : 0)
                  .arg(now.toString(QStringLiteral("yyyyMMddHHmmss")));
    QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!stylesheet.isEmpty())
        head += "<?xml-stylesheet type=\"text/xsl\" href=\"" + stylesheet.toHtmlEscaped().toUtf8() + "\"?>\n";
    head += "<ODM xmlns=\"http://www.cdisc.org/ns/odm/v1.3\" ODMVersion=\"1.3.2\" FileType=\"Snapshot\" FileOID=\""
        + fileOID.toHtmlEscaped().toUtf8() + "\" CreationDateTime=\"" + now.toString(Qt::ISODate).toUtf8()
        + "\" Description=\"" + description.toHtmlEscaped().toUtf8() + "\">\n";
    return write(head);
}

bool VXodm::saveMetaData()
{
    const QString oid = QString::number(study ? study->getNumber() : 0);
    QByteArray xml = "<Study OID=\"" + oid.toUtf8() + "\">\n<GlobalVariables>\n<StudyName>"
        + (study ? study->getName() : QString()).toHtmlEscaped().toUtf8() + "</StudyName>\n<StudyDescription>"
        + studyDescription.toHtmlEscaped().toUtf8() + "</StudyDescription>\n<ProtocolName>"
        + (study ? study->getName() : QString()).toHtmlEscaped().toUtf8()
        + "</ProtocolName>\n</GlobalVariables>\n</Study>\n";
    return write(xml);
}

bool VXodm::saveOdmEnd()
{
    const bool ok = write("</ODM>\n");
    file.close();
    return ok && file.error() == QFile::NoError;
}
