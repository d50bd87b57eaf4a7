/*
 * Asks the user to explain a changed data value, or to take the change back. setFieldWidget() must
 * come first: it fills the dialog from the field and its record, and resets what an earlier field
 * left. exec() then runs it until a slot ends it, leaving in reasonMode 0 for cancelled, 1 for
 * reverted and 2 for saved. Saving writes the reason to the record's working copy, got from
 * getNewRecPtr(), while the record itself supplies the old reason for comparison. An edit check
 * can save through the same path without showing the dialog.
 */
#include "editcheck/gui/ReasonForm.h"

#include "editcheck/gui/LutForm.h"
#include "entry/gui/EntryDialogs.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "util/Beep.h"
#include "util/TextFunctions.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {
// Counted in QChar units. The event filter refuses typed characters at this limit;
// slotCheckReasonLen() cuts text that arrives another way, such as by pasting.
constexpr int MaxReason = 500;
const QString kReasonTable = QStringLiteral("REASON");

QString statusLabel(const char *text)
{
    return QCoreApplication::translate("QCoreApplication", text);
}

// A value as the dialog shows it: a missing-value code by its label.
QString shown(const Study *study, const QString &value, bool missing)
{
    // Without a study there is no label map, so the code itself is shown.
    return missing && study ? study->missingMap.getLabel(value) : value;
}

// A reason marked for deletion counts as absent.
RSN_record *liveReason(const Record *record, unsigned int field)
{
    RSN_record *r = record ? record->getRSN(field, true) : nullptr;
    return r && r->status != 4 ? r : nullptr;
}
} // namespace

ReasonForm::ReasonForm(Study *s, QWidget *parent)
    : QDialog(parent)
    , study(s)
{
    setupUi(this);
    // Closing this dialog as the last window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Reason for Data Value"));
    saveBtn->setEnabled(false);
    // The two read-only texts take the window's background colour in all three colour groups, so
    // they do not look like places to type.
    for (QTextBrowser *b : { oldReason, lastReason }) {
        QPalette pal = b->palette();
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            pal.setBrush(g, QPalette::Base, pal.brush(g, QPalette::Window));
        b->setPalette(pal);
    }
    lutForm = new LutForm(this);
    lutForm->setStudy(s);
    for (QWidget *w : std::initializer_list<QWidget *> {
             oldReason, oldReasonLbl, userLbl, lastLbl, lastValue, lastReason, lastReasonLbl })
        w->hide();
    sBox->clear();
    sBox->addItem(statusLabel("Pending"));
    resize(460, 420);
    connect(saveBtn, &QPushButton::clicked, this, &ReasonForm::slotSave);
    connect(cancelBtn, &QPushButton::clicked, this, &ReasonForm::slotCancel);
    connect(revertOldBtn, &QPushButton::clicked, this, &ReasonForm::slotRevertOld);
    connect(revertLastBtn, &QPushButton::clicked, this, &ReasonForm::slotRevertLast);
    connect(reasonBtn, &QToolButton::clicked, this, &ReasonForm::slotReason);
    // Slots run in the order of their connection, so the text is cut to length before
    // slotEnableSave() looks at it.
    connect(newReason, &QTextEdit::textChanged, this, &ReasonForm::slotCheckReasonLen);
    connect(newReason, &QTextEdit::textChanged, this, &ReasonForm::slotEnableSave);
    newReason->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(newReason, &QWidget::customContextMenuRequested, this, &ReasonForm::slotCustomContextMenuRequested);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(newReason);
    newReason->installEventFilter(this);
}

void ReasonForm::setSqlDB(VXsqlite *db)
{
    sqlDB = db;
    lutForm->setSqlDB(db);
}

// slotSave() and both reverts use these pointers unchecked once this returns true.
bool ReasonForm::ready() const
{
    return study && field && record && record->count() > 0 && fieldWidget;
}

// When an existing record is edited, its own level counts for permissions, not the level passed
// in: a record at level 5 opened with level 3 is judged at 5. New records and other modes use the
// passed level.
int ReasonForm::workingLevel() const
{
    if (workMode == EDC_WORK_EDIT && record && !record->isNew)
        return record->getLevel();
    return level;
}

void ReasonForm::setFieldWidget(FieldWidget *widget, Record *rec, EDC_Work mode, int lvl)
{
    fieldWidget = widget;
    record = rec;
    saveBtn->setEnabled(false);
    ecFlag = false;
    workMode = mode;
    level = lvl;
    // After this return, field may still belong to an earlier widget, but ready() is then false,
    // because one of the things tested here is also tested there.
    if (!record || !widget || record->count() == 0)
        return;
    field = widget->field;
    bool approve = false;
    if (field) {
        const unsigned int n = field->getNumber(true);
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        const unsigned long long pid = (unsigned long long)record->getPatientID();
        const unsigned int visit = record->getVisitNumber(), plate = record->getPlateNumber();
        const int L = workingLevel();
        QString stored;
        if (const RSN_record *s0 = liveReason(record, n)) {
            userLbl->setText(study ? study->toLocalString(s0->created, VXdateTime::DT_UserStamp2) : s0->created);
            stored = s0->text;
            approve = perm && perm->approveRsn(pid, visit, plate, L, L);
        } else {
            // With no live reason stored, saving would create one, so the right to approve counts
            // only together with the right to create.
            approve = perm && perm->createRsn(pid, visit, plate, L) && perm->approveRsn(pid, visit, plate, L, L);
        }
        bool missing = false;
        fieldLbl->setText(field->getDesc());
        QString v = widget->decodeOldValue(missing);
        const QString oldText = shown(study, v, missing);
        oldValue->setText(oldText);
        oldReason->setPlainText(stored);
        for (QWidget *w : std::initializer_list<QWidget *> { oldReason, oldReasonLbl, userLbl })
            w->setVisible(!stored.isEmpty());

        // The working copy holds the reason last given, which may differ from the stored one.
        const RSN_record *last = liveReason(record->getNewRecPtr(), n);
        const QString lastText = last ? last->text : QString();
        v = widget->decodeLastValue(missing);
        const QString lastShown = shown(study, v, missing);
        lastValue->setText(lastShown);
        lastReason->setPlainText(lastText);
        // The last value is hidden when it would tell nothing new: old 12 and last 12 with no last
        // reason, or with the same reason as stored. A different last reason keeps it on view even
        // if the values match.
        const bool hideLast = lastShown == oldText && (lastText.isEmpty() || lastText == stored);
        for (QWidget *w :
            std::initializer_list<QWidget *> { lastLbl, lastValue, lastReasonLbl, lastReason, revertLastBtn })
            w->setVisible(!hideLast);

        v = widget->decodeNewValue(missing);
        const QString newShown = shown(study, v, missing);
        newValue->setText(newShown);
        // isHidden() is used because the dialog may not be on screen yet, when isVisible() would
        // be false for every child.
        if (!revertLastBtn->isHidden())
            revertLastBtn->setEnabled(newShown != lastShown);
        newReason->setFocus();
        newReason->clear();
    }
    if (widget->isViewMode(true)) {
        revertOldBtn->setEnabled(false);
        revertLastBtn->setEnabled(false);
    } else {
        // revertLastBtn is left alone here, since its state was set above by comparing the new
        // value with the last.
        revertOldBtn->setEnabled(true);
    }
    sBox->clear();
    if (approve) {
        // slotSave() turns the index in this list into a status, so the order must match there.
        // Approved is preselected.
        sBox->addItems({ statusLabel("Pending"), statusLabel("Approved"), statusLabel("Rejected") });
        sBox->setCurrentIndex(1);
        sBox->setEnabled(true);
    } else {
        sBox->addItem(statusLabel("Pending"));
        sBox->setCurrentIndex(0);
        sBox->setEnabled(false);
    }
}

int ReasonForm::exec()
{
    // Escape reads as a cancel, whatever an earlier use chose: a value must
    // never be taken unexplained because a previous field was reverted.
    reasonMode = 0;
    // The button for picking a reason appears only if the table has rows to pick from.
    reasonBtn->setVisible(lutForm->load(kReasonTable) > 0);
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ReasonForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("ReasonForm"), windowTitle(),
            fieldLbl->text() + QLatin1Char('\n') + oldValue->text() + QLatin1Char('\n') + newValue->text());
        // A queued answer runs the same slots as the buttons, without a visible dialog. The result
        // starts as rejected, so one left by an earlier use cannot count.
        setResult(QDialog::Rejected);
        switch (answer) {
        case SeamOk:
            slotSave();
            break;
        case SeamRevertOld:
            slotRevertOld();
            break;
        case SeamRevertLast:
            slotRevertLast();
            break;
        default:
            slotCancel();
        }
        return result();
    }
    return QDialog::exec();
}

QString ReasonForm::getReasonText() const
{
    // Line breaks and runs of spaces become single spaces and the ends are trimmed, so a reason is
    // one line and blank text counts as empty.
    return newReason->toPlainText().simplified();
}

void ReasonForm::setEcOptions(const QString &reason)
{
    newReason->setPlainText(reason);
}

// Saves for an edit check without showing the dialog. setFieldWidget() must be called before
// setEcOptions() and this, because it clears the text and the flag.
bool ReasonForm::ecAddReason()
{
    ecFlag = true;
    slotSave();
    return true;
}

QSize ReasonForm::sizeHint() const
{
    // The height is 560 with both earlier reasons shown, 490 with one and 420 with neither. It
    // depends on what setFieldWidget() hid.
    int h = oldReason->isHidden() ? 490 : 560;
    if (lastReason->isHidden())
        h -= 70;
    return QSize(460, h);
}

void ReasonForm::closeEvent(QCloseEvent *e)
{
    // Closing from the window frame is refused; the dialog has to end through accept() or
    // reject().
    e->ignore();
}

void ReasonForm::slotCancel()
{
    reasonMode = 0;
    reject();
}

void ReasonForm::slotCustomContextMenuRequested()
{
    editMenu->menu()->popup(QCursor::pos());
}

void ReasonForm::slotReason()
{
    const QString value = lutForm->searchValue(kReasonTable, QString(), -1);
    newReason->setFocus();
    // Nothing was picked, so what the user has typed stays.
    if (value.isEmpty())
        return;
    newReason->setPlainText(value);
    newReason->moveCursor(QTextCursor::End);
}

// Lets the user type a key in place of its reason: if key 12 stands for "Sample lost", typing 12
// and leaving the box gives that text. Text that is no key stays as typed.
void ReasonForm::setLutValue()
{
    const QString key = getReasonText();
    if (key.isEmpty())
        return;
    const QString value = lutForm->getExactValue(kReasonTable, key, QString());
    if (!value.isEmpty()) {
        newReason->setPlainText(value);
        newReason->moveCursor(QTextCursor::End);
    }
}

bool ReasonForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == newReason && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        switch (key->key()) {
        case Qt::Key_Return:
            // Return is swallowed, so it adds no line break; it moves on to Save if there is a
            // reason, otherwise to Cancel.
            setLutValue();
            (saveBtn->isEnabled() ? static_cast<QWidget *>(saveBtn) : cancelBtn)->setFocus();
            return true;
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The key is expanded first, then the event goes on to its usual handling.
            setLutValue();
            return false;
        default:
            break;
        }
        if (key->text().contains(QLatin1Char('|'))) {
            systemBeep();
            return true;
        }
        // Shift and the keypad still count as plain typing. Shortcuts with Ctrl, and Backspace,
        // whose character lies below 32, pass even at the limit, so a full text can be shortened.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString t = key->text();
        if (mods == Qt::NoModifier && t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() <= 126
            && newReason->toPlainText().size() >= MaxReason) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ReasonForm::slotCheckReasonLen()
{
    const QString text = newReason->toPlainText();
    if (text.size() <= MaxReason)
        return;
    // setPlainText() moves the cursor to the start, so its place is kept and put back, at most at
    // the end of the cut text: 620 becomes 500 when 500 characters remain.
    const int pos = newReason->textCursor().position();
    const QString cut = leftWhole(text, MaxReason);
    {
        // Without the block, setPlainText() would call this slot again from within itself.
        const QSignalBlocker quiet(newReason);
        newReason->setPlainText(cut);
    }
    QTextCursor c = newReason->textCursor();
    c.setPosition(qMin(pos, int(cut.size())));
    newReason->setTextCursor(c);
    systemBeep();
}

void ReasonForm::slotEnableSave()
{
    const bool on = !getReasonText().isEmpty();
    saveBtn->setEnabled(on);
    saveBtn->setDefault(on);
}

void ReasonForm::slotSave()
{
    // Set before the check, so an accept with nothing to write also counts as saved.
    reasonMode = 2;
    if (!ready()) {
        accept();
        return;
    }
    const unsigned int n = field->getNumber(true);
    const unsigned long long pid = (unsigned long long)record->getPatientID();
    const unsigned int visit = record->getVisitNumber(), plate = record->getPlateNumber();
    // s0 is the record's own reason and s the working copy's. Only s is written; s0 serves to
    // choose the permission and to detect a change.
    RSN_record *s0 = liveReason(record, n);
    Record *copy = record->getNewRecPtr();
    RSN_record *s = liveReason(copy, n);
    const bool isNew = !s;
    if (isNew) {
        s = new RSN_record(n);
        s->setKeys(pid, plate, visit);
    }
    const QString statusBefore = s->getStatus();
    // A bar must never reach the reason's "|" line.
    const QString text = getReasonText().replace(QLatin1Char('|'), QLatin1Char('?'));
    s->setText(text);
    // The code follows the final text, not the row picked, because the user may have edited the
    // reason since.
    s->code = lutForm->searchKey(kReasonTable, s->text);

    const EdcUserPerm *perm = study->getUserPerm();
    const int L = workingLevel();
    bool approve = false;
    // An edit check approves a reason only with the user's right to approve
    // by edit check, whatever its text says.
    if (s0) {
        // If the right is missing here, approve stays false and the reason becomes pending. For a
        // new reason, below, the status box can still decide when the user may create and approve.
        if (ecFlag)
            ecFlag = perm && perm->ecApproveRsn(pid, visit, plate, L, L);
        else
            approve = perm && perm->approveRsn(pid, visit, plate, L, L);
    } else {
        approve = perm && perm->createRsn(pid, visit, plate, L) && perm->approveRsn(pid, visit, plate, L, L);
        if (ecFlag)
            ecFlag = perm && perm->ecApproveRsn(pid, visit, plate, L, L);
    }
    // The box order Pending, Approved, Rejected maps to status 3, 1, 2: index 0 gives 3, index 1
    // gives 1 and index 2 gives 2.
    int status = 3;
    if (ecFlag)
        status = 1;
    else if (approve)
        status = sBox->currentIndex() == 1 ? 1 : sBox->currentIndex() == 0 ? 3 : 2;

    bool changed = false;
    const auto stamp = [&] {
        s->created = s->modified = study->getReasonTimestamp();
        s->status = status;
        s->changed = true;
        changed = true;
    };
    if (isNew) {
        stamp();
        s->added = true;
        // The new reason is handed to the working copy before the signal goes out. Without a copy
        // nothing can hold it, so it is deleted and no signal is sent.
        if (copy) {
            copy->addRSN(s);
            emit ReasonChanged(s);
        } else {
            delete s;
            s = nullptr;
        }
    } else if (!s0 || s0->getStatus() != statusBefore || s0->code != s->code || s0->text != s->text) {
        stamp();
        emit ReasonChanged(s);
    }
    // Outstanding queries on the field are answered only by a reason that was stamped in this
    // save.
    if (changed && record->countOutstanding(n) > 0)
        emit fieldWidget->ResolveQueryByReason(fieldWidget);
    fieldWidget->updateMemValue();
    fieldWidget->updateLastValue();
    // ecFlag is also false by now for an edit check whose user lacks the right, so the field's
    // edit-check marks are reset then too.
    if (!ecFlag) {
        fieldWidget->setEcChangeValue(QString(), false, false);
        fieldWidget->ec_reason_added = false;
    }
    accept();
}

void ReasonForm::slotRevertOld()
{
    // Reverting ends in reject(), as cancelling does; this mode is what lets askReason() tell them
    // apart.
    reasonMode = 1;
    if (ready()) {
        const unsigned int n = field->getNumber(true);
        if (Record *copy = record->getNewRecPtr()) {
            // getRSN() is asked directly, so a reason already marked for deletion is removed too.
            // The signal goes first because it reads the keys from the reason.
            if (RSN_record *r = copy->getRSN(n, true)) {
                emit ReasonDeleted(qint64(r->pid), int(r->visit), int(r->plate), int(n));
                copy->deleteRSN(r);
            }
            for (QC_record *q : copy->getQcList(n)) {
                // A query with method 2 and status 0 is kept and only its automatic resolution
                // undone. Others with method 2, 3 or 4 are deleted from the copy; those with
                // another method stay.
                if (q->status == 0 && q->resolveMethod == 2)
                    q->revertAutoResolveByRsn();
                else if (q->resolveMethod == 2 || q->resolveMethod == 3 || q->resolveMethod == 4)
                    copy->deleteQC(q);
            }
        }
        // Read before the revert and set again after it, so a field that counted as changed still
        // does.
        const bool wasChanged = fieldWidget->isValueChanged();
        fieldWidget->revertToOldValue();
        if (wasChanged)
            fieldWidget->setValueChanged(true);
        emit ValueReverted(int(n));
        fieldWidget->value_reverted = true;
    }
    reject();
}

void ReasonForm::slotRevertLast()
{
    reasonMode = 1;
    if (ready()) {
        // Only the value goes back to the last one; the reason and queries in the working copy
        // stay.
        fieldWidget->revertToLastValue();
        emit ValueReverted(int(field->getNumber(true)));
        fieldWidget->value_reverted = true;
    }
    reject();
}

// ---- asked by data entry when it leaves a changed field ----

bool EntryDialogs::askReason(ReasonForm *form, FieldWidget *w, Record *record, EDC_Work mode, int level)
{
    // This must precede sizeHint(), which measures by the parts hidden for this field.
    form->setFieldWidget(w, record, mode, level);
    form->setMinimumSize(form->sizeHint());
    form->resize(form->sizeHint());
    // True when the reason was saved or the value reverted, false when cancelled. exec() has to
    // run first, since it resets the mode and the slots then set it.
    return form->exec() == 1 || form->getReasonMode() == 1;
}
