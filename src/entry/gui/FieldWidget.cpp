#include "entry/gui/FieldWidget.h"

#include "model/Field.h"

FieldWidget::FieldWidget(EDC_FieldType t, QWidget *parent, const QString &name)
    : QWidget(parent)
    , type(t)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

FieldWidget::~FieldWidget() = default;

QWidget *FieldWidget::widget() const
{
    return nullptr;
}

void FieldWidget::setEditMenu(VXeditMenu *) { }

void FieldWidget::setFieldMode(EDC_FieldMode m)
{
    field_mode = m;
}

void FieldWidget::setViewMode(EDC_FieldEditMode e)
{
    edit_mode = e;
}

void FieldWidget::setViewMode(bool view)
{
    setViewMode(view ? EDC_EDIT_NONE : EDC_EDIT_USER);
}

bool FieldWidget::isViewMode(bool forUser) const
{
    if (isConstant())
        return true;
    if (!forUser)
        return edit_mode == EDC_EDIT_NONE;
    return isMasked() || edit_mode < EDC_EDIT_USER || field_mode != EDC_FIELD_NORMAL;
}

bool FieldWidget::isMasked() const
{
    return field && field->getHidden() == Field::HIDDEN_MASKED && !access_blinded;
}

bool FieldWidget::isMissingValue() const
{
    return !const_missing.isEmpty() || !missing_value.isEmpty();
}

void FieldWidget::setMissingValue(QString code)
{
    missing_value = code;
}

void FieldWidget::setValueChanged(bool changed)
{
    value_changed = changed;
    if (changed || isConstant() || edit_mode == EDC_EDIT_NONE)
        emit ValueChanged(this);
}

bool FieldWidget::isConstant() const
{
    return field && field->getStudy() && field->isConstant() && !field->getConstantValue().isEmpty() && !isKeyField();
}

bool FieldWidget::isKeyField() const
{
    const int p = recordPosition();
    return p >= 4 && p <= 6;
}

bool FieldWidget::isDdeProcessed() const
{
    return dde_code != DDE_UNPROCESSED || isKeyField();
}

int FieldWidget::recordPosition() const
{
    return field ? int(field->getNumber(true)) : -1;
}
