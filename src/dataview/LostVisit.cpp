/*
 * Marks the missing required pages of one assessment lost, or takes their lost markers back,
 * writing each page to the server as it goes. setVisitItem binds the dialog to a tree item and
 * makes the request object that every later step shares. A save takes the lock, gathers candidate
 * pages by asking the server about each, asks for a password if one of them needs it, and then
 * sends the pages one by one. Pages that fail are restored in memory and listed with their cause
 * in the summary, while the others stay changed.
 */
#include "dataview/LostVisit.h"

#include "dataview/PipeKeyFilter.h"
#include "dataview/RecordKeysText.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/LostReason.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/PageAnew.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QMessageBox>

#include <memory>

namespace {

// What a page's record held before the dialog changed it, so that a page
// whose request fails is left as it was.
struct RecordState
{
    Record *record = nullptr;
    QString status;
    QString level;
    bool isNew = false;
    // A copy and not a pointer to the record's marker, because the change puts another marker in
    // its place.
    std::unique_ptr<LOST_record> marker;
    bool hadMarker = false;
    // Holds the earlier reason on field 6, the field on which unmarking adds its own reason.
    std::unique_ptr<RSN_record> reason;
    bool hadReason = false;

    explicit RecordState(Record *r)
        : record(r)
    {
        status = r->getField(0);
        level = r->getField(1);
        isNew = r->isNew;
        if (LOST_record *m = r->getLOST(true)) {
            marker = std::make_unique<LOST_record>(*m);
            hadMarker = true;
        }
        if (RSN_record *why = r->getRSN(6, true)) {
            reason = std::make_unique<RSN_record>(*why);
            hadReason = true;
        }
    }

    // Works once per snapshot: release() gives the saved copies to the record and leaves the
    // snapshot without them. reasonAdded tells whether the change put a reason on field 6; when
    // marking it is false, and the record's reasons are left alone.
    void restore(bool reasonAdded)
    {
        record->setLOST(hadMarker ? marker.release() : nullptr);
        if (reasonAdded) {
            // An earlier reason is put back; if there was none, the one the change added is looked
            // up and deleted.
            if (hadReason)
                record->addRSN(reason.release());
            else if (RSN_record *added = record->getRSN(6, true))
                record->deleteRSN(added);
        }
        record->setField(0, status);
        record->setField(1, level);
        record->isNew = isNew;
    }
};

} // namespace

// One page that passed the mode's test, with what the server said of it, carried from the
// gathering pass to the sending pass.
struct LostVisit::Candidate
{
    RecordTreeItem *item;
    int plate;
    // The marker's line as the server returned it; filled when unmarking and empty when marking.
    QString line;
    // What the dialog's own look-up read of the page: the copy its write
    // names, whatever the tree item read (or never read) of it.
    PageCopy copy;
};

// As the prompt is added first, the index in whyBox is the reason code, and index 0 means that
// nothing is chosen yet.
LostVisit::LostVisit(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Mark Assessment Lost"));
    idLbl->clear();
    whyBox->addItem(tr("Select a reason..."));
    for (int code = 1; code <= 10; ++code)
        whyBox->addItem(lostReasonLabel(code));
    connect(cancelBtn, &QPushButton::clicked, this, &LostVisit::slotCancel);
    connect(saveBtn, &QPushButton::clicked, this, &LostVisit::slotSave);
    connect(whyBox, qOverload<int>(&QComboBox::activated), this, &LostVisit::slotEnableSave);
    // Typing matters when unmarking, where the text decides whether saving is possible; the box
    // decides when marking.
    connect(reasonVal, &QTextEdit::textChanged, this, &LostVisit::slotEnableSave);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(reasonVal);
    reasonVal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reasonVal, &QWidget::customContextMenuRequested, this, &LostVisit::slotCustomContextMenuRequested);
    reasonVal->clearFocus();
    reasonVal->installEventFilter(this);
}

// Any mode other than marking is treated as unmarking. Saving is disabled at the end, so the user
// has to choose or type something after each call.
void LostVisit::setLostMode(LostVisit::LostMode m)
{
    mode = m == VISIT_MARK_LOST ? VISIT_MARK_LOST : VISIT_UNMARK_LOST;
    if (mode == VISIT_UNMARK_LOST) {
        setWindowTitle(QStringLiteral("Ostrella ") + tr("- Unmark Assessment Lost"));
        whyLbl->hide();
        whyBox->hide();
        detailLbl->setText(tr("Reason"));
    } else {
        setWindowTitle(QStringLiteral("Ostrella ") + tr("- Mark Assessment Lost"));
        whyLbl->show();
        whyBox->show();
        detailLbl->setText(tr("Details"));
        whyBox->setCurrentIndex(0);
    }
    saveBtn->setEnabled(false);
}

// Column 3 of the tree holds the keys: the assessment on the item, the patient on its parent and
// the site above that. An item without both ancestors returns false and leaves the keys as they
// were.
bool LostVisit::readKeys()
{
    if (!visitItem || !visitItem->parent() || !visitItem->parent()->parent())
        return false;
    visit = visitItem->text(3).toInt();
    patient = visitItem->parent()->text(3).toLongLong();
    site = visitItem->parent()->parent()->text(3).toInt();
    return true;
}

QString LostVisit::header() const
{
    return tr("<b>Site:</b> %1").arg(site) + tr(", <b>Patient:</b> %1").arg(patient)
        + tr(", <b>Assessment:</b> %1").arg(visitLabel);
}

void LostVisit::setVisitItem(Study *s, RecordTreeItem *item, bool lockIt)
{
    study = s;
    visitItem = item;
    // Keys are zeroed first, so an item whose keys cannot be read leaves patient at 0, and lock()
    // then asks for no lock.
    patient = 0;
    site = 0;
    visit = 0;
    currentPlate = 0;
    passwordNeeded = false;
    stayOpen = false;
    lockAssessment = lockIt;
    changedPlates.clear();
    visitRecord = nullptr;
    if (!s || !item)
        return;
    // The dialog can be bound more than once. Without the delete, earlier requests would live on
    // as its children until it is destroyed.
    delete request;
    request = new EdcRequest(s->getDB(), this);
    request->setStudy(s);
    // lock() needs the status of the lock request to tell a lock held by someone else from other
    // failures.
    connect(request, &EdcRequest::RequestProcessed, this, [this](int status) { lastStatus = status; });
    readKeys();
    visitRecord = s->visitMap.getVisitRecord(visit);
    visitLabel = RecordKeysText::visitLabel(s, visit, tr("(none)"));
    idLbl->setText(header());
}

// Marking needs a chosen reason and leaves the details optional. Unmarking needs text, and spaces
// or line breaks alone do not count because simplified() reduces them to nothing.
void LostVisit::slotEnableSave()
{
    if (mode == VISIT_MARK_LOST)
        saveBtn->setEnabled(whyBox->currentIndex() > 0);
    else
        saveBtn->setEnabled(!reasonVal->toPlainText().simplified().isEmpty());
}

// Ends in one of three ways: accepted when the pass ran, even if pages failed or none qualified;
// rejected when the lock was refused; or still open when the password was not confirmed, so the
// user can try again.
void LostVisit::slotSave()
{
    passwordNeeded = false;
    stayOpen = false;
    changedPlates.clear();
    // The assessment's lock is this save's: it goes when the save ends,
    // however it ends.
    LockHandle assessmentLock;
    if (!lock(assessmentLock)) {
        reject();
        return;
    }
    const bool done = mode == VISIT_MARK_LOST ? markLost() : unmarkLost();
    // Released by hand so that the lock is gone before accept() lets the caller go on.
    assessmentLock.release();
    if (done)
        accept();
    else if (!stayOpen)
        reject();
}

void LostVisit::slotCancel()
{
    reject();
}

// Returns true without taking a lock when the caller asked for none. Otherwise the lock is put
// into the caller's handle, so it lasts beyond this method and through the whole save.
bool LostVisit::lock(LockHandle &held)
{
    if (!lockAssessment)
        return true;
    // Cleared so that a status left from an earlier request is not taken for the answer to this
    // one.
    lastStatus = 0;
    if (patient > 0 && request)
        held = request->takeLock(quint64(patient), visit);
    if (held)
        return true;
    // Only a lock that another user holds is "in use"; a request that
    // failed otherwise says why.
    QString text = tr("This assessment is locked by another user.");
    // The message is escaped because the box shows rich text, where a < from the server would be
    // read as a tag.
    if (patient > 0 && request && lastStatus != 409 && !request->message.isEmpty())
        text = request->message.toHtmlEscaped();
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Database Lock"));
    box.setIcon(QMessageBox::Warning);
    box.setMesg(QStringLiteral("<br>") + text, true);
    box.exec();
    return false;
}

// Call it after candidatesOf, which sets passwordNeeded, and before sendEach, so that a refusal
// comes while no page has been changed. stayOpen then keeps slotSave from closing the dialog.
bool LostVisit::askPassword(const QString &message)
{
    if (!passwordNeeded || EDC::verifyPassword(message, false, false, true))
        return true;
    stayOpen = true;
    return false;
}

// Call it after sendEach, when both lists are complete. With three pages changed and one failed,
// the heading gets 3 and the second part counts 1. Each failure's cause is inserted as rich text,
// so whoever fills it must escape plain text first.
void LostVisit::finishSummary(const QString &heading, const QList<Failure> &failed)
{
    summary = header() + heading.arg(changedPlates.size());
    for (int plate : std::as_const(changedPlates))
        summary += QStringLiteral("<br>") + QString::number(plate) + QStringLiteral(" : ")
            + RecordKeysText::plateDescription(study, plate);
    // A page whose request failed is named with its cause, so the summary
    // never reads as if the whole assessment had changed, nor leaves the
    // user to guess why a page was not.
    if (!failed.isEmpty()) {
        summary += tr("<br><br><b>%1 pages not saved:</b><br>").arg(failed.size());
        for (const Failure &f : failed)
            summary += QStringLiteral("<br>") + QString::number(f.plate) + QStringLiteral(" : ")
                + RecordKeysText::plateDescription(study, f.plate) + QStringLiteral("<br>&nbsp;&nbsp;&nbsp;") + f.why;
    }
}

// Describes the request's latest failure as rich text, so it must be called before the request is
// used again. The checks run from the most specific to the general one: with no message and status
// 500, the text quotes "no answer (status 500)".
QString LostVisit::requestCause() const
{
    if (!request)
        return tr("Not connected");
    if (request->lastStatus == 602)
        return tr("The connection to the server is lost (%1).").arg(request->lostCause().toHtmlEscaped());
    // The connection's refusal of a write says who and when in its own
    // rich text.
    if (request->lastStatus == DB::pageWriteRefused && !request->message.isEmpty())
        return request->message;
    const QString said
        = request->message.isEmpty() ? tr("no answer (status %1)").arg(request->lastStatus) : request->message;
    return tr("The server says: \"%1\"").arg(said.toHtmlEscaped());
}

// A fresh pass: nothing changed yet and the keys read again; false when
// there is nothing to change.
bool LostVisit::readyToChange()
{
    changedPlates.clear();
    summary.clear();
    if (!study || !visitItem || !visitRecord || !request)
        return false;
    readKeys();
    return true;
}

bool LostVisit::lookUp(int plate, PageCopy &copy, QString &why)
{
    int level = 0;
    request->getDbRecord((unsigned long long)patient, unsigned(plate), unsigned(visit), level);
    // Copied out at once, because the same request object looks up the next page and the copy is
    // needed again when this one is written.
    copy = request->pageCopy;
    if (copy.isRead())
        return true;
    // A look-up that failed says nothing of the page: nothing is written
    // over what may be stored.
    why = tr("Not changed: the page could not be read to see what the server holds. %1").arg(requestCause());
    return false;
}

// The pages of the assessment to change: each required page the user may
// mark lost that the mode's test keeps (the test may note the page's line
// and copy, and names a page it could not judge in the failed list).
QList<LostVisit::Candidate> LostVisit::candidatesOf(
    const std::function<bool(Candidate &c, QList<Failure> &failed)> &keep, QList<Failure> &failed)
{
    QList<Candidate> candidates;
    EdcUserPerm *perm = study->getUserPerm();
    const unsigned long long pid = (unsigned long long)patient;
    for (int i = 0; i < visitItem->childCount(); ++i) {
        auto *child = static_cast<RecordTreeItem *>(visitItem->child(i));
        const int plate = child->text(3).toInt();
        currentPlate = plate;
        // Without a permission object no page qualifies. These checks come before the mode's test,
        // so the server is not asked about pages the user may not change.
        if (!visitRecord->isReqPlate(plate) || !perm || !perm->markLost(pid, unsigned(visit), unsigned(plate)))
            continue;
        Candidate c { child, plate, QString(), PageCopy() };
        if (!keep(c, failed))
            continue;
        // One kept page that needs a password is enough for the whole save, so the question is not
        // repeated once the flag is set. Pages the test dropped do not count.
        if (!passwordNeeded && perm->needPassword(pid, unsigned(visit), unsigned(plate)))
            passwordNeeded = true;
        candidates.append(c);
    }
    return candidates;
}

// Changes each page's record as the mode does (returning the request body)
// and writes it; a page whose request fails is put back as it was.
void LostVisit::sendEach(const QList<Candidate> &candidates, bool reasonAdded, QList<Failure> &failed,
    const std::function<QString(const Candidate &c, Record *rec)> &change)
{
    // A failure does not end the loop: later pages are still tried, and pages already written are
    // not taken back.
    for (const Candidate &c : candidates) {
        currentPlate = c.plate;
        Record *rec = c.item->getRecord();
        if (!rec) {
            failed << Failure { c.plate, tr("Not changed: the record tree holds no record of the page.") };
            continue;
        }
        // Must be taken before change() runs, since that edits the record in place.
        RecordState before(rec);
        const QString body = change(c, rec);
        // The write passes along the copy from the look-up, so it refers to the page as it was
        // when it was judged.
        if (request->putRecord((unsigned long long)patient, unsigned(c.plate), unsigned(visit), body, c.copy)) {
            changedPlates << c.plate;
        } else {
            // Restoring touches the record and not the request, so requestCause still describes
            // this page's write.
            before.restore(reasonAdded);
            failed << Failure { c.plate, requestCause() };
        }
    }
}

// Returns false only when the password is not confirmed. Having nothing to change counts as done,
// with an empty summary when the pass could not start.
bool LostVisit::markLost()
{
    if (!readyToChange())
        return true;
    const int studyNumber = int(study->getNumber());
    EdcUserPerm *perm = study->getUserPerm();
    const unsigned long long pid = (unsigned long long)patient;
    QList<Failure> failed;
    const QList<Candidate> candidates = candidatesOf(
        [&](Candidate &c, QList<Failure> &notJudged) {
            // perm needs no null check here, because candidatesOf runs this test just for pages
            // that perm allows. A page the user cannot sign at signLevel is left out without being
            // listed as failed.
            if (!perm->getSignLevels(pid, unsigned(visit), unsigned(c.plate)).contains(signLevel))
                return false;
            QString why;
            if (!lookUp(c.plate, c.copy, why)) {
                notJudged << Failure { c.plate, why };
                return false;
            }
            // Only a page for which the server holds nothing is marked.
            if (c.copy.sameAs(PageCopy::nothingStored()))
                return true;
            // A page the tree showed as holding nothing that the server now
            // holds was stored since, by another session or by this one
            // from another window or run (a data import): it is not marked
            // over, and the user hears by whom.
            const Record *shown = c.item->getRecord();
            // Belongs to the look-up just made; the next page's look-up reuses the request.
            const Record *stored = request->record;
            if (shown && shown->isNew && stored && !stored->isStatusHidden()) {
                const QString words = PageAnew::stampWords(study, stored->getModified());
                const QString by = words.isEmpty() ? QString() : tr(" (by %1)").arg(words.toHtmlEscaped());
                DB *db = study->getDB();
                const bool own = db && db->isOwnSave(quint64(pid), unsigned(visit), unsigned(c.plate), c.copy);
                notJudged << Failure { c.plate,
                    (own ? tr("Not marked lost: this session stored the page%1 from another window or run since "
                              "the assessment was shown.")
                         : tr("Not marked lost: another session stored the page%1 since the assessment was shown."))
                        .arg(by) };
            }
            // Stored pages that the tree did not show as new are passed over silently, as are
            // those for which the look-up gave no record.
            return false;
        },
        failed);
    if (!askPassword(tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to mark this "
                        "assessment lost!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>")))
        return false;

    // The level written is at least 1: a signLevel of 0 gives 1, and 2 stays 2.
    const int level = qMax(signLevel, 1);
    sendEach(candidates, false, failed, [&](const Candidate &, Record *rec) -> QString {
        auto *marker = new LOST_record();
        marker->status = 0;
        marker->level = level;
        // The index is the code: the second reason in the box has index 2 and is stored as 2. The
        // save button stays disabled at index 0.
        marker->reasonCode = whyBox->currentIndex();
        marker->reasonText = reasonVal->toPlainText().simplified();
        marker->created = study->getRecordTimestamp();
        marker->modified = marker->created;
        rec->setLOST(marker);
        // The stamps are replaced in a copy, so the record in memory keeps the study's time while
        // the request carries "*" in both places.
        LOST_record sent(*marker);
        sent.created = QStringLiteral("*");
        sent.modified = QStringLiteral("*");
        return QStringLiteral("d|") + sent.getRecordString(rec, studyNumber) + QStringLiteral("|\r\n");
    });
    finishSummary(tr("<br><br><b>%1 pages marked lost:</b><br>"), failed);
    return true;
}

// Takes the same path as markLost with a different test: the server must hold the page's key but
// no data record for it. It too returns false only when the password is not confirmed.
bool LostVisit::unmarkLost()
{
    if (!readyToChange())
        return true;
    const int studyNumber = int(study->getNumber());
    const unsigned long long pid = (unsigned long long)patient;
    QList<Failure> failed;
    const QList<Candidate> candidates = candidatesOf(
        [&](Candidate &c, QList<Failure> &notJudged) {
            QString why;
            if (!lookUp(c.plate, c.copy, why)) {
                notJudged << Failure { c.plate, why };
                return false;
            }
            // Nothing stored, or a page with data: no lost page.
            if (c.copy.sameAs(PageCopy::nothingStored()) || request->record)
                return false;
            // Asked after the look-up because it also fetches the marker's line, which the lines
            // below read from request->result.
            if (!request->isKeyExist(pid, unsigned(c.plate), unsigned(visit)))
                return false;
            // A fetch that failed leaves no line to judge: not a lost page,
            // and the summary names it.
            if (request->result.isEmpty()) {
                notJudged << Failure { c.plate,
                    tr("Not changed: the page's marker could not be read. %1").arg(requestCause()) };
                return false;
            }
            // Kept with the candidate, since the next page's requests overwrite the result.
            c.line = request->result;
            // The first field decides: a line starting "0|" is kept and one starting "7|" is not.
            return c.line.section(QLatin1Char('|'), 0, 0) == QLatin1String("0");
        },
        failed);
    if (!askPassword(tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to unmark this "
                        "assessment lost!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>")))
        return false;

    const int level = qMax(signLevel, 1);
    const QString why = reasonVal->toPlainText().simplified();
    // The true tells sendEach that each change adds a reason on field 6, so a failed write takes
    // that reason back too.
    sendEach(candidates, true, failed, [&](const Candidate &c, Record *rec) -> QString {
        // Built from the server's line and not from the tree's record, so the stored code and
        // details go back unchanged except for status and level.
        auto *marker = new LOST_record(c.line);
        marker->status = 7;
        marker->level = level;
        rec->setLOST(marker);
        auto *reason = new RSN_record(6);
        reason->setKeys(pid, unsigned(c.plate), unsigned(visit));
        reason->status = 3;
        reason->level = level;
        reason->setText(tr("No longer lost: ") + why);
        reason->created = study->getReasonTimestamp();
        reason->modified = reason->created;
        reason->changed = true;
        reason->added = true;
        rec->addRSN(reason);
        rec->setField(0, 3);
        rec->setField(1, 0);
        // The page counts as new again, which is the flag markLost tests to notice a page stored
        // meanwhile. RecordState saved the old flag, so a failed write brings it back.
        rec->isNew = true;
        RSN_record sentReason(*reason);
        sentReason.created = QStringLiteral("*");
        sentReason.modified = QStringLiteral("*");
        // One request carries two lines, the "r|" line with the reason and then the "d|" line with
        // the marker. Only the reason's stamps become "*"; the marker keeps the stamps from the
        // server's line.
        return QStringLiteral("r|") + sentReason.getRecordString(rec, studyNumber) + QStringLiteral("\r\nd|")
            + marker->getRecordString(rec, studyNumber) + QStringLiteral("|\r\n");
    });
    finishSummary(tr("<br><br><b>%1 pages unmarked lost:</b><br>"), failed);
    return true;
}

void LostVisit::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->popup(QCursor::pos());
}

// Events that the filter refuses stop here and do not reach the text field; the rest take the
// usual path.
bool LostVisit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == reasonVal && PipeKeyFilter::refuse(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// If ModalSeam has an answer waiting, the dialog is not shown and slotSave does not run: the title
// and header are noted and the answer is returned. setResult makes result() agree with the
// returned value.
int LostVisit::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("LostVisit"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("LostVisit"), windowTitle(), idLbl->text());
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
