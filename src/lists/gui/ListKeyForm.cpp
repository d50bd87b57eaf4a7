#include "lists/gui/ListKeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/SaveForm.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/EdcRequest.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QRadioButton>

ListKeyForm::ListKeyForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    KeyFormShared::setupForm(this, *this);
    for (QToolButton *b : { plateBtn, visitBtn, siteBtn }) {
        b->setFixedSize(22, 22);
        b->setFocusPolicy(Qt::NoFocus);
    }

    reasonMenu = new VXeditMenu(this, true, false);
    reasonMenu->attachWidget(rsnVal);
    KeyFormShared::connectForm(this);

    visitButtons = { vg_0, vg_1 };
}

ListKeyForm::~ListKeyForm()
{
    // A lock nobody adopted must not outlive the dialog.
    unlockNewKeys();
}

void ListKeyForm::setStudy(Study *s, EdcRequest *r)
{
    // A lock taken through the old request belongs to the old study.
    unlockNewKeys();
    study = s;
    request = r;
}

// ---- filling for a page ---------------------------------------------------------

void ListKeyForm::setRecord(Record *r, int problems)
{
    // A lock the caller neither adopted nor released is of no use to the
    // next page.
    unlockNewKeys();
    record = r;
    openProblems = problems;
    createPerm = keyExists = keepExistingRecord = oldNeedsPassword = newNeedsPassword = false;
    pageCompatible = openNewPage = true;
    saveMode = 0;
    changeMode = 0;
    newId = -1;
    newStudy = newSite = newVisit = newPlate = -1;
    qcSite.clear();
    oldQcSite.clear();
    qcDate.clear();
    oldQcDate.clear();
    imageName.clear();
    KeyFormShared::resetForm(*this);

    if (!record || !study)
        return;
    imageName = record->getImageName();
    // Only a page carrying a received fax image can go to another study.
    studyCk->setEnabled(isFaxImage(imageName));
    oldId = record->getPatientID();
    oldVisit = int(record->getVisitNumber());
    oldPlate = int(record->getPlateNumber());
    oldStudy = int(study->getNumber());
    if (EdcUserPerm *perm = study->getUserPerm())
        oldNeedsPassword = perm->needPassword(quint64(oldId), unsigned(oldVisit), unsigned(oldPlate));
    if (oldPlate == 501 && isNew501()) {
        oldQcSite = record->getField(7u);
        oldQcDate = record->getField(8u);
    }

    oldSnum->setText(QString::number(oldStudy));
    oldPnum->setText(KeyFormShared::threeDigits(oldPlate));
    {
        // The page shown is the old one: no change to judge yet.
        const QSignalBlocker block(newPnum);
        newPnum->setText(KeyFormShared::threeDigits(oldPlate));
    }
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(record->getField(6u));
    oldQcSid->setText(oldQcSite);
    oldQcRpt->setText(oldQcDate);
    createVisitWidget(oldPlate);
}

bool ListKeyForm::isNew501() const
{
    return KeyFormShared::isNew501(study);
}

void ListKeyForm::createVisitWidget(int plateNumber)
{
    KeyFormShared::createVisitWidget(
        this, *this, study, plateNumber, oldVisit, visitButtons, Qt::StrongFocus,
        [this](QRadioButton *b) { connect(b, &QRadioButton::toggled, this, &ListKeyForm::slotNewVisit); }, qcSite,
        qcDate);
}

// ---- results --------------------------------------------------------------------

void ListKeyForm::getNewKeys(int &site, long long &id, int &visit, int &plate, QString &message) const
{
    site = newSite;
    id = newId;
    visit = newVisit;
    plate = newPlate;
    message = KeyFormShared::keysMessage(*this, oldId, oldVisit, oldPlate, newStudy, newId, newVisit, newPlate);
}

void ListKeyForm::getNewKeys(
    int &site, long long &id, int &visit, int &plate, QString &message, QString &site501, QString &date501) const
{
    getNewKeys(site, id, visit, plate, message);
    site501 = qcSite;
    date501 = qcDate;
}

void ListKeyForm::transferLock()
{
    newKeysLocked = false;
}

bool ListKeyForm::unlockNewKeys()
{
    if (!newKeysLocked)
        return true;
    // Whatever the server answers, the dialog no longer counts on the lock.
    newKeysLocked = false;
    if (!request)
        return false;
    return request->unlock(quint64(lockedId), unsigned(lockedVisit), unsigned(lockedPlate));
}

// ---- choosing values ------------------------------------------------------------

void ListKeyForm::slotNewVisit(bool checked)
{
    KeyFormShared::newVisitChosen(*this, study, visitButtons, checked);
}

void ListKeyForm::slotNewStudy(const QString &text)
{
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void ListKeyForm::slotPlateLookup()
{
    KeyFormShared::plateLookup(this, *this, study, true, [this](const QString &value) { slotPlateSelected(value); });
}

void ListKeyForm::slotPlateSelected(const QString &value)
{
    if (KeyFormShared::plateSelected(*this, value, newPlate))
        createVisitWidget(newPlate);
}

void ListKeyForm::slotVisitLookup()
{
    KeyFormShared::visitLookup(this, *this, study, true, [this](const QString &value) { slotVisitSelected(value); });
}

void ListKeyForm::slotVisitSelected(const QString &value)
{
    newVisit = KeyFormShared::visitSelected(*this, value);
}

void ListKeyForm::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookForm) {
        siteLookForm = KeyFormShared::makeSiteLookup(this, study, true);
        connect(siteLookForm, &LookForm::ValueSelected, this, &ListKeyForm::slotSiteSelected);
    }
    KeyFormShared::placeLookup(siteLookForm, newQcSid);
    siteLookForm->exec();
}

void ListKeyForm::slotSiteSelected(const QString &value)
{
    KeyFormShared::siteSelected(*this, value);
}

void ListKeyForm::slotFixStudy()
{
    KeyFormShared::studyChangeToggled(*this);
    slotEnableOk();
}

// ---- enabling OK ----------------------------------------------------------------

void ListKeyForm::slotEnableOk()
{
    KeyFormShared::enableOk(
        *this, study, oldId, oldVisit, oldPlate, newId, newVisit, newPlate, tr("Invalid QC report ID!"));
}

// ---- query report control number ------------------------------------------------

void ListKeyForm::slotQcChanged()
{
    if (KeyFormShared::qcChanged(*this, study, oldQcSite, oldQcDate, qcSite, qcDate))
        slotEnableOk();
}

// ---- OK and Cancel ----------------------------------------------------------------

void ListKeyForm::slotCancel()
{
    reject();
}

void ListKeyForm::reject()
{
    unlockNewKeys();
    QDialog::reject();
}

void ListKeyForm::slotOk()
{
    if (studyCk->isChecked())
        fixStudy();
    else
        changeKeys();
}

void ListKeyForm::backToDialog()
{
    activateWindow();
    setFocus();
}

void ListKeyForm::acceptChange()
{
    if (parentWidget())
        parentWidget()->window()->activateWindow();
    accept();
}

void ListKeyForm::fixStudy()
{
    changeMode = 1;
    if (KeyFormShared::confirmStudyChange(this, oldPlate, imageName, oldStudy, newStudy, oldNeedsPassword))
        acceptChange();
}

void ListKeyForm::changeKeys()
{
    keyExists = keepExistingRecord = false;
    if (!study)
        return;
    // A lock from an earlier try may name keys the user has changed since.
    unlockNewKeys();

    QString error;
    newPlate = newPnum->text().toInt();
    newVisit = newVnum->text().isEmpty() ? oldVisit : newVnum->text().toInt();
    bool validId = true;
    newId = newPid->text().isEmpty() ? oldId : newPid->text().toLongLong(&validId);
    const bool plateChanged = newPlate != oldPlate;
    if (!plateChanged)
        pageCompatible = true;

    bool passed = true;
    if (!validId) {
        newId = oldId;
        error = tr("Invalid QC report ID!");
        passed = false;
    }
    if (passed && plateChanged)
        passed = verifyPlate(error);
    if (passed && (newVisit != oldVisit || plateChanged))
        passed = verifyVisit(error);
    passed = passed && verifyPatient(error) && verifyNewKeysPerm(error) && lockNewKeys(error);
    QString summary;
    if (passed) {
        summary = KeyFormShared::changeSummary(*this, plateChanged, newVisit != oldVisit, newId != oldId, false);
        passed = verifyNewKeys(summary, error);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        if (error != KeyFormShared::cancelled())
            KeyFormShared::showError(this, error);
        return;
    }

    changeMode = 0;
    QString text = summary;
    if (keyExists && pageCompatible && !keepExistingRecord)
        text += tr("<br><br>The current record will be new primary record.");
    if (!keyExists && !pageCompatible)
        text += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                    .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded.<br> All images will be moved to "
                 "the new keys.");
    text += tr("<br><br>To save these changes select Final, Incomplete or Pending.");

    const bool needPassword = oldNeedsPassword || newNeedsPassword;
    if (keepExistingRecord) {
        // The existing record stays primary: this page is only filed with it.
        if (needPassword && !EDC::verifyPassword(QString(), false, false, true)) {
            unlockNewKeys();
            backToDialog();
            return;
        }
        saveMode = 2;
        acceptChange();
        return;
    }

    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    const bool finalAllowed = openProblems == 0 && createPerm && !plateChanged;
    save.setKeyChange(text, finalAllowed, createPerm, createPerm, false, needPassword);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    if (save.exec() != QDialog::Accepted) {
        unlockNewKeys();
        backToDialog();
        return;
    }
    const int mode = save.getSaveMode();
    if (mode != 1 && mode != 2 && mode != 3) {
        // No status to save in: the page stays where it is, and so do its keys.
        unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    if (!keyExists)
        openNewPage = save.isOpenNewPage();
    acceptChange();
}

// ---- the checks -------------------------------------------------------------------

bool ListKeyForm::verifyPlate(QString &error)
{
    return KeyFormShared::verifyPlate(study, oldPlate, newPlate, pageCompatible, error);
}

bool ListKeyForm::verifyVisit(QString &error)
{
    return KeyFormShared::verifyVisit(study, newVisit, newPlate, QStringLiteral("."), error);
}

bool ListKeyForm::verifyPatient(QString &error)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    const int width = to && to->getField(6u) ? KeyFormShared::storeLimit(to, 6u) : 0;
    if (width > 0 && QString::number(newId).size() > width) {
        error = tr("ID %1 is larger than storage size.").arg(newId);
        return false;
    }
    const unsigned int site = newId >= 0 ? study->centers.FindCenter(quint64(newId)) : 0u;
    if (newId < 0 || !study->centers.getCenter(site)) {
        error = tr("No permission on this ID: %1").arg(newId);
        return false;
    }
    newSite = int(site);
    return true;
}

bool ListKeyForm::verifyNewKeysPerm(QString &error)
{
    EdcUserPerm *perm = study->getUserPerm();
    const quint64 id = quint64(newId);
    const unsigned v = unsigned(newVisit);
    const unsigned p = unsigned(newPlate);
    if (!perm || !perm->isPlateVisible(id, v, p)) {
        error = tr("You do not have permission to use the new keys: [%1,%2,%3]").arg(newId).arg(newVisit).arg(newPlate);
        return false;
    }
    createPerm = perm->createData(id, v, p, 0);
    if (!createPerm) {
        error = tr("You do not have permission to create new record for the specified sign off level");
        return false;
    }
    if (record) {
        QList<QC_record *> queries;
        if (record->getAllQCs(queries) > 0) {
            createPerm = createPerm && perm->createQc(id, v, p, 0);
            if (!createPerm) {
                error = tr("You do not have permission to create Query for the specified sign off level");
                return false;
            }
        }
        createPerm = createPerm && perm->createRsn(id, v, p, 0);
        if (!createPerm) {
            error = tr("You do not have permission to create Reason for the specified sign off level");
            return false;
        }
    }
    newNeedsPassword = perm->needPassword(id, v, p);
    return true;
}

bool ListKeyForm::lockNewKeys(QString &error)
{
    error = tr("New key [%1,%2,%3] is currently in use - try again later.").arg(newId).arg(newVisit).arg(newPlate);
    newKeysLocked = request && request->lock(quint64(newId), unsigned(newVisit), unsigned(newPlate));
    if (!newKeysLocked)
        return false;
    lockedId = newId;
    lockedVisit = newVisit;
    lockedPlate = newPlate;
    error.clear();
    return true;
}

bool ListKeyForm::verifyNewKeys(const QString &summary, QString &error)
{
    // Where the page goes after the save is the List tab's to decide: the
    // question whether to stay on the page is not asked.
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, summary, imageName, newId, newVisit,
        newPlate, oldPlate, pageCompatible, false, existing, error);
    keyExists = existing.found;
    keepExistingRecord = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}

// ---- small handlers ---------------------------------------------------------------

bool ListKeyForm::eventFilter(QObject *watched, QEvent *event)
{
    // The bar separates the fields of the lines the reason travels in.
    if (watched == rsnVal && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == 124) {
        systemBeep();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ListKeyForm::slotCustomContextMenuRequested()
{
    if (reasonMenu && reasonMenu->menu())
        reasonMenu->menu()->popup(QCursor::pos());
}

void ListKeyForm::showEvent(QShowEvent *event)
{
    setMinimumSize(sizeHint());
    QDialog::showEvent(event);
}
