#pragma once

#include "DemoSession.h"
#include "OstTest.h"
#include "PageFields.h"
#include "VxServerProcess.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QObject>
#include <QTextStream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

// A test function (or data row) that loses its road ends the run at once,
// naming itself, where a dialog nobody answers or a wait that never ends
// would otherwise hold it until the suite's timeout.
class TestWatchdog
{
public:
    explicit TestWatchdog(int seconds)
        : name(QByteArray(QTest::currentTestFunction())
            + (QTest::currentDataTag() ? QByteArray(" [") + QTest::currentDataTag() + ']' : QByteArray()))
        , thread([this, seconds] {
            std::unique_lock<std::mutex> hold(lock);
            if (!done.wait_for(hold, std::chrono::seconds(seconds), [this] { return finished; })) {
                std::fprintf(
                    stderr, "FAIL!  : %s hung for %d s: the watchdog ends the run\n", name.constData(), seconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        })
    { }
    ~TestWatchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }
    TestWatchdog(const TestWatchdog &) = delete;
    TestWatchdog &operator=(const TestWatchdog &) = delete;

private:
    QByteArray name;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

// One signed-in session on the demo study with a fax page list and page
// view wired as the Faxes tab wires them: a page opened in the list is drawn
// in the view, and the list's save requests go to the view.
struct FaxSession : DemoSession
{
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<FaxTree> tree;
    std::unique_ptr<FaxView> view;

    bool open(quint16 port, const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        if (!openStudy(port, user, password))
            return false;
        task = std::make_unique<EdcTask>(study.get());
        makeList();
        return true;
    }

    void makeList()
    {
        view.reset();
        tree.reset();
        tree = std::make_unique<FaxTree>();
        tree->setStudy(study.get());
        tree->setEdcTask(task.get());
        view = std::make_unique<FaxView>();
        view->setStudy(study.get());
        view->faxTree = tree.get();
        view->setSignLevel(1, false);
        tree->setFaxView(view.get());
        FaxView *v = view.get();
        FaxTree *t = tree.get();
        QObject::connect(t, &FaxTree::FaxSelected, v, [v](FaxTreeItem *item, bool readOnly) {
            const int plate = item ? item->text(FaxTreeItem::ColPlate).toInt() : 0;
            v->drawPlate(plate, item, readOnly, true, true);
        });
        QObject::connect(t, &FaxTree::SaveChange, v, [v, t](int mode) {
            if (v->save(mode))
                t->setValueChanged(false);
        });
    }

    ~FaxSession()
    {
        view.reset();
        tree.reset();
        task.reset();
        study.reset();
        db.reset();
    }

    // Retrieves the whole new queue, oldest first, by page.
    bool retrieve()
    {
        tree->deleteAllFax();
        return tree->requestFaxList(QString(), QString(), QString(), true, false, 50);
    }

    FaxTreeItem *row(const QString &name) const
    {
        for (int i = 0; i < tree->faxCount(); ++i)
            if (FaxTree::getFaxName(tree->faxItem(i)) == name)
                return tree->faxItem(i);
        return nullptr;
    }

    // Opens the page in the list (and so in the view).
    FaxTreeItem *openPage(const QString &name)
    {
        FaxTreeItem *item = row(name);
        if (item)
            tree->slotAboutToChange(item);
        return item;
    }
};

// A second client that holds or releases keys from outside.
inline bool otherClientGet(quint16 port, const QByteArray &target, int *status = nullptr)
{
    static std::unique_ptr<ost::VxHttpClient> client;
    static quint16 clientPort = 0;
    if (!client || clientPort != port || !client->isOpen()) {
        client = std::make_unique<ost::VxHttpClient>(port);
        clientPort = port;
        if (!client->open() || !client->signIn(QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
            || client->get("/DEdid?cmd=setstudy&study=254").status != 200)
            return false;
    }
    const ost::VxReply r = client->get(target);
    if (status)
        *status = r.status;
    return true;
}
