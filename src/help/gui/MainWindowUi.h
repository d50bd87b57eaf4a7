#pragma once

// The help window's form: its actions, the two tool bars, the menu bar and
// its menus, built in code. The slots named on_<action>_triggered of the
// window are bound to their actions by name once the form is built.

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

class Ui_MainWindow
{
public:
    QAction *actionFilePrint;
    QAction *actionFileExit;
    QAction *actionEditCopy;
    QAction *actionEditFind;
    QAction *actionEditFindNext;
    QAction *actionEditFindPrev;
    QAction *actionGoHome;
    QAction *actionGoPrevious;
    QAction *actionGoNext;
    QAction *actionAboutVivudovoz;
    QAction *actionAboutApplication;
    QAction *actionZoomIn;
    QAction *actionZoomOut;
    QAction *actionNewWindow;
    QAction *actionClose;
    QAction *actionAddBookmark;
    QAction *actionHelpWhatsThis;
    QAction *actionOpenPage;
    QAction *actionNextPage;
    QAction *actionPrevPage;
    QAction *actionClosePage;
    QAction *actionHelpVivudovoz;
    QAction *actionSaveAs;
    QAction *actionSyncToc;
    QAction *actionEditFont_Settings;
    QWidget *centralWidget;
    QToolBar *Toolbar;
    QToolBar *goActionToolbar;
    QMenuBar *menubar;
    QMenu *fileMenu;
    QMenu *editMenu;
    QMenu *viewMenu;
    QMenu *goMenu;
    QMenu *bookmarkMenu;
    QMenu *helpMenu;

    void setupUi(QMainWindow *w)
    {
        w->setObjectName(QStringLiteral("MainWindow"));
        w->resize(949, 670);

        auto action
            = [w](const char *name, const QString &label, const char *key, const QString &whatsThis, const char *icon) {
                  auto *a = new QAction(w);
                  a->setObjectName(QLatin1String(name));
                  a->setText(label);
                  if (key)
                      a->setShortcut(QKeySequence(QLatin1String(key)));
                  if (!whatsThis.isEmpty())
                      a->setWhatsThis(whatsThis);
                  if (icon)
                      a->setIcon(QIcon(QLatin1String(":/images/win/") + QLatin1String(icon)));
                  // The window's actions keep to their menus on every platform.
                  a->setMenuRole(QAction::NoRole);
                  return a;
              };
        actionFilePrint = action(
            "actionFilePrint", tr("&Print..."), "Ctrl+P", tr("Print the currently displayed page."), "print.png");
        actionFileExit = action("actionFileExit", tr("E&xit"), "Ctrl+Q", tr("Close Help Window."), nullptr);
        actionEditCopy = action(
            "actionEditCopy", tr("&Copy"), "Ctrl+C", tr("Copy the selected text to the clipboard."), "editcopy.png");
        actionEditFind
            = action("actionEditFind", tr("&Find in Text..."), "Ctrl+F", tr("Open the Find dialog."), "find.png");
        actionEditFindNext = action("actionEditFindNext", tr("Find &Next"), "F3", QString(), nullptr);
        actionEditFindPrev = action("actionEditFindPrev", tr("Find &Previous"), "Shift+F3", QString(), nullptr);
        actionGoHome = action("actionGoHome", tr("&Home"), "Ctrl+Home", tr("Go to the home page."), "home.png");
        actionGoPrevious
            = action("actionGoPrevious", tr("&Previous"), "Alt+Left", tr("Go to the previous page."), "previous.png");
        actionGoNext = action("actionGoNext", tr("&Next"), "Alt+Right", tr("Go to the next page."), "next.png");
        actionAboutVivudovoz = action("actionAboutVivudovoz", tr("About Vu Vivudovoz"), nullptr,
            tr("Display further information about Vu Vivudovoz."), nullptr);
        actionAboutApplication = action("actionAboutApplication", tr("About Qt"), nullptr, QString(), nullptr);
        actionZoomIn = action("actionZoomIn", tr("Zoom &in"), "Ctrl++",
            tr("Zoom in on the document, i.e. increase the font size."), "zoomin.png");
        actionZoomOut = action("actionZoomOut", tr("Zoom &out"), "Ctrl+-",
            tr("Zoom out on the document, i.e. decrease the font size."), "zoomout.png");
        actionNewWindow = action("actionNewWindow", tr("New Window"), "Ctrl+N", tr("Open a new window."), nullptr);
        actionClose = action("actionClose", tr("&Close"), "Ctrl+W", tr("Close the current window."), nullptr);
        actionAddBookmark = action("actionAddBookmark", tr("&Add Bookmark"), nullptr,
            tr("Add the currently displayed page as a new bookmark."), nullptr);
        actionHelpWhatsThis = action("actionHelpWhatsThis", tr("What's This?"), "Shift+F1",
            tr("\"What's This?\" context sensitive help."), "whatsthis.png");
        actionHelpWhatsThis->setStatusTip(tr("\"What's This?\" context sensitive help."));
        actionOpenPage = action("actionOpenPage", tr("Add Tab"), "Ctrl+Alt+N", QString(), nullptr);
        actionNextPage = action("actionNextPage", tr("Next Tab"), "Ctrl+Alt+Right", QString(), nullptr);
        actionPrevPage = action("actionPrevPage", tr("Previous Tab"), "Ctrl+Alt+Left", QString(), nullptr);
        actionClosePage = action("actionClosePage", tr("Close Tab"), "Ctrl+Alt+Q", QString(), nullptr);
        actionHelpVivudovoz = action("actionHelpVivudovoz", tr("Vu Vivudovoz Manual"), "F1", QString(), nullptr);
        actionSaveAs = action("actionSaveAs", tr("Save Page As..."), "Ctrl+Alt+S", QString(), nullptr);
        actionSyncToc = action("actionSyncToc", tr("Sync with Table of Contents"), nullptr,
            tr("Select the page in contents tab."), "synctoc.png");
        actionEditFont_Settings
            = action("actionEditFont_Settings", tr("Font Settings..."), nullptr, QString(), nullptr);

        centralWidget = new QWidget(w);
        centralWidget->setObjectName(QStringLiteral("__qt_central_widget"));
        w->setCentralWidget(centralWidget);

        Toolbar = new QToolBar(w);
        Toolbar->setObjectName(QStringLiteral("Toolbar"));
        Toolbar->setWindowTitle(tr("Toolbar"));
        Toolbar->setOrientation(Qt::Horizontal);
        w->addToolBar(Qt::TopToolBarArea, Toolbar);
        goActionToolbar = new QToolBar(w);
        goActionToolbar->setObjectName(QStringLiteral("goActionToolbar"));
        goActionToolbar->setWindowTitle(tr("Go"));
        goActionToolbar->setOrientation(Qt::Horizontal);
        w->addToolBar(Qt::TopToolBarArea, goActionToolbar);

        menubar = new QMenuBar(w);
        menubar->setObjectName(QStringLiteral("menubar"));
        auto menu = [this, w](const char *name, const QString &title) {
            auto *m = new QMenu(menubar);
            m->setObjectName(QLatin1String(name));
            m->setTitle(title);
            return m;
        };
        fileMenu = menu("fileMenu", tr("&File"));
        editMenu = menu("editMenu", tr("&Edit"));
        viewMenu = menu("viewMenu", tr("&View"));
        goMenu = menu("goMenu", tr("&Go"));
        bookmarkMenu = menu("bookmarkMenu", tr("Boo&kmarks"));
        helpMenu = menu("helpMenu", tr(" &Help "));
        w->setMenuBar(menubar);
        w->setStatusBar(new QStatusBar(w));

        Toolbar->addAction(actionGoPrevious);
        Toolbar->addAction(actionGoNext);
        Toolbar->addAction(actionGoHome);
        Toolbar->addAction(actionSyncToc);
        Toolbar->addSeparator();
        Toolbar->addAction(actionEditCopy);
        Toolbar->addAction(actionEditFind);
        Toolbar->addAction(actionFilePrint);
        Toolbar->addSeparator();
        Toolbar->addAction(actionZoomIn);
        Toolbar->addAction(actionZoomOut);
        Toolbar->addSeparator();
        Toolbar->addAction(actionHelpWhatsThis);

        menubar->addAction(fileMenu->menuAction());
        menubar->addAction(editMenu->menuAction());
        menubar->addAction(viewMenu->menuAction());
        menubar->addAction(goMenu->menuAction());
        menubar->addAction(bookmarkMenu->menuAction());
        menubar->addAction(helpMenu->menuAction());

        fileMenu->addAction(actionNewWindow);
        fileMenu->addAction(actionOpenPage);
        fileMenu->addAction(actionClosePage);
        fileMenu->addSeparator();
        fileMenu->addAction(actionSaveAs);
        fileMenu->addSeparator();
        fileMenu->addAction(actionFilePrint);
        fileMenu->addSeparator();
        fileMenu->addAction(actionClose);
        fileMenu->addAction(actionFileExit);
        editMenu->addAction(actionEditCopy);
        editMenu->addAction(actionEditFind);
        editMenu->addAction(actionEditFindNext);
        editMenu->addAction(actionEditFindPrev);
        editMenu->addSeparator();
        editMenu->addAction(actionEditFont_Settings);
        viewMenu->addAction(actionZoomIn);
        viewMenu->addAction(actionZoomOut);
        goMenu->addAction(actionGoPrevious);
        goMenu->addAction(actionGoNext);
        goMenu->addAction(actionGoHome);
        goMenu->addAction(actionSyncToc);
        goMenu->addSeparator();
        goMenu->addAction(actionNextPage);
        goMenu->addAction(actionPrevPage);
        bookmarkMenu->addAction(actionAddBookmark);
        helpMenu->addAction(actionAboutVivudovoz);
        helpMenu->addAction(actionAboutApplication);
        helpMenu->addSeparator();
        helpMenu->addAction(actionHelpWhatsThis);

        w->setWindowTitle(tr("Ostrella Help"));
        QMetaObject::connectSlotsByName(w);
    }

private:
    static QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }
};
