/*
 * Builds an editor for each plate field that can be drawn, keeps the editors sorted by record
 * position and moves the entry focus among them. setPlate() has to come before drawFields(), which
 * alone fills the list that the lookups, marks and moves work on. The current field lives in the
 * shared EDC::curr_field_w, so it may be null or belong to another page; indexOf() then gives -1
 * and a relative move starts from an end of this page.
 */
#include "dataview/DataWidget.h"

#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXframeWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "widgets/MesgForm.h"

#include <QApplication>

#include <algorithm>

DataWidget::DataWidget(QWidget *parent)
    : QWidget(parent)
{ }

// The QWidget destructor deletes the child editors after this body, when the fields list is
// already gone, so the shared pointers can be checked against the list only here.
DataWidget::~DataWidget()
{
    if (EDC::curr_data_w == this)
        EDC::curr_data_w = nullptr;
    // Field widgets and editors are children; forget the current one first.
    if (EDC::curr_field_w && fields.contains(EDC::curr_field_w))
        EDC::curr_field_w = nullptr;
    if (EDC::highlight_w && fields.contains(EDC::highlight_w))
        EDC::highlight_w = nullptr;
}

void DataWidget::setPlate(Study *s, Plate *p)
{
    study = s;
    plate = p;
}

FieldWidget *DataWidget::getFieldWidget(int index) const
{
    return index >= 0 && index < fields.size() ? fields.at(index) : nullptr;
}

// If two fields share a position, the first in the sorted list wins.
FieldWidget *DataWidget::findFieldWidget(int position) const
{
    for (FieldWidget *w : fields)
        if (w->recordPosition() == position)
            return w;
    return nullptr;
}

// Gives -1 for null or another page's field, which getFieldWidget() turns back into null.
int DataWidget::indexOf(FieldWidget *w) const
{
    return int(fields.indexOf(w));
}

// ---- making the field widgets ----

FieldWidget *DataWidget::newFieldWidget(Field *f)
{
    // Null means nothing to draw: no field, a type without an editor or no usable rectangle.
    // drawFields() leaves such fields out, so a page index can differ from the index in the
    // plate's list.
    if (!f)
        return nullptr;
    Plate *p = f->getPlate();
    const unsigned int plateNumber = p ? p->getNumber() : 0;
    const int pos = int(f->getNumber(true));
    const bool new501 = p && plateNumber == 501 && p->isNew501Plate();

    EDC_FieldType t;
    // Plate 501 has exceptions by position: the string at 6 is edited as a number, and the number
    // at 8 as a date when isNew501Plate() holds.
    switch (f->getType()) {
    case Field::TYPE_NUMBER:
        t = pos == 8 && new501 ? EDC_TYPE_DATE : EDC_TYPE_NUMBER;
        break;
    // Equal stored and display lengths give a line editor; 200 stored and 40 shown differ, so that
    // field gets the text editor.
    case Field::TYPE_STRING:
        if (pos == 6 && plateNumber == 501)
            t = EDC_TYPE_NUMBER;
        else
            t = f->getStoreLen() == f->getDisplayLen() ? EDC_TYPE_STRING : EDC_TYPE_TEXT;
        break;
    case Field::TYPE_DATE:
        t = EDC_TYPE_DATE;
        break;
    case Field::TYPE_VAS:
        t = EDC_TYPE_VAS;
        break;
    case Field::TYPE_CHOICE:
        t = f->rects.size() == 1 ? EDC_TYPE_COMBO : EDC_TYPE_CHOICE;
        break;
    case Field::TYPE_CHECK:
        t = EDC_TYPE_CHECK;
        break;
    case Field::TYPE_TIME:
        t = EDC_TYPE_TIME;
        break;
    default:
        return nullptr;
    }

    QRect box;
    for (const QRect *r : f->rects)
        box = box.united(*r);
    // A choice group is exempt because its rectangles are tested one by one below; the other types
    // are drawn in the box enclosing all their rectangles.
    if (t != EDC_TYPE_CHOICE && box.isEmpty())
        return nullptr;

    const QString name = QString::asprintf("plt%03u_%03d", plateNumber, pos);
    auto *w = new FieldWidget(t, this, name);
    w->field = f;
    switch (t) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME:
        w->drawLineField(box);
        w->installMask();
        break;
    case EDC_TYPE_TEXT:
        w->drawTextField(box);
        w->installMask();
        break;
    case EDC_TYPE_VAS:
        w->drawVasField(box);
        if (w->vas_widget)
            w->vas_widget->setRange(f->getLeftValue(), f->getRightValue(), int(f->getPrecisionValue()));
        break;
    case EDC_TYPE_COMBO:
        w->drawComboField(box);
        break;
    case EDC_TYPE_CHECK:
        w->drawCheckField(box);
        break;
    case EDC_TYPE_CHOICE: {
        // Buttons stop at the first empty rectangle, so button numbers equal rectangle indexes: of
        // filled, filled, empty, filled only 0 and 1 are made.
        int made = 0;
        for (const QRect *r : f->rects) {
            if (r->isEmpty())
                break;
            w->drawChoiceField(made++, *r);
        }
        if (made == 0) {
            delete w;
            return nullptr;
        }
        break;
    }
    default:
        break;
    }
    w->setUserEditable(!w->isKeyField());
    w->setBlinded(f->getHidden() == Field::HIDDEN_YES);
    return w;
}

void DataWidget::drawFields(bool accessBlinded)
{
    access_blinded = accessBlinded;
    if (!plate)
        return;
    QList<FieldWidget *> made;
    for (Field *f : plate->getFieldList(false)) {
        FieldWidget *w = newFieldWidget(f);
        if (!w)
            continue;
        w->setAccessBlinded(accessBlinded);
        w->initField(true, true);
        // Connected after initField(), so signals sent during that call do not reach the page.
        // qOverload is needed because ValueChanged also has a bool form.
        connect(w, &FieldWidget::ValueChanged, this, qOverload<FieldWidget *>(&DataWidget::ValueChanged));
        connect(w, &FieldWidget::MoveFocus, this, &DataWidget::slotMoveFocus);
        connect(w, &FieldWidget::DeleteMissingValue, this, &DataWidget::DeleteMissingValue);
        connect(w, &FieldWidget::SetLastMissingValue, this, &DataWidget::SetLastMissingValue);
        connect(w, &FieldWidget::ResolveQueryByReason, this, &DataWidget::ResolveQueryByReason);
        made.append(w);
    }
    // This order is also the focus order; fields with equal positions keep the plate's order.
    std::stable_sort(made.begin(), made.end(),
        [](FieldWidget *a, FieldWidget *b) { return a->recordPosition() < b->recordPosition(); });
    fields = made;
}

void DataWidget::initPlate(const QString &, bool keepViewMode, bool resetMode)
{
    for (FieldWidget *w : fields) {
        w->setViewMode(true);
        w->initField(false, resetMode);
        if (!keepViewMode)
            w->setViewMode(false);
    }
}

void DataWidget::switchBackground()
{
    for (FieldWidget *w : fields) {
        const bool disabled = !w->isFieldEnabled();
        // A disabled field is enabled for the switch only and is disabled again afterwards.
        if (disabled)
            w->setFieldEnabled(true);
        w->switchBackground();
        if (disabled)
            w->setFieldEnabled(false);
    }
    repaint();
}

void DataWidget::updateAutoExpandSize(int bottom)
{
    for (FieldWidget *w : fields)
        if (w->type == EDC_TYPE_TEXT)
            w->updateAutoExpandSize(bottom);
}

// ---- marks ----

void DataWidget::removeDdeField(FieldWidget *w)
{
    dde_fields.removeAll(w);
}

// ec_illegal is cleared on every call with a field, ec_leave_illegal when either flag is set.
// value_changed is set before the signal, so a directly connected slot sees it.
void DataWidget::ecResetFieldIllegal(FieldWidget *w, bool both, bool leaveIllegal)
{
    if (!w)
        return;
    w->ec_illegal = false;
    if (both || leaveIllegal)
        w->ec_leave_illegal = false;
    w->value_changed = true;
    emit ValueChanged(w);
}

bool DataWidget::ecSetFieldIllegal(int position, bool entryCheck, bool illegal)
{
    FieldWidget *w = findFieldWidget(position);
    if (!w)
        return false;
    // Lifting the entry mark also withdraws the permission to leave the field illegal; setting the
    // mark keeps that permission as it was.
    if (entryCheck) {
        w->ec_illegal = illegal;
        if (!illegal)
            w->ec_leave_illegal = false;
    } else {
        w->setEcLeaveIllegal(illegal);
    }
    emit ValueChanged(w);
    return true;
}

void DataWidget::faxKeyChangedByEc(FieldWidget *) { }

// ---- focus ----

bool DataWidget::isReachable(FieldWidget *w) const
{
    if (!w || w->field_mode == EDC_FIELD_HIDDEN)
        return false;
    // The first button stands for the whole choice group.
    QWidget *e = w->type == EDC_TYPE_CHOICE && w->choice_widget ? w->choice_widget->at(0) : w->widget();
    return e && !e->isHidden() && e->isEnabled();
}

bool DataWidget::isProblem(FieldWidget *w) const
{
    return isReachable(w) && w->problem_field;
}

// The controller may refuse the field, and then focus, current editor and enter procedure all stay
// untouched. The enter procedure runs last, after the focus has been requested.
void DataWidget::moveTo(FieldWidget *w)
{
    if (!EDC::enterField(w, true, false))
        return;
    QWidget *e = w->type == EDC_TYPE_CHOICE && w->choice_widget ? w->choice_widget->at(w->choice_index) : w->widget();
    if (e) {
        e->setFocus(Qt::OtherFocusReason);
        current_editor = e;
    }
    EDC::execEnterProc(nullptr, true);
}

void DataWidget::focusNextField()
{
    int i = indexOf(EDC::curr_field_w);
    FieldWidget *cur = getFieldWidget(i);
    if (cur && EDC::isSkipFields(cur)) {
        // From index 4 a skip of 3 passes 5, 6 and 7, and the search resumes at 8. A skip past the
        // end leaves nothing to find, so FocusOutLastField is sent.
        const int skip = cur->field ? cur->field->getSkipTo() : 0;
        for (int k = 1; k <= skip; ++k) {
            FieldWidget *skipped = getFieldWidget(i + k);
            if (!skipped)
                break;
            // Only double entry settles the passed fields, with a skip code and removal from the
            // re-entry list.
            if (EDC::getWorkMode() == EDC_WORK_DDE) {
                skipped->setDdeCode(DDE_SKIPPED_BY_PATTERN);
                removeDdeField(skipped);
            }
        }
        i += qMax(0, skip);
    }
    for (int k = i + 1; k < fields.size(); ++k) {
        if (isReachable(fields.at(k))) {
            moveTo(fields.at(k));
            return;
        }
    }
    emit FocusOutLastField();
}

// An unreachable target is replaced by the nearest reachable field in the given direction, 0
// counting as forward. There is no wrapping: if none is left, nothing moves.
void DataWidget::ecMoveToField(int position, int direction)
{
    FieldWidget *w = findFieldWidget(position);
    int i = indexOf(w);
    if (i < 0)
        return;
    if (!isReachable(w)) {
        w = nullptr;
        if (direction >= 0) {
            for (int k = i + 1; k < fields.size() && !w; ++k)
                if (isReachable(fields.at(k)))
                    w = fields.at(k);
        } else {
            for (int k = i - 1; k >= 0 && !w; --k)
                if (isReachable(fields.at(k)))
                    w = fields.at(k);
        }
    }
    if (!w)
        return;
    moveTo(w);
    // The next slotMoveFocus() with a nonzero direction then only clears this flag, so the page's
    // own move does not carry the focus on from here.
    EDC::setEcMoveField(true);
}

void DataWidget::slotMoveFocus(int direction)
{
    // Direction 0 only records the focused editor. It returns before the test below, so a pending
    // edit-check flag survives for the next real move.
    if (direction == 0) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->parentWidget() == this)
            current_editor = focus;
        return;
    }
    // An edit check moved the focus itself: the page's own move is dropped.
    if (EDC::isEcMoveField()) {
        EDC::setEcMoveField(false);
        return;
    }
    const int i = indexOf(EDC::curr_field_w);
    if (direction == 1) {
        focusNextField();
        return;
    }
    if (direction == -1) {
        for (int k = (i < 0 ? int(fields.size()) : i) - 1; k >= 0; --k) {
            if (isReachable(fields.at(k))) {
                moveTo(fields.at(k));
                return;
            }
        }
        emit FocusOutFirstField();
        return;
    }
    // The next or previous problem field, wrapping around.
    const int n = int(fields.size());
    const int step = direction > 0 ? 1 : -1;
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index from going negative: n 5, i 1, step -1, k 3 gives (1 - 3 + 5) %
        // 5 = 3. Without a current field, the starts -1 and 0 make the first try the first or the
        // last field.
        const int idx = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step * k % n + n) % n;
        FieldWidget *w = fields.at(idx);
        // At k equal to n the search is back at the current field, which is passed over; if it is
        // the only problem field, the message below appears.
        if (w != EDC::curr_field_w && isProblem(w)) {
            moveTo(w);
            return;
        }
    }
    MesgForm box(window());
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Problem Field"));
    box.setMesg(QStringLiteral("\n") + tr("No problem fields on this page."), true);
    box.exec();
}
