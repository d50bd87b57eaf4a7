// Opening the records behind a count: the task-mode question, the record
// search and the switch to the tab where they are worked.

#include "status/StatusForm.h"

#include "app/menus/StatusMenu.h"
#include "dataview/DataForm.h"
#include "fax/FaxForm.h"
#include "login/EdcUserPerm.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "status/select/StatusSelect.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"

namespace {

// Takes a count picked on the Status tab to the records behind it. Chart markers, summary rows and
// problem codes all arrive at slotStatusSelected, which checks permissions and unsaved criteria
// before launchDataView asks for the task mode, builds the task and opens a tab. New records take
// their own path through launchFaxView, and launchRouter leaves the study altogether. The specs
// for site, patient, visit and plate are shared form state, where "*" means no restriction.
// Whatever leaves the current record first asks the Data page to close its site, and a refusal
// stops the launch or the change of tab.
int statusGroup(const QString &kind, const QString &status)
{
    if (kind == QLatin1String("qcs")) {
        if (status == QLatin1String("0"))
            return 1;
        if (status == QLatin1String("1,2,6"))
            return 2;
        if (status == QLatin1String("3,4,5"))
            return 3;
        // Reached by "*" too, as when a problem code is picked without a status.
        return 4;
    }
    if (kind == QLatin1String("reasons")) {
        if (status == QLatin1String("3"))
            return 1;
        if (status == QLatin1String("2"))
            return 2;
        if (status == QLatin1String("1"))
            return 3;
        return 4;
    }
    return 4;
}

// What the dialog is told of the search (it does not show it).
QString searchDescription(const QString &level, const QString &status, const QString &kind)
{
    // Only when neither level nor status restricts the search does the wording become "all ...".
    const bool all = level == QLatin1String("*") && status == QLatin1String("*");
    QString what;
    QStringList names;
    QStringList codes;
    if (kind == QLatin1String("qcs")) {
        what = all ? QStringLiteral("all queries") : QStringLiteral("queries");
        codes = { "0", "1,2,6", "3,4,5" };
        names = { "Pending", "Unresolved", "Resolved" };
    } else if (kind == QLatin1String("reasons")) {
        what = all ? QStringLiteral("all reasons") : QStringLiteral("reasons");
        codes = { "3", "2", "1" };
        names = { "Pending", "Rejected", "Approved" };
    } else {
        what = all ? QStringLiteral("all data records") : QStringLiteral("data records");
        codes = { "3", "2", "1", "0" };
        names = { "Pending", "Incomplete", "Final", "Lost" };
    }
    QString text = QStringLiteral("<br>You are about to search ") + what;
    if (level != QLatin1String("*"))
        text += QStringLiteral(" that are at work flow <b>Level %1</b>").arg(level);
    // Codes and names are parallel lists, and the status must match a code as a whole string:
    // "1,2,6" gives "Unresolved", while "1" alone would find nothing among the queries. Without a
    // match, as with "*", the sentence ends with no status.
    const int i = int(codes.indexOf(status));
    text += i >= 0 ? QStringLiteral(" with status <b>%1</b>!").arg(names.at(i)) : QStringLiteral("!");
    return text;
}

} // namespace

// The gate for every search but that for new records. Queries and reasons pass with either their
// own tab or the Data tab, since launchDataView can show them in both; data records need the Data
// tab.
void StatusForm::slotStatusSelected(
    const QString &level, const QString &status, const QString &problems, const QString &kind, int count)
{
    if (!study || !study->getUserPerm())
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    // Clears an earlier refusal, so that a message left standing belongs to this click.
    msgLbl->clear();
    if (kind == QLatin1String("qcs")) {
        if (!perm->query_tab && !perm->data_tab) {
            msgLbl->setText(tr("You do not have permission to open Queries view and Data view."));
            return;
        }
    } else if (kind == QLatin1String("reasons")) {
        if (!perm->reason_tab && !perm->data_tab) {
            msgLbl->setText(tr("You do not have permission to open Reasons view and Data view."));
            return;
        }
    } else if (!perm->data_tab) {
        msgLbl->setText(tr("You do not have permission to open Data view."));
        return;
    }
    // The counts on screen belong to the criteria last applied. Launching with edited criteria
    // would open records that do not match the number clicked.
    if (isSpecChanged()) {
        msgLbl->setText(tr("Selection criteria changed - database status requires to be updated before continue."));
        return;
    }
    launchDataView(level, status, problems, kind, count);
}

// Describes the search in words for the task, one line for each restriction. Anything left at "*"
// is omitted; if nothing remains, the text is a single line such as "by queries: all queries".
QString StatusForm::launchSpec(
    const QString &level, const QString &status, const QString &problems, const QString &kind) const
{
    QString lines;
    // Names the criteria rather than the patient list that launchDataView searches with.
    const QString pids = use_criteria_pids ? criteriaSpec : pidSpec;
    if (siteSpec != QLatin1String("*"))
        lines += tr("   sites=") + siteSpec + QLatin1Char('\n');
    if (pids != QLatin1String("*"))
        lines += tr("   patients=") + pids + QLatin1Char('\n');
    if (visitSpec != QLatin1String("*"))
        lines += tr("   visits=") + visitSpec + QLatin1Char('\n');
    if (plateSpec != QLatin1String("*"))
        lines += tr("   plates=") + plateSpec + QLatin1Char('\n');
    if (level != QLatin1String("*"))
        lines += tr("   levels=") + level + QLatin1Char('\n');
    if (status != QLatin1String("*")) {
        QString labels;
        if (kind == QLatin1String("qcs"))
            labels = qcStatusToLabels(status);
        else if (kind == QLatin1String("reasons"))
            labels = rsnStatusToLabels(status);
        else
            labels = recStatusToLabels(status);
        lines += tr("   status=") + labels + QLatin1Char('\n');
    }
    if (problems != QLatin1String("*") && kind == QLatin1String("qcs") && study)
        lines += tr("   problems=") + study->qcProbMap.codesToLabels(problems) + QLatin1Char('\n');
    QString word;
    if (kind == QLatin1String("qcs"))
        word = tr("queries");
    else if (kind == QLatin1String("reasons"))
        word = tr("reasons");
    else
        word = tr("data records");
    if (!lines.isEmpty())
        return tr("by %1:").arg(word) + QLatin1Char('\n') + lines;
    return tr("by %1: all %2").arg(word, word) + QLatin1Char('\n');
}

// Asks the user how to work the records, requests the task and then opens the first match. It
// expects slotStatusSelected to have checked the permissions, and it changes nothing if the Data
// page refuses to close its site.
void StatusForm::launchDataView(
    const QString &level, const QString &status, const QString &problems, const QString &kind, int)
{
    if (!task || !study)
        return;
    if (dataWin && !dataWin->closeSite())
        return;
    const int group = statusGroup(kind, status);
    statusSelect->clear();
    statusSelect->setSelected(kind, searchDescription(level, status, kind), QString());

    // Read before the dialog runs, so that the task can be put back to how it was before the
    // user's answers if no task gets built.
    const EDC_Select oldMode = task->getSelectMode();
    const int oldWork = task->getWorkMode();
    const int oldLevel = task->signOffLevel();
    const bool oldEc = task->isDoEc();
    const bool oldWorkChosen = task->workModeChosen;
    const bool oldLevelChosen = task->signLevelChosen;
    if (statusSelect->exec() != 1)
        return;

    const EdcUserPerm *perm = study->getUserPerm();
    // The choice made in the dialog counts only together with the permission for that tab.
    const bool openQueries = perm && perm->query_tab && statusSelect->isOpenQueryView();
    const bool openReasons = perm && perm->reason_tab && statusSelect->isOpenReasonView();

    task->addTaskSpec(launchSpec(level, status, problems, kind));
    // Must come before the request, which reads pidSpec. The member keeps the resolved patients
    // afterwards, and use_criteria_pids still tells the text methods to show the criteria.
    if (use_criteria_pids)
        pidSpec = criteriaPids;

    const QString any = QStringLiteral("*");
    // The arguments are positional and many are strings, so a swapped pair would still compile.
    // The three "any" values and the empty strings are slots this search does not restrict.
    const bool done = task->requestTaskByIDs(siteSpec, pidSpec, visitSpec, plateSpec, level, status, any, any, any,
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), problems, QString(), QString(),
        QString(), QString(), kind, QString(), QString());
    if (!done)
        return;
    if (kind == QLatin1String("qcs") || kind == QLatin1String("reasons"))
        task->statusCategory = group;
    // The request can be carried out and still leave no built task. The saved modes then go back,
    // and no tab is opened.
    if (!task->buildOk) {
        task->setSelectMode(oldMode);
        task->setWorkMode(oldWork);
        task->signLevel = oldLevel;
        task->doEc = oldEc;
        task->workModeChosen = oldWorkChosen;
        task->signLevelChosen = oldLevelChosen;
        return;
    }
    task->setMergeAccepted(true);
    if (dataWin)
        dataWin->selectByDatabaseStatus();
    // Only the first code of a list is used to find the starting place: "1,2,6" gives 1, and "*"
    // gives -1. For problems, "*" gives 0.
    const int first = status == QLatin1String("*") ? -1 : status.section(QLatin1Char(','), 0, 0).toInt();
    const int problem = problems == QLatin1String("*") ? 0 : problems.toInt();

    // A view the user has no right to is never opened.
    if (kind == QLatin1String("qcs") && (openQueries || !perm->data_tab)) {
        // Can be true only when the user lacks the Data tab, because openQueries already includes
        // this permission.
        if (!perm->query_tab)
            return;
        emit GotoEdcTab(3);
        // The group is in place while the tab signal is emitted and is cleared before the first
        // query opens.
        task->statusCategory = 0;
        if (queryWin)
            queryWin->openFirstQuery(first, problem);
    } else if (kind == QLatin1String("reasons") && (openReasons || !perm->data_tab)) {
        if (!perm->reason_tab)
            return;
        emit GotoEdcTab(4);
        task->statusCategory = 0;
        if (rsnWin)
            rsnWin->openFirstReason(first);
    } else if (perm->data_tab) {
        emit GotoEdcTab(2);
        if (dataWin) {
            // The record has to be open before the cursor can go to a field in it, so the calls
            // for queries and reasons follow.
            dataWin->openFirstTaskRecord(true);
            if (kind == QLatin1String("qcs"))
                dataWin->gotoFirstQcField(first, problem);
            else if (kind == QLatin1String("reasons"))
                dataWin->gotoFirstRsnField(first);
        }
    }
}

// Maps a row of the summary table to a search; the column is only checked for range. Row 0 holds
// the new records, and rows 1 to 10 index the tables below with row - 1. Row 6, for example, reads
// index 5 and searches "qcs" with status "1,2,6".
void StatusForm::slotComponentSelected(int row, int column)
{
    if (row < 0 || row >= sumTable->rowCount() || column < 0 || column >= sumTable->columnCount())
        return;
    if (row == 0) {
        if (newRecordCount > 0)
            launchFaxView(newRecordCount);
        return;
    }
    static const char *const kinds[]
        = { "data", "data", "data", "data", "qcs", "qcs", "qcs", "reasons", "reasons", "reasons" };
    static const char *const statuses[] = { "3", "0", "2", "1", "0", "1,2,6", "3,4,5", "3", "2", "1" };
    // Both tables have ten entries, so this check must come before they are indexed.
    if (row > 10)
        return;
    slotStatusSelected(QStringLiteral("*"), QString::fromLatin1(statuses[row - 1]), QStringLiteral("*"),
        QString::fromLatin1(kinds[row - 1]), 0);
}

// Searches queries by problem code alone, with level and status left open.
void StatusForm::slotQcProbCodeSelected(int code)
{
    slotStatusSelected(QStringLiteral("*"), QStringLiteral("*"), QString::number(code), QStringLiteral("qcs"), 0);
}

// Without a Faxes page this returns false, which launchFaxView reports as no record retrieved.
bool StatusForm::faxSelect(const QString &settings, int level, bool doEc)
{
    // The Faxes page lists the new pages by the fax-selection settings.
    return faxWin && faxWin->selectByDatabaseStatus(settings, level, doEc);
}

// Opens the new records in the Faxes page. A missing study is treated as missing permission.
void StatusForm::launchFaxView(int count)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm || !perm->fax_tab) {
        msgLbl->setText(tr("You do not have permission to launch Fax View."));
        return;
    }
    if (dataWin && !dataWin->closeSite())
        return;
    statusSelect->clear();
    statusSelect->setSelected(
        QStringLiteral("newrecords"), QStringLiteral("<br>You are about to search new records!"), QString());
    if (statusSelect->exec() != 1)
        return;
    const bool doEc = statusSelect->isDoEc();
    const int level = statusSelect->signOffLevel();
    // The count is capped at 999 in the settings string: 25 gives "1|25|0|1|" and 1500 gives
    // "1|999|0|1|".
    const QString settings = QStringLiteral("1|%1|0|1|").arg(qMin(count, 999));
    if (faxSelect(settings, level, doEc)) {
        // If the Data page keeps its site open here, the selection has been made but the Faxes tab
        // is not opened.
        if (!dataWin || dataWin->closeSite())
            emit GotoEdcTab(6);
        else if (statusMenu)
            statusMenu->setCurrentView(8);
    } else {
        msgLbl->setText(tr("No record retrieved from new record queue."));
    }
}

// Needs a connection whose user may use the router. The user must agree and the Data page must
// close its site before either signal goes out.
void StatusForm::launchRouter()
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->isRouterUser()) {
        msgLbl->setText(tr("You do not have permission to use Vessaro Router."));
        return;
    }
    AskForm ask(this);
    ask.setMesg(tr("Ostrella - Database Status"),
        tr("The current study will be closed before launching Vessaro Router."), tr("Do you wish to continue?"), true);
    ask.setButtonLabel(tr("&Yes"), tr("&No"));
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() != 1)
        return;
    if (dataWin && !dataWin->closeSite())
        return;
    // Emitted before CloseStudy, so its receivers are told while the study has not yet been asked
    // to close.
    emit OpenVXrouter();
    emit CloseStudy();
}
