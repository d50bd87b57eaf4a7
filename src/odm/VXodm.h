#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QXmlStreamWriter;
class Study;

// Writes one CDISC ODM 1.3.2 file: the chosen study events and forms as
// metadata and, when subjects were asked for, their clinical data. The
// calling order is fixed: settings, getSubjects, addMetaData for each event,
// createMetaData, createClinicalData, saveOdmStart, saveMetaData,
// saveClinicalData, saveOdmEnd.
class VXodm : public QObject
{
    Q_OBJECT
public:
    explicit VXodm(QObject *parent = nullptr);
    ~VXodm() override;

    void setStudy(Study *study);
    void setDescription(const QString &text) { description = text; }
    void setStudyDescription(const QString &text) { studyDescription = text; }
    void setOutputFile(const QString &path) { outputFileName = path; }
    void setStylesheet(const QString &path) { stylesheet = path; }
    void setSystemModule(bool on) { systemModule = on; }

    int getSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    bool addMetaData(unsigned visit, unsigned plate);
    void createMetaData();
    int eventCount() const;
    int formCount() const;
    void createClinicalData();
    bool saveOdmStart();
    void saveMetaData();
    int saveClinicalData();
    void saveOdmEnd();

    QString getFileOID() const { return fileOid; }
    QString getErrorText() const { return errorText; }

    QString odmVersion = QStringLiteral("1.3.2");
    QString description;
    QString fileOid;
    QString creationTime;
    QPointer<Study> study;
    QString outputFileName;
    QString stylesheet;
    QString errorText;
    QString studyDescription;
    bool systemModule = true;

private:
    QList<QPair<unsigned, unsigned>> events;
    QList<unsigned> visits;
    QList<unsigned> forms;
    QFile output;
    QXmlStreamWriter *xml = nullptr;
    bool xmlFailed = false;
};
