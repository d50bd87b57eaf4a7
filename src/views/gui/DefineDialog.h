#pragma once

#include "util/SavedListLines.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>

class EdcTask;
class QAbstractButton;
class QLineEdit;
class Study;
class VXeditMenu;

// What the dialogs that define one of the study's lists (the saved views,
// the report lists) do alike: the study-wide lock on the list while editing,
// the whole list sent on Save, Done and Delete, whatever was stored but not
// sent dropped with the server's copy on Cancel and close, and the name,
// owner and role fields. Embedded in an import such a dialog edits only the
// imported entries, never locks and sends nothing.
class DefineDialog : public QDialog
{
    Q_OBJECT
public:
    // The list's requests to the server.
    struct ListCalls
    {
        bool (EdcTask::*lock)();
        bool (EdcTask::*unlock)();
        bool (EdcTask::*request)();
        bool (EdcTask::*send)();
    };

    // The parts of the dialog's own form the shared steps work on, and its
    // words for the lock question and the name field's tooltips.
    struct FormParts
    {
        QLineEdit *name;
        QWidget *paletteFrom;
        QAbstractButton *save;
        QAbstractButton *done;
        QLineEdit *desc;
        QLineEdit *userRole;
        QLineEdit *userLogin;
        QLineEdit *ownerRole;
        QLineEdit *ownerLogin;
        QAbstractButton *userRoleBtn;
        QAbstractButton *ownerRoleBtn;
        QString lockTitle;
        QString lockQuestion;
        QString pickNameTip;
        QString typeNameTip;
    };

    DefineDialog(QWidget *parent, bool embedded, const ListCalls &calls);
    ~DefineDialog() override;

    void setNameReadOnly(bool readOnly);
    static QStringList toNameList(const QString &text);

    bool isEditMode() const { return editMode; }
    bool isLoaded() const { return loaded; }
    bool isChanged() const { return changed; }
    QString errorText() const { return errMesg; }

signals:
    void NameChanged(const QString &name);
    void Verified(bool ok, const QString &message = QString());
    void VerifyRequired(bool required = true);

public slots:
    void slotSave();
    void slotDone();
    void slotCancel();
    void slotVerify();
    void slotCustomContextMenuRequested();
    void slotUserRoleLookup();
    void slotOwnerRoleLookup();
    void slotUserRoleSelected(const QString &picked);
    void slotOwnerRoleSelected(const QString &picked);

protected:
    void bindForm(const FormParts &parts);
    // Embedded in an import the dialog shows no buttons of its own.
    void hideWhenEmbedded(std::initializer_list<QWidget *> widgets);
    // The field offers the edit menu on its context menu and goes through
    // the dialog's event filter.
    void watchField(QLineEdit *field);
    // Before the dialog opens: takes the lock or asks whether to show the
    // list in view mode, and fetches the list and the study's roles. False
    // where the dialog is not to open.
    bool openList();
    // Save is on while the definition shown differs from the one stored.
    void showSaveState();
    // Deletes the entry of `name` (`remove` takes it out of the list) and
    // sends the list: the entry leaves the list only where the server
    // stored the list without it (SavedListCopy). True when it did.
    bool deleteEntry(const QString &name, const std::function<bool()> &remove);
    void releaseLock();
    // Each derived dialog calls it first in its destructor: the lock goes
    // back while the whole dialog exists, since the wait for the server's
    // answer runs the event loop and may call into the dialog.
    void releaseBeforeDestruction();
    // Clears the form, and with it what was changed.
    void closeForm();
    void closeEvent(QCloseEvent *event) override;
    // Escape takes the way of Cancel, so the lock is let go.
    void reject() override;

    // The dialog's own steps: store the definition shown in the list,
    // clear the form, and whether the definition shown differs.
    virtual bool storeDefinition() = 0;
    virtual void clearDefinition() = 0;
    virtual bool definitionChanged() const = 0;
    // The shown definition's entry in the list before a store, and putting
    // it back as it was; the form keeps what was typed.
    virtual SavedListEntry entryOfShownDefinition() const = 0;
    virtual SavedListEntry entryOf(const QString &name) const = 0;
    virtual void putEntryBack(const SavedListEntry &entry) = 0;

    bool embedded;
    QWidget *dlgParent;
    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    VXeditMenu *editMenu = nullptr;
    bool loaded = false;
    bool editMode = false;
    bool changed = false;
    // The lock on the study's list is held by this dialog.
    bool lockHeld = false;
    QString errMesg;

private:
    // Save and Done: stores the shown definition when `store`, then sends
    // the whole list. When the server refuses, the stored definition is
    // taken out of the list again and stays marked changed with Save on,
    // so Cancel drops it and a later save never sends it unasked.
    bool storeAndSend(bool store);
    void roleLookup(QLineEdit *field, bool owner);
    void rolesPicked(QLineEdit *field, const QString &picked);
    void dropUnsent();
    // The list's copy may differ from the server's: says so, true.
    bool refuseUnread();
    // Takes the server's list, dropping what was not sent; loadList asks it
    // alone.
    bool readList();
    bool loadList();

    ListCalls calls;
    FormParts form {};
    SavedListCopy listCopy;
};
