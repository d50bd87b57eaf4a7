#pragma once

#include "DemoSession.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "dataview/RecordTree.h"
#include "tasks/EdcTask.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

// Adds the lines to the demo study's seed records of the server's data
// folder and restarts the server, so that its store is seeded anew from
// them. For initTestCase, before any session signs in.
inline bool addSeedRecords(ost::VxServerProcess &server, const QByteArray &lines, QString *why)
{
    QFile records(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
    if (!records.open(QIODevice::Append) || records.write(lines) != lines.size()) {
        *why = QStringLiteral("cannot change the server's seed");
        return false;
    }
    records.close();
    QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
    return server.restart(why);
}

// Starts the test class's server, changes its seed by `seedStep` (a
// bool(QString *why) member that restarts it) and trusts its certificate;
// the test is skipped where the server cannot start. For initTestCase.
#define OST_START_SEEDED_SERVER(server, seedStep)                                                                      \
    do {                                                                                                               \
        QString ostSeedWhy;                                                                                            \
        if (!(server).start(&ostSeedWhy))                                                                              \
            QSKIP(qPrintable(ostSeedWhy));                                                                             \
        if (!seedStep(&ostSeedWhy))                                                                                    \
            QFAIL(qPrintable(ostSeedWhy));                                                                             \
        QVERIFY(trustTestServer());                                                                                    \
    } while (false)

// One signed-in session on the demo study with its task set and a record
// tree bound to them.
struct TreeSession : DemoSession
{
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<RecordTree> tree;

    bool open(quint16 port, const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        if (!openStudy(port, user, password))
            return false;
        task = std::make_unique<EdcTask>(study.get());
        tree = std::make_unique<RecordTree>();
        tree->setStudy(study.get(), task.get(), QString());
        return true;
    }

    ~TreeSession()
    {
        tree.reset();
        task.reset();
        study.reset();
        db.reset();
    }

    RecordTreeItem *site(int number) { return tree->findSite(number); }

    // Opens the site (and the patient) as a click on the expander would.
    RecordTreeItem *openSite(int number)
    {
        RecordTreeItem *s = tree->findSite(number);
        tree->slotAboutToExpand(s);
        return s && tree->isItemExpanded(s) ? s : nullptr;
    }
    RecordTreeItem *openPatient(int siteNumber, qint64 id)
    {
        RecordTreeItem *s = openSite(siteNumber);
        if (!s)
            return nullptr;
        RecordTreeItem *p = tree->findPatient(s, id);
        tree->slotAboutToExpand(p);
        return p && tree->isItemExpanded(p) ? p : nullptr;
    }
    RecordTreeItem *page(RecordTreeItem *patient, int visit, int plate)
    {
        for (int i = 0; patient && i < patient->childCount(); ++i) {
            auto *v = static_cast<RecordTreeItem *>(patient->child(i));
            if (RecordTree::numberKey(v) == visit)
                return tree->findPlate(v, plate);
        }
        return nullptr;
    }
};
