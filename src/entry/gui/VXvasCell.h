/*
 * Keeps a reading as text together with the rectangle of the arrow that shows it. Setters and
 * input handlers change the two together, and ValueChanged carries the reading on to the attached
 * column.
 */
#pragma once

#include "entry/EntryTypes.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

class FieldData;

// The visual-analogue-scale editor of a list cell: always horizontal, whole
// numbers, and every change of its reading goes into its column's value.
class VXvasCell : public QWidget
{
    Q_OBJECT
public:
    explicit VXvasCell(QWidget *parent);
    ~VXvasCell() override;

    void setRange(int first, int second);
    void setFieldData(FieldData *fd);
    QString getValue() const { return reading; }
    void setReadingValue(const QString &text);
    void setValue(const QString &text);
    void setPosition(int p);
    void moveIndicator(bool forward);
    void eraseIndicator();
    bool isUserEditable() const;

    // In widget coordinates; a top at or below the widget's height means the arrow is hidden.
    QRect indicator_rect;
    QPixmap indicator;
    // Empty means no value, which is different from "0".
    QString reading;
    int min_value = 0;
    int max_value = 100;
    int step = 1;
    bool user_editable = true;
    ColorCode color_code = EDC_COLOR_NORMAL;
    // Borrowed: the destructor does not free it.
    FieldData *field_data = nullptr;

signals:
    void ValueChanged();

public slots:
    void slotValueChanged();

protected:
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool isArrowHidden() const;
    void showArrow();
    // The argument is the arrow's left edge in pixels, not a number on the scale.
    void placeAt(int value);
};
