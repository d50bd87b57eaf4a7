/*
 * Collects study, plate and visit, checks them and emits Identified. okPressed tests the fixed
 * ranges and then asks the server about the plate; the answer reaches slotResponseSuccess while
 * execEventLoop runs and leaves its result in accepted and coded, which okPressed reads next.
 * Preserving keys disables the filled fields, and setValues writes only into enabled ones, so
 * preserved keys survive later calls.
 */
#include "router/KeysDialog.h"

#include "router/RouterText.h"
#include "router/core/RouterReplies.h"
#include "widgets/MesgForm.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
QRegularExpressionValidator *digits(int count, QObject *parent)
{
    // The lower bound of 0 makes blank text acceptable input as well.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(count)), parent);
}
} // namespace

KeysDialog::KeysDialog(DBhandler *broker, QWidget *parent, const char *name)
    : QWidget(parent)
    , db(broker)
{
    setupUi(this);
    study_combo->setValidator(digits(3, this));
    plate_lineedit->setValidator(digits(3, this));
    visit_lineedit->setValidator(digits(5, this));
    ok_button->setEnabled(false);
    lock_checkbox->setChecked(false);
    study_combo->setEnabled(true);
    plate_lineedit->setEnabled(true);
    visit_lineedit->setEnabled(true);

    // Connected before the study list is requested below, because the reply is read in the slot.
    if (db)
        connect(db, &DBhandler::ResponseSuccess, this, &KeysDialog::slotResponseSuccess);
    if (!name)
        setWindowTitle(tr("Identify"));
    resize(qMax(336, minimumSizeHint().width()), qMax(181, minimumSizeHint().height()));

    // Waits here, so a successful reply has filled the study list before the constructor ends.
    if (db && db->sendRequest(DBR_GetFullStudyList, QString(), QString(), QByteArray()))
        db->execEventLoop();

    connect(ok_button, &QPushButton::clicked, this, &KeysDialog::okPressed);
    connect(lock_checkbox, &QCheckBox::toggled, this, &KeysDialog::slotFixKeysChecked);
    connect(study_combo, &QComboBox::editTextChanged, this, &KeysDialog::slotEnableOK);
    connect(plate_lineedit, &QLineEdit::textChanged, this, &KeysDialog::slotEnableOK);
}

void KeysDialog::slotResponseSuccess(DB_REQ request, DBEvent *event)
{
    if (request == DBR_GetFullStudyList) {
        study_combo->clear();
        study_combo->addItem(QString());
        // Each item goes before the empty one, which stays last.
        const QStringList items = RouterReplies::studyItems(event->bodyBytes());
        for (int i = 0; i < items.size(); ++i)
            study_combo->insertItem(i, items.at(i));
        // With three studies the blank item is at index 3 of 4; choosing it leaves the study empty
        // until the user picks or types one.
        study_combo->setCurrentIndex(study_combo->count() - 1);
    } else if (request == DBR_GetPlateInfo) {
        const RouterReplies::PlateInfo info = RouterReplies::readPlateInfo(event->bodyBytes());
        accepted = info.accepted;
        if (!accepted) {
            // The server's reason is shown here, so okPressed only has to stop. coded keeps its
            // old value, which is not read for a refused plate.
            MesgForm::warning(this, QStringLiteral("ZOvozav"), routerHtml(info.error));
            return;
        }
        coded = info.visitCoded;
    }
}

void KeysDialog::slotEnableOK()
{
    ok_button->setEnabled(
        !study_combo->currentText().trimmed().isEmpty() && !plate_lineedit->text().trimmed().isEmpty());
}

void KeysDialog::slotFixKeysChecked(bool on)
{
    // Only filled fields are locked; a blank one stays open for typing. Clearing the box opens all
    // three again.
    study_combo->setEnabled(!(on && !study_combo->currentText().isEmpty()));
    plate_lineedit->setEnabled(!(on && !plate_lineedit->text().isEmpty()));
    visit_lineedit->setEnabled(!(on && !visit_lineedit->text().isEmpty()));
}

void KeysDialog::focusField(QWidget *field, bool select)
{
    field->setFocus(Qt::OtherFocusReason);
    if (!select)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void KeysDialog::setValues(int study, int plate, int visit, bool hasVisit)
{
    // With study 12 and plate 5 locked and the visit blank, a call with 20, 7 and 3 changes only
    // the visit.
    if (visit_lineedit->isEnabled())
        visit_lineedit->setText(hasVisit ? QString::number(visit) : QString());
    if (plate_lineedit->isEnabled())
        plate_lineedit->setText(plate > 0 ? QString::number(plate) : QString());
    if (study_combo->isEnabled())
        study_combo->setEditText(study > 0 ? QString::number(study) : QString());
    // The focus goes to the first field still open, or to the button when all are locked.
    if (study_combo->isEnabled())
        focusField(study_combo, false);
    else if (plate_lineedit->isEnabled())
        focusField(plate_lineedit, true);
    else if (visit_lineedit->isEnabled())
        focusField(visit_lineedit, true);
    else
        ok_button->setFocus(Qt::OtherFocusReason);
}

bool KeysDialog::getValues(int &study, int &plate, int &visit, bool &hasVisit)
{
    const QString studyText = study_combo->currentText().trimmed();
    const QString plateText = plate_lineedit->text().trimmed();
    // The caller's variables are left untouched when this returns false.
    if (studyText.isEmpty() || plateText.isEmpty())
        return false;
    // Only the part before the first space is the number: "12 abc" gives 12. Text that is no
    // number gives 0, which okPressed refuses.
    study = studyText.section(QLatin1Char(' '), 0, 0).toInt();
    plate = plateText.toInt();
    const QString visitText = visit_lineedit->text().trimmed();
    hasVisit = !visitText.isEmpty();
    visit = hasVisit ? visitText.toInt() : 0;
    return true;
}

void KeysDialog::okPressed()
{
    int study = 0;
    int plate = 0;
    int visit = 0;
    bool hasVisit = false;
    if (!getValues(study, plate, visit, hasVisit))
        return;
    // The validator lets three digits through, so 256 to 999 have to be stopped here.
    if (study < 1 || study > 255) {
        MesgForm::information(this, tr("Invalid Study"), tr("The study number specified is not valid!"));
        focusField(study_combo, true);
        return;
    }
    if (plate < 1 || plate > 501) {
        MesgForm::information(this, tr("Invalid Plate"), tr("The plate number specified is not valid!"));
        focusField(plate_lineedit, true);
        return;
    }
    // Cleared before asking, or the answer for an earlier plate could let this one pass when no
    // reply comes.
    accepted = false;
    if (!db || !db->sendRequest(DBR_GetPlateInfo, QString::number(study), QString::number(plate), QByteArray())
        || db->execEventLoop() != 200 || !accepted) {
        focusField(study_combo, true);
        return;
    }
    // The visit is checked only now, since coded is known for this plate only after the reply.
    if (!hasVisit && coded) {
        MesgForm::critical(this, QStringLiteral("VXrouter") + tr(" - Visit Coded"),
            tr("The visit number for plate %1 of study %2 is coded in the barcode and hence should be identified "
               "here. Please indicate a visit number.")
                .arg(plate)
                .arg(study));
        focusField(visit_lineedit, false);
        return;
    }
    if (hasVisit && !coded) {
        // The plate does not code a visit, so the typed one is dropped; with the field blank, the
        // second getValues below reports no visit.
        visit_lineedit->clear();
    } else if (hasVisit && (visit < 0 || visit > 65535)) {
        // Five digits allow up to 99999, so a visit such as 70000 gets past the validator and is
        // refused here.
        MesgForm::critical(this, QStringLiteral("VXrouter") + tr(" - Bad Visit"),
            tr("The visit number %1 is out of range. The legal range for visit numbers is %2 to %3 inclusive")
                .arg(visit)
                .arg(0)
                .arg(65535));
        focusField(visit_lineedit, true);
        return;
    }
    if (!getValues(study, plate, visit, hasVisit))
        return;
    if (hasVisit)
        emit Identified(study, plate, visit, true);
    else
        emit Identified(study, plate, 0, false);
}
