#include "entry/gui/VXvasCell.h"

// Placeholder bodies until the editor is written.

VXvasCell::VXvasCell(QWidget *parent) : QWidget(parent)
{
}

VXvasCell::~VXvasCell()
{
}

void VXvasCell::setRange(int first, int second) 
{}

void VXvasCell::setFieldData(FieldData *fd) 
{}

void VXvasCell::setReadingValue(const QString &text) 
{}

void VXvasCell::setValue(const QString &text) 
{}

void VXvasCell::setPosition(int p) 
{}

void VXvasCell::moveIndicator(bool forward) 
{}

void VXvasCell::eraseIndicator() 
{}

bool VXvasCell::isUserEditable() const
{ return false; }

void VXvasCell::slotValueChanged() 
{}

bool VXvasCell::event(QEvent *e) 
{ return false; }

void VXvasCell::focusInEvent(QFocusEvent *e) 
{}

void VXvasCell::focusOutEvent(QFocusEvent *e) 
{}

void VXvasCell::paintEvent(QPaintEvent *e) 
{}

void VXvasCell::resizeEvent(QResizeEvent *e) 
{}

bool VXvasCell::isHidden() const
{ return false; }

void VXvasCell::showArrow() 
{}

void VXvasCell::placeAt(int value) 
{}
