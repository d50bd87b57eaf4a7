/*
 * Builds the File, View, Show, Reason and Help menus of one view and remembers which selection of
 * reasons is shown. That selection is a single number, showMode: below lessBase it is a row of the
 * Show menu, from lessBase a "created less than" day entry, and from moreBase a "created more
 * than" one. Choosing an entry stores the number and then emits ShowRsn, and the view can ask for
 * the mode and its days. The check marks are derived from showMode whenever the Show menu opens.
 * Without a menu bar no menus are built, so the setters test for null bars.
 */
#include "app/RsnMenu.h"

#include "util/ClientModes.h"

#include <QKeySequence>
#include <QMenu>

RsnMenu::RsnMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    // Has no parent, so the destructor must delete it.
    popup = new QMenu;
    popup->setMouseTracking(true);
    if (bar)
        setupMenus();
}

RsnMenu::~RsnMenu()
{
    delete popup;
}

void RsnMenu::setupMenus()
{
    const bool web = isWebClient();
    fileBar = buildMenu(tr(" &File "), EDC_StatusFileMenu_LABEL, EDC_StatusFileMenu_COUNT, statusFileSeparators(web));
    connectStatusFileRows(this, fileBar->rows);
    // These rows need a task set and stay disabled until setTaskAvailable() turns them on.
    for (int row : { EDC_StatusFileSaveTask, EDC_StatusFilePrintTask, EDC_StatusFileEmail })
        setRowEnabled(fileBar->rows, row, false);

    buildViewMenu();

    // daysLessThan() and daysMoreThan() read the number from the front of these texts, so a
    // translation must also begin with the digits followed by a space.
    dayTexts = QStringList { tr("5  days"), tr("10 days"), tr("15 days"), tr("20 days"), tr("25 days"), tr("30 days") };
    dayAgoTexts = QStringList { tr("5  days ago"), tr("10 days ago"), tr("15 days ago"), tr("20 days ago"),
        tr("25 days ago"), tr("30 days ago") };

    showBar = buildMenu(tr(" &Show "), EDC_RsnShowMenu_LABEL, EDC_RsnShowMenu_COUNT,
        { EDC_RsnShowTask, EDC_RsnShowAll, EDC_RsnShowPending });
    QList<QAction *> &show = showBar->rows;
    setRowsCheckable(show, EDC_RsnShowTask, EDC_RsnShowPending);
    // The day-count rows keep their numbers in the list but are no entries
    // of the menu.
    for (int row : { EDC_RsnShowCreatedLess, EDC_RsnShowCreatedMore }) {
        if (QAction *a = show.value(row)) {
            showBar->menu->removeAction(a);
            // Once off the menu, the action is owned by this object. It stays in the row list, so
            // the numbers of the rows after it do not shift.
            a->setParent(this);
            a->setVisible(false);
        }
    }
    // at() must not be called past the end of the list, so the rows are connected only when every
    // expected one was made.
    if (show.count() == EDC_RsnShowMenu_COUNT) {
        connect(show.at(EDC_RsnShowTask), &QAction::triggered, this, &RsnMenu::slotShowSelected);
        connect(show.at(EDC_RsnShowAll), &QAction::triggered, this, &RsnMenu::slotShowAllRsn);
        connect(show.at(EDC_RsnShowApproved), &QAction::triggered, this, &RsnMenu::slotShowApproved);
        connect(show.at(EDC_RsnShowRejected), &QAction::triggered, this, &RsnMenu::slotShowRejected);
        connect(show.at(EDC_RsnShowPending), &QAction::triggered, this, &RsnMenu::slotShowPending);
        connect(show.at(EDC_RsnShowSearch), &QAction::triggered, this, &RsnMenu::slotFindRsn);
    }
    connect(showBar->menu, &QMenu::aboutToShow, this, &RsnMenu::slotAboutToShow);

    rsnBar = buildMenu(tr(" &Reason "), EDC_RsnRsnMenu_LABEL, EDC_RsnRsnMenu_COUNT);
    if (rsnBar->rows.count() == EDC_RsnRsnMenu_COUNT)
        connect(rsnBar->rows.at(EDC_RsnGoToField), &QAction::triggered, this, &RsnMenu::slotRsnGoToField);

    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());

    hideStatusFileRows(fileBar->rows, web);
}

void RsnMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    // The shortcut belongs to this row only while the set is shown; the empty key sequence
    // releases it on hiding, so that a hidden menu does not compete for the same keys.
    if (QAction *row = fileBar ? fileBar->row(EDC_StatusFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
}

void RsnMenu::setEnableSave(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_StatusFileSave, on);
    // Email stays enabled while a task set is available, even when there is nothing to save: with
    // taskAvailable true and on false, Save goes off and Email stays on.
    setRowEnabled(fileBar->rows, EDC_StatusFileEmail, on || taskAvailable);
}

void RsnMenu::setEnablePrint(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_StatusFilePrint, on);
    setRowEnabled(fileBar->rows, EDC_StatusFileEmail, on || taskAvailable);
}

void RsnMenu::setTaskAvailable(bool on)
{
    // Stored before the null test, because the Save and Print setters read it later to decide on
    // the Email row.
    taskAvailable = on;
    if (!fileBar)
        return;
    for (int row : { EDC_StatusFileSaveTask, EDC_StatusFilePrintTask, EDC_StatusFileEmail })
        setRowEnabled(fileBar->rows, row, on);
}

void RsnMenu::setEnableSearch(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_RsnShowSearch, on);
}

void RsnMenu::setShowSelectEnabled(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_RsnShowTask, on);
}

void RsnMenu::setShowSelected(bool on)
{
    // setChecked() does not emit triggered, so marking the row does not start a new selection.
    if (QAction *row = showBar ? showBar->row(EDC_RsnShowTask) : nullptr)
        row->setChecked(on);
}

void RsnMenu::setEnableRsnMenu(bool on)
{
    if (!rsnBar)
        return;
    for (QAction *row : std::as_const(rsnBar->rows))
        row->setEnabled(on);
}

void RsnMenu::setRsnSelectVisible(bool on)
{
    QAction *task = showBar ? showBar->row(EDC_RsnShowTask) : nullptr;
    if (!task)
        return;
    task->setVisible(on);
    // The menu's own action list is needed here, since it includes the separators. The one
    // directly after the task row is switched with it, or the menu would begin with a stray line.
    const QList<QAction *> entries = showBar->menu->actions();
    const int at = entries.indexOf(task);
    if (at >= 0 && at + 1 < entries.count() && entries.at(at + 1)->isSeparator())
        entries.at(at + 1)->setVisible(on);
}

void RsnMenu::chooseMode(EDC_RsnShowMenu row)
{
    // Stored before the signal, so a receiver that calls currentMode() gets the new mode.
    showMode = row;
    emit ShowRsn(row);
}

void RsnMenu::slotShowCreatedLess(QAction *action)
{
    // The position in the list becomes an offset: the third entry stores lessBase + 2. An action
    // not in the list leaves the mode alone, but the signal is still sent.
    const int k = lessActions.indexOf(action);
    if (k >= 0) {
        action->setChecked(true);
        showMode = lessBase + k;
    }
    emit ShowRsn(EDC_RsnShowCreatedLess);
}

void RsnMenu::slotShowCreatedMore(QAction *action)
{
    const int k = moreActions.indexOf(action);
    if (k >= 0) {
        action->setChecked(true);
        showMode = moreBase + k;
    }
    emit ShowRsn(EDC_RsnShowCreatedMore);
}

void RsnMenu::slotAboutToShow()
{
    for (QAction *a : std::as_const(lessActions))
        a->setChecked(false);
    for (QAction *a : std::as_const(moreActions))
        a->setChecked(false);
    if (!showBar)
        return;
    const QList<QAction *> &rows = showBar->rows;
    // Starts at 1, so the first row keeps the check it has. The two day-count rows are skipped
    // because they are not entries of the menu.
    for (int i = 1; i < rows.count(); ++i)
        if (i != EDC_RsnShowCreatedLess && i != EDC_RsnShowCreatedMore)
            rows.at(i)->setChecked(false);
    // Exactly one of the three ranges applies, and taking off its base gives the position in the
    // matching list. value() yields null when there is no such entry, and then nothing is checked.
    if (showMode < lessBase) {
        if (QAction *row = rows.value(showMode))
            row->setChecked(true);
    } else if (showMode < moreBase) {
        if (QAction *a = lessActions.value(showMode - lessBase))
            a->setChecked(true);
    } else if (QAction *a = moreActions.value(showMode - moreBase)) {
        a->setChecked(true);
    }
}

// Sets the mode without emitting ShowRsn. A row outside All to Pending becomes All, and a day
// offset without a text falls back to the first one: with six texts, lessBase + 6 becomes
// lessBase.
void RsnMenu::setShowMode(int mode)
{
    if (mode < lessBase) {
        showMode = mode >= EDC_RsnShowAll && mode <= EDC_RsnShowPending ? mode : int(EDC_RsnShowAll);
        return;
    }
    const int base = mode >= moreBase ? moreBase : lessBase;
    if (mode - base >= dayTexts.count())
        mode = base;
    showMode = mode;
}

int RsnMenu::currentMode() const
{
    // The higher base is tested first, as every mode from moreBase on is above lessBase too. All
    // day entries of a kind are reported as one row.
    if (showMode >= moreBase)
        return EDC_RsnShowCreatedMore;
    if (showMode >= lessBase)
        return EDC_RsnShowCreatedLess;
    return showMode;
}

int RsnMenu::daysLessThan() const
{
    if (showMode < lessBase || showMode >= moreBase)
        return 0;
    // For lessBase + 1 the text is "10 days", the part before the first space is "10", and the
    // result is 10. Zero means that another kind of mode is active.
    const QString text = dayTexts.value(showMode - lessBase);
    return text.left(text.indexOf(QLatin1Char(' '))).toInt();
}

int RsnMenu::daysMoreThan() const
{
    if (showMode < moreBase)
        return 0;
    // Same reading as in daysLessThan(), from the same texts: moreBase + 5 gives "30 days" and so
    // 30.
    const QString text = dayTexts.value(showMode - moreBase);
    return text.left(text.indexOf(QLatin1Char(' '))).toInt();
}
