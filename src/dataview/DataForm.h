#pragma once

#include "app/ViewPage.h"
#include "dataview/RecordTreeItem.h"
#include "entry/EdcLock.h"
#include "entry/EdcWork.h"
#include "util/ClientModes.h"

#include <QList>

class DataMenu;
class ImgView;
class QLabel;
class RecordTree;
class EcTrigger;
class FieldWidget;
class QueryMenu;
class Record;
class EdcTask;
class MediaManager;
class VXsqlite;

// The Data view. Until it is built it hosts the record tree beside the page
// view (the tree picks, locks and fetches pages; the view shows the picked
// page's fields), keeps what the main window saves and restores, notes what
// it is asked, and sends the signals the main window listens to.
class DataForm : public ViewPage
{
    Q_OBJECT
public:
    DataForm(DataMenu *menu, MediaManager *, QWidget *parent = nullptr);

    void setStudy(Study *s, int preference, EdcTask *task, EcTrigger *trigger, const QString &drf);
    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void setEnableKeyView(bool on) { keyView = on; }
    void setBinderState(int state) { binderState = state; }
    int getBinderState() const { return binderState; }
    void setLockMode(EDC_Lock mode);
    void setResolution(bool high) { highRes = high; }
    void setPreference(int mask);
    void setTraverseMode(int mode) { traverse = mode; }
    int getTraverseMode() const { return traverse; }
    // Opens the saved page given as site, patient, visit and plate joined by
    // "|"; until the view is built it takes the text when it has all four.
    bool setCurrentRecord(const QString &text)
    {
        if (text.split(QLatin1Char('|')).size() < 4)
            return false;
        record = text;
        return true;
    }
    QString currentRecord() const { return record; }
    bool isUnsavedRecord() const { return unsaved; }
    void autoSelectAll(EDC_Work mode);
    void setEnableImportDoc() { note(QStringLiteral("setEnableImportDoc")); }
    void initTask() { edcTask = nullptr; }
    // The site open in the record tree, else the one last handed over.
    int workingSite() const;
    // The Queries and Reasons views keep the record tree on their site.
    bool openSite(int site);
    // False when the open page's changes keep the site open; true when the
    // site is not open here.
    bool closeSite(int site);
    // Announce the current page to the Queries or Reasons view (QcLoaded,
    // RsnLoaded), unless the tree waits for the server.
    void populateQuery();
    void populateReason();
    // The buttons that bring the user back to the list a field was opened
    // from.
    void showReturnToQueryView(bool on);
    void showReturnToRsnView(bool on);
    bool isReturnToQueryShown() const { return returnToQuery; }
    bool isReturnToRsnShown() const { return returnToRsn; }
    // Until the view names its task in the title, the main title stands.
    void updateWindowTitle()
    {
        note(QStringLiteral("updateWindowTitle"));
        window()->setWindowTitle(getMainWindowTitle());
    }
    void switchEcHandle() { note(QStringLiteral("switchEcHandle")); }
    bool saveOnExit() override;
    void discardOnExit() override;
    void changeDataEntryFont() { note(QStringLiteral("changeDataEntryFont")); }
    void updateDrfPath(const QString &path) { drfPath = path; }
    void slotFullScreen() { emit EnterFullScreen(); }
    bool scrollFaxImage(bool) { return false; }

    // Opens a page and field; until the view is built it only notes the keys
    // and answers gotoAnswer.
    bool gotoField(int s, qint64 id, int visit, int plate, int field, int code, bool create)
    {
        lastGoto = { qint64(s), id, visit, plate, field, code, create ? 1 : 0 };
        return gotoAnswer;
    }
    bool gotoPatient(int, qint64) { return gotoAnswer; }
    bool gotoVisit(int, qint64, int) { return gotoAnswer; }
    bool gotoQuery(int, qint64) { return gotoAnswer; }
    void clearReturnPage() { }
    void openReturnPage() { note(QStringLiteral("openReturnPage")); }
    void ensureFocusVisible() { }
    void setReturnToListView(bool on) { returnToList = on; }
    void setFaxPageInUse(qint64 id, int visit, int plate) { faxPageInUse = { id, visit, plate }; }
    bool closeSite();
    void setSwitchFaxViewBtnVisible(bool) { }
    // The query problem code chosen in the view's problem-code chooser.
    int getCurrentProbCode() const { return currentProbCode; }
    // The Queries view changes queries through this page's slots.
    void setQueryMenuPtr(QueryMenu *menu);

    RecordTree *recordTree() const { return tree; }
    ImgView *imageView() const { return imgView; }
    QLabel *pageLabel() const { return pageKeys; }

    QList<qint64> lastGoto;
    QList<qint64> faxPageInUse;
    bool gotoAnswer = true;
    bool returnToList = false;
    bool returnToQuery = false;
    bool returnToRsn = false;
    int site = 0;
    QString record;
    bool unsaved = false;
    bool keepChanges = false;
    int traverse = 0;
    int binderState = 0;
    int currentProbCode = 0;
    int pref = 0;
    bool keyView = true;
    bool highRes = false;
    bool ecMode = false;
    EDC_Lock lockMode = EDC_LOCK_PATIENT;

private:
    void showPatients(int mode, const QString &call);

    RecordTree *tree = nullptr;
    ImgView *imgView = nullptr;
    QLabel *pageKeys = nullptr;
    DataMenu *dataMenu = nullptr;
    int shownMode = 2;

public:
    QString drfPath;
    EdcTask *edcTask = nullptr;
    EcTrigger *ecTrigger = nullptr;
    VXsqlite *sqlDB = nullptr;

public slots:
    // Every view's File > Exit: ends the program unless the open page's
    // changes are kept.
    void slotFileExit();
    void slotSetEcMode(bool keep) { ecMode = keep; }
    void slotLockModeChanged(EDC_Lock mode) { lockMode = mode; }
    // The tree picked a page (null: none is shown).
    void slotPlateSelected(RecordTreeItem *item, bool viewOnly);

    // What the Data menus ask of the page; until the view is built each only
    // notes its name.
    void slotShowAllPatient() { showPatients(2, QStringLiteral("slotShowAllPatient")); }
    void slotShowCompletePatient() { showPatients(5, QStringLiteral("slotShowCompletePatient")); }
    void slotShowIncompletePatient() { showPatients(6, QStringLiteral("slotShowIncompletePatient")); }
    void slotShowEnrollPatient() { showPatients(4, QStringLiteral("slotShowEnrollPatient")); }
    void slotShowPotentialPatient() { showPatients(3, QStringLiteral("slotShowPotentialPatient")); }
    void slotShowDDE() { note(QStringLiteral("slotShowDDE")); }
    void slotShowProblem() { note(QStringLiteral("slotShowProblem")); }
    void slotSaveFinal() { note(QStringLiteral("slotSaveFinal")); }
    void slotSaveIncomplete() { note(QStringLiteral("slotSaveIncomplete")); }
    void slotSavePending() { note(QStringLiteral("slotSavePending")); }
    void slotSaveReset() { note(QStringLiteral("slotSaveReset")); }
    void slotPageReview() { note(QStringLiteral("slotPageReview")); }
    void slotPageDelete() { note(QStringLiteral("slotPageDelete")); }
    void slotPageProperty() { note(QStringLiteral("slotPageProperty")); }
    void slotMarkLost() { note(QStringLiteral("slotMarkLost")); }
    void slotUnmarkLost() { note(QStringLiteral("slotUnmarkLost")); }
    void slotExplainValue(FieldWidget *, Record *) { note(QStringLiteral("slotExplainValue")); }
    void slotDeleteReason(FieldWidget *, Record *) { note(QStringLiteral("slotDeleteReason")); }
    void slotReplyToQuery(FieldWidget *, Record *) { note(QStringLiteral("slotReplyToQuery")); }
    void slotAddQuery(FieldWidget *, Record *) { note(QStringLiteral("slotAddQuery")); }
    void slotEditQuery(FieldWidget *, Record *) { note(QStringLiteral("slotEditQuery")); }
    void slotDeleteQuery(FieldWidget *, Record *) { note(QStringLiteral("slotDeleteQuery")); }
    void slotResolveQuery(FieldWidget *, Record *) { note(QStringLiteral("slotResolveQuery")); }
    void slotFieldRevert(FieldWidget *, Record *) { note(QStringLiteral("slotFieldRevert")); }
    void slotFieldProperty() { note(QStringLiteral("slotFieldProperty")); }
    void slotReview(Record *) { note(QStringLiteral("slotReview")); }
    void slotApprove(Record *) { note(QStringLiteral("slotApprove")); }
    void slotPageSaveEnabled(bool, bool, bool) { note(QStringLiteral("slotPageSaveEnabled")); }
    void slotMarkMissingEnabled(bool) { note(QStringLiteral("slotMarkMissingEnabled")); }
    void slotReplyQueryEnabled(bool, bool) { note(QStringLiteral("slotReplyQueryEnabled")); }
    void slotAddReasonEnabled(bool, bool) { note(QStringLiteral("slotAddReasonEnabled")); }

signals:
    void LockModeChanged(EDC_Lock mode);
    void SwitchToFaxPage(qint64 id, int visit, int plate, int field, int code);
    void SwitchToListPage(qint64 id, int visit, int plate, int field, int code, bool a, bool b);
    void ResolutionChanged(bool high);
    void DrfPathChanged(const QString &path);
    void EnterFullScreen();
    void ExitFullScreen();
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
    void QcLoaded(RecordTreeItem *item);
    void RsnLoaded(RecordTreeItem *item);
    void QcReloaded(RecordTreeItem *item);
    void RsnReloaded(RecordTreeItem *item);
    void PageProperty(qint64 id, int visit, int plate);
    void FieldProperty(int plate, int field);
    void SubmitPDF();
    void FieldHelp(const QString &text, const QString &name);
    void PlateHelp(const QString &text, const QString &name);
    void CreatePatientPackage();
    void OdmExport();
};
