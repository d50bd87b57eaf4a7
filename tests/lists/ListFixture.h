#pragma once

// The demo study opened from vxserver for the list tests, a task set to
// ask, and prompts that record what the lists show.

#include "../net/NetTestHelpers.h"

#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/ListPrompts.h"
#include "lists/ListTaskSet.h"
#include "model/Study.h"

#include <QSet>
#include <QTextStream>

#include <memory>

namespace listtest {

// A task set of fixed keys.
class FakeTask : public ListTaskSet
{
public:
    bool isTaskRecord(long long patient, int visit, int plate) const override
    {
        return mode != 0 && keys.contains(QStringLiteral("%1|%2|%3").arg(patient).arg(visit).arg(plate));
    }
    int getSelectMode() const override { return mode; }

    int mode = 1;
    QSet<QString> keys;
};

// The labels the progress showed, and when it pretends Cancel was pressed.
struct Prompts
{
    QStringList labels;
    QStringList errors;
    int cancelAfter = -1;

    void install()
    {
        ListPrompts::setProgressFactory([this](const QString &, const QString &, const QString &) {
            struct P : ListProgress
            {
                Prompts *o;
                int v = 0;
                explicit P(Prompts *p)
                    : o(p)
                { }
                void setLabelText(const QString &t) override { o->labels.append(t); }
                int value() const override { return v; }
                void setValue(int x) override { v = x; }
                bool wasCanceled() const override { return o->cancelAfter >= 0 && o->labels.size() >= o->cancelAfter; }
            };
            return new P(this);
        });
        ListPrompts::setErrorDialog([this](const QString &, const QString &text) { errors.append(text); });
    }
    ~Prompts()
    {
        ListPrompts::setProgressFactory(nullptr);
        ListPrompts::setErrorDialog(nullptr);
    }
};

// One signed-in user with the demo study loaded.
struct Session
{
    DB db;
    Collector sink;
    std::unique_ptr<Study> study;

    bool open(const ost::VxServerProcess &server, const QString &user, const QString &password)
    {
        if (!nettest::signIn(db, sink, server, user, password, false))
            return false;
        db.userName = user;
        db.signedIn = true;
        study = std::make_unique<Study>(&db);
        study->setNumberName(254, QStringLiteral("Demo"));
        return study->Load();
    }
};

// Trusts the server and opens the demo study for the monitor and, when
// given, the site user.
inline bool openDemo(const ost::VxServerProcess &server, Session &monitor, Session *site = nullptr)
{
    return nettest::trustServer() && monitor.open(server, nettest::monitor, nettest::monitorPassword)
        && (!site || site->open(server, nettest::siteUser, nettest::siteUserPassword));
}

// What a list test class works on: the stand-in, the demo study opened on
// it for the monitor and the site user, and a task set of fixed keys. A
// class takes it as a base beside QObject and opens it with
// OST_OPEN_LIST_DEMO in its initTestCase.
struct DemoLists
{
    ost::VxServerProcess server;
    Session monitor;
    Session site;
    FakeTask task;
};

// The stand-in of the class started and the demo opened on it; the class
// is skipped where the server cannot start. For initTestCase.
#define OST_OPEN_LIST_DEMO()                                                                                           \
    do {                                                                                                               \
        QString ostStartWhy;                                                                                           \
        if (!server.start(&ostStartWhy))                                                                               \
            QSKIP(qPrintable(ostStartWhy));                                                                            \
        QVERIFY(openDemo(server, monitor, &site));                                                                     \
    } while (false)

inline void feed(ListData *list, void (ListData::*build)(QTextStream &), const QByteArray &body)
{
    QByteArray copy = body;
    QTextStream in(&copy, QIODevice::ReadOnly);
    in.setEncoding(QStringConverter::Utf8);
    (list->*build)(in);
}

// A new list of the plate in the map, filled from a reply body when given.
inline ListData *addList(ListDataMap &map, int plate, void (ListData::*build)(QTextStream &) = nullptr,
    const QByteArray &body = QByteArray())
{
    auto *l = new ListData(plate);
    map.addListData(l);
    if (build)
        feed(l, build, body);
    return l;
}

// The raw keys of a list's rows, "pid|visit|plate|field|order".
inline QStringList keys(const ListData *list)
{
    QStringList out;
    unsigned long long p = 0;
    unsigned v = 0;
    unsigned pl = 0;
    int f = 0;
    int o = 0;
    for (int i = 0; list->getKey(i, p, v, pl, f, o); ++i)
        out.append(QStringLiteral("%1|%2|%3|%4|%5").arg(p).arg(v).arg(pl).arg(f).arg(o));
    return out;
}

inline QStringList column(const ListData *list, int position)
{
    QStringList out;
    for (int r = 0; r < list->numRows(); ++r)
        out.append(list->cell(r, position));
    return out;
}

} // namespace listtest
