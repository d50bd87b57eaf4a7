/*
 * Keeps the keys, the form handling and the lock of the new keys for the dialogs derived from it.
 * The form's slots mostly pass the widgets to KeyFormShared and store the answer in the new keys,
 * while slotOk hands over to the derived fixStudy or changeKeys. The lock follows a fixed path:
 * lockNewKeysAt takes it, slotLockLost marks it when the session loses it, retakeLostKeysLock
 * restores and rechecks it before the change is written, and handOverNewKeysLock then gives it to
 * the caller. Until that hand-over, reject() and the destructor let it go.
 */
#include "dataview/KeyFormDialog.h"

#include "dataview/KeyFormShared.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/PageAnew.h"
#include "net/RequestPath.h"
#include "util/Beep.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QRadioButton>

KeyFormDialog::KeyFormDialog(const Look &how, QWidget *parent)
    : QDialog(parent)
    , look(how)
{
    // Creates the form's widgets, so everything below that touches them has to come after it.
    setupUi(this);
    KeyFormShared::setupForm(this, *this);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(rsnVal);
    KeyFormShared::connectForm(this);
    visitButtons = { vg_0, vg_1 };
}

KeyFormDialog::~KeyFormDialog()
{
    // A lock nobody took over must not outlive the dialog.
    releaseNewKeys();
    // Comes after the release above, which goes through the request. A request this dialog did not
    // make itself is left to its owner.
    if (ownsRequest)
        delete request;
    request = nullptr;
}

void KeyFormDialog::makeRequest(QObject *receiver)
{
    // One request serves the dialog for its whole life, so later calls change nothing.
    if (!study || request)
        return;
    request = new EdcRequest(study->getDB(), receiver);
    request->setStudy(study);
    ownsRequest = true;
    if (DB *db = study->getDB()) {
        // Both signals lead to the same slot: whether the lock is gone or was taken back after a
        // gap, someone else may have changed the page in between.
        connect(db, &DB::lockLost, this, &KeyFormDialog::slotLockLost, Qt::UniqueConnection);
        connect(db, &DB::lockTakenBack, this, &KeyFormDialog::slotLockLost, Qt::UniqueConnection);
    }
}

void KeyFormDialog::resetKeys()
{
    // -1 stands for a key not set, as 0 could be read as a real number.
    newStudy = newSite = newVisit = newPlate = -1;
    newPatient = -1;
    oldStudy = oldSite = oldVisit = oldPlate = -1;
    oldPatient = -1;
    newQcSite.clear();
    oldQcSite.clear();
    newQcDate.clear();
    oldQcDate.clear();
    imageName.clear();
    KeyFormShared::resetForm(*this);
}

void KeyFormDialog::backToDialog()
{
    // Brings the user back to this window after a nested dialog closed without a result.
    activateWindow();
    setFocus();
}

void KeyFormDialog::createVisitWidget(int plate)
{
    // The function passed in connects a visit button to slotNewVisit, so buttons made for the page
    // report their choice like the form's own.
    KeyFormShared::createVisitWidget(
        this, *this, study, plate, oldVisit, visitButtons, look.buttonFocus,
        [this](QRadioButton *b) { connect(b, &QRadioButton::toggled, this, &KeyFormDialog::slotNewVisit); }, newQcSite,
        newQcDate);
}

// ---- results ----------------------------------------------------------------------

void KeyFormDialog::getNewKeys(int &site, qint64 &patient, int &visit, int &plate, QString &message) const
{
    site = newSite;
    patient = newPatient;
    visit = newVisit;
    plate = newPlate;
    // The reason text is built from the old and new keys together with the form, so it fits only
    // while the members still hold this change.
    message
        = KeyFormShared::keysMessage(*this, oldPatient, oldVisit, oldPlate, newStudy, newPatient, newVisit, newPlate);
}

void KeyFormDialog::getNewKeys(
    int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const
{
    // The shorter form fills the keys and the message; only the two report values are settled
    // here. With a new site of 12 and no new date, the caller gets 12 and the old date.
    getNewKeys(site, patient, visit, plate, message);
    // A site or report date the user left empty is the page's own: the
    // report moved only to another page number keeps both, as the control
    // number it keeps is made of them.
    qcSite = newQcSite.isEmpty() ? oldQcSite : newQcSite;
    qcDate = newQcDate.isEmpty() ? oldQcDate : newQcDate;
}

// ---- choosing values ---------------------------------------------------------------

void KeyFormDialog::slotNewVisit(bool checked)
{
    KeyFormShared::newVisitChosen(*this, study, visitButtons, checked);
}

void KeyFormDialog::slotNewStudy(const QString &text)
{
    // Text that is no number becomes 0 and so fails the range test below. With old study 7, the
    // entries 0, 7 and 256 leave OK disabled, while 8 enables it.
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void KeyFormDialog::slotPlateLookup()
{
    // Either of the two sort settings makes this list sorted, while the visit and site lookups
    // pass them on separately.
    KeyFormShared::plateLookup(this, *this, study, look.sortedLookups || look.lookupsOpenSorted,
        [this](const QString &value) { slotPlateSelected(value); });
}

void KeyFormDialog::slotPlateSelected(const QString &value)
{
    // The visit and id boxes are shaped again only when the chosen value is taken as the new page.
    if (KeyFormShared::plateSelected(*this, value, newPlate))
        createVisitWidget(newPlate);
    // Called in either case, so a derived dialog must not assume the boxes were just rebuilt.
    plateChosen();
}

void KeyFormDialog::slotVisitLookup()
{
    KeyFormShared::visitLookup(
        this, *this, study, look.sortedLookups, [this](const QString &value) { slotVisitSelected(value); },
        look.lookupsOpenSorted);
}

void KeyFormDialog::slotVisitSelected(const QString &value)
{
    newVisit = KeyFormShared::visitSelected(*this, value);
}

void KeyFormDialog::slotSiteLookup()
{
    if (!study)
        return;
    // Built on first use and kept, so the signal is connected once and a selection arrives once.
    if (!siteLookup) {
        siteLookup = KeyFormShared::makeSiteLookup(this, study, look.sortedLookups, look.lookupsOpenSorted);
        connect(siteLookup, &LookForm::ValueSelected, this, &KeyFormDialog::slotSiteSelected);
    }
    // Placed anew at each opening, as the dialog may have been moved since the last one.
    KeyFormShared::placeLookup(siteLookup, newQcSid);
    siteLookup->exec();
}

void KeyFormDialog::slotSiteSelected(const QString &value)
{
    KeyFormShared::siteSelected(*this, value);
}

void KeyFormDialog::slotFixStudy()
{
    KeyFormShared::studyChangeToggled(*this);
    // Ticking the box changes what OK stands for, so whether it may be pressed is decided again.
    slotEnableOk();
}

void KeyFormDialog::slotEnableOk()
{
    KeyFormShared::enableOk(
        *this, study, oldPatient, oldVisit, oldPlate, newPatient, newVisit, newPlate, look.invalidId);
}

void KeyFormDialog::slotQcChanged()
{
    if (KeyFormShared::qcChanged(*this, study, oldQcSite, oldQcDate, newQcSite, newQcDate))
        slotEnableOk();
}

// ---- OK and Cancel ------------------------------------------------------------------------

void KeyFormDialog::slotCancel()
{
    // Goes through the virtual reject(), so Cancel releases the lock just as Escape does.
    reject();
}

void KeyFormDialog::reject()
{
    // Only this way out releases the lock; accept() leaves it held for the caller to take over.
    releaseNewKeys();
    QDialog::reject();
}

void KeyFormDialog::slotOk()
{
    // Neither branch closes the dialog from here: the derived method calls accept() once it
    // succeeds, and otherwise the dialog stays open.
    if (studyCk->isChecked())
        fixStudy();
    else
        changeKeys();
}

// ---- the lock of the new keys ---------------------------------------------------------------

EDC_Lock KeyFormDialog::newKeysLockLevel(EDC_Lock studyLevel, bool patientChanged, bool visitChanged)
{
    // At the assessment level, moving a page from visit 1 to visit 2 locks the new assessment,
    // while changing only its page number gives EDC_LOCK_VIEW, meaning no new lock. At the page
    // level the new page is locked whatever changed.
    switch (studyLevel) {
    case EDC_LOCK_PAGE:
        return EDC_LOCK_PAGE;
    case EDC_LOCK_ASSESSMENT:
        return patientChanged || visitChanged ? EDC_LOCK_ASSESSMENT : EDC_LOCK_VIEW;
    case EDC_LOCK_PATIENT:
        return patientChanged ? EDC_LOCK_PATIENT : EDC_LOCK_VIEW;
    default:
        return EDC_LOCK_VIEW;
    }
}

LockHandle KeyFormDialog::lockKeys(EdcRequest *request, EDC_Lock level, qint64 patient, int visit, int plate)
{
    // The level decides how many keys are named: the fewer are passed, the more the lock covers.
    switch (level) {
    case EDC_LOCK_PAGE:
        return request->takeLock(quint64(patient), visit, plate);
    case EDC_LOCK_ASSESSMENT:
        return request->takeLock(quint64(patient), visit);
    case EDC_LOCK_PATIENT:
        return request->takeLock(quint64(patient));
    default:
        return LockHandle();
    }
}

bool KeyFormDialog::lockNewKeysAt(EDC_Lock level, bool serverReason, QString &text)
{
    // Set before anything is tried, so every refusal below has words to show. It is also left
    // there on success, so the caller has to replace it before showing text.
    text = tr("New key [%1,%2,%3] is currently in use - try again later.").arg(newPatient).arg(newVisit).arg(newPlate);
    if (level == EDC_LOCK_VIEW)
        return true;
    if (!request)
        return false;
    LockHandle taken = lockKeys(request, level, newPatient, newVisit, newPlate);
    if (!taken) {
        // Only another user's lock means the keys are in use; any other
        // refusal says what went wrong.
        if (serverReason && request->lastStatus != 409 && !request->message.isEmpty())
            text = request->message.toHtmlEscaped();
        return false;
    }
    // Reached only with a lock in hand; a refused try leaves keysLock as it was.
    keysLock = std::move(taken);
    keysReadAnew = false;
    // Forgets the page read at earlier keys, so that it cannot be compared with the page at these.
    // The derived dialog fills it after its own check.
    newKeysRead = PageCopy();
    return true;
}

LockHandle KeyFormDialog::handOverNewKeysLock()
{
    // The mark concerns a lock that is no longer the dialog's, so it goes with the handle.
    keysReadAnew = false;
    return std::move(keysLock);
}

void KeyFormDialog::slotLockLost(const QString &lockPath)
{
    // The connection reports lost locks by path, and others than this one may be among them. Here
    // the loss is only marked; taking the lock again waits until the change is about to be
    // written.
    if (holdsNewKeysLock() && keysLock.path() == lockPath)
        keysReadAnew = true;
}

bool KeyFormDialog::retakeLostKeysLock(QString &why)
{
    why.clear();
    // With no lock taken, as at EDC_LOCK_VIEW, there is nothing to restore and the change may go
    // on.
    if (!holdsNewKeysLock())
        return true;
    if (!keysLock.isHeld()) {
        quint64 id = 0;
        qint64 visit = -1;
        qint64 plate = -1;
        // The keys come from the path of the lost lock, so the same lock is asked for again at its
        // own level, not one built from newVisit and newPlate.
        SessionLocks::recordLockKeys(keysLock.path(), id, visit, plate);
        LockHandle again = request ? request->takeLock(id, int(visit), int(plate)) : LockHandle();
        if (!again) {
            const QString refusal = request && !request->message.isEmpty() ? request->message : tr("no answer");
            why = tr("The keys were not changed: the lock of the new keys, which the session lost, could not be "
                     "taken again. The server says: \"%1\"")
                      .arg(refusal.toHtmlEscaped());
            releaseNewKeys();
            return false;
        }
        // The new hold first, then the old handle goes: the lock stays.
        keysLock = std::move(again);
    }
    // A lock held without a break kept others out, so the page read at the check still counts.
    if (!keysReadAnew)
        return true;
    PageCopy now;
    // Holding the lock again is not enough, as the page may have been changed while it was free.
    // Any result other than Unchanged, a failed comparison included, stops the change.
    if (PageAnew::check(study, quint64(newPatient), unsigned(newVisit), unsigned(newPlate), newKeysRead, why, &now)
        != PageAnew::Unchanged) {
        why += tr("<br>Change the keys again to check them against the page now stored under them.");
        releaseNewKeys();
        return false;
    }
    // From here on newKeysCopy() returns the page as just read, which is what the change names as
    // its copy.
    newKeysRead = now;
    keysReadAnew = false;
    return true;
}

bool KeyFormDialog::releaseNewKeys(bool)
{
    // What the caller does next (another try at other keys, the view's lock
    // of the page, another user's) finds the lock free on the server.
    // Without a lock the request is not asked: the view that made it may be
    // gone before this dialog (a child it deletes first).
    if (keysLock && request)
        request->letGo(keysLock);
    else
        keysLock.release();
    // Cleared with the lock, so that the next one does not start out marked as lost.
    keysReadAnew = false;
    return true;
}

// ---- the checks -----------------------------------------------------------------------------

bool KeyFormDialog::checkPatient(const QString &tooLong, const QString &noPermission, QString &text)
{
    if (!study)
        return false;
    Plate *to = study->getPlate(unsigned(newPlate));
    // A width of 0 means that no limit is known, and the length test is skipped.
    const int width = to && to->getField(6u) ? KeyFormShared::storeLimit(to, 6u) : 0;
    // With a width of 5 the id 123456 is refused, as it has six digits. A minus sign would count
    // as a character too.
    if (width > 0 && QString::number(newPatient).size() > width) {
        text = tooLong.arg(newPatient);
        return false;
    }
    // A negative id would wrap to a huge unsigned number, so it is never looked up and is refused
    // just below.
    const unsigned int site = newPatient >= 0 ? study->centers.FindCenter(quint64(newPatient)) : 0u;
    if (newPatient < 0 || !study->centers.getCenter(site)) {
        text = noPermission.arg(newPatient);
        return false;
    }
    // Set only once the id has passed; after a refusal newSite keeps its former value.
    newSite = int(site);
    return true;
}

bool KeyFormDialog::checkCreateRights(
    int saveLevel, Record *page, bool pageKnown, bool &atLevel, bool &atZero, bool &needPassword, QString &text)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const quint64 id = quint64(newPatient);
    const unsigned v = unsigned(newVisit);
    const unsigned p = unsigned(newPlate);
    if (!perm || !perm->isPlateVisible(id, v, p)) {
        text = tr("You do not have permission to use the new keys: [%1,%2,%3]")
                   .arg(newPatient)
                   .arg(newVisit)
                   .arg(newPlate);
        return false;
    }
    // The two answers are followed side by side and can only turn from true to false. Say the
    // level is 2: if records are allowed at both but queries only at 0, atLevel ends false, and a
    // missing right to create reasons at 0 then refuses the keys, even if reasons were allowed at
    // 2.
    atLevel = perm->createData(id, v, p, saveLevel);
    atZero = perm->createData(id, v, p, 0);
    if (!atLevel && !atZero) {
        text = tr("You do not have permission to create new record for the specified sign off level");
        return false;
    }
    if (pageKnown) {
        QList<QC_record *> queries;
        // Only the count matters: a page without queries needs no right to create them.
        if (page && page->getAllQCs(queries) > 0) {
            atLevel = atLevel && perm->createQc(id, v, p, saveLevel);
            atZero = atZero && perm->createQc(id, v, p, 0);
            if (!atLevel && !atZero) {
                text = tr("You do not have permission to create Query for the specified sign off level");
                return false;
            }
        }
        // Reasons are asked for whether or not the page holds any: the key
        // change itself is written as one.
        atLevel = atLevel && perm->createRsn(id, v, p, saveLevel);
        atZero = atZero && perm->createRsn(id, v, p, 0);
        if (!atLevel && !atZero) {
            text = tr("You do not have permission to create Reason for the specified sign off level");
            return false;
        }
    }
    // Reached only when every right was granted; an earlier return leaves the caller's value
    // untouched.
    needPassword = perm->needPassword(id, v, p);
    return true;
}

// ---- small handlers ---------------------------------------------------------------------------

bool KeyFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The bar separates the fields of the lines the reason travels in.
    if (watched == rsnVal && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Bar) {
        systemBeep();
        // Returning true swallows the key, so the bar never reaches the box; the beep tells the
        // user why nothing appeared.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void KeyFormDialog::slotCustomContextMenuRequested()
{
    if (!editMenu || !editMenu->menu())
        return;
    // popup() returns at once, while exec() holds this slot until the menu closes.
    if (look.popupMenu)
        editMenu->menu()->popup(QCursor::pos());
    else
        editMenu->menu()->exec(QCursor::pos());
}

void KeyFormDialog::showEvent(QShowEvent *event)
{
    // Measured at each showing, because shaping the boxes for a page can change the room the form
    // needs.
    setMinimumSize(sizeHint());
    QDialog::showEvent(event);
}
