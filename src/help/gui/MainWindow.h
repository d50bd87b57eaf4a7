#pragma once

#include "help/gui/MainWindowUi.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <optional>

class HelpDialog;
class HelpWindow;
class QDockWidget;
class TabbedBrowser;
struct FontSettings;

// The help browser's top-level window: the tabbed browser in the middle,
// the navigation pane in a side dock, menus, two tool bars and a status
// bar. It turns links into pages (showLink, showLinks), marks search hits,
// prints and saves pages and copies its state into the help configuration
// when it closes. Closing it only hides it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(bool adjustFont = false);
    ~MainWindow() override;

    TabbedBrowser *browsers() const { return tabs; }
    HelpDialog *helpDialog() const { return helpDock; }
    void setupPopupMenu(QMenu *menu);
    void removePendingBrowser(HelpWindow *win);
    void updateApplicationFontSettings(FontSettings &settings);
    bool insertActionSeparator();
    void setupGoActions();

    // "file:" put in front of a name that is no URL with a scheme.
    static QString urlifyFileName(const QString &fileName);
    static QList<MainWindow *> windowList() { return windows; }
    // The cache folder of the help windows: the home folder's ".vivudovoz".
    static QString cacheFolder();
    // The bookmarks file of the current profile in the cache folder.
    static QString bookmarkFile();

    Ui_MainWindow ui;

public slots:
    MainWindow *newWindow();
    void setup();
    void showLink(const QString &link);
    void showLinks(const QStringList &links);
    void saveSettings();
    void updateBookmarkMenu();
    void backwardAvailable(bool);
    void forwardAvailable(bool);
    void browserTabChanged();

signals:
    void HelpAboutApplication();

protected:
    void timerEvent(QTimerEvent *e) override;
    void closeEvent(QCloseEvent *) override;
    void showEvent(QShowEvent *e) override;

private slots:
    void on_actionFilePrint_triggered();
    void on_actionGoHome_triggered();
    void on_actionAboutApplication_triggered();
    void on_actionAboutVivudovoz_triggered() { }
    void on_actionNewWindow_triggered();
    void on_actionClose_triggered();
    void on_actionHelpWhatsThis_triggered();
    void on_actionHelpVivudovoz_triggered();
    void on_actionSaveAs_triggered();
    void on_actionSyncToc_triggered();
    void about() { }
    void setupBookmarkMenu();
    void showBookmark(QAction *action);
    void showLinkFromClient(const QString &link);
    void showQtHelp();
    void showSearchLink(const QString &link, const QStringList &terms);
    void showGoActionLink();
    void updateProfileSettings();
    void copyAvailable(bool);
    void updateTabActions(int index);
    void showFontSettingsDialog() { }

private:
    static QList<MainWindow *> windows;

    QList<QAction *> goActions;
    bool setupDone = false;
    TabbedBrowser *tabs = nullptr;
    QMap<QAction *, QString> bookmarks;
    HelpDialog *helpDock = nullptr;
    QDockWidget *sideBar = nullptr;
    QMap<QAction *, QString> *goActionDocFiles = nullptr;
    QList<QPair<HelpWindow *, QString>> pendingBrowsers;
    QString saveDirectory;
    // Where the window stood when it was closed (its own position, frame
    // included, as pos() and move() speak of it), until it shows again.
    std::optional<QPoint> closedAt;
};
