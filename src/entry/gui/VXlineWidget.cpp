#include "entry/gui/VXlineWidget.h"

// Placeholder bodies until the editor is written.

VXlineWidget::VXlineWidget(QWidget *parent, const QString &name, bool blinded) : QLineEdit(parent), blinded(blinded)
{
}

VXlineWidget::~VXlineWidget()
{
}

bool VXlineWidget::isEcHidden() const
{ return false; }

bool VXlineWidget::isEcMasked() const
{ return false; }

void VXlineWidget::setAccessBlinded(bool on) 
{}

void VXlineWidget::beep() const
{}

bool VXlineWidget::isUserEditable() const
{ return false; }

bool VXlineWidget::containsPoint(const QPoint &global) const
{ return false; }

void VXlineWidget::setEditMenu(VXeditMenu *menu) 
{}

void VXlineWidget::setFieldColor(ColorCode code, bool now) 
{}

void VXlineWidget::advanceToNextField() 
{}

void VXlineWidget::slotCustomContextMenuRequested() 
{}

void VXlineWidget::slotCheckMapping(const QString &text) 
{}

bool VXlineWidget::event(QEvent *e) 
{ return false; }

void VXlineWidget::focusInEvent(QFocusEvent *e) 
{}

void VXlineWidget::focusOutEvent(QFocusEvent *e) 
{}

void VXlineWidget::paintEvent(QPaintEvent *e) 
{}

bool VXlineWidget::keyPress(QKeyEvent *e) 
{ return false; }

bool VXlineWidget::mousePress(QMouseEvent *e, bool enter) 
{ return false; }

void VXlineWidget::leaveByKey(int direction) 
{}
