#include "lists/gui/ListKeyForm.h"

#include "dataview/SaveForm.h"
#include "entry/EDC.h"
#include "fax/DupForm.h"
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
#include "util/ControlNumbers.h"
#include "util/DateFunctions.h"
#include "util/LegalValues.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QCheckBox>
#include <QCursor>
#include <QIntValidator>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// The digits a key field of the plate may hold: its format's length, else
// its store length; 0 when the plate has no such field.
int storeLimit(Plate *plate, unsigned int recordIndex)
{
    Field *f = plate ? plate->getField(recordIndex) : nullptr;
    if (!f)
        return 0;
    const QString format = f->getFormat();
    return format.isEmpty() ? int(f->getStoreLen()) : int(format.size());
}

QString threeDigits(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

void setBase(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// A lookup entry's number: the text before its " - ".
QString entryKey(const QString &value)
{
    return value.section(QStringLiteral(" - "), 0, 0).trimmed();
}

const QString cancelled = QStringLiteral("Cancelled");

} // namespace

ListKeyForm::ListKeyForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));

    // The new page is chosen from the lookup only; it reads as a label.
    newPnum->setReadOnly(true);
    setBase(newPnum, palette().color(QPalette::Window));
    QPalette red = msgLbl->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    oldVnum->setMinimumSize(90, newVnum->sizeHint().height());
    newVlbl->hide();
    rsnBtn->hide();
    qcRptFm->hide();
    okBtn->setEnabled(false);
    okBtn->setAutoDefault(false);
    cancelBtn->setAutoDefault(false);
    for (QToolButton *b : { plateBtn, visitBtn, siteBtn }) {
        b->setFixedSize(22, 22);
        b->setFocusPolicy(Qt::NoFocus);
    }
    const int labelWidth = rptLbl->minimumWidth();
    for (QLabel *l : { studyLbl, pageLbl, visitLbl, pidLbl })
        l->setMinimumWidth(labelWidth);
    oldPid->setMinimumWidth(120);
    newPid->setMinimumWidth(170);

    newSnum->setValidator(new QIntValidator(1, 255, this));
    newVnum->setValidator(new QIntValidator(0, 65535, this));
    newPid->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), this));
    newQcSid->setValidator(new QIntValidator(0, 21460, this));
    newQcRpt->setValidator(new QIntValidator(0, 999999, this));

    connect(okBtn, &QPushButton::clicked, this, &ListKeyForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &ListKeyForm::slotCancel);
    connect(plateBtn, &QToolButton::clicked, this, &ListKeyForm::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &ListKeyForm::slotVisitLookup);
    connect(siteBtn, &QToolButton::clicked, this, &ListKeyForm::slotSiteLookup);
    connect(studyCk, &QCheckBox::stateChanged, this, &ListKeyForm::slotFixStudy);
    connect(newSnum, &QLineEdit::textChanged, this, &ListKeyForm::slotNewStudy);
    for (QLineEdit *e : { newPid, newVnum, newPnum })
        connect(e, &QLineEdit::textChanged, this, &ListKeyForm::slotEnableOk);
    for (QLineEdit *e : { newQcSid, newQcRpt })
        connect(e, &QLineEdit::textChanged, this, &ListKeyForm::slotQcChanged);
    for (QRadioButton *b : { vg_0, vg_1 })
        connect(b, &QRadioButton::toggled, this, &ListKeyForm::slotNewVisit);

    reasonMenu = new VXeditMenu(this, true, false);
    reasonMenu->attachWidget(rsnVal);
    rsnVal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rsnVal, &QWidget::customContextMenuRequested, this, &ListKeyForm::slotCustomContextMenuRequested);
    rsnVal->installEventFilter(this);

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
    {
        // The old keys are not read yet: nothing is to be judged meanwhile.
        const QSignalBlocker b1(newQcSid), b2(newQcRpt), b3(newPid), b4(newVnum), b5(newSnum), b6(studyCk);
        for (QLineEdit *e : { newQcSid, newQcRpt, newPid, newVnum, newSnum })
            e->clear();
        studyCk->setChecked(false);
    }
    rsnVal->clear();
    studyCk->setEnabled(false);
    studyBox->setEnabled(false);
    plateBox->setEnabled(true);
    visitBox->setEnabled(true);
    pidBox->setEnabled(true);
    rsnVal->setEnabled(true);
    msgLbl->clear();
    okBtn->setEnabled(false);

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
    oldPnum->setText(threeDigits(oldPlate));
    {
        // The page shown is the old one: no change to judge yet.
        const QSignalBlocker block(newPnum);
        newPnum->setText(threeDigits(oldPlate));
    }
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(record->getField(6u));
    oldQcSid->setText(oldQcSite);
    oldQcRpt->setText(oldQcDate);
    createVisitWidget(oldPlate);
}

bool ListKeyForm::isNew501() const
{
    Plate *p = study ? study->getPlate(501u) : nullptr;
    return p && p->isNew501Plate();
}

Field *ListKeyForm::visitChoiceField(int plate) const
{
    Plate *p = study && plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    Field *f = p ? p->getField(5u) : nullptr;
    if (!f || (f->getType() != Field::TYPE_CHOICE && f->getType() != Field::TYPE_CHECK))
        return nullptr;
    return f;
}

void ListKeyForm::createVisitWidget(int plateNumber)
{
    Plate *p = study && plateNumber > 0 ? study->getPlate(unsigned(plateNumber)) : nullptr;
    if (!p)
        return;
    Field *visitField = p->getField(5u);
    if (plateNumber == 501) {
        if (p->isNew501Plate() && p->getFieldList(false).size() == 3) {
            Field *siteField = p->getField(7u);
            Field *dateField = p->getField(8u);
            QString siteRange = siteField ? siteField->decodeLegalRange() : QString();
            if (siteRange.isEmpty())
                siteRange = QStringLiteral("0~21460");
            newQcSid->setToolTip(tr("Legal range: %1").arg(siteRange));
            const QString dateRange = dateField ? dateField->decodeLegalRange() : QString();
            newQcRpt->setToolTip(dateRange.isEmpty() ? tr("Enter new QC Report Date in format yymmdd")
                                                     : tr("Legal range: %1").arg(dateRange));
            pidLbl->setText(tr("VX Control#"));
            newPid->setEnabled(false);
            newPid->setToolTip(QString());
            qcRptFm->show();
        } else {
            newPid->setToolTip(tr("Enter new QC Report ID"));
            pidLbl->setText(tr("Change from"));
            newPid->setEnabled(true);
            qcRptFm->hide();
        }
        plateBox->setTitle(tr("Plate"));
        visitBox->setTitle(tr("Page #"));
        pidBox->setTitle(tr("QC Report"));
    } else {
        plateBox->setTitle(tr("Page"));
        visitBox->setTitle(tr("Assessment"));
        pidBox->setTitle(tr("Patient"));
        pidLbl->setText(tr("Change from"));
        newPid->setToolTip(tr("Enter new patient ID"));
        newPid->setEnabled(true);
        qcRptFm->hide();
    }

    setBase(newQcSid, Qt::white);
    setBase(newQcRpt, Qt::white);
    qcSite.clear();
    qcDate.clear();
    for (QLineEdit *e : { newQcSid, newQcRpt, newPid, newVnum })
        e->clear();
    vg_0->setChecked(true);
    oldVnum->setText(QString::number(oldVisit));

    const int type = visitField ? int(visitField->getType()) : 0;
    if (!visitField || type == Field::TYPE_NUMBER) {
        vg_fm->hide();
        newVnum->show();
        visitBtn->show();
    } else if (type == Field::TYPE_CHOICE || type == Field::TYPE_CHECK) {
        const int n = int(visitField->getCodings()->values.size());
        for (int i = 1; i < n; ++i) {
            if (visitField->getValue(i) == oldVisit) {
                oldVnum->setText(QString::number(oldVisit) + QStringLiteral(": ") + visitField->getLabel(i));
                break;
            }
        }
        auto *grid = qobject_cast<QGridLayout *>(vg_fm->layout());
        while (visitButtons.size() < n) {
            auto *b = new QRadioButton(vg_fm);
            b->setFocusPolicy(Qt::StrongFocus);
            connect(b, &QRadioButton::toggled, this, &ListKeyForm::slotNewVisit);
            if (grid)
                grid->addWidget(b, int(visitButtons.size()), 0);
            visitButtons.append(b);
        }
        for (int i = 1; i < n; ++i) {
            QRadioButton *b = visitButtons.at(i);
            const int value = visitField->getValue(i);
            b->setText(QString::number(value) + QStringLiteral(": ") + visitField->getLabel(i));
            b->show();
            if (value == oldVisit) {
                b->setChecked(true);
                newVnum->setText(QString::number(value));
            }
        }
        // "No Change" stays, whatever the codes.
        for (qsizetype i = qMax(n, 1); i < visitButtons.size(); ++i)
            visitButtons.at(i)->hide();
        newVnum->hide();
        visitBtn->hide();
        vg_fm->show();
    }

    if (p->fixVisit) {
        newVnum->setText(QString::number(p->fixVisitNumber));
        newVnum->setEnabled(false);
        visitBtn->setEnabled(false);
        newVnum->setToolTip(tr("This assessment number is predefined"));
        newPnum->setToolTip(tr("Select new page number"));
    } else {
        newVnum->setEnabled(true);
        if (plateNumber == 501) {
            visitBtn->setEnabled(false);
            newVnum->setToolTip(tr("Enter new page #"));
            newPnum->setToolTip(tr("Select new plate number"));
        } else {
            visitBtn->setEnabled(true);
            newVnum->setToolTip(tr("Enter new assessment number"));
            newPnum->setToolTip(tr("Select new page number"));
        }
    }

    const QSize hint = sizeHint();
    if (width() < hint.width() || height() < hint.height())
        resize(qMax(width(), hint.width()), qMax(height(), hint.height()));
}

// ---- results --------------------------------------------------------------------

void ListKeyForm::getNewKeys(int &site, long long &id, int &visit, int &plate, QString &message) const
{
    site = newSite;
    id = newId;
    visit = newVisit;
    plate = newPlate;
    const QString reason = rsnVal->toPlainText().simplified();
    if (studyCk->isChecked()) {
        message = QStringLiteral("Keys [%1,%2,%3] identified as belonging to study %4")
                      .arg(oldId)
                      .arg(oldVisit)
                      .arg(oldPlate)
                      .arg(newStudy);
        return;
    }
    message = QStringLiteral("Keys changed from [%1,%2,%3] to [%4,%5,%6]")
                  .arg(oldId)
                  .arg(oldVisit)
                  .arg(oldPlate)
                  .arg(newId)
                  .arg(newVisit)
                  .arg(newPlate);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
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
    newVlbl->clear();
    Field *f = visitChoiceField(newPnum->text().toInt());
    if (!f || !checked)
        return;
    if (vg_0->isChecked()) {
        newVnum->clear();
        newVlbl->clear();
        return;
    }
    const int n = int(f->getCodings()->values.size());
    for (int i = 1; i < n && i < visitButtons.size(); ++i) {
        if (!visitButtons.at(i)->isChecked())
            continue;
        const int value = f->getValue(i);
        newVnum->setText(QString::number(value));
        newVlbl->setText(QString::number(value) + QStringLiteral(": ") + f->getLabel(i));
        return;
    }
}

void ListKeyForm::slotNewStudy(const QString &text)
{
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void ListKeyForm::placeLookup(QDialog *lookup, QWidget *beside)
{
    lookup->adjustSize();
    lookup->move(beside->mapToGlobal(QPoint(beside->width(), 0)));
}

void ListKeyForm::slotPlateLookup()
{
    if (!study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    QStringList values;
    for (Plate *p : std::as_const(study->plates))
        if (p && perm && perm->isPlateVisible(p->getNumber()))
            values << threeDigits(int(p->getNumber())) + QStringLiteral(" - ") + p->description;
    values.sort();
    LookForm look(this);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Pages..."));
    look.addValueList(values, true);
    connect(&look, &LookForm::ValueSelected, this, &ListKeyForm::slotPlateSelected);
    placeLookup(&look, newPnum);
    look.exec();
    rsnVal->setFocus();
}

void ListKeyForm::slotPlateSelected(const QString &value)
{
    const QString page = entryKey(value);
    const int number = page.toInt();
    if (number == newPnum->text().toInt())
        return;
    newPnum->setText(page);
    newPlate = number;
    createVisitWidget(newPlate);
}

void ListKeyForm::slotVisitLookup()
{
    if (!study)
        return;
    QStringList values = study->visitMap.getRangeLabels();
    values.sort();
    LookForm look(this);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Assessments..."));
    look.addValueList(values, false);
    connect(&look, &LookForm::ValueSelected, this, &ListKeyForm::slotVisitSelected);
    placeLookup(&look, newVnum);
    look.exec();
}

void ListKeyForm::slotVisitSelected(const QString &value)
{
    const QString key = entryKey(value);
    qsizetype digits = 0;
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    const QString number = key.left(digits);
    newVnum->setText(number);
    newVisit = number.isEmpty() ? -1 : number.toInt();
}

void ListKeyForm::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookForm) {
        siteLookForm = new LookForm(this, false);
        QStringList values;
        for (const Center *listed : study->centers.getCenterList()) {
            const Center *c = listed ? study->centers.getCenter(listed->getNumber()) : nullptr;
            if (!c)
                continue;
            QString name = c->getName();
            if (c->isErrorMonitor())
                name += QStringLiteral(" (Error Monitor)");
            values << QString::number(c->getNumber()) + QStringLiteral(" - ") + name;
        }
        values.sort();
        siteLookForm->addValueList(values, false);
        siteLookForm->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Sites..."));
        connect(siteLookForm, &LookForm::ValueSelected, this, &ListKeyForm::slotSiteSelected);
    }
    placeLookup(siteLookForm, newQcSid);
    siteLookForm->exec();
}

void ListKeyForm::slotSiteSelected(const QString &value)
{
    const QString site = entryKey(value);
    if (site.toInt() != newQcSid->text().toInt() || newQcSid->text().isEmpty())
        newQcSid->setText(site);
}

void ListKeyForm::slotFixStudy()
{
    const bool other = studyCk->isChecked();
    studyBox->setEnabled(other);
    plateBox->setEnabled(!other);
    visitBox->setEnabled(!other);
    pidBox->setEnabled(!other);
    rsnVal->setEnabled(!other);
    if (other) {
        newSnum->setFocus();
    } else {
        newSnum->clear();
        rsnVal->clear();
    }
    slotEnableOk();
}

// ---- enabling OK ----------------------------------------------------------------

void ListKeyForm::slotEnableOk()
{
    msgLbl->clear();
    okBtn->setEnabled(false);
    if (studyCk->isChecked() && newSnum->text().toInt() == 0)
        return;
    bool valid = true;
    const QString pid = newPid->text();
    newId = pid.isEmpty() ? -1 : pid.toLongLong(&valid);
    newVisit = newVnum->text().isEmpty() ? -1 : newVnum->text().toInt();
    newPlate = newPnum->text().toInt();
    if (!valid) {
        // Nineteen digits pass the validator; past the signed 64-bit range
        // they name no page.
        newId = -1;
        msgLbl->setText(tr("Invalid QC report ID!"));
        return;
    }
    if (newPlate == 501 && oldPlate != 501 && isNew501() && newId <= 0) {
        msgLbl->setText(tr("QC site# and report date are required!"));
        return;
    }
    okBtn->setEnabled((newId >= 0 && newId != oldId) || (newVisit >= 0 && newVisit != oldVisit)
        || (newPlate > 0 && newPlate != oldPlate));
}

// ---- query report control number ------------------------------------------------

void ListKeyForm::slotQcChanged()
{
    qcSite.clear();
    qcDate.clear();
    if (qcRptFm->isHidden())
        return;
    Plate *p = study ? study->getPlate(501u) : nullptr;
    Field *idField = p ? p->getField(6u) : nullptr;
    Field *siteField = p ? p->getField(7u) : nullptr;
    Field *dateField = p ? p->getField(8u) : nullptr;
    setBase(newQcSid, Qt::white);
    setBase(newQcRpt, Qt::white);
    qcSite = newQcSid->text().trimmed();
    qcDate = newQcRpt->text().trimmed();
    if (!siteField || !dateField || (qcSite.isEmpty() && qcDate.isEmpty())) {
        newPid->clear();
        slotEnableOk();
        return;
    }
    if (qcSite.isEmpty())
        qcSite = oldQcSite;
    if (qcDate.isEmpty())
        qcDate = oldQcDate;

    bool siteValid = false;
    if (!qcSite.isEmpty()) {
        QString range = siteField->decodeLegalRange();
        if (range.isEmpty())
            range = QStringLiteral("0~21460");
        bool isNumber = false;
        const long long number = qcSite.toLongLong(&isNumber);
        if (isNumber && isNumValid(range, number)) {
            siteValid = true;
            const int n = int(siteField->getStoreLen());
            if (n > 0 && qcSite.size() > n)
                qcSite = qcSite.right(n);
        } else {
            setBase(newQcSid, Qt::red);
        }
    }
    bool dateValid = false;
    if (!qcDate.isEmpty()) {
        // "yy" runs from 1990 to 2089, so 000229 is 29 February 2000.
        dateValid = qcDate.size() == 6 && isDateValid(qcDate, QString(), QStringLiteral("yymmdd"), 1990, 0);
        if (!dateValid)
            setBase(newQcRpt, Qt::red);
    }
    if (siteValid && dateValid) {
        QString control = computeQCControlNumber(qcSite, qcDate);
        const int n = idField ? int(idField->getStoreLen()) : 0;
        if (n > 0 && control.size() > n)
            control = control.right(n);
        newPid->setText(control);
    } else {
        newPid->clear();
    }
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
    QString message
        = tr("You have indicated that this page (page <b>%1</b>, name <b>%2</b>) does not belong to "
             "study <b>%3</b> and should belong to study <b>%4</b>.")
              .arg(threeDigits(oldPlate), imageName.toHtmlEscaped(), threeDigits(oldStudy), threeDigits(newStudy))
        + QStringLiteral("<p>") + tr("Changing the study number will send this page to the router.")
        + QStringLiteral("</p>");
    if (oldNeedsPassword) {
        message += QStringLiteral("<p align=left><b><font color=red>")
            + tr("Password is required to save changes to this page.")
            + QStringLiteral("</font></b></p><p align=left><b>") + tr("Please enter password")
            + QStringLiteral(":</b></p>");
        if (!EDC::verifyPassword(message, false, false, true))
            return;
    } else {
        AskForm ask(this);
        ask.setMesg(windowTitle(),
            message + QStringLiteral("<br><br>")
                + tr("<b>Warning:</b> All data, queries, reasons and documents on this page will be deleted, and "
                     "all CRF images will be sent to router."),
            tr("OK to continue?"), true);
        ask.setButtonLabel(tr("OK"), tr("Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
        if (ask.exec() != 1)
            return;
    }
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
        summary = tr("You are about to change:");
        if (plateChanged)
            summary += tr("<br> - the page from <b>%1</b> to <b>%2</b>").arg(oldPnum->text(), newPnum->text());
        if (newVisit != oldVisit)
            summary += tr("<br> - the assessment from <b>%1</b> to <b>%2</b>")
                           .arg(oldVnum->text().toHtmlEscaped(),
                               (!vg_fm->isHidden() ? newVlbl->text() : newVnum->text()).toHtmlEscaped());
        if (newId != oldId)
            summary += tr("<br> - the ID from <b>%1</b> to <b>%2</b>")
                           .arg(oldPid->text().toHtmlEscaped(), newPid->text().toHtmlEscaped());
        passed = verifyNewKeys(summary, error);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        if (error != cancelled) {
            MesgForm box(this);
            box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
            box.setIcon(QMessageBox::Critical);
            box.setMesg(error, true);
            box.setMinimumSize(box.sizeHint() + QSize(20, 20));
            box.exec();
        }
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
    Plate *to = study->getPlate(unsigned(newPlate));
    if (!to) {
        error = tr("The specified page number does no exist, or no permission on this page.");
        return false;
    }
    pageCompatible = false;
    Plate *from = study->getPlate(unsigned(oldPlate));
    if (!from)
        return true;
    const QList<Field *> &a = from->getFieldList(false);
    const QList<Field *> &b = to->getFieldList(false);
    if (a.size() != b.size() || from->sequenceCoded != to->sequenceCoded)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        Field *x = a.at(i);
        Field *y = b.at(i);
        if (x->getType() != y->getType() || x->getFormat() != y->getFormat() || x->getStoreLen() != y->getStoreLen()
            || x->getLegalString() != y->getLegalString() || x->getMaxValue() != y->getMaxValue()
            || x->getMinValue() != y->getMinValue())
            return true;
    }
    pageCompatible = true;
    return true;
}

bool ListKeyForm::verifyVisit(QString &error)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    if (Field *f = to ? to->getField(5u) : nullptr) {
        const QString value = QString::number(newVisit);
        if (f->getType() == Field::TYPE_NUMBER && storeLimit(to, 5u) < value.size()) {
            error = tr("Assessment %1 is larger than storage size").arg(newVisit);
            return false;
        }
        if (!EDC::isLegalValue(f, value)) {
            error = tr("The specified assessment is an illegal value.<br>")
                + tr("Legal values are <b>%1</b>.").arg(f->decodeLegalRange().toHtmlEscaped());
            return false;
        }
    }
    if (newPlate == 501)
        return true;
    VisitRecord *entry = study->visitMap.getVisitRecord(newVisit);
    if (!entry) {
        error = tr("No such assessment <b>%1</b> defined in the visit map.").arg(newVisit);
        return false;
    }
    if (!entry->isReqPlate(newPlate) && !entry->isOptPlate(newPlate) && !entry->isMissPlate(newPlate)) {
        error = tr("No such plate <b>%1</b> defined within assessment <b>%2</b> in the visit map.")
                    .arg(newPlate)
                    .arg(newVisit);
        return false;
    }
    return true;
}

bool ListKeyForm::verifyPatient(QString &error)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    const int width = to && to->getField(6u) ? storeLimit(to, 6u) : 0;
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
    openNewPage = true;
    keyExists = keepExistingRecord = false;
    int level = 0;
    const bool found = request && request->getDbRecord(quint64(newId), unsigned(newPlate), unsigned(newVisit), level);
    error = request ? request->message.toHtmlEscaped() : QString();
    if (!found) {
        // No record there, or no connection to ask: nothing is in the way.
        error.clear();
        return true;
    }
    if (error.isEmpty() && level <= 7) {
        EdcUserPerm *perm = study->getUserPerm();
        if (!perm || !perm->modifyData(quint64(newId), unsigned(newVisit), unsigned(newPlate), level, level))
            error = tr("No permission on this page [%1, %2, %3].").arg(newId).arg(newVisit).arg(newPlate);
    }
    if (!error.isEmpty())
        return false;
    keyExists = true;
    QString existingImage;
    const QString info = summary + tr("<br><br><b>Warning:</b> A record with these keys already exists, with:<br>")
        + request->getDbRecordInfo(study, imageName, existingImage);
    QString warning;
    const bool plateChanged = newPlate != oldPlate;
    if (plateChanged && !pageCompatible)
        warning = tr("<b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                      .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded, and the images attached to "
                 "the current page will be moved to become secondaries attached to the existing data record.");
    DupForm dup(this);
    dup.setMesg(info, warning);
    // Where the page goes after the save is the List tab's to decide.
    dup.remainChk->hide();
    dup.setMinimumSize(dup.sizeHint() + QSize(20, 20));
    if (dup.exec() != QDialog::Accepted) {
        error = cancelled;
        return false;
    }
    if (!plateChanged || pageCompatible) {
        keepExistingRecord = dup.keepExisting();
    } else {
        openNewPage = dup.remainOnPage();
        keepExistingRecord = true;
    }
    return true;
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
