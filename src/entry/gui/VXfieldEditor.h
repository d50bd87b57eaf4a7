#pragma once

#include "entry/EntryTypes.h"
#include "entry/gui/EditorRules.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QWidget>

class FieldWidget;

// What every editor of a data-entry page has whatever its platform widget:
// the field it belongs to, its blinding, its state colour, and the answers
// it gives about them. Base is the platform widget (line edit, text edit,
// check box, combo box, plain widget).
template <class Base> class VXfieldEditor : public Base
{
public:
    VXfieldEditor(QWidget *parent, bool isBlinded)
        : Base(parent)
        , blinded(isBlinded)
    { }

    bool isEcHidden() const { return EditorRules::isHiddenMode(field_widget); }
    bool isEcMasked() const { return EditorRules::isMasked(field_widget); }
    void setAccessBlinded(bool on)
    {
        access_blinded = on;
        this->setEnabled(on || !blinded);
    }
    void beep() const { EditorRules::refusalBeep(field_widget); }
    bool containsPoint(const QPoint &global) const
    {
        return QRect(this->mapToGlobal(QPoint(0, 0)), this->size()).contains(global);
    }

    bool blinded;
    bool access_blinded = true;
    ColorCode color_code = EDC_COLOR_NORMAL;
    FieldWidget *field_widget = nullptr;

protected:
    // The state colour of the value on the page background: the value's text
    // and its selection marks in the colour of the code.
    void setStatePalette(ColorCode code)
    {
        using EditorRules::setAll;
        color_code = code;
        const QColor bg = EditorRules::background();
        const QColor cc = EditorRules::codeColor(code);
        QPalette pal = this->palette();
        setAll(pal, QPalette::Window, bg);
        setAll(pal, QPalette::Base, bg);
        setAll(pal, QPalette::Text, cc);
        setAll(pal, QPalette::Highlight, cc);
        setAll(pal, QPalette::HighlightedText, bg);
        this->setPalette(pal);
    }
    void refresh(bool now)
    {
        if (now)
            this->repaint();
        else
            this->update();
    }
};

// A line or multi-line editor of a value, on a page or in a list cell, that
// offers the edit menu on the context-menu request.
template <class Base> class VXmenuEdit : public Base
{
public:
    using Base::Base;

    void setEditMenu(VXeditMenu *menu)
    {
        edit_menu = menu;
        if (menu)
            menu->attachWidget(this);
    }
    void slotCustomContextMenuRequested()
    {
        if (edit_menu && edit_menu->menu())
            edit_menu->menu()->exec(QCursor::pos());
    }
    bool containsPoint(const QPoint &global) const
    {
        return QRect(this->mapToGlobal(QPoint(0, 0)), this->size()).contains(global);
    }

    VXeditMenu *edit_menu = nullptr;
};
