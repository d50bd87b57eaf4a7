#pragma once

#include "fax/FaxTreeItem.h"
#include "model/PageCopy.h"
#include "model/Study.h"
#include "net/LockHandle.h"
#include "output/gui/EmailForm.h"
#include "router/core/RoutedImages.h"
#include "tasks/EdcTask.h"
#include "widgets/VXtreeWidget.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class DispForm;
class EdcTask;
class EmailForm;
class FaxMenu;
class FaxSelect;
class FaxTaskDefine;
class FaxView;
class ImpDefnFax;
class RawSelect;
class Record;
class Study;
class TaskSelect;
class VXeventLoop;
class QTextStream;

// One record key triple the fax page list holds locked on the server.
struct FaxKeyLock
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    // The list's hold of the lock: its end lets the lock go, whatever the
    // server holds. A loss leaves it: the list still works the page under
    // it, and takes the lock again before the page is saved.
    LockHandle handle;
    // The session lost the lock (the connection ended, or it was not taken
    // back when the connection was set up again).
    bool lost() const { return !handle.isHeld(); }
    // The page at the keys as the list last read it under this lock.
    PageCopy read;
    // The page stood through the lock's loss, or was read while it was
    // lost: it is read anew, and compared with read, before it is saved.
    bool readAnew = false;
};

// The keys of one page a save of the list writes.
struct FaxPageKeys
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
};

// The list of new pages on the left of the Faxes view: one row per page of
// the set the user retrieved from the server's new queue, in fax-name
// order, each row holding the page's working record and showing by its
// icon whether and how the page was filed. It opens a page (a filed page is
// locked and fetched first), offers to save what the open page changed,
// holds the key locks of the pages it works on and releases them, and asks
// for sets of pages, by the selection dialogs or a saved fax task.
class FaxTree : public VXtreeWidget
{
    Q_OBJECT
public:
    enum SaveMode { SaveDiscard = 0, SaveFinal = 1, SaveIncomplete = 2, SavePending = 3 };

    explicit FaxTree(QWidget *parent = nullptr);
    ~FaxTree() override;

    // ---- binding ----
    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    void setFaxMenu(FaxMenu *menu);
    void setFaxView(FaxView *view) { faxView = view; }
    void setEmailWin(EmailForm *win);
    QString getFaxSettings() const { return faxSettings; }
    void setFaxSettings(const QString &text);
    void updateWindowTitle();

    // ---- the list ----
    bool requestFaxList(
        const QString &lastRaster, const QString &plates, const QString &visits, bool ascending, bool byFax, int count);
    void buildFaxList(QTextStream &reply);
    FaxTreeItem *newFaxItem(const QString &line);
    // A new page's row of an incoming page's line; where the keys the page
    // was listed under are given, a line of other keys does not fit.
    FaxTreeItem *newFaxItem(const QString &line, const QString &name4, const FaxPageKeys *listed = nullptr);
    // The page's record as the one page reader reads the line
    // (PageReply::readNewPages), its verdict with it: a line that does not
    // fit keeps its keys alone for a user kept from the page's blinded
    // fields, and no save is made of it.
    Record *newRecord(const QString &line, const FaxPageKeys *listed = nullptr);
    Record *newRecord(const QString &name, qint64 id, int plate, int visit, int status, int level);
    int addInOrder(QList<QTreeWidgetItem *> *list, QTreeWidgetItem *item);
    void sortFaxByName();
    void swapNodes(int from, int to);
    void updateFaxStatus(const QString &name, qint64 id, int visit, int plate, bool primary);
    void updateFaxStatus(const QStringList &names, int status);
    void updateFaxStatus(qint64 id, int visit, int plate, const QString &imageName, int status);
    int faxCount() const { return topLevelItemCount(); }
    FaxTreeItem *faxItem(int row) const;
    static QString getFaxName(const QTreeWidgetItem *item);
    static qint64 getPidNum(const QTreeWidgetItem *item);
    static int getVstNum(const QTreeWidgetItem *item);
    static int getPltNum(const QTreeWidgetItem *item);
    void resizeColumns();
    // The 4-digit-year name of a fax name: its century in front.
    static QString name4(const QString &faxName, int startYear);

    // ---- opening pages, locks and the record ----
    bool workingFax() const { return workingItem != nullptr; }
    FaxTreeItem *getWorkingItem() const { return workingItem; }
    // Where the working page stands in the list ("2 of 3"); empty without one.
    QString positionText() const;
    // A request of the list's is awaited: a reply, or the lock of a page's
    // keys, whose wait lets other events run meanwhile.
    bool inRequest() const { return keyLockAwaited || !requestItems.isEmpty(); }
    bool isLocked(qint64 id, int visit, int plate) const;
    bool lock(qint64 id, int visit, int plate);
    // Each way the list lets go of a lock ends its handle: the unlock goes
    // where the lock was the session's last and the server holds it.
    bool unlock(FaxKeyLock *entry);
    void unlock();
    bool unlock(qint64 id, int visit, int plate);
    // The key dialog's lock of the page's new keys, handed to the list.
    void transferLock(qint64 id, int visit, int plate, LockHandle handle);
    // Before a save of the pages given: each lock of the list at their keys
    // that the session lost is taken again. False while the server refuses
    // one, with the words to show (rich text, naming the keys and the
    // server's words) in refusal: nothing may be saved under a lock another
    // session holds. The page under each such lock lost or taken back is
    // then read anew and compared with the copy read under it (PageAnew):
    // false, with the words to show in changed (each page named by its
    // keys), where another session changed it or it cannot be told. Locks
    // of other pages are neither taken nor read: their pages are not
    // written by this save.
    bool retakeLostLocks(const QList<FaxPageKeys> &pages, QString &refusal, QString &changed);
    // The lock of the keys the row shows, if the list holds it.
    FaxKeyLock *lockOf(const FaxTreeItem *item) const;
    int lockCount() const { return int(keyLocks.size()); }
    void lockFax() { faxesLocked = true; }
    bool unlockFax();
    void unlockAll();
    bool deleteAllFax();
    bool requestRecord(FaxTreeItem *item, bool intoSecondary);
    bool reload(FaxTreeItem *item) { return requestRecord(item, false); }
    void buildRecord(QTextStream &reply, FaxTreeItem *item);
    bool isSaveChange();
    bool saveChange() { return isSaveChange(); }
    bool saveOnLeave();
    bool nextFax();
    bool openFaxPage(qint64 id, int visit, int plate);
    bool openFaxPage(const QString &name);
    bool openFirstFaxPage();
    FaxTreeItem *getNextFax(bool unused = false) const;
    FaxTreeItem *getPrevFax(bool unused = false) const;
    static QIcon getSaveIcon(FaxTreeItem *item, int mode);
    void updateProblemCount(
        bool final, bool incomplete, bool pending, int illegal, int queries, int required, int rejected);
    void setValueChanged(bool changed) { valueChanged = changed; }
    bool isValueChanged() const { return valueChanged; }

    // ---- sets of pages and fax tasks ----
    void openFaxSelection();
    bool selectByDatabaseStatus(const QString &settings, int level, bool doEditChecks);
    bool requestNewRecordCount();
    void buildNewRecordCount(QTextStream &reply);
    void buildRawList(const QStringList &lines);
    int clearTaskFlag();
    void saveRawDataEntryIndex();
    // The fax task summary and instruction texts of a task line.
    static QString taskSummaryText(const QStringList &task, const QString &itemText);
    static QString taskSettings(const QStringList &task);

    // A temporary row for a page an edit check changed (none for a plate the
    // study lacks).
    FaxTreeItem *openTriggerPlate(qint64 patientId, int visit, int plate);

    // ---- routing, history and context ----
    bool requestSendToRouter(FaxTreeItem *item, int study);
    // Where the last move to the router stopped when its connection was
    // lost (none when it was not).
    const RouteStop &routeStop() const { return stop; }
    // The chosen fax task and the listed pages as text; printed, or written
    // as a PDF file with a path.
    QString taskSetText() const;
    bool doPrintTaskSet(const QString &pdfPath, QString *cause = nullptr);
    bool requestDeleteFax(FaxTreeItem *item);
    bool requestFaxContext(FaxTreeItem *item);
    void buildContext(QTextStream &reply, FaxTreeItem *item);
    // The history window of a page or field (the report's text, one window
    // per request).
    void buildHistory(QTextStream &reply, FaxTreeItem *item);

    // ---- state the Faxes tab page and the page view read and set ----
    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QPointer<EmailForm> emailWin;
    FaxMenu *faxMenu = nullptr;
    FaxView *faxView = nullptr;
    ImpDefnFax *taskImport = nullptr;
    FaxSelect *autoRetrieval = nullptr;
    FaxSelect *manualRetrieval = nullptr;
    FaxSelect *taskRetrieval = nullptr;
    RawSelect *rawSelect = nullptr;
    TaskSelect *taskPicker = nullptr;
    FaxTaskDefine *taskDefine = nullptr;
    DispForm *instructionWin = nullptr;
    VXeventLoop *waitLoop = nullptr;

    QString faxSettings;
    QString firstFaxName;
    QString lastFaxName;
    QString faxTaskName;
    QString taskSummary;
    QString contextText;
    bool forwardSet = true;
    int hiddenCount = 0;
    bool showRequestErrors = true;
    bool fetchIntoSecondary = false;
    bool valueChanged = false;
    bool keepListOnLeave = false;
    bool faxesLocked = false;
    bool listActive = false;
    bool repeatSets = false;
    bool runEditChecks = true;
    bool waitingImage = false;
    int signLevel = 1;
    int newPageCount = 0;
    int pagesInUse = 0;
    int rawEntryPosition = -1;
    bool saveEnables[3] = { false, false, false };
    int problemCounts[4] = { 0, 0, 0, 0 };
    // The image the list waits for (a page image asked of the server).
    static QString req_raster;

public slots:
    void sortColumnChanged(int column);
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotFaxSelection();
    void slotFaxManualSelection();
    void slotFaxRawSelection();
    void slotFaxTaskSelection();
    void slotFaxTaskDefine();
    void slotFaxNextSet();
    void slotFaxPrevSet();
    void slotFaxTaskExport();
    void slotFaxTaskImport();
    void slotContextMenuRequested();
    void slotRequestError(const QString &text);
    void slotImageAvailable(const QString &name);
    void slotPageHistory();
    void slotFieldHistory();
    void slotFaxTaskSelected(const QString &itemText);
    void slotShowInstruction();
    void slotPrintTask();
    void slotSaveTask();
    // The session no longer holds the lock of that path.
    void slotLockLost(const QString &lockPath);
    // The session set up again took the lock back: it was free meanwhile,
    // so the page under it is read anew before it is saved.
    void slotLockTakenBack(const QString &lockPath);

signals:
    void RunLongJob(bool on);
    void FaxNextSetEnabled(bool on);
    void FaxSelected(FaxTreeItem *item, bool readOnly);
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    void TaskMessage(const QString &text);
    void RecordStatusMessage(const QString &text, const QPixmap &picture);
    void FirstFaxPageOpened();
    void SaveChange(int mode);
    void NeedPassword(bool on);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool connectionReady() const;
    int sendAndWait(quint16 id, FaxTreeItem *item);
    // The lock of the keys, waited for: the list's handle of it, none where
    // it was not granted (lockRefusal then says why).
    LockHandle takeKeyLock(qint64 id, int visit, int plate);
    bool emitSaveChange(int mode);
    void clearTaskState();
    void takeOverChoices(FaxSelect *dialog, bool manual);
    void presentSet(bool sortByAge);
    // Shows the set when it holds a page, claimed for this user or not.
    bool presentIfAny(bool locked, bool sortByAge);
    void passOnWorkLevel();
    bool runOkStep(FaxSelect *dialog);
    bool nextSetLoop(bool forward);
    int rowOf(const QTreeWidgetItem *item) const;

    FaxTreeItem *workingItem = nullptr;
    QList<FaxKeyLock *> keyLocks;
    // What the server said when it last refused a lock.
    QString lockRefusal;
    RouteStop stop;
    // A move to the router is under way: a reply that ends with the lost
    // connection is said by the move's own account.
    bool routing = false;
    // The status the last request's wait ended with.
    int replyStatus = 0;
    // The words of the last reply that ended with the connection lost.
    QString lostReplyText;
    // The router move stopped by a lost connection at the image (or the
    // removal from the new pages); false when the status is another failure.
    bool routeStopped(int status, const QString &image, int sent, int notSent, bool removing);
    QHash<quint16, FaxTreeItem *> requestItems;
    // takeKeyLock waits for the lock's reply.
    bool keyLockAwaited = false;
};
