#pragma once

#include <QList>
#include <QPoint>
#include <QScrollArea>

class DataWidget;
class FieldWidget;

// The page image view: the plate canvas in a scroll area. On a scale field
// the user may measure the patient's mark on the page image itself: a click
// on the scale's start, one on the mark and one on its end give the value.
// Until the record view is built it holds that and the canvas.
class ImgView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ImgView(QWidget *parent = nullptr);

    DataWidget *dataWidget() const { return canvas; }

    // Whether a field value, key or query of the open page differs from what
    // the server holds. Until the record view is built the data page sets it.
    bool isValueChanged() const { return valueChanged; }
    void setValueChanged(bool on) { valueChanged = on; }

    // The scale value that three marks on the page give for the field: its
    // minimum to maximum between start and end (mirrored for a range given
    // larger end first, and again for a vertical scale), in the field's
    // decimals; empty when the marks give no length.
    static QString vasReading(FieldWidget *w, const QPoint &start, const QPoint &mark, const QPoint &end);

    // A click on the page image at a canvas position; true when it was taken
    // as a scale mark.
    bool markScale(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayMeasure(FieldWidget *w) const;

    DataWidget *canvas;
    FieldWidget *measured = nullptr;
    QList<QPoint> marks;
    bool valueChanged = false;
};
