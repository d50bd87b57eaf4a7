#include "dataview/ImgView.h"

#include "dataview/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "model/Field.h"

#include <QMouseEvent>

ImgView::ImgView(QWidget *parent)
    : QScrollArea(parent)
    , canvas(new DataWidget(nullptr))
{
    setWidget(canvas);
    canvas->installEventFilter(this);
}

QString ImgView::vasReading(FieldWidget *w, const QPoint &start, const QPoint &mark, const QPoint &end)
{
    if (!w || !w->field || !w->vas_widget)
        return QString();
    const bool vertical = w->vas_widget->vertical;
    const int length = vertical ? end.y() - start.y() : end.x() - start.x();
    // Two marks on one spot give no scale to measure on.
    if (length == 0)
        return QString();
    double fraction = double(vertical ? mark.y() - start.y() : mark.x() - start.x()) / length;
    fraction = qBound(0.0, fraction, 1.0);
    if (w->field->getLeftValue() > w->field->getRightValue())
        fraction = 1.0 - fraction;
    // A vertical scale runs upwards.
    if (vertical)
        fraction = 1.0 - fraction;
    const int lo = w->field->getMinValue();
    const int hi = w->field->getMaxValue();
    const double value = lo + fraction * (hi - lo);
    return QString::number(value, 'f', int(w->field->getPrecisionValue()));
}

bool ImgView::mayMeasure(FieldWidget *w) const
{
    return w && w->type == EDC_TYPE_VAS && w->vas_widget && w->isFieldEnabled() && w->isUserEditable()
        && !w->isBlinded() && !w->isViewMode(true);
}

bool ImgView::markScale(const QPoint &pos)
{
    FieldWidget *w = EDC::currentField();
    if (!mayMeasure(w) || EDC::currentPlate() != canvas) {
        marks.clear();
        measured = nullptr;
        return false;
    }
    if (w != measured) {
        marks.clear();
        measured = w;
    }
    marks.append(pos);
    if (marks.size() < 3)
        return true;
    const QString value = vasReading(w, marks.at(0), marks.at(1), marks.at(2));
    marks.clear();
    if (!value.isEmpty())
        w->vas_widget->setReadingValue(value);
    return true;
}

bool ImgView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == canvas && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && markScale(mouse->position().toPoint()))
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
