#pragma once

// Small helpers of the view menu tests: a menu set on its own offscreen bar,
// the visible entries of a menu, and a study whose permission reply the test
// gives.

#include "MenuFixture.h"
#include "app/menus/ViewMenuSet.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "util/ClientModes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>

#include <memory>

namespace menukit {

// A set made on a bar of its own; the bar deletes the set.
template <typename Set> struct OnBar
{
    std::unique_ptr<QMenuBar> bar = std::make_unique<QMenuBar>();
    Set *set = new Set(bar.get());
    Set *operator->() const { return set; }
};

// The visible entries of a menu from the top, "-" for a separator and the
// title for a submenu.
inline QStringList entries(const QMenu *menu)
{
    return menufixture::shownRows(menu);
}

// The titles of the menus a set shows on its bar, in bar order.
inline QStringList barTitles(const QMenuBar *bar)
{
    QStringList out;
    for (const QAction *a : bar->actions())
        if (a->isVisible() && a->menu())
            out << a->text();
    return out;
}

inline bool enabled(const ViewMenuSet::BarMenu *menu, int row)
{
    const QAction *a = menu ? menu->row(row) : nullptr;
    return a && a->isEnabled();
}

// A hidden action always answers disabled; this is the state it takes when
// it is shown.
inline bool enabledWhenShown(const ViewMenuSet::BarMenu *menu, int row)
{
    QAction *a = menu ? menu->row(row) : nullptr;
    if (!a)
        return false;
    const bool wasVisible = a->isVisible();
    a->setVisible(true);
    const bool on = a->isEnabled();
    a->setVisible(wasVisible);
    return on;
}

inline bool visible(const ViewMenuSet::BarMenu *menu, int row)
{
    const QAction *a = menu ? menu->row(row) : nullptr;
    return a && a->isVisible();
}

// A study of user "jo" on a connection that is never opened.
struct PermStudy
{
    PermStudy() { db.userName = QStringLiteral("jo"); }
    DB db;
    Study study { &db };
    Study *operator->() { return &study; }
    Study *get() { return &study; }
};

// Its rights come from one permission record with the given tab numbers and
// tool numbers; mode "RW" makes it writable.
inline std::unique_ptr<PermStudy> studyWith(
    const QString &tabs, const QString &tools = QString(), const QString &mode = QStringLiteral("RW"))
{
    auto study = std::make_unique<PermStudy>();
    (*study)->setNumberName(254, QStringLiteral("Menus"));
    QString body = QStringLiteral("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>") + mode
        + QStringLiteral("</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID><NAME>Role</NAME>"
                         "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
                         "<DATA>1,2</DATA><GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS>"
                         "<WRITELEVELS>1-7</WRITELEVELS><OSTTABS>")
        + tabs + QStringLiteral("</OSTTABS>");
    if (!tools.isEmpty())
        body += QStringLiteral("<TOOLS>") + tools + QStringLiteral("</TOOLS>");
    body += QStringLiteral("</PERMREC></VESSARO>");
    QString error;
    (*study)->getUserPerm()->loadXml(body.toUtf8(), false, error, nullptr);
    return study;
}

// Leaves the process in the desktop client mode when a test ends.
struct WebClientMode
{
    explicit WebClientMode(bool on) { setWebClient(on); }
    ~WebClientMode() { setWebClient(false); }
};

} // namespace menukit
