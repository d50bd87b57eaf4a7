#pragma once

#include "entry/EdcLock.h"
#include "model/PageCopy.h"
#include "net/LockHandle.h"
#include "ui_KeyForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class EdcRequest;
class LookForm;
class QRadioButton;
class Record;
class Study;
class VXeditMenu;

// The dialog every change-keys window over the KeyForm form is: the Data
// page's KeyForm, the List tab's ListKeyForm, the fax view's FaxKeyForm and
// the image review's SKeyForm. It holds the old and new keys, the lookups,
// the form's slots that read and fill them, the reason box's menu and bar
// filter, and the lock of the new keys; each dialog prepares it for a page,
// runs its own OK and names the keys the way its callers know them.
class KeyFormDialog : public QDialog, public Ui::KeyForm
{
    Q_OBJECT
public:
    ~KeyFormDialog() override;

    // The new keys and the reason written with the change.
    void getNewKeys(int &site, qint64 &patient, int &visit, int &plate, QString &message) const;
    // The same with the site number and report date of a query report page;
    // where the user typed none, the page's own.
    void getNewKeys(
        int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const;

    // True while this dialog holds the lock it took on the new keys (lost
    // or not).
    bool holdsNewKeysLock() const { return keysLock.isLive(); }
    // Before the key change is written: the lock of the new keys, when the
    // session lost it, is taken again, and the page at the new keys read
    // anew and compared with what the dialog read there when it checked
    // them (PageAnew). False, with the words to show (rich text) in why,
    // while the lock is refused, or the page changed or cannot be
    // compared: the change is not written then, and the new keys' lock is
    // given back.
    bool retakeLostKeysLock(QString &why);
    // The lock of the new keys, checked by retakeLostKeysLock, is the
    // caller's now, through the handle returned: its end lets it go.
    LockHandle handOverNewKeysLock();

public slots:
    // OK: the study change or the key change.
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotFixStudy();
    void slotNewStudy(const QString &text);
    void slotNewVisit(bool checked);
    void slotPlateLookup();
    void slotVisitLookup();
    void slotSiteLookup();
    void slotPlateSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotSiteSelected(const QString &value);
    void slotCustomContextMenuRequested();
    void slotQcChanged();
    // Escape and the window's close button come here too: a lock the
    // dialog holds on the new keys is released before it closes.
    void reject() override;
    // The session no longer holds the lock of that path, or took it back
    // after it was free meanwhile: where it is the new keys' lock, the
    // page at the new keys is read anew before the change (and the lock,
    // where still lost, taken again).
    void slotLockLost(const QString &lockPath);

    // The page at the new keys as the dialog last read it: what a change to
    // them names as the copy of the page it writes there.
    const PageCopy &newKeysCopy() const { return newKeysRead; }

protected:
    // What tells the dialogs apart in the form's handling.
    struct Look
    {
        // The page, assessment and site lookups list their entries sorted.
        bool sortedLookups = false;
        // The focus of the assessment radio buttons.
        Qt::FocusPolicy buttonFocus = Qt::WheelFocus;
        // Said under the keys when the id passes no 64-bit number.
        QString invalidId;
        // The reason box's menu pops up and returns at once instead of
        // running until it closes.
        bool popupMenu = false;
        // Left from a release the server could refuse: the end of the
        // dialog's handle lets the lock go whatever the server answers.
        bool keepRefusedLock = false;
        // The lookups open sorted by number, so that a first click on a
        // header sorts them the other way.
        bool lookupsOpenSorted = false;
    };
    KeyFormDialog(const Look &look, QWidget *parent);

    virtual void fixStudy() = 0;
    virtual void changeKeys() = 0;
    // Shapes the assessment and id boxes for a page.
    virtual void createVisitWidget(int plate);
    // A page was chosen in the lookup and the boxes shaped for it.
    virtual void plateChosen() { }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The request the dialog asks the server through, made on the study's
    // connection the first time and deleted with the dialog.
    void makeRequest(QObject *receiver);
    void backToDialog();
    // Clears every key and the form for the next page.
    void resetKeys();

    // The lock a key change takes on the new keys at the study's lock
    // level: the page, the assessment when the patient or the assessment
    // changed, the patient when it changed; none otherwise.
    static EDC_Lock newKeysLockLevel(EDC_Lock studyLevel, bool patientChanged, bool visitChanged);
    // The lock of the new keys at `level`, waited for: none where refused.
    static LockHandle lockKeys(EdcRequest *request, EDC_Lock level, qint64 patient, int visit, int plate);
    // Locks the new keys at `level` and notes exactly which keys it locked;
    // `text` says why when the server refused. True without a request for
    // EDC_LOCK_VIEW.
    bool lockNewKeysAt(EDC_Lock level, bool serverReason, QString &text);
    // Lets go of the lock lockNewKeysAt took: its handle ends, whatever the
    // server holds. True (the argument is left from a release the server
    // could refuse).
    bool releaseNewKeys(bool keepOnRefusal = false);

    // The id against the new page's storage and the sites; `newSite`
    // takes the id's site.
    bool checkPatient(const QString &tooLong, const QString &noPermission, QString &text);
    // The user's rights at the new keys: the page visible, and records,
    // queries (when the page holds any) and reasons creatable at
    // `saveLevel` or at level 0. `pageKnown` false skips the queries and
    // reasons. `needPassword` takes whether the new keys want the password.
    bool checkCreateRights(
        int saveLevel, Record *page, bool pageKnown, bool &atLevel, bool &atZero, bool &needPassword, QString &text);

    QPointer<Study> study;
    EdcRequest *request = nullptr;
    bool ownsRequest = false;
    VXeditMenu *editMenu = nullptr;
    LookForm *siteLookup = nullptr;
    QList<QRadioButton *> visitButtons;

    int oldStudy = -1;
    int oldSite = -1;
    int oldVisit = -1;
    int oldPlate = -1;
    qint64 oldPatient = -1;
    int newStudy = -1;
    int newSite = -1;
    int newVisit = -1;
    int newPlate = -1;
    qint64 newPatient = -1;
    QString newQcSite;
    QString newQcDate;
    QString oldQcSite;
    QString oldQcDate;
    QString imageName;

    // The page at the new keys as the dialog read it when it checked them,
    // under their lock.
    PageCopy newKeysRead;
    // The lock this dialog took at the new keys, lost or not, until it lets
    // go or hands it to its view. keysReadAnew: the page at the keys is read
    // anew before the change (the lock was lost or free meanwhile).
    LockHandle keysLock;
    bool keysReadAnew = false;

private:
    Look look;
};
