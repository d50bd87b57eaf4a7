/*
 * Runs one editing session on a shared study list: openList takes the lock and fetches the list,
 * storeAndSend puts the shown definition in and sends the whole list, and Done, Cancel and close
 * end in closeForm. listCopy tracks whether the local list may differ from the server's, and while
 * it may, sending and deleting are refused. editMode follows the lock, changed marks work not yet
 * sent, and the derived dialog supplies the store, clear and compare steps. bindForm must run
 * before any step that touches form.
 */
#include "views/gui/DefineDialog.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCursor>
#include <QLayout>
#include <QLineEdit>

// Message boxes go to dlgParent, which is the host when embedded and this dialog otherwise.
// Closing this window does not count towards ending the application.
DefineDialog::DefineDialog(QWidget *parent, bool isEmbedded, const ListCalls &listCalls)
    : QDialog(parent)
    , embedded(isEmbedded)
    , dlgParent(isEmbedded && parent ? parent : this)
    , calls(listCalls)
{
    setAttribute(Qt::WA_QuitOnClose, false);
}

DefineDialog::~DefineDialog()
{
    // The derived dialog has let the lock go already; this only covers one
    // that does not.
    releaseBeforeDestruction();
}

// A dialog destroyed while it holds the lock lets it go.
void DefineDialog::releaseBeforeDestruction()
{
    // releaseLock clears lockHeld, so a second call from the base destructor sends nothing.
    if (!embedded)
        releaseLock();
}

void DefineDialog::bindForm(const FormParts &parts)
{
    form = parts;
}

void DefineDialog::hideWhenEmbedded(std::initializer_list<QWidget *> widgets)
{
    if (!embedded)
        return;
    for (QWidget *w : widgets)
        w->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
}

void DefineDialog::watchField(QLineEdit *field)
{
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    field->installEventFilter(this);
    connect(field, &QLineEdit::customContextMenuRequested, this, &DefineDialog::slotCustomContextMenuRequested);
}

// ---- opening and closing ----------------------------------------------------------

bool DefineDialog::openList()
{
    editMode = false;
    changed = false;
    if (edcTask) {
        // A missing study counts as read only. In that mode the lock is not asked for, so lockHeld
        // stays false and nothing is given back later.
        const bool readOnly
            = !study || study->studyReadOnly || (study->getUserPerm() && study->getUserPerm()->isDBReadOnly());
        if (!readOnly) {
            editMode = (edcTask->*calls.lock)();
            lockHeld = editMode;
        }
        if (!editMode) {
            const QString message = readOnly ? tr("Study database is in read only mode.") : edcTask->listLockOwner;
            if (message.isEmpty())
                return false;
            AskForm ask(this);
            ask.setMesg(QStringLiteral("Ostrella") + form.lockTitle, message.toHtmlEscaped(), form.lockQuestion, false);
            ask.setButtonLabel(tr("Yes"), tr("No"));
            ask.setMinimumSize(ask.sizeHint());
            if (ask.exec() != QDialog::Accepted)
                return false;
        }
        // The lock may be held by now; returning without giving it back would leave the list
        // locked with no dialog open.
        if (!readList()) {
            releaseLock();
            return false;
        }
        edcTask->requestStudyRoles();
    }
    for (QLineEdit *field : { form.desc, form.userRole, form.userLogin, form.ownerRole, form.ownerLogin })
        field->setReadOnly(!editMode);
    form.userRoleBtn->setEnabled(editMode);
    form.ownerRoleBtn->setEnabled(editMode);
    form.done->setEnabled(editMode);
    return true;
}

// Gives the list's lock back to the server where it is held, and leaves
// edit mode.
void DefineDialog::releaseLock()
{
    // Both flags go off even if the unlock call fails or the task is gone, so the request is not
    // repeated.
    if (lockHeld && edcTask)
        (edcTask->*calls.unlock)();
    lockHeld = false;
    editMode = false;
}

// On leaving without Done: whatever was stored but not sent is dropped with
// the server's copy.
void DefineDialog::dropUnsent()
{
    if ((changed || listCopy.isUnread()) && edcTask)
        readList();
}

bool DefineDialog::readList()
{
    return listCopy.read([this] { return loadList(); });
}

bool DefineDialog::loadList()
{
    return edcTask && (edcTask->*calls.request)();
}

bool DefineDialog::refuseUnread()
{
    if (!listCopy.isUnread())
        return false;
    MesgForm::critical(dlgParent, windowTitle(), SavedListCopy::unreadText());
    return true;
}

void DefineDialog::closeForm()
{
    clearDefinition();
    changed = false;
}

// The unread check comes before storing, so a copy that may be out of date is left untouched. With
// store false only the list goes out, and a failure then leaves changed and the Save button as
// they were.
bool DefineDialog::storeAndSend(bool store)
{
    if (refuseUnread())
        return false;
    // This must be taken before storeDefinition overwrites the entry, as it is what putEntryBack
    // restores after a failed send.
    const SavedListEntry before = store ? entryOfShownDefinition() : SavedListEntry();
    if (store && !storeDefinition())
        return false;
    if (edcTask && listCopy.send([this] { return (edcTask->*calls.send)(); })) {
        form.save->setEnabled(false);
        changed = false;
        return true;
    }
    if (store) {
        putEntryBack(before);
        changed = true;
        form.save->setEnabled(true);
    }
    return false;
}

void DefineDialog::slotSave()
{
    storeAndSend(true);
}

// Where something is pending, a named definition is stored in the list and
// the whole list sent; where either is refused the dialog stays open with
// the lock held.
void DefineDialog::slotDone()
{
    // With nothing pending the send is skipped. A blank name sends the list without storing the
    // form, so no nameless entry is made.
    if ((changed || form.save->isEnabled()) && !storeAndSend(!form.name->text().trimmed().isEmpty()))
        return;
    if (editMode)
        releaseLock();
    closeForm();
    accept();
}

void DefineDialog::slotCancel()
{
    if (editMode) {
        dropUnsent();
        releaseLock();
    }
    closeForm();
    // The base version is named because this class's own reject() calls slotCancel and would
    // recurse without end.
    QDialog::reject();
}

void DefineDialog::reject()
{
    slotCancel();
}

void DefineDialog::closeEvent(QCloseEvent *event)
{
    // This path does not pass through reject(), so it has to drop the unsent work and release the
    // lock itself.
    if (editMode && !embedded) {
        dropUnsent();
        releaseLock();
    }
    closeForm();
    event->accept();
}

bool DefineDialog::deleteEntry(const QString &name, const std::function<bool()> &remove)
{
    if (!edcTask || refuseUnread())
        return false;
    // The entry is copied before remove takes it out. The callbacks hold it by reference, so they
    // may run only until this function returns.
    const SavedListEntry entry = entryOf(name);
    return listCopy.deleteEntry(
        remove, [this] { return (edcTask->*calls.send)(); }, [this, &entry] { putEntryBack(entry); },
        [this] { return loadList(); });
}

// ---- change tracking and verifying ---------------------------------------------------

void DefineDialog::showSaveState()
{
    // Without a loaded definition there is nothing to compare with, so Save stays off. An embedded
    // dialog also tells its host whether a verification is due.
    if (loaded) {
        changed = definitionChanged();
        form.save->setEnabled(changed);
        if (embedded)
            emit VerifyRequired(changed);
    } else {
        form.save->setEnabled(false);
        if (embedded)
            emit VerifyRequired(false);
    }
}

void DefineDialog::slotVerify()
{
    // Clears the reason left by an earlier failure, so Verified does not report an old one. A
    // definition that passes is stored in the list but not sent.
    errMesg.clear();
    if (storeDefinition()) {
        emit Verified(true, QString());
        changed = false;
    } else {
        emit Verified(false, errMesg);
    }
}

// ---- roles ------------------------------------------------------------------------

QStringList DefineDialog::toNameList(const QString &text)
{
    QStringList names;
    // The text "a, ,b" gives "a" and "b": SkipEmptyParts keeps the blank middle part, which only
    // trimming shows to be empty.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void DefineDialog::roleLookup(QLineEdit *field, bool owner)
{
    if (!study)
        return;
    // The form lives on the stack and exec blocks, so the selection slot runs before the form is
    // destroyed.
    LookForm look(dlgParent, true);
    QStringList roles = edcTask ? edcTask->getStudyRoles() : QStringList();
    roles.sort();
    look.addValueList(roles, true);
    look.resize(320, 320);
    look.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Roles..."));
    connect(&look, &LookForm::ValueSelected, this,
        owner ? &DefineDialog::slotOwnerRoleSelected : &DefineDialog::slotUserRoleSelected);
    look.move(field->mapToGlobal(QPoint(field->width(), 0)));
    look.exec();
}

void DefineDialog::slotUserRoleLookup()
{
    roleLookup(form.userRole, false);
}

void DefineDialog::slotOwnerRoleLookup()
{
    roleLookup(form.ownerRole, true);
}

// The roles picked join those in the field, each once.
void DefineDialog::rolesPicked(QLineEdit *field, const QString &picked)
{
    const QStringList chosen = toNameList(picked);
    if (chosen.isEmpty())
        return;
    // A field of "x,y" with "y,z" picked becomes "x,y,z"; names already typed keep their place.
    QStringList names = toNameList(field->text().simplified());
    for (const QString &name : chosen)
        if (!names.contains(name))
            names.append(name);
    field->setText(names.join(QLatin1Char(',')));
}

void DefineDialog::slotUserRoleSelected(const QString &picked)
{
    rolesPicked(form.userRole, picked);
}

void DefineDialog::slotOwnerRoleSelected(const QString &picked)
{
    rolesPicked(form.ownerRole, picked);
}

// ---- the name field ------------------------------------------------------------------

// Read only, the name field takes the window's colour and offers the list's
// choice; otherwise it takes a new name, in edit mode.
void DefineDialog::setNameReadOnly(bool readOnly)
{
    // Starting from another widget's palette undoes the tint when the field becomes writable
    // again.
    QPalette palette = form.paletteFrom->palette();
    if (readOnly) {
        const QBrush window = this->palette().brush(QPalette::Window);
        // All three groups are set, or the colour would change when the window loses focus or the
        // field is disabled.
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setBrush(group, QPalette::Base, window);
    }
    form.name->setToolTip(readOnly ? form.pickNameTip : form.typeNameTip);
    form.name->setPalette(palette);
    form.name->setReadOnly(readOnly || !editMode);
}

void DefineDialog::slotCustomContextMenuRequested()
{
    if (editMenu)
        editMenu->menu()->exec(QCursor::pos());
}
