/*
 * Turns a request code plus two texts and a byte array into one call on the DB connection, and
 * turns the reply event that comes back into a signal carrying the same code. sendRequest picks
 * the call, makes it and records the returned id in pendingIds and codeMap; event() later matches
 * a DBEvent to that id, drops it from pendingIds and emits ResponseSuccess or ResponseError.
 * Requests that overlap form one batch: the wait cursor goes on with the first and off when
 * pendingIds runs empty, which also emits RequestProcessed and so ends the wait in execEventLoop.
 * A connection must be set through the constructor or setDB before anything can be sent.
 */
#include "net/DBhandler.h"

#include "net/DB.h"
#include "net/VXeventLoop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

#include <functional>

namespace {

// A text read as an unsigned decimal number; 0 when empty or not a number.
unsigned number(const QString &text)
{
    // toUInt also fails on a minus sign and on overflow, so "-1" and "4294967296" both give 0,
    // just like "abc". Callers can't tell such a text from a real "0". Where a request needs a
    // flag, the result is compared with 0: "1" is true, while "0" and an empty text are false.
    bool ok = false;
    const unsigned value = text.toUInt(&ok);
    return ok ? value : 0;
}

// Used for requests whose payload comes in the first text but goes out as bytes. Latin-1 has one
// byte per character, so characters above U+00FF do not survive the conversion.
QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

} // namespace

// Goes through setDB rather than storing the pointer, because setDB also creates the wait loop
// that execEventLoop uses without a null check.
DBhandler::DBhandler(DB *connection, QObject *parent)
    : QObject(parent)
{
    setDB(connection);
}

DBhandler::~DBhandler()
{
    // No reply may reach a destroyed broker.
    if (db)
        db->cancel_request(this);
    // Must come after the cancel, since it clears db. It also takes the wait cursor down if
    // requests were still unanswered.
    reset();
    // The loop is a child object and would be deleted by the QObject destructor anyway; deleting
    // it here ends it while this object is still a complete DBhandler. Qt removes a deleted child
    // from its parent, so it is not deleted twice.
    delete loop;
    loop = nullptr;
}

void DBhandler::setDB(DB *connection)
{
    // db is a QPointer, so it turns null by itself when the connection object is destroyed; the
    // tests of db elsewhere rely on that.
    db = connection;
    // The loop is created and connected once and then kept across connection changes. Connecting
    // again on a later call would make slotQuit run several times for one RequestProcessed.
    if (!loop) {
        loop = new VXeventLoop(this);
        connect(this, &DBhandler::RequestProcessed, loop, &VXeventLoop::slotQuit);
    }
    // Done on every call, not just the first, so that the wait loop and sendRequest work with the
    // same connection after a change.
    loop->setDB(connection);
}

void DBhandler::preFetch()
{
    // Override cursors need a GUI application. Under a plain QCoreApplication, or with no
    // application object at all, the cast gives null and cursorSet stays false, so postFetch has
    // nothing to undo.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        cursorSet = true;
    }
}

void DBhandler::postFetch()
{
    // Qt keeps override cursors on a stack. The flag makes sure that only a cursor pushed by
    // preFetch is popped, never one set by other code, and makes a second call harmless.
    if (cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        cursorSet = false;
    }
}

// Forgets the connection and all outstanding requests without telling the server. Replies that
// still arrive find no id in pendingIds and are ignored by event(), and sendRequest returns false
// until setDB supplies a connection again. No signal is emitted for the dropped requests.
void DBhandler::reset()
{
    // This has to be tested before pendingIds is cleared below, or the wait cursor would stay on.
    if (!pendingIds.isEmpty())
        postFetch();
    db = nullptr;
    codeMap.clear();
    pendingIds.clear();
}

// Called after sendRequest. The loop ends through RequestProcessed, which event() emits when the
// last pending id is removed, so one call covers several requests sent in a row.
int DBhandler::execEventLoop()
{
    // User input is held back while waiting, so the user can't start another action halfway
    // through; other events, replies among them, are still delivered.
    return loop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

// Runs in two stages: the switch only chooses a call and stores it in send, and the shared code
// below it makes the call and does the bookkeeping. A new code therefore needs just a case here
// and an enum value. Which of the three arguments is used, and how it is read, depends on the
// code; unused ones are ignored.
bool DBhandler::sendRequest(DB_REQ code, const QString &first, const QString &second, const QByteArray &bytes)
{
    // The null test must come first, as db may have been cleared by reset() or by the destruction
    // of the connection.
    if (!db || !db->connected)
        return false;
    DB *c = db;
    // Some codes take their payload from the first text, others from the bytes argument. Passing
    // the payload in the wrong one sends an empty payload without an error here, so check the case
    // before calling.
    const QByteArray firstBytes = latin1(first);
    // Stays empty when no case matches, which is how an unknown code is recognised after the
    // switch. The lambdas copy what they use and run before this function returns.
    std::function<quint16()> send;
    switch (code) {
    case DBR_ListUsers:
        send = [=] { return c->listUsers(this); };
        break;
    case DBR_GetUserInfo:
        send = [=] { return c->getUserInfo(this, first); };
        break;
    case DBR_ListUserRoles:
        send = [=] { return c->listUserRoles(this, first); };
        break;
    case DBR_PutUserInfo:
        send = [=] { return c->putUserInfo(this, first); };
        break;
    case DBR_PutUserRoleInfo:
        send = [=] { return c->putUserRoleInfo(this, first); };
        break;
    case DBR_GetStudyList:
        // Both texts are flags here: first "1" and second "" give true and false.
        send = [=] { return c->getStudyList(this, number(first) != 0, number(second) != 0); };
        break;
    case DBR_ListRoles:
        send = [=] { return c->listRoles(this, number(first)); };
        break;
    case DBR_LockUser:
        send = [=] { return c->lockUser(this, first); };
        break;
    case DBR_UnlockUser:
        send = [=] { return c->unlockUser(this); };
        break;
    case DBR_GetRoleInfo:
        send = [=] { return c->getRoleInfo(this, number(first)); };
        break;
    case DBR_PutRoleInfo:
        send = [=] { return c->putRoleInfo(this, first); };
        break;
    case DBR_ChangePassword:
        // The bytes hold a decimal number as text, so "30" is passed as 30; empty bytes or a text
        // that is no number are passed as 0.
        send = [=] { return c->changePassword(this, first, second, bytes.isEmpty() ? 0 : bytes.toInt()); };
        break;
    case DBR_LockRole:
        send = [=] { return c->lockRole(this, number(first)); };
        break;
    case DBR_ListRolePerms:
        send = [=] { return c->listRolePerms(this, number(first)); };
        break;
    case DBR_PutRolePermInfo:
        send = [=] { return c->putRolePermInfo(this, first); };
        break;
    case DBR_NextRole:
        send = [=] { return c->nextRole(this); };
        break;
    case DBR_UnlockRole:
        send = [=] { return c->unlockRole(this); };
        break;
    case DBR_GetStudyReportsList:
        // The same call serves this code and the next one; only the flag differs, true here and
        // false there.
        send = [=] { return c->getReportsList(this, true); };
        break;
    case DBR_GetSystemReportsList:
        send = [=] { return c->getReportsList(this, false); };
        break;
    case DBR_SelectStudy:
        // Shares selectStudy with DBR_SelectStudyKeepExisting, which passes true as the last
        // argument.
        send = [=] { return c->selectStudy(this, number(first), false); };
        break;
    case DBR_LoadStudyConfig:
        send = [=] { return c->loadStudyConfig(this); };
        break;
    case DBR_PutStudyConfig:
        send = [=] { return c->putStudyConfig(this, firstBytes); };
        break;
    case DBR_GetRoleUsers:
        send = [=] { return c->getRoleUsers(this, number(first)); };
        break;
    case DBR_GetStudyUsers:
        send = [=] { return c->getStudyUsers(this); };
        break;
    case DBR_LoadCenters:
        // Takes no arguments from the caller. DBR_LoadCentersCompressed uses the same call with
        // true and the number in the first text.
        send = [=] { return c->loadCenters(this, false, 0); };
        break;
    case DBR_GetMasterConfig:
        // The file name is fixed by the code, here and in the other config requests, so the caller
        // passes no name. The matching put requests take the new contents from the first text, not
        // from the bytes.
        send = [=] { return c->getConfigFile(this, QStringLiteral("master.config")); };
        break;
    case DBR_PutMasterConfig:
        send = [=] { return c->putConfigFile(this, QStringLiteral("master.config"), firstBytes); };
        break;
    case DBR_GetInboundConfig:
        send = [=] { return c->getConfigFile(this, QStringLiteral("inbound.config")); };
        break;
    case DBR_PutInboundConfig:
        send = [=] { return c->putConfigFile(this, QStringLiteral("inbound.config"), firstBytes); };
        break;
    case DBR_GetOutboundConfig:
        send = [=] { return c->getConfigFile(this, QStringLiteral("outbound.config")); };
        break;
    case DBR_PutOutboundConfig:
        send = [=] { return c->putConfigFile(this, QStringLiteral("outbound.config"), firstBytes); };
        break;
    case DBR_GetReplyFaxConfig:
        send = [=] { return c->getConfigFile(this, QStringLiteral("replyfax.config")); };
        break;
    case DBR_PutReplyFaxConfig:
        send = [=] { return c->putConfigFile(this, QStringLiteral("replyfax.config"), firstBytes); };
        break;
    case DBR_EnableStudy:
        send = [=] { return c->enableStudy(this, number(first), second); };
        break;
    case DBR_DisableStudy:
        send = [=] { return c->disableStudy(this, first); };
        break;
    case DBR_EnableInbound:
        send = [=] { return c->enableInbound(this, first); };
        break;
    case DBR_DisableInbound:
        send = [=] { return c->disableInbound(this, first); };
        break;
    case DBR_GetStudyDB:
        send = [=] { return c->getStudyDB(this, number(first)); };
        break;
    case DBR_PutStudyDB:
        send = [=] { return c->putStudyDB(this, firstBytes); };
        break;
    case DBR_StartOutbound:
        send = [=] { return c->startOutbound(this); };
        break;
    case DBR_StopOutbound:
        send = [=] { return c->stopOutbound(this); };
        break;
    case DBR_ReleaseStudy:
        send = [=] { return c->releaseStudy(this); };
        break;
    case DBR_AddStudy:
        send = [=] { return c->addStudy(this, firstBytes); };
        break;
    case DBR_DeleteStudy:
        // Three codes share deleteStudy and differ in the last two flags: false, false here; true,
        // false for DBR_DeleteStudyData; false, true for DBR_DeleteStudyDataAndSetup. Mixing them
        // up changes what is deleted, so keep the flags and codes in step.
        send = [=] { return c->deleteStudy(this, number(first), false, false); };
        break;
    case DBR_GetInboundDB:
        send = [=] { return c->getInboundDB(this); };
        break;
    case DBR_PutInboundDB:
        send = [=] { return c->putInboundDB(this, firstBytes); };
        break;
    case DBR_GetOutboundDB:
        send = [=] { return c->getOutboundDB(this); };
        break;
    case DBR_PutOutboundDB:
        send = [=] { return c->putOutboundDB(this, firstBytes); };
        break;
    case DBR_RouterRecords:
        send = [=] { return c->routerRecords(this, first); };
        break;
    case DBR_GetRouterImage:
        send = [=] { return c->getRouterImage(this, first, second); };
        break;
    case DBR_AddRouterImage:
        send = [=] { return c->addRouterImage(this, first, second, bytes); };
        break;
    case DBR_DeleteRouterImage:
        send = [=] { return c->deleteRouterImage(this, first); };
        break;
    case DBR_LockRouterFax:
        send = [=] { return c->lockRouterFax(this, first); };
        break;
    case DBR_UnlockRouterFax:
        send = [=] { return c->unlockRouterFax(this, first); };
        break;
    case DBR_RouterLocks:
        send = [=] { return c->routerLocks(this, first); };
        break;
    case DBR_IncomingReceipt:
        send = [=] { return c->incomingReceipt(this, first); };
        break;
    case DBR_NotifyReceipt:
        send = [=] { return c->notifyReceipt(this, firstBytes); };
        break;
    case DBR_GetFaxID:
        send = [=] { return c->getFaxID(this, first); };
        break;
    case DBR_LogRouterAction:
        send = [=] { return c->logRouterAction(this, first, second); };
        break;
    case DBR_RestrictStudy:
        // The second text is parsed as unsigned before the conversion to int, so a text with a
        // minus sign arrives as 0.
        send = [=] { return c->restrictStudy(this, number(first), int(number(second)), bytes); };
        break;
    case DBR_IdentifyRouterImage:
        send = [=] { return c->identifyRouterImage(this, first, second, bytes); };
        break;
    case DBR_GetPlateInfo:
        send = [=] { return c->getPlateInfo(this, number(first), number(second)); };
        break;
    case DBR_LockStudy:
        send = [=] { return c->lockStudy(this, number(first)); };
        break;
    case DBR_UnlockStudy:
        send = [=] { return c->unlockStudy(this); };
        break;
    case DBR_PutSetup:
        // From here on, most put and save requests send the bytes argument unchanged, unlike
        // DBR_PutStudyConfig and the config files above, which convert the first text.
        send = [=] { return c->putSetup(this, bytes); };
        break;
    case DBR_SaveImage:
        send = [=] { return c->saveImage(this, first, second, bytes); };
        break;
    case DBR_PutSchema:
        send = [=] { return c->putSchema(this, bytes); };
        break;
    case DBR_PutSchemaStl:
        send = [=] { return c->putSchemaStl(this, bytes); };
        break;
    case DBR_PutTips:
        send = [=] { return c->putTips(this, bytes); };
        break;
    case DBR_PutFileMap:
        send = [=] { return c->putFileMap(this, bytes); };
        break;
    case DBR_GetEcFile:
        // The file requests share getFile, putFile, deleteFile, renameFile and getFileList, and
        // the fixed string selects the kind of file: "ec", "lut", "bkgd", "gec" or "glut". The
        // first text is the file name and the second a number, 0 when left out.
        send = [=] { return c->getFile(this, QStringLiteral("ec"), first, number(second)); };
        break;
    case DBR_PutEcFile:
        send = [=] { return c->putFile(this, QStringLiteral("ec"), first, bytes); };
        break;
    case DBR_CheckEditChecksSyntax:
        // Uses all three arguments: the first as a flag, the second as text and the bytes as they
        // are.
        send = [=] { return c->checkEditChecksSyntax(this, number(first) != 0, second, bytes); };
        break;
    case DBR_LoadCentersCompressed:
        send = [=] { return c->loadCenters(this, true, number(first)); };
        break;
    case DBR_SaveCenters:
        send = [=] { return c->saveCenters(this, bytes); };
        break;
    case DBR_LoadVisitMap:
        send = [=] { return c->loadVisitMap(this, true, number(first)); };
        break;
    case DBR_SaveVisitMap:
        send = [=] { return c->saveVisitMap(this, bytes); };
        break;
    case DBR_LoadCTermMap:
        send = [=] { return c->loadCTermMap(this, number(first)); };
        break;
    case DBR_SaveCTermMap:
        send = [=] { return c->saveCTermMap(this, bytes); };
        break;
    case DBR_LoadCCycleMap:
        send = [=] { return c->loadCCycleMap(this, number(first)); };
        break;
    case DBR_SaveCCycleMap:
        send = [=] { return c->saveCCycleMap(this, bytes); };
        break;
    case DBR_LoadCVisitMap:
        send = [=] { return c->loadCVisitMap(this, number(first)); };
        break;
    case DBR_SaveCVisitMap:
        send = [=] { return c->saveCVisitMap(this, bytes); };
        break;
    case DBR_LoadCPlateMap:
        send = [=] { return c->loadCPlateMap(this, number(first)); };
        break;
    case DBR_SaveCPlateMap:
        send = [=] { return c->saveCPlateMap(this, bytes); };
        break;
    case DBR_LoadCRFTypeMap:
        send = [=] { return c->loadCRFTypeMap(this, true, number(first)); };
        break;
    case DBR_SaveCRFTypeMap:
        send = [=] { return c->saveCRFTypeMap(this, bytes); };
        break;
    case DBR_GetEcFileList:
        send = [=] { return c->getFileList(this, QStringLiteral("ec"), number(first)); };
        break;
    case DBR_DeleteEcFile:
        send = [=] { return c->deleteFile(this, QStringLiteral("ec"), first); };
        break;
    case DBR_CompileEditChecks:
        // Only the second flag comes from the caller; the first is always true.
        send = [=] { return c->compileEditChecks(this, true, number(first) != 0); };
        break;
    case DBR_LoadMissingMap:
        send = [=] { return c->loadMissingMap(this, true, number(first)); };
        break;
    case DBR_SaveMissingMap:
        send = [=] { return c->saveMissingMap(this, bytes); };
        break;
    case DBR_LoadLUTMap:
        send = [=] { return c->loadLUTMap(this, true, number(first)); };
        break;
    case DBR_SaveLUTMap:
        send = [=] { return c->saveLUTMap(this, bytes); };
        break;
    case DBR_LoadQCSort:
        send = [=] { return c->loadQCSort(this, true, number(first)); };
        break;
    case DBR_SaveQCSort:
        send = [=] { return c->saveQCSort(this, bytes); };
        break;
    case DBR_LoadQCTitles:
        send = [=] { return c->loadQCTitles(this, true, number(first)); };
        break;
    case DBR_SaveQCTitles:
        send = [=] { return c->saveQCTitles(this, bytes); };
        break;
    case DBR_LoadQCCovers:
        send = [=] { return c->loadQCCovers(this, true, number(first)); };
        break;
    case DBR_SaveQCCovers:
        send = [=] { return c->saveQCCovers(this, bytes); };
        break;
    case DBR_LoadQCMessages:
        send = [=] { return c->loadQCMessages(this, true, number(first)); };
        break;
    case DBR_SaveQCMessages:
        send = [=] { return c->saveQCMessages(this, bytes); };
        break;
    case DBR_LoadPageMap:
        send = [=] { return c->loadPageMap(this, true, number(first)); };
        break;
    case DBR_SavePageMap:
        send = [=] { return c->savePageMap(this, bytes); };
        break;
    case DBR_RunReport:
        send = [=] { return c->runReport(this, false, first, second, true); };
        break;
    case DBR_RunCentersReport:
        // A report with a fixed name and empty arguments; the two codes below work the same way.
        // DBR_RunReport takes both the name and the arguments from the caller.
        send = [=] { return c->runReport(this, false, QStringLiteral("VX_ICcenters"), QString(), true); };
        break;
    case DBR_RunSchemaReport:
        send = [=] { return c->runReport(this, false, QStringLiteral("VX_ICschema"), QString(), true); };
        break;
    case DBR_RunVisitMapReport:
        send = [=] { return c->runReport(this, false, QStringLiteral("VX_ICvisitmap"), QString(), true); };
        break;
    case DBR_GetLutFile:
        send = [=] { return c->getFile(this, QStringLiteral("lut"), first, number(second)); };
        break;
    case DBR_PutLutFile:
        send = [=] { return c->putFile(this, QStringLiteral("lut"), first, bytes); };
        break;
    case DBR_LockStudyData:
        send = [=] { return c->lockStudyData(this, number(first)); };
        break;
    case DBR_UnlockStudyData:
        send = [=] { return c->unlockStudyData(this, number(first)); };
        break;
    case DBR_RenameEcFile:
        send = [=] { return c->renameFile(this, QStringLiteral("ec"), first, second); };
        break;
    case DBR_GetBkgdFileList:
        send = [=] { return c->getFileList(this, QStringLiteral("bkgd"), 0); };
        break;
    case DBR_GetLutFileList:
        send = [=] { return c->getFileList(this, QStringLiteral("lut"), number(first)); };
        break;
    case DBR_RenameLutFile:
        send = [=] { return c->renameFile(this, QStringLiteral("lut"), first, second); };
        break;
    case DBR_DeleteLutFile:
        send = [=] { return c->deleteFile(this, QStringLiteral("lut"), first); };
        break;
    case DBR_PutBkgdFile:
        send = [=] { return c->putFile(this, QStringLiteral("bkgd"), first, bytes); };
        break;
    case DBR_SelectStudyKeepExisting:
        send = [=] { return c->selectStudy(this, number(first), true); };
        break;
    case DBR_CopyStudyConfig:
        send = [=] { return c->copyStudyConfig(this, firstBytes, false); };
        // The direction is the last flag: false here, true for DBR_CopyStudyConfigReverse. The
        // first text has the same role in both.
        break;
    case DBR_CopyStudyConfigReverse:
        send = [=] { return c->copyStudyConfig(this, firstBytes, true); };
        break;
    case DBR_GetStudyFileInfo:
        // DBR_GetStudyFileWriteInfo makes this call with true as the last flag, and
        // DBR_GetSetupWriteInfo does so for the fixed name "setup".
        send = [=] { return c->getStudyFileInfo(this, first, false, false); };
        break;
    case DBR_GetSetupWriteInfo:
        send = [=] { return c->getStudyFileInfo(this, QStringLiteral("setup"), false, true); };
        break;
    case DBR_GetStudyFileWriteInfo:
        send = [=] { return c->getStudyFileInfo(this, first, false, true); };
        break;
    case DBR_IdentifyRouterImages:
        send = [=] {
            // "study|plate|visit" or "study|plate"; anything else is the
            // study alone.
            const QStringList parts = first.split(QLatin1Char('|'));
            // With "7|12|3" the study is "7", the plate "12" and the visit "3"; with "7|12" the
            // visit stays empty. "7|1|2|3" splits into four parts, so the whole text is passed as
            // the study. Empty parts count: "7|" gives study "7" and an empty plate.
            QString study = first;
            QString plate;
            QString visit;
            if (parts.size() == 3 || parts.size() == 2) {
                study = parts.at(0);
                plate = parts.at(1);
                if (parts.size() == 3)
                    visit = parts.at(2);
            }
            return c->identifyRouterImages(this, study, plate, visit, second);
        };
        break;
    case DBR_GetGecFileList:
        send = [=] { return c->getFileList(this, QStringLiteral("gec"), 0); };
        break;
    case DBR_GetGecFile:
        // Unlike the "ec" and "lut" requests, those for "gec" and "glut" files pass a fixed 0 as
        // the number, so a second text has no effect.
        send = [=] { return c->getFile(this, QStringLiteral("gec"), first, 0); };
        break;
    case DBR_GetGlutFileList:
        send = [=] { return c->getFileList(this, QStringLiteral("glut"), 0); };
        break;
    case DBR_GetGlutFile:
        send = [=] { return c->getFile(this, QStringLiteral("glut"), first, 0); };
        break;
    case DBR_DeleteBkgdFiles:
        // Handles several files in one request, so the names travel in the bytes argument instead
        // of the first text; DBR_RenameBkgdFiles does the same.
        send = [=] { return c->deleteFiles(this, QStringLiteral("bkgd"), bytes); };
        break;
    case DBR_LoadCRFBKGDMap:
        send = [=] { return c->loadCRFBKGDMap(this, true, number(first)); };
        break;
    case DBR_SaveCRFBKGDMap:
        send = [=] { return c->saveCRFBKGDMap(this, bytes); };
        break;
    case DBR_RenameBkgdFiles:
        send = [=] { return c->renameFiles(this, QStringLiteral("bkgd"), bytes); };
        break;
    case DBR_PutGecFile:
        send = [=] { return c->putFile(this, QStringLiteral("gec"), first, bytes); };
        break;
    case DBR_PutGlutFile:
        send = [=] { return c->putFile(this, QStringLiteral("glut"), first, bytes); };
        break;
    case DBR_RenameGecFile:
        send = [=] { return c->renameFile(this, QStringLiteral("gec"), first, second); };
        break;
    case DBR_DeleteGecFile:
        send = [=] { return c->deleteFile(this, QStringLiteral("gec"), first); };
        break;
    case DBR_RenameGlutFile:
        send = [=] { return c->renameFile(this, QStringLiteral("glut"), first, second); };
        break;
    case DBR_DeleteGlutFile:
        send = [=] { return c->deleteFile(this, QStringLiteral("glut"), first); };
        break;
    case DBR_LockData:
        send = [=] { return c->lockData(this, number(first)); };
        break;
    case DBR_UnlockData:
        send = [=] { return c->unlockData(this, number(first)); };
        break;
    case DBR_GetFullStudyList:
        send = [=] { return c->getFullStudyList(this); };
        break;
    case DBR_GetToolsStudyList:
        send = [=] { return c->getToolsStudyList(this, number(first) != 0); };
        break;
    case DBR_GetStudySpaces:
        send = [=] { return c->getConfigFile(this, QStringLiteral("studyspaces")); };
        break;
    case DBR_DeleteStudyData:
        send = [=] { return c->deleteStudy(this, number(first), true, false); };
        break;
    case DBR_DeleteStudyDataAndSetup:
        send = [=] { return c->deleteStudy(this, number(first), false, true); };
        break;
    case DBR_GetLoginBroadcast:
        send = [=] { return c->getBroadcast(this, QStringLiteral("login_html")); };
        break;
    case DBR_PutLoginBroadcast:
        send = [=] { return c->putBroadcast(this, QStringLiteral("login_html"), bytes); };
        break;
    case DBR_LoadWatermark:
        send = [=] { return c->loadWatermark(this, false, 0); };
        break;
    case DBR_SaveWatermark:
        send = [=] { return c->saveWatermark(this, bytes); };
        break;
    case DBR_LoadQcProblemMap:
        send = [=] { return c->loadQcProblemMap(this, true, number(first)); };
        break;
    case DBR_SaveQcProblemMap:
        send = [=] { return c->saveQcProblemMap(this, bytes); };
        break;
    case DBR_GetInboundStatus:
        send = [=] { return c->getInboundStatus(this); };
        break;
    case DBR_GetOutboundStatus:
        send = [=] { return c->getOutboundStatus(this); };
        break;
    }
    // Reached with a value that has no case, such as 4, which the enum leaves out. Leaving before
    // preFetch means the cursor and the pending list are untouched.
    if (!send)
        return false;
    // Only the first request of a batch pushes the cursor, matching the single postFetch when the
    // batch ends. Three requests sent in a row push it once.
    if (pendingIds.isEmpty())
        preFetch();
    // The id is known only when the call returns, so event() can match the reply only after the
    // append below. pendingIds and codeMap must be filled together, as event() finds the request
    // in one and its code in the other.
    const quint16 id = send();
    pendingIds.append(id);
    codeMap.insert(id, code);
    return true;
}

bool DBhandler::event(QEvent *e)
{
    // Makes the static_cast below valid; all other events take the normal QObject path.
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    // Replies may come in a different order from the requests, so the id is looked up anywhere in
    // the list.
    const qsizetype at = pendingIds.indexOf(reply->requestId);
    // A reply to a request that reset() dropped.
    if (at < 0)
        return false;
    // Removed before any signal goes out, so slots that call waiting() no longer see this request.
    pendingIds.removeAt(at);
    // RequestProcessed carries the status of the reply that came last, not a summary. If ids 5 and
    // 6 are pending and 6 is answered with 200, then 5 with 500, it is emitted once, with 500. A
    // failure earlier in the batch shows up only through ResponseError.
    if (pendingIds.isEmpty()) {
        postFetch();
        // Emitted before the response signal, yet a wait in execEventLoop that is delivering this
        // event can't return until this function does, so directly connected response slots have
        // run by the time the waiting caller continues.
        emit RequestProcessed(reply->status);
    }
    // The entry is left in codeMap, so codes() still lists answered requests; a later request with
    // the same id overwrites it, and reset() empties the map.
    const DB_REQ code = codeMap.value(reply->requestId);
    // Only exactly 200 counts as success; any other status, other 2xx values included, goes to
    // ResponseError. Slots get the event object itself, which Qt may delete once it has been
    // handled, so they must copy what they want to keep.
    if (reply->status == 200)
        emit ResponseSuccess(code, reply);
    else
        emit ResponseError(code, reply);
    return true;
}
