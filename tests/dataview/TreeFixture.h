#pragma once

#include "TestSupport.h"
#include "VxServerProcess.h"

#include "dataview/RecordTree.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "tasks/EdcTask.h"

#include <QFileInfo>
#include <QTest>

#include <memory>

// A receiver for the sign-in replies of a test session.
class SignInSink : public QObject
{
public:
    QList<int> statuses;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        statuses.append(static_cast<DBEvent *>(e)->status);
        return true;
    }
};

// One signed-in session on the demo study with its task set and a record
// tree bound to them.
struct TreeSession
{
    SignInSink sink;
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<RecordTree> tree;

    bool open(quint16 port, const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        db = std::make_unique<DB>();
        db->setServer(&sink, QStringLiteral("localhost:%1").arg(port));
        db->login(&sink, user, password, QStringLiteral("Ostrella"), 0, QStringLiteral("2016.0.1"));
        if (!QTest::qWaitFor([&] { return sink.statuses.size() >= 2; }, 20000))
            return false;
        if (sink.statuses.at(0) != 200 || sink.statuses.at(1) != 200)
            return false;
        db->connected = true;
        db->signedIn = true;
        db->userName = user;
        study = std::make_unique<Study>(db.get());
        study->setNumberName(254, QStringLiteral("Demo"));
        if (!study->Load())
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

inline bool trustTestServer()
{
    return DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0;
}
