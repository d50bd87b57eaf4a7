#include "entry/gui/VXlineCell.h"

#include "entry/FieldData.h"
#include "entry/gui/CellColors.h"
#include "util/Beep.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

VXlineCell::VXlineCell(QWidget *parent)
    : VXmenuEdit<QLineEdit>(parent)
{
    setFrame(false);
    setMinimumSize(16, 24);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setContentsMargins(3, 0, 3, 0);
    connect(this, &QLineEdit::customContextMenuRequested, this, &VXlineCell::slotCustomContextMenuRequested);
    connect(this, &QLineEdit::textChanged, this, &VXlineCell::slotValueChanged);
}

VXlineCell::~VXlineCell() = default;

void VXlineCell::setFieldData(FieldData *fd)
{
    field_data = fd;
    color_code = ColorCode(CellColors::applyStateColour(this, fd));
    // Room for a missing-value code or the value, twice over.
    const int m = CellColors::maxValueLength(fd);
    if (m > 0)
        setMaxLength(2 * m);
}

QString VXlineCell::getValue() const
{
    return text();
}

void VXlineCell::setValue(const QString &value)
{
    const bool wasBlocked = blockSignals(true);
    setText(value);
    blockSignals(wasBlocked);
}

bool VXlineCell::isUserEditable() const
{
    return CellColors::mayEdit(field_data) && !isReadOnly();
}

void VXlineCell::slotValueChanged()
{
    if (!field_data)
        return;
    field_data->mem_value = text();
    emit field_data->FieldDataChanged();
}

bool VXlineCell::event(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QLineEdit::event(e);
    auto *k = static_cast<QKeyEvent *>(e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QLineEdit::event(e);
    default:
        break;
    }
    if (refusesBar(k))
        return true;
    if (!isUserEditable())
        return true;
    return QLineEdit::event(e);
}

void VXlineCell::focusInEvent(QFocusEvent *e)
{
    deselect();
    QLineEdit::focusInEvent(e);
}

void VXlineCell::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    QPainter p(this);
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3)));
}
