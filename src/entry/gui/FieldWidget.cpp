/*
 * Builds one form field out of a thin frame widget and the editor that matches the field's type,
 * and runs that pair through modes, layout and focus. The constructor creates the editor on the
 * same canvas and wires its signals to slots here, where edits end in slotValueChanged and focus
 * changes cause a repaint. The draw methods then place frame and editor from the field's box;
 * choice boxes and combo entries come into being only there, so initField can select a constant in
 * them only after drawing. Mode setters store field_mode and edit_mode and pass the result down to
 * the editors, which hold their own blinded, access and editable state.
 */
#include "entry/gui/FieldWidget.h"

#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXcomboWidget.h"
#include "entry/gui/VXframeWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "widgets/VXeditMenu.h"

#include <QFontMetrics>

// Construction, modes, geometry and focus of a field widget. The value in
// the editor and the value states live in FieldWidgetValue.cpp and
// FieldWidgetStates.cpp, painting in FieldWidgetPaint.cpp.

namespace {
bool isLineType(EDC_FieldType t)
{
    return t == EDC_TYPE_NUMBER || t == EDC_TYPE_STRING || t == EDC_TYPE_DATE || t == EDC_TYPE_TIME;
}
// The range test relies on the enum order: a type outside EDC_TYPE_NUMBER to EDC_TYPE_TIME gets no
// editor and takes no colour.
bool isKnownType(EDC_FieldType t)
{
    return t >= EDC_TYPE_NUMBER && t <= EDC_TYPE_TIME;
}
} // namespace

// At most one of the editor pointers is set, the one for the type. With an unknown type they all
// stay null, which is why the methods below test a pointer before they use it.
FieldWidget::FieldWidget(EDC_FieldType t, QWidget *parent, const QString &name)
    : QWidget(parent)
    , type(t)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    applyBackground(fieldColor().backgroundColor());
    if (!isKnownType(type))
        return;

    switch (type) {
    case EDC_TYPE_VAS:
        vas_widget = new VXvasWidget(parent, name, false);
        vas_widget->field_widget = this;
        connect(vas_widget, &VXvasWidget::ValueChanged, this, &FieldWidget::slotValueChanged);
        connect(vas_widget, &VXvasWidget::MoveFocus, this, &FieldWidget::slotMoveFocus);
        connect(vas_widget, &VXvasWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(vas_widget, &VXvasWidget::DrawFocus, this, &FieldWidget::slotDrawFocus);
        connect(vas_widget, &VXvasWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
        connect(vas_widget, &VXvasWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
        break;
    case EDC_TYPE_CHOICE:
        // The boxes come with drawChoiceField.
        choice_widget = new VXchoiceWidget;
        choice_widget->field_widget = this;
        break;
    case EDC_TYPE_CHECK:
        check_widget = new VXcheckWidget(parent, name, 0, false);
        check_widget->field_widget = this;
        // The slot drops the checked state and goes on to slotValueChanged, so a ticked box is
        // handled like typed text.
        connect(check_widget, &QCheckBox::toggled, this, &FieldWidget::slotCheckToggled);
        connect(check_widget, &VXcheckWidget::MoveFocus, this, &FieldWidget::slotMoveFocus);
        connect(check_widget, &VXcheckWidget::DrawFocus, this, &FieldWidget::slotDrawFocus);
        connect(check_widget, &VXcheckWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(check_widget, &VXcheckWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
        connect(check_widget, &VXcheckWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
        break;
    case EDC_TYPE_TEXT:
        text_widget = new VXtextWidget(parent, name, false);
        text_widget->field_widget = this;
        connect(text_widget, &QTextEdit::textChanged, this, &FieldWidget::slotValueChanged);
        // The text editor resizes itself; no repaint of this widget.
        connect(text_widget, &VXtextWidget::MoveFocus, this, &FieldWidget::MoveFocus);
        connect(text_widget, &VXtextWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(text_widget, &VXtextWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
        connect(text_widget, &VXtextWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
        break;
    case EDC_TYPE_COMBO:
        combo_widget = new VXcomboWidget(parent, name, false);
        combo_widget->field_widget = this;
        connect(combo_widget, &QComboBox::currentIndexChanged, this, &FieldWidget::slotValueChanged);
        connect(combo_widget, &VXcomboWidget::DrawFocus, this, &FieldWidget::slotDrawFocus);
        connect(combo_widget, &VXcomboWidget::MoveFocus, this, &FieldWidget::slotMoveFocus);
        connect(combo_widget, &VXcomboWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(combo_widget, &VXcomboWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
        connect(combo_widget, &VXcomboWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
        break;
    // Unknown types have already returned, so only number, string, date and time fields come here
    // and share the line editor.
    default:
        line_widget = new VXlineWidget(parent, name, false);
        line_widget->field_widget = this;
        connect(line_widget, &QLineEdit::textChanged, this, &FieldWidget::slotValueChanged);
        connect(line_widget, &VXlineWidget::MoveFocus, this, &FieldWidget::slotMoveFocus);
        connect(line_widget, &VXlineWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(line_widget, &VXlineWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
        connect(line_widget, &VXlineWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
        break;
    }
}

FieldWidget::~FieldWidget()
{
    // These pointers are shared by the whole entry program. Clearing them when they name this
    // widget keeps them from dangling after a page is torn down.
    if (EDC::curr_field_w == this)
        EDC::curr_field_w = nullptr;
    if (EDC::highlight_w == this)
        EDC::highlight_w = nullptr;
    // The choice holder is created without a parent, so it has to be deleted here. The other
    // editors are handed the canvas as their parent.
    delete choice_widget;
}

// The Window colour set here also serves as the record of the current background: initField
// compares against it and drawChoiceField gives it to new frames.
void FieldWidget::applyBackground(const QColor &bg)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, bg);
    pal.setBrush(QPalette::All, QPalette::Base, bg);
    setPalette(pal);
}

int FieldWidget::recordPosition() const
{
    return field ? int(field->getNumber(true)) : -1;
}

// ---- initial state ----

void FieldWidget::initField(bool repaintNow, bool resetMode, bool valueFollows, bool colourFollows)
{
    // Without a constant the field starts blank. A constant that is a missing code moves to
    // const_missing and leaves const_value empty; on a key or essential field it is dropped, so
    // both end up empty.
    QString value = isConstant() ? field->getConstantValue() : QString();
    const_value = value;
    const_missing.clear();
    ColorCode colour = EDC_COLOR_NORMAL;

    Study *study = field ? field->getStudy() : nullptr;
    if (study && !value.isEmpty() && study->missingMap.isMissingCode(value)) {
        // A key or essential field may not carry a missing code as its value.
        if (!isKeyField() && !field->isEssential()) {
            const_missing = value;
            colour = EDC_COLOR_PENDING;
        }
        const_value.clear();
    }

    bool ok = false;
    // An empty text converts to 0, which may also be a real code. The branches below therefore
    // test const_value for emptiness before they trust this number.
    const int stored = const_value.toInt(&ok, 10);
    switch (type) {
    case EDC_TYPE_VAS:
        if (vas_widget) {
            vas_widget->setValue(const_value);
            vas_widget->setFieldColor(colour, repaintNow);
        }
        break;
    case EDC_TYPE_CHOICE:
        if (choice_widget) {
            // The value -1 means nothing is to be ticked. Box i stands for coding i + 1, since
            // coding 0 means no box is ticked: with codings 0, 1, 2 and a constant of 2, box 1 is
            // ticked and choice_index becomes 1.
            const int code = const_value.isEmpty() ? -1 : stored;
            choice_index = 0;
            for (int i = 0; i < choice_widget->count(); ++i) {
                VXcheckWidget *box = choice_widget->at(i);
                if (box->isChecked())
                    box->setChecked(false);
                if (code >= 0 && field && field->getValue(i + 1) == code) {
                    box->setChecked(true);
                    choice_index = i;
                }
            }
            if (!colourFollows)
                for (VXcheckWidget *box : choice_widget->boxes)
                    box->setFieldColor(colour, repaintNow);
        }
        break;
    case EDC_TYPE_CHECK:
        if (check_widget) {
            // Coding 1 is the ticked state and coding 0 the unticked one, as in getCheckLabel. A
            // constant that differs from coding 1 leaves the box unticked.
            check_widget->setChecked(!const_value.isEmpty() && field && stored == field->getValue(1));
            if (!colourFollows)
                check_widget->setFieldColor(colour, repaintNow);
        }
        break;
    case EDC_TYPE_TEXT:
        // An empty value shows blank_text instead of an empty editor.
        if (text_widget) {
            text_widget->setPlainText(const_value.isEmpty() ? blank_text : const_value);
            text_widget->setFieldColor(colour, repaintNow);
        }
        break;
    case EDC_TYPE_COMBO:
        if (combo_widget) {
            // The entries are filled in by drawComboField, so before that there is nothing to
            // select. Unlike a choice box, entry i is coding i without an offset, and a constant
            // that matches no coding selects entry 0.
            if (combo_widget->count() > 0) {
                int index = 0;
                if (!const_value.isEmpty() && field) {
                    const int n = int(field->getCodings()->values.size());
                    for (int i = 0; i < n; ++i) {
                        if (field->getValue(i) == stored) {
                            index = i;
                            break;
                        }
                    }
                }
                combo_widget->setCurrentIndex(index);
            }
            if (!colourFollows)
                combo_widget->setFieldColor(colour, repaintNow);
        }
        break;
    default:
        if (line_widget) {
            if (const_value.isEmpty()) {
                if (valueFollows && !mask_restore) {
                    // The next value replaces the text whole (a mask that
                    // stays in place blanks nothing it keeps): emptying it
                    // first would lay the text out once more for nothing.
                    // Only the reset that the emptied text would have made,
                    // where there is one to make: the editor's text is read
                    // (its mask's blanks stripped) only then.
                    if (line_widget->mask_deleting && line_widget->text() != mask_blank_text)
                        line_widget->mask_deleting = false;
                } else {
                    line_widget->clear();
                }
            } else {
                line_widget->setText(const_value);
            }
            // When the mask is to be restored, the text was emptied or replaced above even if
            // valueFollows is set. The mask thus goes over an empty text or the constant, not over
            // leftovers from an earlier record.
            if (mask_restore && !input_mask.isEmpty()) {
                line_widget->setInputMask(input_mask);
                blank_text = mask_blank_text;
                line_widget->setAlignment(Qt::AlignCenter);
            }
            if (!colourFollows)
                line_widget->setFieldColor(colour, repaintNow);
        }
        break;
    }

    // The signal also reaches the frames of the further choice boxes, so it is sent only when the
    // background really differs.
    const QColor bg = fieldColor().backgroundColor();
    if (palette().color(QPalette::Window) != bg) {
        applyBackground(bg);
        emit ChangeBackgroundColor(bg, repaintNow);
    }

    // Showing the editors again does not reveal a blinded one: setEcHidden still requires access
    // for it.
    if (resetMode) {
        field_mode = EDC_FIELD_NORMAL;
        edit_mode = EDC_EDIT_NONE;
        setEcHidden(false);
    }

    // Filling the editors above can run slotValueChanged, so the flags and remembered values are
    // reset only now. Done earlier, the field's own initial value could count as an edit.
    value_edited = false;
    ec_changed = false;
    ec_auto_rsn_off = false;
    ec_illegal = false;
    ec_leave_illegal = false;
    ec_assigning = false;
    value_illegal = false;
    required_blank = false;
    problem_field = false;
    // Stored, last and current value start out equal, each with its missing code kept apart.
    // prev_value has no such partner, so it takes the missing code when there is one and the plain
    // value otherwise.
    db_value = last_value = mem_value = const_value;
    db_missing = last_missing = missing_value = const_missing;
    prev_value = missing_value.isEmpty() ? mem_value : missing_value;
    dde_code = DDE_UNPROCESSED;
}

// ---- editor access and labels ----

QWidget *FieldWidget::widget() const
{
    // For a choice this is the box at choice_index, not the whole group, so work meant for all
    // boxes has to loop over them. The result can be null, for example with an unknown type.
    switch (type) {
    case EDC_TYPE_VAS:
        return vas_widget;
    case EDC_TYPE_CHOICE:
        return choice_widget ? choice_widget->at(choice_index) : nullptr;
    case EDC_TYPE_CHECK:
        return check_widget;
    case EDC_TYPE_TEXT:
        return text_widget;
    case EDC_TYPE_COMBO:
        return combo_widget;
    default:
        return line_widget;
    }
}

namespace {
// Falls back to the code itself when a coding has no label: code 3 without a label gives the text
// 3. The cast keeps the low 16 bits, so -1 would read 65535. Without a definition the answer is 0.
QString codeLabel(const Field *field, int k)
{
    if (!field)
        return QString::number(0);
    const QString label = field->getLabel(k);
    return label.isEmpty() ? QString::number(quint16(field->getValue(k))) : label;
}
} // namespace

QString FieldWidget::getCheckLabel() const
{
    if (type != EDC_TYPE_CHECK || !check_widget)
        return QString();
    return codeLabel(field, check_widget->isChecked() ? 1 : 0);
}

QString FieldWidget::getChoiceLabel() const
{
    if (type != EDC_TYPE_CHOICE || !choice_widget)
        return QString();
    VXcheckWidget *box = choice_widget->at(choice_index);
    if (!box)
        return QString();
    // A ticked box 2 gives coding 3. With nothing ticked, slotChoiceToggled has put choice_index
    // back to 0, which gives coding 0, the label for no choice.
    return codeLabel(field, box->isChecked() ? choice_index + 1 : choice_index);
}

QString FieldWidget::getComboLabel() const
{
    if (type != EDC_TYPE_COMBO || !combo_widget || combo_widget->count() < 1)
        return QString();
    return combo_widget->currentText();
}

void FieldWidget::setToolTip(const QString &text)
{
    // All boxes get the text, because widget() would reach only the current one.
    if (choice_widget) {
        for (VXcheckWidget *box : choice_widget->boxes)
            box->setToolTip(text);
        return;
    }
    if (QWidget *w = widget())
        w->setToolTip(text);
}

// Only line and text editors take the menu; for other types the call does nothing.
void FieldWidget::setEditMenu(VXeditMenu *menu)
{
    if (isLineType(type) && line_widget)
        line_widget->setEditMenu(menu);
    else if (type == EDC_TYPE_TEXT && text_widget)
        text_widget->setEditMenu(menu);
}

// ---- modes ----

namespace {
// The editor(s) of a field, whatever their class: f is called with each.
template <class F> void forEachEditor(FieldWidget *w, F f)
{
    // The callback is compiled separately for each editor class. It may therefore use only members
    // that all of these classes offer under the same name, such as blinded or setFieldColor.
    if (w->vas_widget)
        f(w->vas_widget);
    if (w->text_widget)
        f(w->text_widget);
    if (w->line_widget)
        f(w->line_widget);
    if (w->check_widget)
        f(w->check_widget);
    if (w->combo_widget)
        f(w->combo_widget);
    if (w->choice_widget)
        for (VXcheckWidget *box : w->choice_widget->boxes)
            f(box);
}
} // namespace

// The mode is stored first because applyEditModes reads it. Any mode other than hidden shows the
// editors again, as far as blinding allows.
void FieldWidget::setFieldMode(EDC_FieldMode m)
{
    field_mode = m;
    applyEditModes();
    setEcHidden(m == EDC_FIELD_HIDDEN);
}

// A fixed visit number cannot be opened for editing, so whatever mode is asked for, such a field
// stays at EDC_EDIT_NONE.
void FieldWidget::setViewMode(EDC_FieldEditMode e)
{
    if (field && field->isFixVisitNumber())
        e = EDC_EDIT_NONE;
    edit_mode = e;
    applyEditModes();
}

// All four conditions must hold before typing is allowed, and even then setUserEditable can
// refuse, as it does for signature fields.
void FieldWidget::applyEditModes()
{
    setUserEditable(!isConstant() && !isMasked() && edit_mode == EDC_EDIT_USER && field_mode == EDC_FIELD_NORMAL);
}

void FieldWidget::setViewMode(bool view)
{
    setViewMode(view ? EDC_EDIT_NONE : EDC_EDIT_USER);
}

// With forUser false only the edit mode counts; with true, everything that stops the user from
// typing does. A hidden field in user edit mode thus answers false to the first question and true
// to the second. A constant is view-only either way.
bool FieldWidget::isViewMode(bool forUser) const
{
    if (isConstant())
        return true;
    if (!forUser)
        return edit_mode == EDC_EDIT_NONE;
    return isMasked() || edit_mode < EDC_EDIT_USER || field_mode != EDC_FIELD_NORMAL;
}

// Masking comes from the field's definition and is lifted by access_blinded of this widget, not by
// the flag of the same name in the editor.
bool FieldWidget::isMasked() const
{
    return field && field->getHidden() == Field::HIDDEN_MASKED && !access_blinded;
}

void FieldWidget::setBlinded(bool b)
{
    const bool hiddenMode = field_mode == EDC_FIELD_HIDDEN;
    forEachEditor(this, [&](auto *e) {
        e->blinded = b;
        // A blinded editor shows only with access, and a hidden field mode overrides both.
        e->setVisible((!e->blinded || e->access_blinded) && !hiddenMode);
    });
    // The frames of the further choice boxes are separate widgets and have to follow their boxes.
    // isVisibleTo gives the box's state relative to the canvas, so the answer is right even while
    // the canvas itself is not shown.
    if (choice_widget)
        for (VXcheckWidget *box : choice_widget->boxes)
            if (box->frame)
                box->frame->setVisible(box->isVisibleTo(parentWidget()));
}

void FieldWidget::setMaskedAccess(bool a)
{
    // Taken before access_blinded changes, because isMasked depends on it. For a field that is not
    // masked nothing differs and the editors are left alone.
    const bool wasMasked = isMasked();
    access_blinded = a;
    // A masked value the user may now see is edited as the field's modes
    // allow, and one no longer shown takes no keys.
    if (isMasked() != wasMasked)
        applyEditModes();
}

void FieldWidget::setAccessBlinded(bool a)
{
    setMaskedAccess(a);
    const bool hiddenMode = field_mode == EDC_FIELD_HIDDEN;
    forEachEditor(this, [&](auto *e) {
        e->access_blinded = a;
        // Without access a blinded editor is disabled as well as invisible; an editor that is not
        // blinded stays enabled whatever the access.
        e->setEnabled(a || !e->blinded);
        e->setVisible((!e->blinded || e->access_blinded) && !hiddenMode);
    });
    if (choice_widget)
        for (VXcheckWidget *box : choice_widget->boxes)
            if (box->frame)
                box->frame->setVisible(box->isVisibleTo(parentWidget()));
}

// The request is not remembered. setBlinded and setAccessBlinded work out visibility from
// field_mode, so a later call to either replaces what was set here.
void FieldWidget::setEcHidden(bool h)
{
    forEachEditor(this, [&](auto *e) { e->setVisible(!h && (!e->blinded || e->access_blinded)); });
    if (choice_widget)
        for (VXcheckWidget *box : choice_widget->boxes)
            if (box->frame)
                box->frame->setVisible(box->isVisibleTo(parentWidget()));
}

bool FieldWidget::isBlinded() const
{
    switch (type) {
    case EDC_TYPE_VAS:
        return vas_widget && vas_widget->blinded;
    case EDC_TYPE_CHOICE:
        // Blinding is set on all boxes together, so the first one answers for the group.
        return choice_widget && choice_widget->at(0) && choice_widget->at(0)->blinded;
    case EDC_TYPE_CHECK:
        return check_widget && check_widget->blinded;
    case EDC_TYPE_TEXT:
        return text_widget && text_widget->blinded;
    case EDC_TYPE_COMBO:
        return combo_widget && combo_widget->blinded;
    default:
        return line_widget && line_widget->blinded;
    }
}

bool FieldWidget::hasAccessBlinded() const
{
    // Answers true when there is nothing to withhold: no editor, or an editor that is not blinded.
    auto answer = [](auto *e) { return e ? (e->blinded ? e->access_blinded : true) : true; };
    switch (type) {
    case EDC_TYPE_VAS:
        return answer(vas_widget);
    case EDC_TYPE_CHOICE:
        return choice_widget ? answer(choice_widget->at(0)) : true;
    case EDC_TYPE_CHECK:
        return answer(check_widget);
    case EDC_TYPE_TEXT:
        return answer(text_widget);
    case EDC_TYPE_COMBO:
        return answer(combo_widget);
    default:
        return answer(line_widget);
    }
}

void FieldWidget::setUserEditable(bool e)
{
    // Electronic signature dates, times and names are not typed by the user, whatever the modes
    // say.
    if (field && field->getStudy() && (field->isESigDate() || field->isESigTime() || field->isESigName()))
        e = false;
    if (isConstant())
        e = false;
    // The two returns below leave the editors exactly as they were; they do not lock them. A call
    // with false skips this block and does lock a key field.
    if (e && isKeyField()) {
        // Keys change only on the fax page (there the patient id of a new
        // plate 501 is its control number and stays).
        EdcEC *handler = EDC::getEcHandler();
        if (!handler || !handler->isFaxWindow())
            return;
        Plate *plate = field ? field->getPlate() : nullptr;
        if (plate && plate->getNumber() == 501 && recordPosition() == 6 && plate->isNew501Plate())
            return;
    }
    if (vas_widget)
        vas_widget->user_editable = e;
    if (check_widget)
        check_widget->user_editable = e;
    if (combo_widget)
        combo_widget->user_editable = e;
    if (choice_widget)
        for (VXcheckWidget *box : choice_widget->boxes)
            box->user_editable = e;
    // Line and text editors use Qt's own read-only state, where the other editors carry a
    // user_editable flag.
    if (line_widget)
        line_widget->setReadOnly(!e);
    if (text_widget)
        text_widget->setReadOnly(!e);
}

bool FieldWidget::isUserEditable() const
{
    switch (type) {
    case EDC_TYPE_VAS:
        return vas_widget ? vas_widget->isUserEditable() : true;
    case EDC_TYPE_CHOICE:
        return choice_widget && choice_widget->at(0) ? choice_widget->at(0)->isUserEditable() : true;
    case EDC_TYPE_CHECK:
        return check_widget ? check_widget->isUserEditable() : true;
    case EDC_TYPE_TEXT:
        return text_widget ? text_widget->isUserEditable() : true;
    case EDC_TYPE_COMBO:
        return combo_widget ? combo_widget->isUserEditable() : true;
    default:
        return line_widget ? line_widget->isUserEditable() : true;
    }
}

void FieldWidget::setFieldEnabled(bool b)
{
    // The editors are siblings and not children, so disabling this widget does not disable them;
    // each has to be told.
    setEnabled(b);
    forEachEditor(this, [&](auto *e) { e->setEnabled(b); });
}

bool FieldWidget::isFieldEnabled() const
{
    if (type == EDC_TYPE_CHOICE) {
        VXcheckWidget *box = choice_widget ? choice_widget->at(choice_index) : nullptr;
        return box ? box->isEnabled() : true;
    }
    QWidget *w = widget();
    return w ? w->isEnabled() : true;
}

// ---- colour ----

ColorCode FieldWidget::getFieldColor() const
{
    switch (type) {
    case EDC_TYPE_VAS:
        return vas_widget ? vas_widget->color_code : EDC_COLOR_NORMAL;
    case EDC_TYPE_CHOICE:
        // setFieldColor colours all boxes alike, so the first one speaks for the group.
        return choice_widget && choice_widget->at(0) ? choice_widget->at(0)->color_code : EDC_COLOR_NORMAL;
    case EDC_TYPE_CHECK:
        return check_widget ? check_widget->color_code : EDC_COLOR_NORMAL;
    case EDC_TYPE_TEXT:
        return text_widget ? text_widget->color_code : EDC_COLOR_NORMAL;
    case EDC_TYPE_COMBO:
        return combo_widget ? combo_widget->color_code : EDC_COLOR_NORMAL;
    case EDC_TYPE_UNKNOWN:
        return EDC_COLOR_NORMAL;
    default:
        return line_widget ? line_widget->color_code : EDC_COLOR_NORMAL;
    }
}

void FieldWidget::setFieldColor(ColorCode code, bool force)
{
    if (!isKnownType(type))
        return;
    // The force flag is for redrawing in an unchanged state colour, which switchBackground needs.
    if (code == getFieldColor() && !force)
        return;
    forEachEditor(this, [&](auto *e) { e->setFieldColor(code, false); });
}

void FieldWidget::switchBackground()
{
    // The state colour code stays the same while the background beneath it changes, so the editors
    // are forced to take it again. The new palette is set before that.
    const QColor bg = fieldColor().backgroundColor();
    applyBackground(bg);
    setFieldColor(getFieldColor(), true);
    emit ChangeBackgroundColor(bg, false);
}

// ---- geometry ----

void FieldWidget::getFieldRect(const QRect &box, QRect &outer, QRect &editor)
{
    // Starts with the editor on the box and a frame two pixels around it; the cases below adjust
    // this. For a line field the call also changes the editor's alignment, so it is more than a
    // calculation.
    editor = box;
    outer = box.adjusted(-2, -2, 2, 2);
    const int l = box.left();
    const int t = box.top();
    const int w = box.width();
    const int h = box.height();

    switch (type) {
    case EDC_TYPE_VAS:
        outer = box.adjusted(-3, -3, 3, 3);
        break;
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK: {
        // The frame is a square at the box's top left corner, while the mark is centred in the
        // box. A check box in a 20 by 16 area gets side 16 and a 16 pixel mark shifted right by 2,
        // still inside the frame.
        int side = qMin(w, h);
        int s;
        if (type == EDC_TYPE_CHOICE) {
            s = side >= 19 ? 14 : 12;
        } else {
            // An odd side is rounded up, so 15 gives a 16 pixel mark; marks stop growing at 20.
            if (side % 2)
                ++side;
            s = qMin(side, 20);
        }
        outer = QRect(QPoint(l - 2, t - 2), QPoint(l + side + 1, t + side + 1));
        editor = QRect(l + (w - s) / 2, t + (h - s) / 2, s, s);
        // In a wide box the centred mark leaves the square. With 60 by 16 the mark starts 22
        // pixels in, past the frame's right edge, so the frame is laid around the mark instead.
        if (!outer.contains(editor))
            outer = editor.adjusted(-2, -2, 2, 2);
        break;
    }
    case EDC_TYPE_COMBO:
        // The width is at least 30 and the height is held between 22 and 26: a 20 by 18 box gives
        // a 30 by 22 editor.
        editor = QRect(box.topLeft(), QSize(qMax(w + 6, 30), qBound(22, h, 26)));
        outer = editor.adjusted(-3, -3, 3, 3);
        break;
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME: {
        if (!line_widget)
            break;
        QString format = field ? field->getFormat() : QString();
        const int displayLen = field ? int(field->getDisplayLen()) : 0;
        if (recordPosition() == 6)
            format.remove(QLatin1Char('-'));
        // A format whose only caret is its last character is padded with carets to the display
        // length, so the width covers the whole text. With length 5, a lone caret is measured as
        // five.
        if (type == EDC_TYPE_STRING && format.count(QLatin1Char('^')) == 1 && format.endsWith(QLatin1Char('^'))
            && format.size() != displayLen && format.size() < displayLen)
            format = format.leftJustified(displayLen, QLatin1Char('^'));

        const QFontMetrics fm(line_widget->font());
        const int m = fm.height() + 4;
        int top = t;
        int height;
        // A box too low for the font is outgrown evenly above and below: needing 20 in a box of 14
        // moves the top up by 3. In a higher box the top moves down and the bottom edge stays:
        // height 30 gives an offset of 5 and a height of 25.
        if (h < m) {
            height = m;
            top -= (m - h) / 2;
        } else {
            top += (h - m) / 2;
            height = h - (h - m) / 2;
        }

        const bool hadFormat = !format.isEmpty();
        // Without a format the width is that of as many zeros as the display length, and without
        // either it follows the box. Other than for key fields, the result is then cut to the box
        // width plus 4.
        const QString text = hadFormat ? format : QString(displayLen, QLatin1Char('0'));
        int width = text.isEmpty() ? w + 1 : fm.boundingRect(text).width() + 5;
        if (hadFormat) {
            line_widget->setAlignment(Qt::AlignCenter);
            width += 3;
        }
        // A key field may grow past its box.
        if (!isKeyField())
            width = qMin(width, w + 4);
        editor = QRect(l, top, width, height);
        outer = editor.adjusted(-2, -2, 2, 2);
        break;
    }
    default:
        break;
    }
}

void FieldWidget::drawLineField(const QRect &box)
{
    if (!line_widget)
        return;
    // Keeps the box as given, not the enlarged editor rectangle; getScrollRect returns it.
    field_rect = box;
    QRect outer, editor;
    getFieldRect(box, outer, editor);
    // Frame and editor share the canvas as parent, so both rectangles are in canvas coordinates.
    setGeometry(outer);
    line_widget->setGeometry(editor);
}

void FieldWidget::drawCheckField(const QRect &box)
{
    if (!check_widget)
        return;
    field_rect = box;
    QRect outer, editor;
    getFieldRect(box, outer, editor);
    setGeometry(outer);
    check_widget->setGeometry(editor);
    check_widget->createCheckMark();
}

void FieldWidget::drawVasField(const QRect &box)
{
    if (!vas_widget)
        return;
    field_rect = box;
    QRect outer, editor;
    getFieldRect(box, outer, editor);
    setGeometry(outer);
    vas_widget->setGeometry(editor);
}

void FieldWidget::drawComboField(const QRect &box)
{
    if (!combo_widget || !field)
        return;
    field_rect = box;
    QRect outer, editor;
    getFieldRect(box, outer, editor);
    setGeometry(outer);
    combo_widget->setGeometry(editor);
    // Clearing and refilling change the current index, which would otherwise arrive in
    // slotValueChanged as an edit. Entries are added in coding order, which initField relies on to
    // find a constant.
    const QSignalBlocker quiet(combo_widget);
    combo_widget->clear();
    const int n = int(field->getCodings()->values.size());
    for (int i = 0; i < n; ++i)
        combo_widget->addItem(field->getLabel(i));
}

void FieldWidget::drawTextField(const QRect &box)
{
    if (!text_widget)
        return;
    // A text field does without getFieldRect: frame and editor cover the same box. The expanded
    // rectangle starts two pixels taller, and field_rect follows that one.
    setGeometry(box);
    text_widget->setGeometry(box);
    text_widget->normal_rect = box;
    text_widget->expanded_rect = box.adjusted(0, 0, 0, 2);
    field_rect = text_widget->expanded_rect;
}

// Called once for each box, in order from index 0. initField finds boxes by their place in the
// list and slotChoiceToggled by their own index, so the two have to agree.
void FieldWidget::drawChoiceField(int index, const QRect &box)
{
    if (!choice_widget)
        return;
    // Grows with each box until it encloses the whole group.
    field_rect = field_rect.isNull() ? box : field_rect.united(box);
    QRect outer, editor;
    getFieldRect(box, outer, editor);

    QWidget *canvas = parentWidget();
    auto *check = new VXcheckWidget(canvas, objectName(), index, false);
    if (index == 0) {
        // This widget is the first box's frame.
        setGeometry(outer);
        connect(check, &VXcheckWidget::DrawFocus, this, &FieldWidget::slotDrawFocus);
        connect(check, &VXcheckWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
    } else {
        auto *frame = new VXframeWidget(canvas, objectName());
        // A new frame has missed earlier background changes, so it is given the current colour
        // now; the connection below brings the later ones.
        frame->slotChangeBackgroundColor(palette().color(QPalette::Window), true);
        frame->setGeometry(outer);
        frame->show();
        check->frame = frame;
        connect(check, &VXcheckWidget::DrawFocus, frame, &VXframeWidget::slotDrawFrame);
        connect(check, &VXcheckWidget::RemoveFocus, frame, &VXframeWidget::slotEraseFrame);
        connect(check, &VXcheckWidget::RemoveFocus, this, &FieldWidget::slotRemoveFocus);
        connect(this, &FieldWidget::ChangeBackgroundColor, frame,
            qOverload<const QColor &, bool>(&VXframeWidget::slotChangeBackgroundColor));
    }
    connect(check, &VXcheckWidget::ChoiceToggled, this, &FieldWidget::slotChoiceToggled);
    connect(check, &VXcheckWidget::MoveFocus, this, &FieldWidget::slotMoveFocus);
    connect(check, &VXcheckWidget::DeleteMissingValue, this, &FieldWidget::slotDeleteMissingValue);
    connect(check, &VXcheckWidget::SetLastMissingValue, this, &FieldWidget::slotSetLastMissingValue);
    check->in_choice = true;
    check->field_widget = this;
    choice_widget->append(check);
    check->setGeometry(editor);
    check->createCheckMark();
    // The frames lie under their boxes.
    if (check->frame)
        check->raise();
}

// Only a text field tells the two apart; for the rest the argument makes no difference.
QRect FieldWidget::getScrollRect(bool expanded) const
{
    if (type == EDC_TYPE_TEXT && text_widget)
        return expanded ? text_widget->expanded_rect : text_widget->normal_rect;
    return field_rect;
}

// The point is in screen coordinates. Scale fields and unknown types answer false for any point.
bool FieldWidget::containsPoint(const QPoint &global) const
{
    switch (type) {
    case EDC_TYPE_CHOICE:
        return choice_widget && choice_widget->containsPoint(global);
    case EDC_TYPE_TEXT:
        return text_widget && text_widget->containsPoint(global);
    case EDC_TYPE_VAS:
    case EDC_TYPE_UNKNOWN:
        return false;
    default: {
        QWidget *w = widget();
        if (!w)
            return false;
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global);
    }
    }
}

void FieldWidget::updateAutoExpandSize(int bottom)
{
    // The text editor keeps its expanded rectangle above the page bottom.
    if (type == EDC_TYPE_TEXT && text_widget)
        text_widget->updateAutoExpandSize(bottom);
}

// ---- focus ----

void FieldWidget::slotDrawFocus()
{
    repaint();
}

void FieldWidget::slotRemoveFocus()
{
    repaint();
}

void FieldWidget::slotMoveFocus(int step)
{
    // The signal goes out first, so that directly connected receivers have moved the focus by the
    // time this frame is painted.
    emit MoveFocus(step);
    repaint();
}

// Hides QWidget::clearFocus, which is not virtual, so a call through a QWidget pointer does not
// come here. For a choice it erases the frames of the further boxes and leaves the keyboard focus
// where it is.
void FieldWidget::clearFocus()
{
    if (type == EDC_TYPE_CHOICE) {
        if (choice_widget)
            for (VXcheckWidget *box : choice_widget->boxes)
                if (box->frame && box->in_choice)
                    box->frame->slotEraseFrame();
        return;
    }
    if (QWidget *w = widget())
        w->clearFocus();
}

// ---- toggled slots ----

void FieldWidget::slotChoiceToggled(int index, bool checked)
{
    // Unticking leaves no choice, and index 0 with an unticked box is what getChoiceLabel reads as
    // coding 0.
    choice_index = checked ? index : 0;
    if (checked && choice_widget) {
        // Keeps the boxes exclusive: ticking box 2 while box 0 is on unticks box 0. Boxes already
        // off are passed over.
        for (VXcheckWidget *box : choice_widget->boxes)
            if (box->index != index && box->isChecked())
                box->setChecked(false);
    }
    slotCheckToggled(checked);
}

void FieldWidget::slotCheckToggled(bool)
{
    // A toggled box is a change like any other.
    slotValueChanged();
}
