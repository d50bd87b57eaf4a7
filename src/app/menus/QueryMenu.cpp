/*
 * Builds the menus of the query list and turns their rows into signals. The plain Show rows pass
 * their row number to the base class through chooseRow, and emitShow converts a row number into
 * ShowQuery; the task and search rows have signals of their own. The Query rows that change a
 * query send the field and record last given to setFieldWidget, so that call has to come before
 * they are used. The two setEnableQueryMenu overloads act on the whole menu or on its separate
 * rows.
 */
#include "app/menus/QueryMenu.h"

#include <QMenu>

QueryMenu::QueryMenu(QMenuBar *bar)
    : ShowListMenu(bar, EDC_QueryShowTask, EDC_QueryShowSearch, EDC_QueryShowAll, EDC_QueryShowClarification,
        EDC_QueryShowOutstanding, EDC_QueryShowCreatedLess, EDC_QueryShowCreatedMore)
{
    // With no bar nothing is built and queryBar stays null, which the three-flag
    // setEnableQueryMenu tests for.
    if (bar)
        setupMenus();
}

void QueryMenu::setupMenus()
{
    buildFileAndViewMenus(this);

    showBar = buildMenu(tr(" &Show "), EDC_QueryShowMenu_LABEL, EDC_QueryShowMenu_COUNT,
        { EDC_QueryShowTask, EDC_QueryShowPending, EDC_QueryShowClarification, EDC_QueryShowCreatedMore },
        { EDC_QueryShowCreatedLess, EDC_QueryShowCreatedMore });
    const QList<QAction *> &show = showBar->rows;
    // Rows 0 to 8 are the ones that can carry a mark. The two day-count rows and the search row, 9
    // to 11, are left out.
    setRowsCheckable(show, EDC_QueryShowTask, EDC_QueryShowClarification);
    // A day count is chosen inside the submenu, so the submenu's own triggered signal is
    // connected; rows 9 and 10 get no connection in the block below.
    if (QMenu *less = showBar->submenu(EDC_QueryShowCreatedLess)) {
        filter.fillLess(less);
        connect(less, &QMenu::triggered, this, &QueryMenu::slotShowCreatedLess);
    }
    if (QMenu *more = showBar->submenu(EDC_QueryShowCreatedMore)) {
        filter.fillMore(more);
        connect(more, &QMenu::triggered, this, &QueryMenu::slotShowCreatedMore);
    }
    if (show.count() == EDC_QueryShowMenu_COUNT) {
        // This row is checkable, so triggered brings its new checked state, and slotShowSelected
        // passes that on. The other Show slots connected here take no argument and ignore it.
        connect(show.at(EDC_QueryShowTask), &QAction::triggered, this, &QueryMenu::slotShowSelected);
        connect(show.at(EDC_QueryShowAll), &QAction::triggered, this, &QueryMenu::slotShowAllQuery);
        connect(show.at(EDC_QueryShowOutstanding), &QAction::triggered, this, &QueryMenu::slotShowOutstanding);
        connect(show.at(EDC_QueryShowResolved), &QAction::triggered, this, &QueryMenu::slotShowResolved);
        connect(show.at(EDC_QueryShowPending), &QAction::triggered, this, &QueryMenu::slotShowPending);
        connect(show.at(EDC_QueryShowOverdue), &QAction::triggered, this, &QueryMenu::slotShowOverdue);
        connect(show.at(EDC_QueryShowMissingPage), &QAction::triggered, this, &QueryMenu::slotShowMissingPage);
        connect(show.at(EDC_QueryShowCorrection), &QAction::triggered, this, &QueryMenu::slotShowCorrection);
        connect(show.at(EDC_QueryShowClarification), &QAction::triggered, this, &QueryMenu::slotShowClarification);
        connect(show.at(EDC_QueryShowSearch), &QAction::triggered, this, &QueryMenu::slotFindQuery);
    }
    queryBar = buildMenu(tr(" &Query "), EDC_QueryQueryMenu_LABEL, EDC_QueryQueryMenu_COUNT);
    const QList<QAction *> &query = queryBar->rows;
    if (query.count() == EDC_QueryQueryMenu_COUNT) {
        connect(query.at(EDC_QueryGoToField), &QAction::triggered, this, &QueryMenu::slotQueryGoToField);
        connect(query.at(EDC_QueryReplyQuery), &QAction::triggered, this, &QueryMenu::slotQueryReplyQuery);
        connect(query.at(EDC_QueryEditQuery), &QAction::triggered, this, &QueryMenu::slotQueryEditQuery);
        connect(query.at(EDC_QueryResolveQuery), &QAction::triggered, this, &QueryMenu::slotQueryResolveQuery);
        connect(query.at(EDC_QueryDeleteQuery), &QAction::triggered, this, &QueryMenu::slotQueryDeleteQuery);
    }
    // The list changes queries through the Data view's dialogs; these rows
    // stay out of sight and only follow the selected query's rights.
    for (int row = EDC_QueryReplyQuery; row <= EDC_QueryDeleteQuery; ++row)
        setRowVisible(query, row, false);

    finishMenus();
}

void QueryMenu::setEnableQueryMenu(bool on)
{
    setBarEnabled(queryBar, on);
}

// The arguments do not follow the row order: reply comes first but belongs to row 1, and gotoField
// to row 0. If the row count differs, no row is changed.
void QueryMenu::setEnableQueryMenu(bool reply, bool gotoField, bool others)
{
    if (!queryBar || queryBar->rows.count() != EDC_QueryQueryMenu_COUNT)
        return;
    const QList<QAction *> &rows = queryBar->rows;
    enableRow(rows.at(EDC_QueryGoToField), gotoField);
    enableRow(rows.at(EDC_QueryReplyQuery), reply);
    // Edit, Resolve and Delete share one flag, so they are enabled or disabled together.
    for (int row : { EDC_QueryEditQuery, EDC_QueryResolveQuery, EDC_QueryDeleteQuery })
        enableRow(rows.at(row), others);
}

void QueryMenu::setQuerySelectVisible(bool on)
{
    setSelectRowVisible(on);
}

// Only stores the pair; no row is enabled or disabled here. The record is held in a QPointer, so
// it reads as null once the Record is destroyed, and the query signals then carry a null record.
void QueryMenu::setFieldWidget(FieldWidget *widget, Record *r)
{
    fieldWidget = widget;
    record = r;
}
