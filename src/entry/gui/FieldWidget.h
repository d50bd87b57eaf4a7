#pragma once

#include "entry/EntryTypes.h"

#include <QString>
#include <QWidget>

class Field;
class VXeditMenu;

// Until field entry brings the editors, the modes and value states of one
// field that the menus read.

class FieldWidget : public QWidget
{
    Q_OBJECT
public:
    FieldWidget(EDC_FieldType type, QWidget *parent, const QString &name);
    ~FieldWidget() override;

    // The editor; none until the editors exist.
    QWidget *widget() const;
    void setEditMenu(VXeditMenu *menu);

    void setFieldMode(EDC_FieldMode mode);
    EDC_FieldMode getFieldMode() const { return field_mode; }
    void setViewMode(EDC_FieldEditMode mode);
    void setViewMode(bool view);
    bool isViewMode(bool forUser) const;
    bool isMasked() const;
    void setAccessBlinded(bool a) { access_blinded = a; }
    bool hasAccessBlinded() const { return access_blinded; }

    QString getMissingValue() const { return missing_value; }
    bool isMissingValue() const;
    void setMissingValue(QString code);
    void setValueChanged(bool changed);
    bool isValueChanged() const { return value_changed; }
    void setDdeCode(DDE_Code code) { dde_code = code; }
    DDE_Code getDdeCode() const { return dde_code; }

    bool isConstant() const;
    bool isKeyField() const;
    bool isDdeProcessed() const;
    // The field's record position, -1 without a definition.
    int recordPosition() const;
    EDC_FieldType getType() const { return type; }
    Field *getField() const { return field; }

    Field *field = nullptr;
    EDC_FieldType type;
    EDC_FieldMode field_mode = EDC_FIELD_NORMAL;
    EDC_FieldEditMode edit_mode = EDC_EDIT_NONE;
    QString missing_value;
    QString const_missing;
    bool value_changed = false;
    DDE_Code dde_code = DDE_UNPROCESSED;
    bool access_blinded = false;

signals:
    void ValueChanged(FieldWidget *w);
};
