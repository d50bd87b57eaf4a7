#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class Study;

// The options of an ODM export: study texts, output file and stylesheet,
// the subjects or sites, and the forms with their visits.
class OdmForm : public QDialog
{
    Q_OBJECT
public:
    explicit OdmForm(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setSiteList(const QStringList &sites) { siteList = sites; }
    QStringList getSiteList() const { return siteList; }

    QString getStudy() const { return studyName.trimmed(); }
    QString getStudyDescription() const { return studyDescription.trimmed(); }
    QString getDescription() const { return QString(); }
    QString getOutputFile() const { return outputFile.trimmed(); }
    QString getStylesheet() const { return stylesheet.trimmed(); }
    QString getPatients() const { return bySites ? QString() : subjects.trimmed(); }
    QString getSites() const { return bySites ? subjects.trimmed() : QString(); }
    QString getPlates() const { return plates; }
    QString getVisits() const { return visits; }
    QStringList getStudyEvents() const { return studyEvents; }
    bool isSystemModule() const { return systemModule; }
    bool isAutoClose() const { return autoClose; }

    QString studyName;
    QString studyDescription;
    QString outputFile;
    QString stylesheet;
    QString subjects;
    bool bySites = false;
    QString plates;
    QString visits;
    QStringList studyEvents;
    bool systemModule = false;
    bool autoClose = false;

public slots:
    int exec() override;

signals:
    void OdmExportStart();

private:
    QPointer<Study> study;
    QStringList siteList;
};
