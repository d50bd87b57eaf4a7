#pragma once

#include "dataview/PageViewShared.h"
#include "model/PageCopy.h"

#include "entry/EdcWork.h"
#include "model/Record.h"
#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "qc/QcDecode.h"
#include "qc/QcSave.h"
#include "qc/gui/ReplyQuery.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>

class DataWidget;
class DispForm;
class EdcRequest;
class EmailForm;
class FaxKeyForm;
class FaxMenu;
class FaxTree;
class FaxTreeItem;
class FieldWidget;
class MesgForm;
class QC_record;
class QStackedWidget;
class Record;
class Study;
struct TrigData;

// The page pane of the Faxes view: the page open in the fax page list on
// the canvas of its plate, the page image with one field editor per field
// over it. A new page opens with its keys unlocked; when the focus first
// reaches a field that is not a key, the keys are checked and locked, a
// record already stored at them is resolved, and the page opens for entry.
// It counts the page's problems for the save buttons and saves the page
// (its first save an "n|" line), deletes it or drops its changes.
class FaxView : public QScrollArea, public PageSaveState
{
    Q_OBJECT
public:
    // The save modes of the fax view (0 and 4 drop the changes).
    enum SaveMode {
        SAVE_CANCEL = 0,
        SAVE_FINAL = 1,
        SAVE_INCOMPLETE = 2,
        SAVE_PENDING = 3,
        SAVE_DISCARD = 4,
        SAVE_LOST = 5,
        SAVE_UNMARK_LOST = 6,
        SAVE_DELETE = 7
    };

    explicit FaxView(QWidget *parent = nullptr);
    ~FaxView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // ---- binding and drawing ----
    void setStudy(Study *s);
    void setFaxMenu(FaxMenu *menu);
    void setEmailWin(EmailForm *win);
    void drawPlate(int plate, FaxTreeItem *item, bool viewOnly, bool force, bool fresh);
    void setSignLevel(int level, bool apply);
    void setWorkMode(EDC_Work mode);
    void setViewMode(bool view);
    void setEntryMode(bool first);
    void setAccessBlinded(bool on);
    QList<QRect> *blindList() const;
    void switchBackground();
    void changeDataEntryFont();
    void reload(Record *r, bool viewOnly);
    bool ecPlateEnter();
    bool ecPlateLeave();
    bool ecVXstay(int number);
    void setCurrentIndex(int index);
    void setCurrentField(int number);

    // ---- queries, missing values, problems ----
    void updateQcDecode();
    void autoResolveQuery(FieldWidget *w, const QString &note, QC_ResolveMethod method);
    void autoResolveQuery(const QString &note, QC_ResolveMethod method);
    void deleteAutoQuery(QC_ResolveMethod method);
    // The view's field, study and steps, as the shared field events use them.
    PageViewShared::FieldEvents fieldEvents();
    QString getProblemList();

    // ---- keys and duplicates ----
    void updateNewKeyString();
    // The key check; every way a check ends tells whether the page's fields
    // now show their blinded values (BlindedAccessChanged). One runs at a
    // time: one asked while another waits is dropped (false, nothing told).
    bool verifyAndLockNewKeys();
    // Whether the open page's fields show their blinded values: the user's
    // right at keys the list holds locked.
    bool showsBlinded() const;
    bool isDupResolve(bool &fixable);
    bool isDupResLost(bool &fixable);
    void merge_ICR_record(Record *stored, Record *recognised);
    bool verify_p501_lock(bool unused);
    // Keys typed and not yet checked are checked now, as leaving the key
    // field checks them; false when they do not open the page, or when the
    // check loaded the record stored at them (the user sees it first).
    bool verifyEditedKeys();
    bool doAutoDupResolve();
    void getCurrentKeys(qint64 *id, int *visitKey, int *plateKey, int *fieldNumber) const;

    // ---- saving and deleting ----
    // Saves the page by `mode`. Keys typed and not yet checked are checked
    // first; then the page's save starts, and `step` is what the asking
    // step changes on the page (a delete's reason, a key change's new
    // keys), made inside it, so that a stop puts that back with the rest.
    bool save(int mode, const std::function<void()> &step = {});
    bool isValueChanged();
    bool getSequence(QString &name);
    Record *newRecord(int plateNumber);
    // A key right-justified with "0" to a field's width, then stripped of
    // leading "0"s while longer; a width of 0 leaves it as it is.
    static QString padKey(QString text, int width);
    // The body of the last putrecord of a page save (what the tests read).
    QByteArray lastPutBody;

    // Prints the chosen pages, or saves them as a PDF file.
    bool doPrint(bool saveToFile, const QString &pdfName);

    // ---- another page's edit checks ----
    // Fills and checks the trigger entry's page behind the page shown and
    // saves it by the trigger's page save (PageViewShared::saveTriggerPage)
    // with `send`, or, without it, only hands back its lines; false when
    // the page cannot be worked or its save stopped.
    bool runTrigger(FaxTreeItem *item, TrigData *entry, QByteArray &out,
        const std::function<bool(const QByteArray &lines)> &send = {});

    // ---- what the Faxes tab page and the tests read ----
    DataWidget *getDataWidget() const { return dataWidget; }
    FaxTreeItem *getFaxItem() const { return faxItem; }
    // The open page as the list last read it under its lock, which every
    // write of it names (none for a page not filed yet).
    PageCopy openedCopy() const;
    // Before a move to another study sends anything to the router: whether
    // the open page may be written (its lost lock taken again and the page
    // read anew where the session lost one). False with why (rich text)
    // where not.
    bool mayMoveOut(QString &why);
    Record *getRecord() const { return record; }
    Record *getEditRecord() const { return editRecord; }
    bool isPageOpen() const { return pageOpen; }
    bool isViewOnly() const { return viewOnly; }
    QString lastSaveError() const;

    // The field last made current on the page, the keys shown on the page
    // (-100 unknown) and the duplicate state; one fax view per process.
    static FieldWidget *curr_field;
    static qint64 x_pid;
    static int x_vst;
    static int x_plt;
    static bool redo_p_enter_ec;
    static bool is_in_dup_res;
    static bool is_dup_loaded;
    static bool review_on_dup;

    // ---- state (the key dialog and the Faxes tab page set some of it) ----
    QPointer<Study> study;
    QPointer<EmailForm> emailWin;
    QStackedWidget *plateStack = nullptr;
    DataWidget *dataWidget = nullptr;
    FaxTree *faxTree = nullptr;
    FaxTreeItem *faxItem = nullptr;
    // The list item owns the record and may replace it under the view (a
    // page read back, a reload): the view never reads one that is gone.
    QPointer<Record> record;
    Record *editRecord = nullptr;
    FaxMenu *faxMenu = nullptr;
    MesgForm *saveProgress = nullptr;
    ReplyQuery *replyQuery = nullptr;
    FaxKeyForm *keyForm = nullptr;
    bool printEnabled = false;
    bool viewOnly = false;
    // The page holds changes not saved yet (the Faxes page reads and clears
    // it after a save).
    bool pageOpen = false;
    // The selection's pages must be signed with the password (set by the
    // Faxes page from the list).
    bool needPassword = false;
    bool blinded = false;
    bool autoResolveQueries = true;
    bool inPlateEnterChecks = false;
    bool verifyKeys = true;
    bool autoDupResolve = false;
    int site = 0;
    qint64 pid = -1;
    int visit = -1;
    int plate = -1;
    qint64 dbPid = -1;
    int dbVisit = -1;
    int dbPlate = -1;
    QString pidText;
    QString visitText;
    QString plateText;
    QString keyReason;
    bool keysEdited = false;
    bool keyChangePending = false;
    bool dupExists = false;
    bool becomeSecondary = false;
    bool openNewPage = false;
    bool keepData = false;
    bool studyMoveDelete = false;
    int saveLevel = 1;
    int workMode = 0;
    DispForm *modifiedValuesDialog = nullptr;

public slots:
    void slotShowImage();
    void slotBackgroundChanged();
    void slotFieldSelected(FieldWidget *w);
    void slotCurrentFieldChanged(FieldWidget *w);
    void slotFocusWidgetChanged(FieldWidget *w);
    void slotValueChanged(FieldWidget *w);
    void slotValueChanged(bool changed = true);
    void slotFocusInFirstField();
    void slotFocusInLastField();
    void slotFocusOutFirstField();
    void slotFocusOutLastField();
    void slotDeleteMissingValue();
    void slotSetLastMissingValue(const QString &code);
    void slotResolveQueryByReason(FieldWidget *w);
    void slotFieldMarkMissing(const QString &label);
    void slotNewQuery(QC_record *q);
    void slotEvaluateField();
    void slotShowSaveProgress();
    void slotPageContext();
    void slotPageDelete();
    void slotSave();
    void slotPrint();
    void slotEmail();
    void slotFixKey();
    void slotFixFaxKeys(int newVisit, int newPlate);
    void slotFixDbKeys();
    void slotFixStudyNumber(int toStudy);

signals:
    void FieldHelp(const QString &help, const QString &description);
    void HelpMessage(const QString &text);
    void QueryMessage(const QString &text, const QString &second = QString());
    void QueryList(const QStringList &messages, const QList<int> &problems);
    void ReasonMessage(const QString &text);
    void MissingMessage(const QString &label);
    void RecordStatusMessage(const QString &text, const QPixmap &picture);
    void ValueChanged(Record *record, int illegal, int queries, int required, int rejected, bool open);
    void FocusOutFirstField();
    void FocusOutLastField();
    void BackgroundChanged();
    void EnsureRectVisible(const QRect &rect);
    void ReviewOnLoaded();
    void FormatMessage(const QString &text);
    void SaveLevelMessage(const QString &text);
    void RefreshCRF(const QString &image);
    // The page's fields show (or hide) their blinded values from now on.
    void BlindedAccessChanged(bool shown);
    void ShowReviewNewFax();
    void LastFaxProcessed();
    void OpenNewPageOnKeyChange(FaxTreeItem *item, const QString &imageName);
    // A save found the page changed by another session while its lock was
    // lost, and the user lets go of what was typed: the page opens anew as
    // the server holds it.
    void ReopenPageAsStored();
    void RequestProcessed(int status);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    DataWidget *findCanvas(int plateNumber) const;
    DataWidget *makeCanvas();
    bool hasRecord() const;
    void showKeysInList();
    // The key check of a page left or saved with new keys, then the page's
    // evaluation; true when the page is open at the keys and no stored
    // record was loaded.
    bool checkKeysAndEvaluate();
    bool checkAndLockKeys();
    // A key check is under way: it waits for the page's lock and record and
    // may ask the Duplicate Record question, while the page's focus moves.
    bool keyCheckRunning = false;
    void setMenusViewOnly(bool on);
    void undoDuplicateLoad();
    void replaceWithNewRecord();
    void afterSave(int mode);
    bool deletePage(QString &error);
    int levelToWrite(int status) const;
    bool isLevelLoweringAccepted(int mode);
    void showSaveError(const QString &error);
    // A key change's new keys and the working copy under them.
    void takeNewKeys();
    void addDeleteReason(unsigned field, const QString &text);
    bool mainSave(int mode, QString &error);
    bool keyChangeSave(int status, int siteNumber, QString &error);
    bool normalSave(int status, int faxStatus, int siteNumber, QString &error);
    void padKeys(Record *r, int plateNumber);
    // The Faxes tab's own steps of a trigger's save: a "0000" image and a
    // raw data entry page are named, and only by a real name from the
    // study's sequence; the keys are padded as a save pads them (padKeys).
    static bool triggerNeedsName(const QString &image);
    bool triggerImageName(QString &name);

    QString saveError;
};
