#include "dataview/KeyForm.h"

#include "dataview/RecordTree.h"
#include "dataview/RecordTreeItem.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// One key's box: the current value, the word "to" and the new value.
QGroupBox *keyBox(QWidget *parent, const QString &title, QLabel *&current, QLineEdit *&edit)
{
    auto *box = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(box);
    current = new QLabel(box);
    current->setFrameShape(QFrame::Box);
    current->setMinimumWidth(90);
    row->addWidget(current);
    row->addWidget(new QLabel(KeyForm::tr("to"), box));
    edit = new QLineEdit(box);
    row->addWidget(edit, 1);
    return box;
}

// The digits a field of the plate may hold: its format's length, else its
// store length; 0 when the plate has no such field.
int storeLimit(Plate *plate, unsigned int recordIndex)
{
    Field *f = plate ? plate->getField(recordIndex) : nullptr;
    if (!f)
        return 0;
    const QString format = f->getFormat();
    return format.isEmpty() ? int(f->storeLen) : int(format.size());
}

} // namespace

KeyForm::KeyForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyForm"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));

    auto *layout = new QVBoxLayout(this);
    studyCk = new QCheckBox(tr("This page belongs to another study"), this);
    studyCk->setObjectName(QStringLiteral("studyCk"));
    layout->addWidget(studyCk);
    studyBox = keyBox(this, tr("Study"), oldSnum, newSnum);
    plateBox = keyBox(this, tr("Page"), oldPnum, newPnum);
    visitBox = keyBox(this, tr("Assessment"), oldVnum, newVnum);
    pidBox = keyBox(this, tr("Patient"), oldPid, newPid);
    for (QGroupBox *b : { studyBox, plateBox, visitBox, pidBox })
        layout->addWidget(b);
    studyBox->setObjectName(QStringLiteral("studyBox"));
    plateBox->setObjectName(QStringLiteral("plateBox"));
    visitBox->setObjectName(QStringLiteral("visitBox"));
    pidBox->setObjectName(QStringLiteral("pidBox"));
    newSnum->setObjectName(QStringLiteral("newSnum"));
    newPnum->setObjectName(QStringLiteral("newPnum"));
    newVnum->setObjectName(QStringLiteral("newVnum"));
    newPid->setObjectName(QStringLiteral("newPid"));
    newPid->setToolTip(tr("Enter new patient ID"));
    newVnum->setToolTip(tr("Enter new assessment number"));
    newPnum->setToolTip(tr("Enter new page number"));

    layout->addWidget(new QLabel(tr("Reason for change:"), this));
    rsnVal = new QPlainTextEdit(this);
    rsnVal->setObjectName(QStringLiteral("rsnVal"));
    rsnVal->setMaximumHeight(80);
    rsnVal->installEventFilter(this);
    layout->addWidget(rsnVal);

    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(new QLabel(tr("Save as:"), this));
    saveBox = new QComboBox(this);
    saveBox->setObjectName(QStringLiteral("saveBox"));
    saveRow->addWidget(saveBox, 1);
    layout->addLayout(saveRow);
    openCk = new QCheckBox(tr("Open this page with its new keys"), this);
    openCk->setObjectName(QStringLiteral("openCk"));
    openCk->setChecked(true);
    layout->addWidget(openCk);

    msgLbl = new QLabel(this);
    msgLbl->setObjectName(QStringLiteral("msgLbl"));
    QPalette red = msgLbl->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    layout->addWidget(msgLbl);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    okBtn = new QPushButton(tr("OK"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    cancelBtn = new QPushButton(tr("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    okBtn->setAutoDefault(false);
    cancelBtn->setAutoDefault(false);
    okBtn->setEnabled(false);
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);
    layout->addLayout(buttons);

    newSnum->setValidator(new QIntValidator(1, 255, this));
    newPnum->setValidator(new QIntValidator(1, 65535, this));
    newVnum->setValidator(new QIntValidator(0, 65535, this));
    newPid->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), this));

    connect(okBtn, &QPushButton::clicked, this, &KeyForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &KeyForm::slotCancel);
    connect(studyCk, &QCheckBox::stateChanged, this, &KeyForm::slotFixStudy);
    connect(newSnum, &QLineEdit::textChanged, this, &KeyForm::slotNewStudy);
    for (QLineEdit *e : { newPid, newVnum, newPnum })
        connect(e, &QLineEdit::textChanged, this, &KeyForm::slotEnableOk);
}

KeyForm::~KeyForm()
{
    delete request;
}

void KeyForm::setPlateItem(Study *s, EDC_Lock level, RecordTreeItem *item, int signLevel, int problems)
{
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
    newQcSite.clear();
    newQcDate.clear();
    imageName.clear();
    if (s && !request) {
        request = new EdcRequest(s->getDB(), this);
        request->setStudy(s);
    }

    // Signals off while the form is refilled: the old keys are not set yet.
    const QSignalBlocker b1(newPid), b2(newVnum), b3(newPnum), b4(newSnum), b5(studyCk);
    for (QLineEdit *e : { newSnum, newPid, newVnum, newPnum })
        e->clear();
    rsnVal->clear();
    msgLbl->clear();
    studyCk->setChecked(false);
    studyCk->setEnabled(false);
    studyBox->setEnabled(false);
    plateBox->setEnabled(true);
    visitBox->setEnabled(true);
    pidBox->setEnabled(true);
    rsnVal->setEnabled(true);
    okBtn->setEnabled(false);
    openCk->setChecked(true);
    fillSaveModes();

    if (!item || !s || VXtreeWidget::itemDepth(item) != 3)
        return;
    plateItem = item;
    Record *r = item->getRecord();
    if (r && r->count() > 0 && !r->isLost(false)) {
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
    oldStudy = int(s->number);
    if (EdcUserPerm *perm = s->getUserPerm())
        needPasswordOld = perm->needPassword(quint64(oldPatient), unsigned(oldVisit), unsigned(oldPlate));

    oldSnum->setText(QString::number(oldStudy));
    const QString page = QStringLiteral("%1").arg(oldPlate, 3, 10, QLatin1Char('0'));
    oldPnum->setText(page);
    newPnum->setText(page);
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(QString::number(oldPatient));
    slotEnableOk();
}

void KeyForm::fillSaveModes()
{
    saveBox->clear();
    saveBox->addItem(tr("Final"), int(SAVE_FINAL));
    saveBox->addItem(tr("Incomplete"), int(SAVE_INCOMPLETE));
    saveBox->addItem(tr("Pending"), int(SAVE_PENDING));
    saveBox->setCurrentIndex(1);
}

void KeyForm::getNewKeys(int &site, qint64 &patient, int &visit, int &plate, QString &message) const
{
    site = newSite;
    patient = newPatient;
    visit = newVisit;
    plate = newPlate;
    if (studyCk->isChecked()) {
        message = QStringLiteral("Keys [%1,%2,%3] identified as belonging to study %4")
                      .arg(oldPatient)
                      .arg(oldVisit)
                      .arg(oldPlate)
                      .arg(newStudy);
        return;
    }
    message = QStringLiteral("Keys changed from [%1,%2,%3] to [%4,%5,%6]")
                  .arg(oldPatient)
                  .arg(oldVisit)
                  .arg(oldPlate)
                  .arg(newPatient)
                  .arg(newVisit)
                  .arg(newPlate);
    const QString reason = rsnVal->toPlainText().simplified();
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
}

void KeyForm::getNewKeys(
    int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const
{
    getNewKeys(site, patient, visit, plate, message);
    qcSite = newQcSite;
    qcDate = newQcDate;
}

void KeyForm::slotNewStudy(const QString &text)
{
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void KeyForm::slotFixStudy()
{
    const bool on = studyCk->isChecked();
    studyBox->setEnabled(on);
    plateBox->setEnabled(!on);
    visitBox->setEnabled(!on);
    pidBox->setEnabled(!on);
    rsnVal->setEnabled(!on);
    if (on) {
        newSnum->setFocus();
    } else {
        newSnum->clear();
        rsnVal->clear();
    }
    slotEnableOk();
}

void KeyForm::slotEnableOk()
{
    msgLbl->clear();
    okBtn->setEnabled(false);
    if (studyCk->isChecked()) {
        slotNewStudy(newSnum->text());
        return;
    }
    bool ok = true;
    const QString pid = newPid->text();
    newPatient = pid.isEmpty() ? -1 : pid.toLongLong(&ok);
    if (!ok) {
        newPatient = -1;
        msgLbl->setText(tr("Invalid patient ID!"));
        return;
    }
    newVisit = newVnum->text().isEmpty() ? -1 : newVnum->text().toInt();
    newPlate = newPnum->text().toInt();
    okBtn->setEnabled((newPatient >= 0 && newPatient != oldPatient) || (newVisit >= 0 && newVisit != oldVisit)
        || (newPlate > 0 && newPlate != oldPlate));
    // Final is offered for a page without problems that stays on its page.
    const bool finalAllowed = problemCount == 0 && (newPlate <= 0 || newPlate == oldPlate);
    if (auto *model = qobject_cast<QStandardItemModel *>(saveBox->model()))
        if (QStandardItem * final = model->item(0))
            final->setEnabled(finalAllowed);
    if (!finalAllowed && saveBox->currentIndex() == 0)
        saveBox->setCurrentIndex(1);
}

void KeyForm::slotCancel()
{
    reject();
}

void KeyForm::slotOk()
{
    if (studyCk->isChecked())
        fixStudy();
    else
        changeKeys();
}

void KeyForm::fixStudy()
{
    changeMode = 1;
    const QString three = QStringLiteral("%1");
    QString message
        = tr("You have indicated that this page (page <b>%1</b>, name <b>%2</b>) does not belong to "
             "study <b>%3</b> and should belong to study <b>%4</b>.")
              .arg(three.arg(oldPlate, 3, 10, QLatin1Char('0')), imageName.toHtmlEscaped(),
                  three.arg(oldStudy, 3, 10, QLatin1Char('0')), three.arg(newStudy, 3, 10, QLatin1Char('0')))
        + QStringLiteral("<p>") + tr("Changing the study number will send this page to the router.")
        + QStringLiteral("</p>");
    if (needPasswordOld) {
        message += QStringLiteral("<p align=left><b><font color=red>")
            + tr("Password is required to save changes to this page.")
            + QStringLiteral("</font></b></p><p align=left><b>") + tr("Please enter password")
            + QStringLiteral(":</b></p>");
        if (!EDC::verifyPassword(message, false, false, true))
            return;
    } else if (!AskForm::warning(this, windowTitle(),
                   message + QStringLiteral("<br><br>")
                       + tr("<b>Warning:</b> All data, queries, reasons and documents on this page will be "
                            "deleted, and all CRF images will be sent to router."),
                   tr("OK to continue?"), tr("OK"), tr("Cancel"))) {
        return;
    }
    emit FixStudyNumber(newStudy);
    accept();
}

void KeyForm::changeKeys()
{
    existingFound = keepExisting = false;
    if (!study || !plateItem)
        return;
    slotEnableOk();
    if (newPlate <= 0)
        newPlate = oldPlate;
    if (newVisit < 0)
        newVisit = oldVisit;
    if (newPatient < 0)
        newPatient = oldPatient;
    newSite = oldSite;
    const bool plateChanged = newPlate != oldPlate;
    compatible = true;

    QString text;
    bool passed = (!plateChanged || verifyPlate(text)) && ((newVisit == oldVisit && !plateChanged) || verifyVisit(text))
        && ((newPatient == oldPatient && !plateChanged) || verifyPatient(text)) && verifyNewKeysPerm(text)
        && lockNewKeys(text);
    if (passed) {
        QString summary = tr("You are about to change:");
        if (plateChanged)
            summary += tr("<br> - the page from <b>%1</b> to <b>%2</b>").arg(oldPnum->text(), newPnum->text());
        if (newVisit != oldVisit)
            summary += tr("<br> - the assessment from <b>%1</b> to <b>%2</b>").arg(oldVisit).arg(newVisit);
        if (newPatient != oldPatient)
            summary += tr("<br> - the patient from <b>%1</b> to <b>%2</b>").arg(oldPatient).arg(newPatient);
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        if (text != QLatin1String("Cancelled"))
            MesgForm::critical(this, QStringLiteral("Ostrella") + tr(" - Error"), text);
        return;
    }
    changeMode = 0;
    if (keepExisting) {
        // The existing record stays primary; this page's images join it.
        if (!passwordGiven()) {
            unlockNewKeys();
            return;
        }
        saveMode = SAVE_INCOMPLETE;
        openNewPage = openCk->isChecked();
        accept();
        return;
    }
    const int mode = saveBox->currentData().toInt();
    // Final needs a page without problems, unchanged, that may be created
    // at the sign-off level.
    if (mode == SAVE_FINAL && (problemCount != 0 || !createAtSaveLevel || plateChanged)) {
        unlockNewKeys();
        MesgForm::critical(this, QStringLiteral("Ostrella") + tr(" - Error"),
            tr("This page cannot be saved as final under the new keys. Select Incomplete or Pending."));
        return;
    }
    if (!passwordGiven()) {
        unlockNewKeys();
        return;
    }
    saveMode = mode;
    openNewPage = openCk->isChecked() && newPlate != 501;
    accept();
}

bool KeyForm::passwordGiven() const
{
    if (!needPasswordOld && !needPasswordNew)
        return true;
    return EDC::verifyPassword(QString(), false, false, true);
}

bool KeyForm::verifyPlate(QString &text)
{
    Plate *to = study ? study->getPlate(unsigned(newPlate)) : nullptr;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!to || (perm && !perm->isPlateVisible(unsigned(newPlate)))) {
        text = tr("The specified page number does no exist, or no permission on this page.");
        return false;
    }
    // A query report page is keyed by its site number and report date,
    // which this dialog does not take: moving a page there would leave them
    // empty.
    if (to->isNew501Plate() && oldPlate != 501) {
        text = tr("A page cannot be moved to the query report page.");
        return false;
    }
    Plate *from = study->getPlate(unsigned(oldPlate));
    compatible = false;
    if (!from)
        return true;
    const QList<Field *> &a = from->getFieldList(false);
    const QList<Field *> &b = to->getFieldList(false);
    if (a.size() != b.size())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Field *x = a.at(i);
        const Field *y = b.at(i);
        if (x->getType() != y->getType() || x->getFormat() != y->getFormat() || x->storeLen != y->storeLen
            || x->getLegalString() != y->getLegalString() || x->getMaxValue() != y->getMaxValue()
            || x->getMinValue() != y->getMinValue())
            return true;
    }
    compatible = true;
    return true;
}

bool KeyForm::verifyVisit(QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    const int limit = storeLimit(to, 5);
    if (limit > 0 && limit < QString::number(newVisit).size()) {
        text = tr("Assessment %1 is larger than storage size").arg(newVisit);
        return false;
    }
    if (newPlate == 501)
        return true;
    if (!study->visitMap.isExist(newVisit)) {
        text = tr("No such assessment <b>%1</b> defined in the visit map.").arg(newVisit);
        return false;
    }
    if (!study->visitMap.isValidPlate(newVisit, newPlate)) {
        text = tr("No such plate <b>%1</b> defined within assessment <b>%2</b> in the visit map.")
                   .arg(newPlate)
                   .arg(newVisit);
        return false;
    }
    return true;
}

bool KeyForm::verifyPatient(QString &text)
{
    const int limit = storeLimit(study->getPlate(unsigned(newPlate)), 6);
    if (limit > 0 && limit < QString::number(newPatient).size()) {
        text = tr("ID %1 is larger than storage size").arg(newPatient);
        return false;
    }
    const unsigned int site = study->centers.FindCenter(quint64(newPatient));
    if (site == 0 || !study->centers.getCenter(site)) {
        text = tr("No permission on this patient ID: %1").arg(newPatient);
        return false;
    }
    newSite = int(site);
    return true;
}

bool KeyForm::verifyNewKeysPerm(QString &text)
{
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm) {
        text = tr("You do not have permission to use the new keys: [%1,%2,%3]")
                   .arg(newPatient)
                   .arg(newVisit)
                   .arg(newPlate);
        return false;
    }
    const quint64 id = quint64(newPatient);
    const unsigned v = unsigned(newVisit);
    const unsigned p = unsigned(newPlate);
    if (!perm->isPlateVisible(id, v, p)) {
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
    Record *r = plateItem ? plateItem->getRecord() : nullptr;
    QList<QC_record *> queries;
    if (r && r->getAllQCs(queries) > 0) {
        createAtSaveLevel = createAtSaveLevel && perm->createQc(id, v, p, saveLevel);
        createAtLevelZero = createAtLevelZero && perm->createQc(id, v, p, 0);
        if (!createAtSaveLevel && !createAtLevelZero) {
            text = tr("You do not have permission to create Query for the specified sign off level");
            return false;
        }
    }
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
    if (!request)
        return false;
    const quint64 id = quint64(newPatient);
    switch (lockLevel) {
    case EDC_LOCK_PAGE:
        return request->lock(id, unsigned(newVisit), unsigned(newPlate));
    case EDC_LOCK_ASSESSMENT:
        if (newPatient != oldPatient || newVisit != oldVisit)
            return request->lock(id, unsigned(newVisit));
        return true;
    case EDC_LOCK_PATIENT:
        if (newPatient != oldPatient)
            return request->lock(id);
        return true;
    default:
        return true;
    }
}

void KeyForm::unlockNewKeys()
{
    if (!request)
        return;
    const quint64 id = quint64(newPatient);
    switch (lockLevel) {
    case EDC_LOCK_PAGE:
        request->unlock(id, unsigned(newVisit), unsigned(newPlate));
        break;
    case EDC_LOCK_ASSESSMENT:
        if (newPatient != oldPatient || newVisit != oldVisit)
            request->unlock(id, unsigned(newVisit));
        break;
    case EDC_LOCK_PATIENT:
        if (newPatient != oldPatient)
            request->unlock(id);
        break;
    default:
        break;
    }
}

bool KeyForm::verifyNewKeys(const QString &summary, QString &text)
{
    openNewPage = true;
    existingFound = keepExisting = false;
    int level = 0;
    const bool found = request->getDbRecord(quint64(newPatient), unsigned(newPlate), unsigned(newVisit), level);
    text = request->message;
    if (!found)
        return true;
    if (text.isEmpty() && level <= 7) {
        EdcUserPerm *perm = study->getUserPerm();
        if (!perm || !perm->modifyData(quint64(newPatient), unsigned(newVisit), unsigned(newPlate), level, level))
            text = tr("No permission on this page [%1, %2, %3].").arg(newPatient).arg(newVisit).arg(newPlate);
    }
    if (!text.isEmpty())
        return false;
    existingFound = true;
    QString info = summary + tr("<br><br><b>Warning:</b> A record with these keys already exists.");
    if (!compatible)
        info += QStringLiteral("<br>")
            + tr("<b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                  .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded, and the images attached to "
                 "the current page will be moved to become secondaries attached to the existing data record.");
    info += tr("<br><br>The existing primary record will remain as primary.");
    if (!AskForm::warning(this, windowTitle(), info, tr("OK to continue?"), tr("OK"), tr("Cancel"))) {
        text = QStringLiteral("Cancelled");
        return false;
    }
    keepExisting = true;
    return true;
}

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
