#pragma once

#include "app/menus/FieldActions.h"
#include "app/menus/ViewMenuSet.h"
#include "entry/EdcWork.h"

#include <QStringList>

class FieldWidget;
class QAction;
class QMenu;
class Record;
class VXeditMenu;

// What the menus of the two page views (Data and Faxes) share: the Page
// menu's Save submenu, and a Field menu that follows the focused field, with
// its missing-value submenu and the reason and query rows. Each view names
// its own rows; the set takes them at construction and asks the view for
// the focused field's problem code and the rest of the field's context.
class PageFieldMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    // missingRow is the Field menu's missing-value row, pageSaveRow and
    // pageHistoryRow the Page menu's Save and History rows.
    PageFieldMenu(QMenuBar *bar, const FieldMenuRows &fieldRows, int missingRow, int pageSaveRow, int pageHistoryRow);

    // The focused field and its record; decides the Field menu's actions.
    void setFieldWidget(FieldWidget *widget, Record *record, bool readOnly);
    bool isAddReasonEnabled() const;

    void setEnableFieldMenu(bool on);
    void setEnableFieldProperty(bool on);
    void setEnableFieldShowHistory(bool on);

    // The missing-value submenu while it exists and is enabled.
    QMenu *missingPopupMenu() const;

    const BarMenu *editBarMenu() const { return editBar; }
    const BarMenu *pageMenu() const { return pageBar; }
    const BarMenu *fieldMenu() const { return fieldBar; }
    const QList<QAction *> &saveRows() const { return saveList; }
    QMenu *saveSubmenu() const;
    QMenu *missingSubmenu() const;
    VXeditMenu *getEditMenu() const { return editMenu; }
    const QStringList &getMissingLabels() const { return missingLabels; }
    int getProblemCode() const { return focused.problemCode; }
    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *selectMenu() const { return selectBar; }
    const QList<QAction *> &reloadRows() const { return reloadList; }

    // Written by the view's tree (how the pages were fetched: in the Faxes
    // view 0 automatic, 1 manual, 2 raw data entry, 3 by fax task; the work
    // mode and level) and by the view itself.
    int selectMode = 0;
    int workLevel = 1;
    EDC_Work workMode = EDC_Work(0);

signals:
    // The File and Page menus' rows both views have.
    void FileSave();
    void FilePrint();
    void FileEmail();
    void FileReloadLut();
    void FileReloadEc(bool trace);
    void FileReloadTraceEC();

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

    void PageSaveEnabled(bool final, bool incomplete, bool pending);

    void FieldMarkMissing(const QString &label);
    void FieldAddReason(FieldWidget *widget, Record *record);
    void FieldDeleteReason(FieldWidget *widget, Record *record);
    void FieldReplyQuery(FieldWidget *widget, Record *record);
    void FieldAddQuery(FieldWidget *widget, Record *record);
    void FieldEditQuery(FieldWidget *widget, Record *record);
    void FieldDeleteQuery(FieldWidget *widget, Record *record);
    void FieldProperty();
    void FieldShowHistory();

    void MarkMissingEnabled(bool on);
    void ReplyQueryEnabled(bool on, bool permitted);
    void AddReasonEnabled(bool on, bool permitted);

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotFileReloadLut() { emit FileReloadLut(); }
    void slotFileReloadEcP() { emit FileReloadEc(false); }
    void slotFileReloadEcT() { emit FileReloadEc(true); }
    void slotFileReloadTraceEC() { emit FileReloadTraceEC(); }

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

    void slotQcProbChanged(int code);

    void slotFieldMarkMissing(QAction *action);
    void slotFieldAddReason();
    void slotFieldDeleteReason();
    void slotFieldReplyQuery();
    void slotFieldAddQuery();
    void slotFieldEditQuery();
    void slotFieldDeleteQuery();
    void slotFieldProperty() { emit FieldProperty(); }
    void slotFieldShowHistory() { emit FieldShowHistory(); }

protected:
    // The problem code of the field that has the focus, as the view has it.
    virtual int currentProbCode() const = 0;
    // The view's part of the field's context: the work mode and level and,
    // in the Faxes view, the page's keys.
    virtual void describeField(FieldActionInput &in) const = 0;
    // Refills the missing-value submenu from the study's codes.
    void fillMissingSubmenu(Study *study);
    // The Edit menu that follows the focused field's editor, on the bar;
    // built again, it takes the place of the one built before.
    void buildEditMenu();
    // On only when asked and the study is set and writable.
    bool forced(bool on) const { return on && isWritableStudy(); }

    BarMenu *fileBar = nullptr;
    BarMenu *selectBar = nullptr;
    QList<QAction *> reloadList;
    BarMenu *editBar = nullptr;
    BarMenu *pageBar = nullptr;
    BarMenu *fieldBar = nullptr;
    QList<QAction *> saveList;
    QList<QAction *> missingActions;
    FocusedField focused;
    VXeditMenu *editMenu = nullptr;
    QStringList missingLabels;

private:
    const FieldMenuRows rows;
    const int missingRow;
    const int pageSaveRow;
    const int pageHistoryRow;
};
