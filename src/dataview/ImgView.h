#pragma once

#include "dataview/PageViewShared.h"
#include "router/core/RoutedImages.h"

#include "dataview/RecordTree.h"
#include "entry/EdcLock.h"
#include "entry/EdcWork.h"
#include "model/PageCopy.h"
#include "model/Record.h"
#include "qc/QcDecode.h"
#include "qc/QcSave.h"
#include "qc/gui/ReplyQuery.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>

class DataMenu;
class DataWidget;
class DispForm;
class EdcRequest;
class EmailForm;
class FieldWidget;
class KeyForm;
class MesgForm;
class QC_record;
class QPaintEvent;
class QueryMenu;
class RSN_record;
class Record;
class RecordTreeItem;
class Study;
class VXeventLoop;
struct TrigData;

// The data-entry view of the Data tab: the page picked in the record tree on
// a plate canvas in a scroll area, where the user enters and corrects its
// values. It keeps one canvas per plate number in a stack and reuses it for
// the next page of that plate, fills the data page's message panes as the
// user moves from field to field, counts the page's problems, resolves
// outstanding queries when a value is corrected, and saves the page (its
// record, queries, reasons and lost marker) in one request.
//
// On a scale field the user may also measure the patient's mark on the page
// image itself: a click on the scale's start, one on the mark and one on its
// end give the value.
class ImgView : public QScrollArea, public PageSaveState
{
    Q_OBJECT
public:
    explicit ImgView(QWidget *parent = nullptr);
    ~ImgView() override;

    // ---- showing a page ----
    void setStudy(Study *s);
    Study *getStudy() const { return study.data(); }
    // Shows the plate of the tree's page item; plate 0 without an item
    // shows the empty canvas. The page already shown is drawn again only
    // when forced.
    void drawPlate(int plate, RecordTreeItem *item, bool viewOnly, bool force, bool resetFocus);
    // Loads the shown record again (after the dialogs changed it).
    void reload(Record *record, bool viewOnly);
    void setViewMode(bool viewOnly);
    // In entry mode a changed value needs no reason for change.
    void setEntryMode(bool on);
    // The blinded fields' access, of the page view and of every canvas it
    // holds.
    void setAccessBlinded(bool on);
    // The page view's access alone, for the canvases it makes from now on,
    // while it shows no page: the canvases behind the empty page keep
    // theirs until a page drawn on one gives it its own, so walking patients
    // neither hides nor shows a blinded field's editors between pages.
    void setViewAccessBlinded(bool on) { accessBlinded = on; }
    // The masked rectangles of the shown canvas; null without one.
    QList<QRect> *blindList() const;
    void setDataMenu(DataMenu *menu);
    void setQueryMenu(QueryMenu *menu);
    void setEmailWin(EmailForm *w);
    void setWorkMode(EDC_Work mode);
    EDC_Work getWorkMode() const { return workMode; }
    void setSignLevel(int level);
    int getSignLevel() const { return signLevel; }
    void setCurrentIndex(int index);
    void setCurrentField(int field);
    void changeDataEntryFont();
    void switchBackground();
    // The scroll positions to come back to; 0 and 0 unless kept.
    void getImagePosition(int &horizontal, int &vertical) const;

    // The canvas of the page shown, null between pages.
    DataWidget *dataWidget() const { return canvas; }
    RecordTreeItem *getItem() const { return item; }
    // The page as it was opened, which every write of it names (none where
    // no page is open).
    PageCopy openedCopy() const;
    Record *getRecord() const { return record; }
    Record *getWorkingRecord() const { return workRecord; }
    bool isViewOnly() const { return viewOnly; }
    bool isLost() const { return lostRecord; }
    // The data page clears the changed flag after it saved or dropped the
    // page's changes.
    void setValueChanged(bool on) { valueChanged = on; }
    bool isChanged() const { return valueChanged; }

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // ---- field events ----
    void autoResolveQuery(FieldWidget *w, const QString &text, QC_ResolveMethod method);
    // The current field, unless its value is back to the previous one.
    void autoResolveQuery(const QString &text, QC_ResolveMethod method);
    // Reopens the current field's queries that the method had resolved.
    void deleteAutoQuery(QC_ResolveMethod method);
    // The view's field, study and steps, as the shared field events use them.
    PageViewShared::FieldEvents fieldEvents();
    void updateQcDecode();
    void clearFieldsChangeFlag();
    // The plate-entry and plate-exit checks, field by field; false when a
    // check failed or asked the focus to stay.
    bool ecPlateEnter();
    bool ecPlateLeave();
    bool ecVXstay(int field);

    // ---- saving ----
    // Saves the page by `mode`. The page's save starts first; `step` is
    // what the asking step changes on the page (a delete's reason, a key
    // change's new keys), made inside it, so that a stop puts that back
    // with the rest.
    bool save(SaveMode mode, const std::function<void()> &step = {});
    // Asked before every save of the page (a key change and a study move
    // among them), given by the page: a lock the session lost is taken
    // again and the page read anew (DataForm::retakeLostLock). False stops
    // the save before anything is sent.
    std::function<bool(SaveMode)> lostLockStep;
    // Told, given by the page, when the connection refused a write of the
    // save because the page changed, or could not be read anew, while a
    // lock covering it was lost (DB::pageWriteRefused): why is the
    // connection's words (rich text) with what went through before. Without
    // it the save's error says the same.
    std::function<void(const QString &why)> writeRefusedStep;
    // In double data entry a page whose fields are not all entered again
    // holds first-entry values the user never saw: it has no change to
    // offer and saves nothing.
    bool ddeUnsettled() const;
    // Asked first by every save of the page: true, after telling the user
    // why, when a save of that mode would write values that were not
    // entered again. Marking lost and deleting write no field values.
    bool refusesUnsettledSave(SaveMode mode);
    // Whether the page holds changes the server does not have.
    bool isValueChanged();
    // The level a save of the mode writes the open page at once it holds a
    // change: the mode's level where the mode validates, the stored level
    // where it edits (a new page takes the mode's level, a pending one kept
    // at 0 stays there). The save's own level step asks it too.
    int changedSaveLevel(SaveMode mode) const;
    // The page's keys, a field, or a query or reason of the working copy
    // marked changed differ from what is stored.
    bool differsFromStored() const;
    // An empty record of the plate for collecting what will be saved.
    Record *newRecord(int plate);
    bool getSequence(QString &image);

    // ---- another page's edit checks ----
    // Fills and checks the entry's page behind the page shown and saves it
    // by the trigger's page save (PageViewShared::saveTriggerPage) with
    // `send`, or, without it, only hands back its lines; false when the
    // page cannot be worked or its save stopped.
    bool runTrigger(RecordTreeItem *item, TrigData *trig, QByteArray &lines,
        const std::function<bool(const QByteArray &lines)> &send = {});

    // ---- problem list ----
    QString getProblemList();
    QString getDdeInfo();

    // ---- router and key fixes ----
    bool requestSendToRouter(RecordTreeItem *item, int unused);
    // The move names the page as it was opened (DB::mayWrite).
    bool sendToRouter(qint64 id, int visit, int plate, const QString &image, const PageCopy &from);

    // ---- state the data page sets directly ----
    // 1 patient, 2 assessment, 3 page; 0 and 4: nothing is locked.
    EDC_Lock lockMode = EDC_LOCK_VIEW;
    // Come back to the last scroll positions when a page is drawn.
    bool keepImagePosition = false;

    // The field widget the view treats as current (set by field selection,
    // cleared when a page is drawn), and the image the view waits for.
    static FieldWidget *curr_field;
    static QString req_raster;

public slots:
    void slotShowImage();
    void slotImageAvailable(const QString &name);
    void slotBackgroundChanged();
    void slotShowSaveProgress();

    void slotFieldSelected(FieldWidget *w);
    void slotFocusWidgetChanged(FieldWidget *w);
    void slotEvaluateField();
    void slotValueChanged(bool mark = true);
    void slotValueChanged(FieldWidget *w);
    void slotNewQuery(QC_record *q);
    void slotDdeProcessed();
    void slotSetLastMissingValue(const QString &code);
    void slotFieldMarkMissing(const QString &label);
    void slotDeleteMissingValue();
    void slotFocusInFirstField();
    void slotFocusInLastField();
    void slotFocusOutFirstField();
    void slotFocusOutLastField();
    void slotResolveQueryByReason(FieldWidget *w);

    void slotFixKey();
    void slotFixStudyNumber(int toStudy);

signals:
    void FieldHelp(const QString &help, const QString &description);
    void ShowMessage(const QString &text);
    void HelpMessage(const QString &text);
    void QueryMessage(const QString &text, const QString &second = QString());
    void QueryList(const QStringList &messages, const QList<int> &codes);
    void ReasonMessage(const QString &text, const QString &second = QString());
    void MissingMessage(const QString &label);
    void FormatMessage(const QString &text);
    void NewQuery(RecordTreeItem *item, QC_record *q);
    void NewReason(RecordTreeItem *item, RSN_record *r);
    void SyncApproveField(int field);
    void FocusOutLastField();
    void FocusOutFirstField();
    void ValueChanged(Record *record, int illegal, int queries, int required, int rejected, bool changed);
    void KeysChanged(RecordTreeItem *item, int site, qint64 id, int visit, int plate, bool openNew);
    void OpenNewPageOnKeyChange(int site, qint64 id, int visit, int plate, const QString &image);
    void PageDeleted(RecordTreeItem *item);
    void RequestProcessed(int status);
    void TaskCompleted(int site, qint64 id, int visit, int plate);
    void AddNewKeysToTask(qint64 id, int visit, int plate);
    void BackgroundChanged();
    void EnsureRectVisible(const QRect &rect);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    // The stack's canvas of a plate (0 for the empty one), null when none.
    DataWidget *findCanvas(int plate) const;
    // A new data-entry canvas in the stack, wired to the view.
    DataWidget *makeCanvas();
    // The canvas in sight, in place of the one shown before (hidden).
    void showCanvas(DataWidget *next);
    // The viewport's background, around the page: what the canvas in sight
    // covers with its page image is not filled first only to be painted over.
    void paintViewport(QPaintEvent *e);
    // Keys of the tree item: plate, visit, patient id and site.
    void itemKeys(RecordTreeItem *page, int &plate, int &visit, qint64 &id, int &site) const;
    bool hasRecord() const;

public:
    // ---- the view's state (the save, trigger and key-fix code shares it) ----
    QPointer<Study> study;
    QPointer<EmailForm> emailWin;
    // The page's place in the scroll area: one canvas of it is shown, the
    // others stay hidden for the next page of their plate.
    QWidget *stack = nullptr;
    QList<DataWidget *> canvases;
    DataWidget *shownCanvas = nullptr;
    DataWidget *canvas = nullptr;
    DataMenu *dataMenu = nullptr;
    QueryMenu *queryMenu = nullptr;
    ReplyQuery *replyQuery = nullptr;
    RecordTreeItem *item = nullptr;
    // The tree item's record; guarded, as the tree may replace it.
    QPointer<Record> record;
    // Owned by the view.
    Record *workRecord = nullptr;
    bool viewOnly = false;
    bool valueChanged = false;
    bool accessBlinded = true;
    bool lostRecord = false;
    bool autoResolve = true;

    // Keys the page will have after a key change, and those it was drawn
    // with.
    int newSite = 0;
    qint64 newId = 0;
    int newVisit = 0;
    int newPlate = 0;
    qint64 oldId = 0;
    int oldVisit = 0;
    int oldPlate = 0;

    // The key change the save carries out.
    QString keyChangeReason;
    bool keysChanged = false;
    bool targetHasRecord = false;
    bool becomeSecondary = false;
    bool openNewPage = false;
    bool platesCompatible = false;
    bool fixStudyNumber = false;
    int keySaveMode = 0;
    QString newPageImage;

    QString lastError;
    // The connection's words (rich text) for the last write it refused
    // (DB::pageWriteRefused).
    QString refusedWhy;
    // Where the last move to another study stopped when its connection was
    // lost, and the words of the reply that ended with the loss.
    RouteStop routeStop;
    QString lostReplyText;
    // The status the last image sent to the router ended with.
    int routeStatus = 0;
    VXeventLoop *waitLoop = nullptr;
    bool waitingImage = false;
    MesgForm *progressForm = nullptr;
    KeyForm *keyForm = nullptr;
    int signLevel = 1;
    EDC_Work workMode = EDC_WORK_VIEW;
    int hScrollPos = 0;
    int vScrollPos = 0;

    DispForm *modifiedForm = nullptr;

private:
    // Members added by the save, trigger and key-fix code go below.
    // ---- saving, other pages' checks and key fixes (their own sources) ----
public:
    // The line that tells the fax router where a page image came from.
    static QString routerLine(const QString &image, int studyNumber, qint64 id, int visit, int plate);
    // The fax page images of a record that go to the router.
    static QStringList routedNames(const Record *rec);

private:
    void fillWorkingCopy(SaveMode mode, int studyNumber);
    bool deletePage(int site, int studyNumber);
    bool saveLost(SaveMode mode, int site, int studyNumber);
    bool saveNewKeys(int site, int studyNumber, bool &keysMoved);
    bool saveOrdinary(SaveMode mode, int site, int studyNumber);
    void commitSave(bool deleted);
    void takeStoredStamps(bool deleted);
    void endSave(bool ok, bool keysMoved = false, const QString &cause = QString());
    QString saveCause() const;
    // A key change's new keys and the working copy under them.
    void takeNewKeys();
    int siteNumber() const;
    int triggerLevel(const TrigData *trig) const;
    DataWidget *triggerCanvas(int plate);
    // The Data page's own steps of a trigger's save: a page without an
    // image, or with a "0000" one, is named from the study's sequence
    // (getSequence), and its visit and patient keys take their fields'
    // widths.
    static bool triggerNeedsName(const QString &image);
    void padTriggerKeys(Record *work, int plate);
};
