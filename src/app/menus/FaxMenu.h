#pragma once

#include "app/menus/FieldActions.h"
#include "app/menus/ViewMenuSet.h"
#include "entry/EdcWork.h"

#include <QPointer>
#include <QStringList>

class FaxForm;
class FieldWidget;
class QAction;
class QMenu;
class Record;
class VXeditMenu;

// Rows of the Faxes view's menus, in the order of their label tables.
enum EDC_FaxFileMenu {
    EDC_FaxFileReload,
    EDC_FaxFileSave,
    EDC_FaxFileSaveTask,
    EDC_FaxFilePrint,
    EDC_FaxFilePrintTask,
    EDC_FaxFileEmail,
    EDC_FaxFilePreference,
    EDC_FaxFilePassword,
    EDC_FaxFileNewStudy,
    EDC_FaxFileCloseStudy,
    EDC_FaxFileExit,
    EDC_FaxFileMenu_COUNT
};

// The Reload submenu's rows; the fax view tells the set whether edit checks
// are on in these terms.
enum EDC_FaxFileReloadMenu { EDC_FaxReloadLut, EDC_FaxReloadEc, EDC_FaxReloadTraceEc };

enum EDC_FaxSelectMenu {
    EDC_FaxSelectAuto,
    EDC_FaxSelectManual,
    EDC_FaxSelectRaw,
    EDC_FaxSelectTask,
    EDC_FaxSelectTaskDefine,
    EDC_FaxSelectTaskExport,
    EDC_FaxSelectTaskImport,
    EDC_FaxSelectNextSet,
    EDC_FaxSelectPrevSet,
    EDC_FaxSelectMenu_COUNT
};

enum EDC_FaxPageMenu {
    EDC_FaxPageSave,
    EDC_FaxPageRevert,
    EDC_FaxPageReview,
    EDC_FaxPageFixKey,
    EDC_FaxPageDelete,
    EDC_FaxPageContext,
    EDC_FaxPageProperty,
    EDC_FaxPageListProblem,
    EDC_FaxPageHistory,
    EDC_FaxPageMenu_COUNT
};

enum EDC_FaxFieldMenu {
    EDC_FaxFieldMissing,
    EDC_FaxFieldAddReason,
    EDC_FaxFieldDeleteReason,
    EDC_FaxFieldReplyQuery,
    EDC_FaxFieldAddQuery,
    EDC_FaxFieldEditQuery,
    EDC_FaxFieldDeleteQuery,
    EDC_FaxFieldProperty,
    EDC_FaxFieldHistory,
    EDC_FaxFieldMenu_COUNT
};

// The menus of the Faxes view, where incoming fax and scanned pages are
// identified and entered: the ways of fetching pages and the fax tasks, and
// page and field commands like the Data view's. The fax view's form, page
// view and page tree connect the signals and call the setters.
class FaxMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit FaxMenu(QMenuBar *bar);
    ~FaxMenu() override;

    void setupMenus();
    void setMenuVisible(bool visible) override;

    // Refills the missing-value submenu and the retrieval rows.
    void setStudy(Study *study) override;
    void setFaxWin(FaxForm *form);
    // The focused field and its record; decides the Field menu's actions.
    void setFieldWidget(FieldWidget *widget, Record *record, bool readOnly);
    bool isAddReasonEnabled() const;
    void setReloadMode(EDC_FaxFileReloadMenu mode) { reloadMode = mode; }

    void setEnableSave(bool on);
    void setEnablePrint(bool on);
    void setTaskAvailable(bool on) override;
    void setEnableSelect(bool retrieval, bool raw);
    void setEnableTaskSelection(bool on);
    void setEnableTaskDefine(bool on);
    void setEnablePrevNextSet(bool on);
    void setEnablePageMenu(bool on);
    void setEnablePageSave(bool final, bool incomplete, bool pending);
    void setEnablePageRevert(bool on, const QString &text);
    void setEnablePageReview(bool on);
    void setEnablePageFixKey(const QString &text, bool on);
    void setEnablePageDelete(bool on);
    void setEnablePageContext(bool on);
    void setEnablePageProperty(bool on);
    void setEnablePageListProblem(bool on);
    void setEnablePageShowHistory(bool on);
    void setEnableFieldMenu(bool on);
    void setEnableFieldProperty(bool on);
    void setEnableFieldShowHistory(bool on);

    // The page view and the page tree offer no context menu of this set.
    QMenu *faxPopupMenu() const { return nullptr; }
    QMenu *recordPopupMenu() const { return nullptr; }
    // The missing-value submenu while it exists and is enabled.
    QMenu *missingPopupMenu() const;

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *editBarMenu() const { return editBar; }
    const BarMenu *selectMenu() const { return selectBar; }
    const BarMenu *pageMenu() const { return pageBar; }
    const BarMenu *fieldMenu() const { return fieldBar; }
    const QList<QAction *> &reloadRows() const { return reloadList; }
    const QList<QAction *> &saveRows() const { return saveList; }
    QMenu *saveSubmenu() const;
    QMenu *missingSubmenu() const;
    VXeditMenu *getEditMenu() const { return editMenu; }
    const QStringList &getMissingLabels() const { return missingLabels; }
    int getProblemCode() const { return focused.problemCode; }

    // Written by the page tree (how the pages were fetched: 0 automatic,
    // 1 manual, 2 raw data entry, 3 by fax task; the work mode and level)
    // and by the page view (the page's keys are not verified yet).
    int selectMode = 0;
    bool keysUnverified = true;
    int workLevel = 1;
    EDC_Work workMode = EDC_Work(0);

signals:
    void FileSave();
    void FilePrint();
    void FileEmail();
    void FileReloadLut();
    void FileReloadEc(bool trace);
    void FileReloadTraceEC();

    void FaxSelection();
    void FaxManualSelection();
    void FaxRawSelection();
    void FaxTaskSelection();
    void FaxTaskDefine();
    void FaxTaskExport();
    void FaxTaskImport();
    void FaxNextSet();
    void FaxPrevSet();

    void PageSaveFinal();
    void PageSaveIncomplete();
    void PageSavePending();
    void PageRevert();
    void PageReview();
    void PageFixKey();
    void PageDelete();
    void PageContext();
    void PageProperty();
    void PageListProblem();
    void PageShowHistory();

    void FieldMarkMissing(const QString &label);
    void FieldAddReason(FieldWidget *widget, Record *record);
    void FieldDeleteReason(FieldWidget *widget, Record *record);
    void FieldReplyQuery(FieldWidget *widget, Record *record);
    void FieldAddQuery(FieldWidget *widget, Record *record);
    void FieldEditQuery(FieldWidget *widget, Record *record);
    void FieldDeleteQuery(FieldWidget *widget, Record *record);
    void FieldProperty();
    void FieldShowHistory();

    void PageSaveEnabled(bool final, bool incomplete, bool pending);
    void MarkMissingEnabled(bool on);
    void ReplyQueryEnabled(bool on, bool permitted);
    void AddReasonEnabled(bool on, bool permitted);

public slots:
    void slotQcProbChanged(int code);

    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotFileReloadLut() { emit FileReloadLut(); }
    void slotFileReloadEcP() { emit FileReloadEc(false); }
    void slotFileReloadEcT() { emit FileReloadEc(true); }
    void slotFileReloadTraceEC() { emit FileReloadTraceEC(); }

    void slotFaxSelection() { emit FaxSelection(); }
    void slotFaxManualSelection() { emit FaxManualSelection(); }
    void slotFaxRawSelection() { emit FaxRawSelection(); }
    void slotFaxTaskSelection() { emit FaxTaskSelection(); }
    void slotFaxTaskDefine() { emit FaxTaskDefine(); }
    void slotFaxTaskExport() { emit FaxTaskExport(); }
    void slotFaxTaskImport() { emit FaxTaskImport(); }
    void slotFaxNextSet() { emit FaxNextSet(); }
    void slotFaxPrevSet() { emit FaxPrevSet(); }
    void slotSelectAboutToShow();

    void slotPageSaveFinal() { emit PageSaveFinal(); }
    void slotPageSaveIncomplete() { emit PageSaveIncomplete(); }
    void slotPageSavePending() { emit PageSavePending(); }
    void slotPageRevert() { emit PageRevert(); }
    void slotPageReview() { emit PageReview(); }
    void slotPageFixKey() { emit PageFixKey(); }
    void slotPageDelete() { emit PageDelete(); }
    void slotPageContext() { emit PageContext(); }
    void slotPageProperty() { emit PageProperty(); }
    void slotPageListProblem() { emit PageListProblem(); }
    void slotPageShowHistory() { emit PageShowHistory(); }

    void slotFieldMarkMissing(QAction *action);
    void slotFieldAddReason();
    void slotFieldDeleteReason();
    void slotFieldReplyQuery();
    void slotFieldAddQuery();
    void slotFieldEditQuery();
    void slotFieldDeleteQuery();
    void slotFieldProperty() { emit FieldProperty(); }
    void slotFieldShowHistory() { emit FieldShowHistory(); }

    void slotFaxView(QAction *action) { slotViewMenu(action); }

private:
    int currentProbCode() const;
    bool forced(bool on) const { return on && isWritableStudy(); }

    BarMenu *fileBar = nullptr;
    BarMenu *editBar = nullptr;
    BarMenu *selectBar = nullptr;
    BarMenu *pageBar = nullptr;
    BarMenu *fieldBar = nullptr;
    QList<QAction *> reloadList;
    QList<QAction *> saveList;
    QList<QAction *> missingActions;

    EDC_FaxFileReloadMenu reloadMode = EDC_FaxReloadLut;
    QPointer<FaxForm> faxWin;
    FocusedField focused;
    VXeditMenu *editMenu = nullptr;
    QStringList missingLabels;
    QMenu *faxContextMenu = nullptr;
    QMenu *recordContextMenu = nullptr;
};
