#include "model/Study.h"

#include "model/UserRights.h"
#include "net/DB.h"
#include "net/DBEvent.h"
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
    if (body.size() < 4)
        return QByteArray();
    return qUncompress(body);
}

} // namespace

bool Study::connectionUp() const
{
    return db && db->signedIn;
}

void Study::slotQuit(int status)
{
    if (loadLoop)
        loadLoop->exit(status);
}

void Study::slotLostConnection()
{
    if (loadLoop)
        loadLoop->exit(602);
}

bool Study::exec()
{
    return loadLoop->exec() == 200;
}

bool Study::waitFor(quint16 id)
{
    reqList->append(id);
    return exec();
}

bool Study::Load()
{
    reqList->clear();
    setupOnlyLoad = false;
    if (!db)
        return false;
    if (!waitFor(db->selectStudy(this, number, false)))
        return false;

    const QList<std::function<quint16()>> required = {
        [this] { return db->loadSetup(this, false, 0); },
        [this] { return db->loadPageMap(this, false, 0); },
        [this] { return db->loadVisitMap(this, false, 0); },
        [this] { return db->loadMissingMap(this, false, 0); },
        [this] { return db->loadCenters(this, false, 0); },
        [this] { return db->loadStudyConfig(this); },
    };
    for (const auto &send : required) {
        if (!connectionUp())
            return false;
        if (!waitFor(send()))
            return false;
    }
    if (studyDir.isEmpty()) {
        emit StudyLoadFailed(503, tr("unable to load server config."));
        return false;
    }

    // These may fail without stopping the load.
    const QList<std::function<quint16()>> optional = {
        [this] { return db->loadEditChecks(this, 0); },
        [this] { return db->loadWatermark(this, false, 0); },
        [this] { return db->loadQcProblemMap(this, false, 0); },
        [this] { return db->loadCRFTypeMap(this, false, 0); },
        [this] { return db->loadCRFBKGDMap(this, false, 0); },
    };
    for (const auto &send : optional) {
        if (!connectionUp())
            break;
        waitFor(send());
    }
    if (!connectionUp())
        return false;
    emit StudyLoaded();
    return true;
}

void Study::LoadSetup(bool checkWritePerm, bool selectFirst)
{
    reqList->clear();
    setupOnlyLoad = true;
    if (!db)
        return;
    if (selectFirst && !waitFor(db->selectStudy(this, number, false)))
        return;
    reqList->append(db->loadSetup(this, checkWritePerm, 0));
    reqList->append(db->loadCRFTypeMap(this, false, 0));
    reqList->append(db->loadMissingMap(this, false, 0));
}

void Study::LoadSetupForStudy(unsigned int study)
{
    reqList->clear();
    setupOnlyLoad = true;
    if (db)
        reqList->append(db->loadSetup(this, false, study));
}

void Study::LoadMissingMap()
{
    if (db)
        reqList->append(db->loadMissingMap(this, false, 0));
}

void Study::LoadCRFTypeMap()
{
    if (db)
        reqList->append(db->loadCRFTypeMap(this, false, 0));
}

void Study::LoadCRFBKGDMap()
{
    if (db)
        reqList->append(db->loadCRFBKGDMap(this, false, 0));
}

void Study::loadedCheck()
{
    if (setupOnlyLoad && reqList->isEmpty())
        emit StudyLoaded();
}

bool Study::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const quint16 id = ev->requestId;
    const QString type = ev->contentType;
    const int status = ev->status;
    const QString message = ev->message;
    const QByteArray body = ev->bodyBytes();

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

    const QHash<QString, std::function<void(QTextStream &)>> tables = {
        { QStringLiteral("vessaro/pagemap"), [this](QTextStream &s) { pageMap.load(s); } },
        { QStringLiteral("vessaro/visitmap"), [this](QTextStream &s) { visitMap.load(s); } },
        { QStringLiteral("vessaro/watermark"),
            [this](QTextStream &s) {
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
    const auto table = tables.constFind(type);
    if (table != tables.constEnd()) {
        emit RequestProcessed(status);
        reqList->removeReq(id);
        if (status == 200) {
            QTextStream stream(body);
            stream.setEncoding(QStringConverter::Utf8);
            table.value()(stream);
            loadedCheck();
        } else {
            reqList->cancelReq();
            emit StudyLoadFailed();
        }
        return true;
    }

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

    imageReply(id, type, status, body);
    return true;
}

void Study::setupReply(quint16 id, int status, const QString &message, const QByteArray &body)
{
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

    if (body.isEmpty()) {
        emit SetupLoadFailed(200, QString());
    } else {
        const QByteArray bytes = uncompressed(body);
        QTextStream stream(bytes);
        stream.setEncoding(QStringConverter::Utf8);
        if (!loadJSON(stream, !setupOnlyLoad)) {
            reqList->cancelReq();
            QString studyText;
            QString setupText;
            if (setupEmpty) {
                studyText = tr("Error: Unable to load study setup");
            } else if (!loadError.isEmpty()) {
                QDataStream binary(bytes);
                studyText = isBinarySetup(binary) ? tr("Old study setup: Study migration required")
                                                  : tr("Error: Unable to load study setup file");
                setupText = studyText;
            } else if (setupVersionCurrent) {
                studyText = tr("Error: Unable to load study setup!");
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
    } else if (binarySetupUpTo38 && db) {
        reqList->append(db->loadTips(this));
    }
    loadedCheck();
}
