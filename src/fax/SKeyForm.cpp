/*
 * Fills the key form with a record's old keys, checks what the user enters against the study, the
 * permissions and the server, and leaves the outcome in members for the caller to read. setStudy()
 * has to come before setRecord(), which stops early without a study. OK runs fixKeysOk(), which
 * sets newPlate, newVisit and newPatientId; the verify methods take their input from those members
 * and return only an error text. Once the new keys are locked, a refusal or a cancel gives the
 * locks back, while acceptance leaves them held.
 */
#include "fax/SKeyForm.h"

#include "dataview/KeyFormShared.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/EdcRequest.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

namespace {

// Counts decimal digits without the sign, so -120 gives 3 and 0 gives 1.
int digitCount(long long value)
{
    return int(QString::number(value < 0 ? -value : value).size());
}

} // namespace

SKeyForm::SKeyForm(QWidget *parent)
    : KeyFormDialog({ false, Qt::WheelFocus, tr("Invalid patient ID!"), false, false, true }, parent)
{
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Review Images: Fix Keys"));
    // The image review writes the reason of a fix itself.
    rsnVal->hide();
    rsnLbl->hide();
}

// The level is kept for lockNewKeys(), which derives the level of the new keys' lock from it.
void SKeyForm::setStudy(Study *s, EDC_Lock level)
{
    study = s;
    lockLevel = level;
    makeRequest(nullptr);
}

// The flags and the form are reset before the record is looked at, so a null, empty or lost record
// stops here without its keys being read.
void SKeyForm::setRecord(Record *r, const QString &image)
{
    record = r;
    keyExists = oldNeedPassword = newNeedPassword = false;
    resetKeys();
    imageName = image;
    if (!study || !record || record->count() == 0 || record->isLost(false))
        return;
    // Another study can be chosen only for an image whose media type is CRF.
    studyCk->setEnabled(study->getMediaType(imageName) == QLatin1String("CRF"));
    oldPatientId = record->getPatientID();
    oldVisit = int(record->getVisitNumber());
    oldPlate = int(record->getPlateNumber());
    oldStudy = int(study->getNumber());
    // Without a permission object no password is asked for on account of the old keys;
    // verifyNewKeysPerm() refuses a key change in that case.
    const EdcUserPerm *perm = study->getUserPerm();
    oldNeedPassword
        = perm && perm->needPassword((unsigned long long)oldPatientId, unsigned(oldVisit), unsigned(oldPlate));
    Plate *p = study->getPlate(501u);
    // Fields 7 and 8 are taken as QC site and date only if plate 501 answers isNew501Plate();
    // otherwise neither member is assigned here.
    if (oldPlate == 501 && p && p->isNew501Plate()) {
        oldQcSite = record->getField(7u);
        oldQcDate = record->getField(8u);
    }
    oldSnum->setText(QString::number(oldStudy));
    oldPnum->setText(KeyFormShared::threeDigits(oldPlate));
    // The new page starts out equal to the old one, so leaving it alone counts as no change.
    newPnum->setText(KeyFormShared::threeDigits(oldPlate));
    oldVnum->setText(QString::number(oldVisit));
    // The label shows the ID as field 6 holds it, while comparisons use the number in
    // oldPatientId.
    oldPid->setText(record->getField(6u));
    createVisitWidget(oldPlate);
}

// After the shared form has rebuilt its visit input for the plate, the window grows where the
// content needs more room but never shrinks: 500x300 with a hint of 450x340 becomes 500x340.
void SKeyForm::createVisitWidget(int plate)
{
    if (!study || !study->getPlate(unsigned(plate)))
        return;
    KeyFormDialog::createVisitWidget(plate);
    const QSize hint = sizeHint();
    if (width() < hint.width() || height() < hint.height())
        resize(qMax(width(), hint.width()), qMax(height(), hint.height()));
}

void SKeyForm::showEvent(QShowEvent *e)
{
    // The shared form's minimum height leaves room for the reason rows this
    // dialog hides; it opens at the height of what it shows.
    setMinimumSize(QSize(minimumWidth(), 0));
    const QSize hint = sizeHint();
    setMinimumSize(hint);
    // A wider window keeps its width but the height follows the hint: 600x500 with a hint of
    // 480x320 opens as 600x320.
    resize(qMax(width(), hint.width()), hint.height());
    QDialog::showEvent(e);
}

// ---- OK ----------------------------------------------------------------------------

void SKeyForm::showError(const QString &text)
{
    MesgForm m(this);
    m.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    m.setIcon(QMessageBox::Critical);
    // The error texts carry markup such as <b> and <br>, so text from the study or the server has
    // to be escaped before it is put into them.
    m.setMesg(text, true);
    m.setMinimumSize(m.sizeHint() + QSize(20, 20));
    m.exec();
}

// When a check fails or the user declines, the dialog stays open with the input in place for
// another try.
void SKeyForm::changeKeys()
{
    if (fixKeysOk()) {
        if (QWidget *w = parentWidget())
            w->window()->activateWindow();
        accept();
    }
}

// Confirms a move to the study in newStudy, with the password or a plain question. No new keys are
// checked or locked on this path; the caller recognises it by isFixStudy().
void SKeyForm::fixStudy()
{
    // One arg() call with several strings replaces the markers in a single pass, so a "%3" inside
    // an image name is not taken for a marker.
    QString text = tr("You have indicated that this page (page <b>%1</b>, name <b>%2</b>) does not belong to study "
                      "<b>%3</b> and should belong to study <b>%4</b>.")
                       .arg(QString::asprintf("%03d", oldPlate), imageName.toHtmlEscaped(),
                           QString::asprintf("%03d", oldStudy), QString::asprintf("%03d", newStudy))
        + QStringLiteral("<p>") + tr("Changing the study number will send this page to the router.")
        + QStringLiteral("</p>");
    if (oldNeedPassword) {
        text += QStringLiteral("<p align=left><b><font color=red>")
            + tr("Password is required to save changes to this page.")
            + QStringLiteral("</font></b></p><p align=left><b>") + tr("Please enter password")
            + QStringLiteral(":</b></p>");
        if (EDC::verifyPassword(text, false, false, true))
            accept();
        // A password that is not accepted ends here as well, leaving the dialog open.
        return;
    }
    AskForm ask(this);
    ask.setMesg(windowTitle(), text, tr("OK to continue?"), true);
    ask.setButtonLabel(tr("OK"), tr("Cancel"));
    ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
    if (ask.exec() == QDialog::Accepted)
        accept();
}

// The plate is read first because the visit and patient checks depend on newPlate. The lookup at
// the new keys runs after locking, so its answer still holds when the user confirms. True means
// confirmed with the locks held.
bool SKeyForm::fixKeysOk()
{
    QString err;
    keyExists = false;
    // Empty or non-numeric text reads as 0, which differs from a real old page and so goes through
    // verifyPlate().
    newPlate = newPnum->text().toInt();
    if (newPlate != oldPlate && !verifyPlate(err)) {
        showError(err);
        return false;
    }
    // An empty visit means "keep the old one". A new plate forces the check even for an unchanged
    // visit: moving visit 10 from plate 5 to 7 must satisfy plate 7's visit field and visit 10's
    // plate list.
    newVisit = newVnum->text().isEmpty() ? oldVisit : newVnum->text().toInt();
    if ((newVisit != oldVisit || newPlate != oldPlate) && !verifyVisit(err)) {
        showError(err);
        return false;
    }
    // The ID follows the same rule as the visit: empty keeps the old one, and a changed plate
    // checks it again.
    newPatientId = newPid->text().isEmpty() ? oldPatientId : newPid->text().toLongLong();
    if ((newPatientId != oldPatientId || newPlate != oldPlate) && !verifyPatient(err)) {
        showError(err);
        return false;
    }
    // Both run even if no key changed. Permission comes first, so no lock is requested for keys
    // the user may not use.
    if (!verifyNewKeysPerm(err) || !lockNewKeys(err)) {
        showError(err);
        return false;
    }
    const bool plateChanged = newPlate != oldPlate;
    const bool visitChanged = newVisit != oldVisit;
    const bool idChanged = newPatientId != oldPatientId;
    QString text = tr("You are about to change:");
    if (plateChanged)
        text += tr("<br> - the page from <b>%1</b> to <b>%2</b>").arg(oldPnum->text(), newPnum->text());
    if (visitChanged)
        text += tr("<br> - the assessment from <b>%1</b> to <b>%2</b>")
                    .arg(oldVnum->text().toHtmlEscaped(),
                        (vg_fm->isVisible() ? newVlbl->text() : newVnum->text()).toHtmlEscaped());
    if (idChanged)
        text += tr("<br> - the ID from <b>%1</b> to <b>%2</b>").arg(oldPid->text(), newPid->text());
    // From here on the locks are held, so each return of false must release them first. This call
    // also sets keyExists, which picks the wording below.
    if (!verifyNewKeys(err)) {
        unlockNewKeys();
        showError(err);
        return false;
    }
    if (keyExists)
        text += tr("<br><br>A record with these keys already exists.")
            + tr("<br>This image <b>%1</b> will be saved as a secondary image of the existing record.")
                  .arg(imageName.toHtmlEscaped());
    else
        text += tr("<br><br>A new blank pending record with this image <b>%1</b> will be created.")
                    .arg(imageName.toHtmlEscaped());
    // A password needed for either the old or the new keys is enough to ask for it, and entering
    // it replaces the Yes/No question.
    if (oldNeedPassword || newNeedPassword) {
        const QString ask = QStringLiteral("<p align=center>") + text + QStringLiteral("</p>")
            + tr("<p align=center><b><font color=red size=+1>Password is required to save changes to this "
                 "page!</font></b></p><p align=center><b>Please enter password:</b></p>");
        if (!EDC::verifyPassword(ask, false, false, true)) {
            unlockNewKeys();
            return false;
        }
        return true;
    }
    AskForm ask(this);
    ask.setMesg(windowTitle(), text,
        tr("This change can not be undone. Are you sure you wish to change keys for this image?"), true);
    ask.setButtonLabel(tr("Yes"), tr("No"));
    ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
    if (ask.exec() != QDialog::Accepted) {
        unlockNewKeys();
        return false;
    }
    return true;
}

// ---- checks ------------------------------------------------------------------------

bool SKeyForm::verifyPlate(QString &err)
{
    if (study && study->getPlate(unsigned(newPlate)))
        return true;
    err = tr("The specified page number does no exist, or no permission on this page.");
    return false;
}

// Tests newVisit against the visit field (field 5) of the new plate, then against the visit map. A
// plate without that field skips the first part.
bool SKeyForm::verifyVisit(QString &err)
{
    Plate *p = study ? study->getPlate(unsigned(newPlate)) : nullptr;
    Field *f = p ? p->getField(5u) : nullptr;
    if (f) {
        if (f->getType() == Field::TYPE_NUMBER) {
            // With a limit of 3, visit 999 passes and 1000 is refused; a limit of 0 or less turns
            // the test off.
            const int limit = KeyFormShared::storeLimit(p, 5u);
            if (limit > 0 && digitCount(newVisit) > limit) {
                err = tr("Assessment %1 is larger than storage size").arg(newVisit);
                return false;
            }
        }
        if (!EDC::isLegalValue(f, QString::number(newVisit))) {
            err = tr("The specified assessment is an illegal value.<br>")
                + tr("Legal values are <b>%1.</b>").arg(f->decodeLegalRange().toHtmlEscaped());
            return false;
        }
    }
    // Plate 501 is not looked up in the visit map; the field checks above still apply to it.
    if (newPlate == 501)
        return true;
    const VisitRecord *entry = study ? study->visitMap.getVisitRecord(newVisit) : nullptr;
    if (!entry) {
        err = tr("No such assessment <b>%1</b> defined in the visit map.").arg(newVisit);
        return false;
    }
    // The plate may be listed for the visit as required, optional or missed; any one of them is
    // enough.
    if (!entry->isReqPlate(newPlate) && !entry->isOptPlate(newPlate) && !entry->isMissPlate(newPlate)) {
        err = tr("No such plate <b>%1</b> defined within assessment <b>%2</b> in the visit map.")
                  .arg(newPlate)
                  .arg(newVisit);
        return false;
    }
    return true;
}

bool SKeyForm::verifyPatient(QString &err)
{
    return checkPatient(tr("ID %1 is larger than storage size"), tr("No permission on this patient ID: %1"), err);
}

// Needs both sight of the new keys and the right to create a record there. newNeedPassword is
// updated only on success, and fixKeysOk() reads it only then.
bool SKeyForm::verifyNewKeysPerm(QString &err)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const auto id = (unsigned long long)newPatientId;
    if (!perm || !perm->isPlateVisible(id, unsigned(newVisit), unsigned(newPlate))) {
        err = tr("You do not have permission to use the new keys: [%1,%2,%3]")
                  .arg(newPatientId)
                  .arg(newVisit)
                  .arg(newPlate);
        return false;
    }
    if (!perm->createData(id, unsigned(newVisit), unsigned(newPlate), 0)) {
        err = tr("You do not have permission to create new record with Pending status.");
        return false;
    }
    newNeedPassword = perm->needPassword(id, unsigned(newVisit), unsigned(newPlate));
    return true;
}

// The lock level depends on whether the patient or the visit changed; a change of plate alone is
// not passed on.
bool SKeyForm::lockNewKeys(QString &err)
{
    return lockNewKeysAt(newKeysLockLevel(lockLevel, newPatientId != oldPatientId, newVisit != oldVisit), false, err);
}

bool SKeyForm::unlockNewKeys()
{
    return releaseNewKeys(false);
}

// True means the change may go on, not that a record exists; that answer is in keyExists. Without
// a request it returns true with keyExists false and an empty page copy.
bool SKeyForm::verifyNewKeys(QString &err)
{
    keyExists = false;
    newKeysRead = PageCopy();
    if (!request)
        return true;
    const auto id = (unsigned long long)newPatientId;
    // The page at the new keys as it stands under their lock: the copy the
    // key change names for the page it writes there (a page read anew
    // before the change where the session lost that lock meanwhile).
    int level = 0;
    request->getDbRecord(id, unsigned(newPlate), unsigned(newVisit), level);
    newKeysRead = request->pageCopy;
    // Clears whatever reading the page left behind, so that a message found below can only come
    // from the lookup.
    request->message.clear();
    const bool found = newPlate == 501 ? request->isKeyExist(id, unsigned(newPlate), unsigned(newVisit))
                                       : request->isKey2Exist(id, unsigned(newPlate), unsigned(newVisit));
    // A failed lookup answers "found" with the server's message: the change
    // is refused with it, never taken as a free place at the keys.
    err = request->message.toHtmlEscaped();
    if (!found)
        return true;
    if (!err.isEmpty())
        return false;
    const QStringList parts = request->result.split(QLatin1Char('|'));
    if (parts.size() >= 4) {
        // The status is the first part for plate 501 and the fourth for others. A result of
        // "0|0|0|2" gives status 2 for plate 12, so keyExists becomes true, but 0 for plate 501,
        // so it stays false.
        const int status = parts.at(newPlate == 501 ? 0 : 3).toInt();
        keyExists = status >= 1 && status <= 3;
    }
    return true;
}

// ---- what the caller reads ---------------------------------------------------------

bool SKeyForm::isFixStudy(int &studyNumber) const
{
    // studyNumber is left untouched when the box is not checked.
    if (!studyCk->isChecked())
        return false;
    studyNumber = newStudy;
    return true;
}

// Page, visit and patient are as fixKeysOk() last read them, not the current text of the inputs.
void SKeyForm::getNewKeys(int &site, long long &pid, int &visit, int &plate, QString &qcSite, QString &qcDate) const
{
    site = newSite;
    pid = newPatientId;
    visit = newVisit;
    plate = newPlate;
    qcSite = newQcSite;
    qcDate = newQcDate;
}

// Builds a text such as "Keys changed from [1001,10,5] to [1002,10,5]". It does not go through
// tr(), so it reads the same in any interface language.
QString SKeyForm::getReason() const
{
    if (studyCk->isChecked())
        return QStringLiteral("Keys [%1,%2,%3] identified as belonging to study %4")
            .arg(oldPatientId)
            .arg(oldVisit)
            .arg(oldPlate)
            .arg(newStudy);
    QString reason = QStringLiteral("Keys changed from [%1,%2,%3] to [%4,%5,%6]")
                         .arg(oldPatientId)
                         .arg(oldVisit)
                         .arg(oldPlate)
                         .arg(newPatientId)
                         .arg(newVisit)
                         .arg(newPlate);
    // The hidden reason box is still read; simplified() folds its line breaks into spaces, keeping
    // the reason on one line.
    const QString extra = rsnVal->toPlainText().simplified();
    if (!extra.isEmpty())
        reason += QStringLiteral(": ") + extra;
    return reason;
}
