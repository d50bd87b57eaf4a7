#pragma once

#include "entry/EntryTypes.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "entry/gui/VXfieldEditor.h"

class FieldWidget;

// The editor of a visual-analogue-scale field on a data-entry page: the user
// sets the value by placing an arrow on the scale with the pointer or the
// arrow keys. A tall box makes it a vertical scale running upwards. Its
// reading, the value as text, is the field's value.
class VXvasWidget : public VXfieldEditor<QWidget>
{
    Q_OBJECT
public:
    VXvasWidget(QWidget *parent, const QString &name, bool blinded);
    ~VXvasWidget() override;

    void setRange(int first, int second, int decimals);
    // Ignores an inverted rectangle; a rectangle at least twice as high as
    // wide makes the scale vertical for good.
    virtual void setGeometry(const QRect &g);
    void setPosition(int p);
    void setPositionV(int p);
    void moveIndicator(bool forward);
    void moveIndicatorV(bool forward);
    // A value measured on the page image (solid arrow).
    void setReadingValue(const QString &text);
    // The field's value (hollow arrow).
    void setValue(const QString &text);
    void eraseIndicator();
    void eraseIndicatorV();
    QString getValue() const { return reading; }

    bool isUserEditable() const;
    void setFieldColor(ColorCode code, bool repaintNow);

    QRect indicator_rect;
    QPixmap indicator;
    QString reading;
    int min_value = 0;
    int max_value = 100;
    int decimals = 0;
    int step = 1;
    bool user_editable = true;
    bool reversed = false;
    bool vertical = false;
    bool solid_indicator = false;
    // The colours the arrow was drawn in: drawn again only when they change.
    QColor indicator_outline;
    QColor indicator_fill;
    bool indicator_dark = false;

signals:
    void MoveFocus(int direction);
    void DrawFocus(const QColor &color);
    void RemoveFocus();
    void ValueChanged();
    void DeleteMissingValue();
    void SetLastMissingValue();

protected:
    void movePageFocus() override { emit MoveFocus(0); }
    void removePageFocus() override { emit RemoveFocus(); }
    bool event(QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int scaleLength() const;
    bool isArrowHidden() const;
    void showArrow();
    // Answers whether the arrow was drawn anew.
    bool rebuildIndicator(bool solid);
    bool isConcealed() const;
    bool carriesMissing() const;
    bool keyPress(QKeyEvent *e);
    bool mousePress(QMouseEvent *e);
    bool mouseMove(QMouseEvent *e);
    void placeFromPointer(const QPoint &pos);
    // The width of the reading's ink in the scale's font, kept for the
    // reading last measured: a scale repaints its reading far more often
    // than the reading changes.
    int readingWidth() const;
    mutable QString measuredReading;
    mutable QFont measuredFont;
    mutable int measuredDpi = 0;
    mutable int measuredWidth = 0;
};
