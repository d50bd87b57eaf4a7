/*
 * Signs a list of pages one after another with a single password entry and keeps the counts and
 * texts that a report needs afterwards. The caller sets the study, adds keys, then calls
 * setEdcTask, which resets the results and decides which choices are enabled from the keys present
 * by then. slotSign settles the level, asks for the password and hands one locked page at a time
 * to signRecord, which looks it up, fills in the signature fields and saves it. A lost connection
 * ends the run through lostAt, and the members filled on the way are read once the dialog has been
 * accepted.
 */
#include "batch/gui/BatchSign.h"

#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskTree.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QProgressDialog>

#include <memory>

BatchSign::BatchSign(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Batch Sign"));
    connect(signBtn, &QPushButton::clicked, this, &BatchSign::slotSign);
    connect(cancelBtn, &QPushButton::clicked, this, &BatchSign::slotCancel);
    levelBox->clear();
    levelBox->addItem(tr("No Change"));
}

BatchSign::~BatchSign()
{
    clearBatchKey();
}

// Rebuilds the level choices and the request for another study. The keys are left alone, and
// addBatchKey ignores pages while there is no study, so this has to come before any key is added.
void BatchSign::setStudy(Study *s)
{
    study = s;
    targetLevel = 0;
    levelBox->clear();
    levelBox->addItem(tr("No Change"));
    levelBox->setCurrentIndex(0);
    // The request is tied to one study and its DB, so it is replaced with the study. With a null
    // study it stays null, which lostAt, slotSign and signRecord each test for.
    delete request;
    request = nullptr;
    if (!s)
        return;
    request = new EdcRequest(s->getDB(), this);
    request->study = s;
    const EdcUserPerm *perm = s->getUserPerm();
    const QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
    // Levels are offered in ascending order and only where the user may sign off to them. An entry
    // reads "3" or, with a label, "3 - Label"; slotSign reads the number back from this text, so
    // the number must stay in front of the separator.
    for (int level = 1; level <= 7; ++level) {
        if (!levels.contains(level))
            continue;
        const QString label = s->levelLabels.value(unsigned(level));
        levelBox->addItem(
            label.isEmpty() ? QString::number(level) : QString::number(level) + QLatin1String(" - ") + label);
    }
}

// Drops the report lines together with the keys, so that the next page signed starts signedList
// with a fresh header line.
void BatchSign::clearBatchKey()
{
    keys.clear();
    signedList.clear();
}

// A page that does not qualify is passed over silently and never shows up in the total. The keys
// keep the order of the calls, which is the order of signing.
void BatchSign::addBatchKey(quint64 id, uint visit, uint plate)
{
    if (!study)
        return;
    Plate *def = study->getPlate(plate);
    const EdcUserPerm *perm = study->getUserPerm();
    if (!def || !def->reqSignature() || !perm || !perm->needPassword(id, visit, plate))
        return;
    keys.append(BatchKey { id, visit, plate });
}

// Appends to whatever keys are there; slotSign clears the list first, so that a task run does not
// also sign the patient's pages.
void BatchSign::addTaskKeys()
{
    if (!task)
        return;
    for (const TaskSite *site : task->getTaskSites())
        for (const TaskPatient *patient : site->getTaskPatients())
            for (const TaskVisit *visit : patient->visits)
                for (int plate : visit->getTaskPlates())
                    addBatchKey(quint64(patient->pid), uint(visit->visit), uint(plate));
}

// Has to follow the addBatchKey calls, because pidCk is enabled only if keys exist at this moment.
// All results of an earlier run are reset here except startTime, which slotSign sets again, and
// signedList, which goes with the keys.
void BatchSign::setEdcTask(EdcTask *t, Record *current, quint64 lockedPatient)
{
    task = t;
    // The caller's "none" value, all bits set, becomes -1, so that slotSign can tell with a plain
    // sign test whether a patient is locked.
    currentPatient = lockedPatient == ~quint64(0) ? -1 : qint64(lockedPatient);
    currentSigned = false;
    currentId = -1;
    currentVisit = currentPlate = -1;
    signedCount = sameSignCount = noPermCount = inUseCount = saveFailedCount = notRunCount = 0;
    unfitPages.clear();
    saveFailedWhy.clear();
    lostKey.clear();
    lostWhy.clear();
    if (current && current->count() > 0) {
        currentId = current->getPatientID();
        currentVisit = int(current->getVisitNumber());
        currentPlate = int(current->getPlateNumber());
    }
    levelBox->setCurrentIndex(0);

    const bool taskRecords = t && t->taskCount() > 0;
    pidCk->setEnabled(!keys.isEmpty());
    taskCk->setEnabled(taskRecords);
    // When one choice is unavailable the other gets checked, even if it is disabled as well. That
    // is why the test for signBtn asks for checked and enabled together: with neither keys nor
    // task records the button stays off.
    if (!pidCk->isEnabled())
        taskCk->setChecked(true);
    if (!taskCk->isEnabled())
        pidCk->setChecked(true);

    const bool enable = (pidCk->isChecked() && pidCk->isEnabled()) || (taskCk->isChecked() && taskCk->isEnabled());
    signBtn->setEnabled(enable);
    if (enable)
        signBtn->setFocus();
    if (!keys.isEmpty() || taskRecords)
        msgLbl->clear();
    else
        msgLbl->setText(tr("No eligible records for signing."));
}

// The total is the size of the key list, not the number of pages reached, so after a cancelled run
// it still includes the pages that were not tried.
int BatchSign::getResult(int &total, int &sameSign, int &noPerm, int &inUse) const
{
    total = int(keys.size());
    sameSign = sameSignCount;
    noPerm = noPermCount;
    inUse = inUseCount;
    return signedCount;
}

// Hands the account over to the caller; a second call returns null until another run has started.
std::unique_ptr<AccountedRun> BatchSign::takeAccount()
{
    return std::move(accounted);
}

// Reads the status of the latest request, so it must be asked right after the call that failed,
// before another request replaces that status. The first loss is the one kept: later calls return
// true without changing the noted page or cause.
bool BatchSign::lostAt(quint64 id, uint visit, uint plate)
{
    if (!lostWhy.isEmpty())
        return true;
    if (!request || request->lastStatus != 602)
        return false;
    lostWhy = request->lostCause();
    lostKey = QStringLiteral("[%1, %2, %3]").arg(id).arg(visit).arg(plate);
    return true;
}

void BatchSign::slotCancel()
{
    reject();
}

// Depends on targetLevel being settled already, since that picks the wording. The level text
// contains a label from the study and is escaped because the prompt is HTML.
QString BatchSign::passwordPrompt() const
{
    QString prompt = targetLevel > 0
        ? tr("<p align=center>You are about to sign records, and<br>move the signed record level to "
             "<b>'%1'</b>.</p>")
              .arg(levelBox->currentText().toHtmlEscaped())
        : tr("<p align=center>You are about to sign records, and<br>keep the signed record level unchanged.</p>");
    prompt += QLatin1String("<p align=left>")
        + tr("By entering your username and password, you are executing your electronic signature, which is the "
             "legally binding equivalent of your handwritten signature. Your electronic signature on this form "
             "indicates that you confirm that the information provided is accurate and true, according to site "
             "operating procedures and Good Clinical Practice (GCP) guidelines.")
        + QLatin1String("</p>");
    prompt += tr("<p align=center><b><font color=red size=+1>The batch sign action cannot be undone!</font></b></p>"
                 "<p align=center><b>Please enter password:</b></p>");
    return prompt;
}

void BatchSign::slotSign()
{
    // The task's keys are collected only now, when the user has decided for them, and they replace
    // the patient's keys.
    if (taskCk->isChecked() && taskCk->isEnabled()) {
        clearBatchKey();
        addTaskKeys();
    }
    if (keys.isEmpty()) {
        MesgForm box(this);
        box.setWindowTitle(windowTitle());
        box.setIcon(QMessageBox::Information);
        box.setMesg(tr("No eligible records for signing."), true);
        box.resize(box.sizeHint());
        box.exec();
        reject();
        return;
    }
    // Takes the part before the first " - ", so "3 - Label" gives 3, and a label that contains the
    // separator itself does no harm. Index 0, "No Change", gives 0, which stands for keeping each
    // page's own level.
    targetLevel
        = levelBox->currentIndex() <= 0 ? 0 : levelBox->currentText().section(QLatin1String(" - "), 0, 0).toInt();
    // Only the user's sign-off levels are offered; a level that is not one
    // of them (the rights changed under the open dialog) keeps the levels.
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (targetLevel > 0 && !(perm && perm->signOffLevels().contains(targetLevel)))
        targetLevel = 0;

    // The signature password is asked at every run, whatever else is loaded.
    if (!EDC::verifyPassword(passwordPrompt(), false, false, true))
        return;

    // From here to the record tree's report the run keeps its account: a
    // lost connection lets the report say where the run stopped and why
    // before the program starts again.
    accounted = std::make_unique<AccountedRun>();
    // From here on the loop is left only by break, so that the closing steps are reached in every
    // case: the progress dialog is deleted, RunLongJob(false) balances this signal and the dialog
    // is accepted.
    emit RunLongJob(true);
    startTime = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
    progress = new QProgressDialog(this);
    auto *label = new QLabel(progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setLabel(label);
    progress->setLabelText(tr("Signing..."));
    progress->setRange(1, int(keys.size()));
    progress->setWindowTitle(windowTitle());
    progress->setMinimumSize(300, 150);
    progress->show();

    // The loop works on its own copy because processEvents lets other code run between pages, and
    // a change to keys must not disturb the iteration.
    const QList<BatchKey> run = keys;
    for (int i = 0; i < run.size(); ++i) {
        const BatchKey &key = run.at(i);
        progress->setLabelText(tr("Signing record [%1, %2, %3]...").arg(key.pid).arg(key.visit).arg(key.plate));
        progress->setValue(i);
        // Lets the Cancel click through. It is looked at between pages only, so a page once begun
        // is finished, and pages signed before the cancel stay signed.
        QApplication::processEvents();
        if (progress->wasCanceled())
            break;
        // The run holds each page through a handle of its own, whose end
        // lets it go whatever the outcome: of the tree's patient lock, which
        // covers its pages, one more handle with nothing sent; of any other
        // page, the page's own lock.
        const bool treePatient = currentPatient >= 0 && key.pid == quint64(currentPatient);
        const LockHandle held = !request ? LockHandle()
            : treePatient                ? request->takeLock(key.pid)
                                         : request->takeLock(key.pid, int(key.visit), int(key.plate));
        // Without a lock the page is skipped. It counts as in use unless the connection turns out
        // to be lost, in which case the run stops, since the following pages would fail too.
        if (!held) {
            if (lostAt(key.pid, key.visit, key.plate)) {
                notRunCount = int(run.size() - i);
                break;
            }
            ++inUseCount;
            continue;
        }
        if (signRecord(key.pid, key.visit, key.plate))
            ++signedCount;
        // The pages after a lost connection are not run, the one it ended at
        // among them.
        if (!lostWhy.isEmpty()) {
            // The page the run stopped at is included: with 10 pages and the loss at index 3, 10 -
            // 3 = 7 pages are reported as not run.
            notRunCount = int(run.size() - i);
            break;
        }
    }
    progress->setValue(int(keys.size()));
    delete progress;
    progress = nullptr;
    emit RunLongJob(false);
    accept();
}

// Returns true only when the signed page has been saved. A false return may have raised one of the
// counters or noted the page, or neither, as for a page whose status rules it out. The caller must
// hold the lock, because the page is read here and written back later.
bool BatchSign::signRecord(quint64 id, uint visit, uint plate)
{
    Plate *def = study ? study->getPlate(plate) : nullptr;
    if (!def || !request)
        return false;
    // Emptied first, so that a message found after the look-up belongs to this page and not to the
    // one before.
    request->message.clear();
    const bool exists = request->isKeyExist(id, plate, visit);
    if (!request->misfit.isEmpty()) {
        unfitPages << QStringLiteral("[%1, %2, %3]").arg(id).arg(visit).arg(plate);
        return false;
    }
    if (!exists || !request->message.isEmpty() || request->result.isEmpty()) {
        lostAt(id, visit, plate);
        return false;
    }
    const QString text = request->result;
    const QStringList parts = text.split(QLatin1Char('|'));
    const int status = parts.value(0).toInt();
    const int level = parts.value(1).toInt();
    // For a page starting "1|3|", status is 1 and level is 3. With targetLevel 5 the new level is
    // 5; with targetLevel 0 it stays 3.
    const int newLevel = targetLevel > 0 ? targetLevel : level;
    // A pending page, a page not yet final on a plate signed when final, and
    // a page that is not a primary page with data (lost, secondary) are not
    // signed.
    if (status == 3 || (status == 2 && def->sigWhenFinal()) || status < 1 || status > 3)
        return false;
    const EdcUserPerm *perm = study->getUserPerm();
    // Either of the two rights is enough, and each is asked with both the old and the new level,
    // so a user who may change the page but not move it to that level is counted here.
    if (!perm
        || !(perm->modifyData(id, visit, plate, level, newLevel)
            || perm->ecModifyData(id, visit, plate, level, newLevel))) {
        ++noPermCount;
        return false;
    }

    // The page as the one page reader reads the line the look-up gave,
    // its verdict with it: a line that does not fit its plate, or names
    // another page, is not signed, nor is anything written from it.
    const QByteArray line = "d|" + text.toUtf8() + '\n';
    // Parses the same line into a separate Record on each call. Two are needed: one keeps the page
    // as stored, the other takes the signature. PageReply gets only a view of the bytes, so line
    // has to outlive the reading.
    const auto read = [&](bool &fits) {
        PageReply reply(QByteArrayView(line), study.data());
        reply.askedFor((long long)id, visit, plate);
        PageReply::Line l;
        fits = reply.next(l) && l.kind == 'd' && l.record && l.fits;
        return fits ? std::move(l.record) : std::unique_ptr<Record>();
    };
    bool fits = false;
    std::unique_ptr<Record> stored = read(fits);
    std::unique_ptr<Record> copy = fits ? read(fits) : nullptr;
    if (!stored || !copy) {
        unfitPages << QStringLiteral("[%1, %2, %3]").arg(id).arg(visit).arg(plate);
        return false;
    }
    // Links the pair for the isChanged test below; stored gets a plain pointer, so copy must still
    // exist at that point.
    stored->setNewRecPtr(copy.get());
    QList<int> names, dates, times;
    def->getSigFields(names, dates, times);
    const DB *db = study->getDB();
    // Each text list runs parallel to its index list. A field that cannot be found still adds an
    // empty text, because leaving it out would shift the later texts onto the wrong fields.
    QStringList nameTexts, dateTexts, timeTexts;
    for (int index : std::as_const(names)) {
        const Field *f = def->getField(unsigned(index));
        QString name = db && f ? db->getSigName(int(f->getStoreLen())) : QString();
        if (f && f->getMapType() == MAP_TO_UPPER)
            name = name.toUpper();
        else if (f && f->getMapType() == MAP_TO_LOWER)
            name = name.toLower();
        nameTexts << name;
    }
    for (int index : std::as_const(dates)) {
        const Field *f = def->getField(unsigned(index));
        dateTexts << (db && f ? db->getSigDate(f->getFormat()) : QString());
    }
    for (int index : std::as_const(times)) {
        const Field *f = def->getField(unsigned(index));
        timeTexts << (db && f ? db->getSigTime(f->getFormat()) : QString());
    }
    copy->addSignature(names, nameTexts, dates, dateTexts, times, timeTexts);
    // The count is tested because 0 - 1 converted to unsigned would become a huge index.
    if (copy->count() > 0)
        copy->setField(unsigned(copy->count() - 1), QStringLiteral("*"));

    // Tested before the new level is written, so a level move alone does not count as a change: a
    // page whose signature would stay the same is neither saved nor moved.
    if (!stored->isChanged()) {
        ++sameSignCount;
        return false;
    }
    // Field 1 is the level, the same position it was read from in the looked-up line.
    copy->setField(1u, newLevel);
    const QString body = QLatin1String("d|") + copy->getRecordString() + QLatin1String("|\r\n");
    if (!request->putRecord(id, plate, visit, body, request->copyForWrite(id, plate, visit))) {
        // The loss is tested first, so that a save cut off by the connection is not reported as
        // refused by the server.
        if (lostAt(id, visit, plate))
            return false;
        // A refused save is a failure of its own, not a page out of reach.
        ++saveFailedCount;
        saveFailedWhy << tr("[%1, %2, %3]: %4")
                             .arg(id)
                             .arg(visit)
                             .arg(plate)
                             .arg(request->message.isEmpty() ? tr("the server did not say why") : request->message);
        return false;
    }
    // The test for a negative id matters, since -1 converted to quint64 would equal the id with
    // all bits set.
    if (currentId >= 0 && quint64(currentId) == id && currentVisit == int(visit) && currentPlate == int(plate))
        currentSigned = true;
    // Written with the first signed page, so the list stays empty when nothing was signed. The
    // untranslated "Visit" and "Plate" have five letters, matching the five-wide number columns
    // below. asprintf takes its %s arguments as UTF-8, hence the conversions.
    if (signedList.isEmpty())
        signedList << QString::asprintf("%-19s|%s|%s|%-12s|", tr("ID").toUtf8().constData(),
            tr("Visit").toUtf8().constData(), tr("Plate").toUtf8().constData(), tr("Raster").toUtf8().constData());
    const QByteArray image = copy->getImageName().toUtf8();
    signedList << QString::asprintf(
        "%-19lld|%-5d|%-5d|%-12s|", static_cast<long long>(id), int(visit), int(plate), image.constData());
    return true;
}
