// The stand-alone side of the batch connection: its own sign-in, study list
// check and study load, stored preferences and a proxy. The interactive
// client never comes here.

#include "batch/DBconn.h"

#include "model/CenterList.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/ProgramVersion.h"
#include "util/ProxyPassword.h"
#include "util/ProxySetting.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>

bool DBconn::initSqlDB()
{
    // The QSettings object only tells where the user's INI file would lie; no setting is read
    // through it. The database stands in the same folder. sqlDB keeps the ownership, and the two
    // setting objects borrow its pointer.
    QSettings settings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrella_db"), QStringLiteral("Ostrella.db"));
    const QString dir = QFileInfo(settings.fileName()).absolutePath();
    sqlDB.reset();
    if (QDir(dir).exists()) {
        auto local = std::make_unique<VXsqlite>(dir + QStringLiteral("/Ostrella.db"));
        if (local->openDB()) {
            sqlDB = std::move(local);
            proxySetting->setSqlDB(sqlDB.get());
            studySetting->setSqlDB(sqlDB.get());
            return true;
        }
    }
    errMesg = tr("Warning: unable to read proxy and study settings.");
    return false;
}

// Undoes Base64, then zlib, then reads the bytes as UTF-8 and drops the first character.
// qUncompress() expects a four-byte big-endian length before the stream, so one is put there: 20
// packed bytes give 20 * 8 + 64 = 224. Empty text comes back as it is, and text that does not
// unpack gives an empty string.
QString DBconn::simpleDecode(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QByteArray packed = QByteArray::fromBase64(text.toLatin1());
    // The size hint Qt's uncompress wants in front of the zlib stream.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(packed.size() * 8 + 64), sized.data());
    const QString plain = QString::fromUtf8(qUncompress(sized + packed));
    return plain.mid(1);
}

// False means only that there is no local database. True is returned also where no usable entry
// was found and the member proxy was left as it was.
bool DBconn::readProxySetting()
{
    if (!sqlDB)
        return false;
    proxySetting->read();
    // The passwords live in the keychain; the stored rows hold them empty.
    QString history = ProxyPassword::fillSecrets(proxySetting->history);
    if (history.startsWith(QLatin1String("VXPROXY:")))
        history.remove(0, 8);
    // Entries are parted by '|' and the first one counts. Its fields are host, port, type, user
    // and password, parted by blanks: "proxyhost 8080 3" has two blanks and sets an HTTP proxy
    // without a user; a third blank brings the user, a fourth the password.
    const QString entry = history.section(QLatin1Char('|'), 0, 0);
    const int spaces = int(entry.count(QLatin1Char(' ')));
    if (spaces < 2)
        return true;
    const QStringList f = entry.split(QLatin1Char(' '));
    const QString host = f.value(0);
    const int port = f.value(1).toInt();
    const int type = f.value(2).toInt();
    QString user = spaces > 2 ? f.value(3) : QString();
    QString password = spaces > 3 ? f.value(4) : QString();
    if (!user.isEmpty()) {
        user = simpleDecode(user);
        if (!password.isEmpty())
            password = simpleDecode(password);
    }
    if (type != QNetworkProxy::NoProxy) {
        proxy.setType(QNetworkProxy::ProxyType(type));
        proxy.setPort(quint16(port));
        proxy.setHostName(host);
        if (!user.isEmpty()) {
            proxy.setUser(user);
            proxy.setPassword(password);
        }
    }
    return true;
}

bool DBconn::open(const QString &server, const QString &login, const QString &password, const QString &program)
{
    close();
    // close() runs first, while dbBorrowed still speaks of the previous connection; the one made
    // below is this object's own.
    dbBorrowed = false;
    if (!sqlDB && initSqlDB())
        readProxySetting();
    if (useProxy && server != QLatin1String("localhost") && proxy.type() != QNetworkProxy::NoProxy)
        QNetworkProxy::setApplicationProxy(proxy);
    DB *d = new DB();
    db = d;
    connect(d, &DB::disconnected, this, &DBconn::slotLostConnection);
    connect(d, &DB::serverValidationFailed, this, &DBconn::slotServerValidationFailed);
    // First the link to the server, then the sign-in on it: each answer
    // ends a wait of its own, so the link's answer is never taken for the
    // sign-in's.
    replied = false;
    connectingId = d->setServer(this, server);
    const int linked = wait();
    connectingId = 0;
    // db is a QPointer and reads null if the connection object was deleted during the wait; d must
    // not be used then.
    if (linked != 200 || !db)
        return false;
    replied = false;
    d->login(this, login, password, program, 3, programVersionText());
    wait();
    return isOpen();
}

bool DBconn::fromConn(DB *d)
{
    close();
    db = d;
    dbBorrowed = true;
    return isOpen();
}

bool DBconn::reqStudyList()
{
    if (!isOpen()) {
        errMesg = tr("Not connected");
        return false;
    }
    replied = false;
    db->getStudyList(this, false, false);
    return wait() == 200;
}

// Looks for studyNumber among lines of the form number|name|reason|detail. For study 12,
// "12|Trial" succeeds and sets studyName, while "12|Trial|locked|main" gives "Study not available:
// main:locked". Where no line has the number, the text set first stays.
bool DBconn::checkStudyList(DBEvent *reply)
{
    errMesg = tr("Study not found or no permission");
    bool found = false;
    const QStringList lines = QString::fromUtf8(reply->bodyBytes()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() < 2 || parts.at(0).toInt() != studyNumber)
            continue;
        if (parts.size() < 3 || parts.at(2).isEmpty()) {
            studyName = parts.at(1);
            errMesg.clear();
            found = true;
        } else if (parts.size() >= 4) {
            errMesg = tr("Study not available: %1:%2").arg(parts.at(3), parts.at(2));
        } else {
            errMesg = tr("Study not available: %1").arg(parts.at(2));
        }
    }
    return found;
}

bool DBconn::openStudy(int number)
{
    closeStudy();
    if (!isOpen()) {
        errMesg = tr("Not connected");
        return false;
    }
    studyBorrowed = false;
    studyName.clear();
    // Set before the list is asked for, because checkStudyList() compares against it.
    studyNumber = number;
    if (!reqStudyList()) {
        closeStudy();
        return false;
    }
    const QString name = studyName;
    auto *s = new Study(db);
    study = s;
    studyNumber = number;
    studyName = name;
    // Connected before Load(), so that a result which comes at once is not missed.
    connect(s, &Study::StudyLoaded, this, &DBconn::slotStudyReady);
    connect(s, qOverload<>(&Study::StudyLoadFailed), this, qOverload<>(&DBconn::slotStudyLoadFailed));
    connect(s, qOverload<int, QString>(&Study::StudyLoadFailed), this,
        qOverload<int, QString>(&DBconn::slotStudyLoadFailed));
    connect(s, &Study::SetupLoadFailed, this, &DBconn::slotSetupLoadFailed);
    s->setNumberName(unsigned(number), name);
    replied = false;
    s->Load();
    bool ok = wait() == 200;
    // A setup of another version is refused although it loaded; an empty setup is let through.
    if (ok && !s->setupVersionCurrent && !s->setupEmpty) {
        errMesg = tr("Study setup version is not compatible.");
        ok = false;
    }
    if (ok)
        s->applyFieldStyle();
    else
        closeStudy();
    return ok;
}

bool DBconn::readStudySetting()
{
    if (!sqlDB || !study || !isOpen())
        return false;
    // These four say whose settings are wanted and must be in place before read().
    studySetting->server = db->host;
    studySetting->login = db->userName;
    studySetting->studyName = study->getName();
    studySetting->study = int(study->getNumber());
    studySetting->read();
    return true;
}

void DBconn::slotStudyReady()
{
    // errMesg doubles as the verdict below, so an older text must go first. A missing study counts
    // as lacking both centres and visits, and either lack alone turns the load into a 503 with a
    // text of its own.
    errMesg.clear();
    const bool noSites = !study || study->centers.getCenterList().isEmpty();
    if (noSites)
        errMesg = tr("Unable to load patients.");
    if (!study || study->visitMap.records.isEmpty())
        errMesg = noSites ? tr("Unable to load patients and assessments.") : tr("Unable to load assessments.");
    emit RequestProcessed(errMesg.isEmpty() ? 200 : 503);
}

void DBconn::slotStudyLoadFailed(int status, QString message)
{
    // A load can fail although the status is 200. openStudy() takes 200 for success, so the
    // failure is reported as 503 instead.
    if (status == 200) {
        errMesg = message.isEmpty() ? tr("Unable to load study setup.") : message;
        emit RequestProcessed(503);
    } else {
        errMesg = message;
        emit RequestProcessed(status);
    }
}

void DBconn::slotStudyLoadFailed()
{
    slotStudyLoadFailed(200, QString());
}

void DBconn::slotSetupLoadFailed(int status, QString message)
{
    if (status == 200) {
        errMesg = tr("Unable to load study setup.");
        emit RequestProcessed(503);
    } else {
        errMesg = tr("%1. %2").arg(message, tr("Please contact Vessaro system administrator."));
        emit RequestProcessed(status);
    }
}

void DBconn::slotServerValidationFailed()
{
    // The text is set before slotQuit() gets a status other than 200, so the reason is there when
    // the wait is over.
    errMesg = tr("Server validation failed. Could not confirm the identity of the host.");
    slotQuit(600);
}

