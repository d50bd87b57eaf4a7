#pragma once

#include "app/menus/PageFieldMenu.h"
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
class FaxMenu : public PageFieldMenu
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

    // The page view and the page tree offer no context menu of this set.
    QMenu *faxPopupMenu() const { return nullptr; }
    QMenu *recordPopupMenu() const { return nullptr; }

    // Written by the page view: the page's keys are not verified yet.
    bool keysUnverified = true;

signals:
    void FaxSelection();
    void FaxManualSelection();
    void FaxRawSelection();
    void FaxTaskSelection();
    void FaxTaskDefine();
    void FaxTaskExport();
    void FaxTaskImport();
    void FaxNextSet();
    void FaxPrevSet();

public slots:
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

    void slotFaxView(QAction *action) { slotViewMenu(action); }

private:
    int currentProbCode() const override;
    void describeField(FieldActionInput &in) const override;

    EDC_FaxFileReloadMenu reloadMode = EDC_FaxReloadLut;
    QPointer<FaxForm> faxWin;
    QMenu *faxContextMenu = nullptr;
    QMenu *recordContextMenu = nullptr;
};
