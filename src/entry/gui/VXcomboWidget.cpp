#include "entry/gui/VXcomboWidget.h"

// Placeholder bodies until the editor is written.

VXcomboWidget::VXcomboWidget(QWidget *parent, const QString &name, bool blinded) : QComboBox(parent), blinded(blinded)
{
}

VXcomboWidget::~VXcomboWidget()
{
}

void VXcomboWidget::setGeometry(const QRect &r) 
{}

bool VXcomboWidget::isEcHidden() const
{ return false; }

bool VXcomboWidget::isEcMasked() const
{ return false; }

void VXcomboWidget::setAccessBlinded(bool on) 
{}

void VXcomboWidget::beep() const
{}

bool VXcomboWidget::isUserEditable() const
{ return false; }

bool VXcomboWidget::containsPoint(const QPoint &global) const
{ return false; }

void VXcomboWidget::setFieldColor(ColorCode code, bool now) 
{}

void VXcomboWidget::advanceToNextField() 
{}

bool VXcomboWidget::event(QEvent *e) 
{ return false; }

bool VXcomboWidget::eventFilter(QObject *watched, QEvent *e) 
{ return false; }

void VXcomboWidget::focusInEvent(QFocusEvent *e) 
{}

void VXcomboWidget::focusOutEvent(QFocusEvent *e) 
{}

void VXcomboWidget::paintEvent(QPaintEvent *e) 
{}

void VXcomboWidget::leaveByKey(int direction) 
{}
