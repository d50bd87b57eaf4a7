#include "fax/FaxKeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/SaveForm.h"
#include "entry/EDC.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QRadioButton>

FaxKeyForm::FaxKeyForm(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
    KeyFormShared::setupForm(this, *this);
    setModal(true);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Barcode"));
    for (QLabel *l : { oldPnum, oldVnum, oldPid })
        l->setBackgroundRole(backgroundRole());
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(rsnVal);
    KeyFormShared::connectForm(this);
    visitButtons = { vg_0, vg_1 };
}

FaxKeyForm::~FaxKeyForm()
{
    unlockNewKeys();
    delete request;
    request = nullptr;
}

// ---- preparing for a page ------------------------------------------------------

void FaxKeyForm::setFaxItem(FaxTreeItem *item, int level, int flagged)
{
    // Ruling 37: a lock left from an earlier use is never forgotten.
    unlockNewKeys();
    faxItem = item;
    signLevel = level;
    flaggedFieldCount = flagged;
    openNewPage = true;
    keepData = true;
    saveMode = 0;
    keysLocked = false;
    dupExists = becomeSecondary = createAtLevel = createAtZero = false;
    needPasswordFrom = needPasswordTo = false;
    toStudy = toSite = toVisit = toPlate = -1;
    toPid = -1;
    fromVisit = fromPlate = -1;
    fromPid = -1;
    qcSite.clear();
    qcDate.clear();
    oldQcSite.clear();
    oldQcDate.clear();
    imageName.clear();
    savedPage = false;
    if (study && !request) {
        request = new EdcRequest(study->getDB(), this);
        request->setStudy(study);
    }
    KeyFormShared::resetForm(*this);
    studyCk->setChecked(false);
    studyCk->setEnabled(false);
    studyBox->setEnabled(false);
    for (QWidget *w : { static_cast<QWidget *>(plateBox), static_cast<QWidget *>(visitBox),
             static_cast<QWidget *>(pidBox), static_cast<QWidget *>(rsnVal) })
        w->setEnabled(true);
    if (!item || !study)
        return;

    bool ok = false;
    fromPid = item->text(FaxTreeItem::ColId).toLongLong(&ok);
    if (!ok)
        fromPid = -1;
    imageName = item->text(FaxTreeItem::ColName);
    fromVisit = item->text(FaxTreeItem::ColVisit).toInt(&ok);
    if (!ok)
        fromVisit = -1;
    fromPlate = item->text(FaxTreeItem::ColPlate).toInt(&ok);
    if (!ok)
        fromPlate = -1;
    studyNumber = int(study->getNumber());
    oldSnum->setText(QString::number(studyNumber));
    oldPid->setText(fromPid >= 0 ? QString::number(fromPid) : QString());
    oldVnum->setText(fromVisit >= 0 ? QString::number(fromVisit) : QString());
    oldPnum->setText(KeyFormShared::threeDigits(fromPlate));
    newPnum->setText(KeyFormShared::threeDigits(fromPlate));
    savedPage = item->getFaxStatus() != FAX_NEW;
    Record *r = item->getRecord();
    if (savedPage) {
        if (EdcUserPerm *perm = study->getUserPerm())
            needPasswordFrom = perm->needPassword(quint64(fromPid), unsigned(fromVisit), unsigned(fromPlate));
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));
        studyCk->setEnabled(isFaxImage(imageName));
        if (fromPlate == 501 && r && r->count() > 8) {
            if (KeyFormShared::isNew501(study)) {
                oldQcSite = r->getField(7u);
                oldQcDate = r->getField(8u);
            }
            oldPid->setText(r->getField(6u));
        }
        oldQcSid->setText(oldQcSite);
        oldQcRpt->setText(oldQcDate);
        pidBox->show();
        rsnLbl->show();
        rsnVal->show();
        setMinimumSize(450, 530);
    } else {
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Barcode"));
        studyCk->setEnabled(!imageName.startsWith(tr("raw data")));
        pidBox->hide();
        rsnLbl->hide();
        rsnVal->hide();
        setMinimumSize(450, 300);
    }
    createVisitWidget(fromPlate);
    resize(minimumSize());
}

void FaxKeyForm::createVisitWidget(int plateNumber)
{
    KeyFormShared::createVisitWidget(
        this, *this, study, plateNumber, fromVisit, visitButtons, Qt::WheelFocus,
        [this](QRadioButton *b) { connect(b, &QRadioButton::toggled, this, &FaxKeyForm::slotNewVisit); }, qcSite,
        qcDate);
    Plate *def = study ? study->getPlate(unsigned(plateNumber)) : nullptr;
    const bool show = def && (def->sequenceCoded || savedPage || (toPlate > 0 && toPlate != fromPlate));
    visitBox->setVisible(show);
    if (!show)
        newVnum->setText(oldVnum->text());
}

// ---- results ----------------------------------------------------------------------

void FaxKeyForm::getNewKeys(int &site, qint64 &pid, int &visit, int &plate, QString &text) const
{
    site = toSite;
    pid = toPid;
    visit = toVisit;
    plate = toPlate;
    text = KeyFormShared::keysMessage(*this, fromPid, fromVisit, fromPlate, toStudy, toPid, toVisit, toPlate);
}

void FaxKeyForm::getNewKeys(
    int &site, qint64 &pid, int &visit, int &plate, QString &text, QString &site501, QString &date501) const
{
    getNewKeys(site, pid, visit, plate, text);
    site501 = qcSite;
    date501 = qcDate;
}

// ---- choosing values ---------------------------------------------------------------

void FaxKeyForm::slotNewVisit(bool checked)
{
    KeyFormShared::newVisitChosen(*this, study, visitButtons, checked);
}

void FaxKeyForm::slotNewStudy(const QString &text)
{
    toStudy = text.toInt();
    okBtn->setEnabled(toStudy >= 1 && toStudy <= 255 && toStudy != studyNumber);
}

void FaxKeyForm::slotPlateLookup()
{
    KeyFormShared::plateLookup(this, *this, study, false, [this](const QString &value) { slotPlateSelected(value); });
}

void FaxKeyForm::slotPlateSelected(const QString &value)
{
    if (KeyFormShared::plateSelected(*this, value, toPlate))
        createVisitWidget(toPlate);
    if (rsnVal->isVisible())
        rsnVal->setFocus();
}

void FaxKeyForm::slotVisitLookup()
{
    KeyFormShared::visitLookup(this, *this, study, false, [this](const QString &value) { slotVisitSelected(value); });
}

void FaxKeyForm::slotVisitSelected(const QString &value)
{
    toVisit = KeyFormShared::visitSelected(*this, value);
}

void FaxKeyForm::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookup) {
        siteLookup = KeyFormShared::makeSiteLookup(this, study, false);
        connect(siteLookup, &LookForm::ValueSelected, this, &FaxKeyForm::slotSiteSelected);
    }
    KeyFormShared::placeLookup(siteLookup, newQcSid);
    siteLookup->exec();
}

void FaxKeyForm::slotSiteSelected(const QString &value)
{
    KeyFormShared::siteSelected(*this, value);
}

void FaxKeyForm::slotFixStudy()
{
    KeyFormShared::studyChangeToggled(*this);
    slotEnableOk();
}

void FaxKeyForm::slotEnableOk()
{
    KeyFormShared::enableOk(
        *this, study, fromPid, fromVisit, fromPlate, toPid, toVisit, toPlate, tr("Invalid patient ID!"));
}

void FaxKeyForm::slotQcChanged()
{
    if (KeyFormShared::qcChanged(*this, study, oldQcSite, oldQcDate, qcSite, qcDate))
        slotEnableOk();
}

// ---- OK and Cancel ------------------------------------------------------------------------

void FaxKeyForm::slotCancel()
{
    reject();
}

void FaxKeyForm::reject()
{
    unlockNewKeys();
    QDialog::reject();
}

void FaxKeyForm::backToDialog()
{
    activateWindow();
    setFocus();
}

void FaxKeyForm::slotOk()
{
    if (studyCk->isChecked())
        fixStudy();
    else
        changeKeys();
}

void FaxKeyForm::fixStudy()
{
    if (!KeyFormShared::confirmStudyChange(this, fromPlate, imageName, studyNumber, toStudy, needPasswordFrom))
        return;
    emit FixStudyNumber(toStudy);
    accept();
}

void FaxKeyForm::changeKeys()
{
    dupExists = becomeSecondary = false;
    if (!study || !faxItem)
        return;
    // A lock from an earlier try names keys that may have changed since.
    unlockNewKeys();
    QString text;
    toPlate = newPnum->text().toInt();
    const bool plateChanged = toPlate != fromPlate;
    if (!plateChanged)
        keepData = true;
    bool passed = !plateChanged || verifyPlate(text);
    toVisit = newVnum->text().isEmpty() ? fromVisit : newVnum->text().toInt();
    if (passed && (toVisit != fromVisit || plateChanged))
        passed = verifyVisit(text);
    bool valid = true;
    toPid = newPid->text().isEmpty() ? fromPid : newPid->text().toLongLong(&valid);
    if (passed && !valid) {
        toPid = fromPid;
        text = tr("Invalid patient ID!");
        passed = false;
    }
    if (passed && (toPid != fromPid || plateChanged))
        passed = verifyPatient(text);
    passed = passed && verifyNewKeysPerm(text) && lockNewKeys(text);
    QString summary;
    if (passed) {
        summary = KeyFormShared::changeSummary(*this, plateChanged, toVisit != fromVisit, toPid != fromPid, true);
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        if (text != KeyFormShared::cancelled())
            KeyFormShared::showError(this, text);
        return;
    }

    QString message = summary;
    const QString choose = tr("<br><br>To save these changes select Final, Incomplete or Pending.");
    if (dupExists) {
        if (becomeSecondary)
            message += tr("<br><br>The existing primary record will remain as primary.");
        else if (keepData)
            message += tr("<br><br>The current record will be new primary record.");
        message += choose;
    } else if (plateChanged && !keepData) {
        message += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                       .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded.");
    }

    if (!savedPage) {
        AskForm ask(this);
        ask.setMesg(
            QStringLiteral("Ostrella") + tr(" - Change Barcode"), message, tr("OK to apply the changes?"), true);
        ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
        if (ask.exec() != 1) {
            backToDialog();
            return;
        }
        emit FixFaxKeys(toVisit, toPlate);
        accept();
        return;
    }

    if (becomeSecondary) {
        if ((needPasswordFrom || needPasswordTo) && !EDC::verifyPassword(QString(), false, false, true)) {
            unlockNewKeys();
            backToDialog();
            return;
        }
        saveMode = 2;
        accept();
        emit FixDbKeys();
        return;
    }
    if (!dupExists)
        message += choose + tr("<br>To open this page with its new keys check the box below.");
    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    save.setKeyChange(message, flaggedFieldCount == 0 && createAtLevel && !plateChanged, createAtLevel, createAtZero,
        !dupExists, needPasswordFrom || needPasswordTo);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    const bool accepted = save.exec() == QDialog::Accepted;
    const int mode = save.getSaveMode();
    if (!accepted || (mode != 1 && mode != 2 && mode != 3)) {
        if (!accepted)
            unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    if (!dupExists)
        openNewPage = save.isOpenNewPage();
    accept();
    emit FixDbKeys();
}

// ---- the checks -----------------------------------------------------------------------------

bool FaxKeyForm::verifyPlate(QString &error)
{
    return KeyFormShared::verifyPlate(study, fromPlate, toPlate, keepData, error);
}

bool FaxKeyForm::verifyVisit(QString &error)
{
    return KeyFormShared::verifyVisit(study, toVisit, toPlate, QString(), error);
}

bool FaxKeyForm::verifyPatient(QString &error)
{
    Plate *to = study ? study->getPlate(unsigned(toPlate)) : nullptr;
    if (!study)
        return false;
    if (to && to->getField(6u) && KeyFormShared::storeLimit(to, 6u) < QString::number(toPid).size()) {
        error = tr("ID %1 is larger than storage size").arg(toPid);
        return false;
    }
    const unsigned int s = study->centers.FindCenter(quint64(toPid));
    if (!study->centers.getCenter(s)) {
        error = tr("No permission on this patient ID: %1").arg(toPid);
        return false;
    }
    toSite = int(s);
    return true;
}

bool FaxKeyForm::verifyNewKeysPerm(QString &error)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const quint64 id = quint64(toPid);
    const unsigned v = unsigned(toVisit);
    const unsigned p = unsigned(toPlate);
    if (!savedPage) {
        if (!perm || !perm->isVisitVisible(v)) {
            error = tr("No permission on this visit: %1").arg(toVisit);
            return false;
        }
        needPasswordTo = perm->needPassword(id, v, p);
        return true;
    }
    if (!perm || !perm->isPlateVisible(id, v, p)) {
        error = tr("You do not have permission to use the new keys: [%1,%2,%3]").arg(toPid).arg(toVisit).arg(toPlate);
        return false;
    }
    createAtLevel = perm->createData(id, v, p, signLevel);
    createAtZero = perm->createData(id, v, p, 0);
    if (!createAtLevel && !createAtZero) {
        error = tr("You do not have permission to create new record for the specified sign off level");
        return false;
    }
    Record *r = faxItem ? faxItem->getRecord() : nullptr;
    QList<QC_record *> queries;
    if (r && r->getAllQCs(queries) > 0) {
        createAtLevel = createAtLevel && perm->createQc(id, v, p, signLevel);
        createAtZero = createAtZero && perm->createQc(id, v, p, 0);
        if (!createAtLevel && !createAtZero) {
            error = tr("You do not have permission to create Query for the specified sign off level");
            return false;
        }
    }
    createAtLevel = createAtLevel && perm->createRsn(id, v, p, signLevel);
    createAtZero = createAtZero && perm->createRsn(id, v, p, 0);
    if (!createAtLevel && !createAtZero) {
        error = tr("You do not have permission to create Reason for the specified sign off level");
        return false;
    }
    needPasswordTo = perm->needPassword(id, v, p);
    return true;
}

bool FaxKeyForm::lockNewKeys(QString &error)
{
    if (!savedPage)
        return true;
    error = tr("New key [%1,%2,%3] is currently in use - try again later.").arg(toPid).arg(toVisit).arg(toPlate);
    if (!request)
        return false;
    keysLocked = request->lock(quint64(toPid), unsigned(toVisit), unsigned(toPlate));
    if (keysLocked) {
        lockedPid = toPid;
        lockedVisit = toVisit;
        lockedPlate = toPlate;
    }
    return keysLocked;
}

void FaxKeyForm::unlockNewKeys()
{
    if (!keysLocked || !request)
        return;
    if (request->unlock(quint64(lockedPid), unsigned(lockedVisit), unsigned(lockedPlate)))
        keysLocked = false;
}

bool FaxKeyForm::verifyNewKeys(const QString &changeText, QString &error)
{
    if (!savedPage)
        return true;
    openNewPage = true;
    becomeSecondary = false;
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, changeText, imageName, toPid, toVisit,
        toPlate, fromPlate, keepData, true, existing, error);
    dupExists = existing.found;
    becomeSecondary = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}

// ---- small handlers ---------------------------------------------------------------------------

bool FaxKeyForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rsnVal && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->text() == QLatin1String("|")) {
        systemBeep();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FaxKeyForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->exec(QCursor::pos());
}

void FaxKeyForm::showEvent(QShowEvent *event)
{
    setMinimumSize(sizeHint());
    QDialog::showEvent(event);
}
