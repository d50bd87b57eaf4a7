/*
 * Builds the router window and wires its list of pages, page view and key entry panel to one
 * shared request handler. Choosing pages in the list sends an image to the view and a count here,
 * which decides which menu actions are live; keys entered in the panel come back here and go
 * either to the view, for one page, or to the server as one request for several. An
 * application-wide event filter feeds the idle timer, and both an idle timeout and a lost
 * connection end the session through a second timer. Window place and logout reason go through the
 * shared settings object, so the next start can restore the one and explain the other. The
 * ordinary ways out also have the list give back its fax locks.
 */
#include "router/RouterMain.h"

#include "net/DB.h"
#include "output/gui/EmailForm.h"
#include "router/FaxViewer.h"
#include "router/KeysDialog.h"
#include "router/RouterList.h"
#include "router/RouterText.h"
#include "router/RouterView.h"
#include "util/ClientModes.h"
#include "util/VXsqlite.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/MesgForm.h"
#include "widgets/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

RouterMain::RouterMain(DB *connection, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , setting(QString(), QString())
    , db(connection)
{
    // It opens where the user left it, as the main window does.
    ScreenFit::keepPlaceOf(this);
    // Both timers are single-shot. idleTimer is restarted by user input, while notifyTimer is
    // started without an interval, so it fires as soon as control is back in the event loop.
    idleTimer = new QTimer(this);
    idleTimer->setSingleShot(true);
    notifyTimer = new QTimer(this);
    notifyTimer->setSingleShot(true);
    connect(notifyTimer, &QTimer::timeout, this, &RouterMain::slotNotifyForcedExit);
    connect(idleTimer, &QTimer::timeout, this, &RouterMain::slotIdleTimeout);

    // Installed on the application object, the filter also sees events of other windows and
    // dialogs, so input there counts as activity too. Events can arrive while the rest of this
    // constructor is still running.
    qApp->installEventFilter(this);
    filterInstalled = true;

    // Without a connection the constructor returns here, before the handler, the list, the view
    // and the menus are built. Methods such as leave therefore test those pointers before using
    // them.
    if (!db) {
        MesgForm::critical(this, QStringLiteral("VXRouter"), tr("Invalid Server Connection!(DB)"), QString());
        saveSetting();
        emit closeRouter();
        return;
    }

    connect(db, &DB::disconnected, this, &RouterMain::slotForcedExit);
    setting.server = db->host;
    setting.login = db->userName;

    setupUi(this);
    setWindowTitle(QStringLiteral("VXrouter [") + db->userName + QLatin1Char(']'));

    dbHandler = new DBhandler(db, this);
    connect(dbHandler, &DBhandler::ResponseError, this, &RouterMain::slotResponseError);

    auto *dock = new QDockWidget(this);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    auto *central = new QWidget(this);
    routerView = new RouterView(dbHandler, central);
    routerView->setFocusPolicy(Qt::ClickFocus);
    keysDialog = new KeysDialog(dbHandler, central, nullptr);
    // The last zoom entry is chosen before the combo box is connected, so this choice does not
    // itself call the view. The resize branch of eventFilter applies the current entry later.
    keysDialog->zoom_combo->setCurrentIndex(keysDialog->zoom_combo->count() - 1);
    connect(keysDialog->zoom_combo, &QComboBox::currentIndexChanged, routerView, &RouterView::setZoomIndex);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(routerView);
    layout->addWidget(keysDialog);
    setCentralWidget(central);
    centralwidget = central;

    routerList = new RouterList(dbHandler, dock);
    dock->setWidget(routerList);
    dock->setWindowTitle(tr("CRF ID"));
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    messageLabel = new QLabel(this);
    countsLabel = new QLabel(this);
    message2Label = new QLabel(this);
    // Page names and prompts are shown as they are, never read as markup.
    for (QLabel *l : { messageLabel, countsLabel, message2Label })
        l->setTextFormat(Qt::PlainText);
    countsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    message2Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(messageLabel, 3);
    statusBar()->addWidget(countsLabel, 1);
    statusBar()->addWidget(message2Label, 1);

    setupMenuBar();
    // This has to follow setupMenuBar, which fills the two action groups. New actions start
    // enabled, so without this call the page actions would be live with nothing selected.
    pagesSelected(0);

    connect(routerView, &RouterView::V3values, keysDialog, &KeysDialog::setValues);
    connect(keysDialog, &KeysDialog::Identified, this, &RouterMain::slotIdentified);
    connect(keysDialog->reset_button, &QPushButton::clicked, routerList, &RouterList::resetImage);
    connect(statusBar(), &QStatusBar::messageChanged, this, &RouterMain::statusMessageConst);
    connect(routerList, &RouterList::routerImage, routerView, &RouterView::setImage);
    connect(routerList, &RouterList::routerImageName, routerView, &RouterView::setFaxName);
    connect(routerList, &RouterList::recordsSelected, this, &RouterMain::pagesSelected);
    connect(routerList, &RouterList::recordsSelected, routerView, &RouterView::pagesSelected);
    // When the list reports that no pages are left, the window closes itself by the same path as
    // the Close Router action, locks included.
    connect(routerList, &RouterList::noMoreRecords, this, &RouterMain::quit);
    connect(routerList, &RouterList::recordCounts, this, &RouterMain::recordCounts);
    connect(routerView, &RouterView::imageProcessed, routerList, &RouterList::imageProcessed);
    connect(routerView, &RouterView::imageAltered, keysDialog->reset_button, &QPushButton::setEnabled);
    connect(routerView, &RouterView::imageCut, routerList, &RouterList::updateRecords);
    connect(routerView, &RouterView::message, this, &RouterMain::statusMessage);
    connect(routerView, &RouterView::message2, this, &RouterMain::statusMessage3);
    // The list read its first counts before it was wired to the window.
    if (routerList->lockGeneration() != 0)
        recordCounts(routerList->presentCount(), routerList->busyCount());
}

// The filter goes first, so that eventFilter is not called while the widgets it looks at are being
// deleted. The handler goes last, because the list, the view and the keys panel were all
// constructed with it.
RouterMain::~RouterMain()
{
    stopIdleTracking();
    delete routerList;
    delete routerView;
    delete keysDialog;
    delete idleTimer;
    delete notifyTimer;
    delete dbHandler;
}

void RouterMain::setSqlDB(VXsqlite *database)
{
    sqlDB = database;
    setting.setSqlDB(database);
}

void RouterMain::setEmailWin(EmailForm *email)
{
    emailWin = email;
    if (routerList)
        routerList->setEmailWin(email);
}

// Rejects open modal dialogs from the innermost outwards. It stops at a modal window that is not a
// QDialog, and at a dialog that is still active after being rejected, since the loop would
// otherwise never end.
void RouterMain::closeChildWindows()
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            break;
        dialog->reject();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

// The label must equal the action's full text, in the current translation and with its ampersand:
// "&Exit" is found, "Exit" is not. The first match wins, and an unknown label gives null.
QAction *RouterMain::action(const QString &label) const
{
    for (QAction *a : allActions)
        if (a->text() == label)
            return a;
    return nullptr;
}

// 0 is the message label and 1 the counts label; every other index gives the second message label.
QLabel *RouterMain::statusLabel(int i) const
{
    return i == 0 ? messageLabel : i == 1 ? countsLabel : message2Label;
}

// Needs routerList and routerView to exist already, as the actions are connected straight to them.
// Actions that need exactly one page go into onePage, those that work on one or more into anyPage;
// the rest stay enabled whatever is selected.
void RouterMain::setupMenuBar()
{
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    QMenuBar *bar = menuBar();
    bar->setNativeMenuBar(false);
    const bool web = isWebClient();

    // Creates an action, connects it and records it in allActions, where action() looks it up.
    // Returning it lets the caller set its visibility or role, or put it in a group.
    auto add = [this](QMenu *menu, const QString &label, const QString &keys, auto *receiver, auto slot) {
        QAction *a = menu->addAction(label);
        if (!keys.isEmpty())
            a->setShortcut(QKeySequence(keys));
        connect(a, &QAction::triggered, receiver, slot);
        allActions.append(a);
        return a;
    };

    QMenu *file = bar->addMenu(tr("&File"));
    add(file, tr("Update Records"), tr("Ctrl+U"), routerList, &RouterList::updateRecords);
    file->addSeparator();
    add(file, tr("&New Study..."), QString(), this, &RouterMain::NewLogin)->setVisible(!web);
    add(file, tr("&Close Router"), QString(), this, &RouterMain::quit);
    file->addSeparator();
    // NoRole keeps Qt on macOS from recognising the action by its text and moving it to the
    // application menu.
    add(file, tr("&Exit"), QString(), this, &RouterMain::exit)->setMenuRole(QAction::NoRole);

    QMenu *page = bar->addMenu(tr("&Page"));
    onePage << add(page, tr("Rotate..."), tr("Ctrl+R"), routerView, &RouterView::rotateOperation)
            << add(page, tr("Shift..."), tr("Ctrl+S"), routerView, &RouterView::shiftOperation);
    page->addSeparator();
    onePage << add(page, tr("Flip"), tr("Ctrl+F"), routerView, &RouterView::flipImage)
            << add(page, tr("Cut..."), tr("Ctrl+C"), routerView, &RouterView::cutOperation)
            << add(page, tr("Truncate Length"), tr("Ctrl+T"), routerView, &RouterView::truncateOperation)
            << add(page, tr("Trim Width"), tr("Ctrl+I"), routerView, &RouterView::trimWidthOperation);
    page->addSeparator();
    onePage << add(page, tr("Rotate 90"), tr("Ctrl+Right"), routerView, &RouterView::rot90Operation)
            << add(page, tr("Rotate 90 CCW"), tr("Ctrl+Left"), routerView, &RouterView::rot90CCWOperation)
            << add(page, tr("Rotate 90 CCW Scale"), tr("Shift+Right"), routerView, &RouterView::rot90CCWScaleOperation)
            << add(page, tr("Rotate 90 Scale"), tr("Shift+Left"), routerView, &RouterView::rot90ScaleOperation);
    page->addSeparator();
    // The triggered signal carries a bool, which does not fit the file name parameter of
    // printSelectedRecords. The lambda drops it, so the default empty name is used.
    QAction *print
        = add(page, tr("Print..."), tr("Ctrl+P"), routerList, [this] { routerList->printSelectedRecords(); });
    print->setVisible(!web);
    // Print and Email share Ctrl+P without clashing: exactly one of them is visible, depending on
    // the client mode, and Qt ignores the shortcut of a hidden action.
    QAction *mail = add(page, tr("Email..."), tr("Ctrl+P"), routerList, &RouterList::emailSelectedRecords);
    mail->setVisible(web);
    QAction *pdf
        = add(page, tr("Export as PDF..."), tr("Ctrl+Shift+P"), routerList, &RouterList::exportPDFSelectedRecords);
    pdf->setVisible(!web);
    anyPage << print << mail << pdf;
    page->addSeparator();
    add(page, tr("Previous"), tr("Ctrl+Up"), routerList, &RouterList::moveToPrevAvail);
    add(page, tr("Next"), tr("Ctrl+Down"), routerList, &RouterList::moveToNextAvail);
    page->addSeparator();
    onePage << add(page, tr("Context"), tr("Ctrl+N"), routerList, &RouterList::recordContext);
    page->addSeparator();
    onePage << add(page, tr("Reset"), tr("Ctrl+X"), routerList, &RouterList::resetImage);

    QMenu *act = bar->addMenu(tr("&Action"));
    onePage << add(act, tr("Rotate/Shift/Identify..."), QString(), routerView, &RouterView::alignReadBarcode);
    QAction *move = add(act, tr("Move..."), tr("Ctrl+M"), routerView, &RouterView::moveOperation);
    move->setVisible(!web);
    onePage << move;
    anyPage << add(act, tr("Discard..."), tr("Ctrl+D"), routerList, &RouterList::confirmDeleteAndMoveToNext);

    QMenu *help = bar->addMenu(tr(" &Help "));
    add(help, tr("Topics"), QString(), this, &RouterMain::HelpContents);
    help->addSeparator();
    add(help, tr("About"), QString(), this, &RouterMain::HelpAbout)->setMenuRole(QAction::NoRole);

    // The context menu holds the same Page and Action menus as the menu bar, so enabling or hiding
    // an action shows in both places.
    context = new QMenu(this);
    context->addMenu(page);
    context->addMenu(act);
}

// With n = 0 both groups and the keys panel are off; with n = 1 everything is on; with n = 3 the
// onePage actions are off, the anyPage actions stay on and the button reads "Identify All".
void RouterMain::pagesSelected(int n)
{
    if (!keysDialog)
        return;
    keysDialog->ok_button->setText(n < 2 ? tr("Identify") : tr("Identify All"));
    for (QAction *a : onePage)
        a->setEnabled(n == 1);
    for (QAction *a : anyPage)
        a->setEnabled(n != 0);
    keysDialog->setEnabled(n != 0);
}

// With fewer than two rows selected the view handles the keys. Otherwise they are packed as text:
// study 12, plate 3, visit 5 gives "12|3|5", or "12|3" without a visit.
void RouterMain::slotIdentified(int study, int plate, int visit, bool hasVisit)
{
    if (routerList->selectedItems().size() < 2) {
        routerView->slotIdentified(study, plate, visit, hasVisit);
        return;
    }
    const QString keys
        = hasVisit ? QString::asprintf("%d|%d|%d", study, plate, visit) : QString::asprintf("%d|%d", study, plate);
    // Only selected pages whose fax is locked by this user are sent, so the request may cover
    // fewer pages than are selected. If none is locked, nothing is sent.
    const QStringList names = routerList->selectedLockedRecords();
    if (names.isEmpty()) {
        MesgForm::warning(
            this, QStringLiteral("VXrouter") + tr(" - identify"), tr("Must\nacquire locks in order to identify fax!"));
        return;
    }
    // The wait is entered only if the request went out. The list is told to move on only after
    // status 200, with localOnly set because this request has already dealt with the pages.
    if (dbHandler->sendRequest(DBR_IdentifyRouterImages, keys, names.join(QLatin1Char('|')))
        && dbHandler->execEventLoop() == 200)
        routerList->imageProcessed(true);
}

void RouterMain::statusMessage(QString text)
{
    messageLabel->setText(text);
}

// QStatusBar also emits messageChanged with an empty text when a temporary message goes away, and
// that clears this label.
void RouterMain::statusMessageConst(const QString &text)
{
    messageLabel->setText(text);
}

void RouterMain::statusMessage3(QString text)
{
    message2Label->setText(text);
}

void RouterMain::recordCounts(int n, int busy)
{
    countsLabel->setText(tr("%1 routable pages (%2 busy)").arg(n).arg(busy));
}

// The flag makes repeated calls harmless. Only the filter is removed: an idleTimer that is already
// running keeps running unless the caller stops it.
void RouterMain::stopIdleTracking()
{
    if (filterInstalled)
        qApp->removeEventFilter(this);
    filterInstalled = false;
}

// Climbs from the object through its parents, so a click on the list's inner viewport counts as a
// click on the list. A null object gives false.
bool RouterMain::inRouterPart(QObject *watched) const
{
    for (QObject *o = watched; o; o = o->parent())
        if (o == routerView || o == routerList)
            return true;
    return false;
}

// Input events only restart the idle countdown and then continue to their target. The context menu
// over the view or the list is the one event consumed here.
bool RouterMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        idleTimer->start(idleInterval);
        break;
    case QEvent::ContextMenu:
        idleTimer->start(idleInterval);
        // Returning true ends delivery. Otherwise an ignored event would be passed on to the
        // parent widget, come through this filter again and open the menu a second time.
        if (context && routerView && inRouterPart(watched)) {
            context->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::Resize:
        // The window, the view or its visible area changed size: a fit
        // zoom is fitted again. The viewer's own resizes do not count, or
        // each fit would ask for the next.
        if (routerView && keysDialog && (watched == this || watched == routerView || watched == routerView->viewport()))
            routerView->setZoomIndex(keysDialog->zoom_combo->currentIndex());
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The reason can be set after the timer is started, because slotNotifyForcedExit runs only once
// control returns to the event loop. 1 stands for an idle logout.
void RouterMain::slotIdleTimeout()
{
    stopIdleTracking();
    notifyTimer->start();
    setting.Logout = 1;
}

// Reached both from the connection's disconnected signal and from slotResponseError. If both
// happen before notifyTimer fires, the second start merely restarts it and the user gets one
// notice. 2 stands for a lost connection.
void RouterMain::slotForcedExit()
{
    stopIdleTracking();
    notifyTimer->start();
    setting.Logout = 2;
}

// Settings are saved before the signal goes out, while the logout reason is still set, so that
// restoreSetting can explain it at the next start.
void RouterMain::slotNotifyForcedExit()
{
    QString title;
    QString text;
    if (setting.Logout == 1) {
        title = QStringLiteral("VXrouter") + tr(" - Auto Logout");
        text = tr("You have been automatically logged out of your current session.");
    } else {
        title = QStringLiteral("VXrouter") + tr(" - Network Error");
        text = tr("A fatal error has been detected while communicating with the central server!\nYou have been "
                  "logged out!");
    }
    saveSetting();
    emit autoLogout(title, text);
}

// Statuses 600 to 602 end the session. Any other error is shown as a warning and the window stays
// open.
void RouterMain::slotResponseError(DB_REQ, DBEvent *event)
{
    if (event->status == 600 || event->status == 601 || event->status == 602) {
        slotForcedExit();
        return;
    }
    MesgForm::warning(this, QStringLiteral("error"), routerHtml(event->message), QString());
}

// The web client is maximized, ignores the saved place and drops any logout reason without a
// message. Elsewhere the place is restored first, and the notice appears over the visible window.
void RouterMain::restoreSetting()
{
    setting.read();
    if (isWebClient()) {
        showMaximized();
        setting.Logout = 0;
        return;
    }
    const int w = setting.Width;
    const int h = setting.Height;
    resize(w, h);
    // A saved top edge of exactly 0 becomes 22; other values, negative ones included, are kept.
    if (setting.Ypos == 0)
        setting.Ypos = 22;
    // The place saved is the window's own area, and it comes back as that.
    restoreWindowPlace(this, QRect(setting.Xpos, setting.Ypos, w, h));
    show();
    // Resizing to the size a widget already has does nothing, so the width is changed by one pixel
    // and back: 1000 becomes 1001, then 1000 again.
    resize(w + 1, h);
    resize(w, h);
    if (setting.Logout == 0)
        return;
    QString title;
    QString text;
    if (setting.Logout == 1) {
        title = QStringLiteral("VXrouter") + tr(" - Auto Logout");
        // The text contains markup, so the stored time is escaped before it is joined on.
        text = QStringLiteral("<b>") + tr("You were automatically logged out of your previous session at ")
            + QStringLiteral("</b>") + setting.OutTime.toHtmlEscaped();
    } else {
        title = QStringLiteral("VXrouter") + tr(" - Logout");
        text = QStringLiteral("<b>") + tr("Your previous session was closed due to connection failure at ")
            + QStringLiteral("</b>") + setting.OutTime.toHtmlEscaped();
    }
    // Cleared before the dialog opens, so a save made while it is showing does not carry the old
    // reason into the next session.
    setting.Logout = 0;
    MesgForm::information(this, title, text, QString());
}

// Stamps the time on every save, whatever the reason for leaving. Logout is written as it stands,
// so callers must set it beforehand.
void RouterMain::saveSetting()
{
    setting.OutTime = QDateTime::currentDateTime().toString(Qt::TextDate);
    const QRect place = windowPlace(this);
    setting.Xpos = place.x();
    setting.Ypos = place.y();
    setting.Width = place.width();
    setting.Height = place.height();
    setting.save();
}

// Shared by quit and exit, which differ only in the signal they emit afterwards. The locks are
// released before that signal, while the list and its handler are certain to exist.
void RouterMain::leave()
{
    saveSetting();
    if (db && dbHandler && routerList)
        routerList->releaseLocks();
}

void RouterMain::quit()
{
    leave();
    emit closeRouter();
}

void RouterMain::exit()
{
    leave();
    emit exitRouter();
}

// The filter is removed before the timers are stopped, since a further input event could otherwise
// start idleTimer again. Neither closeRouter nor exitRouter is emitted on this path.
void RouterMain::closeEvent(QCloseEvent *event)
{
    stopIdleTracking();
    idleTimer->stop();
    notifyTimer->stop();
    saveSetting();
    // Closing through the window system gives the fax locks back as
    // "Close Router" does.
    if (db && dbHandler && routerList)
        routerList->releaseLocks();
    event->accept();
}
