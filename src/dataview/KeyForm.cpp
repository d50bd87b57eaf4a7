#include "dataview/KeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/RecordTree.h"
#include "dataview/SaveForm.h"
#include "dataview/treeitem/RecordTreeItem.h"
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
#include "widgets/VXtreeWidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QRadioButton>

KeyForm::KeyForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    KeyFormShared::setupForm(this, *this);
    for (QLabel *l : { oldPnum, oldVnum, oldPid })
        l->setBackgroundRole(backgroundRole());

    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(rsnVal);
    KeyFormShared::connectForm(this);

    visitButtons = { vg_0, vg_1 };
}

KeyForm::~KeyForm()
{
    unlockNewKeys();
    delete request;
    request = nullptr;
}

// ---- preparing for a page ------------------------------------------------------

void KeyForm::setPlateItem(Study *s, EDC_Lock level, RecordTreeItem *item, int signLevel, int problems)
{
    // A lock left from an earlier use is of no use to this one.
    unlockNewKeys();
    study = s;
    lockLevel = level;
    saveLevel = signLevel;
    problemCount = problems;
    plateItem = nullptr;
    createAtSaveLevel = createAtLevelZero = existingFound = keepExisting = false;
    compatible = openNewPage = true;
    saveMode = 0;
    changeMode = 0;
    needPasswordOld = needPasswordNew = false;
    newStudy = newSite = newVisit = newPlate = -1;
    newPatient = -1;
    oldStudy = oldSite = oldVisit = oldPlate = -1;
    oldPatient = -1;
    if (s && !request) {
        request = new EdcRequest(s->getDB(), this);
        request->setStudy(s);
    }

    newQcSite.clear();
    oldQcSite.clear();
    newQcDate.clear();
    oldQcDate.clear();
    imageName.clear();
    KeyFormShared::resetForm(*this);

    if (!item || !s || VXtreeWidget::itemDepth(item) != 3)
        return;
    plateItem = item;
    Record *r = item->getRecord();
    const bool hasData = r && r->count() > 0 && !r->isLost(false);
    if (hasData) {
        imageName = r->getImageName();
        // Only a page carrying a fax image can go to another study.
        studyCk->setEnabled(isFaxImage(imageName));
    }
    QTreeWidgetItem *visit = item->parent();
    QTreeWidgetItem *patient = visit ? visit->parent() : nullptr;
    QTreeWidgetItem *site = patient ? patient->parent() : nullptr;
    oldSite = RecordTree::siteKey(site);
    oldPatient = RecordTree::patientKey(patient);
    oldVisit = RecordTree::numberKey(visit);
    oldPlate = RecordTree::numberKey(item);
    oldStudy = int(s->getNumber());
    if (EdcUserPerm *perm = s->getUserPerm())
        needPasswordOld = perm->needPassword(quint64(oldPatient), unsigned(oldVisit), unsigned(oldPlate));

    oldSnum->setText(QString::number(oldStudy));
    oldPnum->setText(KeyFormShared::threeDigits(oldPlate));
    newPnum->setText(KeyFormShared::threeDigits(oldPlate));
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(QString::number(oldPatient));
    if (oldPlate == 501 && hasData) {
        if (isNew501()) {
            oldQcSite = r->getField(7u);
            oldQcDate = r->getField(8u);
        }
        oldPid->setText(r->getField(6u));
    }
    oldQcSid->setText(oldQcSite);
    oldQcRpt->setText(oldQcDate);
    createVisitWidget(oldPlate);
}

bool KeyForm::isNew501() const
{
    return KeyFormShared::isNew501(study);
}

void KeyForm::createVisitWidget(int plateNumber)
{
    KeyFormShared::createVisitWidget(
        this, *this, study, plateNumber, oldVisit, visitButtons, Qt::WheelFocus,
        [this](QRadioButton *b) { connect(b, &QRadioButton::toggled, this, &KeyForm::slotNewVisit); }, newQcSite,
        newQcDate);
}

// ---- results ----------------------------------------------------------------------

void KeyForm::getNewKeys(int &site, qint64 &patient, int &visit, int &plate, QString &message) const
{
    site = newSite;
    patient = newPatient;
    visit = newVisit;
    plate = newPlate;
    message
        = KeyFormShared::keysMessage(*this, oldPatient, oldVisit, oldPlate, newStudy, newPatient, newVisit, newPlate);
}

void KeyForm::getNewKeys(
    int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const
{
    getNewKeys(site, patient, visit, plate, message);
    qcSite = newQcSite;
    qcDate = newQcDate;
}

// ---- choosing values ---------------------------------------------------------------

void KeyForm::slotNewVisit(bool checked)
{
    KeyFormShared::newVisitChosen(*this, study, visitButtons, checked);
}

void KeyForm::slotNewStudy(const QString &text)
{
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void KeyForm::slotPlateLookup()
{
    KeyFormShared::plateLookup(this, *this, study, false, [this](const QString &value) { slotPlateSelected(value); });
}

void KeyForm::slotPlateSelected(const QString &value)
{
    if (KeyFormShared::plateSelected(*this, value, newPlate))
        createVisitWidget(newPlate);
}

void KeyForm::slotVisitLookup()
{
    KeyFormShared::visitLookup(this, *this, study, false, [this](const QString &value) { slotVisitSelected(value); });
}

void KeyForm::slotVisitSelected(const QString &value)
{
    newVisit = KeyFormShared::visitSelected(*this, value);
}

void KeyForm::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookup) {
        siteLookup = KeyFormShared::makeSiteLookup(this, study, false);
        connect(siteLookup, &LookForm::ValueSelected, this, &KeyForm::slotSiteSelected);
    }
    KeyFormShared::placeLookup(siteLookup, newQcSid);
    siteLookup->exec();
}

void KeyForm::slotSiteSelected(const QString &value)
{
    KeyFormShared::siteSelected(*this, value);
}

void KeyForm::slotFixStudy()
{
    KeyFormShared::studyChangeToggled(*this);
    slotEnableOk();
}

// ---- enabling OK ------------------------------------------------------------------------

void KeyForm::slotEnableOk()
{
    KeyFormShared::enableOk(
        *this, study, oldPatient, oldVisit, oldPlate, newPatient, newVisit, newPlate, tr("Invalid patient ID!"));
}

// ---- query report keys ---------------------------------------------------------------

void KeyForm::slotQcChanged()
{
    if (KeyFormShared::qcChanged(*this, study, oldQcSite, oldQcDate, newQcSite, newQcDate))
        slotEnableOk();
}

// ---- OK and Cancel ------------------------------------------------------------------------

void KeyForm::slotCancel()
{
    reject();
}

void KeyForm::reject()
{
    unlockNewKeys();
    QDialog::reject();
}

void KeyForm::slotOk()
{
    if (studyCk->isChecked())
        fixStudy();
    else
        changeKeys();
}

void KeyForm::backToDialog()
{
    activateWindow();
    setFocus();
}

void KeyForm::fixStudy()
{
    changeMode = 1;
    if (!KeyFormShared::confirmStudyChange(this, oldPlate, imageName, oldStudy, newStudy, needPasswordOld))
        return;
    emit FixStudyNumber(newStudy);
    accept();
}

void KeyForm::changeKeys()
{
    existingFound = keepExisting = false;
    if (!study || !plateItem)
        return;
    // A lock from an earlier try names keys that may have changed since.
    unlockNewKeys();

    QString text;
    newSite = oldSite;
    newPlate = newPnum->text().toInt();
    const bool plateChanged = newPlate != oldPlate;
    if (!plateChanged)
        compatible = true;
    bool passed = !plateChanged || verifyPlate(text);
    if (passed) {
        newVisit = newVnum->text().isEmpty() ? oldVisit : newVnum->text().toInt();
        if (newVisit != oldVisit || plateChanged)
            passed = verifyVisit(text);
    }
    if (passed) {
        bool valid = true;
        newPatient = newPid->text().isEmpty() ? oldPatient : newPid->text().toLongLong(&valid);
        if (!valid) {
            newPatient = oldPatient;
            text = tr("Invalid patient ID!");
            passed = false;
        } else if (newPatient != oldPatient || plateChanged) {
            passed = verifyPatient(text);
        }
    }
    passed = passed && verifyNewKeysPerm(text) && lockNewKeys(text);
    if (passed) {
        const QString summary
            = KeyFormShared::changeSummary(*this, plateChanged, newVisit != oldVisit, newPatient != oldPatient, true);
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
        else
            text = summary;
    }
    if (!passed) {
        if (text != KeyFormShared::cancelled())
            KeyFormShared::showError(this, text);
        return;
    }

    changeMode = 0;
    QString message = text;
    const QString choose = tr("<br><br>To save these changes select Final, Incomplete or Pending.");
    if (existingFound) {
        if (compatible)
            message += keepExisting ? tr("<br><br>The existing primary record will remain as primary.")
                                    : tr("<br><br>The current record will be new primary record.");
        message += choose;
    } else {
        if (plateChanged && !compatible)
            message += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b>are not compatible.")
                           .arg(oldPnum->text(), newPnum->text())
                + tr("<br>All data, queries and reasons on this page will be discarded.<br> All images will be "
                     "moved to the new keys.");
        message += choose;
        if (newPlate != 501)
            message += tr("<br>To open this page with its new keys check the box below.");
    }

    if (keepExisting) {
        // The existing record stays primary; this page's images join it.
        if ((needPasswordOld || needPasswordNew) && !EDC::verifyPassword(QString(), false, false, true)) {
            unlockNewKeys();
            backToDialog();
            return;
        }
        saveMode = SAVE_INCOMPLETE;
        // The lock is the caller's now: its save releases it.
        locked = false;
        if (parentWidget())
            parentWidget()->window()->activateWindow();
        accept();
        return;
    }

    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    const bool finalAllowed = problemCount == 0 && createAtSaveLevel && !plateChanged;
    const bool offerOpen = !existingFound && newPlate != 501;
    save.setKeyChange(
        message, finalAllowed, createAtSaveLevel, createAtLevelZero, offerOpen, needPasswordOld || needPasswordNew);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    if (save.exec() != QDialog::Accepted) {
        unlockNewKeys();
        backToDialog();
        return;
    }
    const int mode = save.getSaveMode();
    if (mode != SAVE_FINAL && mode != SAVE_INCOMPLETE && mode != SAVE_PENDING) {
        // No status to save in: the page stays where it is.
        unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    if (!existingFound)
        openNewPage = offerOpen && save.isOpenNewPage();
    locked = false;
    if (parentWidget())
        parentWidget()->window()->activateWindow();
    accept();
}

// ---- the checks -----------------------------------------------------------------------------

bool KeyForm::verifyPlate(QString &text)
{
    return KeyFormShared::verifyPlate(study, oldPlate, newPlate, compatible, text);
}

bool KeyForm::verifyVisit(QString &text)
{
    return KeyFormShared::verifyVisit(study, newVisit, newPlate, QString(), text);
}

bool KeyForm::verifyPatient(QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    if (to && to->getField(6u) && KeyFormShared::storeLimit(to, 6u) < QString::number(newPatient).size()) {
        text = tr("ID %1 is larger than storage size").arg(newPatient);
        return false;
    }
    const unsigned int site = study->centers.FindCenter(quint64(newPatient));
    if (!study->centers.getCenter(site)) {
        text = tr("No permission on this patient ID: %1").arg(newPatient);
        return false;
    }
    newSite = int(site);
    return true;
}

bool KeyForm::verifyNewKeysPerm(QString &text)
{
    EdcUserPerm *perm = study->getUserPerm();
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
    createAtSaveLevel = perm->createData(id, v, p, saveLevel);
    createAtLevelZero = perm->createData(id, v, p, 0);
    if (!createAtSaveLevel && !createAtLevelZero) {
        text = tr("You do not have permission to create new record for the specified sign off level");
        return false;
    }
    if (!plateItem) {
        needPasswordNew = perm->needPassword(id, v, p);
        return true;
    }
    Record *r = plateItem->getRecord();
    QList<QC_record *> queries;
    if (r && r->getAllQCs(queries) > 0) {
        createAtSaveLevel = createAtSaveLevel && perm->createQc(id, v, p, saveLevel);
        createAtLevelZero = createAtLevelZero && perm->createQc(id, v, p, 0);
        if (!createAtSaveLevel && !createAtLevelZero) {
            text = tr("You do not have permission to create Query for the specified sign off level");
            return false;
        }
    }
    // Reasons are asked for whether or not the page holds any: the key
    // change itself is written as one.
    createAtSaveLevel = createAtSaveLevel && perm->createRsn(id, v, p, saveLevel);
    createAtLevelZero = createAtLevelZero && perm->createRsn(id, v, p, 0);
    if (!createAtSaveLevel && !createAtLevelZero) {
        text = tr("You do not have permission to create Reason for the specified sign off level");
        return false;
    }
    needPasswordNew = perm->needPassword(id, v, p);
    return true;
}

bool KeyForm::lockNewKeys(QString &text)
{
    text = tr("New key [%1,%2,%3] is currently in use - try again later.").arg(newPatient).arg(newVisit).arg(newPlate);
    EDC_Lock level = EDC_LOCK_VIEW;
    if (lockLevel == EDC_LOCK_PAGE)
        level = EDC_LOCK_PAGE;
    else if (lockLevel == EDC_LOCK_ASSESSMENT && (newPatient != oldPatient || newVisit != oldVisit))
        level = EDC_LOCK_ASSESSMENT;
    else if (lockLevel == EDC_LOCK_PATIENT && newPatient != oldPatient)
        level = EDC_LOCK_PATIENT;
    if (level == EDC_LOCK_VIEW)
        return true;
    if (!request)
        return false;
    const quint64 id = quint64(newPatient);
    bool ok = false;
    if (level == EDC_LOCK_PAGE)
        ok = request->lock(id, unsigned(newVisit), unsigned(newPlate));
    else if (level == EDC_LOCK_ASSESSMENT)
        ok = request->lock(id, unsigned(newVisit));
    else
        ok = request->lock(id);
    if (!ok) {
        // Only another user's lock means the keys are in use; any other
        // refusal says what went wrong.
        if (request->lastStatus != 409 && !request->message.isEmpty())
            text = request->message.toHtmlEscaped();
        return false;
    }
    locked = true;
    lockedLevel = level;
    lockedPatient = newPatient;
    lockedVisit = newVisit;
    lockedPlate = newPlate;
    return true;
}

void KeyForm::unlockNewKeys()
{
    if (!locked)
        return;
    locked = false;
    if (!request)
        return;
    const quint64 id = quint64(lockedPatient);
    if (lockedLevel == EDC_LOCK_PAGE)
        request->unlock(id, unsigned(lockedVisit), unsigned(lockedPlate));
    else if (lockedLevel == EDC_LOCK_ASSESSMENT)
        request->unlock(id, unsigned(lockedVisit));
    else if (lockedLevel == EDC_LOCK_PATIENT)
        request->unlock(id);
}

bool KeyForm::verifyNewKeys(const QString &summary, QString &text)
{
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, summary, imageName, newPatient,
        newVisit, newPlate, oldPlate, compatible, true, existing, text);
    existingFound = existing.found;
    keepExisting = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}

// ---- small handlers ---------------------------------------------------------------------------

bool KeyForm::eventFilter(QObject *watched, QEvent *event)
{
    // The bar separates the fields of the lines the reason travels in.
    if (watched == rsnVal && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->text() == QLatin1String("|")) {
        systemBeep();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void KeyForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->exec(QCursor::pos());
}

void KeyForm::showEvent(QShowEvent *event)
{
    setMinimumSize(sizeHint());
    QDialog::showEvent(event);
}
