#pragma once

#include "app/ViewPage.h"
#include "lists/gui/VXtableView.h"
#include "util/ClientModes.h"

#include <QPointer>

class ListMenu;
class DataForm;
class EdcTask;
class MediaManager;
class ListApprove;

// The List view. Until it is built it keeps what the main window hands it,
// notes what it is asked and sends the signals the main window listens to.
class ListForm : public ViewPage
{
    Q_OBJECT
public:
    ListForm(ListMenu *menu, MediaManager *, QWidget *parent = nullptr);

    void setStudy(Study *s, int preference, EdcTask *task, const QString &drf);
    // The record table whose current record the Approve and Review commands
    // take (null while the listing shows none).
    void setDataTable(VXtableView *table) { dataTable = table; }
    ListApprove *approveDialog() const { return listApprove; }
    // Reviews or approves the current record's queries and reasons in the
    // list approval dialog, then reloads the record in the listing.
    void approveOrReview(bool approve);
    void setPreference(int mask) { pref = mask; }
    void setResolution(bool high) { highRes = high; }
    void setDataWin(DataForm *form) { dataWin = form; }
    void initTask() { edcTask = nullptr; }
    // Until the view names its selection in the title, the main title stands.
    void updateWindowTitle(const QString &)
    {
        note(QStringLiteral("updateWindowTitle"));
        window()->setWindowTitle(getMainWindowTitle());
    }
    void refreshCurrentRecord(qint64, int, int, int, int) { note(QStringLiteral("refreshCurrentRecord")); }
    void getViewList() { note(QStringLiteral("getViewList")); }
    void slotFullScreen() { emit EnterFullScreen(); }
    bool scrollFaxImage(bool) { return false; }

    // The path of the last data retrieval file.
    QString drfPath;
    int pref = 0;
    bool highRes = false;
    EdcTask *edcTask = nullptr;
    DataForm *dataWin = nullptr;
    // The level the listing saves at, for the approve page.
    int signLevel = 1;

private:
    ListMenu *listMenu = nullptr;
    QPointer<VXtableView> dataTable;
    ListApprove *listApprove = nullptr;

public slots:
    // Which records the page's selection takes: 0 all, 1 the data retrieval.
    void slotAllSelection();
    void slotDataSelection();
    // What the set's rows ask of the page; until the view is built each only
    // notes its name.
    void slotSas() { note(QStringLiteral("slotSas")); }
    void slotImport() { note(QStringLiteral("slotImport")); }
    void slotSave() { note(QStringLiteral("slotSave")); }
    void slotSaveDRF() { note(QStringLiteral("slotSaveDRF")); }
    void slotSavePDF() { note(QStringLiteral("slotSavePDF")); }
    void slotPrint() { note(QStringLiteral("slotPrint")); }
    void slotEmail() { note(QStringLiteral("slotEmail")); }
    void slotOpenBookmark() { note(QStringLiteral("slotOpenBookmark")); }
    void slotFieldSelection() { note(QStringLiteral("slotFieldSelection")); }
    void slotChangeLevel() { note(QStringLiteral("slotChangeLevel")); }
    void slotSearchValue() { note(QStringLiteral("slotSearchValue")); }
    void slotSelectView() { note(QStringLiteral("slotSelectView")); }
    void slotCancelView() { note(QStringLiteral("slotCancelView")); }
    void slotDefineView() { note(QStringLiteral("slotDefineView")); }
    void slotExportView() { note(QStringLiteral("slotExportView")); }
    void slotImportView() { note(QStringLiteral("slotImportView")); }
    void slotReloadPlate() { note(QStringLiteral("slotReloadPlate")); }
    void slotClearEdcTask() { note(QStringLiteral("slotClearEdcTask")); }
    void slotShowAllRecord() { note(QStringLiteral("slotShowAllRecord")); }
    void slotShowSelectedRecord() { note(QStringLiteral("slotShowSelectedRecord")); }
    void slotSaveFinal() { note(QStringLiteral("slotSaveFinal")); }
    void slotSaveIncomplete() { note(QStringLiteral("slotSaveIncomplete")); }
    void slotSavePending() { note(QStringLiteral("slotSavePending")); }
    void slotPageReview() { note(QStringLiteral("slotPageReview")); }
    void slotPageFixKey() { note(QStringLiteral("slotPageFixKey")); }
    void slotPageDelete() { note(QStringLiteral("slotPageDelete")); }
    void slotPageContext() { note(QStringLiteral("slotPageContext")); }
    void slotPageHistory() { note(QStringLiteral("slotPageHistory")); }
    void slotApprove();
    void slotReview();
    void slotPageSaveEnabled(bool, bool, bool) { note(QStringLiteral("slotPageSaveEnabled")); }

    void slotSwitchToListPage(qint64, int, int, int, int, bool, bool) { note(QStringLiteral("slotSwitchToListPage")); }

signals:
    void SwitchToDataPlate(int site, qint64 id, int visit, int plate, int field, int code);
    void ResolutionChanged(bool high);
    void DrfPathChanged(const QString &path);
    void EnterFullScreen();
    void ExitFullScreen();
    void FieldHelp(const QString &text, const QString &name);
    void PlateHelp(const QString &text, const QString &name);
    void CreatePatientPackage();
    void OdmExport();
};
