#pragma once

#include "net/DBEvent.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DB;
class VXeventLoop;

// The numbers of the requests the broker sends; the numbers are what its
// users pass, the names only say what each one asks.
enum DB_REQ : unsigned short {
    DBR_ListUsers = 1,
    DBR_GetUserInfo = 2,
    DBR_ListUserRoles = 3,
    DBR_PutUserInfo = 5,
    DBR_PutUserRoleInfo = 6,
    DBR_GetStudyList = 9,
    DBR_ListRoles = 10,
    DBR_LockUser = 12,
    DBR_UnlockUser = 13,
    DBR_GetRoleInfo = 14,
    DBR_PutRoleInfo = 15,
    DBR_ChangePassword = 16,
    DBR_LockRole = 17,
    DBR_ListRolePerms = 18,
    DBR_PutRolePermInfo = 19,
    DBR_NextRole = 20,
    DBR_UnlockRole = 21,
    DBR_GetStudyReportsList = 22,
    DBR_GetSystemReportsList = 23,
    DBR_SelectStudy = 24,
    DBR_LoadStudyConfig = 25,
    DBR_PutStudyConfig = 26,
    DBR_GetRoleUsers = 27,
    DBR_GetStudyUsers = 28,
    DBR_LoadCenters = 29,
    DBR_GetMasterConfig = 30,
    DBR_PutMasterConfig = 31,
    DBR_GetInboundConfig = 32,
    DBR_PutInboundConfig = 33,
    DBR_GetOutboundConfig = 34,
    DBR_PutOutboundConfig = 35,
    DBR_GetReplyFaxConfig = 36,
    DBR_PutReplyFaxConfig = 37,
    DBR_EnableStudy = 41,
    DBR_DisableStudy = 42,
    DBR_EnableInbound = 43,
    DBR_DisableInbound = 44,
    DBR_GetStudyDB = 45,
    DBR_PutStudyDB = 46,
    DBR_StartOutbound = 47,
    DBR_StopOutbound = 48,
    DBR_ReleaseStudy = 49,
    DBR_AddStudy = 50,
    DBR_DeleteStudy = 51,
    DBR_GetInboundDB = 52,
    DBR_PutInboundDB = 53,
    DBR_GetOutboundDB = 54,
    DBR_PutOutboundDB = 55,
    DBR_RouterRecords = 57,
    DBR_GetRouterImage = 58,
    DBR_AddRouterImage = 59,
    DBR_DeleteRouterImage = 60,
    DBR_LockRouterFax = 61,
    DBR_UnlockRouterFax = 62,
    DBR_RouterLocks = 63,
    DBR_IncomingReceipt = 64,
    DBR_NotifyReceipt = 65,
    DBR_GetFaxID = 66,
    DBR_LogRouterAction = 67,
    DBR_RestrictStudy = 68,
    DBR_IdentifyRouterImage = 69,
    DBR_GetPlateInfo = 70,
    DBR_LockStudy = 71,
    DBR_UnlockStudy = 72,
    DBR_PutSetup = 73,
    DBR_SaveImage = 74,
    DBR_PutSchema = 75,
    DBR_PutSchemaStl = 76,
    DBR_PutTips = 77,
    DBR_PutFileMap = 78,
    DBR_GetEcFile = 79,
    DBR_PutEcFile = 80,
    DBR_CheckEditChecksSyntax = 81,
    DBR_LoadCentersCompressed = 82,
    DBR_SaveCenters = 83,
    DBR_LoadVisitMap = 84,
    DBR_SaveVisitMap = 85,
    DBR_LoadCTermMap = 86,
    DBR_SaveCTermMap = 87,
    DBR_LoadCCycleMap = 88,
    DBR_SaveCCycleMap = 89,
    DBR_LoadCVisitMap = 90,
    DBR_SaveCVisitMap = 91,
    DBR_LoadCPlateMap = 92,
    DBR_SaveCPlateMap = 93,
    DBR_LoadCRFTypeMap = 94,
    DBR_SaveCRFTypeMap = 95,
    DBR_GetEcFileList = 96,
    DBR_DeleteEcFile = 98,
    DBR_CompileEditChecks = 99,
    DBR_LoadMissingMap = 101,
    DBR_SaveMissingMap = 102,
    DBR_LoadLUTMap = 103,
    DBR_SaveLUTMap = 104,
    DBR_LoadQCSort = 105,
    DBR_SaveQCSort = 106,
    DBR_LoadQCTitles = 107,
    DBR_SaveQCTitles = 108,
    DBR_LoadQCCovers = 109,
    DBR_SaveQCCovers = 110,
    DBR_LoadQCMessages = 111,
    DBR_SaveQCMessages = 112,
    DBR_LoadPageMap = 113,
    DBR_SavePageMap = 114,
    DBR_RunReport = 115,
    DBR_RunCentersReport = 116,
    DBR_RunSchemaReport = 117,
    DBR_RunVisitMapReport = 118,
    DBR_GetLutFile = 119,
    DBR_PutLutFile = 120,
    DBR_LockStudyData = 121,
    DBR_UnlockStudyData = 122,
    DBR_RenameEcFile = 123,
    DBR_GetBkgdFileList = 124,
    DBR_GetLutFileList = 125,
    DBR_RenameLutFile = 126,
    DBR_DeleteLutFile = 127,
    DBR_PutBkgdFile = 128,
    DBR_SelectStudyKeepExisting = 129,
    DBR_CopyStudyConfig = 130,
    DBR_CopyStudyConfigReverse = 131,
    DBR_GetStudyFileInfo = 132,
    DBR_GetSetupWriteInfo = 133,
    DBR_GetStudyFileWriteInfo = 134,
    DBR_IdentifyRouterImages = 135,
    DBR_GetGecFileList = 136,
    DBR_GetGecFile = 137,
    DBR_GetGlutFileList = 138,
    DBR_GetGlutFile = 139,
    DBR_DeleteBkgdFiles = 140,
    DBR_LoadCRFBKGDMap = 141,
    DBR_SaveCRFBKGDMap = 142,
    DBR_RenameBkgdFiles = 143,
    DBR_PutGecFile = 144,
    DBR_PutGlutFile = 145,
    DBR_RenameGecFile = 146,
    DBR_DeleteGecFile = 147,
    DBR_RenameGlutFile = 148,
    DBR_DeleteGlutFile = 149,
    DBR_LockData = 150,
    DBR_UnlockData = 151,
    DBR_GetFullStudyList = 152,
    DBR_GetToolsStudyList = 153,
    DBR_GetStudySpaces = 154,
    DBR_DeleteStudyData = 155,
    DBR_DeleteStudyDataAndSetup = 156,
    DBR_GetLoginBroadcast = 158,
    DBR_PutLoginBroadcast = 159,
    DBR_LoadWatermark = 160,
    DBR_SaveWatermark = 161,
    DBR_LoadQcProblemMap = 163,
    DBR_SaveQcProblemMap = 164,
    DBR_GetInboundStatus = 165,
    DBR_GetOutboundStatus = 166,
};

// Sends server requests for a window by request code, receives every reply
// itself and hands each one back as a signal with the code; one wait loop
// waits for all the requests sent.
class DBhandler : public QObject
{
    Q_OBJECT
public:
    DBhandler(DB *connection, QObject *parent);
    ~DBhandler() override;

    void setDB(DB *connection);
    // Sends the request of the code with its arguments taken from the two
    // texts and the bytes; false when nothing was sent (no live
    // connection, or a code that is not one of the broker's).
    bool sendRequest(DB_REQ code, const QString &first = QString(), const QString &second = QString(),
        const QByteArray &bytes = QByteArray());
    bool waiting() const { return !pendingIds.isEmpty(); }

    void preFetch();
    void postFetch();

    bool event(QEvent *e) override;

    // For tests: the code each request id was sent under, and the ids
    // still waiting for their reply in sending order.
    const QHash<unsigned short, DB_REQ> &codes() const { return codeMap; }
    const QList<unsigned short> &pending() const { return pendingIds; }

public slots:
    // Waits until the last pending request has been answered and returns
    // that reply's status (602 at once without a connection).
    int execEventLoop();
    void reset();

signals:
    void ResponseSuccess(DB_REQ code, DBEvent *reply);
    void ResponseError(DB_REQ code, DBEvent *reply);
    void RequestProcessed(int status);

private:
    QHash<unsigned short, DB_REQ> codeMap;
    QList<unsigned short> pendingIds;
    QPointer<DB> db;
    VXeventLoop *loop = nullptr;
    bool cursorSet = false;
};
