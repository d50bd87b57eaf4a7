#pragma once

#include "entry/EntryTypes.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class Field;
class VXvasWidget;
class VXtextWidget;
class VXlineWidget;
class VXcheckWidget;
class VXchoiceWidget;
class VXcomboWidget;
class VXeditMenu;

// One field of a case report form page as the user sees it on the plate
// canvas: the editor chosen by the field's editor kind, placed over the
// field's boxes, with the field's modes, its remembered values and its
// state colour. The editor is a sibling on the canvas, not a child: this
// thin, focus-less widget sits a few pixels around it, paints the focus
// rectangle and relays the editor's signals.
class FieldWidget : public QWidget
{
    Q_OBJECT
public:
    FieldWidget(EDC_FieldType type, QWidget *parent, const QString &name);
    ~FieldWidget() override;

    // ---- construction and initial state ----
    // valueFollows: the caller puts a value into the line editor right
    // after, replacing its whole text, so the editor is not emptied first.
    // colourFollows: the caller gives the field its state colour right after
    // (a page's load colours every field it fills), so a line, check, choice
    // or combo editor does not take the plain colour first; a scale or text
    // editor, whose colour also redraws its value, always takes it.
    void initField(bool repaintNow, bool resetMode, bool valueFollows = false, bool colourFollows = false);

    // ---- editor access and labels ----
    QWidget *widget() const;
    QString getCheckLabel() const;
    QString getChoiceLabel() const;
    QString getComboLabel() const;
    void setToolTip(const QString &text);
    void setEditMenu(VXeditMenu *menu);

    // ---- modes ----
    void setFieldMode(EDC_FieldMode mode);
    EDC_FieldMode getFieldMode() const { return field_mode; }
    void setViewMode(EDC_FieldEditMode mode);
    void setViewMode(bool view);
    bool isViewMode(bool forUser) const;
    EDC_FieldEditMode getEditMode() const { return edit_mode; }
    bool isMasked() const;
    void setBlinded(bool b);
    bool isBlinded() const;
    void setAccessBlinded(bool a);
    // The field's own right to blinded values, its editors left as they
    // are: a masked field shows and takes its value only with it.
    void setMaskedAccess(bool a);
    bool hasAccessBlinded() const;
    void setEcHidden(bool h);
    void setUserEditable(bool e);
    bool isUserEditable() const;
    void setFieldEnabled(bool b);
    bool isFieldEnabled() const;

    // ---- colour ----
    ColorCode getFieldColor() const;
    void setFieldColor(ColorCode code, bool force);
    void switchBackground();

    // ---- geometry ----
    void drawLineField(const QRect &box);
    void drawTextField(const QRect &box);
    void drawVasField(const QRect &box);
    void drawCheckField(const QRect &box);
    void drawComboField(const QRect &box);
    void drawChoiceField(int index, const QRect &box);
    void getFieldRect(const QRect &box, QRect &outer, QRect &editor);
    QRect getScrollRect(bool expanded) const;
    bool containsPoint(const QPoint &global) const;
    // Input mask of line and text editors (defined with the masks).
    void installMask();
    void updateAutoExpandSize(int bottom);

    // ---- focus ----
    void clearFocus();

    // ---- the value in the editor ----
    // Shows a value text; returns why the editor differs from it (empty
    // when shown unchanged or only normalised).
    QString setFieldValue(QString value);
    // The text of the line editor, put in as QLineEdit::setText puts it.
    void setLineText(const QString &text);
    // Set while the caller of setFieldValue moves the line editor's cursor
    // to the start right after.
    bool cursor_home_after_value = false;
    // A legality answer the page's load has just had for a value of this
    // field, taken by the colour worked out right after it; cleared then.
    QString legal_checked;
    bool legal_answer = false;
    bool legal_known = false;
    QString getFieldValue() const;
    QString fieldValueToSave() const;

    // ---- value states ----
    void initDbValue(const QString &value, const QString &missing);
    void initMemValue(const QString &value);
    void initLastValue(const QString &value, const QString &missing);
    void updateDbValue();
    void updateLastValue();
    void updateMemValue();
    void updatePrevValue();

    QString decodeValue(const QString &value) const;
    QString decodeOldValue(bool &missing) const;
    QString decodeLastValue(bool &missing) const;
    QString decodePrevValue(bool &missing) const;
    QString decodeNewValue(bool &missing) const;
    QString getMissingValue() const;
    bool isMissingValue() const;

    void revertToOldValue();
    void revertToLastValue();

    void setValueChanged(bool changed);
    bool isValueChanged() const { return value_changed; }
    void setEcChangeValue(const QString &value, bool changed, bool autoReasonOff);
    void setEcLeaveIllegal(bool on);
    void setDdeCode(DDE_Code code) { dde_code = code; }
    DDE_Code getDdeCode() const { return dde_code; }
    void setMissingValue(QString code);

    bool isNeedReason() const;
    bool isNullValue() const;
    bool isConstant() const;
    bool isNumberType() const;
    bool isKeyField() const;
    bool isDdeProcessed() const;
    bool isESigField() const;
    bool isFixVisitNumber() const;
    int getFixVisitNumber() const;

    // The field's record position, -1 without a definition.
    int recordPosition() const;
    EDC_FieldType getType() const { return type; }
    Field *getField() const { return field; }

    // ---- members ----
    Field *field = nullptr;
    EDC_FieldType type;
    EDC_FieldMode field_mode = EDC_FIELD_NORMAL;
    VXvasWidget *vas_widget = nullptr;
    VXtextWidget *text_widget = nullptr;
    VXlineWidget *line_widget = nullptr;
    VXcheckWidget *check_widget = nullptr;
    VXchoiceWidget *choice_widget = nullptr; // owned
    VXcomboWidget *combo_widget = nullptr;
    QRect field_rect;
    int choice_index = 0;
    EDC_FieldEditMode edit_mode = EDC_EDIT_NONE;
    QString blank_text;

    QString db_value;
    QString db_missing;
    QString last_value;
    QString last_missing;
    QString prev_value;
    QString mem_value;
    QString missing_value;
    QString const_value;
    QString const_missing;
    QString ec_value;
    bool ec_changed = false;
    bool ec_auto_rsn_off = false;
    bool ec_reason_added = false;
    // Set by the reason dialog after a revert; the edit-check value updates read and clear it.
    bool value_reverted = false;
    bool ec_illegal = false;
    bool ec_leave_illegal = false;
    bool ec_assigning = false;
    bool value_edited = true;
    bool value_changed = false;
    bool value_illegal = false;
    bool required_blank = false;
    bool problem_field = false;
    bool db_blank = true;
    bool db_illegal = true;
    bool entry_mode = true;
    DDE_Code dde_code = DDE_UNPROCESSED;

    bool access_blinded = false;
    QString input_mask;
    QString mask_blank_text;
    bool mask_restore = false;

signals:
    void ValueChanged(FieldWidget *w);
    void MoveFocus(int direction);
    void ChangeBackgroundColor(const QColor &color, bool repaintNow = true);
    void DeleteMissingValue();
    void SetLastMissingValue(const QString &code);
    void ResolveQueryByReason(FieldWidget *w);

public slots:
    // Public so the editors and the page may call them directly.
    void slotCheckToggled(bool checked);
    void slotChoiceToggled(int index, bool checked);
    void slotValueChanged();
    void slotDeleteMissingValue();
    void slotSetLastMissingValue();
    void slotDrawFocus();
    void slotRemoveFocus();
    void slotMoveFocus(int step);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void applyBackground(const QColor &bg);
    // Whether the user may type into the field, from its edit and field
    // modes and whether its value is masked from the user.
    void applyEditModes();
    QString decodeCoded(const QString &value, bool &coded) const;
    void revertTo(const QString &value, const QString &missing);
    // A change by the user, or a revert of an editable field: the value is
    // edited and changed, and an edit check's illegal mark goes unless a
    // check is storing the value itself.
    void markEdited();
    QString setTimeStringValue(QString value);
    QString setDateValue(const QString &value);
    QString setVasValue(const QString &value);
    QString setCheckValue(const QString &value);
    QString setChoiceValue(const QString &value);
    QString setComboValue(const QString &value);
    QString setTextValue(const QString &value);
    QString rawEditorText() const;
};
