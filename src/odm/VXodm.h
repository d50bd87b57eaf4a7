#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class Study;

// Writes a study's metadata and clinical data as a CDISC ODM file. Until
// the clinical data export is built it writes the file's frame and the
// chosen study events, and no subjects.
class VXodm : public QObject
{
    Q_OBJECT
public:
    explicit VXodm(QObject *parent = nullptr);

    void setStudy(Study *study) { this->study = study; }
    void setDescription(const QString &text) { description = text; }
    void setStudyDescription(const QString &text) { studyDescription = text; }
    void setOutputFile(const QString &path) { outputFile = path; }
    void setStylesheet(const QString &path) { stylesheet = path; }
    void setSystemModule(bool on) { systemModule = on; }

    int getSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    void addMetaData(int visit, int plate);
    void createMetaData() { }
    int eventCount() const;
    int formCount() const;
    bool createClinicalData() { return true; }
    bool saveOdmStart();
    bool saveMetaData();
    int saveClinicalData() { return 0; }
    bool saveOdmEnd();

    QString getFileOID() const { return fileOID; }
    QString getErrorString() const { return errorString; }

private:
    bool write(const QByteArray &bytes);

    QPointer<Study> study;
    QString description;
    QString studyDescription;
    QString outputFile;
    QString stylesheet;
    bool systemModule = false;
    QList<QPair<int, int>> events;
    QString fileOID;
    QString errorString;
    QFile file;
};
