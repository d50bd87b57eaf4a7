// The run of the pages that edit checks changed on other pages: each queued
// page is opened in the tree, its checks run on a hidden canvas, the page is
// saved when they changed it, the task set follows, and the first page the
// run shows is handed back to be opened.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/PageViewShared.h"
#include "dataview/RecordTree.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>

// Works through the pages that edit checks queued for change, one entry at a time. For an entry
// whose page opens, the queued record is swapped into the tree item, imgView runs the page's
// checks, and the result decides what happens to the task set, the tree and the page to show. An
// entry that fails adds a line to triggerProblems and the run goes on with the next. curItem is
// borrowed for the run and given back at the end, and the queue is cleared. slotRunTriggerQueue
// wraps the run, settles lock and menu from the task set, then opens the page handed back.
RecordTreeItem *DataForm::runTriggerQueue()
{
    triggerProblems.clear();
    if (!ecTrigger || ecTrigger->count() == 0)
        return nullptr;

    RecordTreeItem *remembered = curItem;
    Study *s = study();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    EdcEC *ec = EDC::getEcHandler();

    QProgressDialog progress(this);
    progress.setWindowTitle(tr("Ostrella - VXtrigger"));
    auto *label = new QLabel(tr("Run VXtrigger. Please wait..."), &progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress.setLabel(label);
    progress.setCancelButton(nullptr);
    progress.setModal(true);
    progress.setRange(0, ecTrigger->count());
    progress.setMinimumSize(320, 150);
    // The dialog appears only when the run is expected to last longer than five seconds, so short
    // queues pass without a flash.
    progress.setMinimumDuration(5000);
    progress.setValue(0);
    if (ec)
        ec->addTraceMarker(QStringLiteral("> Firing triggers:"));

    const bool taskActive = edcTask && edcTask->getSelectMode() != 0;
    bool taskChanged = false;
    RecordTreeItem *chosen = nullptr;

    // Pointer and count are read again on each pass, because the checks and processEvents run
    // inside the loop. An entry appended meanwhile is reached too.
    for (int i = 0; ecTrigger && i < ecTrigger->count(); ++i) {
        TrigData *t = ecTrigger->getTrigData(i);
        if (!t)
            continue;
        const qint64 patient = qint64(t->id);
        const int visit = int(t->visit);
        const int plate = int(t->plate);
        const QString keys = QStringLiteral("[%1,%2,%3]").arg(patient).arg(visit).arg(plate);
        label->setText(tr("Run VXtrigger [%1,%2,%3]. Please wait...").arg(patient).arg(visit).arg(plate));

        if (t->reload)
            ecTrigger->reloadTrigRecord(t);
        slotPlateSelected(nullptr, true);
        RecordTreeItem *item = tree->openTriggerPlate(patient, visit, plate);
        // This may be null when the page can not be opened; the else branch below then reports the
        // keys.
        curItem = item;

        // A page whose need says hide is neither opened in the tree nor chosen. The first page
        // shown wins: if A and then B are shown, chosen stays A.
        auto showPage = [&] {
            if (ecNeed) {
                ecNeed->commitTrigAction(visit, plate);
                NeedData *need = ecNeed->getNeedData(visit, plate, true);
                if (need && need->type == VXNEED_HIDE)
                    return;
            }
            tree->openTriggerVisit(item->parent());
            if (!chosen)
                chosen = item;
        };
        auto isTaskPage = [&] { return RecordTree::columnNumber(item, RecordTree::COL_TASK) != 0; };
        // A refused add leaves the page unmarked and returns false. taskChanged only notes the
        // change, so the task set is told once, after the loop.
        auto addToTask = [&] {
            if (!edcTask->addTaskRecord(patient, visit, plate, false, false))
                return false;
            tree->markTaskPlate(item, true);
            taskChanged = true;
            return true;
        };

        if (item) {
            bool lostRemoved = false;
            bool handled = true;
            // Actions up to 4 may write the page, so a lost marker has to go first. Action 5 only
            // shows the page and leaves the marker alone.
            if (t->action <= 4 && t->record && t->record->isLost(false)) {
                if (!ecTrigger->deleteLostRecord(t, true)) {
                    triggerProblems.append(
                        tr("%1: its lost marker could not be removed; the page was not changed.").arg(keys));
                    // The continue skips the end of the loop, so progress moves here. The item has
                    // not taken the queued record yet, so nothing has to be put back.
                    progress.setValue(i + 1);
                    QCoreApplication::processEvents();
                    continue;
                }
                lostRemoved = true;
            }

            // The item takes the queued record; the entry keeps the one the
            // item held, which goes with the queue.
            Record *previous = item->getRecord();
            item->setRecord(t->record);
            t->record = previous;

            if (ec) {
                ec->setPageChecksOn(true);
                ec->addTraceMarker(QStringLiteral("> Trigger: ID=%1 visit=%2 plate=%3 status=%4 level=%5 action=%6")
                                       .arg(patient)
                                       .arg(visit)
                                       .arg(plate)
                                       .arg(t->status)
                                       .arg(t->level)
                                       .arg(t->action));
            }
            // Blinded access depends on the keys of the page, so it is set for each opened entry;
            // otherwise the value of the page before would still apply.
            imgView->setAccessBlinded(perm && perm->accessBlinded(t->id, t->visit, t->plate));

            if (t->action == 5) {
                showPage();
            } else {
                QByteArray bytes;
                QString failure;
                // The view saves the page inside its page save, by the
                // queue: a stop puts the page back before the view returns.
                PageViewShared::TriggerSend sending(ecTrigger, t);
                // There are three outcomes. False is a failure, true with bytes is handled as a
                // stored page, and true without bytes leaves the record as it is and at most shows
                // the page.
                if (!imgView->runTrigger(item, t, bytes, sending.sender())) {
                    failure = sending.problem(keys);
                    handled = false;
                } else if (!bytes.isEmpty()) {
                    Record *record = item->getRecord();
                    if (Record *working = record ? record->getNewRecPtr() : nullptr) {
                        // The stored values live in the working copy; fields 0 and 1 are copied
                        // back so that the item's record agrees with them.
                        record->setField(0u, working->getField(0u));
                        record->setField(1u, working->getField(1u));
                        record->isNew = false;
                    }
                    if (taskActive) {
                        if (isTaskPage()) {
                            const int site = RecordTree::siteKey(item->parent()->parent()->parent());
                            edcTask->setTaskCompleted(site, patient, visit, plate, true);
                        } else if (t->action == 3 || t->action == 4) {
                            addToTask();
                        }
                    }
                    tree->updateItemOnSave(item);
                    if (t->action >= 1)
                        showPage();
                } else if (taskActive) {
                    // Nothing was stored. With an active task set only action 4 shows the page,
                    // and only if it belongs to the set or can be added; without one, actions 2
                    // and 4 do. So action 2 shows an unchanged page only outside a task set.
                    if (t->action == 4 && (isTaskPage() || addToTask()))
                        showPage();
                } else if (t->action == 2 || t->action == 4) {
                    showPage();
                }

                if (!handled) {
                    // The page keeps what the server holds: its record as it
                    // was, or none once its lost marker is gone.
                    Record *queued = item->getRecord();
                    // Once the marker is gone the former record no longer matches the server, so a
                    // new one takes its place. The former record sits in t->record and must be
                    // deleted before that pointer takes the queued record back.
                    if (lostRemoved) {
                        item->setRecord(tree->newRecord(patient, plate, visit, 3, 0));
                        delete t->record;
                        failure += QLatin1Char(' ') + tr("Its lost marker was removed.");
                    } else {
                        item->setRecord(t->record);
                    }
                    t->record = queued;
                    tree->updateItemOnSave(item);
                    triggerProblems.append(failure);
                }
            }
        } else {
            triggerProblems.append(tr("%1: the page could not be opened; it was not changed.").arg(keys));
        }

        tree->setValueChanged(false);
        progress.setValue(i + 1);
        QCoreApplication::processEvents();
    }

    if (taskChanged && edcTask)
        edcTask->taskChanged();
    slotPlateSelected(nullptr, true);
    if (ecTrigger)
        ecTrigger->clear();
    // saveAndAdvance reopens its page only while curItem is still that page, so the item from
    // before the run has to return.
    curItem = remembered;
    if (ec)
        ec->addTraceMarker(QStringLiteral("> End of triggers"));
    progress.close();

    PageViewShared::reportTriggerProblems(this, triggerProblems);
    return chosen;
}

void DataForm::slotRunTriggerQueue()
{
    RecordTreeItem *chosen = runTriggerQueue();
    if (edcTask && edcTask->getWorkMode() == 0) {
        tree->unlock();
        slotLockModeChanged(EDC_LOCK_VIEW);
    }
    if (dataMenu && edcTask) {
        dataMenu->workMode = EDC_Work(edcTask->getWorkMode());
        dataMenu->workLevel = edcTask->signOffLevel();
    }
    // The page is opened last, when lock mode and menu already follow the task set.
    if (chosen)
        tree->openDataPlate(chosen);
    if (ecTrigger)
        ecTrigger->clear();
}
