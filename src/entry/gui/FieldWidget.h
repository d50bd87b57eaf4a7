#pragma once

#include "entry/EntryTypes.h"

#include <QString>
#include <QWidget>

class Field;
class VXeditMenu;

// Until field entry brings the editors, the modes and value states of one
// field that the menus read.

// A field's access mode on a page, from the user's rights and its definition.
enum EDC_FieldMode {
    EDC_FIELD_VIEWONLY = 0,
    EDC_FIELD_NORMAL = 1,
    EDC_FIELD_HIDDEN = 2,
    EDC_FIELD_MASKED = 3,
    EDC_FIELD_IMMUTABLE = 4
};

// A field widget's edit mode, set for the whole page from the user's rights.
enum EDC_FieldEditMode {
    EDC_EDIT_NONE = 0, // view mode
    EDC_EDIT_EC = 1, // only edit checks may change the record
    EDC_EDIT_USER = 2
};

// A field's double-entry outcome.
enum DDE_Code {
    DDE_UNPROCESSED = 0,
    DDE_NO_CHANGE = 1,
    DDE_OLD_VALUE = 2,
    DDE_NEW_VALUE = 3,
    DDE_SKIPPED_BY_EC = 4,
    DDE_SKIPPED_BY_PATTERN = 5,
    DDE_EXCLUDED = 6
};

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
