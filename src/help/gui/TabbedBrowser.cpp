#include "help/gui/TabbedBrowser.h"

#include "help/Config.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/MainWindow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

TabbedBrowser::TabbedBrowser(MainWindow *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    init();

    if (auto *stack = ui.tab->findChild<QStackedWidget *>()) {
        stack->setContentsMargins(0, 0, 0, 0);
        connect(stack, &QStackedWidget::currentChanged, parent, &MainWindow::browserTabChanged);
    }

    // Found text stays visibly selected while the find field has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

TabbedBrowser::~TabbedBrowser() = default;

MainWindow *TabbedBrowser::mainWindow() const
{
    return static_cast<MainWindow *>(parentWidget());
}

void TabbedBrowser::init()
{
    while (ui.tab->count()) {
        QWidget *page = ui.tab->widget(0);
        ui.tab->removeTab(0);
        delete page;
    }

    connect(ui.tab, &QTabWidget::currentChanged, this, &TabbedBrowser::transferFocus);

    QTabBar *tabBar = ui.tab->tabBar();
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar, &QTabBar::customContextMenuRequested, this, &TabbedBrowser::openTabMenu);

    auto *newTabButton = new QToolButton(this);
    ui.tab->setCornerWidget(newTabButton, Qt::TopLeftCorner);
    newTabButton->setCursor(Qt::ArrowCursor);
    newTabButton->setAutoRaise(true);
    newTabButton->setIcon(QIcon(QStringLiteral(":/images/mac/addtab.png")));
    newTabButton->setToolTip(tr("Add page"));
    connect(newTabButton, &QToolButton::clicked, this, qOverload<>(&TabbedBrowser::newTab));

    closeTabButton = new QToolButton(this);
    QPalette pal = closeTabButton->palette();
    for (const QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setColor(g, QPalette::Button, pal.color(g, QPalette::Window));
    closeTabButton->setPalette(pal);
    ui.tab->setCornerWidget(closeTabButton, Qt::TopRightCorner);
    closeTabButton->setCursor(Qt::ArrowCursor);
    closeTabButton->setAutoRaise(true);
    closeTabButton->setIcon(QIcon(QStringLiteral(":/images/mac/closetab.png")));
    closeTabButton->setToolTip(tr("Close page"));
    closeTabButton->setEnabled(false);
    connect(closeTabButton, &QToolButton::clicked, this, &TabbedBrowser::closeTab);

    connect(ui.toolClose, &QToolButton::clicked, ui.frameFind, &QFrame::hide);
    connect(ui.toolPrevious, &QToolButton::clicked, this, &TabbedBrowser::findPrevious);
    connect(ui.toolNext, &QToolButton::clicked, this, &TabbedBrowser::findNext);
    connect(ui.editFind, &QLineEdit::returnPressed, this, &TabbedBrowser::findNext);
    connect(ui.editFind, &QLineEdit::textEdited, this, [this](const QString &text) { find(text, false, false); });
    ui.frameFind->setVisible(false);
    ui.labelWrapped->setVisible(false);
    autoHideTimer = new QTimer(this);
    autoHideTimer->setInterval(5000);
    autoHideTimer->setSingleShot(true);
    connect(autoHideTimer, &QTimer::timeout, ui.frameFind, &QFrame::hide);
}

void TabbedBrowser::setup()
{
    newTab(QString());
}

HelpWindow *TabbedBrowser::currentBrowser() const
{
    return static_cast<HelpWindow *>(ui.tab->currentWidget());
}

QList<HelpWindow *> TabbedBrowser::browsers() const
{
    QList<HelpWindow *> lst;
    for (int i = 0; i < ui.tab->count(); ++i)
        if (auto *w = qobject_cast<HelpWindow *>(ui.tab->widget(i)))
            lst.append(w);
    return lst;
}

QStringList TabbedBrowser::sources() const
{
    QStringList lst;
    for (const HelpWindow *w : browsers())
        lst.append(w->source().toString());
    return lst;
}

HelpWindow *TabbedBrowser::createHelpWindow()
{
    MainWindow *mainWin = mainWindow();
    auto *win = new HelpWindow(mainWin, nullptr);
    win->setFrameStyle(QFrame::NoFrame);
    win->setPalette(palette());
    if (Config *config = Config::configuration())
        win->setSearchPaths(config->mimePaths());
    ui.tab->addTab(win, tr("..."));
    connect(win, &QTextBrowser::highlighted, mainWin->statusBar(),
        [bar = mainWin->statusBar()](const QUrl &link) { bar->showMessage(link.toString()); });
    connect(win, &QTextBrowser::backwardAvailable, mainWin, &MainWindow::backwardAvailable);
    connect(win, &QTextBrowser::forwardAvailable, mainWin, &MainWindow::forwardAvailable);
    connect(win, &QTextBrowser::sourceChanged, this, &TabbedBrowser::sourceChanged);

    closeTabButton->setEnabled(ui.tab->count() > 1);
    win->installEventFilter(this);
    win->viewport()->installEventFilter(this);
    ui.editFind->installEventFilter(this);
    return win;
}

HelpWindow *TabbedBrowser::newBackgroundTab()
{
    HelpWindow *win = createHelpWindow();
    emit tabCountChanged(ui.tab->count());
    return win;
}

void TabbedBrowser::newTab(const QString &lnk)
{
    QString link(lnk);
    if (link.isNull()) {
        if (HelpWindow *w = currentBrowser())
            link = w->source().toString();
    }
    HelpWindow *win = createHelpWindow();
    ui.tab->setCurrentIndex(ui.tab->indexOf(win));
    if (!link.isNull())
        win->setSource(QUrl(link));
    emit tabCountChanged(ui.tab->count());
}

namespace {

// The size a zoom left the page at is kept in the settings, as the font
// size and as the browser font.
void keepZoomedSize(const HelpWindow *w)
{
    if (Config *config = Config::configuration()) {
        const qreal size = w->font().pointSizeF();
        config->setFontPointSize(size);
        FontSettings fonts = config->fontSettings();
        fonts.useBrowserFont = true;
        fonts.browserFont.setPointSizeF(size);
        config->setFontSettings(fonts);
    }
}

} // namespace

void TabbedBrowser::zoomIn()
{
    HelpWindow *w = currentBrowser();
    if (!w)
        return;
    w->zoomIn(1);
    keepZoomedSize(w);
}

void TabbedBrowser::zoomOut()
{
    HelpWindow *w = currentBrowser();
    if (!w)
        return;
    w->zoomOut(1);
    keepZoomedSize(w);
}

void TabbedBrowser::forward()
{
    if (HelpWindow *w = currentBrowser()) {
        w->forward();
        emit browserUrlChanged(w->source().toString());
    }
}

void TabbedBrowser::backward()
{
    if (HelpWindow *w = currentBrowser()) {
        w->backward();
        emit browserUrlChanged(w->source().toString());
    }
}

void TabbedBrowser::setSource(const QString &ref)
{
    if (HelpWindow *w = currentBrowser())
        w->setSource(QUrl(ref));
}

void TabbedBrowser::reload()
{
    if (HelpWindow *w = currentBrowser())
        w->reload();
}

void TabbedBrowser::home()
{
    if (HelpWindow *w = currentBrowser())
        w->home();
}

void TabbedBrowser::copy()
{
    if (HelpWindow *w = currentBrowser())
        w->copy();
}

void TabbedBrowser::nextTab()
{
    if (ui.tab->currentIndex() < ui.tab->count() - 1)
        ui.tab->setCurrentIndex(ui.tab->currentIndex() + 1);
}

void TabbedBrowser::previousTab()
{
    const int idx = ui.tab->currentIndex() - 1;
    if (idx >= 0)
        ui.tab->setCurrentIndex(idx);
}

void TabbedBrowser::closeTabAt(int index)
{
    auto *win = qobject_cast<HelpWindow *>(ui.tab->widget(index));
    if (!win)
        return;
    mainWindow()->removePendingBrowser(win);
    ui.tab->removeTab(index);
    win->deleteLater();
}

void TabbedBrowser::closeTab()
{
    if (ui.tab->count() == 1)
        return;
    closeTabAt(ui.tab->currentIndex());
    closeTabButton->setEnabled(ui.tab->count() > 1);
    emit tabCountChanged(ui.tab->count());
}

void TabbedBrowser::sourceChanged()
{
    auto *win = qobject_cast<HelpWindow *>(sender());
    if (!win)
        return;
    QString docTitle(win->documentTitle());
    if (docTitle.isEmpty())
        docTitle = QStringLiteral("...");
    // The toolkit's manuals put "Qt <version>: " in front of their titles.
    const QStringList running = QString::fromLatin1(qVersion()).split(QLatin1Char('.'));
    const QString prefix
        = QLatin1String("Qt ") + running.value(0) + QLatin1Char('.') + running.value(1) + QLatin1String(": ");
    if (docTitle.startsWith(prefix))
        docTitle.remove(0, prefix.size());
    setTitle(win, docTitle);
    ui.frameFind->hide();
    ui.labelWrapped->hide();
    win->setTextCursor(win->cursorForPosition(QPoint(0, 0)));
}

void TabbedBrowser::setTitle(HelpWindow *win, const QString &title)
{
    const QString tt = title.trimmed();
    ui.tab->setTabText(ui.tab->indexOf(win), tt);
    if (win == currentBrowser()) {
        const Config *config = Config::configuration();
        mainWindow()->setWindowTitle((config ? config->title() : QString()) + QLatin1String(" - ") + tt);
    }
}

void TabbedBrowser::updateTitle(const QString &title)
{
    ui.tab->setTabText(ui.tab->currentIndex(), title.trimmed());
}

void TabbedBrowser::transferFocus()
{
    if (HelpWindow *w = currentBrowser()) {
        w->setFocus();
        const Config *config = Config::configuration();
        mainWindow()->setWindowTitle(
            (config ? config->title() : QString()) + QLatin1String(" - ") + w->documentTitle());
    }
}

void TabbedBrowser::find()
{
    ui.frameFind->show();
    ui.editFind->setFocus(Qt::ShortcutFocusReason);
    ui.editFind->selectAll();
    autoHideTimer->stop();
}

void TabbedBrowser::findNext()
{
    find(ui.editFind->text(), true, false);
}

void TabbedBrowser::findPrevious()
{
    find(ui.editFind->text(), false, true);
}

void TabbedBrowser::find(const QString &ttf, bool forward, bool backward)
{
    HelpWindow *browser = currentBrowser();
    if (!browser)
        return;
    QTextDocument *doc = browser->document();
    QTextCursor c = browser->textCursor();
    QTextDocument::FindFlags options;
    QPalette p = ui.editFind->palette();
    p.setColor(QPalette::Active, QPalette::Base, Qt::white);

    if (c.hasSelection())
        c.setPosition(forward ? c.position() : c.anchor(), QTextCursor::MoveAnchor);

    QTextCursor newCursor = c;

    if (!ttf.isEmpty()) {
        if (backward)
            options |= QTextDocument::FindBackward;
        if (ui.checkCase->isChecked())
            options |= QTextDocument::FindCaseSensitively;
        if (ui.checkWholeWords->isChecked())
            options |= QTextDocument::FindWholeWords;

        newCursor = doc->find(ttf, c, options);
        ui.labelWrapped->hide();

        if (newCursor.isNull()) {
            QTextCursor ac(doc);
            ac.movePosition(options & QTextDocument::FindBackward ? QTextCursor::End : QTextCursor::Start);
            newCursor = doc->find(ttf, ac, options);
            if (newCursor.isNull()) {
                p.setColor(QPalette::Active, QPalette::Base, QColor(255, 102, 102));
                newCursor = c;
            } else {
                ui.labelWrapped->show();
            }
        }
    }

    if (!ui.frameFind->isVisible())
        ui.frameFind->show();
    browser->setTextCursor(newCursor);
    ui.editFind->setPalette(p);
    if (!ui.editFind->hasFocus())
        autoHideTimer->start();
}

void TabbedBrowser::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    QString ttf = ui.editFind->text();
    const QString text = e->text();

    if (ui.frameFind->isVisible()) {
        switch (key) {
        case Qt::Key_Escape:
            ui.frameFind->hide();
            ui.labelWrapped->hide();
            return;
        case Qt::Key_Backspace:
            ttf.chop(1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The find field's own Return searches on; here it is used up.
            return;
        default:
            if (text.isEmpty()) {
                QWidget::keyPressEvent(e);
                return;
            }
            ttf += text;
        }
    } else {
        if (text.isEmpty() || text.at(0).isSpace() || !text.at(0).isPrint()) {
            QWidget::keyPressEvent(e);
            return;
        }
        if (text.startsWith(QLatin1Char('/'))) {
            ui.editFind->clear();
            find();
            return;
        }
        ttf = text;
        ui.frameFind->show();
    }

    ui.editFind->setText(ttf);
    find(ttf, false, false);
}

bool TabbedBrowser::eventFilter(QObject *o, QEvent *e)
{
    if (o == ui.editFind) {
        if (e->type() == QEvent::FocusIn && autoHideTimer->isActive())
            autoHideTimer->stop();
    } else if (e->type() == QEvent::KeyPress && ui.frameFind->isVisible()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Space) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TabbedBrowser::openTabMenu(const QPoint &pos)
{
    QTabBar *tabBar = ui.tab->tabBar();

    QMenu m(QString(), tabBar);
    QAction *newPage = m.addAction(tr("New Tab"));
    QAction *closePage = m.addAction(tr("Close Tab"));
    QAction *closePages = m.addAction(tr("Close Other Tabs"));

    if (tabBar->count() == 1) {
        closePage->setEnabled(false);
        closePages->setEnabled(false);
    }

    QAction *picked = m.exec(tabBar->mapToGlobal(pos));
    if (picked)
        applyTabMenu(picked == newPage ? 0 : picked == closePage ? 1 : 2, pos);
}

void TabbedBrowser::applyTabMenu(int entry, const QPoint &pos)
{
    if (entry == 0) {
        newTab();
        return;
    }

    const int at = ui.tab->tabBar()->tabAt(pos);
    if (entry == 1) {
        if (at < 0 || ui.tab->count() <= 1)
            return;
        closeTabAt(at);
    } else {
        // With the pointer on no tab the current one stays.
        QWidget *keep = ui.tab->widget(at >= 0 ? at : ui.tab->currentIndex());
        for (int i = ui.tab->count() - 1; i >= 0; --i)
            if (ui.tab->widget(i) != keep)
                closeTabAt(i);
    }
    closeTabButton->setEnabled(ui.tab->count() > 1);
    emit tabCountChanged(ui.tab->count());
}
