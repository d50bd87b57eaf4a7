/*
 * Drives a form on which a record's page, assessment and patient or report number are changed, or
 * the page is assigned to another study. No state is held here: the caller passes in the widgets,
 * study, old keys and result variables. Typed, looked-up and clicked values all end up as text in
 * the form's edit fields, which enableOk reads back into numbers, with -1 standing for a blank id
 * or assessment. On page 501 the id may instead be built by qcChanged from a site and a date. The
 * verify functions then test the chosen keys and return false with a text for the user when they
 * can't be used.
 */
#include "dataview/KeyFormShared.h"

#include "entry/EDC.h"
#include "fax/review/DupForm.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/EdcRequest.h"
#include "util/ControlNumbers.h"
#include "util/DateFunctions.h"
#include "util/LegalValues.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"

#include <QDialog>
#include <QIntValidator>
#include <QRadioButton>
#include <QRegularExpressionValidator>

int KeyFormShared::storeLimit(Plate *plate, unsigned int recordIndex)
{
    Field *f = plate ? plate->getField(recordIndex) : nullptr;
    // A null plate and a plate without this field both give 0, which verifyVisit treats as too
    // small for any number.
    if (!f)
        return 0;
    const QString format = f->getFormat();
    // The format wins when there is one: a format of four characters gives 4, whatever the store
    // length is.
    return format.isEmpty() ? int(f->getStoreLen()) : int(format.size());
}

QString KeyFormShared::threeDigits(int number)
{
    // Pads but never cuts: 7 gives "007" and 1234 stays "1234". The padding lets plateLookup sort
    // its entries as plain text.
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

void KeyFormShared::setBase(QWidget *w, const QColor &colour)
{
    // palette() returns a const reference, so the palette is copied, changed in one role and set
    // again; the other colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

QString KeyFormShared::entryKey(const QString &value)
{
    // Only the first " - " counts: "012 - North - East" gives "012". Text without the separator
    // comes back whole, trimmed.
    return value.section(QStringLiteral(" - "), 0, 0).trimmed();
}

QString KeyFormShared::cancelled()
{
    // Not passed through tr(), so the text is the same in every interface language.
    return QStringLiteral("Cancelled");
}

// ---- the form ---------------------------------------------------------------------

void KeyFormShared::setupForm(QDialog *dialog, Ui::KeyForm &ui)
{
    dialog->setModal(true);
    // Closing this dialog must not count as closing the application's last window.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));

    // The new page is chosen from the lookup only; it reads as a label.
    ui.newPnum->setReadOnly(true);
    // Giving the field the window's background colour makes it look like plain text.
    setBase(ui.newPnum, dialog->palette().color(QPalette::Window));
    QPalette red = ui.msgLbl->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ui.msgLbl->setPalette(red);
    ui.oldVnum->setMinimumSize(90, ui.newVnum->sizeHint().height());
    // The label stays hidden, but it still holds the chosen code's text for changeSummary.
    ui.newVlbl->hide();
    ui.rsnBtn->hide();
    ui.qcRptFm->hide();
    // OK stays off until enableOk finds a key that differs.
    ui.okBtn->setEnabled(false);
    // QDialog makes push buttons auto-default. Turning that off keeps Enter in an edit field from
    // picking one of these two.
    ui.okBtn->setAutoDefault(false);
    ui.cancelBtn->setAutoDefault(false);
    const int labelWidth = ui.rptLbl->minimumWidth();
    for (QLabel *l : { ui.studyLbl, ui.pageLbl, ui.visitLbl, ui.pidLbl })
        l->setMinimumWidth(labelWidth);
    ui.oldPid->setMinimumWidth(120);
    ui.newPid->setMinimumWidth(170);

    // The dialog is the parent of each validator and deletes it. Validators restrict typing only;
    // text set with setText() is not held to them.
    ui.newSnum->setValidator(new QIntValidator(1, 255, dialog));
    ui.newVnum->setValidator(new QIntValidator(0, 65535, dialog));
    ui.newPid->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), dialog));
    // The same limits as the "0~21460" used in createVisitWidget and qcChanged when the field has
    // no legal range.
    ui.newQcSid->setValidator(new QIntValidator(0, 21460, dialog));
    // This caps the date at six digits but accepts fewer, so qcChanged checks the length itself.
    ui.newQcRpt->setValidator(new QIntValidator(0, 999999, dialog));
}

void KeyFormShared::resetForm(Ui::KeyForm &ui)
{
    {
        // The old keys are not read yet: nothing is to be judged meanwhile.
        const QSignalBlocker b1(ui.newQcSid), b2(ui.newQcRpt), b3(ui.newPid), b4(ui.newVnum), b5(ui.newSnum),
            b6(ui.studyCk);
        // With signals blocked, textChanged can't start the judging slots on a mix of cleared and
        // leftover values.
        for (QLineEdit *e : { ui.newQcSid, ui.newQcRpt, ui.newPid, ui.newVnum, ui.newSnum })
            e->clear();
        ui.studyCk->setChecked(false);
    }
    ui.rsnVal->clear();
    // The blocked check box did not run its slot, so the boxes that studyChangeToggled would have
    // switched are set by hand here.
    ui.studyCk->setEnabled(false);
    ui.studyBox->setEnabled(false);
    ui.plateBox->setEnabled(true);
    ui.visitBox->setEnabled(true);
    ui.pidBox->setEnabled(true);
    ui.rsnVal->setEnabled(true);
    ui.msgLbl->clear();
    ui.okBtn->setEnabled(false);
}

bool KeyFormShared::isNew501(Study *study)
{
    // A null study or a study without plate 501 counts as not new.
    Plate *p = study ? study->getPlate(501u) : nullptr;
    return p && p->isNew501Plate();
}

Field *KeyFormShared::visitChoiceField(Study *study, int plate)
{
    // The sign is tested before the cast, because a negative number would turn into a huge
    // unsigned plate number.
    Plate *p = study && plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    Field *f = p ? p->getField(5u) : nullptr;
    if (!f || (f->getType() != Field::TYPE_CHOICE && f->getType() != Field::TYPE_CHECK))
        return nullptr;
    return f;
}

void KeyFormShared::createVisitWidget(QDialog *dialog, Ui::KeyForm &ui, Study *study, int plateNumber, int oldVisit,
    QList<QRadioButton *> &buttons, Qt::FocusPolicy buttonFocus,
    const std::function<void(QRadioButton *)> &connectButton, QString &qcSite, QString &qcDate)
{
    // Without a plate the form is left exactly as it was. Otherwise the order matters: titles and
    // boxes first, then the old values are cleared, then the choices are built, and a predefined
    // assessment is applied last so that it overrides them.
    Plate *p = study && plateNumber > 0 ? study->getPlate(unsigned(plateNumber)) : nullptr;
    if (!p)
        return;
    Field *visitField = p->getField(5u);
    if (plateNumber == 501) {
        // Both conditions must hold for the site and date fields to appear; any other 501 plate
        // gets a report id typed by hand.
        if (p->isNew501Plate() && p->getFieldList(false).size() == 3) {
            Field *siteField = p->getField(7u);
            Field *dateField = p->getField(8u);
            QString siteRange = siteField ? siteField->decodeLegalRange() : QString();
            if (siteRange.isEmpty())
                siteRange = QStringLiteral("0~21460");
            ui.newQcSid->setToolTip(tr("Legal range: %1").arg(siteRange));
            const QString dateRange = dateField ? dateField->decodeLegalRange() : QString();
            ui.newQcRpt->setToolTip(dateRange.isEmpty() ? tr("Enter new QC Report Date in format yymmdd")
                                                        : tr("Legal range: %1").arg(dateRange));
            ui.pidLbl->setText(tr("VX Control#"));
            // The id is computed by qcChanged from the site and date, so it can't be typed.
            ui.newPid->setEnabled(false);
            ui.newPid->setToolTip(QString());
            ui.qcRptFm->show();
        } else {
            ui.newPid->setToolTip(tr("Enter new QC Report ID"));
            ui.pidLbl->setText(tr("Change from"));
            ui.newPid->setEnabled(true);
            ui.qcRptFm->hide();
        }
        ui.plateBox->setTitle(tr("Plate"));
        ui.visitBox->setTitle(tr("Page #"));
        ui.pidBox->setTitle(tr("QC Report"));
    } else {
        ui.plateBox->setTitle(tr("Page"));
        ui.visitBox->setTitle(tr("Assessment"));
        ui.pidBox->setTitle(tr("Patient"));
        ui.pidLbl->setText(tr("Change from"));
        ui.newPid->setToolTip(tr("Enter new patient ID"));
        ui.newPid->setEnabled(true);
        ui.qcRptFm->hide();
    }

    setBase(ui.newQcSid, Qt::white);
    setBase(ui.newQcRpt, Qt::white);
    qcSite.clear();
    qcDate.clear();
    // Values entered for the previous page must not carry over to this one.
    for (QLineEdit *e : { ui.newQcSid, ui.newQcRpt, ui.newPid, ui.newVnum })
        e->clear();
    // Selects "No Change" before the codes are looked at; a code equal to the old assessment may
    // take over below.
    ui.vg_0->setChecked(true);
    // A page whose assessment is not known yet shows none.
    ui.oldVnum->setText(oldVisit < 0 ? QString() : QString::number(oldVisit));

    // A plate without an assessment field is handled like one with a number field.
    const int type = visitField ? int(visitField->getType()) : 0;
    if (!visitField || type == Field::TYPE_NUMBER) {
        ui.vg_fm->hide();
        ui.newVnum->show();
        ui.visitBtn->show();
    } else if (type == Field::TYPE_CHOICE || type == Field::TYPE_CHECK) {
        const int n = int(visitField->getCodings()->values.size());
        // Coding entry 0 is skipped, here and in newVisitChosen. With four entries, the codes
        // offered are 1 to 3, each on the button with the same index.
        for (int i = 1; i < n; ++i) {
            if (visitField->getValue(i) == oldVisit) {
                ui.oldVnum->setText(QString::number(oldVisit) + QStringLiteral(": ") + visitField->getLabel(i));
                break;
            }
        }
        auto *grid = qobject_cast<QGridLayout *>(ui.vg_fm->layout());
        // Buttons are only added, never removed, so the list grows to the largest page seen and
        // later pages reuse it. Each added button is connected once, when it is made.
        while (buttons.size() < n) {
            auto *b = new QRadioButton(ui.vg_fm);
            b->setFocusPolicy(buttonFocus);
            connectButton(b);
            // If the frame has no grid layout, the button is still its child but gets no position
            // from a layout.
            if (grid)
                grid->addWidget(b, int(buttons.size()), 0);
            buttons.append(b);
        }
        for (int i = 1; i < n; ++i) {
            QRadioButton *b = buttons.at(i);
            const int value = visitField->getValue(i);
            b->setText(QString::number(value) + QStringLiteral(": ") + visitField->getLabel(i));
            b->show();
            if (value == oldVisit) {
                b->setChecked(true);
                // The old assessment is shown as the selected one. As it equals the old value,
                // enableOk does not count it as a change.
                ui.newVnum->setText(QString::number(value));
            }
        }
        // "No Change" stays, whatever the codes.
        for (qsizetype i = qMax(n, 1); i < buttons.size(); ++i)
            buttons.at(i)->hide();
        ui.newVnum->hide();
        ui.visitBtn->hide();
        ui.vg_fm->show();
    }

    // A predefined assessment replaces whatever was filled in above, even when newVnum is hidden
    // behind radio buttons.
    if (p->fixVisit) {
        ui.newVnum->setText(QString::number(p->fixVisitNumber));
        ui.newVnum->setEnabled(false);
        ui.visitBtn->setEnabled(false);
        ui.newVnum->setToolTip(tr("This assessment number is predefined"));
        ui.newPnum->setToolTip(tr("Select new page number"));
    } else {
        ui.newVnum->setEnabled(true);
        if (plateNumber == 501) {
            ui.visitBtn->setEnabled(false);
            ui.newVnum->setToolTip(tr("Enter new page #"));
            ui.newPnum->setToolTip(tr("Select new plate number"));
        } else {
            ui.visitBtn->setEnabled(true);
            ui.newVnum->setToolTip(tr("Enter new assessment number"));
            ui.newPnum->setToolTip(tr("Select new page number"));
        }
    }

    const QSize hint = dialog->sizeHint();
    // The dialog only grows. A size the user has enlarged is kept, and a page with fewer choices
    // does not shrink it.
    if (dialog->width() < hint.width() || dialog->height() < hint.height())
        dialog->resize(qMax(dialog->width(), hint.width()), qMax(dialog->height(), hint.height()));
}

void KeyFormShared::newVisitChosen(Ui::KeyForm &ui, Study *study, const QList<QRadioButton *> &buttons, bool checked)
{
    ui.newVlbl->clear();
    // The codes come from the page now shown in newPnum, not from the old page.
    Field *f = visitChoiceField(study, ui.newPnum->text().toInt());
    // Switching radio buttons emits toggled twice, once for the button going off and once for the
    // one going on. Only the second is acted on.
    if (!f || !checked)
        return;
    if (ui.vg_0->isChecked()) {
        // A blank number is read by enableOk as -1, meaning the assessment is unchanged.
        ui.newVnum->clear();
        ui.newVlbl->clear();
        return;
    }
    const int n = int(f->getCodings()->values.size());
    // Both limits are needed: buttons beyond n may be left from a page with more codes, and the
    // list may be shorter than the codings.
    for (int i = 1; i < n && i < buttons.size(); ++i) {
        if (!buttons.at(i)->isChecked())
            continue;
        const int value = f->getValue(i);
        ui.newVnum->setText(QString::number(value));
        // Kept for changeSummary, which shows this text with the code's label instead of the bare
        // number.
        ui.newVlbl->setText(QString::number(value) + QStringLiteral(": ") + f->getLabel(i));
        return;
    }
}

QString KeyFormShared::keysMessage(const Ui::KeyForm &ui, qint64 oldId, int oldVisit, int oldPlate, int newStudy,
    qint64 newId, int newVisit, int newPlate)
{
    // A move to another study names only the old keys; the new keys and the reason are left out.
    if (ui.studyCk->isChecked())
        return QStringLiteral("Keys [%1,%2,%3] identified as belonging to study %4")
            .arg(oldId)
            .arg(oldVisit)
            .arg(oldPlate)
            .arg(newStudy);
    QString message = QStringLiteral("Keys changed from [%1,%2,%3] to [%4,%5,%6]")
                          .arg(oldId)
                          .arg(oldVisit)
                          .arg(oldPlate)
                          .arg(newId)
                          .arg(newVisit)
                          .arg(newPlate);
    const QString reason = ui.rsnVal->toPlainText().simplified();
    // The reason is appended after the arg() calls, so a "%1" typed by the user stays as text.
    // simplified() has already turned line breaks into single spaces.
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message;
}

// ---- lookups ----------------------------------------------------------------------

void KeyFormShared::placeLookup(QDialog *lookup, QWidget *beside)
{
    // The size is settled first; then the list's top left corner goes to the top right corner of
    // the field.
    lookup->adjustSize();
    lookup->move(beside->mapToGlobal(QPoint(beside->width(), 0)));
}

namespace {

void runLookup(QDialog *parent, const QString &title, const QStringList &values, bool secondColumn, QWidget *beside,
    const std::function<void(const QString &)> &selected)
{
    // The list lives on the stack, so the connection ends with it. `selected` runs while exec() is
    // still going, which means that what it refers to in the caller is still alive.
    LookForm look(parent);
    look.setWindowTitle(title);
    look.addValueList(values, secondColumn);
    QObject::connect(&look, &LookForm::ValueSelected, parent, selected);
    KeyFormShared::placeLookup(&look, beside);
    look.exec();
}

} // namespace

void KeyFormShared::plateLookup(QDialog *dialog, Ui::KeyForm &ui, Study *study, bool secondColumn,
    const std::function<void(const QString &)> &selected)
{
    if (!study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    QStringList values;
    for (Plate *p : std::as_const(study->plates))
        if (p && perm && perm->isPlateVisible(p->getNumber()))
            values << threeDigits(int(p->getNumber())) + QStringLiteral(" - ") + p->description;
    // Text order equals number order here for plates up to 999, thanks to the three padded digits.
    values.sort();
    runLookup(dialog, QStringLiteral("Ostrella") + tr(" - Pages..."), values, secondColumn, ui.newPnum, selected);
    ui.rsnVal->setFocus();
}

void KeyFormShared::visitLookup(QDialog *dialog, Ui::KeyForm &ui, Study *study, bool sorted,
    const std::function<void(const QString &)> &selected, bool openSorted)
{
    if (!study)
        return;
    QStringList values = study->visitMap.getRangeLabels();
    // This compares text, so an unpadded 10 would come before 9.
    if (sorted)
        values.sort();
    runLookup(dialog, QStringLiteral("Ostrella") + tr(" - Assessments..."), values, openSorted, ui.newVnum, selected);
}

LookForm *KeyFormShared::makeSiteLookup(QDialog *dialog, Study *study, bool sorted, bool openSorted)
{
    // Allocated with the dialog as parent, so the dialog owns it. It is neither connected nor
    // shown here; the caller does both.
    auto *look = new LookForm(dialog);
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
    // Site numbers are not padded, so in this text order 10 comes before 2.
    if (sorted)
        values.sort();
    look->addValueList(values, openSorted);
    look->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Sites..."));
    return look;
}

bool KeyFormShared::plateSelected(Ui::KeyForm &ui, const QString &value, int &newPlate)
{
    const QString page = entryKey(value);
    const int number = page.toInt();
    // Compared as numbers, so "005" and "5" are the same page. In that case `newPlate` is left
    // untouched.
    if (number == ui.newPnum->text().toInt())
        return false;
    // A slot connected to textChanged runs inside this call, before `newPlate` is assigned below.
    ui.newPnum->setText(page);
    newPlate = number;
    return true;
}

int KeyFormShared::visitSelected(Ui::KeyForm &ui, const QString &value)
{
    const QString key = entryKey(value);
    qsizetype digits = 0;
    // An entry may start with a range: "12-20 - Follow up" has the key "12-20", and only its
    // leading digits, 12, are taken. A key with no leading digit clears the field and returns -1.
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    const QString number = key.left(digits);
    ui.newVnum->setText(number);
    return number.isEmpty() ? -1 : number.toInt();
}

void KeyFormShared::siteSelected(Ui::KeyForm &ui, const QString &value)
{
    const QString site = entryKey(value);
    // An empty field also converts to 0, so without the second test site 0 could never be chosen
    // into it.
    if (site.toInt() != ui.newQcSid->text().toInt() || ui.newQcSid->text().isEmpty())
        ui.newQcSid->setText(site);
}

// ---- judging the new values ------------------------------------------------------

void KeyFormShared::studyChangeToggled(Ui::KeyForm &ui)
{
    // The two kinds of change exclude each other: either the study box is open, or the key boxes
    // and the reason are.
    const bool other = ui.studyCk->isChecked();
    ui.studyBox->setEnabled(other);
    ui.plateBox->setEnabled(!other);
    ui.visitBox->setEnabled(!other);
    ui.pidBox->setEnabled(!other);
    ui.rsnVal->setEnabled(!other);
    if (other) {
        ui.newSnum->setFocus();
    } else {
        // A study number left behind would no longer match the key change now being made.
        ui.newSnum->clear();
        ui.rsnVal->clear();
    }
}

void KeyFormShared::enableOk(Ui::KeyForm &ui, Study *study, qint64 oldId, int oldVisit, int oldPlate, qint64 &newId,
    int &newVisit, int &newPlate, const QString &invalidId)
{
    ui.msgLbl->clear();
    // OK starts off, so each early return below leaves it disabled.
    ui.okBtn->setEnabled(false);
    // Returning here leaves the three new keys at their previous values.
    if (ui.studyCk->isChecked() && ui.newSnum->text().toInt() == 0)
        return;
    bool valid = true;
    const QString pid = ui.newPid->text();
    // An empty id skips the conversion, so `valid` stays true and blank is not reported as an
    // error.
    newId = pid.isEmpty() ? -1 : pid.toLongLong(&valid);
    newVisit = ui.newVnum->text().isEmpty() ? -1 : ui.newVnum->text().toInt();
    newPlate = ui.newPnum->text().toInt();
    if (!valid) {
        // The validator lets 19 digits through; past the signed 64-bit
        // range they name nothing.
        newId = -1;
        ui.msgLbl->setText(invalidId);
        return;
    }
    // Moving a page onto a new-style 501 plate needs a computed id, as an id of another page can't
    // serve as a report number. A blank or zero id therefore blocks OK.
    if (newPlate == 501 && oldPlate != 501 && isNew501(study) && newId <= 0) {
        ui.msgLbl->setText(tr("QC site# and report date are required!"));
        return;
    }
    // One differing key is enough, and blanks count as unchanged. With old keys [1001,3,5], a
    // blank id, assessment 4 and page 5 enable OK because 4 differs from 3.
    ui.okBtn->setEnabled((newId >= 0 && newId != oldId) || (newVisit >= 0 && newVisit != oldVisit)
        || (newPlate > 0 && newPlate != oldPlate));
}

bool KeyFormShared::qcChanged(
    Ui::KeyForm &ui, Study *study, const QString &oldQcSite, const QString &oldQcDate, QString &qcSite, QString &qcDate)
{
    qcSite.clear();
    qcDate.clear();
    // isHidden() tells whether the frame itself was hidden; isVisible() would also be false while
    // the dialog is not on screen yet.
    if (ui.qcRptFm->isHidden())
        return false;
    Plate *p = study ? study->getPlate(501u) : nullptr;
    Field *controlField = p ? p->getField(6u) : nullptr;
    Field *siteField = p ? p->getField(7u) : nullptr;
    Field *dateField = p ? p->getField(8u) : nullptr;
    setBase(ui.newQcSid, Qt::white);
    setBase(ui.newQcRpt, Qt::white);
    qcSite = ui.newQcSid->text().trimmed();
    qcDate = ui.newQcRpt->text().trimmed();
    // Two blank fields mean no new report, so the id is blanked too and enableOk sees no change of
    // id. The result is still true, since the fields exist.
    if (!siteField || !dateField || (qcSite.isEmpty() && qcDate.isEmpty())) {
        ui.newPid->clear();
        return true;
    }
    // One blank field takes the old value, so the user can change only the site or only the date.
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
            // Keeps the rightmost digits: with a store length of 3, "00012" becomes "012".
            if (n > 0 && qcSite.size() > n)
                qcSite = qcSite.right(n);
        } else {
            setBase(ui.newQcSid, Qt::red);
        }
    }
    bool dateValid = false;
    if (!qcDate.isEmpty()) {
        // "yy" runs from 1990 to 2089, so 000229 is 29 February 2000.
        dateValid = qcDate.size() == 6 && isDateValid(qcDate, QString(), QStringLiteral("yymmdd"), 1990, 0);
        if (!dateValid)
            setBase(ui.newQcRpt, Qt::red);
    }
    // A control number is made only from two good parts. Otherwise the id is blanked, so that one
    // computed from earlier input can't remain.
    if (siteValid && dateValid) {
        QString control = computeQCControlNumber(qcSite, qcDate);
        const int n = controlField ? int(controlField->getStoreLen()) : 0;
        if (n > 0 && control.size() > n)
            control = control.right(n);
        // Setting the text emits textChanged, which connectForm wires to the slot that judges OK.
        // The computed id is thus checked like a typed one.
        ui.newPid->setText(control);
    } else {
        ui.newPid->clear();
    }
    return true;
}

// ---- OK -----------------------------------------------------------------------------

bool KeyFormShared::confirmStudyChange(QDialog *dialog, int oldPlate, const QString &imageName, int oldStudy,
    int newStudy, bool needPassword, bool storedData)
{
    // The four-argument arg() replaces all places in one pass, so a "%3" inside the image name is
    // not filled in. The name is escaped because the message is HTML.
    QString message
        = tr("You have indicated that this page (page <b>%1</b>, name <b>%2</b>) does not belong to "
             "study <b>%3</b> and should belong to study <b>%4</b>.")
              .arg(threeDigits(oldPlate), imageName.toHtmlEscaped(), threeDigits(oldStudy), threeDigits(newStudy))
        + QStringLiteral("<p>") + tr("Changing the study number will send this page to the router.")
        + QStringLiteral("</p>");
    if (needPassword) {
        message += QStringLiteral("<p align=left><b><font color=red>")
            + tr("Password is required to save changes to this page.")
            + QStringLiteral("</font></b></p><p align=left><b>") + tr("Please enter password")
            + QStringLiteral(":</b></p>");
        // The password prompt carries the question itself, so its result is the answer and no
        // second dialog follows.
        return EDC::verifyPassword(message, false, false, true);
    }
    if (storedData)
        message += QStringLiteral("<br><br>")
            + tr("<b>Warning:</b> All data, queries, reasons and documents on this page will be deleted, and "
                 "all CRF images will be sent to router.");
    AskForm ask(dialog);
    ask.setMesg(dialog->windowTitle(), message, tr("OK to continue?"), true);
    ask.setButtonLabel(tr("OK"), tr("Cancel"));
    ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
    // Only a result of 1 is consent; closing the dialog any other way counts as a refusal.
    return ask.exec() == 1;
}

QString KeyFormShared::changeSummary(
    const Ui::KeyForm &ui, bool plateChanged, bool visitChanged, bool idChanged, bool patientId)
{
    QString summary = tr("You are about to change:");
    if (plateChanged)
        summary += tr("<br> - the page from <b>%1</b> to <b>%2</b>").arg(ui.oldPnum->text(), ui.newPnum->text());
    if (visitChanged)
        summary += tr("<br> - the assessment from <b>%1</b> to <b>%2</b>")
                       .arg(ui.oldVnum->text().isEmpty() ? tr("(none)") : ui.oldVnum->text().toHtmlEscaped(),
                           (!ui.vg_fm->isHidden() ? ui.newVlbl->text() : ui.newVnum->text()).toHtmlEscaped());
    if (idChanged)
        summary += (patientId ? tr("<br> - the patient from <b>%1</b> to <b>%2</b>")
                              : tr("<br> - the ID from <b>%1</b> to <b>%2</b>"))
                       .arg(ui.oldPid->text().toHtmlEscaped(), ui.newPid->text().toHtmlEscaped());
    return summary;
}

void KeyFormShared::showError(QWidget *parent, const QString &text)
{
    MesgForm box(parent);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

// ---- the checks -----------------------------------------------------------------------

bool KeyFormShared::verifyPlate(Study *study, int oldPlate, int newPlate, bool &compatible, QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    // Only a missing new plate makes the change impossible, and `compatible` is then not written.
    // Plates that merely differ return true with `compatible` false, which verifyNewKeys uses for
    // its warning.
    if (!to) {
        text = tr("The specified page number does no exist, or no permission on this page.");
        return false;
    }
    compatible = false;
    Plate *from = study->getPlate(unsigned(oldPlate));
    // With no old plate there is nothing to compare, so the pages count as incompatible but the
    // change may go on.
    if (!from)
        return true;
    const QList<Field *> &a = from->getFieldList(false);
    const QList<Field *> &b = to->getFieldList(false);
    if (a.size() != b.size() || from->sequenceCoded != to->sequenceCoded)
        return true;
    // Fields are compared by position, so the same fields in another order do not match. One
    // difference in type, format, length, legal values or limits settles it.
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

bool KeyFormShared::verifyVisit(Study *study, int newVisit, int newPlate, const QString &legalEnd, QString &text)
{
    Plate *to = study->getPlate(unsigned(newPlate));
    // If the plate or its field is missing, the field checks are skipped and the visit map
    // decides.
    if (Field *f = to ? to->getField(5u) : nullptr) {
        const QString value = QString::number(newVisit);
        // Counts digits: assessment 100 needs three, so a field that holds two refuses it. Choice
        // and check fields are tested only against their legal values.
        if (f->getType() == Field::TYPE_NUMBER && storeLimit(to, 5u) < value.size()) {
            text = tr("Assessment %1 is larger than storage size").arg(newVisit);
            return false;
        }
        if (!EDC::isLegalValue(f, value)) {
            text = tr("The specified assessment is an illegal value.<br>")
                + tr("Legal values are <b>%1</b>").arg(f->decodeLegalRange().toHtmlEscaped()) + legalEnd;
            return false;
        }
    }
    // On page 501 this number is a page number, not an assessment, so the visit map does not
    // apply.
    if (newPlate == 501)
        return true;
    VisitRecord *entry = study->visitMap.getVisitRecord(newVisit);
    if (!entry) {
        text = tr("No such assessment <b>%1</b> defined in the visit map.").arg(newVisit);
        return false;
    }
    // Being listed in any one of these three ways is enough for the page to belong to the
    // assessment.
    if (!entry->isReqPlate(newPlate) && !entry->isOptPlate(newPlate) && !entry->isMissPlate(newPlate)) {
        text = tr("No such plate <b>%1</b> defined within assessment <b>%2</b> in the visit map.")
                   .arg(newPlate)
                   .arg(newVisit);
        return false;
    }
    return true;
}

bool KeyFormShared::verifyNewKeys(QDialog *dialog, const Ui::KeyForm &ui, Study *study, EdcRequest *request,
    const QString &summary, const QString &imageName, qint64 newId, int newVisit, int newPlate, int oldPlate,
    bool compatible, bool offerRemain, Existing &existing, QString &text)
{
    // Starts from the defaults, so answers from an earlier attempt can't leak into this one.
    existing = Existing();
    int level = 0;
    // The keys must be final here: a -1 for an unchanged field would become a huge number in the
    // unsigned casts.
    const bool found = request && request->getDbRecord(quint64(newId), unsigned(newPlate), unsigned(newVisit), level);
    text = request ? request->message.toHtmlEscaped() : QString();
    if (!found) {
        // No record, or no connection to ask: nothing is in the way.
        text.clear();
        return true;
    }
    // A message from the request takes precedence. The user's right to modify is looked up only
    // without one, and only for levels up to 7.
    if (text.isEmpty() && level <= 7) {
        EdcUserPerm *perm = study->getUserPerm();
        if (!perm || !perm->modifyData(quint64(newId), unsigned(newVisit), unsigned(newPlate), level, level))
            text = tr("No permission on this page [%1, %2, %3].").arg(newId).arg(newVisit).arg(newPlate);
    }
    // Either the request's message or the missing permission ends the change before the user is
    // asked anything.
    if (!text.isEmpty())
        return false;
    existing.found = true;
    QString existingImage;
    const QString info = summary + tr("<br><br><b>Warning:</b> A record with these keys already exists, with:<br>")
        + request->getDbRecordInfo(study, imageName, existingImage);
    QString warning;
    const bool plateChanged = newPlate != oldPlate;
    // The warning concerns the page only, so a change of just id or assessment never shows it.
    if (plateChanged && !compatible)
        warning = tr("<b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                      .arg(ui.oldPnum->text(), ui.newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded, and the images attached to "
                 "the current page will be moved to become secondaries attached to the existing data record.");
    DupForm dup(dialog);
    dup.setMesg(info, warning);
    if (!offerRemain)
        dup.setShowRemainOnPage(false);
    dup.setMinimumSize(dup.sizeHint() + QSize(20, 20));
    if (dup.exec() != QDialog::Accepted) {
        // This marker lets the caller tell a cancelled question from a real error.
        text = cancelled();
        return false;
    }
    if (!plateChanged || compatible) {
        // Matching fields leave the choice of record to the user, and openNewPage keeps its
        // default of true.
        existing.keepExisting = dup.keepExisting();
    } else {
        existing.openNewPage = dup.remainOnPage();
        // The data can't be carried over between incompatible pages, so the existing record always
        // stays, as the warning above announced.
        existing.keepExisting = true;
    }
    return true;
}
