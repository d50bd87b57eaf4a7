#pragma once

#include "entry/EntryTypes.h"
#include "entry/gui/EditorRules.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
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
    // and its selection marks in the colour of the code. Answers whether the
    // palette changed (an editor whose palette stays looks as it did).
    bool setStatePalette(ColorCode code)
    {
        using EditorRules::setAll;
        color_code = code;
        const QColor bg = EditorRules::background();
        const QColor cc = EditorRules::codeColor(code);
        QPalette pal = this->palette();
        // An editor that already shows these colours keeps its palette: a
        // page opened again sets each editor's colour once more, and setting
        // a palette costs far more than looking at it.
        const auto holds = [&pal](QPalette::ColorRole role, const QColor &color) {
            for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                if (!pal.isBrushSet(g, role) || pal.brush(g, role) != QBrush(color))
                    return false;
            return true;
        };
        if (this->testAttribute(Qt::WA_SetPalette) && holds(QPalette::Window, bg) && holds(QPalette::Base, bg)
            && holds(QPalette::Text, cc) && holds(QPalette::Highlight, cc) && holds(QPalette::HighlightedText, bg))
            return false;
        setAll(pal, QPalette::Window, bg);
        setAll(pal, QPalette::Base, bg);
        setAll(pal, QPalette::Text, cc);
        setAll(pal, QPalette::Highlight, cc);
        setAll(pal, QPalette::HighlightedText, bg);
        this->setPalette(pal);
        return true;
    }
    // A repaint asked for now comes at once; else the editor is painted with
    // the next pass, and only when its look changed.
    void refresh(bool now, bool changed = true)
    {
        if (!now && !changed)
            return;
        if (now)
            this->repaint();
        else
            this->update();
    }

    // The page's focus follows the editor's: entered by key outside a
    // dialog, the page moves its focus here; left for anything but a popup,
    // the page takes its focus mark off. Each editor tells its page through
    // its own signals.
    virtual void movePageFocus() = 0;
    virtual void removePageFocus() = 0;
    void focusInEvent(QFocusEvent *e) override
    {
        Base::focusInEvent(e);
        if (EditorRules::takesPageFocus(e))
            movePageFocus();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        Base::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason)
            removePageFocus();
    }
};

// A line or multi-line editor of a value, on a page or in a list cell. A
// "|" would split the record line, so none enters by any path: typed keys
// are refused by the editors themselves, and here the paste keys, the
// selection paste of the middle button, drops and input-method commits.
// It also offers the edit menu on the context-menu request.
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

protected:
    // The edit menu comes up on the context-menu request.
    void offerEditMenu()
    {
        this->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(this, &Base::customContextMenuRequested, this, &VXmenuEdit::slotCustomContextMenuRequested);
    }

protected:
    // The bar key, or a key that types a "|": beeps, and the key is to be
    // consumed.
    static bool refusesBar(const QKeyEvent *e)
    {
        if (e->key() != Qt::Key_Bar && !holdsPipe(e->text()))
            return false;
        systemBeep();
        return true;
    }
    static bool holdsPipe(const QString &text) { return text.contains(QLatin1Char('|')); }
    // A drop is read as the application's "|" filter reads it: its plain
    // text, HTML and links.
    static bool holdsPipe(const QMimeData *mime) { return holdsPipe(droppedText(mime)); }

    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->matches(QKeySequence::Paste) && holdsPipe(QApplication::clipboard()->text())) {
            systemBeep();
            return;
        }
        if (refusesBar(e))
            return;
        Base::keyPressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()
            && holdsPipe(QApplication::clipboard()->text(QClipboard::Selection))) {
            systemBeep();
            return;
        }
        Base::mouseReleaseEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        if (holdsPipe(e->commitString())) {
            systemBeep();
            QInputMethodEvent cleared(e->preeditString(), e->attributes());
            Base::inputMethodEvent(&cleared);
            return;
        }
        Base::inputMethodEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (holdsPipe(e->mimeData())) {
            e->ignore();
            return;
        }
        Base::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (holdsPipe(e->mimeData())) {
            e->ignore();
            return;
        }
        Base::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent *e) override
    {
        if (holdsPipe(e->mimeData())) {
            systemBeep();
            e->ignore();
            return;
        }
        Base::dropEvent(e);
    }
};
