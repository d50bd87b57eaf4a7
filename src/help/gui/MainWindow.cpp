/*
 * Runs the help browser's top-level window: links from the menus, the navigation pane, bookmarks
 * and search results pass through showLink to the tabbed browser, while a list of several links is
 * queued and loaded by a timer. The constructor builds the widgets and restores the stored layout,
 * and setup, run later from the event loop, fills the pane and connects the actions. The Config
 * object carries geometry, pane page and open pages from saveSettings to the next window. Open
 * windows share one static list, so a bookmark change reaches each menu. Saving a page pairs an
 * output file with a helper that takes its images back unless the whole save succeeds.
 */
#include "help/gui/MainWindow.h"

#include "help/Config.h"
#include "help/gui/HelpDialog.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/TabbedBrowser.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"
#include "widgets/WinEvent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

namespace {

// The images folder of a saved page, made and filled as the save goes: the
// page and its images are one save, so what this save made goes again when
// any of it fails, and a folder or file it did not make is left as it was.
class SavedImages
{
public:
    explicit SavedImages(const QString &folder)
        : folder(folder)
    { }
    ~SavedImages()
    {
        // An early return between the first image and keep() ends here, so the caller needs no
        // clean-up code of its own on its failure paths.
        if (!kept)
            undo();
    }

    // The image at `source` in the folder as `name`. True when the folder
    // holds it: written whole, or that very image already there (an earlier
    // save of the page). False with `failure` empty when another file has
    // the name (the image keeps its reference), or with the cause.
    bool put(const QString &source, const QString &name, QString *failure)
    {
        failure->clear();
        const QString path = folder + QLatin1Char('/') + name;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            *failure = unwritten(path, in.errorString());
            return false;
        }
        const QByteArray bytes = in.readAll();
        const QFileInfo there(path);
        // exists() follows links and is false for a link whose target is gone, so isSymLink() is
        // asked too. Such a link counts as a taken name: isFile() is then false and the image is
        // refused without a failure text.
        if (there.exists() || there.isSymLink()) {
            QFile old(path);
            return there.isFile() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes;
        }
        if (!QFileInfo(folder).isDir()) {
            // mkdir makes one level only, which is enough because the folder lies directly beside
            // the page being saved. The folder is made at the first image that needs it, so a page
            // without images leaves none behind.
            if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
                *failure = unwritten(path, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            // Set only after this object's own mkdir succeeded; a folder that was there before is
            // never removed by undo().
            madeFolder = true;
        }
        QString cause;
        if (!OutputFile::save(path, bytes, &cause)) {
            *failure = unwritten(path, cause);
            return false;
        }
        // Noted only once the file is written. An identical file found earlier returns before this
        // point, so undo() can't delete an image of a previous save.
        made << path;
        return true;
    }

    // The save is whole: what it made stays.
    void keep() { kept = true; }

private:
    static QString unwritten(const QString &path, const QString &cause)
    {
        // The message is shown as rich text with <br> in it, so the path is escaped; a name
        // holding "<" or "&" would otherwise be read as markup.
        return OutputFile::withCause(MainWindow::tr("Unable to write to file:<br>%1").arg(path.toHtmlEscaped()), cause);
    }

    void undo()
    {
        // Files go before the folder because rmdir removes only an empty one. If something else
        // has put a file there meanwhile, rmdir fails and the folder stays with it.
        for (const QString &path : std::as_const(made))
            QFile::remove(path);
        if (madeFolder)
            QDir().rmdir(folder);
    }

    QString folder;
    // Full paths of the images written by this save, in the order they were written.
    QStringList made;
    bool madeFolder = false;
    bool kept = false;
};

} // namespace

// Each constructor adds its window and each destructor takes it out, so the pointers in the list
// stay usable for updateBookmarkMenu().
QList<MainWindow *> MainWindow::windows;

MainWindow::MainWindow(bool adjustFont)
{
    ui.setupUi(this);

    // Picks the largest size from 18 down to 11 points whose line height is under 18 pixels, or 10
    // if none fits. qMin then lets the font shrink but not grow: with 12 found, an application
    // font of 14 points becomes 12 and one of 10 stays 10.
    if (adjustFont) {
        QFont fnt = QApplication::font();
        int size = 10;
        for (int s = 18; s >= 11; --s) {
            fnt.setPointSize(s);
            if (QFontMetrics(fnt).height() < 18) {
                size = s;
                break;
            }
        }
        fnt.setPointSize(qMin(size, QApplication::font().pointSize()));
        QApplication::setFont(fnt);
    } else {
        // Closing the window only hides it: its owner shows it again.
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

    setupDone = false;
    // The map is no QObject, so no parent deletes it; the destructor does. It must exist before
    // setupGoActions() below, which clears and fills it.
    goActionDocFiles = new QMap<QAction *, QString>;
    windows.append(this);

    tabs = new TabbedBrowser(this);
    connect(tabs, &TabbedBrowser::tabCountChanged, this, &MainWindow::updateTabActions);
    setCentralWidget(tabs);

    updateProfileSettings();

    sideBar = new QDockWidget(this);
    sideBar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    sideBar->setWindowTitle(tr("Sidebar"));
    // saveState() and restoreState() recognise a dock by its object name. Changing this text makes
    // the stored place of the side bar unusable.
    sideBar->setObjectName(QStringLiteral("sidebar"));
    helpDock = new HelpDialog(sideBar, this);
    sideBar->setWidget(helpDock);
    addDockWidget(Qt::LeftDockWidgetArea, sideBar);

    setupGoActions();

    if (Config *config = Config::configuration()) {
        // The stored state can be applied only to docks and tool bars that already exist, so this
        // follows addDockWidget(). The hidden flag comes last because restoreState() may itself
        // show or hide the dock.
        restoreGeometry(config->windowGeometry());
        restoreState(config->mainWindowState());
        if (config->sideBarHidden())
            sideBar->hide();
    }

    tabs->setup();
    // A zero timer fires once control is back in the event loop, so the constructor returns before
    // the slower initialisation starts. A caller may also run setup() directly; the later timer
    // call then finds setupDone set.
    QTimer::singleShot(0, this, &MainWindow::setup);

    auto *windowMenu = new QMenu(tr("&Window"), this);
    menuBar()->insertMenu(ui.helpMenu->menuAction(), windowMenu);
    windowMenu->addAction(tr("Minimize"), QKeySequence(tr("Ctrl+M")), this, &QWidget::showMinimized);

    // The Command key of other platforms is Ctrl here.
    ui.actionGoPrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    ui.actionGoNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));

    static const QLatin1String mac(":/images/mac");
    ui.actionGoNext->setIcon(QIcon(mac + QLatin1String("/next.png")));
    ui.actionGoPrevious->setIcon(QIcon(mac + QLatin1String("/prev.png")));
    ui.actionGoHome->setIcon(QIcon(mac + QLatin1String("/home.png")));
    ui.actionEditCopy->setIcon(QIcon(mac + QLatin1String("/editcopy.png")));
    ui.actionEditFind->setIcon(QIcon(mac + QLatin1String("/find.png")));
    ui.actionFilePrint->setIcon(QIcon(mac + QLatin1String("/print.png")));
    ui.actionZoomOut->setIcon(QIcon(mac + QLatin1String("/zoomout.png")));
    ui.actionZoomIn->setIcon(QIcon(mac + QLatin1String("/zoomin.png")));
    ui.actionSyncToc->setIcon(QIcon(mac + QLatin1String("/synctoc.png")));
    ui.actionHelpWhatsThis->setIcon(QIcon(mac + QLatin1String("/whatsthis.png")));

    if (isWebClient()) {
        ui.actionFilePrint->setEnabled(false);
        ui.actionSaveAs->setEnabled(false);
    }
}

MainWindow::~MainWindow()
{
    windows.removeAll(this);
    delete goActionDocFiles;
}

QString MainWindow::cacheFolder()
{
    return QDir::homePath() + QLatin1String("/.vivudovoz");
}

QString MainWindow::bookmarkFile()
{
    // Without a configuration the name ends at the dot, "bookmarks.", and with one the profile
    // name follows it, giving each profile its own file.
    const Config *config = Config::configuration();
    return cacheFolder() + QLatin1String("/bookmarks.") + (config ? config->profileName() : QString());
}

void MainWindow::setup()
{
    if (setupDone)
        return;

    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    statusBar()->showMessage(tr("Initializing Vu Vivudovoz..."));
    // Set before the work rather than after it, so a second call that arrives while the first is
    // still running returns at once and doesn't connect the actions twice.
    setupDone = true;

    helpDock->initialize();

    connect(ui.actionGoPrevious, &QAction::triggered, tabs, &TabbedBrowser::backward);
    connect(ui.actionGoNext, &QAction::triggered, tabs, &TabbedBrowser::forward);
    connect(ui.actionEditCopy, &QAction::triggered, tabs, &TabbedBrowser::copy);
    ui.actionFileExit->setVisible(false);
    connect(ui.actionAddBookmark, &QAction::triggered, helpDock, &HelpDialog::addBookmark);
    connect(helpDock, &HelpDialog::showLink, this, &MainWindow::showLink);
    connect(helpDock, &HelpDialog::showSearchLink, this, &MainWindow::showSearchLink);
    connect(ui.bookmarkMenu, &QMenu::triggered, this, &MainWindow::showBookmark);
    connect(ui.actionZoomIn, &QAction::triggered, tabs, &TabbedBrowser::zoomIn);
    connect(ui.actionZoomOut, &QAction::triggered, tabs, &TabbedBrowser::zoomOut);
    connect(ui.actionOpenPage, &QAction::triggered, tabs, qOverload<>(&TabbedBrowser::newTab));
    connect(ui.actionClosePage, &QAction::triggered, tabs, &TabbedBrowser::closeTab);
    connect(ui.actionNextPage, &QAction::triggered, tabs, &TabbedBrowser::nextTab);
    connect(ui.actionPrevPage, &QAction::triggered, tabs, &TabbedBrowser::previousTab);

    // The four pane shortcuts differ only in key and slot, so a table of member pointers feeds one
    // loop. The keys pass through tr() and a translation can replace them.
    const struct
    {
        const char *key;
        void (HelpDialog::*toggle)();
    } toggles[] = { { "Ctrl+T", &HelpDialog::toggleContents }, { "Ctrl+I", &HelpDialog::toggleIndex },
        { "Ctrl+B", &HelpDialog::toggleBookmarks }, { "Ctrl+S", &HelpDialog::toggleSearch } };
    for (const auto &t : toggles) {
        auto *acc = new QShortcut(QKeySequence(tr(t.key)), this);
        connect(acc, &QShortcut::activated, helpDock, t.toggle);
    }
    auto *nextTab = new QShortcut(QKeySequence(tr("Ctrl+]")), this);
    connect(nextTab, &QShortcut::activated, tabs, &TabbedBrowser::nextTab);
    auto *prevTab = new QShortcut(QKeySequence(tr("Ctrl+[")), this);
    connect(prevTab, &QShortcut::activated, tabs, &TabbedBrowser::previousTab);

    setupBookmarkMenu();

    // createPopupMenu() builds a menu with a check entry for each dock and tool bar and leaves it
    // to the caller, or returns null when there is nothing to list. Passing the window flags along
    // keeps it a popup, since setParent() with only a parent would turn it into an embedded child
    // widget.
    QMenu *viewsMenu = createPopupMenu();
    if (viewsMenu) {
        viewsMenu->setParent(this, viewsMenu->windowFlags());
        viewsMenu->setTitle(tr("Views"));
        ui.viewMenu->addMenu(viewsMenu);
    }

    if (Config *config = Config::configuration()) {
        helpDock->tabWidget()->setCurrentIndex(config->sideBarPage());
        // A tab widget signals only a change of index. A stored page 0 that is already current
        // gives no signal, so its handler is called directly.
        if (config->sideBarPage() == 0)
            helpDock->currentTabChanged(0);
    }

    ui.actionEditFind->setShortcut(QKeySequence::Find);
    ui.actionEditFindNext->setShortcut(QKeySequence::FindNext);
    ui.actionEditFindPrev->setShortcut(QKeySequence::FindPrevious);
    connect(ui.actionEditFind, &QAction::triggered, tabs, qOverload<>(&TabbedBrowser::find));
    connect(ui.actionEditFindNext, &QAction::triggered, tabs, &TabbedBrowser::findNext);
    connect(ui.actionEditFindPrev, &QAction::triggered, tabs, &TabbedBrowser::findPrevious);
    connect(ui.actionEditFont_Settings, &QAction::triggered, this, &MainWindow::showFontSettingsDialog);

    QApplication::restoreOverrideCursor();
    // These start disabled and are switched on by later signals: history through the two
    // availability slots and browserTabChanged(), copying through copyAvailable().
    ui.actionGoPrevious->setEnabled(false);
    ui.actionGoNext->setEnabled(false);
    ui.actionEditCopy->setEnabled(false);

    if (HelpWindow *w = tabs->currentBrowser()) {
        connect(w, &QTextEdit::copyAvailable, this, &MainWindow::copyAvailable);
        helpDock->locateContents(w->source().toString());
    }
    // Connected only now, so the page open by this point had to be located by hand just above.
    connect(tabs, &TabbedBrowser::browserUrlChanged, helpDock, &HelpDialog::locateContents);

    ui.actionAboutVivudovoz->setVisible(false);
    ui.actionNewWindow->setVisible(false);
    ui.actionEditFont_Settings->setVisible(false);
    // The walk starts at the end of the Edit menu and stops at the first separator it meets, so
    // only the last one is hidden.
    const QList<QAction *> editActions = ui.editMenu->actions();
    for (auto it = editActions.crbegin(); it != editActions.crend(); ++it)
        if ((*it)->isSeparator()) {
            (*it)->setVisible(false);
            break;
        }
}

// May run again when the documentation sets change. The old actions leave the menu and the tool
// bar, are deleted, and their entries are dropped from the file map, whose keys would otherwise be
// pointers to deleted actions.
void MainWindow::setupGoActions()
{
    Config *config = Config::configuration();
    for (QAction *a : std::as_const(goActions)) {
        ui.goMenu->removeAction(a);
        ui.goActionToolbar->removeAction(a);
    }
    qDeleteAll(goActions);
    goActions.clear();
    goActionDocFiles->clear();

    static bool separatorInserted = false;
    int addCount = 0;
    const QStringList titles = config ? config->docTitles() : QStringList();
    for (const QString &title : titles) {
        const QPixmap pix = config->docIcon(title);
        // The tool bar shows these entries by icon, and a set without one gets no action at all,
        // neither there nor in the Go menu.
        if (pix.isNull())
            continue;
        if (!separatorInserted) {
            ui.goMenu->addSeparator();
            separatorInserted = true;
        }
        auto *action = new QAction(this);
        action->setText(title);
        action->setWhatsThis(tr("Displays the main page of a specific documentation set."));
        action->setIcon(QIcon(pix));
        ui.goMenu->addAction(action);
        ui.goActionToolbar->addAction(action);
        goActions.append(action);
        goActionDocFiles->insert(action, config->indexPage(title));
        connect(action, &QAction::triggered, this, &MainWindow::showGoActionLink);
        ++addCount;
    }
    // With no action added the bar would be an empty strip, so it is hidden; a later call that
    // adds one shows it again.
    ui.goActionToolbar->setVisible(addCount > 0);
}

bool MainWindow::insertActionSeparator()
{
    ui.goMenu->addSeparator();
    ui.Toolbar->addSeparator();
    return true;
}

void MainWindow::browserTabChanged()
{
    // Back and forward belong to the history of one view, so the two actions are set afresh from
    // the view that is now in front.
    if (HelpWindow *w = tabs->currentBrowser()) {
        ui.actionGoPrevious->setEnabled(w->isBackwardAvailable());
        ui.actionGoNext->setEnabled(w->isForwardAvailable());
    }
}

void MainWindow::copyAvailable(bool yes)
{
    ui.actionEditCopy->setEnabled(yes);
}

// The argument is the number of tabs, as tabCountChanged sends it, not a position. With 1 there is
// nothing to switch to and the last tab can't be closed; from 2 on all three actions work.
void MainWindow::updateTabActions(int index)
{
    const bool enabled = index > 1;
    ui.actionPrevPage->setEnabled(enabled);
    ui.actionNextPage->setEnabled(enabled);
    ui.actionClosePage->setEnabled(enabled);
}

void MainWindow::backwardAvailable(bool enable)
{
    ui.actionGoPrevious->setEnabled(enable);
}

void MainWindow::forwardAvailable(bool enable)
{
    ui.actionGoNext->setEnabled(enable);
}

// Builds the Help menu from empty, so it can run again for another profile without doubling
// entries. The application's own entry appears only when the profile gives it a text.
void MainWindow::updateProfileSettings()
{
    const Config *config = Config::configuration();
    ui.helpMenu->clear();
    ui.helpMenu->addAction(ui.actionAboutVivudovoz);
    const QString aboutText = config ? config->aboutApplicationMenuText() : QString();
    if (!aboutText.isEmpty())
        ui.helpMenu->addAction(ui.actionAboutApplication);
    ui.helpMenu->addSeparator();
    ui.helpMenu->addAction(ui.actionHelpWhatsThis);

    ui.actionAboutApplication->setText(aboutText);
    // Without this, Qt on macOS would move the action to the application menu on the strength of
    // its text.
    ui.actionAboutApplication->setMenuRole(QAction::NoRole);

    // Tests for null, not for empty: a profile that sets an empty title still gets it, while one
    // with no title keeps the present caption.
    if (config && !config->title().isNull())
        setWindowTitle(config->title());
}

void MainWindow::on_actionGoHome_triggered()
{
    const Config *config = Config::configuration();
    showLink(urlifyFileName(config ? config->homePage() : QString()));
}

// "/doc/a.html" has no scheme and becomes "file:/doc/a.html"; a link that has a scheme comes back
// unchanged. An empty name is no valid URL and gives the bare "file:".
QString MainWindow::urlifyFileName(const QString &fileName)
{
    const QUrl url(fileName);
    if (!url.isValid() || url.scheme().isEmpty())
        return QLatin1String("file:") + fileName;
    return fileName;
}

void MainWindow::on_actionFilePrint_triggered()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);

    WinEvent pump(this);
    pump.start(5000);
    if (execPrintDialog(&printer, this, tr("Print"))) {
        pump.stop();
        HelpWindow *w = tabs->currentBrowser();
        if (!w)
            return;
        // Print to File: the file counts once it holds the whole page.
        PrintedFile file(printer);
        // finish() below runs in either case, so a target that wasn't ready skips the printing and
        // is still reported through the same failure message.
        if (file.isReady()) {
            QTextDocument *doc = w->document();
            // The document printed is the one on screen, not a copy. Its default font is set to 9
            // points for the paper and must be put back, or the open page would stay small.
            const QFont oldFont = doc->defaultFont();
            QFont small = oldFont;
            small.setPointSize(9);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            doc->setDefaultFont(small);
            doc->print(&printer);
            doc->setDefaultFont(oldFont);
            QApplication::restoreOverrideCursor();
        }
        if (!file.finish())
            MesgForm::critical(this, tr("Print"), file.failureText(), tr("OK"));
    }
}

void MainWindow::updateBookmarkMenu()
{
    // The windows read the same bookmarks file, so a change made in one has to rebuild the menu of
    // each.
    for (MainWindow *mw : std::as_const(windows))
        mw->setupBookmarkMenu();
}

void MainWindow::setupBookmarkMenu()
{
    ui.bookmarkMenu->clear();
    // The map is keyed by the menu's actions, which clear() has just discarded, so it is emptied
    // and refilled together with the menu.
    bookmarks.clear();
    ui.bookmarkMenu->addAction(ui.actionAddBookmark);

    QFile f(bookmarkFile());
    // No bookmarks file yet is a normal state: the menu then holds only the entry for adding one.
    if (!f.open(QFile::ReadOnly))
        return;
    QTextStream ts(&f);
    ui.bookmarkMenu->addSeparator();
    // The file holds two lines per bookmark, first the title and then the link. Code that writes
    // it must keep this order, and neither part may contain a line break.
    while (!ts.atEnd()) {
        const QString title = ts.readLine();
        const QString link = ts.readLine();
        bookmarks.insert(ui.bookmarkMenu->addAction(title), link);
    }
}

void MainWindow::showBookmark(QAction *action)
{
    // The menu reports each of its entries here, including the one that adds a bookmark. That one
    // isn't in the map and is ignored, as its own connection handles it.
    const auto it = bookmarks.constFind(action);
    if (it != bookmarks.constEnd())
        showLink(it.value());
}

void MainWindow::showLinkFromClient(const QString &link)
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    showLink(urlifyFileName(link));
    if (isMinimized())
        showNormal();
}

void MainWindow::showQtHelp()
{
    showLink(QLibraryInfo::path(QLibraryInfo::DocumentationPath) + QLatin1String("/html/index.html"));
}

void MainWindow::showLink(const QString &link)
{
    if (link.isEmpty())
        qWarning("The link is empty!");

    HelpWindow *w = tabs->currentBrowser();
    // The comparison is of the full text, anchor included: another anchor on the same page still
    // goes through, while the very same link leaves the page and its scroll position alone.
    // Callers that need a fresh load must use reload(), as showSearchLink() does.
    if (w && link == w->source().toString())
        return;

    tabs->setSource(QUrl(link).toString());
    if (HelpWindow *cur = tabs->currentBrowser())
        cur->setFocus();
}

void MainWindow::showLinks(const QStringList &links)
{
    if (links.isEmpty()) {
        qWarning("MainWindow::showLinks() - Empty link");
        return;
    }

    // A single link is shown at once. Several go into a queue of view and link, with background
    // tabs made up front, and timerEvent() loads them one at a time so the window keeps responding
    // in between.
    if (links.size() == 1) {
        showLink(urlifyFileName(links.first()));
        return;
    }

    auto it = links.cbegin();
    HelpWindow *w = tabs->currentBrowser();
    if (w && !w->source().isValid()) {
        pendingBrowsers.append(qMakePair(w, *it));
        tabs->setTitle(w, tr("..."));
    }
    ++it;
    for (; it != links.cend(); ++it)
        pendingBrowsers.append(qMakePair(tabs->newBackgroundTab(), *it));

    // Each call starts its own timer over the one shared queue, and timerEvent() stops it by its
    // id.
    startTimer(50);
}

// Has to be called before a view that may still be waiting is deleted: the queue holds plain
// pointers and timerEvent() uses them without a check. A view that isn't queued changes nothing.
void MainWindow::removePendingBrowser(HelpWindow *win)
{
    for (qsizetype i = 0; i < pendingBrowsers.size(); ++i)
        if (pendingBrowsers.at(i).first == win) {
            pendingBrowsers.removeAt(i);
            return;
        }
}

void MainWindow::timerEvent(QTimerEvent *e)
{
    // With two timers running, one may take the last entry and leave the other an empty queue;
    // that other timer ends here.
    if (pendingBrowsers.isEmpty()) {
        killTimer(e->timerId());
        return;
    }
    const QPair<HelpWindow *, QString> pair = pendingBrowsers.takeFirst();
    // The timer stops on the tick that takes the last entry. Three queued links thus take three
    // ticks, about 50, 100 and 150 ms after the start.
    if (pendingBrowsers.isEmpty())
        killTimer(e->timerId());
    pair.first->setSource(QUrl(urlifyFileName(pair.second)));
}

void MainWindow::showSearchLink(const QString &link, const QStringList &terms)
{
    HelpWindow *hw = tabs->currentBrowser();
    if (!hw)
        return;
    hw->blockScrolling(true);
    hw->setCursor(Qt::WaitCursor);
    // showLink() does nothing for the page already shown, so that page is reloaded instead, which
    // also drops the red marks of an earlier search.
    if (hw->source() == QUrl(link))
        hw->reload();
    else
        showLink(link);
    hw = tabs->currentBrowser();
    hw->setCursor(Qt::ArrowCursor);
    // Painting is off while the hits are marked, so every path from here to the end must reach the
    // call that turns it on again.
    hw->viewport()->setUpdatesEnabled(false);

    QTextCharFormat marker;
    marker.setForeground(QBrush(Qt::red));

    QTextCursor firstHit;
    QTextCursor c = hw->textCursor();
    // One edit block around all the marks lets the document be laid out once at its end instead of
    // after each hit.
    c.beginEditBlock();
    for (const QString &term : terms) {
        c.movePosition(QTextCursor::Start);
        hw->setTextCursor(c);
        QTextCursor found = hw->document()->find(term, c, QTextDocument::FindWholeWords);
        while (!found.isNull()) {
            found.mergeCharFormat(marker);
            // Terms are searched one after the other, each from the top, so the first hit found
            // needn't be the highest on the page. If the first term is met at 400 and the second
            // at 120, the view goes to 120.
            if (firstHit.isNull() || found.position() < firstHit.position())
                firstHit = found;
            found = hw->document()->find(term, found, QTextDocument::FindWholeWords);
        }
    }
    // No term found: the view goes to the start of the page.
    if (firstHit.isNull()) {
        firstHit = hw->textCursor();
        firstHit.movePosition(QTextCursor::Start);
    }
    // The found word would otherwise stay selected, and the selection colours would cover its red
    // mark.
    firstHit.clearSelection();
    c.endEditBlock();
    hw->setTextCursor(firstHit);
    hw->blockScrolling(false);
    hw->viewport()->setUpdatesEnabled(true);
}

void MainWindow::showGoActionLink()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot finds
    // no action and does nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    showLink(urlifyFileName(goActionDocFiles->value(action)));
}

void MainWindow::on_actionHelpVivudovoz_triggered()
{
    const Config *config = Config::configuration();
    showLink((config ? config->vivudovozDocPath() : QString()) + QLatin1String("/vivudovoz-manual.html"));
}

MainWindow *MainWindow::newWindow()
{
    // The new window's constructor reads its geometry and dock layout from the configuration, so
    // this window's present state has to be stored first.
    saveSettings();
    auto *mw = new MainWindow(false);
    mw->move(geometry().topLeft());
    if (isMaximized())
        mw->showMaximized();
    else
        mw->show();
    mw->on_actionGoHome_triggered();
    return mw;
}

void MainWindow::on_actionNewWindow_triggered()
{
    newWindow()->show();
}

void MainWindow::on_actionClose_triggered()
{
    close();
}

void MainWindow::on_actionHelpWhatsThis_triggered()
{
    QWhatsThis::enterWhatsThisMode();
}

void MainWindow::on_actionAboutApplication_triggered()
{
    const Config *config = Config::configuration();
    // "about_qt" is a reserved value that opens Qt's own box; otherwise the request goes out as a
    // signal for a receiver to answer.
    if (config && config->aboutURL() == QLatin1String("about_qt")) {
        QMessageBox::aboutQt(this, QStringLiteral("Vu Vivudovoz"));
        return;
    }
    emit HelpAboutApplication();
}

void MainWindow::on_actionSyncToc_triggered()
{
    HelpWindow *w = tabs->currentBrowser();
    if (!w)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    helpDock->locateContents(w->source().toString());
    helpDock->tabWidget()->setCurrentIndex(0);
    QApplication::restoreOverrideCursor();
}

void MainWindow::saveSettings()
{
    Config *config = Config::configuration();
    if (!config)
        return;
    config->setSideBarPage(helpDock->tabWidget()->currentIndex());
    config->setWindowGeometry(saveGeometry());
    // The 0 is a version number that restoreState() compares with its own. The constructor relies
    // on the default, also 0; with differing numbers the stored layout would be refused.
    config->setMainWindowState(saveState(0));

    // One entry per open view in the order of the list; a view without a page adds an empty
    // string.
    QStringList lst;
    for (const HelpWindow *w : tabs->browsers())
        lst << w->source().toString();
    config->setSource(lst);
    config->save();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    saveSettings();
    closedAt = pos();
    e->accept();
}

void MainWindow::showEvent(QShowEvent *e)
{
    // Closing only hid the window: shown again, it asks for the place it
    // was closed at. A window that only the window system had moved (the
    // user dragged it) would otherwise be placed anew as the window system
    // likes, not where the user left it.
    if (closedAt) {
        // Taking the place also clears it, so a show that doesn't follow a close, such as a return
        // from the task bar, leaves the window where it is.
        const QPoint at = *std::exchange(closedAt, std::nullopt);
        move(at);
        // A move to where the window already stands asks the window system
        // for nothing: the place goes to the window itself.
        if (QWindow *handle = windowHandle())
            handle->setFramePosition(at);
    }
    QMainWindow::showEvent(e);
}

void MainWindow::setupPopupMenu(QMenu *m)
{
    // These are the same action objects the menus use, so their enabled state and shortcuts hold
    // here too.
    m->addAction(ui.actionNewWindow);
    m->addAction(ui.actionOpenPage);
    m->addAction(ui.actionClosePage);
    m->addSeparator();
    m->addAction(ui.actionSaveAs);
    m->addSeparator();
    m->addAction(ui.actionGoPrevious);
    m->addAction(ui.actionGoNext);
    m->addAction(ui.actionGoHome);
    m->addSeparator();
    m->addAction(ui.actionZoomIn);
    m->addAction(ui.actionZoomOut);
    m->addSeparator();
    m->addAction(ui.actionEditCopy);
    m->addAction(ui.actionEditFind);
    if (isWebClient())
        ui.actionSaveAs->setEnabled(false);
}

void MainWindow::updateApplicationFontSettings(FontSettings &settings)
{
    // The window font goes to widgets in general, while each page view gets the browser font set
    // on itself. Both are compared first, as setting a font causes a new layout even when nothing
    // differs.
    const QFont font = settings.windowFont;
    if (this->font() != font)
        QApplication::setFont(font, "QWidget");

    const QFont fontBrowser = settings.browserFont;
    for (HelpWindow *w : tabs->browsers())
        if (w->font() != fontBrowser)
            w->setFont(fontBrowser);
}

void MainWindow::on_actionSaveAs_triggered()
{
    const QString caption = QCoreApplication::applicationName() + tr(" - Save Page");
    HelpWindow *w = tabs->currentBrowser();
    if (!w)
        return;
    const QUrl src = w->source();
    QString name;
    if (src.isValid())
        name = QFileInfo(src.toLocalFile()).fileName();
    if (saveDirectory.isEmpty())
        saveDirectory = firstFolder();

    const QString fileName = name.isEmpty()
        ? getSaveFileName(this, caption, saveDirectory, tr("HTML File (*.html)"))
        : getSaveFileName(this, caption, saveDirectory + QLatin1Char('/') + name, QString());
    if (fileName.isEmpty())
        return;

    const QFileInfo fi(fileName);
    // Kept for the life of the window, so the next save starts in the folder chosen last.
    saveDirectory = fi.absolutePath();
    OutputFile file(fileName);
    if (!file.open()) {
        MesgForm::critical(this, caption,
            tr("Cannot open file for writing!") + QStringLiteral("<br>") + file.errorString().toHtmlEscaped(),
            tr("OK"));
        return;
    }

    // Only the last suffix is cut: "guide.v2.html" gives "guide.v2_images".
    const QString imagesFolderName = fi.completeBaseName() + QLatin1String("_images");
    // Made only for an image to go in it.
    SavedImages images(QDir(fi.absolutePath()).filePath(imagesFolderName));

    // Image names are rewritten below, so the work is done on a clone and the page on screen keeps
    // its own references.
    std::unique_ptr<QTextDocument> copy(w->document()->clone());
    QString failure;
    // Without a valid source there is no base to resolve relative image names against, and the
    // page is saved with its references as they are.
    if (src.isValid()) {
        for (QTextBlock block = copy->begin(); failure.isEmpty() && block.isValid(); block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); failure.isEmpty() && !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat fmt = fragment.charFormat().toImageFormat();
                const QString imageName = fmt.name();
                if (imageName.isEmpty())
                    continue;
                // For a page "/doc/a.html" the name "img/x.png" resolves to "/doc/img/x.png". An
                // image that isn't an existing local file is skipped and keeps its name.
                const QUrl imageUrl = src.resolved(QUrl(imageName));
                if (!imageUrl.isValid() || !QFileInfo::exists(imageUrl.toLocalFile()))
                    continue;
                // With no slash lastIndexOf() gives -1, and mid(0) keeps the whole name.
                const QString base = imageName.mid(imageName.lastIndexOf(QLatin1Char('/')) + 1);
                // Both kinds of refusal continue here. With an empty failure text the next image
                // follows; with a cause, the conditions of both loops end the walk.
                if (!images.put(imageUrl.toLocalFile(), base, &failure))
                    continue;
                fmt.setName(QLatin1String("./") + imagesFolderName + QLatin1Char('/') + base);
                QTextCursor cursor(copy.get());
                // The whole fragment is selected because equal images side by side form one
                // fragment, longer than one character, and all of them need the new name.
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(fmt);
            }
        }
    }
    // An image that could not be saved fails the whole save: the old page
    // stays, and the images this save wrote go.
    if (!failure.isEmpty()) {
        MesgForm::critical(this, caption, failure, tr("OK"));
        return;
    }

    QTextStream s(file.device());
    s.setEncoding(QStringConverter::Utf8);
    s << copy->toHtml();
    // The stream holds text in its own buffer; it must reach the file before commit(), or the end
    // of the page would be missing.
    s.flush();
    // The page is saved whole or not at all; a disk that filled says so.
    if (!file.commit()) {
        MesgForm::critical(this, caption,
            tr("Unable to write to file:<br>%1").arg(fileName.toHtmlEscaped()) + QStringLiteral("<br>")
                + file.errorString().toHtmlEscaped(),
            tr("OK"));
        return;
    }
    // Comes only after the page is committed. Until here each return lets the destructor remove
    // the images again.
    images.keep();
}
