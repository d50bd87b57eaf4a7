// The Queries view's show modes, message line, query actions, going to a
// query's field and its part in switching views.

#include "qc/gui/QueryForm.h"

#include "app/core/AppInfo.h"
#include "app/menus/QueryMenu.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/gui/QcDataPage.h"
#include "qc/gui/QcListCommon.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "widgets/VXtreeWidget.h"

#include "qc/gui/FindQuery.h"

#include <QApplication>
#include <QCursor>
#include <QLocale>
#include <QMenu>

namespace {

// The pointers refer to untranslated literals that are translated on use, so the static table does
// not fix a language when the program starts.
struct ModeTexts
{
    const char *noun;
    const char *selected;
    const char *title;
};

// The message line's noun phrase, its show-selected form and the print
// title of each show mode 1 to 10.
const ModeTexts modeTexts[] = {
    { QT_TRANSLATE_NOOP("QueryForm", "queries"), QT_TRANSLATE_NOOP("QueryForm", "selected queries"),
        QT_TRANSLATE_NOOP("QueryForm", "All queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "outstanding queries"),
        QT_TRANSLATE_NOOP("QueryForm", "selected outstanding queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Outstanding queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "resolved queries"), QT_TRANSLATE_NOOP("QueryForm", "selected resolved queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Resolved queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "pending queries"), QT_TRANSLATE_NOOP("QueryForm", "selected pending queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Pending queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "overdue visit queries"),
        QT_TRANSLATE_NOOP("QueryForm", "selected overdue visit queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Overdue visit queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "missing page queries"),
        QT_TRANSLATE_NOOP("QueryForm", "selected missing page queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Missing page queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "outstanding data field correction queries"),
        QT_TRANSLATE_NOOP("QueryForm", "selected outstanding data field correction queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Outstanding data field correction queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "outstanding information clarification queries"),
        QT_TRANSLATE_NOOP("QueryForm", "selected outstanding information clarification queries"),
        QT_TRANSLATE_NOOP("QueryForm", "Outstanding information clarification queries") },
    { QT_TRANSLATE_NOOP("QueryForm", "outstanding queries modified in past %1 days"),
        QT_TRANSLATE_NOOP("QueryForm", "selected outstanding queries modified in past %1 days"),
        QT_TRANSLATE_NOOP("QueryForm", "Outstanding queries modified in past %1 days") },
    { QT_TRANSLATE_NOOP("QueryForm", "outstanding queries modified more than %1 days ago"),
        QT_TRANSLATE_NOOP("QueryForm", "selected outstanding queries modified more than %1 days ago"),
        QT_TRANSLATE_NOOP("QueryForm", "Outstanding queries modified more than %1 days ago") },
};

// The context must stay the same "QueryForm" that the table's QT_TRANSLATE_NOOP entries name, or
// the lookup finds no translation and returns the English text.
QString trForm(const char *text)
{
    return QCoreApplication::translate("QueryForm", text);
}

} // namespace

// The find dialog is made on demand by slotFindQuery, so it may still be null here, which delete
// accepts. The tree items are merely pointed to, so those pointers are dropped without deleting
// anything.
QueryForm::~QueryForm()
{
    delete findDialog;
    findDialog = nullptr;
    stNode = nullptr;
    dataview_qc_item = nullptr;
    shownItems.clear();
}

// The menu has the last word: the mode is read back from it, so showMode and the menu agree even
// if the menu settles on another mode than the one asked for.
void QueryForm::setShowMode(int mode)
{
    showMode = mode;
    if (queryMenu) {
        queryMenu->setShowMode(mode);
        showMode = queryMenu->currentMode();
    }
}

int QueryForm::getShowMode() const
{
    return queryMenu ? queryMenu->showModeValue() : showMode;
}

// Decides for one query item whether the current show mode keeps it. Modes 5 to 8 need both an
// outstanding query and the matching node type, so a resolved missing page query is dropped in
// mode 6.
bool QueryForm::keptByShowMode(const QTreeWidgetItem *item) const
{
    const bool outstanding = !isQcResolved(item, true);
    const QcNodeType node = getQcNodeType(item);
    switch (showMode) {
    case 1:
        return true;
    case 2:
        return outstanding;
    case 3:
        return isQcResolved(item, false);
    case 4:
        return isQcPending(item);
    case 5:
        return outstanding && node == QC_NODE_OVERDUE_VISIT;
    case 6:
        return outstanding && node == QC_NODE_MISSING_PAGE;
    case 7:
        return outstanding && node == QC_NODE_CORRECTION;
    case 8:
        return outstanding && node == QC_NODE_CLARIFICATION;
    case 9:
    case 10: {
        if (!outstanding)
            return false;
        // An item without a day count cannot be compared, so both day modes keep it as long as it
        // is outstanding.
        const QString days = item->text(COL_DAYS);
        if (days.isEmpty())
            return true;
        // The limit itself belongs to mode 9: with both limits at 7, a query of 7 days is kept
        // here and mode 10 starts at 8. Without a menu the limit is 0.
        if (showMode == 9)
            return days.toInt() <= (queryMenu ? queryMenu->daysLessThan() : 0);
        return days.toInt() > (queryMenu ? queryMenu->daysMoreThan() : 0);
    }
    // A mode outside 1 to 10 hides nothing.
    default:
        return true;
    }
}

void QueryForm::showQuery()
{
    filterByShowMode();
}

// The order matters: the filter runs first, then a site is opened, and the message comes last
// because it counts the shown items of whichever site is open by then. A refused mode switch
// leaves list and message as they were.
void QueryForm::slotShowQuery(int mode)
{
    if (!switchShowMode(mode))
        return;
    showQuery();
    openFirstTaskSite();
    updateQueryMessage();
}

// Filter mode is left before the list is rebuilt, since updateQueryMessage would otherwise refresh
// the find dialog's filter. is_refresh stays set just for the rebuild, and the wait cursor must be
// restored on every path, so an early return added here would have to undo both.
void QueryForm::slotShowQueryByMenu(int mode)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    is_refresh = true;
    in_filter_mode = false;
    slotShowQuery(mode);
    is_refresh = false;
    queryTree->scrollToItem(queryTree->currentItem());
    QApplication::restoreOverrideCursor();
}

void QueryForm::slotShowSelected(bool on)
{
    in_filter_mode = false;
    // The find dialog is pointed at the open site again only if the switch took place.
    if (switchShowSelected(on, true))
        setFindSiteItem(stNode);
}

void QueryForm::slotTaskChanged()
{
    // Category 1 becomes 4, while 2 and 3 pass through unchanged. No task, or another category,
    // gives 1.
    const int category = edcTask ? edcTask->statusCategory : 0;
    takeTaskSet(category == 3 ? 3 : category == 2 ? 2 : category == 1 ? 4 : 1);
}

// Rebuilds all that depends on the shown items: the label, the print title, the count and the
// permission to print, save or mail the list. Call it after shownItems, the show mode or the open
// site changes, or the output actions work from old numbers.
void QueryForm::updateQueryMessage()
{
    QString message = tr("No active site");
    listTitle.clear();
    int count = 0;
    if (isSiteOpen()) {
        QString noun;
        const bool known = showMode >= 1 && showMode <= 10;
        int days = 0;
        if (showMode == 9 && queryMenu)
            days = queryMenu->daysLessThan();
        else if (showMode == 10 && queryMenu)
            days = queryMenu->daysMoreThan();
        if (known) {
            // The table starts with mode 1, hence the offset: mode 4 reads entry 3, the pending
            // queries.
            const ModeTexts &t = modeTexts[showMode - 1];
            noun = trForm(showSelected ? t.selected : t.noun);
            listTitle = trForm(t.title);
            // Only the texts of modes 9 and 10 hold a %1; calling arg on the others would make Qt
            // warn about a missing argument.
            if (showMode >= 9) {
                noun = noun.arg(days);
                listTitle = listTitle.arg(days);
            }
        }
        int pending = 0;
        int resolved = 0;
        int fewest = 0;
        int most = 0;
        // One pass gathers the totals and the smallest and largest age. An empty day column
        // converts to 0 and so counts as modified today.
        for (const QTreeWidgetItem *item : std::as_const(shownItems)) {
            if (isQcPending(item))
                ++pending;
            if (isQcResolved(item, true))
                ++resolved;
            const int d = item->text(COL_DAYS).toInt();
            // The first item sets both ends of the range; starting from the initial zeros would
            // leave fewest at 0 for ages 3 and 10.
            if (count == 0 || d < fewest)
                fewest = d;
            if (count == 0 || d > most)
                most = d;
            ++count;
        }
        // Mode 1 gives the total with its split, so 12 items of which 5 are resolved read "12
        // queries (5 resolved and 7 outstanding)". Modes 3 and 4 use their own counters and the
        // remaining modes count what is not resolved.
        if (known) {
            const int n = siteNumber(stNode);
            if (count == 0)
                message = tr("Site %1 - %2 %3").arg(n).arg(0).arg(noun);
            else if (showMode == 4)
                message = tr("Site %1 - %2 %3").arg(n).arg(pending).arg(noun);
            else if (showMode == 3)
                message = tr("Site %1 - %2 %3").arg(n).arg(resolved).arg(noun);
            else if (showMode == 1)
                message = tr("Site %1 - %2 %3 (%4 resolved and %5 outstanding)")
                              .arg(n)
                              .arg(count)
                              .arg(noun)
                              .arg(resolved)
                              .arg(count - resolved);
            else
                message = tr("Site %1 - %2 %3").arg(n).arg(count - resolved).arg(noun);
            if (count != 0) {
                const QDate today = VXdateTime::now().date();
                const QLocale locale = QLocale::system();
                // Ages turn into dates by counting back from today, so the largest age gives the
                // oldest date. On 20 May, ages from 3 to 10 give 10 May to 17 May.
                const QString oldest = locale.toString(today.addDays(-most), QLocale::LongFormat);
                const QString newest = locale.toString(today.addDays(-fewest), QLocale::LongFormat);
                // The noun of the day modes already says "modified", so their date phrase leaves
                // the word out.
                const bool dayModes = showMode == 9 || showMode == 10;
                // When both ends fall on the same day, a single date replaces the range.
                if (oldest == newest)
                    message += (dayModes ? tr(" on %1") : tr(" modified on %1")).arg(oldest);
                else
                    message += (dayModes ? tr(" between %1 and %2") : tr(" modified between %1 and %2"))
                                   .arg(oldest, newest);
            }
        }
    }
    shownCount = count;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // Output needs at least one shown query and the user's print_list permission; without a study
    // there is no permission to ask.
    const bool allowed = shownCount > 0 && perm && perm->print_list;
    queryLbl->setText(message);
    if (queryMenu) {
        queryMenu->setEnablePrint(allowed);
        queryMenu->setEnableSave(allowed);
    }
    // Kept for slotEmail, which passes it to the e-mail dialog.
    listOutputAllowed = allowed;
    // While a search filter is active, the dialog has to follow the open site and filter its items
    // afresh.
    if (in_filter_mode && findDialog) {
        findDialog->setSiteItem(stNode);
        findDialog->refreshFilter();
    }
}

QString QueryForm::getShowMesg() const
{
    if (showMode < 1 || showMode > 10)
        return QString();
    // This label table is indexed by the mode itself, unlike modeTexts, which is indexed by the
    // mode minus one.
    QString text = tr("Show = ") + QCoreApplication::translate("QCoreApplication", EDC_QueryShowMenu_LABEL[showMode]);
    if (showMode == 9)
        text += QLatin1Char(' ') + QString::number(queryMenu ? queryMenu->daysLessThan() : 0) + tr(" days");
    else if (showMode == 10)
        text += QLatin1Char(' ') + QString::number(queryMenu ? queryMenu->daysMoreThan() : 0) + tr(" days ago");
    return text;
}

// ---- The find dialog ----------------------------------------------------

void QueryForm::setFindSiteItem(QTreeWidgetItem *site)
{
    if (findDialog)
        findDialog->setSiteItem(site);
}

void QueryForm::hideFindDialog()
{
    if (findDialog)
        findDialog->hide();
}

void QueryForm::slotFindQuery()
{
    // The dialog is built and connected once and then reused, so the signals are not connected
    // twice. The task is handed over only at this point.
    if (!findDialog) {
        findDialog = new FindQuery(study, nullptr);
        findDialog->setEdcTask(edcTask);
        findDialog->setWindowFlags(Qt::WindowFlags());
        findDialog->setWindowTitle(AppInfo::clientName() + tr(" - Search Queries"));
        connect(findDialog, &FindQuery::QueryFound, this, &QueryForm::slotQueryFound);
        connect(findDialog, &FindQuery::FilterApplied, this, &QueryForm::slotFilterApplied);
    }
    if (!isSiteOpen())
        return;
    // The site may have changed since the dialog was last used, so it is set before each showing.
    findDialog->setSiteItem(stNode);
    findDialog->show();
    // Calling show on a minimized window does not bring it back, so it needs showNormal before it
    // is raised.
    if (findDialog->isMinimized())
        findDialog->showNormal();
    findDialog->raise();
}

void QueryForm::slotQueryFound(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Going through slotAboutToChange makes the found query current and brings the menu actions in
    // line with it.
    slotAboutToChange(item);
    queryTree->scrollToItem(item);
}

void QueryForm::slotFilterApplied(int count)
{
    if (!stNode)
        return;
    // The flag makes later updates refresh the filter. The filtered count replaces only the label
    // text; shownCount and the output permissions keep their values.
    in_filter_mode = true;
    queryLbl->setText(tr("Site %1 - %2 filtered queries").arg(siteNumber(stNode)).arg(count));
    queryTree->scrollToItem(queryTree->currentItem());
}

// ---- Current item, actions and going to a field --------------------------

void QueryForm::slotAboutToChange(QTreeWidgetItem *item)
{
    // The actions go off first, so that a null item or a site item leaves them disabled.
    if (queryMenu)
        queryMenu->setEnableQueryMenu(false);
    if (!item)
        return;
    queryTree->setItemSelected(item, true);
    queryTree->setCurrentItem(item);
    // Sites are at depth 0 and queries at depth 1, and the query actions apply to queries alone.
    if (VXtreeWidget::itemDepth(item) == 1)
        setEnableMenu(true, item);
    queryTree->setFocus();
}

// Starts by disabling everything and enables again only for a query item while lockMode is 1 to 3,
// so each early return leaves the actions off.
void QueryForm::setEnableMenu(bool enable, QTreeWidgetItem *item)
{
    if (!queryMenu)
        return;
    queryMenu->setEnableQueryMenu(false);
    if (!enable || !item || VXtreeWidget::itemDepth(item) != 1 || lockMode < 1 || lockMode > 3)
        return;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const bool gotoField = perm && perm->data_tab && !isDEdavorClient();
    // The first flag is true for a query not yet resolved. Going to the field also needs the
    // data_tab permission and is not offered in the client mode tested here.
    queryMenu->setEnableQueryMenu(!isQcResolved(item, true), gotoField, true);
}

void QueryForm::slotLockModeChanged(EDC_Lock mode)
{
    // Only the value is stored; the menu follows at the next setEnableMenu call.
    lockMode = int(mode);
}

void QueryForm::slotContextMenuRequested()
{
    if (QMenu *popup = queryMenu ? queryMenu->queryPopupMenu() : nullptr)
        popup->popup(QCursor::pos());
}

// Site rows expand on a double click and are not a query to go to, so they return here, as does a
// null item. slotGoToField depends on that null test when there is no current item.
void QueryForm::slotDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1 || !study || isDEdavorClient())
        return;
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm || !perm->data_tab)
        return;
    const int site = siteNumber(item->parent());
    // The key is a colon-separated list that starts with patient, visit and plate and carries the
    // problem code in part 5. A key of fewer than six parts could not be indexed safely below.
    const QStringList key = item->text(COL_KEY).split(QLatin1Char(':'));
    if (key.size() < 6)
        return;
    if (QcDataPage *page = dataPage())
        page->showReturnToQueryView(true);
    emit OpenDataField(
        site, key.at(0).toLongLong(), key.at(1).toInt(), key.at(2).toInt(), key.at(3).toInt(), key.at(5).toInt());
}

void QueryForm::slotGoToField()
{
    slotDoubleClicked(queryTree->currentItem(), 0);
}

// Selects the first visible query that fits the request, opening a site first if none is open. A
// problem of 1 or more takes precedence and status is then ignored; otherwise 0 asks for a pending
// query, 3 to 5 for a resolved one, and another status takes the first visible item.
void QueryForm::openFirstQuery(int status, int problem)
{
    if (!isSiteOpen() && queryTree->topLevelItemCount() > 1) {
        // Opening the site changes stNode, so isSiteOpen is asked again below before its children
        // are walked.
        if (QTreeWidgetItem *site = QcListCommon::firstShownSite(queryTree)) {
            slotAboutToExpand(site);
            for (int c = 0; c <= COL_STATUS_REPLY; ++c)
                queryTree->resizeColumnToContents(c);
        }
    }
    if (!isSiteOpen())
        return;
    for (int i = 0; i < stNode->childCount(); ++i) {
        QTreeWidgetItem *item = stNode->child(i);
        if (item->isHidden())
            continue;
        bool match = false;
        // Section 5 of the key is the problem code, the same part that slotDoubleClicked sends on.
        if (problem >= 1)
            match = item->text(COL_KEY).section(QLatin1Char(':'), 5, 5).toInt() == problem;
        else if (status == 0)
            match = isQcPending(item);
        else if (status >= 3 && status <= 5)
            match = isQcResolved(item, false);
        else
            match = true;
        if (match) {
            slotAboutToChange(item);
            return;
        }
    }
}

void QueryForm::setCurrentView(int view)
{
    ViewPage::setCurrentView(view);
    // Selects again the query that setWorkingSite matched to the Data view's current field. A
    // hidden item is left alone, as it does not belong to the current show mode.
    if (view == 3 && dataview_qc_item && !dataview_qc_item->isHidden()) {
        queryTree->setItemSelected(dataview_qc_item, true);
        queryTree->setCurrentItem(dataview_qc_item);
    }
}

void QueryForm::slotGotoEdcTab(int view)
{
    // View 6 is entered only if the data page agrees to close its site. On a refusal this view
    // stays current and the signal is not sent.
    if (view == 6 && dataPage() && !dataPage()->closeSite()) {
        ViewPage::setCurrentView(3);
        return;
    }
    emit GotoEdcTab(view);
}
