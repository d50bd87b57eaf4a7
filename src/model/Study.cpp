/*
 * Keeps the state of an open study: it owns the plates, modules and styles and answers lookups on
 * them, and it derives time stamps, image names and time-out limits. Lookups walk the lists in
 * order and return plain pointers that die with resetSetup. The user's permission set is built by
 * setNumberName and then consulted for time-outs and the watermark, with study-wide values or null
 * as the fallback. Connection and permissions may both be absent, so the methods here check for
 * null before asking them.
 */
#include "model/Study.h"

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/ServerConfig.h"
#include "model/StudyConnection.h"
#include "model/UserRights.h"
#include "output/VXwatermark.h"
#include "util/DateFunctions.h"

#include <QDate>
#include <QEventLoop>
#include <QSet>
#include <QTextStream>

#include <algorithm>

void ReqList::removeReq(unsigned short id)
{
    removeOne(id);
}

// The start year begins as the current local year. The loop and the signal connection are in place
// before the connection is taken up.
Study::Study(DB *connection)
    : startYear(localToday().year())
{
    for (unsigned int level = 0; level <= 7; ++level)
        levelLabels.insert(level, tr("Level %1").arg(level));
    imageCache.setMaxCost(100);
    reqList = new ReqList(connection);
    loadLoop = new QEventLoop(this);
    connect(this, &Study::RequestProcessed, this, &Study::slotQuit);
    holdConnection(connection);
}

Study::~Study()
{
    delete loadLoop;
    loadLoop = nullptr;
    delete reqList;
    reqList = nullptr;
    // EdcUserPerm is only declared here, so the delete goes through UserRights; deleting an
    // incomplete type would not reliably run its destructor.
    delete UserRights::of(userPerm);
    userPerm = nullptr;
    delete watermarks;
    watermarks = nullptr;
    centers.deleteCenters();
    pageMap.deleteRecords();
    visitMap.deleteRecords();
    qDeleteAll(imageRequests);
    imageRequests.clear();
    resetSetup();
}

// Number and name are set first, so that newUserPerm finds the new study. The old permission set
// is deleted, which makes earlier results of getUserPerm stale; this is why the visit map and the
// centers are handed the new one at once.
void Study::setNumberName(unsigned int studyNumber, QString studyName)
{
    number = studyNumber;
    name = std::move(studyName);
    delete UserRights::of(userPerm);
    userPerm = newUserPerm(getUserName());
    visitMap.setEdcUserPerm(userPerm);
    centers.setEdcUserPerm(userPerm);
}

QString Study::getUserName() const
{
    const StudyConnection *link = connection();
    return link ? link->signedInUser() : QString();
}

// Numbers run from 001 to 999 under one prefix: with prefix "AB" the third call gives "AB003". The
// call after 999 drops the prefix and returns "0000", and so do later calls until a new prefix is
// set; the count stands still meanwhile.
QString Study::getSequence()
{
    if (seqCount > 998) {
        seqCount = 0;
        seqPrefix.clear();
    }
    if (seqPrefix.isEmpty())
        return QStringLiteral("0000");
    ++seqCount;
    return seqPrefix + QStringLiteral("%1").arg(seqCount, 3, 10, QLatin1Char('0'));
}

QString Study::getRecordTimestamp() const
{
    return dateTime.toServerTimestamp();
}

QString Study::getQueryTimestamp() const
{
    const QString stamp = dateTime.toServerTimestamp();
    // Without this check an unusable clock would give a stamp made of the user name alone.
    if (stamp.isEmpty())
        return QString();
    const StudyConnection *link = connection();
    const QString user = link ? link->signedInUser() : QStringLiteral("???");
    return user + QLatin1Char(' ') + stamp;
}

QString Study::getReasonTimestamp() const
{
    return getQueryTimestamp();
}

// A role value of 0 means that the role sets no limit, and the study's own value applies.
int Study::getAutoLogoutMax() const
{
    const UserRights *rights = UserRights::of(userPerm);
    if (rights && rights->getAutoLogoutMaximum() != 0)
        return int(rights->getAutoLogoutMaximum());
    return autoLogoutMax;
}

int Study::getAutoLogoutDefault() const
{
    const UserRights *rights = UserRights::of(userPerm);
    if (rights && rights->getAutoLogoutDefault() != 0)
        return int(rights->getAutoLogoutDefault());
    return autoLogoutDefault;
}

VXwatermark *Study::getWatermark() const
{
    const UserRights *rights = UserRights::of(userPerm);
    const QStringList roles = rights ? rights->getRoleNames() : QStringList();
    if (!watermarks || watermarks->isEmpty())
        return nullptr;
    for (const QString &role : roles) {
        // The first role with a watermark decides. If its text is empty the result is null, and
        // later roles are not tried.
        if (VXwatermark *w = watermarks->findByRole(role))
            return w->getText().isEmpty() ? nullptr : w;
    }
    return nullptr;
}

bool Study::parseServerConfig(QTextStream &stream)
{
    // The config starts from the present values, so a setting that the parser leaves alone
    // survives the copy back.
    ServerConfig config;
    config.autoLogoutDefault = autoLogoutDefault;
    config.autoLogoutMax = autoLogoutMax;
    config.studyDir = studyDir;
    const bool done = config.parse(stream);
    autoLogoutDefault = config.autoLogoutDefault;
    autoLogoutMax = config.autoLogoutMax;
    studyDir = config.studyDir;
    return done;
}

void Study::addPlate(Plate *plate)
{
    plates.append(plate);
}

// Takes the plate off the list without deleting it, unlike deleteModule; whoever removes it is
// then responsible for it.
void Study::removePlate(Plate *plate)
{
    plates.removeAll(plate);
}

Plate *Study::getPlate(unsigned int plateNumber) const
{
    for (Plate *p : plates)
        if (p->number == plateNumber)
            return p;
    return nullptr;
}

void Study::sortPlatesByNumber()
{
    std::sort(plates.begin(), plates.end(), Plate::numberCompare);
}

QList<Plate *> Study::getPlateListByValue(bool skipNew501) const
{
    if (!skipNew501)
        return plates;
    QList<Plate *> list;
    for (Plate *p : plates)
        if (!p->isNew501Plate())
            list.append(p);
    return list;
}

void Study::addModule(Module *module)
{
    modules.append(module);
}

// A module not in this study's list is left untouched, not deleted.
void Study::deleteModule(Module *module)
{
    const qsizetype at = modules.indexOf(module);
    if (at < 0)
        return;
    modules.removeAt(at);
    delete module;
}

Module *Study::getModule(const QString &moduleName) const
{
    for (Module *m : modules)
        if (m->name == moduleName)
            return m;
    return nullptr;
}

Module *Study::getModuleByID(unsigned int moduleId) const
{
    for (Module *m : modules)
        if (m->id == moduleId)
            return m;
    return nullptr;
}

// System modules are told by a name starting with "VX" in capitals.
QList<Module *> Study::getModuleListByValue(bool skipSystem) const
{
    if (!skipSystem)
        return modules;
    QList<Module *> list;
    for (Module *m : modules)
        if (!m->name.startsWith(QLatin1String("VX"), Qt::CaseSensitive))
            list.append(m);
    return list;
}

// The next id can only rise, so ids already given out are not reused: at 5000, a call with 4000
// changes nothing. setNextFieldID takes its value as given, even a lower one.
void Study::setNextModuleID(unsigned int nextId)
{
    if (nextId > nextModuleID)
        nextModuleID = nextId;
}

void Study::setNextFieldID(unsigned int nextId)
{
    nextFieldID = nextId;
}

Field *Study::findField(const QString &fieldName, bool placedOnly) const
{
    for (Plate *p : plates)
        if (Field *f = p->findField(fieldName, placedOnly))
            return f;
    return nullptr;
}

void Study::resetSetup()
{
    // Each plate leaves the list before it is deleted, so the list never holds a dead pointer, and
    // the loop stays valid if a destructor changes the list. The modules below go the same way.
    while (!plates.isEmpty()) {
        Plate *p = plates.takeFirst();
        delete p;
    }
    while (!modules.isEmpty()) {
        Module *m = modules.takeFirst();
        delete m;
    }
    // A style held under two names is still one object.
    const QList<Field *> held = styles.values();
    const QSet<Field *> all(held.cbegin(), held.cend());
    styles.clear();
    qDeleteAll(all);
}

int Study::getStartYear() const
{
    return startYear != 0 ? startYear : localToday().year();
}

// Names start with a two-digit year, which is placed in the hundred years from the start year on.
// With start year 1990, "95" becomes 1995, while "05" gives 1905, is too early and becomes 2005,
// so it ranks as newer. The century is put in front and the keys compare as text.
int Study::rasterComp(const QString &a, const QString &b) const
{
    if (a == b)
        return 0;
    const int y = getStartYear();
    const int base = y - (y % 100);
    auto key = [&](const QString &name) {
        QString k;
        // Names starting with "0000" get century 00 and so rank as older than dated ones.
        if (name.startsWith(QLatin1String("0000"))) {
            k = QStringLiteral("00") + name;
        } else {
            bool ok = false;
            int yy = name.left(2).toInt(&ok);
            if (!ok)
                yy = 0;
            int full = base + yy;
            if (full < y)
                full += 100;
            k = QString::number(full / 100) + name;
        }
        // Position 6 of the key is the fifth character of the name; setting it to a slash keeps a
        // different separator there from affecting the order.
        if (k.size() >= 7 && k.at(6) != QLatin1Char('/'))
            k[6] = QLatin1Char('/');
        return k;
    };
    return key(b) < key(a) ? 1 : -1;
}

QString Study::toLocalString(const QString &stamp, VXdateTime::DT_Type type) const
{
    return dateTime.toLocalString(stamp, type);
}
