#include "entry/gui/VXlineCell.h"

// Placeholder bodies until the editor is written.

VXlineCell::VXlineCell(QWidget *parent) : QLineEdit(parent)
{
}

VXlineCell::~VXlineCell()
{
}

void VXlineCell::setFieldData(FieldData *fd) 
{}

QString VXlineCell::getValue() const
{ return QString(); }

void VXlineCell::setValue(const QString &text) 
{}

bool VXlineCell::isUserEditable() const
{ return false; }

void VXlineCell::setEditMenu(VXeditMenu *menu) 
{}

bool VXlineCell::containsPoint(const QPoint &global) const
{ return false; }

void VXlineCell::slotCustomContextMenuRequested() 
{}

void VXlineCell::slotValueChanged() 
{}

bool VXlineCell::event(QEvent *e) 
{ return false; }

void VXlineCell::focusInEvent(QFocusEvent *e) 
{}

void VXlineCell::paintEvent(QPaintEvent *e) 
{}
