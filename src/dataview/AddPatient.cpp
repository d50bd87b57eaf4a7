/*
 * Drives the dialog that takes a new patient's id for one site. setStudySite prepares it with the
 * study, the tree item and the site, and asks for the id twice; setPatientID fills in a given id
 * and can leave out the second entry. Edits of the two fields decide whether OK is enabled, while
 * OK and Return lead to slotAdd, which judges the id against the site and the user's rights before
 * it emits NewPatientID. exec shows the dialog, unless ModalSeam has an answer queued: then it
 * returns that answer and may emit the signal itself.
 */
#include "dataview/AddPatient.h"

#include "dataview/treeitem/RecordTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Study.h"
#include "widgets/ModalSeam.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The id as a signed 64-bit number; false for text that is not one.
bool readId(const QString &text, qint64 *id)
{
    // The validator lets through 19 digits, but a signed 64-bit number ends at
    // 9223372036854775807, so 9999999999999999999 can be typed and is refused here; *id is then 0.
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok;
}

} // namespace

qint64 AddPatient::nextId = -1;

AddPatient::AddPatient(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Start New Patient"));
    setModal(true);
    pidVal->clear();
    confirmVal->clear();
    mesgLbl->clear();
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), this);
    pidVal->setValidator(digits);
    confirmVal->setValidator(digits);
    QPalette p = mesgLbl->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    mesgLbl->setPalette(p);
    addBtn->setText(tr("&OK"));
    connect(addBtn, &QPushButton::clicked, this, &AddPatient::slotAdd);
    connect(cancelBtn, &QPushButton::clicked, this, &AddPatient::slotCancel);
    connect(pidVal, &QLineEdit::returnPressed, this, &AddPatient::slotReturnPressed);
    connect(pidVal, &QLineEdit::textChanged, this, &AddPatient::slotPidChanged);
    connect(confirmVal, &QLineEdit::textChanged, this, &AddPatient::slotConfirmChanged);
}

void AddPatient::setStudySite(Study *s, RecordTreeItem *item)
{
    if (!s || !item)
        return;
    study = s;
    siteItem = item;
    confirmMode = true;
    // Column 3 of the tree item holds the site number; text that is not a number gives 0.
    siteNumber = item->text(3).toUInt();
    site = s->centers.getCenter(siteNumber);
    siteLbl->setText(tr("Please enter patient ID for site %1:").arg(siteNumber));
    pidVal->clear();
    confirmVal->clear();
    mesgLbl->clear();
    addBtn->setEnabled(false);
    confirmLbl->show();
    confirmVal->show();
    pidVal->setFocus();
}

void AddPatient::setPatientID(bool confirm, unsigned int number, unsigned long long patient)
{
    // The mode has to be set before setText, whose textChanged signal runs slotPidChanged, and
    // that slot reads confirmMode.
    confirmMode = confirm;
    siteNumber = number;
    pidVal->setText(QString::number(patient));
    pidVal->setFocus();
    pidVal->selectAll();
    confirmVal->clear();
    mesgLbl->clear();
    addBtn->setEnabled(!confirm);
    confirmLbl->setVisible(confirm);
    confirmVal->setVisible(confirm);
}

void AddPatient::slotPidChanged(const QString &text)
{
    mesgLbl->clear();
    if (!confirmMode)
        addBtn->setEnabled(!text.isEmpty());
    else
        slotConfirmChanged(confirmVal->text());
}

void AddPatient::slotConfirmChanged(const QString &text)
{
    // The two entries are compared as text, not as numbers: 007 and 7 do not match. Once they do
    // match, focus jumps to OK.
    const QString id = pidVal->text().simplified();
    if (!id.isEmpty() && id == text) {
        addBtn->setEnabled(true);
        addBtn->setFocus();
    } else {
        addBtn->setEnabled(false);
    }
}

void AddPatient::refuse(const QString &message)
{
    // In confirm mode, emptying a filled confirmation also disables OK through slotConfirmChanged,
    // so the id must be confirmed anew.
    confirmVal->clear();
    pidVal->selectAll();
    pidVal->setFocus();
    mesgLbl->setText(message);
}

void AddPatient::slotAdd()
{
    qint64 id = 0;
    if (!readId(pidVal->text().simplified(), &id)) {
        pidVal->setFocus();
        mesgLbl->setText(tr("Invalid patient ID"));
        return;
    }
    // Without a site there is nothing to check against: the dialog is accepted and no NewPatientID
    // is emitted.
    if (!site) {
        accept();
        return;
    }
    if (!site->isPatientInCenter((unsigned long long)id)) {
        refuse(tr("This patient ID is not in the ID range for this site."));
        return;
    }
    // A missing study or permission object counts as no permission.
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (perm && perm->isPatientVisible((unsigned long long)id)) {
        emit NewPatientID(siteItem, id);
        accept();
        return;
    }
    refuse(tr("No permission on this patient."));
}

void AddPatient::slotReturnPressed()
{
    mesgLbl->clear();
    const QString text = pidVal->text().simplified();
    qint64 id = 0;
    if (text.isEmpty()) {
        pidVal->setFocus();
        mesgLbl->setText(tr("Please enter patient ID"));
    } else if (!readId(text, &id)) {
        pidVal->setFocus();
        mesgLbl->setText(tr("Invalid patient ID"));
    } else if (confirmVal->text().simplified().isEmpty()) {
        confirmVal->setFocus();
        mesgLbl->setText(tr("Please confirm the Patient ID"));
    } else if (confirmMode && confirmVal->text().simplified() != text) {
        // Return adds only what OK would: the two ids must match.
        confirmVal->clear();
        confirmVal->setFocus();
        mesgLbl->setText(tr("Please confirm the Patient ID"));
    } else {
        slotAdd();
    }
}

void AddPatient::slotCancel()
{
    reject();
}

int AddPatient::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("AddPatient"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("AddPatient"), windowTitle(), siteLbl->text());
        if (answer == QDialog::Accepted && nextId >= 0)
            emit NewPatientID(siteItem, nextId);
        // The queued id serves one run; left in place, it would be added again by the next queued
        // acceptance.
        nextId = -1;
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
