/*
 * Turns each request to change field (a key move, a mouse press, the canvas receiving focus, a
 * call by the view or an edit check) into a position in fieldWidgets and makes that field current.
 * The controller is told first through EDC::enterField; then currentIndex, currentEditor and the
 * keyboard focus follow, signals go out, and EDC::execEnterProc runs last because the entry check
 * may itself move the focus. Two marks keep such check moves from being overridden: the
 * controller's EcMoveField flag and ec_p_enter_move_to, which all canvases share. In double data
 * entry, moves that pass over fields also code them as skipped and take them off ddeFields.
 */
#include "dataview/canvas/DataWidget.h"

#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "util/TextFunctions.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>

// Which field of the plate canvas is current, how the focus moves on keys,
// clicks and edit-check requests, and the fields still to be entered a
// second time in double data entry.

namespace {
bool closingStudy()
{
    EdcEC *ec = EDC::getEcHandler();
    return ec && ec->isEcCloseStudy();
}
} // namespace

// The canvas side of entering a field; the callers have already had EDC::enterField accept it.
// Index and editor are set before setFocus, so that code reacting to the focus change finds the
// new field as current. The result is that of the entry procedure, or false for a position outside
// the list.
bool DataWidget::enterAt(int i, bool selectedSignal)
{
    FieldWidget *w = getFieldWidget(i);
    if (!w)
        return false;
    currentIndex = i;
    currentEditor = w->widget();
    if (currentEditor)
        currentEditor->setFocus(Qt::OtherFocusReason);
    // An editor that takes the focus announces the field itself (through
    // its focus move); one that cannot, in a window not active, does not.
    if (selectedSignal && !(currentEditor && currentEditor->hasFocus()))
        emit FieldSelected(w);
    emit FocusWidgetChanged(w);
    return EDC::execEnterProc(nullptr, true);
}

void DataWidget::clearEditorSelection()
{
    if (auto *line = qobject_cast<QLineEdit *>(currentEditor.data())) {
        line->deselect();
    } else if (auto *text = qobject_cast<QTextEdit *>(currentEditor.data())) {
        // textCursor() returns a copy, so the selection goes away only once the changed cursor is
        // set back.
        QTextCursor c = text->textCursor();
        c.clearSelection();
        text->setTextCursor(c);
    }
}

// ---- moves ----

int DataWidget::focusNextField()
{
    // Returns the new position and moves currentIndex to it, or returns -2 and leaves currentIndex
    // alone when no visible field follows.
    int from = currentIndex;
    FieldWidget *cur = getFieldWidget(from);
    if (cur && EDC::isSkipFields(cur)) {
        // The skip counts fields after the current one, hidden ones included, and a negative
        // setting counts as 0. From position 4 with a skip of 3, positions 5, 6 and 7 are passed
        // over and the search for a visible field starts at 8.
        const int skip = cur->field ? qMax(0, cur->field->getSkipTo()) : 0;
        if (workMode == EDC_WORK_DDE) {
            for (int k = from + 1; k <= from + skip && !ddeFields.isEmpty(); ++k) {
                FieldWidget *skipped = getFieldWidget(k);
                if (!skipped)
                    break;
                // The code is set before the removal, since removing the last open field emits
                // DdeProcessed and a receiver may then ask for the codes.
                skipped->setDdeCode(DDE_SKIPPED_BY_PATTERN);
                removeDdeField(skipped);
            }
        }
        from += skip;
    }
    for (int k = from + 1; k < fieldWidgets.size(); ++k) {
        if (isVisibleField(fieldWidgets.at(k))) {
            currentIndex = k;
            return k;
        }
    }
    // Kept apart from -1 because slotMoveFocus takes exactly -2 as leaving the page at its end.
    return -2;
}

// An index beyond the list is pulled back first: with 5 widgets and currentIndex 12 the search
// starts at position 4. When nothing visible lies before, the result is -1 and currentIndex stays.
int DataWidget::focusPrevField()
{
    for (int k = qMin(currentIndex, int(fieldWidgets.size())) - 1; k >= 0; --k) {
        if (isVisibleField(fieldWidgets.at(k))) {
            currentIndex = k;
            return k;
        }
    }
    return -1;
}

int DataWidget::problemFieldFrom(int from, int step) const
{
    const int n = int(fieldWidgets.size());
    for (int k = 1; k <= n; ++k) {
        // The added n keeps the remainder from being negative when stepping back: with 5 widgets,
        // from 0 and step -1, the positions tried are 4, 3, 2, 1, 0. The starting field comes
        // last, so a sole problem field is found again from itself. With an empty list the loop
        // body does not run, which also avoids a division by zero.
        const int i = ((from + step * k) % n + n) % n;
        const FieldWidget *w = fieldWidgets.at(i);
        if (isVisibleField(w) && w->problem_field)
            return i;
    }
    return -1;
}

// Without a visible problem field the focus stays where it is.
int DataWidget::focusNextProblemField()
{
    const int i = problemFieldFrom(currentIndex, 1);
    if (i >= 0)
        currentIndex = i;
    return i < 0 ? currentIndex : i;
}

int DataWidget::focusPrevProblemField()
{
    const int i = problemFieldFrom(currentIndex, -1);
    if (i >= 0)
        currentIndex = i;
    return i < 0 ? currentIndex : i;
}

// Type 0 enters the page, 1 and -1 go to the next and previous visible field, 2 and -2 to the next
// and previous problem field; other types move nothing. The starting point is settled first, from
// the controller's field and then the keyboard focus, because each search counts from
// currentIndex.
void DataWidget::slotMoveFocus(int type)
{
    // Type 0 enters the first field only while the controller has no current field; otherwise it
    // just notes the focused widget as the current editor and stops.
    const bool entering = type == 0 && !EDC::currentField();
    if (closingStudy())
        return;

    // The field the controller entered is where the move starts, unless the
    // keyboard focus says otherwise.
    const int entered = getFieldIndex(EDC::currentField());
    if (entered >= 0)
        currentIndex = entered;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() == this) {
        for (int i = 0; i < fieldWidgets.size(); ++i) {
            FieldWidget *w = fieldWidgets.at(i);
            // Editors are matched by object name, and the first match decides, so the editors of
            // one canvas need distinct names.
            if (w->widget() && w->widget()->objectName() == focus->objectName()) {
                emit FieldSelected(w);
                currentIndex = i;
                currentEditor = w->widget();
                if (type != 0 && EDC::isEcMoveField()) {
                    // An edit check has already moved the focus.
                    EDC::setEcMoveField(false);
                    return;
                }
                break;
            }
        }
    }
    // Still set here for type 0, or when the focus is in none of this canvas's editors. The move
    // is dropped and the flag stays set.
    if (EDC::isEcMoveField())
        return;

    if (type == 2 || type == -2) {
        // Tested up front because a failed problem search gives -1, which neither branch at the
        // end handles: the key would seem to do nothing.
        bool any = false;
        for (const FieldWidget *w : std::as_const(fieldWidgets))
            any = any || (isVisibleField(w) && w->problem_field);
        if (!any) {
            MesgForm box(window());
            box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Problem Field"));
            box.setMesg(QStringLiteral("<br>") + tr("No problem fields on this page."), true);
            box.exec();
            return;
        }
    }

    int position = -1;
    switch (type) {
    case 0:
        if (focus)
            currentEditor = focus;
        if (!entering)
            return;
        currentIndex = 0;
        position = 0;
        break;
    case 1:
        position = focusNextField();
        break;
    case 2:
        position = problemFieldFrom(currentIndex, 1);
        break;
    case -2:
        position = problemFieldFrom(currentIndex, -1);
        break;
    case -1:
        position = -1;
        // Searches without touching currentIndex, which changes only after EDC::enterField below.
        // With no visible field before, the move leaves the page at its start and the slot ends
        // here.
        for (int k = qMin(currentIndex, int(fieldWidgets.size())) - 1; k >= 0; --k) {
            if (isVisibleField(fieldWidgets.at(k))) {
                position = k;
                break;
            }
        }
        if (position < 0) {
            emit FocusOutFirstField();
            repaint();
            return;
        }
        break;
    default:
        return;
    }

    if (position >= 0 && position < fieldWidgets.size()) {
        FieldWidget *w = fieldWidgets.at(position);
        EDC::enterField(w, true, false);
        currentIndex = position;
        currentEditor = w->widget();
        if (currentEditor)
            currentEditor->setFocus(Qt::OtherFocusReason);
        emit FocusWidgetChanged(w);
        if (entering)
            emit FieldSelected(w);
        if (!EDC::execEnterProc(nullptr, true))
            return;
        // A move made by the entry check is complete by now. Left set, the flag would make the
        // next key's move be dropped at the top of this slot.
        if (EDC::isEcMoveField())
            EDC::setEcMoveField(false);
    } else if (position == -2) {
        emit FocusOutLastField();
        repaint();
    }
}

bool DataWidget::setCurrentIndex(int i)
{
    // An entry check moved the focus: the view's own request must not undo it.
    if (closingStudy() || ec_p_enter_move_to > 0)
        return false;
    ec_p_enter_move_to = -1;
    FieldWidget *w = getFieldWidget(i);
    if (!w || !EDC::enterField(w, true, false))
        return false;
    return enterAt(i, false);
}

// Takes a record index, not a position in the list; FieldSelected is requested from enterAt,
// unlike in setCurrentIndex.
bool DataWidget::setCurrentField(int recordIndex)
{
    if (closingStudy())
        return false;
    clearEditorSelection();
    int target = recordIndex;
    FieldWidget *first = findFieldWidget(recordIndex);
    // A hidden field is replaced by the topmost visible field that lies before it: for a hidden
    // field at position 6 with 2 and 4 visible, the target is 2. If none lies before, the hidden
    // field itself stays the target.
    if (first && first->getFieldMode() == EDC_FIELD_HIDDEN) {
        const int at = getFieldIndex(first);
        for (int k = 0; k < at; ++k) {
            if (isVisibleField(fieldWidgets.at(k))) {
                target = fieldWidgets.at(k)->recordPosition();
                break;
            }
        }
    }
    FieldWidget *w = findFieldWidget(target);
    if (!w || !EDC::enterField(w, true, false))
        return false;
    return enterAt(getFieldIndex(w), true);
}

bool DataWidget::ecVXstay(int recordIndex)
{
    if (canvasKind == Batch)
        return false;
    FieldWidget *w = recordIndex >= 0 ? findFieldWidget(recordIndex) : nullptr;
    // Must be cleared before the call below, as setCurrentIndex refuses to move while a check's
    // target above 0 is held. An index that is negative, not on this page or not visible falls
    // back to position 0.
    ec_p_enter_move_to = -1;
    if (w && isVisibleField(w))
        return setCurrentIndex(getFieldIndex(w));
    return setCurrentIndex(0);
}

// Returns the record position of the field landed on, 0 when the move is refused or the entry
// procedure fails, and the requested index when the page has no field to land on. For a field out
// of sight, a positive direction searches forward from it; zero and negative search backward.
int DataWidget::ecMoveToField(int recordIndex, int direction)
{
    if (closingStudy() || !study || !plate)
        return 0;
    EDC::setEcMoveField(true);
    clearEditorSelection();

    int target = -1;
    if (FieldWidget *w = findFieldWidget(recordIndex)) {
        const int at = getFieldIndex(w);
        if (isVisibleField(w)) {
            target = at;
        } else if (direction > 0) {
            for (int k = at; k < fieldWidgets.size() && target < 0; ++k)
                if (isVisibleField(fieldWidgets.at(k)))
                    target = k;
        } else {
            for (int k = at; k >= 0 && target < 0; --k)
                if (isVisibleField(fieldWidgets.at(k)))
                    target = k;
        }
    }

    if (target >= 0) {
        FieldWidget *w = fieldWidgets.at(target);
        if (!EDC::enterField(w, true, false))
            return 0;
        // A move without direction records its target, so that a later setCurrentIndex from the
        // view does not undo it; a directed move clears the record.
        ec_p_enter_move_to = direction == 0 ? target : -1;
        if (workMode == EDC_WORK_DDE && direction != 0) {
            // Needs the old currentIndex, so it has to run before enterAt. Moving from 3 to 7, or
            // from 7 to 3, marks 4, 5 and 6 as skipped; both ends keep their state.
            const int lo = qMin(currentIndex, target);
            const int hi = qMax(currentIndex, target);
            for (int k = lo + 1; k < hi && !ddeFields.isEmpty(); ++k) {
                fieldWidgets.at(k)->setDdeCode(DDE_SKIPPED_BY_EC);
                removeDdeField(fieldWidgets.at(k));
            }
        }
        if (!enterAt(target, true))
            return 0;
        // Set a second time because the focus change in enterAt can reach slotMoveFocus, which
        // clears the flag. It has to stand when the key that set off the check asks for its own
        // move.
        EDC::setEcMoveField(true);
        return w->recordPosition();
    }

    // Nothing to land on: the move leaves the page's last field.
    if (workMode == EDC_WORK_DDE) {
        // Every field after the current one counts as skipped. DdeProcessed still goes out at most
        // once, as removeDdeField remembers having sent it.
        for (int k = currentIndex + 1; k < fieldWidgets.size(); ++k) {
            fieldWidgets.at(k)->setDdeCode(DDE_SKIPPED_BY_EC);
            removeDdeField(fieldWidgets.at(k));
        }
    }
    emit FocusOutLastField();
    repaint();
    return recordIndex;
}

// ---- edit-check marks ----

void DataWidget::faxKeyChangedByEc(FieldWidget *w)
{
    if (canvasKind == FaxEntry && w && w->isKeyField())
        emit ValueChanged(w);
}

// An entry procedure works on ec_illegal, other checks on the leave mark. Lifting the entry mark
// lifts the leave mark too, while setting it leaves the leave mark as it was. False means that the
// page has no widget for the record index.
bool DataWidget::ecSetFieldIllegal(int recordIndex, bool entryProcedure, bool illegal)
{
    FieldWidget *w = findFieldWidget(recordIndex);
    if (!w)
        return false;
    if (entryProcedure) {
        w->ec_illegal = illegal;
        if (!illegal)
            w->ec_leave_illegal = false;
    } else {
        w->setEcLeaveIllegal(illegal);
    }
    emit ValueChanged(w);
    return true;
}

void DataWidget::ecResetFieldIllegal(FieldWidget *w, bool clearMark, bool clearLeaveMark)
{
    if (!w || (!clearMark && !clearLeaveMark))
        return;
    if (clearMark) {
        w->ec_illegal = false;
        w->ec_leave_illegal = false;
    }
    if (clearLeaveMark)
        w->setEcLeaveIllegal(false);
    // The page-wide overload, sent once even when both marks are cleared.
    emit ValueChanged(true);
}

// ---- Qt events ----

void DataWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // currentEditor becomes null by itself when its widget is destroyed; the editor is then looked
    // up again from currentIndex.
    if (!currentEditor && !fieldWidgets.isEmpty()) {
        if (FieldWidget *w = getFieldWidget(currentIndex))
            currentEditor = w->widget();
    }
    if (!currentEditor)
        return;
    currentEditor->setFocus(Qt::OtherFocusReason);
    FieldWidget *w = getFieldWidget(currentIndex);
    if (!w)
        return;
    // The field was entered earlier, so its entry procedure must not run again merely because the
    // canvas regained the focus.
    if (EDC::currentField()) {
        emit FocusWidgetChanged(w);
        return;
    }
    EDC::setBlockEc(false);
    EDC::enterField(w, true, false);
    emit FocusWidgetChanged(w);
    EDC::execEnterProc(nullptr, true);
}

void DataWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QWidget *child = childAt(pos);
    // A press on a disabled editor is not taken at all.
    if (child && !child->isEnabled())
        return;
    FieldWidget *selected = nullptr;
    FieldWidget *previous = EDC::currentField();
    if (child && child->focusPolicy() != Qt::NoFocus) {
        if (child->parentWidget() == this)
            currentEditor = child;
    } else {
        // A press beside an editor still selects a field whose box lies within about 5 pixels. A
        // press at (3, 40) tests x 0 to 9 and y 35 to 44, the left edge being held at 0.
        const QRect square(qMax(0, pos.x() - 5), qMax(0, pos.y() - 5), 10, 10);
        for (int i = 0; i < fieldWidgets.size(); ++i) {
            FieldWidget *w = fieldWidgets.at(i);
            if (!w->getScrollRect(false).intersects(square))
                continue;
            // The first field met decides, even when the user may not see it.
            if (isVisibleField(w)) {
                currentIndex = i;
                currentEditor = w->widget();
                selected = w;
            }
            break;
        }
        // A press on bare canvas goes back to the field the controller has entered.
        if (!selected && !child) {
            const int at = getFieldIndex(previous);
            if (at >= 0 && previous->widget() != currentEditor) {
                currentIndex = at;
                currentEditor = previous->widget();
            }
        }
        if (!currentEditor)
            if (FieldWidget *w = getFieldWidget(currentIndex))
                currentEditor = w->widget();
    }

    if (currentEditor) {
        FieldWidget *w = selected;
        for (int i = 0; !w && i < fieldWidgets.size(); ++i)
            if (fieldWidgets.at(i)->widget() == currentEditor)
                w = fieldWidgets.at(i);
        if (!w)
            w = getFieldWidget(currentIndex);
        if (w) {
            if (selected) {
                EDC::setEcDirection(0);
                EDC::setBlockEc(false);
                // Leaving the field before runs its exit check first.
                if (!EDC::enterField(w, true, true))
                    return;
            }
            currentIndex = getFieldIndex(w);
            currentEditor = w->widget();
            // The entry procedure runs only when the press changes the field or the controller had
            // none, so clicking again in the same field does not repeat it.
            bool entered = w != previous;
            if (currentEditor)
                currentEditor->setFocus(Qt::OtherFocusReason);
            if (!EDC::currentField()) {
                EDC::enterField(w, true, false);
                entered = true;
            }
            emit FocusWidgetChanged(w);
            if (entered && !EDC::execEnterProc(nullptr, true))
                return;
        }
    }
    QWidget::mousePressEvent(event);
    repaint();
}

// ---- double data entry ----

void DataWidget::buildDdeFieldList()
{
    // Key fields are left out, and fields out of sight are coded as excluded. Building does not
    // emit DdeProcessed, even when the list ends up empty; that waits for a call to
    // removeDdeField.
    ddeFields.clear();
    ddeDoneSignalled = false;
    for (FieldWidget *w : std::as_const(fieldWidgets)) {
        if (w->isKeyField())
            continue;
        if (!isVisibleField(w)) {
            w->setDdeCode(DDE_EXCLUDED);
            continue;
        }
        ddeFields.append(w);
    }
}

// Harmless for a widget no longer listed. The signal goes out once per built list, however many
// removals follow.
void DataWidget::removeDdeField(FieldWidget *w)
{
    ddeFields.removeAll(w);
    if (!ddeDoneSignalled && ddeFields.isEmpty()) {
        ddeDoneSignalled = true;
        emit DdeProcessed();
    }
}

void DataWidget::removeDdeField(int position, bool byEditCheck)
{
    FieldWidget *w = getFieldWidget(position);
    if (ddeFields.isEmpty() || !w)
        return;
    w->setDdeCode(byEditCheck ? DDE_SKIPPED_BY_EC : DDE_SKIPPED_BY_PATTERN);
    removeDdeField(w);
}

QString DataWidget::getDdeInfo() const
{
    auto entry = [](const FieldWidget *w) -> QString {
        return QStringLiteral("&nbsp;&nbsp;") + toHtmlString(w->field ? w->field->getDesc() : QString());
    };
    // Everything but key fields that is no longer open, in page order. Codes without a case below,
    // such as DDE_EXCLUDED, appear in no group.
    QList<FieldWidget *> done;
    for (FieldWidget *w : fieldWidgets)
        if (!w->isKeyField() && !ddeFields.contains(w))
            done.append(w);

    QString text;
    if (ddeFields.isEmpty()) {
        text = tr("<b>All fields have been processed:</b><br><br>");
    } else {
        text = tr("<b>%1&nbsp;Fields remain to be processed:</b><br><br>").arg(ddeFields.size());
        for (const FieldWidget *w : ddeFields)
            text += entry(w) + QStringLiteral("<br>");
    }
    if (!ddeFields.isEmpty() && !done.isEmpty())
        text += tr("<br><b>%1&nbsp;Fields already processed:</b><br><br>").arg(done.size());

    QStringList groups[4];
    for (const FieldWidget *w : std::as_const(done)) {
        switch (w->getDdeCode()) {
        case DDE_NO_CHANGE:
            groups[0] << entry(w) + QStringLiteral("<br>");
            break;
        case DDE_OLD_VALUE:
            groups[1] << entry(w) + QStringLiteral("<br>");
            break;
        case DDE_NEW_VALUE:
            groups[2] << entry(w) + QStringLiteral("<br>");
            break;
        case DDE_SKIPPED_BY_EC:
            groups[3] << entry(w) + tr(" (by edit checks)<br>");
            break;
        case DDE_SKIPPED_BY_PATTERN:
            groups[3] << entry(w) + tr(" (by pattern)<br>");
            break;
        default:
            break;
        }
    }
    // Each heading closes the bold text opened just before its count, so a translation has to keep
    // that closing tag. The order must match the groups' indexes 0 to 3.
    const QString headings[4] = { tr("&nbsp;No changes:</b><br>"), tr("&nbsp;Old values selected:</b><br>"),
        tr("&nbsp;New values entered:</b><br>"), tr("&nbsp;Skipped:</b><br>") };
    for (int g = 0; g < 4; ++g)
        if (!groups[g].isEmpty())
            text += QStringLiteral("&nbsp;<b>") + QString::number(groups[g].size()) + headings[g]
                + groups[g].join(QString()) + QStringLiteral("<br>");
    return text;
}
