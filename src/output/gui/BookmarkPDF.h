#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class EdcTask;
class Study;

// The package writer of a study: the record keys of one patient's package
// go in with setRecord(), create() writes them as one PDF into the file
// setOutputPdf() opened, keyClear() starts the next package.
class BookmarkPDF : public QObject
{
    Q_OBJECT
public:
    explicit BookmarkPDF(Study *study);
    ~BookmarkPDF() override;

    bool init(const QString &password, const QString &visitMap, const QString &fileMap, const QString &sortMap,
        const QString &pageMap, const QString &blinds, const QString &title, const QString &header,
        const QString &footer, int blindMargin, int nesting, bool sortEnabled);
    // The same opening the output file first (the record tree's bookmarked
    // PDF of chosen pages).
    bool init(const QString &outFile, const QString &password, const QString &visitMap, const QString &fileMap,
        const QString &sortMap, const QString &pageMap, const QString &blinds, const QString &title,
        const QString &header, const QString &footer, int blindMargin, int nesting, bool sortEnabled);
    void setRecord(unsigned long long patientId, unsigned int plate, unsigned int visit);
    // Page keys of patient id, plate and visit joined by "|".
    void setRecords(const QStringList &keys);
    // Every page of the task set.
    void setRecords(EdcTask *task);
    bool setOutputPdf(const QString &path);
    // The number of pages written; 0 or less when none.
    int create(bool primaryImages, bool allImages, bool edcData, bool faxData, bool lostData, bool colour, bool history,
        qint64 patientId, const QString &visits, const QString &plates);
    void keyClear();
    void setPackageDone();
    int recordCount() const { return int(records.size()); }

    // Test hook: the user cancels while the package of that number (from 1)
    // is written; 0 never.
    static void setCancelAt(int package);

    struct Key
    {
        unsigned long long id;
        unsigned int plate;
        unsigned int visit;
    };

    QPointer<Study> study;
    QList<Key> records;
    QString historyLabel;
    int packageCount = 0;
    int packagesDone = 0;
    QString errorText;
    // The HTML log of the last run.
    QString detailLog;
    bool cancelled = false;
    QString title;

private:
    QFile output;
};
