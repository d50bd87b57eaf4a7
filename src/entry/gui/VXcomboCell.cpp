#include "entry/gui/VXcomboCell.h"

// Placeholder bodies until the editor is written.

VXcomboCell::VXcomboCell(QWidget *parent) : QComboBox(parent)
{
}

VXcomboCell::~VXcomboCell()
{
}

QString VXcomboCell::getValue() const
{ return QString(); }

void VXcomboCell::setValue(const QString &text) 
{}

bool VXcomboCell::isUserEditable() const
{ return false; }

void VXcomboCell::setUserEditable(bool on) 
{}

void VXcomboCell::slotRevertValue(int index) 
{}

void VXcomboCell::slotValueChanged() 
{}

bool VXcomboCell::event(QEvent *e) 
{ return false; }

void VXcomboCell::paintEvent(QPaintEvent *e) 
{}
