#pragma once

#include "entry/EdcLock.h"
#include "model/PageCopy.h"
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
    // The same with the site number and report date of a query report page.
    void getNewKeys(
        int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const;

    // True while this dialog holds the lock it took on the new keys.
    bool holdsNewKeysLock() const { return keysLocked; }
    // Before the key change is written: the lock of the new keys, when the
    // session lost it, is taken again, and the page at the new keys read
    // anew and compared with what the dialog read there when it checked
    // them (PageAnew). False, with the words to show (rich text) in why,
    // while the lock is refused, or the page changed or cannot be
    // compared: the change is not written then, and the new keys' lock is
    // given back.
    bool retakeLostKeysLock(QString &why);
    // The lock of the new keys, checked by retakeLostKeysLock, is the
    // caller's now: its save releases it, and the dialog forgets it.
    void handOverNewKeysLock() { keysLocked = keysLost = keysReadAnew = false; }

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
    // The session no longer holds the lock of that path: the new keys'
    // lock among them is taken again before the change is written.
    void slotLockLost(const QString &lockPath);
    // The new keys' lock taken back when the session was set up again: it
    // was free meanwhile, so the page at the new keys is read anew before
    // the change, though the lock is held.
    void slotLockTakenBack(const QString &lockPath);
    void slotLockTakenAgain(const QString &lockPath);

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
        // A release the server refused leaves the lock counted as held.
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
    // Whether the path is that of the lock the dialog holds on the new keys.
    bool isNewKeysLock(const QString &lockPath) const;
    // The path of the lock the dialog holds at the new keys.
    QString newKeysLockPath() const;
    static bool lockKeys(EdcRequest *request, EDC_Lock level, qint64 patient, int visit, int plate);
    static bool unlockKeys(EdcRequest *request, EDC_Lock level, qint64 patient, int visit, int plate);
    // Locks the new keys at `level` and notes exactly which keys it locked;
    // `text` says why when the server refused. True without a request for
    // EDC_LOCK_VIEW.
    bool lockNewKeysAt(EDC_Lock level, bool serverReason, QString &text);
    // Releases the keys lockNewKeysAt noted. With `keepOnRefusal` a release
    // the server refused leaves the lock counted as held, so that a later
    // release names it again. The server's answer; true with nothing held.
    bool releaseNewKeys(bool keepOnRefusal);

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
    // The keys this dialog locked, so that the release names exactly them.
    // Lost: the session lost the lock (it is not this session's to give
    // back); readAnew: the page at the keys is read anew before the change.
    bool keysLocked = false;
    bool keysLost = false;
    bool keysReadAnew = false;
    EDC_Lock lockedLevel = EDC_LOCK_VIEW;
    qint64 lockedPatient = -1;
    int lockedVisit = -1;
    int lockedPlate = -1;

private:
    Look look;
};
