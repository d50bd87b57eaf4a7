/*
 * Keeps the Field menu in step with the focused field and passes its commands on as signals.
 * setFieldWidget hands the field and its record to focused, then runs slotQcProbChanged, which
 * gathers the view's context, lets focused work out the rows' state and reports the result in
 * three signals. The reason and query slots send whatever widget and record focused holds when the
 * row is chosen. The bar pointers start out null, so row and submenu lookups test them first.
 */
#include "app/menus/PageFieldMenu.h"

#include "entry/gui/FieldWidget.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/VXeditMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

PageFieldMenu::PageFieldMenu(
    QMenuBar *bar, const FieldMenuRows &fieldRows, int missingRow, int pageSaveRow, int pageHistoryRow)
    : ViewMenuSet(bar)
    , rows(fieldRows)
    , missingRow(missingRow)
    , pageSaveRow(pageSaveRow)
    , pageHistoryRow(pageHistoryRow)
{ }

void PageFieldMenu::fillMissingSubmenu(Study *study)
{
    if (QMenu *sub = missingSubmenu()) {
        // In the view's own translation context (DataMenu, FaxMenu).
        missingLabels = fillMissingMenu(sub, study, this, missingActions,
            QCoreApplication::translate(metaObject()->className(), "No Code (reset)"));
        // The same submenu can be filled again. Without UniqueConnection a second fill would add a
        // second connection, and one choice would then emit FieldMarkMissing twice.
        connect(sub, &QMenu::triggered, this, &PageFieldMenu::slotFieldMarkMissing, Qt::UniqueConnection);
    }
}

QMenu *PageFieldMenu::saveSubmenu() const
{
    return pageBar ? pageBar->submenu(pageSaveRow) : nullptr;
}

QMenu *PageFieldMenu::missingSubmenu() const
{
    return fieldBar ? fieldBar->submenu(missingRow) : nullptr;
}

QMenu *PageFieldMenu::missingPopupMenu() const
{
    QMenu *sub = missingSubmenu();
    return sub && sub->isEnabled() ? sub : nullptr;
}

void PageFieldMenu::slotFieldMarkMissing(QAction *action)
{
    if (!action)
        return;
    // The text is matched against the labels of the last fill. An action whose text is not among
    // them gives -1 and emits nothing.
    const int i = missingLabels.indexOf(action->text());
    if (i >= 0)
        emit FieldMarkMissing(missingLabels.at(i));
}

void PageFieldMenu::slotFieldAddReason()
{
    emit FieldAddReason(focused.widget, focused.record);
}

void PageFieldMenu::slotFieldDeleteReason()
{
    emit FieldDeleteReason(focused.widget, focused.record);
}

void PageFieldMenu::slotFieldReplyQuery()
{
    emit FieldReplyQuery(focused.widget, focused.record);
}

void PageFieldMenu::slotFieldAddQuery()
{
    emit FieldAddQuery(focused.widget, focused.record);
}

void PageFieldMenu::slotFieldEditQuery()
{
    emit FieldEditQuery(focused.widget, focused.record);
}

void PageFieldMenu::slotFieldDeleteQuery()
{
    emit FieldDeleteQuery(focused.widget, focused.record);
}

void PageFieldMenu::setEnableFieldMenu(bool on)
{
    setBarEnabled(fieldBar, on);
}

void PageFieldMenu::setEnableFieldProperty(bool on)
{
    if (fieldBar)
        setRowEnabled(fieldBar->rows, rows.property, on);
}

void PageFieldMenu::setEnableFieldShowHistory(bool on)
{
    if (fieldBar)
        setRowEnabled(fieldBar->rows, rows.history, on);
}

bool PageFieldMenu::isAddReasonEnabled() const
{
    QAction *a = fieldBar ? fieldBar->row(rows.addReason) : nullptr;
    return rowEnabled(a);
}

void PageFieldMenu::setFieldWidget(FieldWidget *widget, Record *rec, bool readOnly)
{
    // The enabled state of the Page menu's History row is read at this moment, so a change to that
    // row afterwards reaches the Field menu only with the next call.
    QAction *pageHistory = pageBar ? pageBar->row(pageHistoryRow) : nullptr;
    focused.take(widget, rec, readOnly || !isWritableStudy(), currentStudy && rowEnabled(pageHistory),
        fieldBar ? &fieldBar->rows : nullptr, rows, editMenu, [this] { return currentProbCode(); });
    // Runs after take because the slot works on what focused holds. Passing focused's own code
    // leaves the code as it is and refreshes the rows and the three signals.
    slotQcProbChanged(focused.problemCode);
}

void PageFieldMenu::slotQcProbChanged(int code)
{
    focused.problemCode = code;
    focused.follow([this] { return currentProbCode(); });
    FieldActionInput in;
    describeField(in);
    // Set after describeField, so it replaces any value the view put there: this flag depends on
    // the study alone. The caller's readOnly went into focused through take.
    in.fieldReadOnly = !isWritableStudy();
    const FieldActionState s
        = focused.apply(currentStudy, in, missingSubmenu(), fieldBar ? &fieldBar->rows : nullptr, rows);
    emit MarkMissingEnabled(s.missing);
    emit ReplyQueryEnabled(s.reply, s.replyPermitted);
    emit AddReasonEnabled(s.addReason, s.reasonPermitted);
}

void PageFieldMenu::buildEditMenu()
{
    // The bar's entry was made from the old editMenu's menu, so it is dropped while that object
    // still exists. On the first build editMenu is null and the delete does nothing.
    dropOwnMenu(editBar);
    delete editMenu;
    editMenu = new VXeditMenu(nullptr, true, false);
    editMenu->menu()->setTitle(ownTitle(" &Edit "));
    editMenu->menu()->setMouseTracking(true);
    editBar = addOwnMenu(editMenu->menu());
}
