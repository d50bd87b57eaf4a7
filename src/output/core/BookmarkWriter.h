#pragma once

#include "output/PdfSecurity.h"
#include "output/core/PFlist.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class DB;
class FileMap;
class PageMap;
class Record;
class SortMap;
class Study;
class VisitMap;
class VXwatermark;
class QIODevice;
class PictureEncoders;
struct EncodeJob;

// The kind of a page: 0 the CRF with a record's values, 1 the same for a
// record entered electronically, 2 the page image itself, 3 a page of the
// data and metadata change history.
enum ImageType { DataImage = 0, RawDataImage = 1, CrfImage = 2, HistoryImage = 3 };
// How a patient's pages are grouped: 0 by visit, 1 by plate.
enum NestType { NestVisit = 0, NestPlate = 1 };

// One node of the page and outline tree: the root, a patient, a group (a
// visit or a plate) or a page. A page is a node without children.
struct PageInfo
{
    int pageObj = 0;
    int outlineObj = 0;
    int contentsObj = 0;
    int procSetObj = 0;
    int imageObj = 0;
    int imageLengthObj = 0;
    int contentsLengthObj = 0;
    quint64 pid = 0;
    qint64 visit = 0;
    qint64 plate = 0;
    qint64 status = 0;
    NestType nest = NestVisit;
    ImageType kind = DataImage;
    char raster[16] = {};
    Record *record = nullptr;
    PageInfo *parent = nullptr;
    PageInfo *firstChild = nullptr;
    PageInfo *lastChild = nullptr;
    PageInfo *prevSibling = nullptr;
    PageInfo *nextSibling = nullptr;
};

// One queued page while a patient's pages wait to be sorted.
struct PendingPage
{
    quint64 pid = 0;
    qint32 visit = 0;
    qint32 plate = 0;
    qint32 status = 0;
    qint32 kind = 0;
    char raster[16] = {};
    Record *record = nullptr;
};

// A blinded field's box in page-image pixels, inclusive.
struct BlindBox
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The picture of one page and where it sits on the PDF page (points).
// A page drawn ahead of its turn has its samples compressed on a worker
// thread: then encoding is set and image and samples stay empty.
struct PagePicture
{
    QImage image;
    QByteArray samples;
    int H = 0;
    int Y = 4;
    std::shared_ptr<EncodeJob> encoding;
};

// A page drawn and waiting to be written.
struct DrawnPage
{
    PageInfo *page = nullptr;
    bool hasImage = false;
    PagePicture picture;
};

// How the traversal of the tree acts on each node.
enum TravMode { TravListPages = 0, TravWrite = 1, TravCountAll = 3 };

// The writer half of the bookmarked PDF: it numbers the objects, keeps the
// page and outline tree, writes the fixed objects, every page with its
// outline item, the cross-reference table and trailer, protected with the
// standard security handler when a password was given. The builder above
// (BookmarkPDF) fills the members it reads and supplies the page pictures,
// the progress steps and the pages' arrival context.
class BookmarkWriter : public QObject
{
public:
    explicit BookmarkWriter(Study *study, QObject *parent = nullptr);
    ~BookmarkWriter() override;
    BookmarkWriter(const BookmarkWriter &) = delete;
    BookmarkWriter &operator=(const BookmarkWriter &) = delete;

    // Objects.
    int newobj();
    void startobj(unsigned int n);
    void endobj();

    // The document.
    void pdfprepheader();
    void pdfwriteheader();
    void pdfwritepages();
    int traverse_pages(PageInfo *node, TravMode mode);
    int pdfwritepage(PageInfo *page);
    int pdfwritepageobj(PageInfo *page);
    void pdfwritefooter();
    void encryptobj();

    // The tree.
    PageInfo *newpage(PageInfo *parent);
    int pushpage(
        quint64 pid, qint32 visit, qint32 plate, const char *raster, qint32 status, Record *record, ImageType kind);
    int poppages();
    int pdfpreppage(
        quint64 pid, qint32 visit, qint32 plate, const char *raster, qint32 status, Record *record, ImageType kind);
    static bool se_compare(const PendingPage &a, const PendingPage &b);
    int find_next_pageobj(const PageInfo *node) const;
    void outlinesobj();
    static int countNodes(const PageInfo *node) { return node ? 1 : 0; }
    static int countLeaves(const PageInfo *node) { return node && !node->firstChild ? 1 : 0; }
    static QString ps_expand(const QString &text) { return text; }

    // Labels.
    QString slbl(const QString &status) const;
    QString vmlbl(qint64 visit) const;
    QString plabels(qint64 plate) const;
    QString pmlbl(const PageInfo *node, qint64 visit, qint64 plate) const;
    QString pdflabel(const PageInfo *node, const QString &templ) const;
    QString pdfpartlabel(const PageInfo *node, int level, qint64 value, NestType nest) const;

    // Blinded fields.
    bool parse_bspec();
    bool getFieldRect(unsigned int plate, unsigned int field, int *left, int *top, int *right, int *bottom) const;
    bool addFieldRect(unsigned int plate, int left, int top, int right, int bottom);
    const QList<BlindBox> *get_prect(unsigned int plate) const;

    // The user password of a protected file: its UTF-8 form up to 32 bytes,
    // never cut inside a character. An empty one leaves the file unprotected.
    void setUserPassword(const QString &password);

    // Text strings: UTF-16BE with its byte order mark.
    static void putUtf16(QIODevice *file, const QString &text);
    static int toUtf16(QByteArray &buffer, const QString &text);
    static void SaveStreamObject(QIODevice *file, const void *bytes, int length);
    static void SaveStringObject(QIODevice *file, const char *bytes, int length);

    // ASCII base-85 (the ASCII85Decode filter), ended by "~>" and a line
    // feed; the bookmarked PDF itself writes Flate streams only.
    static QByteArray Encode85(const QByteArray &bytes);
    // The same written to the file, encrypted with the current RC4 state
    // of the key record when the file is protected.
    void Encode85(QIODevice *file, const QByteArray &bytes);

    static void setA4(bool a4);
    static bool isA4();

    // The worker threads that compress page pictures while the next pages
    // are drawn: by default one fewer than the processor's cores, at most
    // four; 0 writes every page as soon as it is drawn. A negative number
    // restores the default.
    static void setEncodingThreads(int threads);
    static int encodingThreads();

    // The sort map in force; null: pages stay in the builder's order.
    static SortMap *sortmap;

    // Read by the writer, filled by the builder.
    QPointer<DB> db;
    QPointer<Study> study;
    VXwatermark *watermark = nullptr;
    QStringList historyPages;
    QString historyLabel;
    bool colorPdf = false;
    bool contextUsed = false;
    QString details;
    QString errorText;
    int progressValue = 0;
    int packageCount = 0;
    bool writeOk = true;
    // The file could not be written (a full disk) or the server refused a
    // page image: this document failed, the run was not cancelled.
    bool writeFailed = false;
    bool cancelled = false;
    const FileMap *fileMap = nullptr;
    const PageMap *pageMap = nullptr;
    const VisitMap *visitMap = nullptr;
    int blindMargin = 3;
    int nesting = 0;

    // The writer's own.
    QIODevice *pdfFile = nullptr;
    // The output path as the user gave it, for the write-failure message.
    QString pdfPath;
    std::vector<qint64> objOffsets;
    int objCapacity = 0;
    int objCount = 0;
    int infoObj = 0;
    int catalogObj = 0;
    int pagesObj = 0;
    int outlinesObj = 0;
    int fontObj = 0;
    int encryptObj = 0;
    bool encrypted = false;
    KeyInfo keyInfo;
    PageInfo *pageRoot = nullptr;
    std::unique_ptr<std::array<QList<BlindBox>, 501>> fieldRects;
    PFlist blindList;
    QString title;
    QString header;
    QString footer;
    QString context;
    bool grayImages = false;
    std::vector<PendingPage> pendingPages;

protected:
    // The file could not take what was written (a full disk): this
    // document fails, not the run, and errorText names the file and the
    // system's cause.
    void failWrite(const QString &cause);
    // One progress step before a page is written; false when the user
    // cancelled (the builder then clears writeOk).
    virtual bool pageProgress(const PageInfo *page);
    // The arrival context of a faxed page ("NA" when unknown).
    virtual QString pageContext(const QString &raster);
    // The page's picture and placement: drawn, blinded fields erased,
    // header, footer and watermark added, padded, compressed. False when the
    // page gets no image.
    virtual bool makePagePicture(PageInfo *page, PagePicture &picture);
    // The drawers of the window half: a CRF page with or without the record's
    // values (landscape and, for a page image, whether the stored picture has
    // more than one bit per pixel, are told back), and a history text page.
    // False when nothing could be drawn.
    virtual bool drawDataPage(
        QImage &image, Record *record, bool &landscape, bool withData, bool colour, bool &deepImage);
    virtual bool drawTextPage(QImage &image, const QString &text);
    // The server's text when it refused the page image drawDataPage asked
    // for last; empty otherwise. A refused image fails the document (not
    // the run), where a missing one gives a page without it.
    virtual QString pageRefusal() const { return QString(); }
    // Where boxes given in the pixels of the plate's own page stand on the
    // picture drawDataPage made last: every picture pixel each reaches. Here
    // at those pixels; the window half has them follow how the page image
    // was scaled and placed.
    virtual QList<QRect> coversOnPicture(const QList<QRect> &boxes);

public:
    // The watermark's point size on a picture of that height, half rounded up.
    static int watermarkPointSize(int size, int pictureHeight);
    // Pads a picture taller than 1120 pixels to the page's aspect of 0.78.
    static QImage padToAspect(const QImage &picture);

protected:
    void composePicture(PageInfo *page, QImage &image, bool landscape, bool colourPage, PagePicture &picture);

private:
    void writeBytes(const char *bytes, qsizetype length);
    void writeBytes(const QByteArray &bytes) { writeBytes(bytes.constData(), bytes.size()); }
    void writef(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    qint64 filePos() const;
    void writeTextEntry(const char *key, const QString &text, int object);
    void writeAsciiEntry(const char *key, const QByteArray &text, int object);
    void writeOutlineItem(PageInfo *node);
    void setPageContext(const PageInfo *page);
    bool drawPage(PageInfo *page, DrawnPage &drawn);
    void writePageObjects(DrawnPage &drawn);
    void writeNullObject(int n);
    QString pageMapLabel(const PageInfo *page) const;
    QString patientText(const PageInfo *node, const QString &text) const;
    void memoryFailure();
    int destTop() const;
    static int countDescendants(const PageInfo *node);

    std::vector<std::unique_ptr<PageInfo>> nodeList;
    // Set while pdfwritepages draws pages ahead: the pictures' samples are
    // then compressed by the encoders.
    bool deferEncoding = false;
    std::unique_ptr<PictureEncoders> encoders;
    // The image numbers of the page being written, when it has no image.
    QString pageLabel;
};
