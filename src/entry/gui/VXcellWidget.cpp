#include "entry/gui/VXcellWidget.h"

// Placeholder bodies until the editor is written.

QWidget *VXcellWidget::createEditor(QWidget *parent, int col, FieldData *fd) 
{ return nullptr; }

bool VXcellWidget::setValue(int col, const QString &value) 
{ return false; }

QString VXcellWidget::getValue(int col) const
{ return QString(); }

bool VXcellWidget::isViewMode() const
{ return false; }

void VXcellWidget::setUserEditable(bool on) 
{}

void VXcellWidget::reset() 
{}
