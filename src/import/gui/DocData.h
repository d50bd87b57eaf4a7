#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>

class DocReader;

// The key status of one PDF page in the document import.
enum DocKey_Status {
    DocKey_Invalid = 0,
    DocKey_Identified = 1,
    DocKey_Selected = 2,
    DocKey_Locked = 3,
    DocKey_NoPermission = 4,
    DocKey_OtherStudy = 5,
    DocKey_Duplicate = 6,
};

// The page key table of one PDF file: one line per page,
// "patient|plate|visit|status|image". It has the reader render the file,
// fills the keys from each page's barcode and the default keys, and serves
// every read and write of page keys. Whether keys are valid is decided by
// the model above it.
class DocData : public QObject
{
    Q_OBJECT
public:
    DocData();
    ~DocData() override;

    int readPDF(const QString &file);
    void setDefaultKeys(int study, qint64 patient, int visit, int plate);
    void clear();

    int numRows() const { return int(rows.size()); }
    int numCols() const { return int(headers.size()); }
    QString getHeader(int column) const;
    QString getKey(int row, bool withDefaults) const;
    QString getPatient(int row) const;
    QString getPlate(int row) const;
    QString getVisit(int row) const;
    QString getStatus(int row) const;
    QString getImage(int row) const;
    QString cell(int row, int column) const;
    void setPatient(int row, const QString &text);
    void setPlate(int row, const QString &text);
    void setVisit(int row, const QString &text);
    void setStatus(int row, const QString &text);
    void setCell(int row, int column, const QString &text);
    int numIdentified() const;
    int numChecked() const;
    int numBadStudies() const { return badStudies; }
    bool isKeySelected(qint64 patient, int visit, int plate) const;

    DocReader *reader = nullptr;
    QStringList headers;
    QStringList rows;
    int badStudies = 0;
    int studyNumber = -1;
    qint64 defaultPatient = -1;
    int defaultVisit = -1;
    int defaultPlate = -1;
    int importMode = 1;

signals:
    void RunLongJob(bool on);

private:
    QString field(int row, int number) const;
    void setField(int row, int number, const QString &text);
    void showMessage(QMessageBox::Icon icon, const QString &text, bool wrap);
};
