#pragma once

#include "ui_KeyForm.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

class EdcRequest;
class Field;
class LookForm;
class Plate;
class QDialog;
class QEvent;
class QRadioButton;
class Study;

// What the two change-keys dialogs over the KeyForm form (the Data page's
// KeyForm and the List tab's ListKeyForm) do alike: the form's look, the
// assessment choices, the lookups, the query report control number, the
// checks of a new page and assessment, the question about a record already
// at the new keys. Each dialog keeps its own keys, lock and results and
// passes them in; what differs between the two stays in the dialog.
class KeyFormShared
{
    Q_DECLARE_TR_FUNCTIONS(KeyFormShared)
public:
    // The digits a key field of the plate may hold: its format's length,
    // else its store length; 0 when the plate has no such field.
    static int storeLimit(Plate *plate, unsigned int recordIndex);
    static QString threeDigits(int number);
    static void setBase(QWidget *w, const QColor &colour);
    // The number a lookup entry starts with: the text before its " - ".
    static QString entryKey(const QString &value);

    // The form's look, validators and the reason field's bar filter; called
    // once after setupUi().
    static void setupForm(QDialog *dialog, Ui::KeyForm &ui);
    // Connects the form's widgets to the dialog's slots of the same names.
    template <class Dialog> static void connectForm(Dialog *d);
    // Clears every new value and reason and enables the key boxes, with no
    // slot seeing the half-cleared form.
    static void resetForm(Ui::KeyForm &ui);

    static bool isNew501(Study *study);
    // The plate's assessment field when it is a choice or check field.
    static Field *visitChoiceField(Study *study, int plate);
    // Shapes the assessment and id boxes for a page: a number field or one
    // radio button per code, and the query report fields on page 501.
    // Buttons added to `buttons` are handed to `connectButton`.
    static void createVisitWidget(QDialog *dialog, Ui::KeyForm &ui, Study *study, int plateNumber, int oldVisit,
        QList<QRadioButton *> &buttons, Qt::FocusPolicy buttonFocus,
        const std::function<void(QRadioButton *)> &connectButton, QString &qcSite, QString &qcDate);
    // The assessment radio button toggled: its number goes to newVnum.
    static void newVisitChosen(Ui::KeyForm &ui, Study *study, const QList<QRadioButton *> &buttons, bool checked);

    // The reason written with the change.
    static QString keysMessage(const Ui::KeyForm &ui, qint64 oldId, int oldVisit, int oldPlate, int newStudy,
        qint64 newId, int newVisit, int newPlate);

    // Lookups: a modal list beside the field it fills; a chosen entry goes
    // to `selected`. The site list is kept by the dialog and made once.
    static void placeLookup(QDialog *lookup, QWidget *beside);
    static void plateLookup(QDialog *dialog, Ui::KeyForm &ui, Study *study, bool secondColumn,
        const std::function<void(const QString &)> &selected);
    // `openSorted`: the lookup sorts its entries by number as it opens.
    static void visitLookup(QDialog *dialog, Ui::KeyForm &ui, Study *study, bool sorted,
        const std::function<void(const QString &)> &selected, bool openSorted = false);
    static LookForm *makeSiteLookup(QDialog *dialog, Study *study, bool sorted, bool openSorted = false);
    // A page chosen in the lookup: true (and the new number) when it differs
    // from the one shown.
    static bool plateSelected(Ui::KeyForm &ui, const QString &value, int &newPlate);
    // An assessment chosen in the lookup: its number, -1 for none.
    static int visitSelected(Ui::KeyForm &ui, const QString &value);
    static void siteSelected(Ui::KeyForm &ui, const QString &value);

    // The study check box switched the form between study and key change.
    static void studyChangeToggled(Ui::KeyForm &ui);
    // Reads the new keys from the form and enables OK when they differ from
    // the old; `invalidId` is said when the id passes no 64-bit number.
    static void enableOk(Ui::KeyForm &ui, Study *study, qint64 oldId, int oldVisit, int oldPlate, qint64 &newId,
        int &newVisit, int &newPlate, const QString &invalidId);
    // Makes the control number of a query report from its site and date;
    // false when the form has no query report fields (nothing to judge).
    static bool qcChanged(Ui::KeyForm &ui, Study *study, const QString &oldQcSite, const QString &oldQcDate,
        QString &qcSite, QString &qcDate);

    // Asks (or takes the password) before a page goes to another study.
    // `storedData` adds the warning that the page's stored data goes; a fax
    // page never saved has none.
    static bool confirmStudyChange(QDialog *dialog, int oldPlate, const QString &imageName, int oldStudy, int newStudy,
        bool needPassword, bool storedData = true);
    // "You are about to change:" with one line for each key changed; the id
    // line names a patient or, with `patientId` false, an ID.
    static QString changeSummary(
        const Ui::KeyForm &ui, bool plateChanged, bool visitChanged, bool idChanged, bool patientId);
    static void showError(QWidget *parent, const QString &text);
    // The words of the two dialogs' error when the existing record's
    // question was cancelled: no message to show.
    static QString cancelled();

    // Whether the new plate exists (else `text` says so), and whether the
    // old page's fields fit it.
    static bool verifyPlate(Study *study, int oldPlate, int newPlate, bool &compatible, QString &text);
    // The new assessment against the plate's field and the visit map;
    // `legalEnd` ends the legal-values sentence.
    static bool verifyVisit(Study *study, int newVisit, int newPlate, const QString &legalEnd, QString &text);

    // Asks the server for a record at the new keys and, when there is one
    // the user may change, what becomes of it. False with `text` set when
    // the keys cannot be used, or with cancelled() when the user cancelled.
    struct Existing
    {
        bool found = false;
        bool keepExisting = false;
        bool openNewPage = true;
    };
    static bool verifyNewKeys(QDialog *dialog, const Ui::KeyForm &ui, Study *study, EdcRequest *request,
        const QString &summary, const QString &imageName, qint64 newId, int newVisit, int newPlate, int oldPlate,
        bool compatible, bool offerRemain, Existing &existing, QString &text);
};

template <class Dialog> void KeyFormShared::connectForm(Dialog *d)
{
    QObject::connect(d->okBtn, &QPushButton::clicked, d, &Dialog::slotOk);
    QObject::connect(d->cancelBtn, &QPushButton::clicked, d, &Dialog::slotCancel);
    QObject::connect(d->plateBtn, &QToolButton::clicked, d, &Dialog::slotPlateLookup);
    QObject::connect(d->visitBtn, &QToolButton::clicked, d, &Dialog::slotVisitLookup);
    QObject::connect(d->siteBtn, &QToolButton::clicked, d, &Dialog::slotSiteLookup);
    QObject::connect(d->studyCk, &QCheckBox::stateChanged, d, &Dialog::slotFixStudy);
    QObject::connect(d->newSnum, &QLineEdit::textChanged, d, &Dialog::slotNewStudy);
    for (QLineEdit *e : { d->newPid, d->newVnum, d->newPnum })
        QObject::connect(e, &QLineEdit::textChanged, d, &Dialog::slotEnableOk);
    for (QLineEdit *e : { d->newQcSid, d->newQcRpt })
        QObject::connect(e, &QLineEdit::textChanged, d, &Dialog::slotQcChanged);
    for (QRadioButton *b : { d->vg_0, d->vg_1 })
        QObject::connect(b, &QRadioButton::toggled, d, &Dialog::slotNewVisit);
    d->rsnVal->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(d->rsnVal, &QWidget::customContextMenuRequested, d, &Dialog::slotCustomContextMenuRequested);
    d->rsnVal->installEventFilter(d);
}
