/*
 * Moves pages to another validation level in one run that needs the password first: the current
 * page, the open pages or the pages of the task set. setStudy must come first, as it makes the
 * request that the runs use, and the open keys must be added before setWorkingTask, which decides
 * from them what can be chosen. slotOkBtn starts one of three validate methods; each takes the
 * patient's lock and passes its pages to changeRecord, which counts the outcome. A filled
 * lostCause ends the run, and the counters become the closing report.
 */
#include "tasks/gui/BatchForm.h"

#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/EdcRequest.h"
#include "tasks/EdcTask.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QProgressDialog>

BatchForm::BatchForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Batch Validate"));
    // A batch validation changes levels only: the mode choice stays hidden.
    modeLbl->hide();
    modeFm->hide();
    levelBox->clear();
    connect(okBtn, &QPushButton::clicked, this, &BatchForm::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &BatchForm::slotCancelBtn);
    connect(levelBox, &QComboBox::currentTextChanged, this, &BatchForm::slotSetSignLevel);
}

BatchForm::~BatchForm()
{
    clearBatchKey();
}

void BatchForm::setStudy(Study *s)
{
    study = s;
    delete request;
    request = new EdcRequest(s ? s->getDB() : nullptr, this);
    request->study = s;
    // Filling the box would otherwise run slotSetSignLevel for a half-built list. signLevel is
    // therefore not updated here; setWorkingTask reads it from the box later.
    const QSignalBlocker block(levelBox);
    levelBox->clear();
    const EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    const QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
    // Dereferences the study without a test, which holds because it runs just for levels found in
    // the list, and that list is empty without a study. Level 3 with the label "Checked" becomes
    // "3 - Checked", without a label "3".
    auto itemOf = [s](int level) {
        const QString label = s->levelLabels.value(unsigned(level));
        return label.isEmpty() ? QString::number(level) : QString::number(level) + QLatin1String(" - ") + label;
    };
    for (int level = 1; level <= 7; ++level)
        if (levels.contains(level))
            levelBox->addItem(itemOf(level));
    // Level 0 is offered just when none of the levels 1 to 7 is.
    if (levelBox->count() == 0 && levels.contains(0))
        levelBox->addItem(itemOf(0));
    levelBox->setEnabled(levelBox->count() > 0);
    if (levelBox->count() > 0)
        levelBox->setCurrentIndex(0);
    levelBox->setFocus();
}

void BatchForm::clearBatchKey()
{
    qDeleteAll(openKeys);
    openKeys.clear();
}

void BatchForm::addBatchKey(unsigned long long pid, unsigned int visit, unsigned int plate)
{
    openKeys.append(new BatchKey { pid, visit, plate });
}

void BatchForm::setKeyViewKeys(unsigned long long pid, QList<BatchKey *> *list)
{
    keyViewPid = pid;
    keyViewList = list;
}

void BatchForm::setWorkingTask(EdcTask *task, Record *record, unsigned long long /*lockedPatient*/)
{
    edcTask = task;
    curRecord = record;
    // -1 stands for no page and no known level. setEnableCurrent fills these in from the record,
    // and it reads the level just while one of the two is still negative, so they must be reset
    // for each new record.
    curPid = curVisit = curPlate = -1;
    curOldLevel = curNewLevel = -1;
    nChanged = nSameLevel = nNotFound = nNoPermission = nInUse = nNotSaved = 0;
    curChk->setEnabled(false);
    allChk->setEnabled(false);
    selChk->setEnabled(false);
    {
        const QSignalBlocker block(levelBox);
        if (levelBox->count() > 0)
            levelBox->setCurrentIndex(0);
    }
    const QString text = levelBox->currentText();
    // The number is the part before the first " - ": "3 - Checked" gives 3, and a plain "5" has no
    // separator and gives 5. It is read here because the blocked signal did not reach
    // slotSetSignLevel.
    signLevel = levelBox->count() > 0 ? text.section(QLatin1String(" - "), 0, 0).toInt() : 0;
    setEnableCurrent();
    // A selection of all records carries no task set, so its pages cannot be offered as selected
    // ones.
    const bool taskPages = task && task->getSelectMode() != EDC_SELECT_ALL && task->taskCount() > 0;
    selChk->setEnabled(taskPages);
    if (taskPages)
        selChk->setChecked(true);
    allChk->setEnabled(!openKeys.isEmpty());
    if (curChk->isEnabled())
        curChk->setChecked(true);
    else if (allChk->isEnabled())
        allChk->setChecked(true);
    levelBox->setFocus();
    enableApply();
}

void BatchForm::slotSetSignLevel(const QString &text)
{
    signLevel = text.isEmpty() ? 0 : text.section(QLatin1String(" - "), 0, 0).toInt();
    setEnableCurrent();
}

bool BatchForm::mayChange(unsigned long long pid, unsigned int visit, unsigned int plate, int from, int to) const
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // Either permission is enough. Both are asked for the step from one level to the other, so a
    // user may be allowed 2 to 3 and refused 3 to 2 on the same page.
    return perm && (perm->modifyData(pid, visit, plate, from, to) || perm->ecModifyData(pid, visit, plate, from, to));
}

void BatchForm::setEnableCurrent()
{
    Record *r = curRecord;
    if (r && (r->isFinal() || r->isIncomplete() || r->isPending() || r->isLost(false))) {
        curPid = r->getPatientID();
        curVisit = r->getVisitNumber();
        curPlate = r->getPlateNumber();
        int level = r->getLevel();
        // A lost page keeps its level in the LOST record, so that one replaces the level read
        // above where it exists.
        if (r->isLost(false))
            if (const LOST_record *lost = r->getLOST(true))
                level = lost->level;
        // This method runs again at each change of the level box; the test keeps the level first
        // read, and a later call does not overwrite what a run has put in curNewLevel.
        if (curOldLevel < 0 || curNewLevel < 0)
            curOldLevel = curNewLevel = level;
    }
    // A page at level 2 leaves the choice closed while level 2 is selected; selecting 3 opens it
    // if the permission allows that step. Without a page curPid is -1 and the test ends before the
    // casts.
    const bool enable = curPid >= 0 && signLevel != curOldLevel
        && mayChange(quint64(curPid), unsigned(curVisit), unsigned(curPlate), curOldLevel, signLevel);
    curChk->setEnabled(enable);
    // A choice that has just closed must not stay checked, as slotOkBtn ignores a checked but
    // disabled button. The check moves to the open pages, else to the selected ones.
    if (!enable && curChk->isChecked()) {
        if (allChk->isEnabled())
            allChk->setChecked(true);
        else if (selChk->isEnabled())
            selChk->setChecked(true);
    }
    // True when no usable choice is checked. The current page is then checked again once it opens,
    // while a usable choice the user made stays as it is.
    const bool checkedDisabled = (allChk->isChecked() && !allChk->isEnabled())
        || (selChk->isChecked() && !selChk->isEnabled())
        || (!curChk->isChecked() && !allChk->isChecked() && !selChk->isChecked());
    if (enable && !curChk->isChecked() && checkedDisabled)
        curChk->setChecked(true);
    enableApply();
}

void BatchForm::enableApply()
{
    okBtn->setEnabled(curChk->isEnabled() || allChk->isEnabled() || selChk->isEnabled());
}

void BatchForm::slotCancelBtn()
{
    reject();
}

void BatchForm::count(Change result)
{
    // In-use and not-run pages have no case here: the validate methods set those counters
    // themselves, since one refused lock or one lost connection covers several pages at once.
    switch (result) {
    case Change::Changed:
        ++nChanged;
        break;
    case Change::SameLevel:
        ++nSameLevel;
        break;
    case Change::NotFound:
        ++nNotFound;
        break;
    case Change::NoPermission:
        ++nNoPermission;
        break;
    case Change::NotSaved:
        ++nNotSaved;
        break;
    }
}

bool BatchForm::lostAt(unsigned long long pid, unsigned int visit, unsigned int plate)
{
    // The first loss is kept: later calls answer true and leave the cause and the page as they
    // were, so the report names the place where the run stopped.
    if (!lostCause.isEmpty())
        return true;
    // Looks at the status of the last request, so it has to be called right after the one that
    // failed. With another status the caller counts the page under its ordinary outcome.
    if (request->lastStatus != 602)
        return false;
    lostCause = request->lostCause();
    lostPage = QStringLiteral("[%1, %2, %3]").arg(pid).arg(visit).arg(plate);
    return true;
}

void BatchForm::slotOkBtn()
{
    nChanged = nSameLevel = nNotFound = nNoPermission = nInUse = nNotSaved = nNotRun = 0;
    notSavedWhy.clear();
    lostCause.clear();
    lostPage.clear();
    // At most one of the three becomes true, in the order current, open, selected, and a disabled
    // button never counts.
    const bool current = curChk->isChecked() && curChk->isEnabled();
    const bool open = !current && allChk->isChecked() && allChk->isEnabled();
    const bool selected = !current && !open && selChk->isChecked() && selChk->isEnabled();
    if (!current && !open && !selected)
        return;
    const int requested = current ? 1 : open ? int(openKeys.size()) : (edcTask ? edcTask->taskCount() : 0);

    QString message;
    if (!current)
        message = QLatin1String("<p align=\"center\">")
            + tr("<b>%1</b> records will be changed to level <b>%2</b>").arg(requested).arg(signLevel)
            + QLatin1String("</p>");
    message += QLatin1String("<p align=\"center\"><b><font color=\"red\" size=\"+1\">")
        + tr("The batch validate action cannot be undone!") + QLatin1String("</font></b></p>")
        + QLatin1String("<p align=\"center\"><b>") + tr("Please enter password:") + QLatin1String("</b></p>");
    // A refused password leaves the dialog open with nothing sent; the counters have already been
    // set back to zero.
    if (!EDC::verifyPassword(message, false, false, true))
        return;

    // From here to its closing message the run keeps its account: a lost
    // connection lets the message say where the run stopped and why before
    // the program starts again.
    const AccountedRun accounted;
    emit RunLongJob(true);
    if (current)
        validateCurrentPage();
    else if (open)
        validateOpenPages();
    else
        validateSelectedPages();
    emit RunLongJob(false);

    // The page in memory carries the level the server now holds.
    if (curRecord && curNewLevel > 0 && curNewLevel != curOldLevel) {
        if (curRecord->isLost(false) && curRecord->getLOST(true))
            curRecord->getLOST(true)->level = curNewLevel;
        else
            curRecord->setField(1u, curNewLevel);
    }

    QString text;
    if (!lostCause.isEmpty())
        text = tr("Batch validate stopped at record %1: the connection to the server is lost (%2).<br><br>")
                   .arg(lostPage, lostCause.toHtmlEscaped());
    text += tr("<b>%1</b> records changed to level <b>%2</b>").arg(nChanged).arg(signLevel);
    // Of 10 requested pages, 7 changed, 2 already at the level and 1 in use give failed = 3, and
    // the report lists the two reasons. The short closing line needs all 10 changed and failed at
    // 0.
    const int failed = nInUse + nNoPermission + nSameLevel + nNotFound + nNotSaved + nNotRun;
    if (nChanged == requested && failed == 0) {
        text += tr("<br><br><br>All requested records were changed.");
    } else {
        text += tr("<br><br><b>%1</b> records were not changed:<br>").arg(failed);
        if (nInUse > 0)
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> in use by another user<br>").arg(nInUse);
        if (nNoPermission > 0)
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> lacked write permission<br>").arg(nNoPermission);
        if (nSameLevel > 0)
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> already at this level<br>").arg(nSameLevel);
        if (nNotFound > 0)
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> not found<br>").arg(nNotFound);
        if (nNotSaved > 0) {
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> could not be saved<br>").arg(nNotSaved);
            // The box shows HTML, so the reasons are escaped; a "<" in a message would otherwise
            // be read as markup.
            for (const QString &why : std::as_const(notSavedWhy))
                text += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") + why.toHtmlEscaped()
                    + QStringLiteral("<br>");
        }
        if (nNotRun > 0)
            text += tr("&nbsp;&nbsp;&nbsp;<b>%1</b> not run: the connection was lost<br>").arg(nNotRun);
    }
    lastResult = text;
    MesgForm box(this);
    box.setWindowTitle(windowTitle());
    box.setIcon(QMessageBox::Information);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    accept();
}

bool BatchForm::isCurrentPage(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    // The sign is tested before the cast: -1 as quint64 would be a huge patient number instead of
    // no page.
    return curPid >= 0 && quint64(curPid) == pid && curVisit == visit && curPlate == plate;
}

// Each run holds the patient's lock through a handle of its own: where the
// record tree holds it, one more handle of the tree's, with nothing sent;
// its end lets the lock go however the run ends (finished, cancelled,
// stopped by a lost connection, refused).
void BatchForm::validateCurrentPage()
{
    const auto pid = quint64(curPid);
    const LockHandle held = request->takeLock(pid);
    // No lock has two causes that are reported apart: a lost connection means the page was not
    // run, anything else that the patient is in use.
    if (!held) {
        if (lostAt(pid, unsigned(curVisit), unsigned(curPlate)))
            nNotRun = 1;
        else
            nInUse = 1;
        return;
    }
    // changeRecord has already counted its other failures; a lost connection is the one it leaves
    // to the caller, here and in the two methods below.
    if (changeRecord(pid, unsigned(curVisit), unsigned(curPlate)))
        curNewLevel = signLevel;
    else if (!lostCause.isEmpty())
        nNotRun = 1;
}

void BatchForm::validateOpenPages()
{
    if (openKeys.isEmpty())
        return;
    // One lock, for the patient of the first key, is held through the whole loop, so the list is
    // expected to hold pages of a single patient.
    const quint64 pid = openKeys.first()->pid;
    const LockHandle held = request->takeLock(pid);
    if (!held) {
        if (lostAt(pid, openKeys.first()->visit, openKeys.first()->plate))
            nNotRun = int(openKeys.size());
        else
            nInUse = int(openKeys.size());
        return;
    }
    for (qsizetype i = 0; i < openKeys.size(); ++i) {
        const BatchKey *key = openKeys.at(i);
        if (changeRecord(key->pid, key->visit, key->plate) && isCurrentPage(key->pid, key->visit, key->plate))
            curNewLevel = signLevel;
        // The pages after a lost connection are not run, the one it ended at
        // among them.
        if (!lostCause.isEmpty()) {
            // With 5 keys and the connection lost at index 2, 5 - 2 = 3 pages are not run; the two
            // before it have been counted already.
            nNotRun = int(openKeys.size() - i);
            break;
        }
    }
}

void BatchForm::validateSelectedPages()
{
    const int total = edcTask ? edcTask->taskCount() : 0;
    if (total <= 0)
        return;
    QProgressDialog progress(this);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumSize(300, 150);
    auto *label = new QLabel(&progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress.setLabel(label);
    progress.setRange(1, total);
    progress.setLabelText(tr("Validating..."));
    progress.setMinimumDuration(0);
    progress.show();
    int handled = 0;
    // The task set may change under a running job only through this dialog,
    // which is modal: its sites stay as they are.
    const QList<TaskSite *> sites = edcTask->getTaskSites();
    for (const TaskSite *site : sites) {
        for (const TaskPatient *patient : site->patients) {
            const auto pid = quint64(patient->pid);
            // Held for one pass of the loop, so each patient is released before the next one is
            // locked.
            const LockHandle held = request->takeLock(pid);
            if (!held) {
                // The lock failed before a page was reached, so the patient's first page names the
                // place in the report, with 0 for a visit or plate that does not exist.
                const TaskVisit *first = patient->visits.value(0);
                if (lostAt(pid, first ? unsigned(first->visit) : 0u,
                        first ? unsigned(first->getTaskPlates().value(0)) : 0u)) {
                    nNotRun = total - handled;
                    return;
                }
                // The whole patient is skipped: all its tasks count as in use and as handled,
                // which keeps the progress and the not-run figure in step, and the run goes on
                // with the next patient.
                nInUse += patient->taskCount();
                handled += patient->taskCount();
                progress.setValue(qMin(handled, total));
                continue;
            }
            for (const TaskVisit *visit : patient->visits) {
                for (int plate : visit->getTaskPlates()) {
                    progress.setLabelText(tr("Validating [%1, %2, %3]...").arg(pid).arg(visit->visit).arg(plate));
                    // The range starts at 1, so the first page, with handled still 0, is shown as
                    // 1.
                    progress.setValue(qMax(1, handled));
                    // Lets the click on Cancel arrive, as the loop does not return to the event
                    // loop. Cancel takes effect between two pages: those already changed stay
                    // changed, and the lock goes with its handle.
                    QApplication::processEvents();
                    if (progress.wasCanceled())
                        return;
                    if (changeRecord(pid, unsigned(visit->visit), unsigned(plate))
                        && isCurrentPage(pid, unsigned(visit->visit), unsigned(plate)))
                        curNewLevel = signLevel;
                    if (!lostCause.isEmpty()) {
                        // The page just tried is not in handled yet, so it is included: with 20
                        // pages and 8 handled, 12 are not run.
                        nNotRun = total - handled;
                        return;
                    }
                    ++handled;
                }
            }
        }
    }
    progress.setValue(total);
}

// Returns true just when the new level was saved. On false either one counter has gone up or
// lostCause is filled, never both, so a caller that finds lostCause set must count the page as not
// run itself.
bool BatchForm::changeRecord(unsigned long long pid, unsigned int visit, unsigned int plate)
{
    // The request takes the plate before the visit, unlike the methods of this form. Both are
    // unsigned numbers, so the compiler would not notice a swap.
    const bool exists = request->isKeyExist(pid, plate, visit);
    if (!request->misfit.isEmpty()) {
        // Nothing is sent of a page whose line does not fit it.
        count(Change::NotSaved);
        notSavedWhy << tr("[%1, %2, %3]: %4").arg(pid).arg(visit).arg(plate).arg(request->misfit);
        return false;
    }
    // A page also counts as not found when the answer carries a message or no record could be read
    // from it; a lost connection is ruled out first.
    if (!exists || !request->message.isEmpty() || !request->lookedUp) {
        if (lostAt(pid, visit, plate))
            return false;
        count(Change::NotFound);
        return false;
    }
    // The body is the record the page reader made of the page asked for,
    // at the new level; the modification stamp, its last field, is left for
    // the server to fill in.
    const std::unique_ptr<Record> page = std::move(request->lookedUp);
    // Field 0 holds the status and field 1 the level. Both come from the record just fetched, so
    // the tests below judge the server's state and not the page on screen.
    const int status = page->getField(0).toInt();
    const int level = page->getField(1).toInt();
    if (level == signLevel) {
        count(Change::SameLevel);
        return false;
    }
    // Status 1, 2 and 3 pass at any level, status 0 just above level 0: status 0 at level 2 goes
    // on, status 0 at level 0 or a status of 5 counts as not found. The level was compared first,
    // so such a page already at the wanted level counts as the same level.
    if (status != 1 && status != 2 && status != 3 && !(status == 0 && level > 0)) {
        count(Change::NotFound);
        return false;
    }
    if (!mayChange(pid, visit, plate, level, signLevel)) {
        count(Change::NoPermission);
        return false;
    }
    page->setField(1u, signLevel);
    page->setField(unsigned(page->count() - 1), QStringLiteral("*"));
    const QString text = page->getRecordString() + QLatin1Char('|');
    if (!request->putRecord(pid, plate, visit, QLatin1String("d|") + text + QLatin1String("\r\n"),
            request->copyForWrite(pid, plate, visit))) {
        if (lostAt(pid, visit, plate))
            return false;
        count(Change::NotSaved);
        notSavedWhy << tr("[%1, %2, %3]: %4")
                           .arg(pid)
                           .arg(visit)
                           .arg(plate)
                           .arg(request->message.isEmpty() ? tr("the server did not say why") : request->message);
        return false;
    }
    count(Change::Changed);
    // Tells the caller's list which pages of its patient have changed. The new key belongs to that
    // list; this form deletes just its openKeys.
    if (keyViewList && pid == keyViewPid)
        keyViewList->append(new BatchKey { pid, visit, plate });
    return true;
}
