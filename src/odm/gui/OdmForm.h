#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Study;

// The CDISC ODM export settings: study description, output file,
// stylesheet, system fields, the subjects or sites of the clinical data and
// the forms and study events of the metadata. It writes nothing: "Start
// Export" emits OdmExportStart() and the main window reads the getters.
class OdmForm : public QDialog
{
    Q_OBJECT
public:
    explicit OdmForm(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setSiteList(const QStringList &sites);

    QString getStudy() const;
    QString getStudyDescription() const;
    QString getDescription() const { return QString(); }
    QString getOutputFile() const;
    QString getStylesheet() const;
    QString getPatients() const;
    QString getSites() const;
    QString getPlates() const;
    QString getVisits() const;
    QStringList getStudyEvents() const;
    bool isSystemModule() const;
    bool isAutoClose() const;

    QLabel *studyLbl;
    QLineEdit *descVal, *fileVal, *styleVal, *spVal;
    QCheckBox *sysCk, *closeCk;
    QGroupBox *dataBox;
    QComboBox *spBox;
    QTableWidget *pvTbl;
    QPushButton *exportBtn, *cancelBtn;

public slots:
    int exec() override;
    void slotExport();
    void slotCancel();

signals:
    void OdmExportStart();

private:
    void populateTable();
    QPointer<Study> study;
};
