#pragma once

#include "app/menus/ShowListMenu.h"
#include "model/Record.h"

#include <QPointer>
#include <QStringList>

class FieldWidget;

// Which queries the Queries view lists. Rows 9 and 10 open the day-count
// submenus; the view learns the day count from the set.
inline constexpr const char *EDC_QueryShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Task Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&All Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Outstanding Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Resolved Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Pending Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Overdue &Visit Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Missing Page Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Data Correction Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Data &Clarification Queries"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Outstanding Queries Modified in the Pas&t"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Outstanding Queries Modified More Tha&n"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Search Queries..."),
};

enum EDC_QueryShowMenu {
    EDC_QueryShowTask,
    EDC_QueryShowAll,
    EDC_QueryShowOutstanding,
    EDC_QueryShowResolved,
    EDC_QueryShowPending,
    EDC_QueryShowOverdue,
    EDC_QueryShowMissingPage,
    EDC_QueryShowCorrection,
    EDC_QueryShowClarification,
    EDC_QueryShowCreatedLess,
    EDC_QueryShowCreatedMore,
    EDC_QueryShowSearch,
    EDC_QueryShowMenu_COUNT
};

inline constexpr const char *EDC_QueryQueryMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&GoTo Data Field"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reply to Query"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Edit Query"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Resolve &Query"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete Query"),
};

enum EDC_QueryQueryMenu {
    EDC_QueryGoToField,
    EDC_QueryReplyQuery,
    EDC_QueryEditQuery,
    EDC_QueryResolveQuery,
    EDC_QueryDeleteQuery,
    EDC_QueryQueryMenu_COUNT
};

// The menus of the Queries view: File, View, Show, Query and Help. The set
// also keeps the view's show filter: a mode below 100 is a Show row; 100 + k
// and 200 + k are the queries modified in the past, or more than, 5 (k + 1)
// days.
class QueryMenu : public ShowListMenu
{
    Q_OBJECT
public:
    explicit QueryMenu(QMenuBar *bar);

    void setupMenus();

    void setEnableQueryMenu(bool on);
    // Only while the Query menu holds its five rows.
    void setEnableQueryMenu(bool reply, bool gotoField, bool others);
    void setQuerySelectVisible(bool on);
    // The field and record the query rows act on, as the page view last
    // selected or drew them.
    void setFieldWidget(FieldWidget *widget, Record *record);
    FieldWidget *currentFieldWidget() const { return fieldWidget; }
    Record *currentRecord() const { return record; }

    // The view opens no context menu.
    QMenu *queryPopupMenu() const { return nullptr; }

    const BarMenu *queryMenu() const { return queryBar; }
    const QList<QAction *> &pastDaysActions() const { return filter.lessRows(); }
    const QList<QAction *> &olderDaysActions() const { return filter.moreRows(); }

signals:
    void FileSave();
    void FilePrint();
    void FileEmail();
    void ShowSelected(bool on);
    void ShowQuery(EDC_QueryShowMenu row);
    void FindQuery();
    void QueryGoToField();
    void QueryReplyQuery(FieldWidget *widget, Record *record);
    void QueryEditQuery(FieldWidget *widget, Record *record);
    void QueryResolveQuery(FieldWidget *widget, Record *record);
    void QueryDeleteQuery(FieldWidget *widget, Record *record);

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotQueryView(QAction *action) { slotViewMenu(action); }
    void slotShowSelected(bool on) { emit ShowSelected(on); }
    void slotShowAllQuery() { chooseMode(EDC_QueryShowAll); }
    void slotShowOutstanding() { chooseMode(EDC_QueryShowOutstanding); }
    void slotShowResolved() { chooseMode(EDC_QueryShowResolved); }
    void slotShowPending() { chooseMode(EDC_QueryShowPending); }
    void slotShowOverdue() { chooseMode(EDC_QueryShowOverdue); }
    void slotShowMissingPage() { chooseMode(EDC_QueryShowMissingPage); }
    void slotShowCorrection() { chooseMode(EDC_QueryShowCorrection); }
    void slotShowClarification() { chooseMode(EDC_QueryShowClarification); }
    void slotFindQuery() { emit FindQuery(); }
    void slotQueryGoToField() { emit QueryGoToField(); }
    void slotQueryReplyQuery() { emit QueryReplyQuery(fieldWidget, record); }
    void slotQueryEditQuery() { emit QueryEditQuery(fieldWidget, record); }
    void slotQueryResolveQuery() { emit QueryResolveQuery(fieldWidget, record); }
    void slotQueryDeleteQuery() { emit QueryDeleteQuery(fieldWidget, record); }

private:
    void chooseMode(EDC_QueryShowMenu row) { chooseRow(row); }
    void emitShow(int row) override { emit ShowQuery(EDC_QueryShowMenu(row)); }

    BarMenu *queryBar = nullptr;
    FieldWidget *fieldWidget = nullptr;
    QPointer<Record> record;
};
