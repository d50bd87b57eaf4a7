#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QWidget;

// The application-wide "|" filter: key presses, input-method commits, the
// paste shortcuts, the standard context menu's Paste, the middle-button
// paste of the selection and drops are refused (with a beep) when they would
// bring a "|" into a widget whose "VX_allow_pipe" property is not true.
class PipeFilter : public QObject
{
    Q_OBJECT

public:
    explicit PipeFilter(QObject *parent = nullptr);

    // Off, the filter lets everything pass.
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active && (!m_gate || m_gate()); }
    // While set, the filter works only when the gate answers true: the main
    // window lets it work once the user is signed in, so that a login name
    // or password typed into the login window may hold a "|".
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }

    // The widget's standard context menu with its Paste action checked
    // against the "|" rule; null for a widget that is not a text editor.
    // The caller owns the menu.
    static QMenu *guardedContextMenu(QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_active = true;
    std::function<bool()> m_gate;
};

// Makes systemBeep() sound the application's beep.
void installApplicationBeep();

// Plain edit actions on a line or text editor; nothing for other widgets.
void editClear(QWidget *w);
void editPaste(QWidget *w);
void editCopy(QWidget *w);
void editCut(QWidget *w);
