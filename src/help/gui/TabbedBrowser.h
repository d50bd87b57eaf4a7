#pragma once

#include "ui_TabbedBrowser.h"

#include <QList>
#include <QWidget>

class HelpWindow;
class MainWindow;
class QTimer;

// The help window's tabs: one page view per tab, the tab and window titles,
// navigation, copy and zoom of the current page, and the find bar below the
// tabs (opened by Find or by typing in a page).
class TabbedBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TabbedBrowser(MainWindow *parent);
    ~TabbedBrowser() override;

    MainWindow *mainWindow() const;
    HelpWindow *currentBrowser() const;
    QList<HelpWindow *> browsers() const;
    QStringList sources() const;
    HelpWindow *newBackgroundTab();
    void setTitle(HelpWindow *win, const QString &title);
    HelpWindow *createHelpWindow();

    // The find bar's parts, for the window's menus and for tests.
    QFrame *findBar() const { return ui.frameFind; }
    QLineEdit *findField() const { return ui.editFind; }
    QLabel *wrappedLabel() const { return ui.labelWrapped; }
    QTabWidget *tabWidget() const { return ui.tab; }
    // An entry of the tab bar's menu at a point of the tab bar: 0 "New Tab",
    // 1 "Close Tab", 2 "Close Other Tabs".
    void applyTabMenu(int entry, const QPoint &pos);

signals:
    void tabCountChanged(int count);
    void browserUrlChanged(const QString &link);

protected:
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

public slots:
    void init();
    void forward();
    void backward();
    void setSource(const QString &ref);
    void reload();
    void home();
    void nextTab();
    void previousTab();
    void newTab(const QString &link);
    void newTab() { newTab(QString()); }
    void closeTab();
    void zoomIn();
    void zoomOut();
    void updateTitle(const QString &title);
    void initHelpWindow(HelpWindow *) { }
    void setup();
    void copy();
    void find();
    void findNext();
    void findPrevious();
    void sourceChanged();
    void transferFocus();

private slots:
    void find(const QString &text, bool forward = false, bool backward = false);
    void openTabMenu(const QPoint &pos);

private:
    void closeTabAt(int index);

    Ui::TabbedBrowser ui;
    QWidget *lastCurrentTab = nullptr;
    QTimer *autoHideTimer = nullptr;
    QToolButton *closeTabButton = nullptr;
};
