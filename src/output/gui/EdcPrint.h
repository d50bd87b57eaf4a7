#pragma once

#include "model/RangeList.h"
#include "net/AccountedRun.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <functional>
#include <memory>
#include <utility>

class DB;
class EdcTask;
class PrintedFile;
class Field;
class QEvent;
class QPainter;
class QPrinter;
class QProgressDialog;
class Record;
class Study;
class TaskPatient;
class TaskVisit;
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

    // Print runs. output: 0 printer, 1 printer with field colours, 2 PDF
    // file pdfFileName, 3 the same with colours. options: 1 completed pages
    // (fax data pages), 2 blank pages, 4 CRF images (fax images), 8 side by
    // side. Each run reports to the user itself.
    void print(int output, int options, bool allImages);
    void printTask(int output, int options, EdcTask *task, bool allImages);
    void printSideBySide(int output);
    void printSideBySideTask(int output, EdcTask *task);
    // The records stay the caller's.
    void printFax(int output, int options, const QList<Record *> &records, bool allImages);
    // Takes the records over; saves when pdfFileName is set.
    void printBlankCrfs(QList<Record *> &records, bool printVisitNumber);
    void setExpPlates(const QString &plates);

    // The page image, waiting for the study to fetch it when it is not yet
    // in the cache; a null image when it did not come. When the server
    // refused it, imageRefusal gets the server's text (the first refusal
    // is kept).
    QImage waitForImage(const QString &name);
    // A page image the server refused: the page cannot be drawn and the
    // run fails, where a missing image prints as a blank page.
    QString imageRefusal;

    // Page drawing: one page on the printer (a missing image becomes a
    // blank page; false when not even that could be made, or when the
    // server refused the image).
    bool draw_image(QPrinter *printer, QPainter *painter, const QString &name, Record *record, Image_Type type);
    void draw_crf_header(QPainter *painter, const QRect &rect, const QString &name, Record *record, Image_Type type);
    // A record's page as a 32-bit picture for the PDF writer: with data the
    // values on the plate's blank CRF, else the record's page image. False,
    // imageRefusal saying why, when the server refused the image.
    bool createDataImage(QImage &image, Record *record, bool &landscape, bool withData, bool &color);
    // Where boxes given in the pixels of the plate's own page stand on the
    // picture createDataImage made last: every picture pixel each reaches
    // (blindedCovers). A page drawn with the record's values has them at
    // the plate's own pixels; on a page image they follow its scaling and
    // placing, and without the plate's page the one cover is the image.
    QList<QRect> coversOnPicture(const QList<QRect> &boxes);
    bool createTextImage(QImage &image, const QString &text);
    void drawVisitLabel(QPainter *painter, Record *record);

    // Field value drawing, in page-image pixels.
    void getFontSize(QPainter *painter);
    void draw_data(QPainter *painter, Record *record);
    void draw_field(QPainter *painter, Record *record, Field *field);
    void draw_box(QPainter *painter, const QRect &rect, const QRect &unused, const QColor &color);

    // Steps written with the windows above this floor: the field-state
    // colour of a code (entry/gui), the user's data-entry font (prefs/gui)
    // and frame 0 of a DICOM object, null when it does not read (media/gui).
    static QColor fieldStateColor(int code);
    static QFont dataEntryFont();
    static QImage dicomFirstFrame(const QString &name, const QByteArray &data);

    // Gray, Dense5: covers masked fields.
    static const QBrush ecMaskBrush;

signals:
    void RequestProcessed(int status);

public slots:
    void slotImageAvailable(QString name);

public:
    QPointer<Study> study;
    QPointer<DB> db;
    QString errorText;
    // The page the record request under way asked for.
    unsigned long long askedId = 0;
    unsigned int askedVisit = 0;
    unsigned int askedPlate = 0;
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
    // The object is its run, closing message included (and a bookmarked
    // PDF's or a package run's, which hold one): a connection lost in it
    // lets the run say its failure and leave an old file as it was before
    // the program starts again.
    const AccountedRun accounted;

    // The picture createDataImage made last: the plate whose page it is, the
    // page image's size as obtained and how it was drawn onto the picture;
    // the frame is taken when coversOnPicture first needs it.
    unsigned int picturePlate = 0;
    QSize pictureImage;
    QTransform pictureDrawn;
    bool pictureOwnPixels = true;

    // The reply to the request for the page asked (askedId, askedVisit,
    // askedPlate): its record, queries, reasons and images, filed only where
    // every line fits that page; else nothing is filed and errorText names
    // the page and why.
    void readRecordReply(const QByteArray &body);
    void readReceipt(const QByteArray &body);

    // The run's key index: the place in records of the first record of
    // each patient id, plate and visit, so that a reply's lines find their
    // record in constant time, however many pages the run holds. It covers
    // the first `indexed` records: those appended since are taken in at
    // the next look-up, and a record replaced in place keeps its keys.
    using RecordKey = std::pair<quint64, quint64>;
    static RecordKey keyOf(unsigned long long id, unsigned int plate, unsigned int visit);
    qsizetype placeOf(unsigned long long id, unsigned int plate, unsigned int visit) const;
    void indexRecords() const;
    // Deletes the run's records, and its index with them.
    void clearRecords();
    mutable QHash<RecordKey, qsizetype> keyIndex;
    mutable qsizetype indexed = 0;

    // Page drawing helpers.
    QImage obtainPageImage(bool forPrinter, QString &mediaType);
    void drawWatermark(QPainter *painter, QPrinter *printer);
    // Covers the blinded fields of the record's page image for a user
    // without the right to them (masked ones hatched, hidden ones erased):
    // the image was `image` pixels as obtained and is drawn through `drawn`
    // (blindedCovers places the boxes). A document attached to the record
    // is no page of its plate and keeps its own pixels while it is a
    // secondary image (keepsOwnPixels).
    void coverBlindedFields(QPainter *painter, Record *record, const QSize &image, const QTransform &drawn);
    bool keepsOwnPixels(const QString &name, const Record *record) const;
    bool isAttachment(const QString &name) const;
    // The size of the plate's own page (Study::plateFrameSize), waited for
    // when the study is fetching it; invalid when the study has none.
    QSize plateFrameSize(unsigned int plate);
    QFont printFont(int size) const;
    bool userSeesBlinded(const Record *record) const;

    // Print run helpers.
    void resetRun(bool sideBySideRun, bool secondary, bool visitNumber, bool colours);
    bool beginRun(QPrinter &printer, int output, bool save, bool landscapeCanvas);
    bool openRun(QPrinter &printer, QPainter &painter, int output, bool save, bool landscapeCanvas,
        const std::function<bool()> &hasWork = nullptr);
    void startProgress(const QString &title, const QString &label, int total, int minWidth);
    void startTaskProgress(bool save, int total);
    bool stepProgress(int value);
    void endProgress();
    void turnForSheet(QPainter &painter, QPrinter &printer, bool landscapeCanvas);
    QString plateBackground(const Record *record) const;
    bool drawPlate(QPrinter *printer, QPainter *painter, Record *record, int mode, int *printed);
    bool drawCompleted(QPrinter *printer, QPainter *painter, Record *record);
    bool drawBlank(QPrinter *printer, QPainter *painter, Record *record);
    void drawImages(QPrinter *printer, QPainter *painter, Record *record);
    bool walkRecords(QPrinter *printer, QPainter *painter, int options, int &value);
    bool walkSideBySide(QPrinter *printer, QPainter *painter, int base);
    bool fetchRecords(const QString &label);
    void buildPatientRecords(long long pid, const QList<TaskVisit *> &visits);
    bool walkTaskPatients(EdcTask *task, const std::function<bool(const TaskPatient *)> &walk);
    void closeRun(QPainter &painter, bool save, bool fax, int options, bool sideBySideRun);
    QString notFoundMessage(bool fax, int options, bool sideBySideRun) const;
    bool cancelled = false;
    // The run's file, when it prints to one (a save, or Print to File).
    std::unique_ptr<PrintedFile> printedFile;
};
