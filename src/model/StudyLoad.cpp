/*
 * Loads a study from the server: requests go out through StudyConnection, and the replies come
 * back to event(), which sorts them by content type and fills the study's tables. reqList holds
 * the ids of requests still unanswered. Load() sends one request at a time and blocks in loadLoop
 * until a status ends the loop, with 200 as success. The setup-only loads send their tables
 * without waiting, and loadedCheck() emits StudyLoaded once reqList is empty. setupOnlyLoad tells
 * the reply handlers which way is in use, so the loads that choose it set it before their first
 * request.
 */
#include "model/Study.h"

#include "model/StudyConnection.h"
#include "model/UserRights.h"
#include "output/VXwatermark.h"

#include <QDataStream>
#include <QDebug>
#include <QEventLoop>
#include <QTextStream>

#include <functional>

namespace {

// The setup and the tips come compressed, with the 4-byte length in front.
QByteArray uncompressed(const QByteArray &body)
{
    // A body too short for the length gives empty bytes, the same result qUncompress() gives for
    // corrupt data, so callers have one case to handle.
    if (body.size() < 4)
        return QByteArray();
    return qUncompress(body);
}

} // namespace

bool Study::connectionUp() const
{
    // A null connection counts as down, so callers need no null test of their own.
    const StudyConnection *link = connection();
    return link && link->isSignedIn();
}

// The status becomes the return value of loadLoop->exec(), where exec() and Load() compare it with
// 200 and 404.
void Study::slotQuit(int status)
{
    if (loadLoop)
        loadLoop->exit(status);
}

void Study::slotLostConnection()
{
    // 602 is neither 200 nor 404, so a wait for a required or an optional table ends as a failure.
    if (loadLoop)
        loadLoop->exit(602);
}

bool Study::exec()
{
    return loadLoop->exec() == 200;
}

bool Study::waitFor(quint16 id)
{
    // The id is listed before the loop starts because event() takes it out again while the loop
    // runs.
    reqList->append(id);
    return exec();
}

// Emits StudyLoaded itself as its last step, since loadedCheck() stays silent while setupOnlyLoad
// is false.
bool Study::Load()
{
    // Waits for the reply to a request sent and gives its status.
    const auto waitStatus = [this](quint16 id) {
        // Unlike waitFor(), this keeps the raw status, so that a 404 can be told from other
        // failures.
        reqList->append(id);
        return loadLoop->exec();
    };
    // Ids left from an earlier load would keep reqList from running empty.
    reqList->clear();
    setupOnlyLoad = false;
    if (!connection())
        return false;
    if (!waitFor(connection()->selectStudy(this, number, false)))
        return false;
    connection()->readPagesFor(this);

    // The lambdas put off the sending: each request leaves only after the one before it was
    // answered with 200.
    const QList<std::function<quint16()>> required = {
        [this] { return connection()->loadSetup(this, false, 0); },
        [this] { return connection()->loadPageMap(this, false, 0); },
        [this] { return connection()->loadVisitMap(this, false, 0); },
        [this] { return connection()->loadMissingMap(this, false, 0); },
        [this] { return connection()->loadCenters(this, false, 0); },
        [this] { return connection()->loadStudyConfig(this); },
    };
    for (const auto &send : required) {
        // Checked anew for each request, because the connection can drop while the loop waits.
        if (!connectionUp())
            return false;
        if (!waitFor(send()))
            return false;
    }
    // All six replies were 200 by now, but without a study directory the load still ends here.
    if (studyDir.isEmpty()) {
        emit StudyLoadFailed(503, tr("unable to load server config."));
        return false;
    }

    // A study without edit checks opens without them, whatever the reply.
    if (connectionUp())
        waitStatus(connection()->loadEditChecks(this, 0));
    // A study may lack these tables (404) and opens with them empty; any
    // other failure was said by the reply and ends the load, so a load
    // either fails and stops or opens.
    const QList<std::function<quint16()>> optional = {
        [this] { return connection()->loadWatermark(this, false, 0); },
        [this] { return connection()->loadQcProblemMap(this, false, 0); },
        [this] { return connection()->loadCRFTypeMap(this, false, 0); },
        [this] { return connection()->loadCRFBKGDMap(this, false, 0); },
    };
    for (const auto &send : optional) {
        // A connection lost during the edit checks gives 602, which is ignored there. This test
        // then leaves the loop, and the one after it makes Load() return false.
        if (!connectionUp())
            break;
        const int status = waitStatus(send());
        if (status != 200 && status != 404)
            return false;
    }
    if (!connectionUp())
        return false;
    emit StudyLoaded();
    return true;
}

// Only the study selection is waited for. The other three requests are sent and the method
// returns; StudyLoaded follows from loadedCheck() when the last reply is in.
void Study::LoadSetup(bool checkWritePerm, bool selectFirst)
{
    reqList->clear();
    // Set before the selection, since event() passes it to loadXml() with the setstudy reply.
    setupOnlyLoad = true;
    if (!connection())
        return;
    if (selectFirst && !waitFor(connection()->selectStudy(this, number, false)))
        return;
    reqList->append(connection()->loadSetup(this, checkWritePerm, 0));
    reqList->append(connection()->loadCRFTypeMap(this, false, 0));
    reqList->append(connection()->loadMissingMap(this, false, 0));
}

// Asks for the setup of the study given as argument, where the other loads pass 0, and does not
// select a study first.
void Study::LoadSetupForStudy(unsigned int study)
{
    reqList->clear();
    setupOnlyLoad = true;
    if (StudyConnection *link = connection())
        reqList->append(link->loadSetup(this, false, study));
}

// Like the two loads after it, this neither clears reqList nor touches setupOnlyLoad. After a
// setup-only load its reply therefore emits StudyLoaded again once reqList is empty; after Load()
// it does not.
void Study::LoadMissingMap()
{
    if (StudyConnection *link = connection())
        reqList->append(link->loadMissingMap(this, false, 0));
}

void Study::LoadCRFTypeMap()
{
    if (StudyConnection *link = connection())
        reqList->append(link->loadCRFTypeMap(this, false, 0));
}

void Study::LoadCRFBKGDMap()
{
    if (StudyConnection *link = connection())
        reqList->append(link->loadCRFBKGDMap(this, false, 0));
}

// Handlers call this after removing their id and filling their table, so listeners to StudyLoaded
// find the data in place.
void Study::loadedCheck()
{
    if (setupOnlyLoad && reqList->isEmpty())
        emit StudyLoaded();
}

// Events that readReply() does not take go to QObject. Each reply is handled by the first branch
// that matches its type, and what matches none goes to imageReply().
bool Study::event(QEvent *e)
{
    StudyReply reply;
    if (!readReply(e, reply))
        return QObject::event(e);
    const quint16 id = reply.requestId;
    const QString type = reply.contentType;
    const int status = reply.status;
    const QString message = reply.message;
    const QByteArray body = reply.body;

    // A failure without a content type matches no branch below, so it is reported here and then
    // goes on to imageReply(). With no request pending there is no load to fail, and only
    // RequestProcessed is emitted.
    if (type.isEmpty() && status != 200) {
        emit RequestProcessed(status);
        if (!reqList->isEmpty()) {
            reqList->cancelReq();
            emit StudyLoadFailed(status, message);
        }
    }

    if (type == QLatin1String("vessaro/setstudy")) {
        reqList->removeReq(id);
        if (status != 200) {
            emit RequestProcessed(status);
            reqList->cancelReq();
            emit StudyLoadFailed(status, message);
            return true;
        }
        // Stays 200 unless loadXml() reads an error code. A reply with an error text but no code
        // is thus caught by the text and turned into 403.
        int result = 200;
        QString text;
        UserRights *rights = UserRights::of(userPerm);
        const bool granted = rights && rights->loadXml(body, setupOnlyLoad, text, result);
        if (!granted) {
            reqList->cancelReq();
            emit StudyLoadFailed(200, tr("You do not have permission on this study!"));
            // Without permission the study is not opened at all.
            result = 403;
        } else if (result != 200 || !text.isEmpty()) {
            reqList->cancelReq();
            emit StudyLoadFailed(result, text);
            // A refusal already reported never turns into a loaded study.
            if (result == 200)
                result = 403;
        }
        emit RequestProcessed(result);
        return true;
    }

    if (type == QLatin1String("vessaro/setup")) {
        setupReply(id, status, message, body);
        return true;
    }

    if (type == QLatin1String("vessaro/tips")) {
        emit RequestProcessed(status);
        reqList->removeReq(id);
        if (status == 200) {
            const QByteArray text = uncompressed(body);
            QTextStream stream(text);
            stream.setEncoding(QStringConverter::Utf8);
            LoadTips(stream);
            loadedCheck();
        } else {
            qDebug() << "unable to load tips";
        }
        return true;
    }

    // One entry per plain-text table; the shared code after it does the status handling, so a new
    // table of this kind needs just its loader here.
    const QHash<QString, std::function<void(QTextStream &)>> tables = {
        { QStringLiteral("vessaro/pagemap"), [this](QTextStream &s) { pageMap.load(s); } },
        { QStringLiteral("vessaro/visitmap"), [this](QTextStream &s) { visitMap.load(s); } },
        { QStringLiteral("vessaro/watermark"),
            [this](QTextStream &s) {
                // The old list is deleted, so pointers taken from it before this reply are no
                // longer valid.
                delete watermarks;
                watermarks = new VXwatermarkList;
                watermarks->load(s);
            } },
        { QStringLiteral("vessaro/missingmap"), [this](QTextStream &s) { missingMap.load(s); } },
        { QStringLiteral("vessaro/crftypemap"), [this](QTextStream &s) { crfTypeMap.load(s); } },
        { QStringLiteral("vessaro/crfbkgdmap"), [this](QTextStream &s) { crfBkgdMap.load(s); } },
        { QStringLiteral("vessaro/qcproblemmap"), [this](QTextStream &s) { qcProbMap.load(s); } },
        { QStringLiteral("vessaro/centers"), [this](QTextStream &s) { centers.load(s); } },
    };
    // The tables a study may lack: the server answers 404 for them.
    static const QStringList optionalTables
        = { QStringLiteral("vessaro/watermark"), QStringLiteral("vessaro/qcproblemmap"),
              QStringLiteral("vessaro/crftypemap"), QStringLiteral("vessaro/crfbkgdmap") };
    // Load() accepts 404 for the same four tables as optionalTables, so both lists have to change
    // together. A 404 leaves the table's present content as it is; for another table it cancels
    // the load.
    const auto table = tables.constFind(type);
    if (table != tables.constEnd()) {
        // QEventLoop::exit() only marks the loop to stop. Even when this signal ends the wait, the
        // table is filled before exec() returns to Load().
        emit RequestProcessed(status);
        reqList->removeReq(id);
        if (status == 200) {
            QTextStream stream(body);
            stream.setEncoding(QStringConverter::Utf8);
            table.value()(stream);
            loadedCheck();
        } else if (status == 404 && optionalTables.contains(type)) {
            loadedCheck();
        } else {
            reqList->cancelReq();
            emit StudyLoadFailed();
        }
        return true;
    }

    // A failure raises no StudyLoadFailed, in line with Load(), which ignores this status.
    if (type == QLatin1String("vessaro/editchecks")) {
        emit RequestProcessed(status);
        reqList->removeReq(id);
        if (status == 200)
            setEditChecks(body);
        loadedCheck();
        return true;
    }

    if (type == QLatin1String("vessaro/server.config")) {
        emit RequestProcessed(status);
        reqList->removeReq(id);
        if (status == 200) {
            QTextStream stream(body);
            parseServerConfig(stream);
        } else {
            // The load cannot go on without the configuration: say so.
            reqList->cancelReq();
            emit StudyLoadFailed(status, message);
        }
        loadedCheck();
        return true;
    }

    imageReply(id, type, status, message, body);
    return true;
}

// In a full load RequestProcessed is emitted once, at the end of each path: 200 if the setup was
// read, otherwise 503, even when the transfer itself went well. A setup-only load passes on the
// transfer status at once.
void Study::setupReply(quint16 id, int status, const QString &message, const QByteArray &body)
{
    // Four bytes are just the length in front, so fewer than five hold no setup data.
    if (!setupOnlyLoad && status == 200 && body.size() < 5) {
        emit RequestProcessed(503);
        emit SetupLoadFailed(503, tr("No setup defined"));
        reqList->removeReq(id);
        return;
    }
    if (setupOnlyLoad)
        emit RequestProcessed(status);
    reqList->removeReq(id);

    if (status != 200) {
        reqList->cancelReq();
        emit StudyLoadFailed();
        emit SetupLoadFailed(status, message);
        if (!setupOnlyLoad)
            emit RequestProcessed(503);
        return;
    }

    // Only a setup-only load gets here with an empty body, as the size test above has ended a full
    // load.
    if (body.isEmpty()) {
        emit SetupLoadFailed(200, QString());
    } else {
        // Kept in a variable because, if the JSON cannot be read, the same bytes are examined
        // again from the start for the binary format.
        const QByteArray bytes = uncompressed(body);
        QTextStream stream(bytes);
        stream.setEncoding(QStringConverter::Utf8);
        if (!loadJSON(stream, !setupOnlyLoad)) {
            reqList->cancelReq();
            QString studyText;
            QString setupText;
            // The order decides the message: an empty setup first, then a parse error, then
            // refused content, and last a version mismatch. For an empty setup setupText stays
            // empty, so only StudyLoadFailed carries the message.
            if (setupEmpty) {
                studyText = tr("Error: Unable to load study setup");
            } else if (!loadError.isEmpty()) {
                QDataStream binary(bytes);
                studyText = isBinarySetup(binary) ? tr("Old study setup: Study migration required")
                                                  : tr("Error: Unable to load study setup file");
                setupText = studyText;
            } else if (setupVersionCurrent) {
                studyText = tr("Error: Unable to load study setup!");
                // What refused it, each finding with its place and field.
                if (!setupRefusals.isEmpty()) {
                    // Findings "a" and "b." give "Error: Unable to load study setup! a; b".
                    QString found = setupRefusals.join(QStringLiteral("; "));
                    if (found.endsWith(QLatin1Char('.')))
                        found.chop(1);
                    studyText += QLatin1Char(' ') + found;
                }
                setupText = studyText;
            } else {
                studyText = tr("Incompatible study setup version");
                setupText = studyText;
            }
            emit StudyLoadFailed(200, studyText);
            emit SetupLoadFailed(200, setupText);
            if (!setupOnlyLoad)
                emit RequestProcessed(503);
            return;
        }
    }

    if (!setupOnlyLoad) {
        emit RequestProcessed(200);
    } else if (binarySetupUpTo38 && connection()) {
        // The id is added before loadedCheck() runs, so StudyLoaded waits for the tips too.
        reqList->append(connection()->loadTips(this));
    }
    loadedCheck();
}
