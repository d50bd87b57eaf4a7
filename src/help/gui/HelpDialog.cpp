/*
 * Drives the navigation pane of the help window: contents tree, keyword list, bookmarks and
 * full-text search. initialize() must run after construction, as it sets the cache folder, the
 * connections and the link menu. Each page is then filled when its tab is first shown, and a flag
 * or pointer keeps that from happening twice. Contents and keywords come from the documentation
 * files through caches stamped with the files' ages, and both supply the pages for the full-text
 * index. A chosen entry leaves as a showLink or showSearchLink signal, while new tabs and windows
 * are requested from the current browser.
 */
#include "help/gui/HelpDialog.h"

#include "help/Config.h"
#include "help/Index.h"
#include "help/Profile.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/MainWindow.h"
#include "help/gui/TabbedBrowser.h"
#include "help/gui/TopicChooser.h"
#include "util/OutputFile.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// The role under which tree items carry their link, while column 0 shows only the title.
constexpr int linkRole = Qt::UserRole + 1000;

// cacheFile() adds a dot and the profile name to these stems, so the profile "default" has its
// dictionary in "indexdb40.dict.default" and each profile name has its own set of files.
const char *const contentStem = "contentdb40";
const char *const keywordStem = "indexdb40";
const char *const dictStem = "indexdb40.dict";
const char *const docListStem = "indexdb40.doc";
const char *const bookmarkStem = "bookmarks";

// The pane's message boxes show file names and the reader's protocol as
// text.
QString boxText(const QString &text)
{
    // Markup characters are escaped, so a file name with "<" or "&" shows as written, and line
    // breaks in the text survive.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace

// Creates the folder when it is absent, but only its last level: mkdir() fails if the parent does
// not exist. The result is false as well when a plain file already has the name.
bool verifyDirectory(const QString &str)
{
    const QFileInfo dirInfo(str);
    if (!dirInfo.exists())
        return QDir().mkdir(str);
    if (!dirInfo.isDir()) {
        qWarning("'%s' exists but is not a directory", str.toLatin1().constData());
        return false;
    }
    return true;
}

// --- the keyword list ---------------------------------------------------------

bool caseInsensitiveLessThan(const QString &as, const QString &bs)
{
    // Compares the common length in lower case and then puts the shorter string first, so "set"
    // comes before "setText". Strings that differ in case alone are equal here, false in both
    // directions, as std::sort requires.
    const qsizetype n = qMin(as.size(), bs.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = as.at(i).toLower();
        const QChar b = bs.at(i).toLower();
        if (a != b)
            return a < b;
    }
    return as.size() < bs.size();
}

// Refills the visible list with the keywords that match and returns the index of the row to
// select. s is the pattern made by keywordPattern(), real the text as typed: s decides what is
// listed, real decides which prefix match is best.
QModelIndex IndexListModel::filter(const QString &s, const QString &real)
{
    const QRegularExpression regExp(s, QRegularExpression::CaseInsensitiveOption);
    QStringList list;
    int goodMatch = -1;
    // An empty pattern lists every keyword, and starting at 0 selects the first one collected
    // without any prefix test.
    int perfectMatch = s.isEmpty() ? 0 : -1;

    const QStringList keys = keywordLinks.uniqueKeys();
    for (const QString &key : keys) {
        // The plain text test keeps the list working while the typed text is no valid expression,
        // such as "operator(", for which only the literal comparison is made.
        const bool listed = (regExp.isValid() && key.contains(regExp)) || key.contains(s, Qt::CaseInsensitive);
        if (!listed)
            continue;
        list.append(key);
        const int p = int(list.size() - 1);
        // The first keyword that starts with the typed text is the good match, and one of the same
        // length is the perfect match, whatever its case. Afterwards only an identical spelling
        // can replace it: for the typed text "set", if "Set" comes first it is taken, and a later
        // "set" takes over.
        if (perfectMatch == -1) {
            if (key.startsWith(real, Qt::CaseInsensitive)) {
                if (goodMatch == -1)
                    goodMatch = p;
                if (real.size() == key.size())
                    perfectMatch = p;
            }
        } else if (key == s) {
            perfectMatch = p;
        }
    }

    int bestMatch = perfectMatch;
    if (bestMatch == -1)
        bestMatch = goodMatch;
    bestMatch = qMax(0, bestMatch);
    // The best match is remembered by its text, because the sort below moves the rows and makes
    // bestMatch meaningless as a position.
    const QString matchText = list.value(bestMatch);

    std::sort(list.begin(), list.end(), caseInsensitiveLessThan);
    setStringList(list);
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) == matchText)
            return index(i, 0, QModelIndex());
    // Only an empty list gets here; row 0 does not exist then, so the index returned is invalid
    // and nothing is selected.
    return index(bestMatch, 0, QModelIndex());
}

// Keeps one link for a page: the anchor is cut off and the rest is looked for in the links already
// held, ignoring case. After "/doc/a.html#x", the link "/doc/a.html#y" is dropped, so the first
// anchor added is the one that stays.
void HelpNavigationListItem::addLink(const QString &link)
{
    const QString lnk = HelpDialog::removeAnchorFromLink(link);
    for (const QString &l : std::as_const(linkList))
        if (l.contains(lnk, Qt::CaseInsensitive))
            return;
    linkList << link;
}

// The answer is Invalid or Acceptable, never Intermediate, so the line edit refuses a forbidden
// character as it is typed. Beyond letters and digits it lets through quotes for phrases, the
// star, space, hyphen and underscore. Empty text is acceptable.
QValidator::State SearchValidator::validate(QString &str, int &) const
{
    for (const QChar c : std::as_const(str)) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && c != QLatin1Char('`') && c != QLatin1Char('"')
            && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('*'))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// --- the pane -----------------------------------------------------------------

HelpDialog::HelpDialog(QWidget *parent, MainWindow *h)
    : QWidget(parent)
    , help(h)
{
    ui.setupUi(this);
    for (QTreeWidget *tree : { ui.listContents, ui.listBookmarks }) {
        tree->setUniformRowHeights(true);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->headerItem()->setHidden(true);
        tree->header()->hide();
    }
    ui.searchButton->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_S));

    keywordModel = new IndexListModel(this);
    ui.listIndex->setModel(keywordModel);
    ui.listIndex->setLayoutMode(QListView::Batched);

    ui.helpButton->hide();

    // The keyword index page is built but not offered.
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        // The ampersand marking the shortcut key is removed first, since it may stand inside the
        // word that is looked for. The loop ends after the removal because the later tabs have
        // moved down by one.
        const QString text = ui.tabWidget->tabText(i).remove(QLatin1Char('&'));
        if (text.contains(tr("Index"))) {
            ui.tabWidget->removeTab(i);
            break;
        }
    }
}

HelpDialog::~HelpDialog()
{
    // The index is created without a parent, so the pane has to delete it itself.
    delete searchIndex;
}

QString HelpDialog::cacheFile(const QString &stem) const
{
    const Config *config = Config::configuration();
    return cacheFilesPath + QDir::separator() + stem + QLatin1Char('.') + (config ? config->profileName() : QString());
}

void HelpDialog::initialize()
{
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &HelpDialog::currentTabChanged);
    connect(ui.listContents, &QTreeWidget::itemActivated, this, qOverload<QTreeWidgetItem *>(&HelpDialog::showTopic));
    connect(ui.listContents, &QWidget::customContextMenuRequested, this, &HelpDialog::showTreeItemMenu);
    connect(ui.editIndex, &QLineEdit::returnPressed, this, qOverload<>(&HelpDialog::showTopic));
    // textEdited fires only for the user's typing, so setting the text from code, as
    // showIndexItemMenu() does, does not filter the list again.
    connect(ui.editIndex, &QLineEdit::textEdited, this, &HelpDialog::searchInIndex);
    connect(ui.listIndex, &QListView::activated, this, qOverload<>(&HelpDialog::showTopic));
    connect(ui.listIndex, &QWidget::customContextMenuRequested, this, &HelpDialog::showIndexItemMenu);
    connect(ui.listBookmarks, &QTreeWidget::itemActivated, this, qOverload<QTreeWidgetItem *>(&HelpDialog::showTopic));
    connect(ui.listBookmarks, &QWidget::customContextMenuRequested, this, &HelpDialog::showTreeItemMenu);
    connect(ui.termsEdit, &QLineEdit::textChanged, this, &HelpDialog::updateSearchButton);
    connect(ui.resultBox, &QWidget::customContextMenuRequested, this, &HelpDialog::showListItemMenu);
    // lastWinClosed() sets the flag that lets a running keyword build stop early.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, &HelpDialog::lastWinClosed);

    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // not see the clicks.
    ui.listContents->viewport()->installEventFilter(this);
    ui.editIndex->installEventFilter(this);

    // Must be set before removeOldCacheFiles() and setupTitleMap(), which build their file names
    // from this folder.
    cacheFilesPath = MainWindow::cacheFolder();

    ui.framePrepare->hide();
    ui.termsEdit->setValidator(new SearchValidator(ui.termsEdit));

    actionOpenCurrentTab = new QAction(this);
    actionOpenCurrentTab->setText(tr("Open Link in Current Tab"));
    actionOpenLinkInNewWindow = new QAction(this);
    actionOpenLinkInNewWindow->setText(tr("Open Link in New Window"));
    actionOpenLinkInNewTab = new QAction(this);
    actionOpenLinkInNewTab->setText(tr("Open Link in New Tab"));
    itemPopup = new QMenu(this);
    itemPopup->addAction(actionOpenCurrentTab);
    itemPopup->addAction(actionOpenLinkInNewWindow);
    itemPopup->addAction(actionOpenLinkInNewTab);

    ui.tabWidget->setElideMode(Qt::ElideNone);

    // All done flags and the old index are reset before anything is loaded; a flag left set would
    // make its page skip loading and keep the former state.
    contentList.clear();
    initDoneMsgShown = false;
    delete searchIndex;
    searchIndex = nullptr;
    indexDone = false;
    bookmarksInserted = false;
    titleMapDone = false;
    contentsInserted = false;
    // The caches start afresh in every help window; the user's bookmarks stay.
    removeOldCacheFiles();

    setupTitleMap();
    // The tab already in front sends no currentChanged signal, so its page is filled by a direct
    // call.
    currentTabChanged(0);
}

void HelpDialog::processEvents()
{
    // Lets the window repaint and timers run during long work, while clicks and keys wait. Queued
    // calls can still arrive here, which is why the loading methods need their flags set before
    // they call it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HelpDialog::lastWinClosed()
{
    lwClosed = true;
}

// With onlyFulltextSearchIndex set, just the dictionary and document list go, and the contents and
// keyword caches stay. The bookmark stem is in neither group.
void HelpDialog::removeOldCacheFiles(bool onlyFulltextSearchIndex)
{
    if (!verifyDirectory(cacheFilesPath)) {
        qWarning("Failed to created vivudovoz directory");
        return;
    }
    QStringList stems;
    stems << QLatin1String(dictStem) << QLatin1String(docListStem);
    if (!onlyFulltextSearchIndex)
        stems << QLatin1String(keywordStem) << QLatin1String(contentStem);
    for (const QString &stem : std::as_const(stems)) {
        const QString file = cacheFile(stem);
        if (QFile::exists(file))
            QFile::remove(file);
    }
}

void HelpDialog::timerEvent(QTimerEvent *e)
{
    // Fades the window out and then quits. Opacity drops by 4 a tick from 255, so the 63rd tick
    // leaves 3 and the 64th gives -1, which stops the timer and ends the application.
    static int opacity = 255;
    help->setWindowOpacity((opacity -= 4) / 255.0);
    if (opacity <= 0) {
        killTimer(e->timerId());
        QCoreApplication::quit();
    }
}

// The current stamp of the documentation files. getAllContents() and loadIndexFile() compare it
// with the one stored in their cache, and a difference makes them rebuild.
quint32 HelpDialog::getFileAges()
{
    const Config *config = Config::configuration();
    return helpFileAges(config ? config->docFiles() : QStringList());
}

// --- contents -----------------------------------------------------------------

void HelpDialog::setupTitleMap()
{
    if (titleMapDone)
        return;
    // Without a configuration the method returns with titleMapDone still false, so a later call
    // can try again.
    Config *config = Config::configuration();
    if (!config)
        return;

    bool needRebuild = false;
    // One missing file is enough to replace the default profile: a new one is saved and loaded
    // back, and the caches are dropped below. A profile with another name is left as it is, and
    // readDocFile() reports its missing files.
    if (config->profileName() == QLatin1String("default")) {
        const QStringList docs = config->docFiles();
        for (const QString &doc : docs) {
            if (!QFile::exists(doc)) {
                Profile *profile = Profile::createDefaultProfile();
                config->saveProfile(profile);
                delete profile;
                config->loadDefaultProfile();
                needRebuild = true;
                break;
            }
        }
    }

    if (needRebuild || config->docRebuild()) {
        removeOldCacheFiles();
        // The request is cleared and saved at once; otherwise the next start would find it still
        // set and rebuild again.
        config->setDocRebuild(false);
        config->saveProfile(config->profile());
    }
    if (contentList.isEmpty())
        getAllContents();

    titleMapDone = true;
    // Links are kept with their anchors, and a link that occurs twice ends up with the title met
    // last.
    titleMap.clear();
    for (const ContentsOfFile &file : std::as_const(contentList))
        for (const ContentItem &item : file.second)
            titleMap[item.link] = item.title.trimmed();
    processEvents();
}

void HelpDialog::getAllContents()
{
    // The list must be empty at this point, because buildContentDict() appends to it.
    contentList.clear();
    QFile contentFile(cacheFile(QLatin1String(contentStem)));
    if (!contentFile.open(QFile::ReadOnly)) {
        buildContentDict();
        return;
    }

    quint32 fileAges = 0;
    QList<ContentsOfFile> read;
    // The cache is read into a local list and accepted only if it was read to its end and its
    // stamp equals the current one. A damaged file therefore leaves no partial entries in
    // contentList.
    const bool whole = readContentCache(&contentFile, &fileAges, &read);
    contentFile.close();
    if (whole && fileAges == getFileAges()) {
        contentList = read;
        processEvents();
        return;
    }
    // A stale or damaged cache is built again, with the full-text index.
    removeOldCacheFiles(true);
    buildContentDict();
}

// Returns a parser that has read the file, or null after telling the user why not, so callers
// simply go on with the next file. The modification time is added to fileAges before parsing, so a
// file that exists but cannot be parsed still counts in the stamp, while a missing one adds
// nothing. The sum wraps at 32 bits, which does no harm to a test for equality.
std::unique_ptr<DocuParser> HelpDialog::readDocFile(const QString &doc, quint32 *fileAges)
{
    QFile file(doc);
    if (!file.exists()) {
        MesgForm::warning(this, tr("Warning"),
            boxText(
                tr("Documentation file %1 does not exist!\nSkipping file.").arg(QFileInfo(file).absoluteFilePath())),
            tr("OK"));
        return nullptr;
    }
    *fileAges += quint32(QFileInfo(file).lastModified().toSecsSinceEpoch());
    std::unique_ptr<DocuParser> handler(DocuParser::createParser(doc));
    if (!handler) {
        MesgForm::warning(this, tr("Warning"),
            boxText(
                tr("Documentation file %1 is not compatible!\nSkipping file.").arg(QFileInfo(file).absoluteFilePath())),
            tr("OK"));
        return nullptr;
    }
    const bool ok = handler->parse(&file);
    file.close();
    if (!ok) {
        MesgForm::critical(this, tr("Parse Error"),
            boxText(tr("In file %1:\n%2").arg(QFileInfo(file).absoluteFilePath(), handler->errorProtocol())), tr("OK"));
        return nullptr;
    }
    return handler;
}

void HelpDialog::buildContentDict()
{
    const Config *config = Config::configuration();
    const QStringList docuFiles = config ? config->docFiles() : QStringList();

    // The stamp is added up while the files are read and stored along with their contents, ready
    // for the comparison in getAllContents().
    quint32 fileAges = 0;
    for (const QString &doc : docuFiles) {
        if (const std::unique_ptr<DocuParser> handler = readDocFile(doc, &fileAges))
            contentList.append(ContentsOfFile(doc, handler->getContentItems()));
    }

    QFile contentOut(cacheFile(QLatin1String(contentStem)));
    // If the cache cannot be written, contentList still serves this session and the files are
    // parsed again next time.
    if (contentOut.open(QFile::WriteOnly | QFile::Truncate))
        writeContentCache(&contentOut, fileAges, contentList);
}

void HelpDialog::insertContents()
{
    if (contentsInserted)
        return;
    if (contentList.isEmpty())
        getAllContents();
    // Set before the tree is filled, because processEvents() below can deliver another queued
    // call, which would clear the tree while this one is still adding to it.
    contentsInserted = true;

    ui.listContents->clear();
    setCursor(Qt::WaitCursor);
    if (!titleMapDone)
        setupTitleMap();

    // The entries have to stay in the order of the documentation file, which sorting would
    // destroy.
    ui.listContents->setSortingEnabled(false);
    for (const ContentsOfFile &file : std::as_const(contentList)) {
        // The chain of items from the documentation's item down to the item
        // made last; an entry hangs below the nearest shallower one, so a
        // depth that jumps never leaves an entry without a parent.
        QList<QPair<QTreeWidgetItem *, int>> chain;
        for (const ContentItem &item : file.second) {
            if (item.depth == 0) {
                auto *top = new QTreeWidgetItem(ui.listContents);
                top->setIcon(0, QIcon(QStringLiteral(":/images/mac/book.png")));
                top->setText(0, item.title);
                top->setData(0, linkRole, item.link);
                chain.clear();
                chain.append(qMakePair(top, 0));
                continue;
            }
            // An entry that comes before the first one of depth 0 has nothing to hang from and is
            // left out.
            if (chain.isEmpty())
                continue;
            // Removes the entries that are as deep as the new one or deeper, but never the top
            // item. For depths 0, 1, 2, 1 the last entry removes the 2 and the first 1 and hangs
            // below the top; for 0, 3, 2 the entry of depth 2 removes the 3 and also lands below
            // the top.
            while (chain.size() > 1 && chain.last().second >= item.depth)
                chain.removeLast();
            auto *child = new QTreeWidgetItem(chain.last().first);
            child->setText(0, item.title);
            child->setData(0, linkRole, item.link);
            chain.append(qMakePair(child, item.depth));
        }
        processEvents();
    }
    setCursor(Qt::ArrowCursor);
    showInitDoneMessage();
}

// Searches the descendants of item depth first; item itself is not tested. An entry matches when
// its link is the beginning of the one sought, so "/doc/a.html" is found for "/doc/a.html#x". A
// child is tested before its own children, so a page's entry wins over the sections below it.
QTreeWidgetItem *HelpDialog::locateLink(QTreeWidgetItem *item, const QString &link)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (link.startsWith(child->data(0, linkRole).toString()))
            return child;
        if (child->childCount() > 0)
            if (QTreeWidgetItem *found = locateLink(child, link))
                return found;
    }
    return nullptr;
}

void HelpDialog::locateContents(const QString &link)
{
    if (!contentsInserted)
        insertContents();

    QString findLink(link);
    if (findLink.contains(QLatin1String("file:///"))) {
        if (findLink.size() > 9 && findLink.at(9) == QLatin1Char(':'))
            findLink.replace(0, 8, QLatin1String("file:"));
        else
            findLink.replace(0, 8, QLatin1String("file:/"));
    }

    QTreeWidgetItem *item = nullptr;
    const int count = ui.listContents->topLevelItemCount();
    // The top items are tried first, and their descendants only when none of them matches.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *top = ui.listContents->topLevelItem(i);
        if (findLink.startsWith(top->data(0, linkRole).toString())) {
            item = top;
            break;
        }
    }
    for (int i = 0; !item && i < count; ++i)
        item = locateLink(ui.listContents->topLevelItem(i), findLink);

    const QList<QTreeWidgetItem *> selected = ui.listContents->selectedItems();
    for (QTreeWidgetItem *sel : selected)
        sel->setSelected(false);
    // A null item is passed on when nothing was found, so the tree has no current entry instead of
    // an unrelated one.
    ui.listContents->setCurrentItem(item);
    if (item) {
        item->setSelected(true);
        ui.listContents->scrollToItem(item);
    }
}

// Looks up the page without its anchor and falls back to the link itself, so a list of topics has
// no blank row for an unknown page.
QString HelpDialog::titleOfLink(const QString &link)
{
    const QString s = titleMap.value(removeAnchorFromLink(link));
    return s.isEmpty() ? link : s;
}

// Only a "#" after the last slash counts as an anchor: "/doc/a.html#x" becomes "/doc/a.html",
// while "/doc/c#/a.html" stays whole because its "#" belongs to a folder. A link without any slash
// is returned unchanged.
QString HelpDialog::removeAnchorFromLink(const QString &link)
{
    const qsizetype slash = qMax(link.lastIndexOf(QLatin1Char('/')), link.lastIndexOf(QDir::separator()));
    if (slash >= 0) {
        const qsizetype hash = link.lastIndexOf(QLatin1Char('#'));
        if (hash > slash)
            return link.left(hash);
    }
    return link;
}

void HelpDialog::currentTabChanged(int index)
{
    QWidget *page = ui.tabWidget->widget(index);
    if (!page)
        return;
    // The page is recognised by its object name, as tab positions change when the constructor
    // removes one. The zero timers let the new tab appear before the slow loading starts;
    // bookmarks are read at once.
    const QString name = page->objectName();
    if (name == QLatin1String("indexPage"))
        QTimer::singleShot(0, this, &HelpDialog::loadIndexFile);
    else if (name == QLatin1String("bookmarkPage"))
        insertBookmarks();
    else if (name == QLatin1String("contentPage"))
        QTimer::singleShot(0, this, &HelpDialog::insertContents);
    else if (name == QLatin1String("searchPage"))
        QTimer::singleShot(0, this, &HelpDialog::setupFullTextIndex);
}

// The item serves only as a null check: the topic shown is that of the front page's current entry.
void HelpDialog::showTopic(QTreeWidgetItem *item)
{
    if (item)
        showTopic();
}

void HelpDialog::showTopic()
{
    const QString name = ui.tabWidget->currentWidget() ? ui.tabWidget->currentWidget()->objectName() : QString();
    if (name == QLatin1String("indexPage"))
        showIndexTopic();
    else if (name == QLatin1String("bookmarkPage"))
        showBookmarkTopic();
    else if (name == QLatin1String("contentPage"))
        showContentsTopic();
}

void HelpDialog::showContentsTopic()
{
    if (QTreeWidgetItem *i = ui.listContents->currentItem())
        emit showLink(i->data(0, linkRole).toString());
}

void HelpDialog::showTreeItemMenu(const QPoint &pos)
{
    // Both trees are connected to this slot and sender() tells which one asked, so a direct call,
    // having no sender, does nothing.
    auto *treeWidget = qobject_cast<QTreeWidget *>(sender());
    if (!treeWidget)
        return;
    QTreeWidgetItem *item = treeWidget->itemAt(pos);
    if (!item)
        return;

    // exec() returns null when the menu is dismissed, and then neither branch runs. The current
    // tab is served through the tree's current entry, the other two actions use the entry under
    // the pointer.
    QAction *action = itemPopup->exec(treeWidget->viewport()->mapToGlobal(pos));
    if (action == actionOpenCurrentTab) {
        if (ui.tabWidget->currentWidget()->objectName() == QLatin1String("contentPage"))
            showContentsTopic();
        else
            showBookmarkTopic();
    } else if (action) {
        HelpWindow *hw = help->browsers()->currentBrowser();
        const QString link = item->data(0, linkRole).toString();
        if (action == actionOpenLinkInNewWindow)
            hw->openLinkInNewWindow(link);
        else
            hw->openLinkInNewPage(link);
    }
}

bool HelpDialog::eventFilter(QObject *o, QEvent *e)
{
    if (o == ui.editIndex && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(e)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // The list moves its selection while the keyboard focus stays in the edit field, so
            // the user can go on typing.
            QCoreApplication::sendEvent(ui.listIndex, e);
            break;
        default:
            break;
        }
    } else if (o == ui.listContents->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            const QPoint pos = me->position().toPoint();
            QTreeWidgetItem *item = ui.listContents->itemAt(pos);
            // itemAt() accepts the whole row, so the rectangle is tested too: a click on the
            // expand arrow or the indentation opens no topic.
            if (item && ui.listContents->visualItemRect(item).contains(pos))
                showTopic();
        }
    }
    return QWidget::eventFilter(o, e);
}

void HelpDialog::toggle(QWidget *page)
{
    auto *dock = qobject_cast<QDockWidget *>(parentWidget());
    // Asking for the page already in front hides the pane; any other request brings that page
    // forward and shows the dock. Without a dock widget as parent only the page changes.
    if (isVisible() && ui.tabWidget->currentWidget() == page) {
        if (dock)
            dock->hide();
        return;
    }
    ui.tabWidget->setCurrentWidget(page);
    if (dock)
        dock->show();
}

void HelpDialog::toggleContents()
{
    toggle(ui.contentPage);
}

// The keyword index page is not among the tabs; its key shows the pane.
void HelpDialog::toggleIndex()
{
    if (auto *dock = qobject_cast<QDockWidget *>(parentWidget()))
        dock->show();
}

void HelpDialog::toggleBookmarks()
{
    toggle(ui.bookmarkPage);
}

void HelpDialog::toggleSearch()
{
    toggle(ui.searchPage);
}

void HelpDialog::showInitDoneMessage()
{
    if (initDoneMsgShown)
        return;
    initDoneMsgShown = true;
    help->statusBar()->showMessage(tr("Done"), 3000);
}

void HelpDialog::setIndexingProgress(int prog)
{
    // Called for each progress signal of the index; handling events here keeps the bar moving
    // while the indexing occupies the thread.
    ui.progressPrepare->setValue(prog);
    processEvents();
}

// --- the keyword index --------------------------------------------------------

void HelpDialog::buildKeywordDB()
{
    const Config *config = Config::configuration();
    const QStringList addDocuFiles = config ? config->docFiles() : QStringList();

    ui.labelPrepare->setText(tr("Prepare..."));
    // A range of 0 to 0 makes the bar show a busy state, as the number of keywords is not known in
    // advance. loadIndexFile() sets the range back to 0 to 100.
    ui.progressPrepare->setRange(0, 0);
    ui.progressPrepare->setValue(0);
    processEvents();

    QList<IndexKeyword> lst;
    quint32 fileAges = 0;
    for (const QString &doc : addDocuFiles) {
        const std::unique_ptr<DocuParser> handler = readDocFile(doc, &fileAges);
        if (!handler)
            continue;

        const QList<IndexItem *> indLst = handler->getIndexItems();
        int counter = 0;
        for (const IndexItem *indItem : indLst) {
            lst.append(IndexKeyword(indItem->keyword, indItem->link));
            // Events are handled after every hundredth keyword, which is also when a closed last
            // window is noticed. Returning there skips the writing, so a partial list never
            // becomes a cache.
            if (++counter % 100 == 0) {
                ui.progressPrepare->setValue(counter);
                processEvents();
                if (lwClosed)
                    return;
            }
        }
    }
    if (!lst.isEmpty())
        std::sort(lst.begin(), lst.end());

    if (!verifyDirectory(cacheFilesPath))
        return;
    // The keywords reach loadIndexFile() only through this file, which it opens again after the
    // build.
    QFile indexout(cacheFile(QLatin1String(keywordStem)));
    if (indexout.open(QFile::WriteOnly | QFile::Truncate))
        writeKeywordCache(&indexout, fileAges, lst);
}

void HelpDialog::loadIndexFile()
{
    if (indexDone)
        return;

    setCursor(Qt::WaitCursor);
    // Set before the first processEvents(), so that a second queued call returns instead of
    // loading the keywords twice.
    indexDone = true;
    ui.labelPrepare->setText(tr("Prepare..."));
    ui.framePrepare->show();
    processEvents();

    ui.progressPrepare->setMaximum(100);
    ui.progressPrepare->setValue(0);
    keywordDocuments.clear();

    QList<IndexKeyword> lst;
    const QString keywordFile = cacheFile(QLatin1String(keywordStem));
    QFile indexFile(keywordFile);
    bool whole = false;
    quint32 fileAges = 0;
    const bool existed = indexFile.open(QFile::ReadOnly);
    if (existed) {
        whole = readKeywordCache(&indexFile, &fileAges, &lst);
        indexFile.close();
    }
    // A cache that is incomplete, absent or older than the documentation is built again and then
    // read from the start.
    if (!whole || fileAges != getFileAges()) {
        buildKeywordDB();
        processEvents();
        // The build stopped because the last window closed, so there is neither a list to load nor
        // anyone to warn.
        if (lwClosed)
            return;
        // A keyword cache that cannot be had leaves the keyword list empty;
        // the help window stays.
        // A cache that could not be had at all and still cannot be opened
        // leaves the keywords unusable; a stale one that cannot be opened
        // again after its rebuild is named.
        if (!indexFile.open(QFile::ReadOnly)) {
            if (existed)
                MesgForm::warning(help, tr("Vu Vivudovoz"),
                    boxText(tr("Cannot open the index file %1").arg(QFileInfo(indexFile).absoluteFilePath())),
                    tr("OK"));
            else
                MesgForm::warning(help, tr("Vu Vivudovoz"),
                    tr("Failed to load keyword index file\nVivudovoz will not work!"), tr("OK"));
            lst.clear();
        } else {
            whole = readKeywordCache(&indexFile, &fileAges, &lst);
            indexFile.close();
            if (!whole) {
                MesgForm::warning(help, tr("Vu Vivudovoz"),
                    boxText(tr("Cannot open the index file %1").arg(QFileInfo(indexFile).absoluteFilePath())),
                    tr("OK"));
                lst.clear();
            }
        }
    }
    ui.progressPrepare->setRange(0, 100);
    ui.progressPrepare->setValue(ui.progressPrepare->maximum());
    processEvents();

    // Each keyword goes into the model, and its page without the anchor is kept for
    // setupFullTextIndex(), which needs the plain document names.
    for (const IndexKeyword &idx : std::as_const(lst)) {
        keywordModel->addLink(idx.keyword, idx.link);
        keywordDocuments << removeAnchorFromLink(idx.link);
    }
    // Follows the loop, so the keywords are published once and not after every addition.
    keywordModel->publish();

    ui.framePrepare->hide();
    showInitDoneMessage();
    setCursor(Qt::ArrowCursor);
}

QString HelpDialog::keywordPattern(const QString &searchString)
{
    static const QRegularExpression atoz(QStringLiteral("[A-Z]"));
    // Text in lower case or already holding ".*" is used as typed, so a pattern written by the
    // user is not changed.
    if (!searchString.contains(atoz) || searchString.contains(QLatin1String(".*")))
        return searchString;
    // Anything may stand before each capital: setText looks for set.*Text.
    QString pattern;
    qsizetype start = 0;
    // Starts at 1 because a capital at the beginning has nothing before it. In "setWindowTitle"
    // the W at 3 adds "set.*", the T at 9 adds "Window.*", and the rest gives
    // "set.*Window.*Title".
    for (qsizetype i = 1; i < searchString.size(); ++i) {
        const char16_t c = searchString.at(i).unicode();
        if (c >= u'A' && c <= u'Z') {
            pattern += searchString.mid(start, i - start) + QLatin1String(".*");
            start = i;
        }
    }
    return pattern + searchString.mid(start);
}

void HelpDialog::searchInIndex(const QString &searchString)
{
    ui.listIndex->setCurrentIndex(keywordModel->filter(keywordPattern(searchString), searchString));
}

void HelpDialog::showIndexTopic()
{
    const int row = ui.listIndex->currentIndex().row();
    if (row == -1 || row >= keywordModel->rowCount())
        return;

    const QString description = keywordModel->stringList().at(row);
    {
        // Signals are blocked so that putting the keyword into the field is not taken as a new
        // search.
        const QSignalBlocker blocker(ui.editIndex);
        ui.editIndex->setText(description);
    }

    QStringList links = keywordModel->links(row);
    if (links.size() == 1) {
        emit showLink(links.first());
    } else {
        // The links are sorted before the titles are made from them, because the chooser gets two
        // lists whose rows must correspond.
        std::sort(links.begin(), links.end());
        QStringList titles;
        for (const QString &l : std::as_const(links))
            titles << titleOfLink(l);
        const QString s = TopicChooser::getLink(this, titles, links, description);
        if (!s.isEmpty())
            emit showLink(s);
    }
    // The row is looked up by its text again and not by the number read before the chooser was
    // open.
    ui.listIndex->setCurrentIndex(keywordModel->index(keywordModel->stringList().indexOf(description)));
    ui.listIndex->scrollTo(ui.listIndex->currentIndex(), QAbstractItemView::PositionAtTop);
}

void HelpDialog::showIndexItemMenu(const QPoint &pos)
{
    auto *listView = qobject_cast<QListView *>(sender());
    if (!listView)
        return;
    const QModelIndex idx = listView->indexAt(pos);
    if (!idx.isValid())
        return;

    QAction *action = itemPopup->exec(listView->viewport()->mapToGlobal(pos));
    if (action == actionOpenCurrentTab) {
        // The current tab takes the list's current row through showTopic(); the other actions take
        // the row that was under the pointer.
        showTopic();
    } else if (action) {
        HelpWindow *hw = help->browsers()->currentBrowser();
        const QString itemName = keywordModel->data(idx, Qt::DisplayRole).toString();
        ui.editIndex->setText(itemName);
        const QStringList links = keywordModel->links(idx.row());
        QString link;
        if (links.size() == 1) {
            link = links.first();
        } else {
            QStringList titles;
            for (const QString &l : links)
                titles << titleOfLink(l);
            link = TopicChooser::getLink(this, titles, links, itemName);
        }
        // An empty answer from the chooser opens nothing.
        if (!link.isEmpty()) {
            if (action == actionOpenLinkInNewWindow)
                hw->openLinkInNewWindow(link);
            else
                hw->openLinkInNewPage(link);
        }
    }
}

// --- bookmarks ----------------------------------------------------------------

void HelpDialog::insertBookmarks()
{
    if (bookmarksInserted)
        return;
    // Set even if the file cannot be opened, so a user without saved bookmarks simply begins with
    // an empty list.
    bookmarksInserted = true;
    ui.listBookmarks->clear();
    QFile f(cacheFile(QLatin1String(bookmarkStem)));
    if (!f.open(QFile::ReadOnly))
        return;
    QTextStream ts(&f);
    // Reads pairs of lines, title and then link, in the order store() writes them.
    while (!ts.atEnd()) {
        auto *i = new QTreeWidgetItem(ui.listBookmarks);
        i->setText(0, ts.readLine());
        i->setData(0, linkRole, ts.readLine());
    }
    ui.buttonRemove->setEnabled(ui.listBookmarks->topLevelItemCount() > 0);
    help->updateBookmarkMenu();
    showInitDoneMessage();
}

void HelpDialog::addBookmark()
{
    // The saved bookmarks must be in the tree first: saveBookmarks() writes the file from the tree
    // alone, so without this the new entry would replace all earlier ones.
    if (!bookmarksInserted)
        insertBookmarks();
    HelpWindow *hw = help->browsers()->currentBrowser();
    if (!hw)
        return;
    const QString link = hw->source().toString();
    QString title = hw->documentTitle();
    if (title.isEmpty())
        title = titleOfLink(link);

    auto *i = new QTreeWidgetItem(ui.listBookmarks);
    i->setText(0, title);
    i->setData(0, linkRole, link);
    ui.buttonRemove->setEnabled(true);
    saveBookmarks();
    help->updateBookmarkMenu();
}

void HelpDialog::on_buttonAdd_clicked()
{
    addBookmark();
}

void HelpDialog::on_buttonRemove_clicked()
{
    if (!ui.listBookmarks->currentItem())
        return;
    // Deleting an item also takes it out of its tree, so the save that follows no longer includes
    // it.
    delete ui.listBookmarks->currentItem();
    saveBookmarks();
    if (ui.listBookmarks->topLevelItemCount() != 0)
        ui.listBookmarks->setCurrentItem(ui.listBookmarks->topLevelItem(0));
    ui.buttonRemove->setEnabled(ui.listBookmarks->topLevelItemCount() > 0);
    help->updateBookmarkMenu();
}

// The user's bookmarks are written whole or not at all: a disk that fills
// keeps the list the file held.
void HelpDialog::saveBookmarks()
{
    OutputFile f(cacheFile(QLatin1String(bookmarkStem)));
    if (!verifyDirectory(cacheFilesPath) || !f.open())
        return;
    QTextStream ts(f.device());
    for (int i = 0; i < ui.listBookmarks->topLevelItemCount(); ++i)
        store(ui.listBookmarks->topLevelItem(i), ts);
    // The stream buffers its text; without the flush the end of the list might not have reached
    // the file at commit.
    ts.flush();
    f.commit();
}

// Two lines a bookmark: a line break in a title or link is kept as a space.
void HelpDialog::store(QTreeWidgetItem *i, QTextStream &ts)
{
    ts << oneLine(i->text(0)) << '\n';
    ts << oneLine(i->data(0, linkRole).toString()) << '\n';
    // Children are written flat after their parent, with no mark of depth, and so come back as
    // top-level entries.
    for (int index = 0; index < i->childCount(); ++index)
        store(i->child(index), ts);
}

void HelpDialog::showBookmarkTopic()
{
    if (QTreeWidgetItem *i = ui.listBookmarks->currentItem())
        emit showLink(i->data(0, linkRole).toString());
}

// --- full-text search ---------------------------------------------------------

void HelpDialog::setupFullTextIndex()
{
    if (searchIndex)
        return;
    // The pointer itself marks the setup as begun, so a later visit to the tab returns at once,
    // even if the cache folder could not be made.
    searchIndex = new Index(QStringList(), QDir::homePath());
    if (!verifyDirectory(cacheFilesPath)) {
        MesgForm::warning(
            help, tr("Vu Vivudovoz"), tr("Failed to save fulltext search index\nVivudovoz will not work!"), tr("OK"));
        return;
    }
    // Both file names have to be set before readDict() and writeDict() are called.
    searchIndex->setDictionaryFile(cacheFile(QLatin1String(dictStem)));
    searchIndex->setDocListFile(cacheFile(QLatin1String(docListStem)));
    processEvents();
    connect(searchIndex, &Index::indexingProgress, this, &HelpDialog::setIndexingProgress);

    // A dictionary that cannot be read is built again.
    bool haveDictionary = false;
    if (QFile::exists(cacheFile(QLatin1String(dictStem)))) {
        setCursor(Qt::WaitCursor);
        help->statusBar()->showMessage(tr("Reading dictionary..."));
        processEvents();
        haveDictionary = searchIndex->readDict();
        help->statusBar()->showMessage(tr("Done"), 3000);
        setCursor(Qt::ArrowCursor);
    }
    if (!haveDictionary) {
        // Pages come from the contents and from the keywords, and the set merges them:
        // "/doc/a.html#x" and "/doc/a.html#y" give one document to index.
        QSet<QString> documentSet;
        for (auto it = titleMap.cbegin(); it != titleMap.cend(); ++it) {
            const QString page = removeAnchorFromLink(it.key());
            if (!page.isEmpty())
                documentSet.insert(page);
        }
        // Fills keywordDocuments unless that has happened already; the loop below relies on it.
        loadIndexFile();
        for (const QString &doc : std::as_const(keywordDocuments))
            if (!doc.isEmpty())
                documentSet.insert(doc);
        QStringList documentList = documentSet.values();
        // A set has no fixed order, so the sort gives the same documents the same sequence in each
        // run.
        std::sort(documentList.begin(), documentList.end());
        searchIndex->setDocList(documentList);

        help->statusBar()->clearMessage();
        setCursor(Qt::WaitCursor);
        ui.labelPrepare->setText(tr("Indexing files..."));
        ui.progressPrepare->setMaximum(100);
        ui.progressPrepare->reset();
        ui.progressPrepare->show();
        ui.framePrepare->show();
        processEvents();
        if (searchIndex->makeIndex() == -1)
            return;
        searchIndex->writeDict();
        ui.progressPrepare->setValue(100);
        ui.framePrepare->hide();
        setCursor(Qt::ArrowCursor);
        showInitDoneMessage();
    }
    // The names were needed only for the document list, and loadIndexFile() does not run again to
    // need them.
    keywordDocuments.clear();
}

void HelpDialog::on_termsEdit_returnPressed()
{
    startSearch();
}

void HelpDialog::updateSearchButton(const QString &txt)
{
    ui.searchButton->setDisabled(txt.isEmpty());
}

void HelpDialog::on_searchButton_clicked()
{
    startSearch();
}

void HelpDialog::startSearch()
{
    // Splits the input into terms, phrases and the words of phrases. With an error in the input
    // the earlier results stay in the list, as the method returns before clearing them.
    const SearchRequest request = parseSearchText(ui.termsEdit->text());
    terms = request.terms;
    searchTerms = request.terms;
    if (!request.error.isEmpty()) {
        MesgForm::warning(this, tr("Full Text Search"), request.error, tr("OK"));
        return;
    }

    setCursor(Qt::WaitCursor);
    foundPages.clear();
    // Without an index foundPages stays empty, so the loop below never reaches the null
    // searchIndex.
    if (searchIndex)
        foundPages = searchIndex->query(request.terms, request.phrases, request.phraseWords);
    help->statusBar()->showMessage(
        tr(QStringLiteral("%1 documents found.").arg(foundPages.size()).toUtf8().constData()), 3000);
    ui.resultBox->clear();
    // Row n of the box belongs to foundPages[n]; showResultPage() and showListItemMenu() look
    // pages up by row, so the box must not be sorted or filtered on its own.
    for (const QString &page : std::as_const(foundPages))
        ui.resultBox->addItem(searchIndex->getDocumentTitle(page));

    // From here on searchTerms holds the words to highlight, which go out with the page in
    // showSearchLink.
    searchTerms = request.highlight;
    setCursor(Qt::ArrowCursor);
}

void HelpDialog::on_helpButton_clicked()
{
    const Config *config = Config::configuration();
    emit showLink(MainWindow::urlifyFileName((config ? config->vivudovozDocPath() : QString())
        + QLatin1String("/vivudovoz-manual.html#full-text-searching")));
}

void HelpDialog::on_resultBox_itemActivated(QListWidgetItem *item)
{
    showResultPage(item);
}

void HelpDialog::showResultPage(QListWidgetItem *item)
{
    // value() gives an empty string for a row outside the list, where operator[] would require a
    // valid one.
    if (item)
        emit showSearchLink(foundPages.value(ui.resultBox->row(item)), searchTerms);
}

void HelpDialog::showListItemMenu(const QPoint &pos)
{
    auto *listWidget = qobject_cast<QListWidget *>(sender());
    if (!listWidget)
        return;
    QListWidgetItem *item = listWidget->itemAt(pos);
    if (!item)
        return;

    QAction *action = itemPopup->exec(listWidget->viewport()->mapToGlobal(pos));
    const QString page = foundPages.value(ui.resultBox->row(item));
    if (action == actionOpenCurrentTab) {
        // Only this action passes the search terms along; a new window or tab receives the page
        // alone.
        emit showSearchLink(page, searchTerms);
    } else if (action) {
        HelpWindow *hw = help->browsers()->currentBrowser();
        if (action == actionOpenLinkInNewWindow)
            hw->openLinkInNewWindow(page);
        else
            hw->openLinkInNewPage(page);
    }
}
