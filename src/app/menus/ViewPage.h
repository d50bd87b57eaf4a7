#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class EmailForm;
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
    // The list views also select the item of the Data view's field.
    virtual void setCurrentView(int view);

    // False keeps the study open: the page holds changes it will not drop.
    virtual bool saveOnExit() { return true; }
    // Drops the page's pending changes.
    virtual void discardOnExit() { }
    void setStudy(Study *study) { m_study = study; }
    Study *study() const { return m_study; }
    void setEmailWin(EmailForm *form) { m_email = form; }
    EmailForm *emailWin() const { return m_email; }

    // What the main window asked of the page, in order, while the page has
    // nothing of its own to do with it.
    QStringList calls;

signals:
    void GotoEdcTab(int view);
    void CloseStudy();
    void LogoutTool();
    void RunLongJob(bool on);

public slots:
    // The View rows come here; a page that must let go of its work first
    // (the Data page) does that before asking.
    virtual void slotGotoEdcTab(int view) { emit GotoEdcTab(view); }

protected:
    void note(const QString &call)
    {
        // Only the latest requests matter; a long session keeps no history.
        if (calls.size() >= 200)
            calls.removeFirst();
        calls.append(call);
    }

private:
    ViewMenuSet *m_menu;
    Study *m_study = nullptr;
    EmailForm *m_email = nullptr;
};
