#include "entry/gui/VXvasWidget.h"

// Placeholder bodies until the editor is written.

VXvasWidget::VXvasWidget(QWidget *parent, const QString &name, bool blinded) : QWidget(parent), blinded(blinded)
{
}

VXvasWidget::~VXvasWidget()
{
}

void VXvasWidget::setRange(int first, int second, int decimals) 
{}

void VXvasWidget::setGeometry(const QRect &g) 
{}

void VXvasWidget::setPosition(int p) 
{}

void VXvasWidget::setPositionV(int p) 
{}

void VXvasWidget::moveIndicator(bool forward) 
{}

void VXvasWidget::moveIndicatorV(bool forward) 
{}

void VXvasWidget::setReadingValue(const QString &text) 
{}

void VXvasWidget::setValue(const QString &text) 
{}

void VXvasWidget::eraseIndicator() 
{}

void VXvasWidget::eraseIndicatorV() 
{}

bool VXvasWidget::isEcHidden() const
{ return false; }

bool VXvasWidget::isEcMasked() const
{ return false; }

void VXvasWidget::setAccessBlinded(bool on) 
{}

void VXvasWidget::beep() const
{}

bool VXvasWidget::isUserEditable() const
{ return false; }

void VXvasWidget::setFieldColor(ColorCode code, bool repaintNow) 
{}

bool VXvasWidget::event(QEvent *e) 
{ return false; }

void VXvasWidget::focusInEvent(QFocusEvent *e) 
{}

void VXvasWidget::focusOutEvent(QFocusEvent *e) 
{}

void VXvasWidget::paintEvent(QPaintEvent *e) 
{}

int VXvasWidget::scaleLength() const
{ return 0; }

bool VXvasWidget::isHidden() const
{ return false; }

void VXvasWidget::showArrow() 
{}

void VXvasWidget::rebuildIndicator(bool solid) 
{}

bool VXvasWidget::isConcealed() const
{ return false; }

bool VXvasWidget::carriesMissing() const
{ return false; }

void VXvasWidget::leaveByKey(int direction) 
{}

bool VXvasWidget::keyPress(QKeyEvent *e) 
{ return false; }

bool VXvasWidget::mousePress(QMouseEvent *e) 
{ return false; }

bool VXvasWidget::mouseMove(QMouseEvent *e) 
{ return false; }

void VXvasWidget::placeFromPointer(const QPoint &pos) 
{}
