#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXfieldEditor.h"

#include <QLineEdit>

class FieldWidget;
class VXeditMenu;

// The single-line editor of number, date, time and short string fields on a
// data-entry page. It filters keys, keeps the cursor inside the value,
// applies the field's case mapping and input mask, beeps at refused input,
// leaves the field by itself when the value is full and draws itself in the
// field's state colour. Its field widget puts the text in and reads it back.
class VXlineWidget : public VXfieldEditor<VXmenuEdit<QLineEdit>>
{
    Q_OBJECT
public:
    VXlineWidget(QWidget *parent, const QString &name, bool blinded);
    ~VXlineWidget() override;

    bool isUserEditable() const;
    void setFieldColor(ColorCode code, bool now);
    void advanceToNextField();

    bool has_mask = false;
    // A deletion key was pressed in a masked editor that held text; the next
    // text change reads and clears it.
    bool mask_deleting = false;
    // The mask's blank position character: "n" for numeric masks, else "^".
    QChar mask_blank = QLatin1Char('^');

signals:
    void MoveFocus(int direction);
    void RemoveFocus();
    void DeleteMissingValue();
    void SetLastMissingValue();

public slots:
    void slotCheckMapping(const QString &text);

protected:
    void movePageFocus() override { emit MoveFocus(0); }
    void removePageFocus() override { emit RemoveFocus(); }
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool keyPress(QKeyEvent *e);
    bool mousePress(QMouseEvent *e, bool enter);
};
