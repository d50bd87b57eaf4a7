#pragma once

#include <QWidget>

class ViewMenuSet;
class Study;

// What every view page offers the main window: its menu set, the View-row
// rights that live in it, the current-view mark and the session signals.
class ViewPage : public QWidget
{
    Q_OBJECT
public:
    ViewPage(ViewMenuSet *menu, QWidget *parent);

    ViewMenuSet *menuSet() const { return m_menu; }
    void setViewVisible(int view, bool visible);
    bool isViewVisible(int view) const;
    void setCurrentView(int view);

    // False keeps the study open: the page holds changes it will not drop.
    virtual bool saveOnExit() { return true; }
    // Drops the page's pending changes.
    virtual void discardOnExit() { }
    virtual void setStudy(Study *study) { m_study = study; }
    Study *study() const { return m_study; }

signals:
    void GotoEdcTab(int view);
    void CloseStudy();
    void LogoutTool();
    void RunLongJob(bool on);

public slots:
    void slotGotoEdcTab(int view) { emit GotoEdcTab(view); }

private:
    ViewMenuSet *m_menu;
    Study *m_study = nullptr;
};
