#pragma once

// The demo study read from its setup file, without a server, with the
// monitor's rights, for the module listing tests; and helpers that feed
// reply text to the module export store.

#include "lists/ListDataMap.h"
#include "lists/ModData.h"
#include "lists/ReqModData.h"
#include "login/EdcUserPerm.h"
#include "model/ModRecord.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QFile>
#include <QTextStream>

#include <memory>

namespace modtest {

inline QByteArray demoFile(const QString &relative)
{
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The module placed twice on the medication page.
constexpr int ConMed = 5;
constexpr int MedPlate = 12;

struct OfflineStudy
{
    DB db;
    Study study;
    std::unique_ptr<EdcUserPerm> perm;
    std::unique_ptr<ListDataMap> lists;
    ReqModData request { nullptr };
    std::unique_ptr<ModDataMap> map;

    explicit OfflineStudy(const char *user = "monitor")
    {
        QByteArray setup = demoFile(QStringLiteral("setup.json"));
        QTextStream stream(&setup, QIODevice::ReadOnly);
        study.loadJSON(stream, true);
        study.db = &db;
        study.number = 254;
        perm = std::make_unique<EdcUserPerm>(&study, QString::fromLatin1(user));
        QString error;
        perm->loadXml(demoFile(QStringLiteral("perms/%1.xml").arg(QLatin1String(user))), false, error, nullptr);
        study.userPerm = perm.get();
        lists = std::make_unique<ListDataMap>(&study, nullptr);
        request.setStudy(&study);
        map = std::make_unique<ModDataMap>(&study, nullptr);
        map->setListDataMap(lists.get());
        map->setReqModData(&request);
    }
    ~OfflineStudy()
    {
        map.reset();
        study.userPerm = nullptr;
    }

    ModData *modData(int module)
    {
        if (!map->getModData(module))
            map->addModData(new ModData(module));
        return map->getModData(module);
    }
    ExpModData *store() { return request.getExpModData(); }

    // Prepares the export of the module and reads the plates' texts.
    int load(int module, const QList<QPair<int, QByteArray>> &plates)
    {
        if (!store()->setExpModule(module, true))
            return -1;
        int rows = 0;
        for (const auto &p : plates) {
            QByteArray copy = p.second;
            QTextStream in(&copy, QIODevice::ReadOnly);
            rows += store()->loadPlate(p.first, in);
        }
        return rows;
    }
    bool reload(unsigned long long pid, unsigned visit, unsigned plate, const QByteArray &reply, int position)
    {
        QByteArray copy = reply;
        QTextStream in(&copy, QIODevice::ReadOnly);
        return store()->loadRecord(pid, visit, plate, in, position);
    }
};

// A medication page line: patient, visit, the two medications and doses.
inline QByteArray medLine(int pid, int visit, const QString &fields, int status = 1,
    const QString &created = QStringLiteral("monitor 26/11/03 09:00:00"))
{
    return QStringLiteral("d|%1|1|0000/0000000|254|12|%2|%3|%4|1|%5|%5|\n")
        .arg(status)
        .arg(visit)
        .arg(pid)
        .arg(fields, created)
        .toUtf8();
}

// Row texts of the store: "pid|visit|plate|instance|column 10|column 11".
inline QStringList rows(ExpModData *store)
{
    QStringList out;
    for (const MOD_record *r : *store->getModRecList())
        out.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(r->getPatientID())
                       .arg(r->getVisitNumber())
                       .arg(r->getPlateNumber())
                       .arg(r->getModRefID())
                       .arg(r->getField(10), r->getField(11)));
    return out;
}

// A module's listing over the plate lists of a study, as the List tab wires
// it: the listing reads the module's plates from the server.
struct ModListing
{
    ListDataMap lists;
    ReqModData request { nullptr };
    ModDataMap map;
    ModData *data = nullptr;

    ModListing(Study *study, int module)
        : lists(study, nullptr)
        , map(study, nullptr)
    {
        request.setStudy(study);
        map.setListDataMap(&lists);
        map.setReqModData(&request);
        map.addModData(new ModData(module));
        data = map.getModData(module);
    }
};

} // namespace modtest
