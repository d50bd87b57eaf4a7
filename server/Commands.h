#pragma once

#include "HttpMessage.h"
#include "PageLines.h"
#include "Store.h"

#include <QStringList>

class VxServer;
class StudyFolder;
struct Session;
struct PermRow;
namespace FaxQueue {
struct Page;
}

// The "/DEdid" commands of the stand-in: one method per command, each
// answering with the reply kind, status and body the client expects.
class Commands
{
public:
    Commands(VxServer &server, Session &session);

    HttpReply run(const HttpRequest &req);
    // The answer a request gets whatever its body holds, known from its
    // line and headers alone (the command needs a right the session lacks,
    // a page another session locks): the body need not be read for it.
    bool refusesBeforeBody(const HttpRequest &req, HttpReply &refusal);
    // The reply kind (content type after "vessaro/") of a command.
    static QByteArray replyKind(const QString &cmd);
    // Whether the session may read the image of its selected study (as
    // getimage decides), for the commands that pass a study's image on.
    bool mayReadImage(const QString &imageId);
    // Whether getimage gives the session the image other than as stored
    // (the bytes given, its blinded boxes covered), or not at all.
    bool readsImageCovered(const QString &imageId, const QByteArray &stored);
    // Whether the session may draw a week's numbers (image name prefixes,
    // the router's own page names): a user who stores images in the
    // selected study, or a router user.
    static bool mayDrawImageNames(VxServer &server, const Session &session);
    // Whether the session sees the masked and hidden values of a page of the
    // study's queue of new pages: as on a page at its keys, and where its
    // keys are not known (no patient id, or a plate not read or not in the
    // setup, whose fields are unknown) only when every role sees them.
    static bool seesBlindedOnNewPage(const Session &session, const StudyFolder &study, const FaxQueue::Page &page);
    // A text the user gave as one line of a log (an audit reason, a mail or
    // receipt body): its line breaks are blanks, so that it never ends its
    // entry nor begins another in someone else's name.
    static QString oneLine(const QString &text);
    // The refusal of a week's number the store did not give (the image name
    // prefixes and the router's own page names).
    static HttpReply sequenceRefusal(const QByteArray &kind, Store::Sequence answer);
    // Why the session may not change the page at the keys: another session
    // holds its lock (the refusal set, true). A save, a key change and an
    // attached document ask it alike.
    static bool pageLockRefused(VxServer &server, const Session &session, const QByteArray &kind,
        const RecordKeys &k, HttpReply &refusal);
    // Why the session may change no page: the study is read-only.
    static bool readOnlyRefused(const Session &session, const QByteArray &kind, HttpReply &refusal);
    // The stamps of a record line the session is about to write, against
    // its stored counterpart (empty for a new line): a save, a key change,
    // the image review and an attached document's line ask it alike.
    static void restampRecord(const Session &session, QStringList &record, const QStringList &stored);

private:
    // The refusals of a request that need no body, in the order the
    // command makes them; service is set when ServiceCommands answers it.
    bool gateRefusal(const HttpRequest &req, bool &service, HttpReply &refusal);
    HttpReply dispatch(const HttpRequest &req, bool service);
    bool putRecordRefusal(const HttpRequest &req, HttpReply &refusal);
    bool pageLockRefused(const RecordKeys &k, HttpReply &refusal) const;
    bool readOnlyRefused(HttpReply &refusal) const;
    // Why a record line may not be written at the request's keys: its
    // field count or its keys.
    bool recordLineRefused(const QStringList &fields, const RecordKeys &k, HttpReply &refusal) const;
    bool changeKeysRefusal(const HttpRequest &req, HttpReply &refusal);
    HttpReply authorize(const HttpRequest &req);
    // The sign-in's answer once its password is checked (good), with the
    // login's user record.
    HttpReply signIn(const HttpRequest &req, bool good, const UserRecord &u);
    void endSession();
    HttpReply changePassword(const HttpRequest &req);
    HttpReply resetPassword(const HttpRequest &req);
    HttpReply broadcast(const HttpRequest &req);
    HttpReply studyList(const HttpRequest &req);
    HttpReply selectStudy(const HttpRequest &req);
    HttpReply releaseStudy();
    void refreshRights();
    void releaseStudyLocks();
    HttpReply studyInfo(const HttpRequest &req);
    HttpReply editChecks(const StudyFolder &st, const QByteArray &source);
    HttpReply image(const HttpRequest &req);
    bool maySeeImage(const QString &imageId) const;
    // Whether the user may read an image, or no page carries it and no new
    // page holds it (an image just stored), or it is another's: one look at
    // the pages and the queue of new pages answers both questions.
    enum ImageAccess { ImageReadable, ImageUnclaimed, ImageHidden };
    ImageAccess imageAccess(const QString &imageId) const;
    // Whether the queue of new pages holds the image, read once a request
    // for a name: a save asks it of the name it checks and then files.
    bool inQueue(const QString &image) const;
    // Whether a page saved (its image stored as "stored") may name the image.
    bool mayNameImage(const QString &image, const QString &stored) const;
    // The login of another session that holds the new page of the queue
    // the image names (it is filing it), empty when none does.
    QString incomingHolder(const QString &image) const;
    // Why the page may not name the image in place of the stored one (the
    // refusal set, true), as a save, a key change and the image review ask.
    bool imageNamingRefused(const QString &image, const QString &stored, HttpReply &refusal) const;
    // Whether the image name is one of those `sequence` gave this login
    // in the session's study ("2651R1001001", or "2651/1001001" for a
    // document), in this session or another (its second window, a batch
    // run, a session before the connection was set up anew).
    bool givenToLogin(const QString &image) const;
    // The plates of the pages the image is read on where the user may not
    // see the masked and hidden fields: their boxes are covered on it.
    QList<unsigned> platesToCover(const QString &raster) const;
    HttpReply lookupTable(const HttpRequest &req);
    HttpReply getRecord(const HttpRequest &req);
    HttpReply putRecord(const HttpRequest &req);
    // putrecord's steps, in the order it takes them, on a page save handed
    // from one to the next (see its definition). A refusal, or a body that
    // is a request of its own (taken), sets the reply and answers true.
    struct PageSave;
    bool bodyRefused(const QByteArray &body, PageSave &s, HttpReply &refusal) const;
    void takeLostMarkerAlone(PageSave &s) const;
    bool metaOnlyTaken(PageSave &s, HttpReply &reply);
    bool lostPageRestoreTaken(PageSave &s, HttpReply &reply);
    bool lostPageReplacementRefused(PageSave &s, HttpReply &refusal);
    bool linesRefused(const PageSave &s, HttpReply &refusal) const;
    bool pageLevelRefused(const PageSave &s, HttpReply &refusal) const;
    void holdBlindedOnSave(PageSave &s) const;
    bool recordRightsRefused(PageSave &s, HttpReply &refusal) const;
    bool queriesRefused(PageSave &s, HttpReply &refusal) const;
    bool reasonsRefused(PageSave &s, HttpReply &refusal) const;
    bool lostMarkerRefused(PageSave &s, HttpReply &refusal) const;
    void stampRecord(PageSave &s) const;
    bool writeSave(PageSave &s);
    HttpReply savedReply(const PageSave &s);
    HttpReply putMissingPageQueries(const RecordKeys &k, const PermRow *r, QList<QStringList> queries);
    bool lostMarkerRemovalRefused(const QByteArray &kind, const RecordKeys &k, const PermRow *r,
        const QList<QStringList> &reasons, HttpReply &refusal);
    // The lost marker's removal within the caller's transaction.
    bool removeLostMarkerLines(const RecordKeys &k, const PermRow &r, QList<QStringList> reasons);
    HttpReply removeLostMarker(const QByteArray &kind, const RecordKeys &k, const PermRow *r, const QStringList &marker,
        QList<QStringList> reasons);
    HttpReply lock(const HttpRequest &req, bool take);
    HttpReply recordList(const HttpRequest &req);
    HttpReply patientList(const HttpRequest &req);
    HttpReply sequence();
    HttpReply sequences(const HttpRequest &req);
    HttpReply changeKeys(const HttpRequest &req);
    // changekeys' steps, in the order it takes them, on a key change handed
    // from one to the next (see its definition). A refusal, or a move of a
    // secondary image alone (taken), sets the reply and answers true.
    struct KeyChange;
    bool keysOfLine(const QStringList &fields, RecordKeys &k) const;
    bool newKeysRefused(const QByteArray &body, KeyChange &c, HttpReply &refusal) const;
    bool keyRightsRefused(KeyChange &c, HttpReply &refusal) const;
    bool keyChangePagesRefused(KeyChange &c, HttpReply &refusal) const;
    bool secondaryMoveTaken(const HttpRequest &req, const KeyChange &c, HttpReply &reply);
    bool keysLeaveRefused(KeyChange &c, HttpReply &refusal) const;
    bool keysArriveRefused(const KeyChange &c, HttpReply &refusal) const;
    HttpReply writeKeyChange(const HttpRequest &req, KeyChange &c);
    // The image review's lines (ReviewCommands.cpp): a secondary image made
    // primary, secondary images deleted; a secondary image moved to other keys.
    // The body's lines come read (a record line as its fields, any other as
    // an empty list), with the stored record's fields and the page's
    // secondary lines.
    bool isReviewBody(const RecordKeys &k, const QList<QStringList> &lines, const QStringList &stored,
        const QStringList &secondaryLines) const;
    HttpReply putReview(const RecordKeys &k, const PermRow *r, const QByteArray &body);
    HttpReply moveSecondary(
        const HttpRequest &req, const RecordKeys &from, const RecordKeys &to, QStringList f, const QStringList &moved);

    bool keysFrom(const HttpRequest &req, RecordKeys &k, bool needVisit, bool needPlate) const;
    const PermRow *row(const RecordKeys &k) const;
    QString recordLines(const RecordKeys &k, const PermRow *row);
    // The reply lines of the page as read; its record's fields may come
    // split already.
    QString pageReply(const RecordKeys &k, const PermRow *row, const Store::PageLines &page,
        const QStringList *recordFields = nullptr);
    QString stamp() const;
    static QString stamp(const Session &session);
    // Whether the client may ask a line a new creation stamp with "*" (a
    // query issued again as new, a reason changed), or the stored one stays
    // whatever the client writes (a record line).
    enum class Creation { RenewOnAsk, KeepStored };
    // The stamps of a line about to be written, against its stored
    // counterpart (empty for a new line). See the definition.
    void restamp(QStringList &fields, const QStringList &stored, StampPlaces at, Creation creation) const;
    static void restamp(
        const Session &session, QStringList &fields, const QStringList &stored, StampPlaces at, Creation creation);
    // The stamps an import gives a new record line, kept in place of the
    // server's for a row with the import right. See the definition.
    bool keepImportStamps(const PermRow &row, const QStringList &sent, QStringList &record) const;
    // The reply of a query line about to be written, against the stored
    // query (empty for a new one). See the definition.
    void stampReply(QStringList &query, const QStringList &stored) const;
    // The stamps of a record line and of a query line about to be written,
    // against the stored line (empty for a new one).
    void restampRecord(QStringList &record, const QStringList &stored) const;
    void restampQuery(QStringList &query, const QStringList &stored) const;
    // The position of a query line's reply: the replier's stamp and text.
    static constexpr int replyField = 11;
    // The record line as the reader may see it: the values of masked and
    // hidden fields blank for a row without the right to blinded fields.
    QString readerLine(const RecordKeys &k, const PermRow *row, QStringList fields) const;
    // Whether the reader may see the masked and hidden values of a line of
    // the plate at the page's patient and visit.
    bool seesBlindedOn(const RecordKeys &k, unsigned plate) const;
    // The fields of a secondary image's line of the page at the keys that
    // the reader may not see (see the definition).
    QList<int> secondaryBlind(const RecordKeys &k, const PermRow *row, const QStringList &line) const;
    // The masked and hidden fields of a line written on its plate, against
    // the stored line (empty for a new one), for a row without the right.
    void holdBlinded(QStringList &fields, const QStringList &stored, unsigned plate, const PermRow &row) const;
    // The masked and hidden fields of a line moved to other keys, against
    // the line it leaves: false when the move would lose values the user
    // may not see (see the definition).
    bool holdBlindedOnMove(QStringList &fields, const QStringList &stored, const RecordKeys &from, const RecordKeys &to,
        const PermRow *oldRow, const PermRow *newRow) const;
    // Whether the row may delete the query in a save at the level: the
    // right to delete queries, a level it writes at, and a query it sees.
    static bool mayDeleteQuery(const PermRow &row, const QStringList &query, uint level);
    static bool mayDeleteReason(const PermRow &row);
    // Whether the row may write the query line against the query stored in
    // its place, at the level given, and the reason line, known or new. See
    // the definitions.
    static bool mayWriteQuery(const PermRow &row, const QStringList &query, const QStringList &stored, uint level);
    static bool mayWriteReason(const PermRow &row, const QStringList &reason, bool known);
    // Whether the row may change a page stored at one level to another.
    static bool mayModifyPage(const PermRow &row, uint from, uint to);
    // Whether the rows at the old and the new keys let a page move.
    static bool mayChangeKeys(const PermRow *oldRow, const PermRow *newRow);
    // Whether a key change may drop these query and reason lines of a
    // page, each as a save would delete it.
    static bool mayDropMeta(const PermRow &row, const QStringList &queries, const QStringList &reasons);
    // Why a key change (changekeys, the image review's move) may not put
    // its line in the place of the page stored at the keys, which gives up
    // its data, queries and reasons; empty when it may.
    QByteArray replaceRefusal(const RecordKeys &to, const Store::PageLines &there, const PermRow &row) const;
    // The image of a page that gives way as primary, kept as its secondary
    // within the caller's transaction (kept says whether it has one).
    bool keepFormerImage(const RecordKeys &k, const QStringList &page, bool *kept = nullptr);
    QByteArray auditLine(
        const QString &what, const RecordKeys &from, const RecordKeys &to, const QString &reason) const;
    static QString auditReason(const QString &reason);
    void writeAudit(const QByteArray &lines) const;

    VxServer &server;
    Session &session;
    StudyFolder *current = nullptr;
    QByteArray kind;
    // The last answer of inQueue; nothing a request does changes the queue
    // before the request asks it (a save takes its page out last).
    mutable struct
    {
        QString image;
        int holds = -1;
    } queueLookup;
};
