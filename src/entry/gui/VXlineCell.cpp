/*
 * Edits a cell's value as one line of text and stores it through CellColors::storeValue whenever
 * the text changes. Key presses are checked in event() before QLineEdit handles them, and the
 * cell's double outline is painted over QLineEdit's own picture.
 */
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
    : VXcellEdit<QLineEdit>(parent)
{
    setFrame(false);
    setMinimumSize(16, 24);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QLineEdit::textChanged, this, &VXlineCell::slotValueChanged);
}

VXlineCell::~VXlineCell() = default;

void VXlineCell::setFieldData(FieldData *fd)
{
    takeFieldData(fd);
    // Room for a missing-value code or the value, twice over.
    const int m = CellColors::maxValueLength(fd);
    // A longest value of 8 allows 16 characters; a length of 0 or less leaves the limit as it is.
    if (m > 0)
        setMaxLength(2 * m);
}

QString VXlineCell::getValue() const
{
    return text();
}

void VXlineCell::setValue(const QString &value)
{
    putQuietly([this, &value] { setText(value); });
}

void VXlineCell::slotValueChanged()
{
    CellColors::storeValue(field_data, text());
}

bool VXlineCell::event(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QLineEdit::event(e);
    auto *k = static_cast<QKeyEvent *>(e);
    switch (k->key()) {
    // These keys go straight to QLineEdit without asking refusesKey.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QLineEdit::event(e);
    default:
        break;
    }
    if (refusesKey(k))
        return true;
    return QLineEdit::event(e);
}

void VXlineCell::focusInEvent(QFocusEvent *e)
{
    // Cleared first, so that QLineEdit applies its own focus-in selection to a line with nothing
    // selected.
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
