#pragma once

#include "DemoSession.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "dataview/RecordTree.h"
#include "tasks/EdcTask.h"

#include <QFileInfo>
#include <QTest>

#include <memory>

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
