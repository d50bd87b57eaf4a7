#include "entry/gui/VXtextCell.h"

// Placeholder bodies until the editor is written.

VXtextCell::VXtextCell(QWidget *parent) : QTextEdit(parent)
{
}

VXtextCell::~VXtextCell()
{
}

void VXtextCell::setFieldData(FieldData *fd) 
{}

QString VXtextCell::getValue() const
{ return QString(); }

void VXtextCell::setValue(const QString &text) 
{}

bool VXtextCell::isUserEditable() const
{ return false; }

void VXtextCell::setEditMenu(VXeditMenu *menu) 
{}

bool VXtextCell::containsPoint(const QPoint &global) const
{ return false; }

void VXtextCell::slotCustomContextMenuRequested() 
{}

void VXtextCell::slotValueChanged() 
{}

void VXtextCell::slotCheckLength() 
{}

bool VXtextCell::event(QEvent *e) 
{ return false; }

bool VXtextCell::eventFilter(QObject *watched, QEvent *e) 
{ return false; }
