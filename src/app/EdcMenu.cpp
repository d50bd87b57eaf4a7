/*
 * Builds eleven View menus on one menu bar, one per view 0 to 10, and shows one of them at a time.
 * Each menu has twelve checkable rows whose position is the view index, so labels, rights and
 * navigation all depend on the same order. A triggered row sets the dashboard flag and then emits
 * the view to go to. Rows and menus both start hidden and are shown by separate calls.
 */
#include "app/EdcMenu.h"

#include "util/ClientModes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

QStringList ViewMenuSet::viewLabels()
{
    return { tr("Info"), tr("Patients"), tr("Data"), tr("Queries"), tr("Reasons"), tr("History"), tr("Faxes"),
        tr("Reports"), tr("&Status"), tr("List"), tr("Batch Edits"), tr("Dashboard") };
}

ViewMenuSet::ViewMenuSet(int view, QMenuBar *bar, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_viewMenu(new QMenu(tr(" &View "), bar))
{
    const QStringList labels = viewLabels();
    for (int i = 0; i < labels.count(); ++i) {
        QAction *row = m_viewMenu->addAction(labels.at(i));
        row->setCheckable(true);
        // No view is granted before the study's permissions are applied.
        row->setVisible(false);
        // The flag is set before the signal, so a receiver of GotoEdcTab already finds the right
        // Status mode. Row 11 sets it and emits 8; row 8 clears it and also emits 8.
        connect(row, &QAction::triggered, this, [this, i] {
            // The dashboard is the Status view showing its dashboard.
            setShowDashView(i == 11);
            emit GotoEdcTab(i == 11 ? 8 : i);
        });
        m_rows.append(row);
    }
    m_viewMenu->menuAction()->setVisible(false);
    if (bar)
        bar->addMenu(m_viewMenu);
}

QAction *ViewMenuSet::viewRow(int view) const
{
    // value() gives null for an index outside the list, which the callers test for.
    return m_rows.value(view);
}

void ViewMenuSet::setViewVisible(int view, bool visible)
{
    if (QAction *row = viewRow(view))
        row->setVisible(visible);
}

bool ViewMenuSet::isViewVisible(int view) const
{
    QAction *row = viewRow(view);
    return row && row->isVisible();
}

void ViewMenuSet::setCurrentView(int view)
{
    m_current = view;
    for (int i = 0; i < m_rows.count(); ++i)
        m_rows.at(i)->setChecked(i == view);
}

void ViewMenuSet::setMenuVisible(bool visible)
{
    m_shown = visible;
    m_viewMenu->menuAction()->setVisible(visible);
}

EdcMenu::EdcMenu(QMenuBar *bar, QObject *parent)
    : QObject(parent)
{
    // Stops at 10 because the dashboard, row 11, is displayed by view 8 and has no set of its own.
    for (int view = 0; view <= 10; ++view)
        m_sets.append(new ViewMenuSet(view, bar, this));
}

void EdcMenu::setMenuVisible(int view)
{
    // A number that matches no set, such as -1 or 11, hides them all and is still remembered as
    // the visible one.
    for (ViewMenuSet *set : m_sets)
        set->setMenuVisible(set->view() == view);
    m_visible = view;
}
