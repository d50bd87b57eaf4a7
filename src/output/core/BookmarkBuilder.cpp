/*
 * Builds a bookmarked PDF from server data: init settles the options and maps, the setRecord calls
 * queue the wanted pages as empty placeholders, and create fetches the pages, lays them out and
 * writes the file. Requests go out one at a time. The sender blocks in waitLoop while event()
 * receives the reply, files it and emits RequestProcessed, whose status ends the wait. Both sides
 * share records, fetchIndex and errorText, so fetchIndex must stay on the requested page until its
 * wait is over. create closes the output, so each document needs setOutputPdf before it.
 */
#include "output/core/BookmarkBuilder.h"

#include "output/VXwatermark.h"
#include "output/core/AskedPage.h"

#include "login/EdcUserPerm.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskTree.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

namespace {

// One translation context serves the whole run, including the lambdas and free functions that have
// no object to translate through.
QString trPdf(const char *text)
{
    return QCoreApplication::translate("BookmarkPDF", text);
}

// Messages and details are rich text, so file names, titles and server messages are escaped before
// they go in; a title such as "a<b" then shows as typed instead of starting a tag.
QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

// The image name of a page without a raster. It has 12 characters, the length pushRecordPages
// demands, and serves both as the start value in newRecord and as the test for lost pages.
const char lostRaster[] = "0000/0000000";
// History pages belong to no real visit or plate, so they get keys of their own: the third one is
// filed under visit 90000, plate 90002.
constexpr int historyVisit = 90000;
constexpr int historyFirstPlate = 90000;

} // namespace

// The study and its watermark are used by pointer and are not deleted here; the watermark is
// decoded in place, in the study's own definition.
BookmarkBuilder::BookmarkBuilder(Study *s, QObject *parent)
    : BookmarkWriter(s, parent)
{
    waitLoop = new VXeventLoop(this);
    // Slow servers and long reports must not interrupt a run.
    waitLoop->setTimerInterval(600000);
    waitLoop->setBusyCursor(false);
    waitLoop->setDB(db);
    if (s) {
        watermark = s->getWatermark();
        if (watermark) {
            watermark->decode(db ? db->signedInUser() : QString());
            // getDecodedText falls back to the raw text when decoding left nothing, so without
            // this test the unfilled placeholder would be printed.
            if (!watermark->hasDecodedText())
                watermark = nullptr;
        }
    }
    // The status that event() emits ends the wait through this slot and is what exec hands back to
    // the method that sent the request.
    connect(this, &BookmarkBuilder::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

BookmarkBuilder::~BookmarkBuilder()
{
    // An output still open at this point was not finished by create, so it is dropped and not
    // committed.
    closeOutput(false);
    // A dialog given through setProgressDialog belongs to the caller; one that create made belongs
    // to the builder.
    if (!progressExternal)
        delete progress;
    qDeleteAll(records);
    // The maps read from local files hold their entries for the builder.
    localVisitMap.deleteRecords();
    localPageMap.deleteRecords();
}

// Ends the output file, keeping it only on request. With no file open it does nothing more than
// clear pdfFile, so it may be called repeatedly.
void BookmarkBuilder::closeOutput(bool keep)
{
    pdfFile = nullptr;
    if (!outFile)
        return;
    // The file takes its name only when the run wrote it whole; a file
    // that cannot be finished is a failed run, and what was written goes.
    if (keep && !outFile->commit())
        failWrite(outFile->errorString());
    // The reset comes last because the error text above is read from the file object.
    outFile.reset();
}

// Replaces the dialog, deleting the old one only if create made it. Passing null clears the
// external mark as well, so the next create makes a dialog of its own.
void BookmarkBuilder::setProgressDialog(BookmarkProgress *dialog)
{
    if (progress && !progressExternal)
        delete progress;
    progress = dialog;
    progressExternal = dialog != nullptr;
}

bool BookmarkBuilder::connectionUp() const
{
    return db && db->connected;
}

// ---- options ----

bool BookmarkBuilder::init(const QString &password, const QString &visitMapFile, const QString &fileMapFile,
    const QString &sortMapFile, const QString &pageMapFile, const QString &blinds, const QString &docTitle,
    const QString &docHeader, const QString &docFooter, int margin, int nest, bool sortEnabled)
{
    // These settings are reset on each call, so a builder can be initialised again for another
    // document. The output file, the queued records and the progress dialog are left as they are.
    blindMargin = margin;
    nesting = nest;
    // Gathers the settings of the run as rich text, one line for each option; create adds its own
    // lines to it later.
    details = QStringLiteral("<br>");
    errorText.clear();
    sortmap = nullptr;
    // Has to start false: a missing header leaves the flag alone and the footer can only add to
    // it.
    contextUsed = false;
    context.clear();
    blindList.clear();
    fetchIndex = 0;
    cancelled = false;

    setUserPassword(password);
    // Returns the false that init passes on, so the first map that cannot be loaded ends init with
    // the file's name in errorText.
    const auto loadFailed = [this](const QString &path) {
        errorText = trPdf("Error: unable to load '%1'").arg(html(path));
        return false;
    };

    // The file map is the builder's own object in both cases, loaded from the given file or filled
    // from the plates of the study.
    fileMap = &localFileMap;
    localFileMap.clear();
    if (!fileMapFile.isEmpty()) {
        if (!localFileMap.load(fileMapFile))
            return loadFailed(fileMapFile);
        details
            += trPdf("File Map (local): %1 (%2 entries)<br>").arg(html(fileMapFile)).arg(localFileMap.records.size());
    } else {
        // Both flags are coded 1 for yes and 2 for no: a plate with sequenceCoded unset and
        // termPlate set is entered with 2 and 1. Without a study the map stays empty.
        if (study)
            for (const Plate *p : std::as_const(study->plates))
                localFileMap.records.append(new FileRecord(
                    int(p->getNumber()), p->description, p->sequenceCoded ? 1 : 2, p->termPlate ? 1 : 2));
        details += trPdf("File Map (server): defined in ZOvozav (%1 entries)<br>").arg(localFileMap.records.size());
    }

    if (!visitMapFile.isEmpty()) {
        visitMap = &localVisitMap;
        localVisitMap.deleteRecords();
        localVisitMap.setEdcUserPerm(study ? study->getUserPerm() : nullptr);
        if (!localVisitMap.load(visitMapFile))
            return loadFailed(visitMapFile);
        details += trPdf("Visit Map (local): %1 (%2 entries)<br>")
                       .arg(html(visitMapFile))
                       .arg(localVisitMap.records.size());
    } else {
        // The study's map is used by pointer, not copied. Without a study the pointer is null,
        // which is why the entry count falls back to 0.
        visitMap = study ? &study->visitMap : nullptr;
        details
            += trPdf("Visit Map (server): VXvisit_map (%1 entries)<br>").arg(visitMap ? visitMap->records.size() : 0);
    }

    if (!pageMapFile.isEmpty()) {
        pageMap = &localPageMap;
        localPageMap.deleteRecords();
        if (!localPageMap.load(pageMapFile))
            return loadFailed(pageMapFile);
        details
            += trPdf("Page Map (local): %1 (%2 entries)<br>").arg(html(pageMapFile)).arg(localPageMap.records.size());
    } else {
        pageMap = study ? &study->pageMap : nullptr;
        details += trPdf("Page Map (server): VXpage_map (%1 entries)<br>").arg(pageMap ? pageMap->records.size() : 0);
    }

    // sortmap stays null, as reset above, unless sorting is enabled and there is either a local
    // file or the permission for the bookmark PDF tool. A local file needs no permission and is
    // preferred to the server's map.
    if (sortEnabled) {
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        if (!sortMapFile.isEmpty()) {
            sortmap = &localSortMap;
            localSortMap.clear();
            if (!localSortMap.load(sortMapFile))
                return loadFailed(sortMapFile);
            details += trPdf("Sort Map (local): %1 (%2 entries)<br>")
                           .arg(html(sortMapFile))
                           .arg(localSortMap.records.size());
        } else if (study && perm && perm->hasToolPerm(EDC_TOOL_BOOKMARK_PDF)) {
            // The pointer must be set before the request goes out, because event() loads the reply
            // through it during the wait. A map already marked as loaded is not requested again.
            sortmap = &study->sortMap;
            if (!sortmap->loaded && connectionUp()) {
                db->loadQCSort(this, false, 0);
                const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
                // 404 counts as an answer: event() loads its body too and init goes on. With other
                // statuses init ends.
                if (status != 200 && status != 404)
                    return false;
            }
            details += trPdf("Sort Map (server): VXqcsort (%1 entries)<br>").arg(sortmap->records.size());
        } else {
            details += trPdf("Sort Map (server): VXqcsort - No permission, No sorting<br>");
        }
    } else {
        details += trPdf("Sort Map: Not specified, No sorting<br>");
    }
    details += QStringLiteral("<br>");

    title = docTitle;
    details += docTitle.isEmpty() ? trPdf("Title: Not specified<br>") : trPdf("Title: %1<br>").arg(html(docTitle));
    header = docHeader;
    if (!docHeader.isEmpty()) {
        contextUsed = docHeader.contains(QLatin1String("%VXCONTEXT"));
        details += trPdf("Header: %1<br>").arg(html(docHeader));
    } else {
        details += trPdf("Header: Not specified<br>");
    }
    footer = docFooter;
    if (!docFooter.isEmpty()) {
        // Keeps a placeholder found in the header when the footer has none. The flag changes how
        // event() reports a failure that comes without a content type.
        contextUsed = contextUsed || docFooter.contains(QLatin1String("%VXCONTEXT"));
        details += trPdf("Footer: %1<br>").arg(html(docFooter));
    } else {
        details += trPdf("Footer: Not specified<br>");
    }

    if (!blinds.isEmpty()) {
        details += trPdf("Blinded Fields: %1<br>").arg(html(blinds));
        // A blind list that cannot be parsed fails init, instead of letting the run go on with
        // fields left unblinded.
        if (!blindList.parse(blinds)) {
            errorText = trPdf("Error: invalid blind fields specified.");
            return false;
        }
        parse_bspec();
    } else {
        details += trPdf("Blinded Fields: Not specified<br>");
    }
    details += nesting != 0 ? trPdf("Nesting: Visits within plates<br>") : trPdf("Nesting: Plates within visits<br>");

    // The paper size is changed only when the default printer's could be found out; otherwise the
    // current setting stays.
    bool a4 = false;
    if (defaultPrinterIsA4(&a4))
        setA4(a4);
    return true;
}

// Opens the output first, so a path that cannot be written is reported before any map is loaded or
// requested. If the options then fail, the file stays open until the next setOutputPdf or the
// destructor drops it.
bool BookmarkBuilder::init(const QString &outPath, const QString &password, const QString &visitMapFile,
    const QString &fileMapFile, const QString &sortMapFile, const QString &pageMapFile, const QString &blinds,
    const QString &docTitle, const QString &docHeader, const QString &docFooter, int margin, int nest, bool sortEnabled)
{
    if (!setOutputPdf(outPath))
        return false;
    return init(password, visitMapFile, fileMapFile, sortMapFile, pageMapFile, blinds, docTitle, docHeader, docFooter,
        margin, nest, sortEnabled);
}

bool BookmarkBuilder::setOutputPdf(const QString &path)
{
    closeOutput(false);
    errorText.clear();
    outFile = std::make_unique<OutputFile>(path);
    if (!outFile->open()) {
        // The reason is read from the file object before it is reset.
        errorText = trPdf("Error: unable to create file '%1'").arg(html(path)) + QStringLiteral(": ")
            + html(outFile->errorString());
        outFile.reset();
        return false;
    }
    // The device belongs to outFile and must not be used after it; closeOutput clears both.
    pdfFile = outFile->device();
    pdfPath = path;
    return true;
}

// ---- the record set ----

Record *BookmarkBuilder::newRecord(quint64 id, unsigned int plate, unsigned int visit) const
{
    // The plate determines the number of fields, so without a study or for a plate the study does
    // not know there is no record. The callers check for null and leave the page out.
    Plate *p = study ? study->getPlate(plate) : nullptr;
    if (!p)
        return nullptr;
    const int n = p->recordFieldCount();
    auto *r = new Record(n);
    // Fields are set by position: 2 is the image name, 3 the study number, 4 the plate, 5 the
    // visit and 6 the patient ID. The marker text of a lost page in buildRecord has plate, visit
    // and ID at the same positions.
    r->setField(0u, 0);
    r->setField(1u, 0);
    r->setField(2u, QString::fromLatin1(lostRaster));
    r->setField(3u, study->getNumber());
    r->setField(4u, plate);
    r->setField(5u, visit);
    // The ID has 64 bits and goes in as text, so a large one loses no digits.
    r->setField(6u, QString::number(id));
    // Marks a placeholder. buildRecord clears the mark when the page arrives, and create skips
    // records that still carry it, which keeps pages the server did not deliver out of the PDF.
    r->isNew = true;
    return r;
}

// Queues one wanted page; the list owns the record. A page queued twice is fetched twice, as
// duplicates are not looked for.
void BookmarkBuilder::setRecord(quint64 id, unsigned int plate, unsigned int visit)
{
    if (Record *r = newRecord(id, plate, visit))
        records.append(r);
}

// A key is ID, plate and visit: "1001|3|10" asks for patient 1001, plate 3, visit 10. Keys with
// fewer than three parts are skipped, further parts are ignored, and a part that is no number
// reads as 0.
void BookmarkBuilder::setRecords(const QStringList &keys)
{
    for (const QString &key : keys) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() < 3)
            continue;
        setRecord(parts.at(0).toULongLong(), parts.at(1).toUInt(), parts.at(2).toUInt());
    }
}

// Flattens the task's sites, patients, visits and plates into the queue in that nesting order. The
// pages are added to those already queued; a null or empty task adds nothing.
void BookmarkBuilder::setRecords(EdcTask *task)
{
    if (!task || task->taskCount() <= 0)
        return;
    for (const TaskSite *s : task->getTaskSites())
        for (const TaskPatient *p : s->patients)
            for (const TaskVisit *v : p->visits)
                for (const TaskPlate *pl : v->plates)
                    setRecord(static_cast<quint64>(p->pid), unsigned(pl->plate), unsigned(v->visit));
}

// Deletes the queued records along with the list, so pointers obtained from findRecord are no
// longer valid afterwards.
void BookmarkBuilder::keyClear()
{
    qDeleteAll(records);
    records.clear();
}

// Checks a single position instead of searching: returns the index if the record there has this
// key, and -1 if it does not or the index is out of range.
int BookmarkBuilder::findRecord(int index, quint64 id, unsigned int plate, unsigned int visit) const
{
    if (index < 0 || index >= records.size())
        return -1;
    const Record *r = records.at(index);
    return quint64(r->getPatientID()) == id && r->getPlateNumber() == plate && r->getVisitNumber() == visit ? index
                                                                                                            : -1;
}

// Searches from the front, so the first of two equal pages is found. The record stays owned by the
// list.
Record *BookmarkBuilder::findRecord(quint64 id, unsigned int plate, unsigned int visit) const
{
    for (int i = 0; i < records.size(); ++i)
        if (findRecord(i, id, plate, visit) >= 0)
            return records.at(i);
    return nullptr;
}

// ---- requests ----

bool BookmarkBuilder::progressCancelled()
{
    // In the client mode tested here the dialog is ignored, so the answer is false even if one was
    // set.
    return progress && !isVXpdfpkgClient() && progress->cancelRequested();
}

QString BookmarkBuilder::packageLine(const QString &head) const
{
    return head + trPdf("<br><br>Completed %1 of %2 patients. Please wait!").arg(packagesDone - 1).arg(packageCount);
}

// Requests the queued pages in order, one at a time. Returns false on Cancel, on a lost connection
// or on a failed page; cancelled tells the first from the others.
bool BookmarkBuilder::getRecords()
{
    fetchIndex = 0;
    const int n = int(records.size());
    while (fetchIndex < n) {
        if (!connectionUp())
            return false;
        if (progress && !isVXpdfpkgClient()) {
            // The label changes only at every tenth record, at 10, 20, 30 and so on, while Cancel
            // is checked before each request.
            if (fetchIndex > 0 && fetchIndex % 10 == 0) {
                if (packageCount < 1)
                    progress->setLabel(trPdf("Retrieving records %1 / %2...").arg(fetchIndex).arg(n));
                else
                    progress->setLabel(packageLine(trPdf("Retrieving records %1/%2...").arg(fetchIndex).arg(n)));
            }
            if (progress->cancelRequested()) {
                cancelled = true;
                return false;
            }
        }
        const Record *r = records.at(fetchIndex);
        db->getRecord(this, quint64(r->getPatientID()), r->getPlateNumber(), r->getVisitNumber());
        // During this wait event() calls buildRecord, which replaces the record at fetchIndex, so
        // r must not be used afterwards. With 404 the placeholder simply stays new and the run
        // goes on.
        const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        // A page whose reply does not fit it is a page not read.
        if ((status != 200 && status != 404) || !errorText.isEmpty())
            return false;
        ++fetchIndex;
    }
    return true;
}

bool BookmarkBuilder::getHistory(qint64 id)
{
    if (progress && !isVXpdfpkgClient()) {
        progress->setLabel(packageLine(trPdf("Retrieving patient %1 history...").arg(id)));
        if (progress->cancelRequested()) {
            cancelled = true;
            return false;
        }
    }
    if (!connectionUp())
        return false;
    // The period runs from 1 January of the study's start year: for 2019 and patient 1001 the
    // options are "-t 20190101~today -I 1001". Visits and plates are added only when given.
    QString options
        = QString::asprintf("-t %04d0101~today -I %lld", study ? study->getStartYear() : 0, static_cast<long long>(id));
    if (!historyVisits.isEmpty())
        options += QStringLiteral(" -S ") + historyVisits;
    if (!historyPlates.isEmpty())
        options += QStringLiteral(" -P ") + historyPlates;
    // buildHistory appends, so the pages of the previous patient have to go before the request.
    historyPages.clear();
    db->runReport(this, false, QStringLiteral("VX_ATmods"), options, true);
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // 404 is a patient without history: the call succeeds and historyPages stays empty.
    return status == 200 || status == 404;
}

// Receives the replies while a request method waits. Each branch files its data and sets errorText
// before it emits RequestProcessed, because the waiting method reads both once its wait ends.
bool BookmarkBuilder::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return BookmarkWriter::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    // errorText speaks of the latest reply only. getRecords relies on this: any text left after a
    // page counts as a page not read.
    errorText.clear();
    const QString &type = reply->contentType;
    // A failure without a content type does not tell which request it answers, so it is dealt with
    // before the types are compared.
    if (type.isEmpty() && reply->status != 200) {
        errorText = html(reply->message);
        emit RequestProcessed(reply->status);
        // A page header with the arrival context reports the run as ended.
        if (contextUsed)
            errorText.clear();
        return true;
    }
    if (type == QLatin1String("vessaro/record")) {
        if (reply->status == 200) {
            const QByteArray body = reply->bodyBytes();
            QTextStream stream(body);
            stream.setEncoding(QStringConverter::Utf8);
            buildRecord(stream);
        } else if (reply->status != 404) {
            // A missing page is no error and leaves errorText empty.
            errorText = html(reply->message);
        }
        emit RequestProcessed(reply->status);
        return true;
    }
    if (type == QLatin1String("vessaro/qcsort")) {
        if (reply->status == 200 || reply->status == 404) {
            if (sortmap) {
                const QByteArray body = reply->bodyBytes();
                QTextStream stream(body);
                stream.setEncoding(QStringConverter::Utf8);
                sortmap->load(stream);
            }
        } else {
            errorText = html(reply->message);
        }
        emit RequestProcessed(reply->status);
        return true;
    }
    if (type == QLatin1String("vessaro/runreport")) {
        int status = reply->status;
        if (status == 200) {
            const QByteArray body = reply->uncompressedBody();
            // An empty result can mean an empty report or a body that could not be unpacked; the
            // raw bytes tell the two apart.
            if (body.isEmpty() && !reply->bodyBytes().isEmpty()) {
                // A body that cannot be read is no history: the run fails.
                errorText = trPdf("Error: unable to read the change history.");
                // With the reply's own 200, getHistory would report success and the PDF would be
                // written without its history.
                status = 500;
            } else {
                QTextStream stream(body);
                stream.setEncoding(QStringConverter::Utf8);
                buildHistory(stream);
            }
        } else if (status != 404) {
            errorText = html(reply->message);
        }
        emit RequestProcessed(status);
        return true;
    }
    // A reply of another type is left unhandled and ends no wait.
    return false;
}

// Splits the report into pages at lines holding a form feed, character 12. Such a line only
// separates and is not copied, and empty pages are not kept. Lines A, B, feed, C give one page
// with A and B and one with C; the last page needs no feed after it.
void BookmarkBuilder::buildHistory(QTextStream &stream)
{
    QString page;
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.contains(QChar(12))) {
            if (!page.isEmpty())
                historyPages.append(page);
            page.clear();
            continue;
        }
        page += line + QLatin1Char('\n');
    }
    if (!page.isEmpty())
        historyPages.append(page);
}

// Files the reply for one page. The order of the lines matters: a data line replaces the
// placeholder and sets current and secondary, and the image, query and reason lines after it
// attach to that record. Until a data line has been accepted both are null and those lines are
// passed over.
void BookmarkBuilder::buildRecord(QTextStream &stream)
{
    // The reply is to the request for the record the fetch stands at.
    const Record *asked = records.value(fetchIndex);
    // value() gives null when the index is out of range, so a record reply arriving after the last
    // fetch is ignored.
    if (!asked)
        return;
    const long long askedId = asked->getPatientID();
    const unsigned int askedVisit = asked->getVisitNumber();
    const unsigned int askedPlate = asked->getPlateNumber();
    PageReply reply(stream, study);
    std::vector<PageReply::Line> lines;
    const QString misfit = readAskedPage(reply, askedId, askedVisit, askedPlate, lines);
    if (!misfit.isEmpty()) {
        // Nothing of another page, or of fields shifted, is drawn: the page
        // is one not read, and the run stops as for a request refused.
        errorText = trPdf("<br><b>Error:</b> Creating PDF process stopped: the record of page [%1,%2,%3] was not "
                          "read: %4.<br>")
                        .arg(askedId)
                        .arg(askedVisit)
                        .arg(askedPlate)
                        .arg(html(misfit));
        return;
    }
    Record *current = nullptr;
    QHash<QString, Record *> *secondary = nullptr;
    for (PageReply::Line &line : lines) {
        if (line.kind == 'd') {
            // The marker of a lost page is read from its own text.
            const QStringList s = line.isLost() ? line.lost.split(QLatin1Char('|')) : QStringList();
            // A section that is not there reads as empty, so a short marker text gives zeros and
            // blanks instead of an access past the end.
            const auto section = [&s](int i) { return i < s.size() ? s.at(i) : QString(); };
            const QString raster = line.record->getImageName();
            // An R as the fifth character of the image name marks a data entry record.
            const bool raw = raster.size() > 4 && raster.at(4) == QLatin1Char('R');
            const bool lost = raster == QLatin1String(lostRaster);
            // Raw and lost pages each follow their own option. Others are taken if faxed data or
            // images are wanted: with faxData off and prmImages on, a faxed page is still needed
            // for its image.
            const bool taken = raw ? rawData : lost ? lostData : (faxData || allImages || prmImages);
            // The placeholder of a page left out here stays new, so create skips it.
            if (!taken)
                continue;
            Record *r = nullptr;
            if (line.isLost()) {
                r = newRecord(section(6).toULongLong(), section(4).toUInt(), section(5).toUInt());
                if (!r)
                    continue;
                r->setField(0u, 7);
                r->setField(1u, section(1));
                r->setField(7u, section(7));
                r->setField(8u, section(8));
                // Sections 9 and 10 of the marker go into the last two fields, whose position
                // depends on the plate. With 20 fields they land in 18 and 19, and in 9 and 10 as
                // well; with 11 fields the last two already are 9 and 10.
                const unsigned int n = unsigned(r->count());
                r->setField(n - 2, section(9));
                r->setField(n - 1, section(10));
                if (n > 11) {
                    r->setField(9u, section(9));
                    r->setField(10u, section(10));
                }
            } else {
                // From here on r belongs to this method, which has to put it into records or
                // delete it.
                r = line.record.release();
            }
            const quint64 id = quint64(r->getPatientID());
            if (findRecord(fetchIndex, id, r->getPlateNumber(), r->getVisitNumber()) >= 0) {
                r->isNew = false;
                // The new record takes over the placeholder's position, so the order of the queue
                // is kept. asked points to the record deleted here and must not be used below.
                delete records.at(fetchIndex);
                records[fetchIndex] = r;
                current = r;
                secondary = allImages ? &r->getSecondaryList() : nullptr;
                progressMax += 1;
                // Such a page is placed twice by pushRecordPages, once as data and once as image,
                // so it adds a second step. The two conditions have to be changed together.
                if (r->getPlateNumber() != 501 && faxData && (prmImages || allImages)
                    && (r->isFinal() || r->isIncomplete() || r->isPending()) && isFaxImage(r->getImageName()))
                    progressMax += 1;
            } else {
                delete r;
                progressMax += 1;
                // Cleared so that the lines that follow are not attached to a record filed
                // earlier.
                current = nullptr;
                secondary = nullptr;
            }
        } else if (line.kind == 'i') {
            if (!secondary)
                continue;
            const QStringList s = line.image.split(QLatin1Char('|'));
            const auto section = [&s](int i) { return i < s.size() ? s.at(i) : QString(); };
            const QString &name = line.imageName;
            // An image named twice is filed once. The check comes before newRecord, so no record
            // is created that the list would not take over.
            if (!secondary->contains(name)) {
                if (Record *r = newRecord(section(6).toULongLong(), section(4).toUInt(), section(5).toUInt())) {
                    r->setField(0u, 4);
                    r->setField(1u, 1);
                    r->setField(2u, name);
                    r->setField(3u, section(3));
                    secondary->insert(name, r);
                }
            }
            progressMax += 1;
        } else if (colorPdf && current && line.query) {
            // Queries and reasons are attached only in a colour run and only to a record that was
            // filed; the record then takes them over. Otherwise they go away with their line.
            current->addQC(line.query.release());
        } else if (colorPdf && current && line.reason) {
            current->addRSN(line.reason.release());
        }
    }
}

// ---- the run ----

bool BookmarkBuilder::pageProgress(const PageInfo *page)
{
    // Without a dialog there is nothing to cancel, so the writer is told to go on.
    if (!progress || isVXpdfpkgClient())
        return true;
    // In a package run the bar counts patients, so single pages move neither bar nor label, but
    // Cancel is still noticed between them.
    if (packageCount < 1) {
        progress->setValue(progressValue++);
        progress->setLabel(trPdf("Creating PDF document for ID %1...").arg(page->pid));
    }
    return !progress->cancelRequested();
}

// Places the pages of one fetched record and returns their number: 0 if the options leave the
// record out, -1 if pushpage failed, which create treats as a failed document.
int BookmarkBuilder::pushRecordPages(Record *r)
{
    // Only the first 12 bytes serve as the image name. A shorter name yields no page, which also
    // guarantees that the fifth byte read below exists.
    const QByteArray raster = r->getImageName().toUtf8().left(12);
    if (raster.size() != 12)
        return 0;
    const bool raw = raster.at(4) == 'R';
    if ((raw && !rawData) || (raster == lostRaster && !lostData))
        return 0;
    const quint64 id = quint64(r->getPatientID());
    const qint32 visit = qint32(r->getVisitNumber());
    const qint32 plate = qint32(r->getPlateNumber());
    const qint32 status = r->getStatus();
    QList<ImageType> kinds;
    if (raw) {
        kinds << RawDataImage;
    } else if (!isFaxImage(QString::fromUtf8(raster)) || !(r->isFinal() || r->isIncomplete() || r->isPending())) {
        // Without a fax image, or in a status other than the three tested, the page can only be
        // shown as data.
        kinds << DataImage;
    } else {
        const bool images = prmImages || allImages;
        // With faxData and prmImages set, plate 3 gives a data page followed by its image and
        // plate 501 only the image. With no images wanted, both give just the data page.
        if (plate != 501 && faxData && images)
            kinds << DataImage;
        kinds << (images ? CrfImage : DataImage);
    }
    int total = 0;
    for (ImageType kind : std::as_const(kinds)) {
        const int placed = pushpage(id, visit, plate, raster.constData(), status, r, kind);
        if (placed < 0)
            return -1;
        total += placed;
    }
    if (allImages) {
        QHash<QString, Record *> &secondary = r->getSecondaryList();
        QStringList names = secondary.keys();
        // A hash returns its keys in no fixed order; sorting them gives the images the same order
        // in each run.
        std::sort(names.begin(), names.end());
        for (const QString &name : std::as_const(names)) {
            if (!isFaxImage(name))
                continue;
            Record *s = secondary.value(name);
            const int placed = pushpage(quint64(s->getPatientID()), qint32(s->getVisitNumber()),
                qint32(s->getPlateNumber()), name.toLatin1().constData(), s->getStatus(), s, CrfImage);
            if (placed < 0)
                return -1;
            total += placed;
        }
    }
    return total;
}

// Runs one document from the first request to the closed file. Needs init, the queued records and
// an open output beforehand. Returns the number of pages, or 0 if the run failed, was cancelled or
// had nothing to print; id serves the history and the labels, while the pages come from the queue.
int BookmarkBuilder::create(bool prm, bool all, bool raw, bool fax, bool lost, bool colour, bool history, qint64 id,
    const QString &visits, const QString &plates)
{
    fetchIndex = 0;
    // Only the flags of the single document are reset here; cancelled keeps its value until the
    // next init.
    writeOk = true;
    writeFailed = false;
    // Two steps for "Preparing pages" and "Creating PDF document"; buildRecord adds the steps for
    // the pages as they arrive.
    progressMax = 2;
    progressValue = 0;
    prmImages = prm;
    allImages = all;
    rawData = raw;
    faxData = fax;
    lostData = lost;
    colorPdf = colour;
    historyVisits = visits;
    historyPlates = plates;

    details += QStringLiteral("<br>");
    details
        += rawData ? trPdf("EDC Data Entry Records: Included<br>") : trPdf("EDC Data Entry Records: Not included<br>");
    details += faxData ? trPdf("Faxed Data Records: Included<br>") : trPdf("Faxed Data Records: Not included<br>");
    details += lostData ? trPdf("Lost Records: Included<br>") : trPdf("Lost Records: Not included<br>");
    details += colorPdf ? trPdf("Field color for completed pages: Yes<br>")
                        : trPdf("Field color for completed pages: No<br>");
    details += allImages ? trPdf("CRF Images: All images<br>")
        : prmImages      ? trPdf("CRF Images: Primary only<br>")
                         : trPdf("CRF Images: Not included<br>");

    // A packageCount of 1 or more means that this document is one of a series sharing a dialog,
    // whose bar counts packages instead of pages.
    const bool packageRun = packageCount >= 1;
    if (!isVXpdfpkgClient()) {
        // Made at the first document and kept for the following ones; with progressExternal false
        // the destructor deletes it.
        if (!progress) {
            progress = makeProgress();
            progressExternal = false;
            if (progress) {
                if (packageRun)
                    progress->open(true, packageCount + 1,
                        trPdf("Retrieving records...<br><br>Completed %1 of %2 patients. Please wait!")
                            .arg(0)
                            .arg(packageCount),
                        trPdf("Ostrella - Create Patient Packages"));
                else
                    progress->open(
                        false, progressMax, trPdf("Retrieving records..."), trPdf("Ostrella - Save As Bookmarked PDF"));
            }
        }
        if (progress)
            progress->present();
    }

    int total = 0;
    // A stop that is not the user's (a request the server refused, a lost
    // connection, no memory) fails this document: a package run counts it
    // failed and goes on. The user's Cancel (cancelled already set) ends
    // the run.
    const auto fail = [this, packageRun]() {
        writeOk = false;
        if (!cancelled)
            writeFailed = true;
        // The packages share the dialog, so one that merely failed must not cancel it for those
        // still to come.
        if (progress && !isVXpdfpkgClient() && (cancelled || !packageRun))
            progress->cancel();
        return 0;
    };
    // Kept as a lambda so that each early return still reaches the common end below, where the
    // dialog is updated, the output closed and the error text chosen.
    const auto run = [&]() -> int {
        if (!getRecords())
            return fail();
        if (!isVXpdfpkgClient() && progress) {
            if (packageRun) {
                // Raised before the label is built, because packageLine leaves out the package
                // under way: the third of ten shows "Completed 2 of 10".
                ++packagesDone;
                progress->setValue(packagesDone);
                progress->setLabel(packageLine(trPdf("Creating package for patient %1...").arg(id)));
            } else {
                // The maximum is known only now, since buildRecord raised progressMax while the
                // replies came in.
                progress->setMaximum(progressMax);
                progress->setValue(progressValue++);
                progress->setLabel(trPdf("Preparing pages..."));
            }
            if (progress->cancelRequested()) {
                cancelled = true;
                writeOk = false;
                return 0;
            }
        } else if (packageRun) {
            ++packagesDone;
        }

        pdfprepheader();
        for (Record *r : std::as_const(records)) {
            if (r->isNew)
                continue;
            const int placed = pushRecordPages(r);
            if (placed < 0)
                return fail();
            total += placed;
        }

        if (history) {
            if (!getHistory(id))
                return fail();
            if (!isVXpdfpkgClient() && progress) {
                progress->setLabel(packageLine(trPdf("Creating package for patient %1...").arg(id)));
                if (progress->cancelRequested()) {
                    cancelled = true;
                    writeOk = false;
                    return 0;
                }
            }
            for (int i = 0; i < historyPages.size(); ++i) {
                const int placed
                    = pushpage(quint64(id), historyVisit, historyFirstPlate + i, "", 0, nullptr, HistoryImage);
                if (placed < 0)
                    return fail();
                total += placed;
            }
        }

        const int popped = poppages();
        // A negative result discards the count, so nothing is written below and the output is not
        // kept.
        total = popped < 0 ? 0 : total + popped;

        if (!isVXpdfpkgClient() && progress) {
            if (!packageRun) {
                progress->setValue(progressValue++);
                progress->setLabel(trPdf("Creating PDF document..."));
            }
            // There is no return here: clearing writeOk is enough to skip the writing steps below.
            if (progress->cancelRequested()) {
                cancelled = true;
                writeOk = false;
            }
        }

        // Header, pages and footer have to follow in this order, and each is written only if
        // writeOk is still set after the one before.
        if (total > 0) {
            if (writeOk)
                pdfwriteheader();
            if (writeOk)
                pdfwritepages();
            if (writeOk)
                pdfwritefooter();
        }
        return total;
    };
    int result = run();

    // A single document's bar is moved to its end whatever the result. A package dialog stays open
    // for the next patient and closes after the last.
    if (progress && !isVXpdfpkgClient()) {
        if (!packageRun)
            progress->setValue(progressMax);
        else if (packagesDone == packageCount)
            progress->close();
    }
    // Comes before the test of writeOk, so that a commit that fails can still turn the result into
    // a failure. A run without pages keeps no file.
    closeOutput(writeOk && result > 0);
    if (!writeOk) {
        result = 0;
        // A file the disk could not hold fails this document only; the
        // other stops end the run.
        if (!writeFailed)
            cancelled = true;
        // A lost connection says so with its cause, whichever came first:
        // the failed reply's words, or, where the loss was told before a
        // reply that then never comes (a busy machine), the words that reply
        // would have given, the cause the connection kept.
        if (writeFailed && !connectionUp())
            errorText = trPdf("<br><b>Error:</b> Creating PDF process stopped: the connection to the server is lost "
                              "(%1).<br>")
                            .arg(errorText.isEmpty() ? html(DB::causeOfLoss(db)) : errorText);
        else if (errorText.isEmpty())
            errorText = !writeFailed
                ? trPdf("<br><b>Error:</b> Creating PDF process terminated by user action.<br>")
                : trPdf("<br><b>Error:</b> Creating PDF process stopped: the server refused a request.<br>");
    }
    return result;
}

// Lets the caller close the dialog of a package run, which create itself closes only when
// packagesDone has reached packageCount.
void BookmarkBuilder::setPackageDone()
{
    if (progress && !isVXpdfpkgClient())
        progress->close();
}
