/*
 * Builds a bookmarked PDF by hand: it numbers the objects, keeps a four-level tree (root, patient,
 * group, page) and writes pages, pictures, outline and cross-reference table as bytes. The calls
 * depend on one order: password and options, pdfprepheader, pushpage per page, poppages,
 * pdfwriteheader, pdfwritepages, pdfwritefooter. Object numbers are given out while the tree is
 * built, so the page list and outline can name pages that come later in the file. writeOk stops
 * the writing loops; writeFailed and cancelled tell a failure from a cancel. The page size and the
 * sort map are shared by all writers, not kept per document.
 */
#include "output/core/BookmarkWriter.h"

#include "output/FlateEncode.h"
#include "output/PictureEncoders.h"

#include "output/VXwatermark.h"

#include "import/VXImage.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/SortMap.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "util/ControlNumbers.h"
#include "util/OutputFile.h"
#include "util/ProgramVersion.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

namespace {

// The page size of every document the writer makes: A4 or US Letter.
bool is_A4_size = false;

// The encoders' thread count as set; negative: the default.
int encodingThreadsSet = -1;
// Compressing a page takes two to three times as long as drawing it, so a
// few encoders keep up with the drawing; more would only hold more pictures.
constexpr int maxEncodingThreads = 4;

// The raster text that marks a page as lost; outline titles and page labels compare against it
// exactly.
const char lostRaster[] = "0000/0000000";
// Change-history pages carry plate numbers from here up: plate 90000 is index 0 of historyPages
// and is labelled "PAGE 1", since the labels subtract 89999.
constexpr qint64 historyFirstPlate = 90000;

QString trPdf(const char *text)
{
    return QCoreApplication::translate("BookmarkPDF", text);
}

// The UTF-8 form of a text cut to at most max bytes, never inside a character.
QByteArray utf8Prefix(const QString &text, int max)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= max)
        return bytes;
    // Byte n is the first one cut off. While it is a continuation byte (10xxxxxx) the cut lies
    // inside a character, so it moves back. With "é" (C3 A9) and max 1, byte 1 is A9, n drops to 0
    // and the result is empty.
    int n = max;
    while (n > 0 && (static_cast<unsigned char>(bytes.at(n)) & 0xC0) == 0x80)
        --n;
    return bytes.left(n);
}

// The same range that slbl() names "secondary"; such pages get a "*" in outline titles and page
// labels.
bool isSecondaryStatus(qint64 status)
{
    return status >= 4 && status <= 6;
}

// Whether drawing the picture over white leaves every pixel as it is: a
// 32-bit picture without a pixel that lets the white through.
bool isOpaque(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        return false;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // ANDing a whole row keeps the top byte at 0xFF only if each pixel in it has full alpha,
        // so one test per row is enough.
        QRgb all = 0xFF000000u;
        for (int x = 0; x < w; ++x)
            all &= line[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

// A white 32-bit picture of the given size with an opaque picture copied in
// at (0, top): what the painter draws there, without the painter's blending
// of every pixel.
QImage onWhite(const QImage &picture, int width, int height, int top)
{
    // Rows are copied as raw 4-byte pixels, so the picture must be 32-bit, no wider than width,
    // and top plus its height must not exceed height. Callers check isOpaque() first, which
    // settles the format.
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::white);
    const size_t rowBytes = size_t(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(out.scanLine(y + top), picture.constScanLine(y), rowBytes);
    return out;
}

QByteArray pdfDate(std::time_t when)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The time is local and
    // carries no zone offset.
    std::tm t {};
    localtime_r(&when, &t);
    char text[96];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", 1900 + t.tm_year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
        t.tm_min, t.tm_sec);
    return QByteArray(text);
}

} // namespace

// Static because se_compare() is handed to the sort as a plain function and has no object to ask.
// While it is null, pages are placed in the order they are pushed.
SortMap *BookmarkWriter::sortmap = nullptr;

// Sets the size for the whole process. The constructor puts it back to US Letter, so this has to
// be called after the writer is made.
void BookmarkWriter::setA4(bool a4)
{
    is_A4_size = a4;
}

bool BookmarkWriter::isA4()
{
    return is_A4_size;
}

// Zero makes the drawing thread compress each picture itself, a negative value brings back the
// default, and larger values are capped at maxEncodingThreads.
void BookmarkWriter::setEncodingThreads(int threads)
{
    encodingThreadsSet = threads < 0 ? -1 : std::min(threads, maxEncodingThreads);
}

int BookmarkWriter::encodingThreads()
{
    if (encodingThreadsSet >= 0)
        return encodingThreadsSet;
    // One core is left to the drawing thread. With 8 cores, 7 is clamped to 4; with one core the
    // result is 0 and pdfwritepages() takes its plain sequential path.
    return std::clamp(QThread::idealThreadCount() - 1, 0, maxEncodingThreads);
}

BookmarkWriter::BookmarkWriter(Study *s, QObject *parent)
    : QObject(parent)
    , study(s)
{
    // Without a study, db is not set here; pdfwriteheader() tests both before it asks for user and
    // study name.
    if (s)
        db = s->getDB();
    is_A4_size = false;
}

BookmarkWriter::~BookmarkWriter() = default;

// ---- output ----

void BookmarkWriter::writeBytes(const char *bytes, qsizetype length)
{
    if (!pdfFile || length <= 0)
        return;
    // The test of writeOk keeps the first cause: later failed writes do not replace errorText.
    if (!OutputFile::writeAll(*pdfFile, bytes, length) && writeOk) {
        // A short write fails the document, not the run: the file would be
        // unreadable, and a package run goes on to the next patient.
        failWrite(pdfFile->errorString());
    }
}

// Path and cause are escaped because errorText is shown as HTML. Setting writeFailed as well as
// writeOk keeps the page loops from reporting this stop as a cancel.
void BookmarkWriter::failWrite(const QString &cause)
{
    writeOk = false;
    writeFailed = true;
    errorText = trPdf("Error: unable to write file '%1'").arg(pdfPath.toHtmlEscaped()) + QStringLiteral(": ")
        + cause.toHtmlEscaped();
}

void BookmarkWriter::writef(const char *format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass for long text needs its own copy. Both
    // paths out must end that copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n excludes the closing NUL, so 255 characters still fit in the buffer of 256, while 256 go
    // to the heap buffer of n + 1 bytes. The NUL itself is not written to the file.
    if (n < int(sizeof small)) {
        writeBytes(small, n);
    } else {
        QByteArray big(n + 1, '\0');
        std::vsnprintf(big.data(), size_t(n) + 1, format, again);
        writeBytes(big.constData(), n);
    }
    va_end(again);
}

// Offsets in the cross-reference table come from here, so the document has to begin at position 0
// of the file.
qint64 BookmarkWriter::filePos() const
{
    return pdfFile ? pdfFile->pos() : 0;
}

void BookmarkWriter::putUtf16(QIODevice *file, const QString &text)
{
    if (!file || text.isEmpty())
        return;
    QByteArray out;
    out.reserve(2 + text.size() * 2 + 8);
    // Escaping works on bytes, not characters: U+2841 has the high byte 0x28, which is "(" to a
    // PDF reader and would unbalance the string if it went out bare.
    auto put = [&out](char c) {
        // A raw CR in a literal string reads back as LF: it goes as \r.
        if (c == '\r') {
            out.append("\\r");
            return;
        }
        if (c == '(' || c == ')' || c == '\\')
            out.append('\\');
        out.append(c);
    };
    // The bytes FE FF tell a reader that the string is big-endian UTF-16. An empty text gets no
    // mark at all, because the method has returned by now.
    out.append(char(0xFE));
    out.append(char(0xFF));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        put(char(u >> 8));
        put(char(u & 0xFF));
    }
    file->write(out);
}

// Appends the text as UTF-16 with its mark but without escapes, because the bytes are encrypted
// next and must be escaped after that by SaveStringObject(). Returns the number of bytes added:
// "AB" gives 6, an empty text 0.
int BookmarkWriter::toUtf16(QByteArray &buffer, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const qsizetype start = buffer.size();
    buffer.append(char(0xFE));
    buffer.append(char(0xFF));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        buffer.append(char(u >> 8));
        buffer.append(char(u & 0xFF));
    }
    return int(buffer.size() - start);
}

void BookmarkWriter::SaveStreamObject(QIODevice *file, const void *bytes, int length)
{
    if (!file || length <= 0)
        return;
    file->write(static_cast<const char *>(bytes), length);
}

// Writes the inside of a literal string. Encrypted text has to come here after encryption: a
// reader removes the escapes first and decrypts what is left.
void BookmarkWriter::SaveStringObject(QIODevice *file, const char *bytes, int length)
{
    if (!file || length <= 0)
        return;
    QByteArray out;
    out.reserve(length + length / 8 + 8);
    for (int i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            // Three octal digits, so that a digit following the zero byte is not read as part of
            // the escape.
            out.append("\\000");
        } else if (c == '\r') {
            out.append("\\r");
        } else {
            if (c == '(' || c == ')' || c == '\\')
                out.append('\\');
            out.append(c);
        }
    }
    file->write(out);
}

// Turns four bytes into five base-85 digits starting at "!", with a line break after 72
// characters. A last group of k bytes is padded with zeros and gives k + 1 digits: the single byte
// "A" is 0x41000000, whose first two digits are 20 and 75, so it becomes "5l" before the end mark.
QByteArray BookmarkWriter::Encode85(const QByteArray &bytes)
{
    QByteArray out;
    int column = 0;
    const auto put = [&out, &column](char c) {
        out.append(c);
        if (++column == 72) {
            out.append('\n');
            column = 0;
        }
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; i += 4) {
        const int count = int(std::min<qsizetype>(4, n - i));
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (k < count ? static_cast<unsigned char>(bytes.at(i + k)) : 0u);
        // "z" stands for four whole zero bytes, so a shorter last group must not use it: one zero
        // byte gives "!!" instead.
        if (count == 4 && word == 0) {
            put('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = char('!' + word % 85);
            word /= 85;
        }
        for (int k = 0; k <= count; ++k)
            put(digits[k]);
    }
    // Keeps the two characters of the end mark together on a line of at most 72.
    if (column >= 70)
        out.append('\n');
    out.append("~>\n");
    return out;
}

void BookmarkWriter::Encode85(QIODevice *file, const QByteArray &bytes)
{
    if (!file)
        return;
    // The text is encoded first and encrypted after, so a reader decrypts before it applies the
    // filter. When encrypted is set, the caller must have prepared keyInfo with ComputeDataKey()
    // and EncryptInit() for the object being written.
    const QByteArray text = Encode85(bytes);
    // Written in buffers of 4096 characters, each encrypted in turn with
    // the state the object's key started.
    for (qsizetype at = 0; at < text.size(); at += 4096) {
        QByteArray chunk = text.mid(at, 4096);
        if (encrypted)
            EncryptData(&keyInfo, reinterpret_cast<unsigned char *>(chunk.data()), int(chunk.size()));
        file->write(chunk);
    }
}

// ---- objects ----

void BookmarkWriter::memoryFailure()
{
    // Records the message for both the error text and the summary but leaves writeOk alone, so
    // stopping is up to the caller.
    errorText = trPdf("Error: cannot allocate more memory<br>");
    details += trPdf("<br>Error: cannot allocate more memory<br>");
}

// Gives out the next object number, starting at 1; entry 0 belongs to the head of the free list.
// The offset stays 0 until startobj() is called for the number, so a number given out must also be
// written, if need be as a null object.
int BookmarkWriter::newobj()
{
    // The table grows in steps of 100. After a reset the capacity is 1 and the count 0, so the
    // first call makes room at once.
    if (objCount >= objCapacity - 1) {
        objCapacity = objCount + 100;
        objOffsets.resize(size_t(objCapacity), 0);
    }
    ++objCount;
    objOffsets[size_t(objCount)] = 0;
    return objCount;
}

// Notes the current file position as the object's offset, so nothing of the object may be written
// before this call.
void BookmarkWriter::startobj(unsigned int n)
{
    if (n < objOffsets.size())
        objOffsets[n] = filePos();
    writef("%u 0 obj\n", n);
}

void BookmarkWriter::endobj()
{
    writeBytes("endobj\n", 7);
}

// A number of 0 or less means no object was reserved, and nothing is written.
void BookmarkWriter::writeNullObject(int n)
{
    if (n <= 0)
        return;
    startobj(unsigned(n));
    writeBytes("null\n", 5);
    endobj();
}

// The page height in points, used as the top coordinate of bookmark targets so that a jump shows
// the page from its upper edge.
int BookmarkWriter::destTop() const
{
    return is_A4_size ? 842 : 792;
}

// ---- the document ----

void BookmarkWriter::pdfprepheader()
{
    // Starts the numbering afresh. Without a password the info, catalog, pages, outlines and font
    // objects get 1 to 5 and the root bookmark 6; the first page pushed then takes 7 for its
    // patient, 8 for its group and 9 to 15 for itself.
    objOffsets.assign(1, 0);
    objCapacity = 1;
    objCount = 0;
    // The number is reserved here, so setUserPassword() has to come before this method; with
    // encryption the other numbers move up by one.
    encryptObj = encrypted ? newobj() : 0;
    infoObj = newobj();
    catalogObj = newobj();
    pagesObj = newobj();
    outlinesObj = newobj();
    fontObj = newobj();
    pendingPages.clear();
    // The last document's tree goes with it: a package run writes one
    // document per patient, and its nodes would otherwise pile up.
    pageRoot = nullptr;
    // Frees the nodes, after which PageInfo pointers from the last document are dangling; pageRoot
    // is cleared just before for that reason.
    nodeList.clear();
    pageRoot = newpage(nullptr);
    if (pageRoot)
        pageRoot->outlineObj = newobj();
}

void BookmarkWriter::writeTextEntry(const char *key, const QString &text, int object)
{
    writef("/%s (", key);
    if (encrypted) {
        QByteArray buffer;
        toUtf16(buffer, text);
        // The key depends on the object number, so the number passed in must be that of the object
        // now being written. The cipher is started anew for each string, as a reader decrypts each
        // one on its own.
        ComputeDataKey(&keyInfo, object, 0);
        EncryptInit(&keyInfo);
        EncryptData(&keyInfo, reinterpret_cast<unsigned char *>(buffer.data()), int(buffer.size()));
        SaveStringObject(pdfFile, buffer.constData(), int(buffer.size()));
    } else {
        putUtf16(pdfFile, text);
    }
    writeBytes(")\n", 2);
}

// Like writeTextEntry() but for plain single-byte text, without the UTF-16 mark. Unencrypted text
// takes the same way through SaveStringObject() to have its brackets escaped.
void BookmarkWriter::writeAsciiEntry(const char *key, const QByteArray &text, int object)
{
    writef("/%s (", key);
    QByteArray buffer = text;
    if (encrypted) {
        ComputeDataKey(&keyInfo, object, 0);
        EncryptInit(&keyInfo);
        EncryptData(&keyInfo, reinterpret_cast<unsigned char *>(buffer.data()), int(buffer.size()));
    }
    SaveStringObject(pdfFile, buffer.constData(), int(buffer.size()));
    writeBytes(")\n", 2);
}

// Writes the objects the pages share. The tree must be complete by now, including the pages
// poppages() places, because the page list, its count and the outline head are taken from it.
void BookmarkWriter::pdfwriteheader()
{
    writeBytes("%PDF-1.4 \n", 10);
    if (encrypted) {
        // A comment of bytes above 127 near the start lets programs that move the file recognise
        // it as binary.
        static const char binary[] = { '%', char(0xE3), char(0xE3), char(0xCF), char(0xD3), '\n' };
        writeBytes(binary, sizeof binary);
        encryptobj();
    }

    QString author;
    QString studyName;
    // The limits of 47 and 255 count UTF-8 bytes, not characters; utf8Prefix() keeps the cut from
    // splitting a character.
    if (study && db) {
        author = QString::fromUtf8(utf8Prefix(db->signedInUser(), 47));
        studyName = QString::fromUtf8(utf8Prefix(study->getName(), 255));
    }
    const QString docTitle = !title.isEmpty() ? title : QStringLiteral("CRF images for study: ") + studyName;
    startobj(unsigned(infoObj));
    writeBytes("<<\n", 3);
    writeTextEntry("Author", author, infoObj);
    writeAsciiEntry("CreationDate", pdfDate(std::time(nullptr)), infoObj);
    writeAsciiEntry("Creator", QByteArray("Ostrella ") + programVersion, infoObj);
    writeAsciiEntry("Producer", QByteArray("Ostrella bookmarked PDF writer ") + programVersion, infoObj);
    writeTextEntry("Title", docTitle, infoObj);
    writeBytes(">>\n", 3);
    endobj();

    startobj(unsigned(catalogObj));
    writef("<<\n/Type /Catalog\n/Pages %d 0 R\n/Outlines %d 0 R\n/PageMode /UseOutlines\n>>\n", pagesObj, outlinesObj);
    endobj();

    startobj(unsigned(pagesObj));
    writeBytes("<<\n/Type /Pages\n", 16);
    writeBytes("/Kids [", 7);
    // Starting at the root, this writes one reference per page and skips patients and groups. The
    // return value is the number of references, which /Count has to match.
    const int pages = traverse_pages(pageRoot, TravListPages);
    writeBytes(" ]\n", 3);
    writef("/Count %d\n>>\n", pages);
    endobj();

    outlinesobj();

    startobj(unsigned(fontObj));
    writeBytes(
        "<<\n/Type /Font\n/Subtype /Type1\n/Name /F0\n/BaseFont /Times-Roman\n/Encoding /MacRomanEncoding\n>>\n");
    endobj();
}

void BookmarkWriter::encryptobj()
{
    // The order matters: the permission bits, the owner entry and the file id all enter the key,
    // and the user entry is made with that key. A step moved ahead of its inputs gives a file the
    // password does not open.
    keyInfo.P = -4;
    EncryptOwnerPassword(&keyInfo);
    ComputeFileId(&keyInfo);
    ComputeEncryptKey(&keyInfo);
    EncryptUserPassword(&keyInfo);
    startobj(unsigned(encryptObj));
    writeBytes("<<\n/Filter /Standard\n/R 2\n/O (");
    // The two 32-byte entries are escaped but not encrypted, since a reader needs them to work out
    // the key in the first place.
    SaveStringObject(pdfFile, reinterpret_cast<const char *>(keyInfo.O), 32);
    writeBytes(")\n/U (");
    SaveStringObject(pdfFile, reinterpret_cast<const char *>(keyInfo.U), 32);
    writef(")\n/P %d\n/V 1\n/Length 40\n>>\n", int(keyInfo.P));
    endobj();
}

void BookmarkWriter::pdfwritepages()
{
    if (!pageRoot)
        return;
    const int threads = encodingThreads();
    // With no encoder threads each page is drawn, compressed and written in turn by
    // pdfwritepage().
    if (threads <= 0) {
        traverse_pages(pageRoot->firstChild, TravWrite);
        return;
    }
    if (!encoders || encoders->threadCount() != threads)
        encoders = std::make_unique<PictureEncoders>(threads);

    // The nodes in the order traverse_pages writes them.
    std::vector<PageInfo *> nodes;
    // The stack replaces recursion. The sibling is pushed before the child, so the child comes off
    // first: a patient P with groups G1 (pages a, b) and G2 (page c) gives P, G1, a, b, G2, c.
    std::vector<PageInfo *> pending { pageRoot->firstChild };
    while (!pending.empty()) {
        PageInfo *n = pending.back();
        pending.pop_back();
        if (!n)
            continue;
        nodes.push_back(n);
        pending.push_back(n->nextSibling);
        pending.push_back(n->firstChild);
    }

    // Pages are drawn a few ahead of the one being written, while their
    // pictures are compressed; the file gets the same bytes in the same
    // order as when each page is drawn at its turn. The pages ahead keep
    // every encoder busy while this thread draws, and this thread helps
    // compress while it waits for the page to write. A cancel given at a
    // page's progress step stops the file where it would have stopped then:
    // after that page's outline item.
    const size_t ahead = size_t(threads) + 3;
    // Holds the drawn pages that are still to be written, in node order, so its front belongs to
    // the next page node the writing loop meets.
    std::deque<DrawnPage> drawn;
    size_t nextToDraw = 0;
    // nodes.size() stands for "no stop": drawing goes on while cancelAt keeps that value.
    size_t cancelAt = nodes.size();
    // Tells makePagePicture() to hand the picture to the encoders and not to compress it on the
    // spot. It is set back after the loop so that later drawing compresses directly.
    deferEncoding = true;
    for (size_t i = 0; i < nodes.size() && writeOk; ++i) {
        while (cancelAt == nodes.size() && nextToDraw < nodes.size() && drawn.size() < ahead && writeOk) {
            PageInfo *n = nodes[nextToDraw];
            // Patients and groups have no picture; drawing steps over them, while the writing loop
            // still writes their outline items.
            if (!n->firstChild) {
                // Has to run before the page is drawn, because the header and footer texts may
                // contain the context. The page label is set later, as the outline item reads it
                // when the node is written.
                setPageContext(n);
                DrawnPage page;
                if (!drawPage(n, page)) {
                    cancelAt = nextToDraw;
                    break;
                }
                drawn.push_back(std::move(page));
            }
            ++nextToDraw;
        }
        PageInfo *node = nodes[i];
        pageLabel = pageMapLabel(node);
        writeOutlineItem(node);
        if (node->firstChild || !writeOk)
            continue;
        // Reached at the page whose drawing was stopped, after its outline item. Without a
        // recorded failure the stop came from the progress step and counts as a cancel.
        if (i == cancelAt || drawn.empty()) {
            if (!writeFailed)
                cancelled = true;
            writeOk = false;
            break;
        }
        DrawnPage page = std::move(drawn.front());
        drawn.pop_front();
        // Waits for the picture if it is still being compressed, so the file order does not depend
        // on which encoder finishes first.
        writePageObjects(page);
    }
    deferEncoding = false;
    // Pictures drawn ahead of a failure or cancel are dropped.
    encoders->clear();
}

// Visits a node before its children. For one patient with one group of three pages, TravCountAll
// from the root gives 6 and TravListPages 3. A result of 0 may also mean that writing failed, so
// check writeOk.
int BookmarkWriter::traverse_pages(PageInfo *node, TravMode mode)
{
    // Siblings in a loop, children by recursion: the tree is four levels
    // deep, while a group may hold any number of pages.
    int count = 0;
    for (PageInfo *n = node; n; n = n->nextSibling) {
        if (!writeOk)
            return 0;
        switch (mode) {
        case TravListPages:
            count += pdfwritepageobj(n);
            break;
        case TravWrite:
            pdfwritepage(n);
            break;
        case TravCountAll:
            ++count;
            break;
        }
        if (!writeOk)
            return 0;
        count += traverse_pages(n->firstChild, mode);
    }
    return count;
}

int BookmarkWriter::pdfwritepageobj(PageInfo *page)
{
    // A node with children is a patient or a group and has no page object.
    if (page->firstChild)
        return 0;
    writef(" %d 0 R", page->pageObj);
    return 1;
}

// True means go on. An override that returns false stops the run at this page, and drawPage() then
// leaves the page undrawn.
bool BookmarkWriter::pageProgress(const PageInfo *)
{
    return true;
}

QString BookmarkWriter::pageContext(const QString &)
{
    return QString();
}

// This version draws nothing and says so with false; the page is then written without a picture.
bool BookmarkWriter::drawDataPage(QImage &, Record *, bool &, bool, bool, bool &)
{
    return false;
}

QList<QRect> BookmarkWriter::coversOnPicture(const QList<QRect> &boxes)
{
    return boxes;
}

bool BookmarkWriter::drawTextPage(QImage &, const QString &)
{
    return false;
}

// Converts a size in page points to one that looks the same on the picture once it is fitted to
// the page. On US Letter a picture 1584 pixels high has 2 pixels per point, so size 36 becomes 72;
// adding 0.5 rounds to the nearest whole size.
int BookmarkWriter::watermarkPointSize(int size, int pictureHeight)
{
    const double z = double(pictureHeight) / (is_A4_size ? 842.0 : 792.0);
    return int(std::floor(size * z + 0.5));
}

// The page content stretches a picture to the full page width and a fixed height, so one of
// another shape would look distorted. White is added at the right or the bottom to bring width to
// height to 0.78; the picture itself stays unscaled at the top left. Pictures up to 1120 pixels
// high are left as they are.
QImage BookmarkWriter::padToAspect(const QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (h <= 1120)
        return picture;
    // The whole-number division cuts the ratio to two decimals: 1728 by 2200 gives 78 and passes
    // as 0.78, while 1700 by 2200 gives 77 and is widened to 1716.
    const double r = (w * 100 / h) / 100.0;
    if (qFuzzyCompare(r, 0.78))
        return picture;
    const int w2 = r > 0.78 ? w : int(h * 0.78);
    const int h2 = r > 0.78 ? int(w / 0.78) : h;
    if (isOpaque(picture)) {
        QImage padded = onWhite(picture, w2, h2, 0);
        // If the copy could not be allocated, the painter below gets its try.
        if (!padded.isNull())
            return padded;
    }
    QImage padded(w2, h2, QImage::Format_ARGB32);
    padded.fill(Qt::white);
    QPainter p;
    if (!p.begin(&padded))
        return picture;
    p.drawImage(0, 0, picture);
    p.end();
    return padded;
}

// Draws the page's picture and finishes it, then either queues it for compression or compresses it
// here. False means the page has no picture; it is still written, so a picture that cannot be
// drawn does not end the document.
bool BookmarkWriter::makePagePicture(PageInfo *page, PagePicture &picture)
{
    QImage image;
    bool landscape = false;
    bool deep = false;
    bool drawn = false;
    if (page->kind == HistoryImage) {
        // Outside historyPages the page stays undrawn and has no picture.
        const qint64 index = page->plate - historyFirstPlate;
        if (index >= 0 && index < historyPages.size())
            drawn = drawTextPage(image, historyPages.at(int(index)));
    } else {
        // This test and the one passed to drawDataPage() compare ImageType values by size, so the
        // order of the enumerators matters.
        const bool colour = page->kind <= RawDataImage && colorPdf && !grayImages;
        drawn = drawDataPage(image, page->record, landscape, page->kind < CrfImage, colour, deep);
    }
    if (!drawn || image.isNull()) {
        picture.Y = 4;
        return false;
    }
    composePicture(page, image, landscape, page->kind == CrfImage && deep, picture);
    if (deferEncoding && encoders) {
        // The picture moves to the encoders and is emptied here, so its pixels are not held twice.
        // writePageObjects() later collects the result, with its width and height, through
        // picture.encoding.
        picture.encoding = encoders->encode(std::move(picture.image), grayImages);
        picture.image = QImage();
        return true;
    }
    // On this path picture.image stays in place after compression, because writePageObjects()
    // reads size and depth from it.
    if (!flateEncode(picture.image, picture.samples, grayImages)) {
        details += trPdf("<br>Warning: unable to convert image %1<br>")
                       .arg(QString::fromLatin1(page->raster).toHtmlEscaped());
        picture.image = QImage();
        picture.samples.clear();
        return false;
    }
    return true;
}

void BookmarkWriter::composePicture(
    PageInfo *page, QImage &image, bool landscape, bool colourPage, PagePicture &picture)
{
    // History pages have plate numbers far above 501 and so no blinded boxes.
    const QList<BlindBox> *boxes = page->plate >= 1 && page->plate <= 501 ? get_prect(unsigned(page->plate)) : nullptr;
    const QString headerText = pdflabel(page, header);
    const QString footerText = pdflabel(page, footer);

    // The blinded boxes where the page's picture shows them, as it was
    // drawn (a page image scaled and placed on its page), then turned with
    // the picture.
    QList<QRect> covers;
    if (boxes && !boxes->isEmpty()) {
        QList<QRect> plateBoxes;
        // The corners are put in order first, since the edges of a box may be stored either way
        // round.
        for (const BlindBox &b : *boxes)
            plateBoxes << QRect(QPoint(std::min(b.left, b.right), std::min(b.top, b.bottom)),
                QPoint(std::max(b.left, b.right), std::max(b.top, b.bottom)));
        covers = coversOnPicture(plateBoxes);
    }

    if (landscape) {
        // Turned a quarter counter-clockwise: the right edge comes to the top.
        const QTransform turn(0, -1, 1, 0, 0, image.width());
        // The transform takes (x, y) to (y, width - x), the same turn as the picture gets. In a
        // picture 800 wide, a box from x 700 to 800 and y 0 to 50 ends at x 0 to 50 and y 0 to
        // 100.
        for (QRect &cover : covers)
            cover = turn.mapRect(QRectF(cover)).toAlignedRect();
        VXImage turned(image);
        turned.rot90CCW();
        image = turned;
    }

    // A one-bit picture is left alone here, as it can then be written as a compact mask; deeper
    // ones become ARGB32, the format the later steps expect.
    if (image.depth() > 1 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);

    if (!covers.isEmpty()) {
        // Covering fields costs a one-bit picture its mask form: from here on it is 32-bit and is
        // written as gray or colour samples.
        if (image.depth() == 1)
            image = image.convertToFormat(QImage::Format_ARGB32);
        QPainter p;
        if (p.begin(&image)) {
            for (const QRect &cover : std::as_const(covers))
                p.fillRect(cover, Qt::white);
            p.end();
        }
    }

    // Height and bottom offset in points of the picture on the page. On US Letter 760 + 4 leaves
    // 28 points free at the top; a header band changes this to 768 + 20, which leaves 4.
    picture.H = is_A4_size ? 810 : 760;
    picture.Y = 4;
    // A watermark at the top also gets the band, even without a header text, so that it does not
    // lie over the picture. A full colour page gets no band, because it fills the page; its header
    // is drawn onto the picture.
    if (!headerText.isEmpty() || (watermark && watermark->getPosition() == 0)) {
        if (colourPage) {
            if (!headerText.isEmpty()) {
                QPainter p;
                if (p.begin(&image)) {
                    p.drawText(52, 36, headerText);
                    p.end();
                }
            }
        } else {
            const bool opaque = isOpaque(image);
            // The picture moves down by 36 rows to make room for the text. An opaque picture is
            // copied there at once; any other is painted over white below, with the same look.
            QImage banded = opaque ? onWhite(image, image.width(), image.height() + 36, 36)
                                   : QImage(image.width(), image.height() + 36, QImage::Format_ARGB32);
            if (!opaque)
                banded.fill(Qt::white);
            QPainter p;
            if (p.begin(&banded)) {
                if (!opaque)
                    p.drawImage(0, 36, image);
                if (!headerText.isEmpty())
                    p.drawText(52, 32, headerText);
                p.end();
                // Picture, height and offset change together and only if the painter started;
                // otherwise the picture goes on without a band in its old place.
                image = banded;
                picture.H = is_A4_size ? 818 : 768;
                picture.Y = 20;
            }
        }
    }

    if (!footerText.isEmpty()) {
        QPainter p;
        if (p.begin(&image)) {
            p.drawText(52, image.height() - (colourPage ? 26 : 16), footerText);
            p.end();
        }
    }

    if (watermark && !image.isNull()) {
        QPainter p;
        if (p.begin(&image)) {
            const int w = image.width();
            const int h = image.height();
            QFont font = p.font();
            // The size is scaled to this picture, held at 1 or more, and then fitted by the
            // watermark to the width and height available.
            font.setPointSize(watermark->fittedPointSize(
                font, std::max(1, watermarkPointSize(watermark->getSize(), h)), QSize(w, h), &image));
            p.setFont(font);
            p.setPen(QPen(QBrush(watermark->getTextColor()), font.pointSize() <= 15 ? 2.0 : 3.0, Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin));
            const QString text = watermark->getDecodedText();
            const QRect b = p.boundingRect(QRect(0, 0, w, h), Qt::AlignCenter, text);
            // Positions other than 0, 1 and 2 keep this box in the middle of the picture.
            QRect box = b;
            switch (watermark->getPosition()) {
            case 0:
                box = QRect(0, colourPage ? 16 : 10, w, b.height());
                break;
            case 2:
                box = QRect(0, h - 15 - b.height(), w, b.height());
                break;
            case 1:
                box = QRect(0, h / 2 - b.height() / 2, w, b.height());
                // Turns the text 45 degrees counter-clockwise, so it rises to the right; the shift
                // brings it back near the middle. On 780 by 1000 the centre of the box lands at
                // about (379, 468).
                p.translate(-(h / 4), w / 2);
                p.rotate(315);
                break;
            default:
                break;
            }
            QRect drawnRect;
            p.drawText(box, Qt::AlignCenter, text, &drawnRect);
            // drawnRect is what the text really took up, so the frame fits the text and not the
            // full-width box.
            if (watermark->isDrawBox())
                p.drawRect(drawnRect.adjusted(-2, -2, 2, 2));
            p.end();
        }
    }

    // A full colour page covers the whole sheet and replaces the height and offset chosen above.
    if (colourPage) {
        picture.H = is_A4_size ? 842 : 792;
        picture.Y = 0;
    }
    // Padding comes last, because footer and watermark are placed by the picture's own width and
    // height.
    picture.image = padToAspect(image);
}

// Returns an empty text if there is no page map, study or plate; writeOutlineItem() then builds a
// title from visit or plate.
QString BookmarkWriter::pageMapLabel(const PageInfo *page) const
{
    if (page->kind == HistoryImage)
        return trPdf("PAGE %1").arg(page->plate - 89999);
    if (pageMap && study) {
        if (Plate *plate = study->getPlate(unsigned(page->plate))) {
            const PlateLabel label(plate);
            return pageMap->getLabel4pdf(&label, int(page->visit), QStringLiteral("???"), page->record);
        }
    }
    return QString();
}

// Fetches the text for the %VXCONTEXT mark, and only when contextUsed is set. Pages that are not
// fax images, or whose context is "NA", get an empty one, so the last page's text does not carry
// over.
void BookmarkWriter::setPageContext(const PageInfo *page)
{
    if (!contextUsed)
        return;
    const QString raster = QString::fromLatin1(page->raster);
    context = isFaxImage(raster) ? pageContext(raster) : QString();
    if (context == QLatin1String("NA"))
        context.clear();
}

// The sequential counterpart of the loop in pdfwritepages(): outline item first, then the page's
// objects. A change to the order here has to be made there too, or the two paths write different
// files.
int BookmarkWriter::pdfwritepage(PageInfo *page)
{
    setPageContext(page);
    pageLabel = pageMapLabel(page);
    writeOutlineItem(page);
    if (page->firstChild || !writeOk)
        return 0;

    DrawnPage drawn;
    // drawPage() returns false for a cancel and for a refused page alike; writeFailed tells them
    // apart.
    if (!drawPage(page, drawn)) {
        if (!writeFailed)
            cancelled = true;
        writeOk = false;
        return 0;
    }
    writePageObjects(drawn);
    return 0;
}

bool BookmarkWriter::drawPage(PageInfo *page, DrawnPage &drawn)
{
    // Asked before any drawing, so a cancel costs no further page.
    if (!pageProgress(page))
        return false;
    drawn.page = page;
    // Sets the usual height first, since makePagePicture() may return before composePicture() has
    // chosen one.
    drawn.picture.H = is_A4_size ? 810 : 760;
    drawn.hasImage
        = makePagePicture(page, drawn.picture) && (drawn.picture.encoding || !drawn.picture.samples.isEmpty());
    const QString refusal = page->kind == HistoryImage ? QString() : pageRefusal();
    if (!refusal.isEmpty()) {
        // This document fails with the server's text; a package run goes
        // on to the next patient.
        writeOk = false;
        writeFailed = true;
        errorText = refusal.toHtmlEscaped();
        return false;
    }
    return true;
}

void BookmarkWriter::writePageObjects(DrawnPage &drawn)
{
    PageInfo *page = drawn.page;
    PagePicture &picture = drawn.picture;
    bool hasImage = drawn.hasImage;
    EncodedPicture image;
    // The picture arrives in one of two ways: from the encoders, or already compressed in
    // picture.samples. Both are brought into the same form, so the writing below need not know
    // which it was.
    if (hasImage && picture.encoding) {
        image = encoders->take(picture.encoding);
        picture.encoding.reset();
        if (!image.ok) {
            details += trPdf("<br>Warning: unable to convert image %1<br>")
                           .arg(QString::fromLatin1(page->raster).toHtmlEscaped());
            hasImage = false;
        }
    } else if (hasImage) {
        image.samples = std::move(picture.samples);
        image.width = picture.image.width();
        image.height = picture.image.height();
        image.mono = picture.image.depth() == 1;
        picture.image = QImage();
    }
    hasImage = hasImage && !image.samples.isEmpty();
    // Numbers given out for an image that is not written become null objects,
    // so that the cross-reference table lists only objects that exist.
    int unusedImage = 0;
    int unusedImageLength = 0;
    if (!hasImage) {
        unusedImage = page->imageObj;
        unusedImageLength = page->imageLengthObj;
        // With the number cleared, no later step can refer to an image that is not in the file.
        page->imageObj = 0;
        picture.Y = 4;
    }

    const int width = is_A4_size ? 595 : 612;
    startobj(unsigned(page->pageObj));
    writef("<<\n/Type /Page\n/Parent %d 0 R\n/Resources <<\n/Font << /F0 %d 0 R >>\n", pagesObj, fontObj);
    if (hasImage)
        writef("/XObject << /Im%d %d 0 R >>\n", page->pageObj, page->imageObj);
    writef("/ProcSet %d 0 R >>\n", page->procSetObj);
    writef(is_A4_size ? "/MediaBox [ 0 0 595 842 ]\n" : "/MediaBox [ 0 0 612 792 ]\n");
    writef("/Contents %d 0 R\n>>\n", page->contentsObj);
    endobj();

    QByteArray content;
    // The matrix scales the unit square of the image to the page width and picture.H and lifts it
    // by picture.Y. A US Letter page without a header band gets "612 0 0 760 0 4 cm". Without an
    // image the content stream is empty.
    if (hasImage)
        content = QString::asprintf("q\n%d 0 0 %d 0 %d cm\n/Im%d Do\nQ\n", width, picture.H, picture.Y, page->pageObj)
                      .toLatin1();
    startobj(unsigned(page->contentsObj));
    // The length is a reference to an object written after the stream, so it need not be known
    // when the dictionary goes out.
    writef("<< /Length %d 0 R >>\n", page->contentsLengthObj);
    writeBytes("stream\n", 7);
    if (encrypted) {
        ComputeDataKey(&keyInfo, page->contentsObj, 0);
        EncryptInit(&keyInfo);
        EncryptData(&keyInfo, reinterpret_cast<unsigned char *>(content.data()), int(content.size()));
        writeBytes(content);
        // Encrypted bytes do not end in a line break, so one is added before endstream; it is not
        // part of /Length. The plain content already ends in one.
        writeBytes("\nendstream\n", 11);
    } else {
        writeBytes(content);
        writeBytes("endstream\n", 10);
    }
    endobj();

    startobj(unsigned(page->contentsLengthObj));
    writef("%d\n", int(content.size()));
    endobj();

    startobj(unsigned(page->procSetObj));
    writeBytes(hasImage ? "[ /PDF /Text /ImageB /ImageC ]\n" : "[ /PDF /Text ]\n");
    endobj();

    if (hasImage) {
        startobj(unsigned(page->imageObj));
        writef("<<\n/Type /XObject\n/Subtype /Image\n/Filter /FlateDecode\n/Width %d\n/Height %d\n", image.width,
            image.height);
        // A one-bit picture is written as a mask: with /Decode [1 0] the bits that are 1 are
        // painted in the current colour and the others leave the page as it is.
        if (image.mono)
            writeBytes("/ImageMask true\n/Decode [1 0]\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n");
        else
            writef("%s/BitsPerComponent 8\n", grayImages ? "/ColorSpace /DeviceGray\n" : "/ColorSpace /DeviceRGB\n");
        writef("/Length %d 0 R\n>>\n", page->imageLengthObj);
        writeBytes("stream\n", 7);
        if (encrypted) {
            ComputeDataKey(&keyInfo, page->imageObj, 0);
            EncryptInit(&keyInfo);
            // Encrypted in place, so the size stays the same and the length written below is right
            // for both cases.
            EncryptData(&keyInfo, reinterpret_cast<unsigned char *>(image.samples.data()), int(image.samples.size()));
        }
        writeBytes(image.samples);
        writeBytes("\nendstream\n", 11);
        endobj();

        startobj(unsigned(page->imageLengthObj));
        writef("%d\n", int(image.samples.size()));
        endobj();
    } else {
        // Both reserved numbers are written as null objects; writeNullObject() passes over a
        // number that was not reserved.
        writeNullObject(unusedImage);
        writeNullObject(unusedImageLength);
    }
}

void BookmarkWriter::pdfwritefooter()
{
    // Taken before anything of the table is written, because startxref must point at the word
    // xref. The objects have to be complete by then.
    const qint64 xref = filePos();
    writef("xref\n0 %d\n", objCount + 1);
    writeBytes("0000000000 65535 f \n", 20);
    // A reader finds entries by position, so each one must be exactly 20 bytes: ten digits, space,
    // five digits, space, letter, space, line feed. The size counts entry 0 too: 15 objects give
    // "0 16".
    for (int i = 1; i <= objCount; ++i)
        writef("%010lld 00000 n \n", static_cast<long long>(objOffsets[size_t(i)]));
    writef("trailer\n<<\n/Size %d\n/Info %d 0 R\n/Root %d 0 R\n", objCount + 1, infoObj, catalogObj);
    // The file id must be the one the key was made from, as a reader needs it to rebuild the key.
    if (encrypted)
        writef("/Encrypt %d 0 R\n/ID [<%.*s><%.*s>]\n", encryptObj, 32, keyInfo.fileIdText, 32, keyInfo.fileIdText);
    writef(">>\nstartxref\n%lld\n%%%%EOF\n", static_cast<long long>(xref));
}

void BookmarkWriter::setUserPassword(const QString &password)
{
    // An empty password changes nothing, so it does not switch off an encryption set before.
    if (password.isEmpty())
        return;
    // Cleared first, so that no bytes of a longer earlier password remain behind a shorter one.
    std::memset(keyInfo.userPassword, 0, sizeof keyInfo.userPassword);
    // The key is made from the first 32 bytes of the UTF-8 form, even inside
    // a character: a reader cuts the typed password there too, and a password
    // cut shorter would open the file under no password the user can type.
    const QByteArray bytes = password.toUtf8().left(32);
    std::memcpy(keyInfo.userPassword, bytes.constData(), size_t(bytes.size()));
    encrypted = true;
}

// ---- the tree ----

PageInfo *BookmarkWriter::newpage(PageInfo *parent)
{
    // nodeList owns the node through a pointer, so the links between nodes stay valid as the list
    // grows.
    nodeList.push_back(std::make_unique<PageInfo>());
    PageInfo *node = nodeList.back().get();
    node->nest = nesting != 0 ? NestPlate : NestVisit;
    node->kind = DataImage;
    if (parent) {
        node->parent = parent;
        // The new node goes to the end of its parent's children, which keeps pages in the order
        // they are placed. For a first child, prevSibling stays null.
        node->prevSibling = parent->lastChild;
        if (parent->lastChild)
            parent->lastChild->nextSibling = node;
        else
            parent->firstChild = node;
        parent->lastChild = node;
    }
    return node;
}

namespace {

// Copies the page's data and leaves links, grouping and object numbers alone. Patient and group
// nodes are filled from the first page placed under them. The raster is cut to fit, with the last
// byte kept zero as its end.
void fillNode(PageInfo *node, quint64 pid, qint32 visit, qint32 plate, const char *raster, qint32 status,
    Record *record, ImageType kind)
{
    node->pid = pid;
    node->visit = visit;
    node->plate = plate;
    node->status = status;
    node->record = record;
    node->kind = kind;
    std::memset(node->raster, 0, sizeof node->raster);
    if (raster)
        std::strncpy(node->raster, raster, sizeof node->raster - 1);
}

} // namespace

// Without a sort map the page is placed at once. With one, pages wait until another patient begins
// and are then sorted and placed; the result counts pages placed by this call. Pushing two pages
// of patient A and one of B returns 0, 0 and 2, and a closing poppages() returns 1. Without that
// closing call the last patient would be missing. A negative result is a failure.
int BookmarkWriter::pushpage(
    quint64 pid, qint32 visit, qint32 plate, const char *raster, qint32 status, Record *record, ImageType kind)
{
    if (!sortmap)
        return pdfpreppage(pid, visit, plate, raster, status, record, kind);
    int placed = 0;
    // Only neighbouring pages are compared, so the pages of a patient must be pushed together.
    if (!pendingPages.empty() && pendingPages.back().pid != pid) {
        placed = poppages();
        if (placed < 0)
            return -1;
    }
    PendingPage p;
    p.pid = pid;
    p.visit = visit;
    p.plate = plate;
    p.status = status;
    p.kind = kind;
    if (raster)
        std::strncpy(p.raster, raster, sizeof p.raster - 1);
    p.record = record;
    pendingPages.push_back(p);
    return placed;
}

// The sort map's order decides first, then visit, plate, kind and status. Pages equal in all of
// these keep the order they were pushed in, because poppages() uses a stable sort.
bool BookmarkWriter::se_compare(const PendingPage &a, const PendingPage &b)
{
    const int oa = sortmap ? sortmap->getSortOrder(a.plate, a.visit) : 0;
    const int ob = sortmap ? sortmap->getSortOrder(b.plate, b.visit) : 0;
    if (oa != ob)
        return oa < ob;
    if (a.visit != b.visit)
        return a.visit < b.visit;
    if (a.plate != b.plate)
        return a.plate < b.plate;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.status < b.status;
}

// Places the waiting pages of one patient in sorted order and returns how many there were; with no
// sort map or nothing waiting that is 0.
int BookmarkWriter::poppages()
{
    if (!sortmap)
        return 0;
    if (pendingPages.size() > 1)
        std::stable_sort(pendingPages.begin(), pendingPages.end(), se_compare);
    int placed = 0;
    for (const PendingPage &p : pendingPages) {
        const int r = pdfpreppage(p.pid, p.visit, p.plate, p.raster, p.status, p.record, ImageType(p.kind));
        if (r < 0)
            return -1;
        placed += r;
    }
    pendingPages.clear();
    return placed;
}

// Puts the page under the last patient and the last group if they match, else opens new ones.
// Earlier nodes are not searched, so a patient or group that comes back after another one appears
// twice.
int BookmarkWriter::pdfpreppage(
    quint64 pid, qint32 visit, qint32 plate, const char *raster, qint32 status, Record *record, ImageType kind)
{
    if (!pageRoot)
        return -1;
    // Whether the visit map lists the plate for this visit as required, optional or missed.
    // Without a visit map no page is in the plan, and data pages are grouped by plate.
    bool inPlan = false;
    if (visitMap) {
        if (const VisitRecord *v = visitMap->getVisitRecord(visit))
            inPlan = v->isReqPlate(plate) || v->isOptPlate(plate) || v->isMissPlate(plate);
    }

    PageInfo *patient = pageRoot->lastChild;
    if (!patient || patient->pid != pid) {
        patient = newpage(pageRoot);
        fillNode(patient, pid, visit, plate, raster, status, record, kind);
        patient->outlineObj = newobj();
    }

    NestType m = NestVisit;
    // History pages stay grouped by visit whatever the nesting. With nesting 0, planned pages go
    // under their visit and unplanned ones under their plate, so both kinds of group can stand
    // side by side for one patient.
    if (kind != HistoryImage && (nesting != 0 || !inPlan))
        m = NestPlate;

    PageInfo *group = patient->lastChild;
    if (!group || group->nest != m || (m == NestVisit && group->visit != visit)
        || (m == NestPlate && group->plate != plate)) {
        group = newpage(patient);
        fillNode(group, pid, visit, plate, raster, status, record, kind);
        group->nest = m;
        group->outlineObj = newobj();
    }

    PageInfo *page = newpage(group);
    fillNode(page, pid, visit, plate, raster, status, record, kind);
    page->nest = m;
    // Seven numbers in a row are reserved per page, the two image numbers included, although it is
    // not yet known whether a picture can be drawn.
    page->pageObj = newobj();
    page->contentsObj = newobj();
    page->contentsLengthObj = newobj();
    page->procSetObj = newobj();
    page->imageObj = newobj();
    page->imageLengthObj = newobj();
    page->outlineObj = newobj();
    return 1;
}

// Finds the page a bookmark jumps to: the node's own, or the first one up to two levels below,
// which covers a patient with its groups. Failing that the next sibling is tried; 0 means none was
// found.
int BookmarkWriter::find_next_pageobj(const PageInfo *node) const
{
    if (!node)
        return 0;
    if (node->pageObj)
        return node->pageObj;
    if (const PageInfo *c = node->firstChild) {
        if (c->pageObj)
            return c->pageObj;
        if (c->firstChild && c->firstChild->pageObj)
            return c->firstChild->pageObj;
    }
    if (const PageInfo *s = node->nextSibling) {
        if (s->pageObj)
            return s->pageObj;
        if (s->firstChild && s->firstChild->pageObj)
            return s->firstChild->pageObj;
    }
    return 0;
}

int BookmarkWriter::countDescendants(const PageInfo *node)
{
    int n = 0;
    // Counts all levels: a patient with two groups of three pages has 2 + 6 = 8 descendants.
    for (const PageInfo *c = node->firstChild; c; c = c->nextSibling)
        n += 1 + countDescendants(c);
    return n;
}

void BookmarkWriter::outlinesobj()
{
    // Counts every node, the root included. The root is the single top entry of the outline and
    // shows all - 1 entries below it; a positive count opens it when the file is opened.
    const int all = traverse_pages(pageRoot, TravCountAll);
    const int rootItem = pageRoot ? pageRoot->outlineObj : 0;
    startobj(unsigned(outlinesObj));
    writef("<<\n/Type /Outlines\n/Count %d\n/First %d 0 R\n/Last %d 0 R\n>>\n", all, rootItem, rootItem);
    endobj();

    startobj(unsigned(rootItem));
    writef("<<\n/Parent %d 0 R\n", outlinesObj);
    if (pageRoot && pageRoot->firstChild) {
        writef("/Dest [%d 0 R /XYZ 0 %d 0]\n", find_next_pageobj(pageRoot->firstChild), destTop());
        writef("/Count %d\n/First %d 0 R\n/Last %d 0 R\n", all - 1, pageRoot->firstChild->outlineObj,
            pageRoot->lastChild->outlineObj);
    }
    writeTextEntry("Title", !title.isEmpty() ? title : trPdf("ID, Visit, Plate"), rootItem);
    writeBytes(">>\n", 3);
    endobj();
}

// Writes one bookmark. For a page, pageLabel has to hold the label of this same node, so callers
// set it just before.
void BookmarkWriter::writeOutlineItem(PageInfo *node)
{
    QStringList pieces;
    if (node->firstChild) {
        // The depth tells the level: grandchildren mean a patient, children alone a group, none a
        // page.
        if (node->firstChild->firstChild)
            pieces << pdfpartlabel(node, 0, qint64(node->pid), node->nest);
        else if (node->nest == NestPlate)
            pieces << pdfpartlabel(node, 2, node->plate, node->nest);
        else
            pieces << pdfpartlabel(node, 1, node->visit, node->nest);
    } else {
        // The title names what the group does not: a page in a plate group shows its visit, one in
        // a visit group its plate.
        if (!pageLabel.isEmpty())
            pieces << pageLabel;
        else if (node->nest == NestPlate)
            pieces << pdfpartlabel(node, 1, node->visit, node->nest);
        else
            pieces << pdfpartlabel(node, 2, node->plate, node->nest);
        const bool lost = std::strcmp(node->raster, lostRaster) == 0;
        if (node->kind != HistoryImage && isSecondaryStatus(node->status))
            pieces << QStringLiteral("*");
        if (lost)
            pieces << trPdf(" (lost)");
        if (node->kind != CrfImage && node->kind != HistoryImage && !lost)
            pieces << trPdf(" (data)");
    }

    startobj(unsigned(node->outlineObj));
    writef("<<\n/Parent %d 0 R\n", node->parent ? node->parent->outlineObj : outlinesObj);
    writef("/Dest [%d 0 R /XYZ 0 %d 0]\n", find_next_pageobj(node), destTop());
    // The pieces make one text string: a byte order mark begins it once.
    writeTextEntry("Title", pieces.join(QString()), node->outlineObj);
    if (node->prevSibling)
        writef("/Prev %d 0 R\n", node->prevSibling->outlineObj);
    if (node->nextSibling)
        writef("/Next %d 0 R\n", node->nextSibling->outlineObj);
    // A negative count keeps the entry closed, so a reader first sees the list of patients.
    if (node->firstChild)
        writef("/First %d 0 R\n/Count -%d\n/Last %d 0 R\n", node->firstChild->outlineObj, countDescendants(node),
            node->lastChild->outlineObj);
    writeBytes(">>\n", 3);
    endobj();
}

// ---- labels ----

QString BookmarkWriter::slbl(const QString &status) const
{
    // An empty status counts as secondary, while text that is not a number is taken as 0 and so as
    // lost. Numbers outside 0 to 7 give an empty label.
    if (status.isEmpty())
        return trPdf("secondary");
    bool ok = false;
    int n = status.toInt(&ok);
    if (!ok)
        n = 0;
    switch (n) {
    case 0:
    case 7:
        return trPdf("lost");
    case 1:
        return trPdf("final");
    case 2:
        return trPdf("incomplete");
    case 3:
        return trPdf("pending");
    case 4:
    case 5:
    case 6:
        return trPdf("secondary");
    default:
        return QString();
    }
}

QString BookmarkWriter::vmlbl(qint64 visit) const
{
    QString label;
    if (visitMap)
        label = visitMap->getLabel(int(visit));
    // Falls back to a numbered text, such as "Report 7", when there is no visit map or it has no
    // label.
    if (label.isEmpty())
        label = QStringLiteral("%1 %2").arg(trPdf("Report")).arg(visit);
    return label;
}

QString BookmarkWriter::plabels(qint64 plate) const
{
    return fileMap ? fileMap->getLabel(int(plate)) : QString();
}

QString BookmarkWriter::pmlbl(const PageInfo *node, qint64 visit, qint64 plate) const
{
    // A label from the page map wins. Only without one is the text put together from plate and
    // visit labels.
    if (pageMap && study) {
        if (Plate *p = study->getPlate(unsigned(plate))) {
            const PlateLabel def(p);
            const QString label
                = pageMap->getLabel4pdf(&def, int(visit), QStringLiteral("???"), node ? node->record : nullptr);
            if (!label.isEmpty())
                return label;
        }
    }
    const QString fileLabel = plabels(plate);
    // Under a plate group with nesting other than 1 the plate comes first: plate 5 and visit 3
    // without labels give " Plate 5 : Report 3", and otherwise "Report 3 Plate 5".
    if (node && node->nest != NestVisit && nesting != 1) {
        QString label = fileLabel.isEmpty() ? QStringLiteral(" %1 %2 :").arg(trPdf("Plate")).arg(plate)
                                            : QStringLiteral(" ") + fileLabel;
        return label + QStringLiteral(" %1 %2").arg(trPdf("Report")).arg(visit);
    }
    return vmlbl(visit)
        + (fileLabel.isEmpty() ? QStringLiteral(" %1 %2").arg(trPdf("Plate")).arg(plate)
                               : QStringLiteral(" ") + fileLabel);
}

QString BookmarkWriter::patientText(const PageInfo *node, const QString &text) const
{
    // Records of plate 501 carry a control number in place of a patient id, which is turned into
    // site and date here. The test is on the record's plate, not the node's.
    if (node && node->record && node->record->getPlateNumber() == 501) {
        const Plate *p = study ? study->getPlate(501) : nullptr;
        return QcCntlNo2SiteDate(text, p && p->isNew501Plate());
    }
    return text;
}

QString BookmarkWriter::pdfpartlabel(const PageInfo *node, int level, qint64 value, NestType nest) const
{
    // History nodes have texts of their own for group and page; at level 0 they fall through and
    // show the patient id like the others.
    if (node && node->kind == HistoryImage) {
        if (level == 1)
            return !historyLabel.isEmpty() ? historyLabel : trPdf("Data and Metadata Change History");
        if (level == 2)
            return trPdf("PAGE %1").arg(value - 89999);
    }
    switch (level) {
    case 0:
        return QStringLiteral("%1 %2").arg(trPdf("ID"), patientText(node, QString::number(value)));
    case 1:
        if (nest != NestVisit && nesting != 1)
            return QStringLiteral("%1 %2").arg(trPdf("Report")).arg(value);
        return vmlbl(value);
    case 2: {
        const QString label = plabels(value);
        return !label.isEmpty() ? label : QStringLiteral("%1 %2").arg(trPdf("Plate")).arg(value);
    }
    default:
        return QString();
    }
}

QString BookmarkWriter::pdflabel(const PageInfo *node, const QString &templ) const
{
    // Without a record there is nothing to fill the marks with, so header and footer stay empty,
    // and composePicture() adds no text.
    if (!node || !node->record || templ.isEmpty())
        return QString();
    const Record *r = node->record;
    QString s = templ;
    s.replace(QLatin1String("%VXSTATUS"), slbl(r->getField(0)));
    s.replace(QLatin1String("%VXVALID"), r->getField(1));
    s.replace(QLatin1String("%VXRASTER"), r->getField(2));
    s.replace(QLatin1String("%VXSTUDY"), r->getField(3));
    s.replace(QLatin1String("%VXPLATE"), r->getField(4));
    s.replace(QLatin1String("%VXSEQ"), r->getField(5));
    s.replace(QLatin1String("%VXID"), patientText(node, r->getField(6)));
    // The creation and change times are the last two fields, so they are counted from the end: in
    // a record of 30 fields they are 28 and 29.
    const unsigned int n = unsigned(r->count());
    s.replace(QLatin1String("%VXCREATE"), n >= 2 ? r->getField(n - 2) : QString());
    s.replace(QLatin1String("%VXMODIFY"), n >= 1 ? r->getField(n - 1) : QString());
    s.replace(QLatin1String("%VXPMLBL"), pmlbl(node, node->visit, node->plate));
    s.replace(QLatin1String("%VXPLBL"), plabels(node->plate));
    s.replace(QLatin1String("%VXVLBL"), vmlbl(node->visit));
    s.replace(QLatin1String("%VXCONTEXT"), context);
    if (isSecondaryStatus(node->status))
        s += QStringLiteral("*");
    if (node->kind != CrfImage && node->kind != HistoryImage)
        s += std::strcmp(node->raster, lostRaster) == 0 ? trPdf(" (lost)") : trPdf(" (data)");
    return s;
}

// ---- blinded fields ----

bool BookmarkWriter::parse_bspec()
{
    if (!study)
        return true;
    // Adds the box of each field the blinding list names. An empty plate list stands for all
    // plates and an empty field list for all fields. Fields in the list count one higher than
    // getNumber(true): 1 in the list matches 0 here.
    for (const PFspec *spec : std::as_const(blindList)) {
        for (Plate *plate : std::as_const(study->plates)) {
            const int number = int(plate->getNumber());
            if (!spec->plates.isEmpty() && !spec->plates.contains(number))
                continue;
            for (const Field *f : plate->getFieldList(false)) {
                const unsigned int n = f->getNumber(true);
                if (!spec->fields.isEmpty() && !spec->fields.contains(int(n) + 1))
                    continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (getFieldRect(unsigned(number), n, &left, &top, &right, &bottom))
                    addFieldRect(unsigned(number), left, top, right, bottom);
            }
        }
    }
    return true;
}

bool BookmarkWriter::getFieldRect(
    unsigned int plate, unsigned int field, int *left, int *top, int *right, int *bottom) const
{
    if (!study)
        return false;
    Plate *p = study->getPlate(plate);
    if (!p)
        return false;
    for (const Field *f : p->getFieldList(false)) {
        if (f->getNumber(true) != field)
            continue;
        // A field may have several boxes; the result is the one rectangle around them all, widened
        // by blindMargin. Boxes from 10 to 50 and 60 to 90 with a margin of 5 give 5 to 95, so the
        // gap between them is covered too.
        QRect box;
        for (const QRect *r : f->rects)
            if (r)
                box = box.isNull() ? *r : box.united(*r);
        // A field without a usable box is passed over, and the method returns false if no other
        // field has that number.
        if (box.isNull() || box.right() < box.left() || box.bottom() < box.top())
            continue;
        *left = box.left() - blindMargin;
        *top = box.top() - blindMargin;
        *right = box.right() + blindMargin;
        *bottom = box.bottom() + blindMargin;
        return true;
    }
    return false;
}

bool BookmarkWriter::addFieldRect(unsigned int plate, int left, int top, int right, int bottom)
{
    // Plate numbers run from 1 to 501 and the array from 0 to 500; anything outside is refused
    // before it can index the array.
    if (plate < 1 || plate > 501)
        return false;
    if (!fieldRects)
        fieldRects = std::make_unique<std::array<QList<BlindBox>, 501>>();
    QList<BlindBox> &boxes = (*fieldRects)[plate - 1];
    if (boxes.size() == boxes.capacity())
        boxes.reserve(boxes.size() + 10);
    boxes.append(BlindBox { left, right, top, bottom });
    return true;
}

const QList<BlindBox> *BookmarkWriter::get_prect(unsigned int plate) const
{
    // Null means the plate is out of range or no box has been added for any plate. A plate without
    // boxes of its own gives an empty list, so callers have to check for both.
    if (plate < 1 || plate > 501 || !fieldRects)
        return nullptr;
    return &(*fieldRects)[plate - 1];
}
