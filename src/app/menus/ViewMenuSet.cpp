/*
 * Builds a view's top-level menus from label tables and keeps their rows' visibility, checks,
 * shortcuts and enabled states. A triggered View row passes through slotViewMenu, which marks it
 * and emits GotoEdcTab with the view index, while Help rows go straight to forwarding slots.
 * Enabled states go through enableRow and enableMenu into lists shared by all sets: while an
 * EnableHold lives they are only recorded, and the end of the outermost hold applies them. The
 * View and Help setters have no effect until buildViewMenu and buildHelpMenu have run.
 */
#include "app/menus/ViewMenuSet.h"

#include "app/menus/MenuLabels.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "util/ClientModes.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <utility>

namespace {

// View index of each View row, in the row order of the label table.
constexpr int viewOfRow[EDC_ViewMenu_COUNT] = { 8, 0, 1, 6, 2, 3, 4, 7, 5, 8, 9, 10 };

bool contains(std::initializer_list<int> list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

QString translated(const char *label)
{
    return QCoreApplication::translate("QCoreApplication", label);
}

// The holds that stand, and the rows and whole menus set while they stand
// with the last state each was given (`pending`). One deleted meanwhile is
// forgotten. An entry stays, not pending, once its hold has given it its
// state: the next hold finds the row's guard made, in place of making it
// again for every row of the page menus at every page opened.
int holdsStanding = 0;
template <typename T>
struct Noted
{
    // Turns null when the action or menu is destroyed, so an entry left in the list cannot reach a
    // deleted object.
    QPointer<T> target;
    bool on = false;
    bool pending = false;
};
QList<Noted<QAction>> notedRows;
QList<Noted<QMenu>> notedMenus;

// Sets a row or a menu at once, or notes its state while a hold stands.
template <typename T>
void enableOrNote(QList<Noted<T>> &noted, T *target, bool on)
{
    if (!target)
        return;
    if (holdsStanding == 0) {
        target->setEnabled(on);
        return;
    }
    // One entry per target: a row set to false, true and false again under one hold leaves a
    // single entry with on = false, and so gets one setEnabled(false).
    for (Noted<T> &n : noted) {
        if (n.target == target) {
            n.on = on;
            n.pending = true;
            return;
        }
    }
    noted.append({ target, on, true });
}

// Gives each noted row or menu its last state, once. A row enabled here may
// start a hold of its own that notes more rows: read by place, as the list
// may grow meanwhile.
bool applyingNoted = false;
template <typename T>
void applyNoted(QList<Noted<T>> &noted)
{
    // std::exchange returns the old flag, so of nested passes only the first is outermost. Only
    // that one may remove dead entries: a nested pass shifting the list would make the outer
    // loop's index skip entries.
    const bool outermost = !std::exchange(applyingNoted, true);
    if (outermost)
        noted.removeIf([](const Noted<T> &n) { return !n.target; });
    for (qsizetype i = 0; i < noted.size(); ++i) {
        if (!noted[i].pending)
            continue;
        // Cleared before setEnabled, because that call can run slots that start and end another
        // hold. The nested pass would otherwise apply this entry again, and a state noted
        // meanwhile would be lost if the flag were cleared afterwards.
        noted[i].pending = false;
        if (T *target = noted[i].target.data())
            target->setEnabled(noted[i].on);
    }
    if (outermost)
        applyingNoted = false;
}

} // namespace

ViewMenuSet::EnableHold::EnableHold()
{
    ++holdsStanding;
}

ViewMenuSet::EnableHold::~EnableHold()
{
    // Two nested holds count 2, 1, 0, and the lists are applied at 0. From then on enableRow works
    // directly again, also for slots that run during the pass.
    if (--holdsStanding > 0)
        return;
    applyNoted(notedRows);
    applyNoted(notedMenus);
}

void ViewMenuSet::enableRow(QAction *row, bool on)
{
    enableOrNote(notedRows, row, on);
}

void ViewMenuSet::enableMenu(QMenu *menu, bool on)
{
    enableOrNote(notedMenus, menu, on);
}

bool ViewMenuSet::rowEnabled(const QAction *row)
{
    if (!row)
        return false;
    // A pending note wins over the action itself, which still carries its older state while the
    // hold stands.
    for (const Noted<QAction> &n : std::as_const(notedRows)) {
        if (n.pending && n.target == row) {
            // As QAction has it: a row of a disabled group is disabled.
            const QActionGroup *group = row->actionGroup();
            return n.on && (!group || group->isEnabled());
        }
    }
    return row->isEnabled();
}

ViewMenuSet::ViewMenuSet(QMenuBar *menuBar)
    : QObject(menuBar)
    , bar(menuBar)
{ }

ViewMenuSet::~ViewMenuSet()
{
    // The menus have no parent: the bar only shows them.
    for (BarMenu *m : std::as_const(menus)) {
        // A menu that came through addOwnMenu belongs to whoever made it, so only its record is
        // freed here.
        if (m->owned) {
            // The submenus go first. QMenu::addMenu made them children of the menu, so deleting
            // the menu before them would leave these pointers dangling for a second delete.
            qDeleteAll(m->submenus);
            delete m->menu;
        }
        delete m;
    }
}

void ViewMenuSet::setStudy(Study *study)
{
    currentStudy = study;
}

Study *ViewMenuSet::study() const
{
    // Kept in a QPointer, so this turns null by itself when the study is deleted elsewhere.
    return currentStudy;
}

bool ViewMenuSet::isWritableStudy() const
{
    Study *s = currentStudy;
    if (!s || s->studyReadOnly)
        return false;
    const EdcUserPerm *perm = s->getUserPerm();
    // A study without a permission object counts as writable; only an existing one can make it
    // read-only.
    return !perm || !perm->isDBReadOnly();
}

void ViewMenuSet::dropStudy()
{
    currentStudy = nullptr;
}

int ViewMenuSet::viewIndexOfRow(int row)
{
    return row >= 0 && row < EDC_ViewMenu_COUNT ? viewOfRow[row] : -1;
}

int ViewMenuSet::rowOfViewIndex(int viewIndex)
{
    // View 8 stands twice in the table, at rows 0 and 9, so it is settled here as the Status row.
    // View 11 is not in the table at all; callers use it to name the Dashboard row.
    switch (viewIndex) {
    case 11:
        return EDC_ViewDashboard;
    case 8:
        return EDC_ViewStatus;
    default:
        break;
    }
    // Row 0 can be left out, as its view 8 is answered above. View 6 is found at row 3; view 12
    // matches nothing and gives -1.
    for (int row = 1; row < EDC_ViewMenu_COUNT; ++row)
        if (viewOfRow[row] == viewIndex)
            return row;
    return -1;
}

ViewMenuSet::BarMenu *ViewMenuSet::buildMenu(const QString &title, const char *const *labels, int count,
    std::initializer_list<int> separatorsAfter, std::initializer_list<int> submenuRows)
{
    auto *m = new BarMenu;
    m->menu = new QMenu(title);
    m->menu->setMouseTracking(true);
    if (bar)
        m->barAction = bar->addMenu(m->menu);
    else
        m->barAction = m->menu->menuAction();
    for (int i = 0; i < count; ++i) {
        if (contains(submenuRows, i)) {
            // The row list keeps its numbering: a placeholder stands at the
            // row, the submenu itself goes into the menu.
            m->rows.append(new QAction(translated(labels[i]), this));
            QMenu *sub = m->menu->addMenu(translated(labels[i]));
            sub->setMouseTracking(true);
            m->submenus.insert(i, sub);
        } else {
            QAction *row = m->menu->addAction(translated(labels[i]));
            // Compared with the untranslated table label, so the rows are recognised whatever the
            // UI language.
            const QLatin1String label(labels[i]);
            if (label == QLatin1String("P&references...") || label == QLatin1String("E&xit")
                || label == QLatin1String("&About Ostrella"))
                row->setMenuRole(QAction::NoRole);
            m->rows.append(row);
        }
        if (contains(separatorsAfter, i))
            m->menu->addSeparator();
    }
    menus.append(m);
    return m;
}

QList<QAction *> ViewMenuSet::addRows(
    QMenu *menu, const char *const *labels, int count, std::initializer_list<int> separatorsAfter)
{
    QList<QAction *> rows;
    // BarMenu::submenu() gives null for a row without a submenu; the caller then gets an empty
    // list.
    if (!menu)
        return rows;
    for (int i = 0; i < count; ++i) {
        rows.append(menu->addAction(translated(labels[i])));
        if (contains(separatorsAfter, i))
            menu->addSeparator();
    }
    return rows;
}

ViewMenuSet::BarMenu *ViewMenuSet::addOwnMenu(QMenu *menu)
{
    auto *m = new BarMenu;
    m->menu = menu;
    m->owned = false;
    m->barAction = bar ? bar->addMenu(menu) : menu->menuAction();
    menus.append(m);
    return m;
}

void ViewMenuSet::dropOwnMenu(BarMenu *menu)
{
    // Records made by buildMenu are refused. removeOne unlinks the record before it is deleted, so
    // neither setMenuVisible nor the destructor meets it again.
    if (!menu || menu->owned || !menus.removeOne(menu))
        return;
    if (bar)
        bar->removeAction(menu->barAction);
    // Frees the record only, not the QMenu. The caller's BarMenu pointer is dead from here on.
    delete menu;
}

// metaObject() is virtual, so a StudyMenu looks its titles up under "StudyMenu". Called from the
// ViewMenuSet constructor it would still give the base class name, which is why menus are built
// from the derived class.
QString ViewMenuSet::ownTitle(const char *title) const
{
    // Titles are translated in the context of the set's own class.
    return QCoreApplication::translate(metaObject()->className(), title);
}

void ViewMenuSet::buildViewMenu()
{
    viewBar = buildMenu(ownTitle(" &View "), EDC_ViewMenu_LABEL, EDC_ViewMenu_COUNT);
    setRowsCheckable(viewBar->rows, 0, EDC_ViewMenu_COUNT - 1);
    connect(viewBar->menu, &QMenu::triggered, this, &ViewMenuSet::slotViewMenu);
}

void ViewMenuSet::buildHelpMenu(bool studyHelp, bool pageHelp)
{
    helpBar = buildMenu(ownTitle(" &Help "), EDC_HelpMenu_LABEL, EDC_HelpMenu_COUNT, { EDC_HelpRole, EDC_HelpField });
    const QList<QAction *> &rows = helpBar->rows;
    connect(rows.at(EDC_HelpTopics), &QAction::triggered, this, &ViewMenuSet::slotHelpContent);
    connect(rows.at(EDC_HelpColor), &QAction::triggered, this, &ViewMenuSet::slotHelpColor);
    connect(rows.at(EDC_HelpTask), &QAction::triggered, this, &ViewMenuSet::slotHelpTask);
    connect(rows.at(EDC_HelpRole), &QAction::triggered, this, &ViewMenuSet::slotHelpRole);
    if (studyHelp)
        connect(rows.at(EDC_HelpStudy), &QAction::triggered, this, &ViewMenuSet::slotHelpStudy);
    if (pageHelp) {
        connect(rows.at(EDC_HelpPage), &QAction::triggered, this, &ViewMenuSet::slotHelpPlate);
        connect(rows.at(EDC_HelpField), &QAction::triggered, this, &ViewMenuSet::slotHelpField);
    }
    connect(rows.at(EDC_HelpAbout), &QAction::triggered, this, &ViewMenuSet::slotHelpAbout);
    enableRow(rows.at(EDC_HelpTask), false);
}

void ViewMenuSet::setMenuVisible(bool visible)
{
    menuShown = visible;
    for (const BarMenu *m : std::as_const(menus))
        showBarMenu(m, visible);
    setViewShortcuts(visible);
}

void ViewMenuSet::setViewShortcuts(bool on)
{
    if (!viewBar)
        return;
    for (int i = 0; i < viewBar->rows.count() && i < EDC_ViewMenu_COUNT; ++i) {
        // An empty table entry leaves the row without a key, and an empty QKeySequence takes an
        // earlier one away. The key text is translated too, so a language may use other keys.
        const char *key = EDC_ViewMenu_KEY[i];
        viewBar->rows.at(i)->setShortcut(on && *key ? QKeySequence(translated(key)) : QKeySequence());
    }
}

void ViewMenuSet::setViewVisible(int viewIndex, bool visible)
{
    if (viewIndex < 0 || viewIndex > 11 || !viewBar)
        return;
    setRowVisible(viewBar->rows, rowOfViewIndex(viewIndex), visible);
}

bool ViewMenuSet::isViewVisible(int viewIndex) const
{
    if (viewIndex < 0 || viewIndex > 11 || !viewBar)
        return false;
    QAction *row = viewBar->rows.value(rowOfViewIndex(viewIndex));
    return row && row->isVisible();
}

void ViewMenuSet::setCurrentView(int viewIndex)
{
    if (!viewBar)
        return;
    // View 6 checks row 3, for example. View 8 resolves to the Status row, so this call does not
    // check Dashboard; slotViewMenu does.
    int row = viewIndex >= 1 && viewIndex <= 10 ? rowOfViewIndex(viewIndex) : int(EDC_ViewInfo);
    for (int i = 0; i < viewBar->rows.count(); ++i)
        viewBar->rows.at(i)->setChecked(i == row);
}

void ViewMenuSet::slotViewMenu(QAction *action)
{
    if (!action)
        return;
    const QList<QAction *> rows = viewBar ? viewBar->rows : QList<QAction *>();
    int row = rows.indexOf(action);
    if (row < 0)
        row = EDC_ViewDashboard;
    // A hidden row is a view the user has no right to: nothing may open it.
    if (QAction *chosen = rows.value(row); chosen && !chosen->isVisible())
        return;
    // Qt toggles a checkable action before it emits triggered, so choosing the current row again
    // has just unchecked it. The loop checks it again and clears the others.
    for (QAction *r : rows)
        r->setChecked(r == action);
    // Must be set before the signal: Dashboard and Status both emit view 8, so the number alone
    // does not tell a receiver which row was chosen.
    setShowDashView(row == EDC_ViewDashboard);
    emit GotoEdcTab(viewIndexOfRow(row));
}

void ViewMenuSet::setEnableTaskInstruction(bool on)
{
    if (helpBar)
        setRowEnabled(helpBar->rows, EDC_HelpTask, on);
}

void ViewMenuSet::setEnableStudyHelp(bool on)
{
    if (helpBar)
        setRowEnabled(helpBar->rows, EDC_HelpStudy, on);
}

void ViewMenuSet::setEnablePlateHelp(bool on)
{
    if (helpBar)
        setRowEnabled(helpBar->rows, EDC_HelpPage, on);
}

void ViewMenuSet::setEnableFieldHelp(bool on)
{
    if (helpBar)
        setRowEnabled(helpBar->rows, EDC_HelpField, on);
}

void ViewMenuSet::showBarMenu(const BarMenu *menu, bool visible)
{
    if (menu && menu->barAction)
        menu->barAction->setVisible(visible);
}

void ViewMenuSet::setRowsCheckable(const QList<QAction *> &rows, int from, int to)
{
    for (int i = std::max(0, from); i <= to && i < rows.count(); ++i)
        rows.at(i)->setCheckable(true);
}

void ViewMenuSet::setRowEnabled(const QList<QAction *> &rows, int row, bool on)
{
    // value() gives null for a row outside the list, and enableRow ignores null.
    enableRow(rows.value(row), on);
}

void ViewMenuSet::setBarEnabled(const BarMenu *bar, bool on)
{
    if (!bar)
        return;
    // At a submenu row this reaches only the placeholder; the submenu itself is switched through
    // enableMenu.
    for (QAction *row : std::as_const(bar->rows))
        enableRow(row, on);
}

void ViewMenuSet::setRowVisible(const QList<QAction *> &rows, int row, bool on)
{
    if (QAction *a = rows.value(row))
        a->setVisible(on);
}

void ViewMenuSet::setRowAndSeparatorVisible(const BarMenu *menu, int row, bool on)
{
    QAction *a = menu ? menu->row(row) : nullptr;
    if (!a)
        return;
    a->setVisible(on);
    // The separator is not in the row list, so it is looked up as the next entry of the menu
    // itself. A placeholder is not in the menu: indexOf gives -1 and no separator is touched.
    const QList<QAction *> entries = menu->menu->actions();
    const int at = entries.indexOf(a);
    if (at >= 0 && at + 1 < entries.count() && entries.at(at + 1)->isSeparator())
        entries.at(at + 1)->setVisible(on);
}

void ViewMenuSet::setRows(const QList<QAction *> &rows, std::initializer_list<int> which, bool on, bool visible)
{
    for (int i : which) {
        // Visibility changes at once even under a hold; only the enabled state is deferred.
        if (QAction *a = rows.value(i))
            visible ? a->setVisible(on) : enableRow(a, on);
    }
}
