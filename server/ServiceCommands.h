#pragma once

#include "HttpMessage.h"
#include "OutputJudge.h"
#include "RecordScan.h"
#include "Store.h"

#include <QStringList>

#include <functional>
#include <memory>

class VxServer;
class StudyFolder;
class Permissions;
struct Session;
struct PermRow;
enum class RunLogReading;

// The commands beyond records and study loads: saved lists and their locks,
// data locks, reports, listings and counts, images, mail and PDFs, server
// files, SAS jobs, the router queue, incoming pages and administration.
// Where the real server would run a program, the stand-in answers from a
// canned file of the data folder; what the client names is only ever used
// as data (a checked file name, a bound value, a logged text). The router's
// commands are in RouterCommands.cpp, the searches and listings in
// SearchCommands.cpp, the administration's in AdminCommands.cpp; the rest
// in ServiceCommands.cpp.
class ServiceCommands
{
public:
    ServiceCommands(VxServer &server, Session &session);

    // True for the commands this class answers (studyinfo only for the
    // saved lists).
    static bool handles(const QString &cmd, const HttpRequest &req);
    static bool wantsPost(const QString &cmd, const HttpRequest &req);
    static QByteArray replyKind(const QString &cmd, const HttpRequest &req);
    // The most a request body of the command may hold, once inflated: the
    // small texts (mail, receipts, administration records, the patient and
    // count searches) far less than the files and pages.
    static qint64 bodyLimit(const QString &cmd);

    HttpReply run(const HttpRequest &req);
    // The refusals a command makes before it reads its body (rights,
    // names, locks), so that a body that could only be refused need not be
    // read: false when the command would go on to read it.
    bool refusesBeforeBody(const HttpRequest &req, HttpReply &refusal);

private:
    HttpReply savedList(const HttpRequest &req, const QString &info);
    QString listPath(const QString &info) const;
    QByteArray listForReader(const QString &info, const QByteArray &body) const;
    HttpReply putStudyInfo(const HttpRequest &req);
    HttpReply copyStudyInfo(const HttpRequest &req);
    HttpReply listLock(const QString &cmd, const HttpRequest &req);
    HttpReply dataLock(const QString &cmd, const HttpRequest &req);
    HttpReply reportList(const HttpRequest &req);
    HttpReply runProgram(const HttpRequest &req);
    // What writes a stored output anew for its reader: the reply, from the
    // stored document, the reader's rights and the study's tables, the
    // stored pages read from one snapshot of the store.
    using OutputWriter = std::function<HttpReply(
        const QByteArray &stored, const Permissions &perms, const StudyFolder &study, StoreSnapshot &store)>;
    // The reply of a stored output that the writer writes anew for the
    // reader, off the server's thread (see the definition); 404 with the
    // reason missing when no such file is stored.
    HttpReply filteredOutput(const QString &path, const QByteArray &missing, const Permissions &perms,
        const StudyFolder &study, OutputWriter write);
    // The writers and judges of outputs read nothing but what they are
    // given, so they run on any thread.
    // A program's output as the server writes it for a reader short of a
    // right (see the definition). False when it goes to no such reader: one
    // it cannot place at all.
    static bool readableOutput(const QByteArray &output, bool keyListRows, const OutputJudge &judge, QByteArray &out);
    // Whether the user may read the page of the patient (at the visit, when
    // not negative, and the plate, when not 0, at the stored page's level),
    // with the rights given, in the study given (a server file of another
    // study is read with the user's rights there).
    static bool readsPageOf(const Permissions &perms, const StudyFolder &st, StoreSnapshot &store, quint64 pid,
        qint64 visit, unsigned plate);
    // A batch run log as the user may read it (see the definition), out
    // the reply but when it goes to the user not at all (Refused).
    static RunLogReading readableRunLog(const QByteArray &log, const Permissions &perms, const StudyFolder &study,
        StoreSnapshot &store, QByteArray &out);
    // A stored run log that a write would change, and the refusal the
    // write gets when its writer may not replace the log.
    struct RunLogToReplace
    {
        QString path;
        HttpReply refusal;
    };
    // The reply of a write over, rename or removal of the run logs: the
    // change made once the writer is judged to replace each of them, off
    // the server's thread when a log must be read (see the definition).
    HttpReply replacingRunLogs(const QList<RunLogToReplace> &logs, std::function<HttpReply()> change);
    // The judge of an output's rows for a reader of these rights in the
    // study given (see OutputJudge).
    static OutputJudge outputJudge(const Permissions &perms, const StudyFolder &st, StoreSnapshot &store);
    // The searches and listings (SearchCommands.cpp): true when the command
    // is one of them, with its reply.
    bool searchOrListing(const QString &cmd, const HttpRequest &req, HttpReply &reply);
    HttpReply exportLost();
    HttpReply exportPlate(const HttpRequest &req);
    HttpReply queriesOrReasons(const HttpRequest &req, bool queries);
    // A reply made by a pass over the study's pages (see RecordScan).
    // body: the answer the steps build, when it is their lines, which the
    // login's share of replies counts as it grows.
    HttpReply scanReply(RecordScan::Reads reads, RecordScan::PageStep page, RecordScan::Finish finish,
        std::shared_ptr<const QByteArray> body = nullptr);
    HttpReply statusCounts(const HttpRequest &req, bool problems);
    HttpReply recordsByFields(const HttpRequest &req);
    HttpReply patientsByField(const HttpRequest &req);
    HttpReply metaStatus(const HttpRequest &req);
    // Whether the session may store an image under the name (see the
    // definition).
    bool mayStoreImageAs(const QString &imageId) const;
    // Whether a name no page carries is one the session may store an image
    // under before its page names it.
    bool mayStoreAhead(const QString &file) const;
    // Whether the images the login stored that no page names, with a body
    // of the length given, pass what one login may hold.
    bool aheadBoundPassed(qint64 length) const;
    bool carriesImageFile(const StudyFolder &study, const QString &file) const;
    HttpReply putImage(const HttpRequest &req);
    HttpReply attachSecondary(const HttpRequest &req);
    HttpReply mail(const HttpRequest &req);
    HttpReply serverFileInfo(const HttpRequest &req);
    HttpReply config(const HttpRequest &req, bool put);
    HttpReply putBroadcast(const HttpRequest &req);
    HttpReply getFile(const HttpRequest &req);
    HttpReply enumerate(const HttpRequest &req);
    QByteArray drfListing(const QString &folder);
    static QByteArray batchListing(const QString &controlFolder, const QString &logFolder);
    HttpReply putFile(const HttpRequest &req);
    HttpReply deleteOrRename(const HttpRequest &req, bool rename);
    HttpReply runSas(const HttpRequest &req, const QString &name);
    HttpReply runMzr(const HttpRequest &req);
    HttpReply batchHtml(const HttpRequest &req);
    HttpReply submitPdf(const HttpRequest &req);
    // The router's queue (RouterCommands.cpp): router() hands each command
    // to its step.
    HttpReply router(const QString &cmd, const HttpRequest &req);
    QString receiptPath(const QString &fax) const;
    HttpReply notifyReceipt(const HttpRequest &req);
    HttpReply incomingReceipt(QString fax);
    HttpReply newRouterImage(const HttpRequest &req);
    HttpReply cutRouterPage(const HttpRequest &req, const QString &info, const QString &ext);
    HttpReply queueNewFax(const HttpRequest &req, const QString &info, const QString &ext);
    // The study's image a page moved to the router goes with, or the
    // refusal to send it there.
    bool studyImageRefusal(const QString &studyImage, QByteArray &image, QString &format, HttpReply &refusal);
    // Stores the page's image and queues it under the id.
    HttpReply queuePage(const QString &id, const QString &info, const QByteArray &image, const QString &format);
    HttpReply faxId(const QString &name);
    HttpReply routerLocks();
    HttpReply faxLock(const QString &fax, bool take);
    HttpReply plateInfo(const HttpRequest &req);
    HttpReply routerImage(const QString &image);
    HttpReply routerIds();
    HttpReply deleteRouterPage(const QString &image);
    HttpReply logRouterAction(const QString &image, const QString &action);
    static bool isRouterPageName(const QString &name);
    // The names in the router's queue; liveOnly leaves out the pages
    // discarded or filed.
    QStringList routerPageNames(bool liveOnly) const;
    QStringList routerPages() const;
    // The refusal (403) of the router's own work to a user without the
    // router right.
    bool routerRightRefusal(HttpReply &refusal) const;
    // The refusal (409) of work on a router page or fax that another
    // session holds: two router users never work on one fax.
    bool faxHeldByOther(const QString &pageOrFax, HttpReply &refusal) const;
    // The refusals of work on one page of the queue: 404 for a page that
    // is not queued (filed, deleted or never there), then faxHeldByOther.
    bool queuedPageRefusal(const QString &page, const QStringList &queued, HttpReply &refusal) const;
    // Appends "login|what" to the router's actions, which also tell the
    // pages that left the queue.
    bool recordRouterAction(const QString &what);
    struct FilingKeys;
    struct Filing;
    HttpReply identifyRouterPages(const HttpRequest &req);
    bool filingKeysRefusal(const HttpRequest &req, FilingKeys &keys, HttpReply &refusal);
    // The study the pages are filed in, refused to a user who may not
    // create pages there.
    bool filingStudyRefusal(const FilingKeys &keys, StudyFolder *&st, HttpReply &refusal);
    // Every page named, with its image, or the refusal of the first that
    // cannot be filed.
    bool filingsRefusal(const HttpRequest &req, const FilingKeys &keys, const StudyFolder &st, QList<Filing> &filings,
        HttpReply &refusal);
    bool fileRouterPage(const Filing &f, const FilingKeys &keys, const StudyFolder &st, const QByteArray &queue);
    HttpReply newRecords(const QString &cmd, const HttpRequest &req);
    HttpReply administration(const QString &cmd, const HttpRequest &req);

    // The folder of a server file type: the study's own, or the server's
    // for the global types; empty when the type is unknown.
    QString fileFolder(const QString &type, unsigned study) const;
    bool mayWriteType(const QString &type, const Permissions &perms) const;
    static bool mayReadType(const QString &type, const Permissions &perms);
    const PermRow *row(const RecordKeys &k) const;
    bool isAdmin(unsigned study) const;
    bool isRouterUser() const;
    bool routerImageRefusal(const HttpRequest &req, HttpReply &refusal);
    // Whether the user may read a page of the fax (its images' first nine
    // characters, "2612/0001"): a stored page at a level it sees, or a new
    // page for a user of the Faxes tab.
    bool readsPageOfFax(const QString &fax) const;
    QString dataPath(const QString &relative) const;
    QString studyPath(const QString &relative) const;

    VxServer &server;
    Session &session;
    StudyFolder *current = nullptr;
    QByteArray kind;
};
