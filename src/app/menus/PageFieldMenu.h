#pragma once

#include "app/menus/FieldActions.h"
#include "app/menus/ViewMenuSet.h"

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

signals:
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
