/*
 * Holds the row tables of the List view's menus and the class that runs them. A click goes from a
 * row to a slot and from there out as a signal, while the state of the rows comes in through
 * setStudy() and the setters. Little is shared between them: showMode and pageSelectMode feed the
 * marks of the Show menu, taskAvailable feeds the Email row, and the study kept by the base limits
 * the rows that write.
 */
#pragma once

#include "app/menus/ViewMenuSet.h"
#include "model/Record.h"

#include <QPointer>
#include <QtGlobal>

class VXeditMenu;

inline constexpr const char *EDC_ListFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "VUrev..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Import Data..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Data &File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save &Data Retrieval File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save As PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save As Bookmarked PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Print..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Print Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Email..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Create Patient Packages..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "CDISC ODM Export..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&New Study..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

// Row numbers in label order. The order matters beyond the labels: setupMenus() hides the unbroken
// run from EDC_ListFileSas to EDC_ListFilePrintTask on the web client, so a row inserted between
// them is hidden there too.
enum EDC_ListFileMenu {
    EDC_ListFileSas,
    EDC_ListFileImport,
    EDC_ListFileSave,
    EDC_ListFileSaveDRF,
    EDC_ListFileSavePDF,
    EDC_ListFileBookmark,
    EDC_ListFileSaveTask,
    EDC_ListFilePrint,
    EDC_ListFilePrintTask,
    EDC_ListFileEmail,
    EDC_ListFileCreatePackage,
    EDC_ListFileOdmExport,
    EDC_ListFilePreference,
    EDC_ListFilePassword,
    EDC_ListFileNewLogin,
    EDC_ListFileCloseStudy,
    EDC_ListFileExit,
    // Comes to 17, the number of labels above. If the table and the enum differ in length, the
    // File rows are left unconnected.
    EDC_ListFileMenu_COUNT
};

inline constexpr const char *EDC_ListSelectMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&All Records..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Field &Selection..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Search..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "By View..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Cancel View..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Define Views..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Export Views to Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Import Views from Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change &Mode && Level..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Refresh"),
};

// Indexes into the labels above: EDC_ListSelectLevel is 8, the ninth label, in which the doubled
// && is shown as one ampersand.
enum EDC_ListSelectMenu {
    EDC_ListSelectAll,
    EDC_ListSelectField,
    EDC_ListSelectSearch,
    EDC_ListSelectByView,
    EDC_ListSelectCancelView,
    EDC_ListSelectDefineView,
    EDC_ListSelectExportView,
    EDC_ListSelectImportView,
    EDC_ListSelectLevel,
    EDC_ListSelectReload,
    EDC_ListSelectMenu_COUNT
};

inline constexpr const char *EDC_ListShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "All Pages"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Task Pages"),
    QT_TRANSLATE_NOOP("QCoreApplication", "All Records"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Task Records"),
};

// Two pairs: 0 and 1 choose the pages, 2 and 3 the records. The mode values happen to match these
// numbers, but the code compares and sets the modes as plain literals, so reordering the rows
// would not change the modes.
enum EDC_ListShowMenu {
    EDC_ListShowAllPages,
    EDC_ListShowTaskPages,
    EDC_ListShowAllRecords,
    EDC_ListShowTaskRecords,
    EDC_ListShowMenu_COUNT
};

inline constexpr const char *EDC_ListPageMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Review &Images..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Change Keys..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete This Page..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Conte&xt"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List &History of All Changes on This Page"),
};

// EDC_ListPageSave stands for a submenu and not for a row to trigger; the three save rows are
// numbered separately.
enum EDC_ListPageMenu {
    EDC_ListPageSave,
    EDC_ListPageReview,
    EDC_ListPageFixKey,
    EDC_ListPageDelete,
    EDC_ListPageContext,
    EDC_ListPageHistory,
    EDC_ListPageMenu_COUNT
};

inline constexpr const char *EDC_ListFieldMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "A&pprove Queries and Reasons..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&view Queries and Reasons..."),
};

enum EDC_ListFieldMenu { EDC_ListFieldApprove, EDC_ListFieldReview, EDC_ListFieldMenu_COUNT };

// The menus of the List view: File, Edit, View, Select, Show, Page, Field
// and Help. Rows that change data or definitions also need a writable
// study; the tools follow the user's rights in the study.
class ListMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    // A null bar is accepted: no menus are built then, and the menu getters return null.
    explicit ListMenu(QMenuBar *bar);
    ~ListMenu() override;

    // Run by the constructor and meant to run once, since it overwrites the menu pointers, the
    // owned edit menu among them.
    void setupMenus();

    // Also gives "&New Study..." its shortcut while the set is shown.
    void setMenuVisible(bool visible) override;
    // Keeps the study and sets the rows that its rights decide.
    void setStudy(Study *study) override;
    // Remembers the state besides switching the two task rows and Email, so that Email can stay on
    // when saving a PDF or printing is switched off later.
    void setTaskAvailable(bool on) override;

    // The setters from here on act at once; except for setEnablePageSave() they send no signal.
    // Passing true is not always enough: import, view definitions, level, key changes and page
    // deletion stay off without a writable study.
    void setEnableSas(bool on);
    void setEnableImport(bool on);
    void setEnableSave(bool on);
    void setEnableSaveDRF(bool on);
    void setEnableSavePDF(bool on);
    void setEnableBookmark(bool on);
    void setEnablePrint(bool on);
    void setEnableCrtPackage(bool on);
    void setEnableOdmExport(bool on);
    void setEnableSelectField(bool on);
    void setEnableSelectSearch(bool on);
    // Decides two rows, By View and Export Views, the second being off on the web client.
    void setEnableSelectByView(bool on);
    void setEnableSelectCancelView(bool on);
    // Decides Define Views and Import Views together. setStudy() calls it with the user's right,
    // so a later call replaces that result.
    void setEnableSelectDefine(bool on);
    void setEnableSelectLevel(bool on);
    void setEnableSelectReload(bool on);
    void setEnableSelectData(bool on);
    void setShowSelectEnabled(bool on);
    void setShowSelectDataVisible(bool on);
    // Stores the mode without a signal; the marks follow the next time the Show menu opens.
    void setShowMode(int mode) { showMode = mode; }
    int currentShowMode() const { return showMode; }
    // A read-only or missing study saves nothing; tells the view's own
    // save buttons the outcome.
    void setEnablePageSave(bool final, bool incomplete, bool pending);
    void setEnablePageReview(bool on);
    void setEnablePageFixKey(bool on);
    void setEnablePageDelete(bool on);
    void setEnablePageContext(bool on);
    void setEnablePageHistory(bool on);
    void setEnableApprove(bool on);
    void setEnableReview(bool on);
    // Takes no ownership of the record, which may be deleted while the set still refers to it.
    void setRecord(Record *r, int n);
    // The menu stays owned by this set, so callers must not delete it or keep it beyond the set's
    // life.
    VXeditMenu *editMenu() const { return edit; }

    // Which pages the plate list offers (0 all pages, 1 task pages); the
    // List view writes it.
    int pageSelectMode = 0;

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *selectMenu() const { return selectBar; }
    const BarMenu *showMenu() const { return showBar; }
    const BarMenu *pageMenu() const { return pageBar; }
    const BarMenu *fieldMenu() const { return fieldBar; }
    QMenu *pageSaveMenu() const { return saveMenu; }
    // Empty when there is no Save submenu, so check the count before using a row number on it.
    const QList<QAction *> &pageSaveRows() const { return saveRows; }

signals:
    void FileSas();
    void FileImport();
    void FileSave();
    void FileSaveDRF();
    void FileSavePDF();
    void FilePrint();
    void FileEmail();
    void CreatePatientPackage();
    void OdmExport();
    void FileBookmark();
    void SelectByView();
    void SelectCancelView();
    void SelectDefineView();
    void SelectExportView();
    void SelectImportView();
    void AllSelection();
    void DataSelection();
    void FieldSelection();
    void ChangeLevel();
    void SearchValue();
    void ClearEdcTask();
    void ReloadPlate();
    void ShowAllRecord();
    void ShowSelectedRecord();
    void PageSaveFinal();
    void PageSaveIncomplete();
    void PageSavePending();
    void PageReview();
    void PageFixKey();
    void PageDelete();
    void PageContext();
    void PageHistory();
    // Unlike the signals around it, this one reports a state and not a click. The flags are those
    // left after the check for a writable study, so they can differ from what the caller passed.
    void PageSaveEnabled(bool final, bool incomplete, bool pending);
    void FieldApprove();
    void FieldReview();

public slots:
    // These slots are thin steps between a row and its signal. Calling one directly has the same
    // effect as a click, even while the row is disabled, because the enabled state is not tested
    // here.
    void slotFileSas() { emit FileSas(); }
    void slotFileImport() { emit FileImport(); }
    void slotFileSave() { emit FileSave(); }
    void slotFileSaveDRF() { emit FileSaveDRF(); }
    void slotFileSavePDF() { emit FileSavePDF(); }
    void slotFileBookmark() { emit FileBookmark(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotCreatePackage() { emit CreatePatientPackage(); }
    void slotOdmExport() { emit OdmExport(); }
    // Hands the chosen action to the base class's View menu handler and emits no signal of its
    // own.
    void slotListView(QAction *action) { slotViewMenu(action); }
    void slotClearEdcTask() { emit ClearEdcTask(); }
    void slotFieldSelection() { emit FieldSelection(); }
    void slotSearchValue() { emit SearchValue(); }
    void slotSelectByView() { emit SelectByView(); }
    void slotSelectCancelView() { emit SelectCancelView(); }
    void slotSelectDefineView() { emit SelectDefineView(); }
    void slotSelectExportView() { emit SelectExportView(); }
    void slotSelectImportView() { emit SelectImportView(); }
    void slotChangeLevel() { emit ChangeLevel(); }
    void slotReloadPlate() { emit ReloadPlate(); }
    void slotAllSelection() { emit AllSelection(); }
    void slotDataSelection() { emit DataSelection(); }
    void slotShowAllRecord();
    void slotShowSelectedRecord();
    void slotAboutToShow();
    void slotPageSaveFinal() { emit PageSaveFinal(); }
    void slotPageSaveIncomplete() { emit PageSaveIncomplete(); }
    void slotPageSavePending() { emit PageSavePending(); }
    void slotPageReview() { emit PageReview(); }
    void slotPageFixKey() { emit PageFixKey(); }
    void slotPageDelete() { emit PageDelete(); }
    void slotPageContext() { emit PageContext(); }
    void slotPageHistory() { emit PageHistory(); }
    void slotFieldApprove() { emit FieldApprove(); }
    void slotFieldReview() { emit FieldReview(); }

private:
    // Asked anew at each call and not cached, so a change of the study's read-only flag counts
    // from the next setter call on.
    bool writableStudy() const;

    // The menu pointers are null until setupMenus() has run.
    BarMenu *fileBar = nullptr;
    BarMenu *selectBar = nullptr;
    BarMenu *showBar = nullptr;
    BarMenu *pageBar = nullptr;
    BarMenu *fieldBar = nullptr;
    QMenu *saveMenu = nullptr;
    QList<QAction *> saveRows;
    // Owned by this class and deleted in the destructor.
    VXeditMenu *edit = nullptr;
    // Which records the list shows: 2 all records, 3 task records.
    int showMode = 2;
    // The last value given to setTaskAvailable(), combined by "or" with the PDF or print state to
    // decide Email.
    bool taskAvailable = false;
    // A weak reference: test it for null before use.
    QPointer<Record> record;
    int recordNumber = 1;
};
