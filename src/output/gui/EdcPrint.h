#pragma once

#include "model/RangeList.h"

#include <QBrush>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DB;
class Field;
class QEvent;
class QProgressDialog;
class Record;
class Study;
class VXeventLoop;
class VXwatermark;

// The paper of the default printer is A4 (else US Letter); the font family
// pages are printed in.
extern bool is_A4_size;
extern QString EDC_PRINT_FONT;

// The page printer of an open study: one object serves one print run. The
// caller names the records to print, the object fetches them with their
// queries and reasons, and draws each page (page image or blank CRF, header,
// values, watermark) onto a printer or into an image.
class EdcPrint : public QObject
{
    Q_OBJECT
public:
    // Which kind of page image a page shows; it labels the page header.
    enum Image_Type { IMAGE_NONE = 0, IMAGE_PRIMARY = 1, IMAGE_SECONDARY = 2 };

    explicit EdcPrint(Study *study);
    ~EdcPrint() override;

    void setRecord(unsigned long long id, unsigned int plate, unsigned int visit);
    // Lines of "id|plate|visit"; a short line or an unknown plate adds nothing.
    void setRecords(const QStringList &keys);
    // A placeholder for the keys (owned by the caller), or null when the
    // study has no such plate.
    Record *newRecord(unsigned long long id, unsigned int plate, unsigned int visit) const;
    Record *findRecord(unsigned long long id, unsigned int plate, unsigned int visit) const;
    // Fetches every named record; false when it had to stop (no connection
    // or a failed request, errorText then says why).
    bool getRecords();
    // The arrival context of a fax page image, "NA" when the server has none.
    QString getContext(const QString &imageName, bool withId);

    bool isMissingValue(const QString &text) const;
    bool isNullValue(Field *field, const QString &text) const;

    const QList<Record *> &getRecordList() const { return records; }
    QString getErrorText() const { return errorText; }
    VXwatermark *getWatermark() const { return watermark; }

    bool event(QEvent *e) override;

    // The output file of a save as PDF; empty prints.
    void setOutputFile(const QString &path) { pdfFileName = path; }
    QString getOutputFile() const { return pdfFileName; }
    bool printFax(int outputKind, int printFlags, const QList<Record *> &records, bool allImages);

    // What the last printFax of any printer was asked, for the callers'
    // tests: "kind|flags|all|pid:visit:plate,..." and the file.
    static QString lastRequest();
    static QString lastFile();

    void setExpPlates(const QString &plates);

    // The page image, waiting for the study to fetch it when it is not yet
    // in the cache; a null image when it did not come.
    QImage waitForImage(const QString &name);

signals:
    void RequestProcessed(int status);

public slots:
    void slotImageAvailable(QString name);

public:
    QPointer<Study> study;
    QPointer<DB> db;
    QString errorText;
    QString imageName;
    bool imageWait = true;
    bool colorMode = false;
    // 1 values, 2 key fields only, 4 no field values.
    int drawMode = 1;
    QList<Record *> records;
    VXeventLoop *waitLoop = nullptr;
    QProgressDialog *progress = nullptr;
    int fontSize = 18;
    float pageScale = 0;
    VXwatermark *watermark = nullptr;
    int pageCount = 0;
    bool newPage = false;
    int completedRequested = 0;
    int completedPrinted = 0;
    int blankRequested = 0;
    int blankPrinted = 0;
    int imagesRequested = 0;
    int imagesPrinted = 0;
    QString pdfFileName;
    Q_UINT32RangeList expPlates;
    bool expandText = false;
    bool sideBySide = false;
    bool withSecondary = false;
    bool isBackground = true;
    bool printVisitNumber = true;
    bool receiptWait = false;
    bool contextWithId = false;
    QString context;

private:
    void readRecordReply(const QByteArray &body);
    void readReceipt(const QByteArray &body);
};
