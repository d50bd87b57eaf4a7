#include "entry/gui/VXtextWidget.h"

// Placeholder bodies until the editor is written.

VXtextWidget::VXtextWidget(QWidget *parent, const QString &name, bool blinded) : QTextEdit(parent), blinded(blinded)
{
}

VXtextWidget::~VXtextWidget()
{
}

void VXtextWidget::setMaxLength(int n) 
{}

void VXtextWidget::updateAutoExpandSize(int bottom) 
{}

void VXtextWidget::resize(bool expanded) 
{}

QSize VXtextWidget::sizeHint() const
{ return QSize(); }

void VXtextWidget::advanceToNextField() 
{}

bool VXtextWidget::isEcHidden() const
{ return false; }

bool VXtextWidget::isEcMasked() const
{ return false; }

void VXtextWidget::setAccessBlinded(bool on) 
{}

void VXtextWidget::beep() const
{}

bool VXtextWidget::isUserEditable() const
{ return false; }

bool VXtextWidget::containsPoint(const QPoint &global) const
{ return false; }

void VXtextWidget::setEditMenu(VXeditMenu *menu) 
{}

void VXtextWidget::setFieldColor(ColorCode code, bool now) 
{}

void VXtextWidget::slotCustomContextMenuRequested() 
{}

void VXtextWidget::slotUpdateViewport() 
{}

void VXtextWidget::slotTextChanged() 
{}

void VXtextWidget::slotSetTextColor() 
{}

void VXtextWidget::slotCheckLength() 
{}

bool VXtextWidget::event(QEvent *e) 
{ return false; }

void VXtextWidget::mousePressEvent(QMouseEvent *e) 
{}

void VXtextWidget::wheelEvent(QWheelEvent *e) 
{}

void VXtextWidget::focusInEvent(QFocusEvent *e) 
{}

void VXtextWidget::focusOutEvent(QFocusEvent *e) 
{}

void VXtextWidget::paintEvent(QPaintEvent *e) 
{}

bool VXtextWidget::keyPress(QKeyEvent *e) 
{ return false; }

void VXtextWidget::leaveByKey(int direction) 
{}

int VXtextWidget::templateCaret() const
{ return 0; }

QString VXtextWidget::fixedStart() const
{ return QString(); }

void VXtextWidget::forceTemplate(QString &text) const
{}

void VXtextWidget::setSize(const QSize &size) 
{}
