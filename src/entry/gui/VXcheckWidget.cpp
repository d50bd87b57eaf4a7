#include "entry/gui/VXcheckWidget.h"

// Placeholder bodies until the editor is written.

VXcheckWidget::VXcheckWidget(QWidget *parent, const QString &name, int index, bool blinded) : QCheckBox(parent), blinded(blinded), index(index)
{
}

VXcheckWidget::~VXcheckWidget()
{
}

void VXcheckWidget::createCheckMark() 
{}

void VXcheckWidget::toggleChoice(int i) 
{}

void VXcheckWidget::drawFrame() 
{}

void VXcheckWidget::eraseFrame() 
{}

void VXcheckWidget::setFrameHidden(bool hidden) 
{}

bool VXcheckWidget::isEcHidden() const
{ return false; }

bool VXcheckWidget::isEcMasked() const
{ return false; }

void VXcheckWidget::setAccessBlinded(bool on) 
{}

void VXcheckWidget::beep() const
{}

bool VXcheckWidget::isUserEditable() const
{ return false; }

bool VXcheckWidget::containsPoint(const QPoint &global) const
{ return false; }

void VXcheckWidget::setFieldColor(ColorCode code, bool now) 
{}

void VXcheckWidget::advanceToNextField() 
{}

bool VXcheckWidget::event(QEvent *e) 
{ return false; }

bool VXcheckWidget::eventFilter(QObject *watched, QEvent *e) 
{ return false; }

void VXcheckWidget::focusInEvent(QFocusEvent *e) 
{}

void VXcheckWidget::focusOutEvent(QFocusEvent *e) 
{}

void VXcheckWidget::paintEvent(QPaintEvent *e) 
{}

bool VXcheckWidget::keyPress(QKeyEvent *e) 
{ return false; }

bool VXcheckWidget::mousePress(QMouseEvent *e) 
{ return false; }

void VXcheckWidget::leaveByKey(int direction) 
{}

void VXcheckWidget::advance() 
{}

bool VXcheckWidget::carriesMissing() const
{ return false; }

QList<VXcheckWidget *> VXcheckWidget::fieldBoxes() const
{ return {}; }
