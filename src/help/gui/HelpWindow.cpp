/*
 * Shows help pages and decides for each link where it opens: in a desktop program, in a new
 * window, in a new tab or in place. Clicks, keys and menu actions that follow a link lead to
 * doSetSource, except for new tabs, which the owner window's browsers open. hasAnchorAt stores the
 * link under the mouse in anchorLink, and the open functions use it from there. The press and key
 * handlers record Shift in shiftHeld before a link is followed, since doSetSource reads it.
 */
#include "help/gui/HelpWindow.h"

#include "help/Config.h"
#include "help/gui/MainWindow.h"
#include "help/gui/TabbedBrowser.h"
#include "widgets/MesgForm.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>

HelpWindow::HelpWindow(MainWindow *window, QWidget *parent)
    : QTextBrowser(parent)
    , ownerWindow(window)
{
    if (const Config *config = Config::configuration())
        setFont(config->fontSettings().browserFont);
    // Pages are the help's own local files: nothing is fetched from elsewhere.
    setOpenExternalLinks(false);
}

QString HelpWindow::notFoundPage(const QString &link)
{
    // Escaping makes a link that contains characters such as < or & appear as text instead of
    // becoming markup.
    return tr("<div align=\"center\"><h1>The page could not be found</h1><br><h3>'%1'</h3></div>")
        .arg(link.toHtmlEscaped());
}

void HelpWindow::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    if (name.isValid()) {
        // These links leave before the base class is called, so the current page and the history
        // stay as they are. The pdf test looks only at the path, so a local manual.pdf goes to the
        // desktop too.
        if (name.scheme() == QLatin1String("http") || name.scheme() == QLatin1String("ftp")
            || name.scheme() == QLatin1String("mailto") || name.path().endsWith(QLatin1String("pdf"))) {
            if (!QDesktopServices::openUrl(name))
                MesgForm::information(ownerWindow, tr("Help"), tr("Unable to launch web browser.\n"), tr("OK"));
            return;
        }

        if (name.scheme() == QLatin1String("file") && QFileInfo::exists(name.toLocalFile())) {
            if (openInNewWindow || (shiftHeld && hasFocus())) {
                // Cleared so that a later link does not open yet another window because of this
                // same key press.
                shiftHeld = false;
                if (ownerWindow) {
                    ownerWindow->saveSettings();
                    auto *win = new MainWindow(false);
                    win->move(ownerWindow->geometry().topLeft());
                    win->show();
                    if (ownerWindow->isMaximized())
                        win->showMaximized();
                    win->setup();
                    win->showLink(name.toString());
                }
                return;
            }

            // The base class loads the page and records the history. Afterwards page.html#intro
            // scrolls to intro, while page.html goes back to the top.
            QTextBrowser::doSetSource(name, type);
            if (!name.fragment().isEmpty())
                scrollToAnchor(name.fragment());
            else
                verticalScrollBar()->setValue(0);
            return;
        }
    }

    // Reached by an invalid address, a missing file or a scheme not handled above, including a
    // bare relative path, which has no scheme.
    if (ownerWindow)
        ownerWindow->statusBar()->showMessage(tr("Failed to open link: '%1'").arg(name.toString()), 5000);
    setHtml(notFoundPage(name.toString()));
    if (ownerWindow)
        ownerWindow->browsers()->updateTitle(tr("Error..."));
}

bool HelpWindow::hasAnchorAt(const QPoint &pos)
{
    // Stored even when empty, so a miss also clears the link of an earlier hit.
    anchorLink = anchorAt(pos);
    if (anchorLink.isEmpty())
        return false;

    anchorLink = source().resolved(QUrl(anchorLink)).toString();
    if (anchorLink.startsWith(QLatin1Char('#'))) {
        const QString src = source().toString();
        const qsizetype hash = src.indexOf(QLatin1Char('#'));
        anchorLink.prepend(hash >= 0 ? src.left(hash) : src);
    }
    return true;
}

void HelpWindow::openLinkInNewWindow()
{
    if (anchorLink.isEmpty())
        return;
    // Set only around this call: doSetSource reads the flag while setSource runs, and a flag left
    // on would send later links to new windows too.
    openInNewWindow = true;
    setSource(QUrl(anchorLink));
    openInNewWindow = false;
}

void HelpWindow::openLinkInNewWindow(const QString &link)
{
    anchorLink = link;
    openLinkInNewWindow();
}

void HelpWindow::openLinkInNewPage()
{
    if (anchorLink.isEmpty() || !ownerWindow)
        return;
    // Copied first, because the member is cleared before the tab opens.
    const QString link = anchorLink;
    anchorLink.clear();
    ownerWindow->browsers()->newTab(link);
}

void HelpWindow::openLinkInNewPage(const QString &link)
{
    anchorLink = link;
    openLinkInNewPage();
}

void HelpWindow::contextMenuEvent(QContextMenuEvent *e)
{
    auto *m = new QMenu(nullptr);
    if (hasAnchorAt(e->pos())) {
        m->addAction(tr("Open Link in New Window\tShift+LMB"), this, qOverload<>(&HelpWindow::openLinkInNewWindow));
        m->addAction(tr("Open Link in New Tab"), this, qOverload<>(&HelpWindow::openLinkInNewPage));
    }
    if (ownerWindow)
        ownerWindow->setupPopupMenu(m);
    // Blocks until the menu closes, so the chosen action has run and the menu can be deleted.
    m->exec(e->globalPos());
    delete m;
}

void HelpWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::XButton1) {
        backward();
        return;
    }
    if (e->button() == Qt::XButton2) {
        forward();
        return;
    }
    if (e->button() == Qt::MiddleButton && hasAnchorAt(e->position().toPoint())) {
        openLinkInNewPage();
        return;
    }
    // The press over the link was kept from the text browser; the link
    // opens here, in a new window while Shift is held.
    if (e->button() == Qt::LeftButton && shiftHeld && hasAnchorAt(e->position().toPoint())) {
        // shiftHeld still has its value from the press, so letting go of Shift before the button
        // changes nothing.
        setSource(QUrl(anchorLink));
        return;
    }
    QTextBrowser::mouseReleaseEvent(e);
}

void HelpWindow::mousePressEvent(QMouseEvent *e)
{
    shiftHeld = e->modifiers() & Qt::ShiftModifier;
    // The base class would take a Shift press as extending the selection, so it does not get one
    // over a link.
    if (!(shiftHeld && hasAnchorAt(e->position().toPoint())))
        QTextBrowser::mousePressEvent(e);
}

void HelpWindow::keyPressEvent(QKeyEvent *e)
{
    // Recorded before the base class runs, since Enter on a selected link follows it from there.
    shiftHeld = e->modifiers() & Qt::ShiftModifier;
    QTextBrowser::keyPressEvent(e);
}

void HelpWindow::ensureCursorVisible()
{
    // The QTextEdit function is not virtual, so the block holds only for calls made through
    // HelpWindow.
    if (!scrollingBlocked)
        QTextBrowser::ensureCursorVisible();
}

bool HelpWindow::isKDERunning() const
{
    // Any non-empty value counts, even 0; an unset or empty variable gives false.
    return !qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}
