#include "dataview/KeyForm.h"

#include "dataview/RecordTree.h"
#include "dataview/RecordTreeItem.h"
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
#include "widgets/VXtreeWidget.h"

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

// The number a lookup entry starts with: the text before its " - ".
QString entryKey(const QString &value)
{
    return value.section(QStringLiteral(" - "), 0, 0).trimmed();
}

} // namespace

KeyForm::KeyForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));

    // The new page is chosen from the list only; it reads as a label.
    newPnum->setReadOnly(true);
    setBase(newPnum, palette().color(QPalette::Window));
    QPalette red = msgLbl->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);
    for (QLabel *l : { oldPnum, oldVnum, oldPid })
        l->setBackgroundRole(backgroundRole());
    oldVnum->setMinimumSize(90, newVnum->sizeHint().height());
    newVlbl->hide();
    rsnBtn->hide();
    qcRptFm->hide();
    okBtn->setEnabled(false);
    okBtn->setAutoDefault(false);
    cancelBtn->setAutoDefault(false);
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

    connect(okBtn, &QPushButton::clicked, this, &KeyForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &KeyForm::slotCancel);
    connect(plateBtn, &QToolButton::clicked, this, &KeyForm::slotPlateLookup);
    connect(visitBtn, &QToolButton::clicked, this, &KeyForm::slotVisitLookup);
    connect(siteBtn, &QToolButton::clicked, this, &KeyForm::slotSiteLookup);
    connect(studyCk, &QCheckBox::stateChanged, this, &KeyForm::slotFixStudy);
    connect(newSnum, &QLineEdit::textChanged, this, &KeyForm::slotNewStudy);
    for (QLineEdit *e : { newPid, newVnum, newPnum })
        connect(e, &QLineEdit::textChanged, this, &KeyForm::slotEnableOk);
    for (QLineEdit *e : { newQcSid, newQcRpt })
        connect(e, &QLineEdit::textChanged, this, &KeyForm::slotQcChanged);
    for (QRadioButton *b : { vg_0, vg_1 })
        connect(b, &QRadioButton::toggled, this, &KeyForm::slotNewVisit);

    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(rsnVal);
    rsnVal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rsnVal, &QWidget::customContextMenuRequested, this, &KeyForm::slotCustomContextMenuRequested);
    rsnVal->installEventFilter(this);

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
    oldPnum->setText(threeDigits(oldPlate));
    newPnum->setText(threeDigits(oldPlate));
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
    Plate *p = study ? study->getPlate(501u) : nullptr;
    return p && p->isNew501Plate();
}

Field *KeyForm::visitChoiceField(int plate) const
{
    Plate *p = study && plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    Field *f = p ? p->getField(5u) : nullptr;
    if (!f || (f->getType() != Field::TYPE_CHOICE && f->getType() != Field::TYPE_CHECK))
        return nullptr;
    return f;
}

void KeyForm::createVisitWidget(int plateNumber)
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
    newQcSite.clear();
    newQcDate.clear();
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
            b->setFocusPolicy(Qt::WheelFocus);
            connect(b, &QRadioButton::toggled, this, &KeyForm::slotNewVisit);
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

// ---- results ----------------------------------------------------------------------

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

// ---- choosing values ---------------------------------------------------------------

void KeyForm::slotNewVisit(bool checked)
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

void KeyForm::slotNewStudy(const QString &text)
{
    newStudy = text.toInt();
    okBtn->setEnabled(newStudy >= 1 && newStudy <= 255 && newStudy != oldStudy);
}

void KeyForm::placeLookup(QDialog *lookup, QWidget *beside)
{
    lookup->adjustSize();
    lookup->move(beside->mapToGlobal(QPoint(beside->width(), 0)));
}

void KeyForm::slotPlateLookup()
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
    look.addValueList(values, false);
    connect(&look, &LookForm::ValueSelected, this, &KeyForm::slotPlateSelected);
    placeLookup(&look, newPnum);
    look.exec();
    rsnVal->setFocus();
}

void KeyForm::slotPlateSelected(const QString &value)
{
    const QString page = entryKey(value);
    const int number = page.toInt();
    if (number == newPnum->text().toInt())
        return;
    newPnum->setText(page);
    newPlate = number;
    createVisitWidget(newPlate);
}

void KeyForm::slotVisitLookup()
{
    if (!study)
        return;
    LookForm look(this);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Assessments..."));
    look.addValueList(study->visitMap.getRangeLabels(), false);
    connect(&look, &LookForm::ValueSelected, this, &KeyForm::slotVisitSelected);
    placeLookup(&look, newVnum);
    look.exec();
}

void KeyForm::slotVisitSelected(const QString &value)
{
    const QString key = entryKey(value);
    qsizetype digits = 0;
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    const QString number = key.left(digits);
    newVnum->setText(number);
    newVisit = number.isEmpty() ? -1 : number.toInt();
}

void KeyForm::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookup) {
        siteLookup = new LookForm(this);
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
        siteLookup->addValueList(values, false);
        siteLookup->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Sites..."));
        connect(siteLookup, &LookForm::ValueSelected, this, &KeyForm::slotSiteSelected);
    }
    placeLookup(siteLookup, newQcSid);
    siteLookup->exec();
}

void KeyForm::slotSiteSelected(const QString &value)
{
    const QString site = entryKey(value);
    if (site.toInt() != newQcSid->text().toInt() || newQcSid->text().isEmpty())
        newQcSid->setText(site);
}

void KeyForm::slotFixStudy()
{
    if (studyCk->isChecked()) {
        studyBox->setEnabled(true);
        plateBox->setEnabled(false);
        visitBox->setEnabled(false);
        pidBox->setEnabled(false);
        rsnVal->setEnabled(false);
        newSnum->setFocus();
    } else {
        studyBox->setEnabled(false);
        plateBox->setEnabled(true);
        visitBox->setEnabled(true);
        pidBox->setEnabled(true);
        newSnum->clear();
        rsnVal->clear();
        rsnVal->setEnabled(true);
    }
    slotEnableOk();
}

// ---- enabling OK ------------------------------------------------------------------------

void KeyForm::slotEnableOk()
{
    msgLbl->clear();
    okBtn->setEnabled(false);
    if (studyCk->isChecked() && newSnum->text().toInt() == 0)
        return;
    bool valid = true;
    const QString pid = newPid->text();
    newPatient = pid.isEmpty() ? -1 : pid.toLongLong(&valid);
    newVisit = newVnum->text().isEmpty() ? -1 : newVnum->text().toInt();
    newPlate = newPnum->text().toInt();
    if (!valid) {
        // The validator lets 19 digits through; past the signed 64-bit
        // range they name no patient.
        newPatient = -1;
        msgLbl->setText(tr("Invalid patient ID!"));
        return;
    }
    if (newPlate == 501 && oldPlate != 501 && isNew501() && newPatient <= 0) {
        msgLbl->setText(tr("QC site# and report date are required!"));
        return;
    }
    okBtn->setEnabled((newPatient >= 0 && newPatient != oldPatient) || (newVisit >= 0 && newVisit != oldVisit)
        || (newPlate > 0 && newPlate != oldPlate));
}

// ---- query report keys ---------------------------------------------------------------

void KeyForm::slotQcChanged()
{
    newQcSite.clear();
    newQcDate.clear();
    if (qcRptFm->isHidden())
        return;
    Plate *p = study ? study->getPlate(501u) : nullptr;
    Field *controlField = p ? p->getField(6u) : nullptr;
    Field *siteField = p ? p->getField(7u) : nullptr;
    Field *dateField = p ? p->getField(8u) : nullptr;
    setBase(newQcSid, Qt::white);
    setBase(newQcRpt, Qt::white);
    newQcSite = newQcSid->text().trimmed();
    newQcDate = newQcRpt->text().trimmed();
    if (!siteField || !dateField || (newQcSite.isEmpty() && newQcDate.isEmpty())) {
        newPid->clear();
        slotEnableOk();
        return;
    }
    if (newQcSite.isEmpty())
        newQcSite = oldQcSite;
    if (newQcDate.isEmpty())
        newQcDate = oldQcDate;

    bool siteValid = false;
    if (!newQcSite.isEmpty()) {
        QString range = siteField->decodeLegalRange();
        if (range.isEmpty())
            range = QStringLiteral("0~21460");
        bool isNumber = false;
        const long long number = newQcSite.toLongLong(&isNumber);
        if (isNumber && isNumValid(range, number)) {
            siteValid = true;
            const int n = int(siteField->getStoreLen());
            if (n > 0 && newQcSite.size() > n)
                newQcSite = newQcSite.right(n);
        } else {
            setBase(newQcSid, Qt::red);
        }
    }
    bool dateValid = false;
    if (!newQcDate.isEmpty()) {
        // "yy" runs from 1990 to 2089, so 000229 is 29 February 2000.
        dateValid = newQcDate.size() == 6 && isDateValid(newQcDate, QString(), QStringLiteral("yymmdd"), 1990, 0);
        if (!dateValid)
            setBase(newQcRpt, Qt::red);
    }
    if (siteValid && dateValid) {
        QString control = computeQCControlNumber(newQcSite, newQcDate);
        const int n = controlField ? int(controlField->getStoreLen()) : 0;
        if (n > 0 && control.size() > n)
            control = control.right(n);
        newPid->setText(control);
    } else {
        newPid->clear();
    }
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
    QString message
        = tr("You have indicated that this page (page <b>%1</b>, name <b>%2</b>) does not belong to "
             "study <b>%3</b> and should belong to study <b>%4</b>.")
              .arg(threeDigits(oldPlate), imageName.toHtmlEscaped(), threeDigits(oldStudy), threeDigits(newStudy))
        + QStringLiteral("<p>") + tr("Changing the study number will send this page to the router.")
        + QStringLiteral("</p>");
    if (needPasswordOld) {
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
        QString summary = tr("You are about to change:");
        if (plateChanged)
            summary += tr("<br> - the page from <b>%1</b> to <b>%2</b>").arg(oldPnum->text(), newPnum->text());
        if (newVisit != oldVisit)
            summary += tr("<br> - the assessment from <b>%1</b> to <b>%2</b>")
                           .arg(oldVnum->text().toHtmlEscaped(),
                               (!vg_fm->isHidden() ? newVlbl->text() : newVnum->text()).toHtmlEscaped());
        if (newPatient != oldPatient)
            summary += tr("<br> - the patient from <b>%1</b> to <b>%2</b>")
                           .arg(oldPid->text().toHtmlEscaped(), newPid->text().toHtmlEscaped());
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
        else
            text = summary;
    }
    if (!passed) {
        if (text != QLatin1String("Cancelled")) {
            MesgForm box(this);
            box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
            box.setIcon(QMessageBox::Critical);
            box.setMesg(text, true);
            box.setMinimumSize(box.sizeHint() + QSize(20, 20));
            box.exec();
        }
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
    Plate *to = study->getPlate(unsigned(newPlate));
    if (!to) {
        text = tr("The specified page number does no exist, or no permission on this page.");
        return false;
    }
    compatible = false;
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
    compatible = true;
    return true;
}

bool KeyForm::verifyVisit(QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    if (Field *f = to ? to->getField(5u) : nullptr) {
        const QString value = QString::number(newVisit);
        if (f->getType() == Field::TYPE_NUMBER && storeLimit(to, 5u) < value.size()) {
            text = tr("Assessment %1 is larger than storage size").arg(newVisit);
            return false;
        }
        if (!EDC::isLegalValue(f, value)) {
            text = tr("The specified assessment is an illegal value.<br>")
                + tr("Legal values are <b>%1</b>").arg(f->decodeLegalRange().toHtmlEscaped());
            return false;
        }
    }
    if (newPlate == 501)
        return true;
    VisitRecord *entry = study->visitMap.getVisitRecord(newVisit);
    if (!entry) {
        text = tr("No such assessment <b>%1</b> defined in the visit map.").arg(newVisit);
        return false;
    }
    if (!entry->isReqPlate(newPlate) && !entry->isOptPlate(newPlate) && !entry->isMissPlate(newPlate)) {
        text = tr("No such plate <b>%1</b> defined within assessment <b>%2</b> in the visit map.")
                   .arg(newPlate)
                   .arg(newVisit);
        return false;
    }
    return true;
}

bool KeyForm::verifyPatient(QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    if (to && to->getField(6u) && storeLimit(to, 6u) < QString::number(newPatient).size()) {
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
    openNewPage = true;
    existingFound = keepExisting = false;
    int level = 0;
    const bool found
        = request && request->getDbRecord(quint64(newPatient), unsigned(newPlate), unsigned(newVisit), level);
    text = request ? request->message.toHtmlEscaped() : QString();
    if (!found) {
        // No record, or no connection to ask: nothing is in the way.
        text.clear();
        return true;
    }
    if (text.isEmpty() && level <= 7) {
        EdcUserPerm *perm = study->getUserPerm();
        if (!perm || !perm->modifyData(quint64(newPatient), unsigned(newVisit), unsigned(newPlate), level, level))
            text = tr("No permission on this page [%1, %2, %3].").arg(newPatient).arg(newVisit).arg(newPlate);
    }
    if (!text.isEmpty())
        return false;
    existingFound = true;
    QString existingImage;
    text = summary + tr("<br><br><b>Warning:</b> A record with these keys already exists, with:<br>")
        + request->getDbRecordInfo(study, imageName, existingImage);
    QString warning;
    const bool plateChanged = newPlate != oldPlate;
    if (plateChanged && !compatible)
        warning = tr("<b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                      .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded, and the images attached to "
                 "the current page will be moved to become secondaries attached to the existing data record.");
    DupForm dup(this);
    dup.setMesg(text, warning);
    dup.setMinimumSize(dup.sizeHint() + QSize(20, 20));
    if (dup.exec() != QDialog::Accepted) {
        text = QStringLiteral("Cancelled");
        return false;
    }
    if (!plateChanged || compatible) {
        keepExisting = dup.keepExisting();
    } else {
        openNewPage = dup.remainOnPage();
        keepExisting = true;
    }
    return true;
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
