#pragma once

#include "entry/EntryTypes.h"

#include "entry/gui/VXfieldEditor.h"
#include <QRect>

#include <QTextEdit>

class FieldWidget;
class VXeditMenu;

// The editor of multi-line text fields: the value may be longer than the box
// printed on the page, so the editor wraps its text and grows downward while
// it is being entered. It keeps the maximum length with a beep, applies the
// field's case mapping and a template of fixed characters.
class VXtextWidget : public VXfieldEditor<VXmenuEdit<QTextEdit>>
{
    Q_OBJECT
public:
    VXtextWidget(QWidget *parent, const QString &name, bool blinded);
    ~VXtextWidget() override;

    void setMaxLength(int n);
    void updateAutoExpandSize(int bottom);
    virtual void resize(bool expanded);
    QSize sizeHint() const override;
    void advanceToNextField();

    bool isUserEditable() const;
    bool containsPoint(const QPoint &global) const;
    void setFieldColor(ColorCode code, bool now);

    int max_length = 0;
    QString accepted_text;
    QRect normal_rect;
    QRect expanded_rect;
    bool scroll_clipped = false;
    // Fixed characters forced into the text; "^" marks a free position.
    QString text_template;
    Qt::FocusReason focus_out_reason = Qt::OtherFocusReason;

signals:
    void MoveFocus(int direction);
    void RemoveFocus();
    void DeleteMissingValue();
    void SetLastMissingValue();

public slots:
    void slotUpdateViewport();

protected slots:
    void slotTextChanged();
    void slotSetTextColor();
    void slotCheckLength();

protected:
    void movePageFocus() override { emit MoveFocus(0); }
    void removePageFocus() override { emit RemoveFocus(); }
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool keyPress(QKeyEvent *e);
    int templateCaret() const;
    QString fixedStart() const;
    void forceTemplate(QString &text) const;
    void setSize(const QSize &size);
};
