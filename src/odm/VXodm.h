#pragma once

#include "util/OutputFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class OdmBasicDefinitions;
class OdmClinicalData;
class OdmMetaDataVersion;
class OdmStudy;
class OdmBlockOutput;
class QXmlStreamWriter;
class Study;

// Writes one CDISC ODM 1.3.2 file: the metadata of the chosen visits and
// plates and, when subjects were chosen, their clinical data. The export
// handler drives it in a fixed order: setStudy, the settings, getSubjects,
// addMetaData for each study event, createMetaData, createClinicalData,
// then saveOdmStart, saveMetaData, saveClinicalData and saveOdmEnd.
class VXodm : public QObject
{
    Q_OBJECT
public:
    explicit VXodm(QObject *parent = nullptr);
    ~VXodm() override;

    void setStudy(Study *study);
    void setDescription(const QString &text) { description = text; }
    void setStudyDescription(const QString &text);
    void setOutputFile(const QString &path) { outputFile = path; }
    void setStylesheet(const QString &path) { stylesheet = path; }
    void setSystemModule(bool on);

    bool addMetaData(unsigned visit, unsigned plate);
    void createMetaData();
    int eventCount() const;
    int formCount() const;

    OdmStudy *getStudy() const { return odmStudy; }
    OdmMetaDataVersion *getMetaDataVersion() const;
    OdmBasicDefinitions *getBasicDefinitions() const;
    OdmClinicalData *getClinicalData() const { return clinicalData; }

    // The number of subjects found, -1 when the server's answer failed
    // (getClinicalData()->getMessage() says why).
    int getSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    void createClinicalData();
    // The subjects written; -1 cancelled, -2 the connection was lost.
    int saveClinicalData();

    bool saveOdmStart();
    // False when the file could not take what was written.
    bool saveMetaData();
    // False when any write to the file failed since it was opened. The
    // file takes its name only then, whole; until then an old file stays.
    bool saveOdmEnd();
    // The export is no export (its records could not all be fetched):
    // saveOdmEnd puts no file in place.
    void discardOutput() { keepOutput = false; }

    QString getFileOID() const { return fileOID; }
    QString getCreationDateTime() const { return creationDateTime; }
    QString getErrorString() const { return errorText; }

    bool beginDocument();
    void beginOdm();
    void beginStudy();
    void beginGlobalVariables();
    void endGlobalVariables();
    void beginBasicDefinitions();
    void endBasicDefinitions();
    void beginMetaDataVersion();
    void beginMetaDataProtocol();
    void endMetaDataProtocol();
    void endMetaDataVersion();
    void endStudy();
    void endOdm();
    void endDocument();
    void clear();
    void writeStudyEventRefs();
    void writeStudyEventDefs();
    void writeFormDefs();
    void writeItemGroupDefs();
    void writeItemDefs();
    void writeCodeList();

private:
    bool canWriteStudy() const;
    bool canWriteVersion() const;
    // Notes a failed write of the file.
    bool checkWritten();
    // "Error: unable to write file" with the file and the system's cause.
    QString unwrittenText(const QString &cause) const;
    // Opens a definition element with its OID, its name (the OID where it
    // has none) and whether it repeats.
    void startDef(const QString &element, const QString &oid, const QString &name, bool repeating);
    // An empty reference element: the OID it names under `oidAttribute`, its
    // order and whether it is mandatory.
    void writeRef(const QString &element, const QString &oidAttribute, const QString &oid, int order, bool mandatory);
    // A definition's comment attribute and its description element, each
    // only when it has text (attributes first: they go before any child).
    void writeNotes(const QString &comment, const QString &description);
    // Writes what is gathered and closes the export file.
    void closeFile();

    QString odmVersion = QStringLiteral("1.3.2");
    QString description;
    QString fileOID;
    QString fileType = QStringLiteral("Snapshot");
    QString sourceSystem = QStringLiteral("Vessaro");
    QString sourceSystemVersion = QStringLiteral("2014.0.0");
    QString creationDateTime;
    QPointer<Study> study;
    QXmlStreamWriter *writer = nullptr;
    std::unique_ptr<OutputFile> saved;
    QIODevice *file = nullptr; // the open export file
    OdmBlockOutput *output = nullptr; // between the writer and the file
    QString outputFile;
    QString stylesheet;
    QString errorText;
    OdmStudy *odmStudy = nullptr;
    OdmClinicalData *clinicalData = nullptr;
    QString studyDescription;
    bool writeFailed = false;
    bool keepOutput = true;
};
