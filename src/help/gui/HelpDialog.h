#pragma once

#include "help/DocuParser.h"
#include "help/HelpCaches.h"
#include "help/gui/HelpDialogUi.h"

#include <QListWidgetItem>
#include <QMap>
#include <QMultiMap>
#include <QStringListModel>
#include <QValidator>
#include <QWidget>

#include <memory>

class Index;
class MainWindow;
class QAction;
class QMenu;
class QTreeWidgetItem;

// The keyword list: the distinct keywords shown (filtered and sorted) and
// every keyword's links, the most recently added first.
class IndexListModel : public QStringListModel
{
public:
    explicit IndexListModel(QObject *parent = nullptr)
        : QStringListModel(parent)
    { }

    void clear() { keywordLinks.clear(); }
    void addLink(const QString &keyword, const QString &link) { keywordLinks.insert(keyword, link); }
    QStringList links(int row) const { return keywordLinks.values(stringList().value(row)); }
    QModelIndex filter(const QString &s, const QString &real);
    void publish() { filter(QString(), QString()); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QStringListModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    QMultiMap<QString, QString> keywordLinks;
};

bool caseInsensitiveLessThan(const QString &as, const QString &bs);

// A list item that gathers the links of one title.
class HelpNavigationListItem : public QListWidgetItem
{
public:
    HelpNavigationListItem(QListWidget *ls, const QString &txt)
        : QListWidgetItem(txt, ls)
    { }
    ~HelpNavigationListItem() override = default;
    void addLink(const QString &link);
    QStringList links() const { return linkList; }

private:
    QStringList linkList;
};

// What the search field takes: letters, digits, spaces, quotes, "*", "-"
// and "_".
class SearchValidator : public QValidator
{
    Q_OBJECT
public:
    explicit SearchValidator(QObject *parent)
        : QValidator(parent)
    { }
    State validate(QString &str, int &) const override;
};

// The help window's navigation pane: the contents tree, the bookmarks, the
// full-text search (and a keyword index page kept out of the tabs). It
// shows nothing itself; it asks its window to show links.
class HelpDialog : public QWidget
{
    Q_OBJECT
public:
    HelpDialog(QWidget *parent, MainWindow *window);
    ~HelpDialog() override;

    QTabWidget *tabWidget() const { return ui.tabWidget; }
    QString titleOfLink(const QString &link);
    static QString removeAnchorFromLink(const QString &link);
    // The keyword list's pattern of a typed text.
    static QString keywordPattern(const QString &typed);
    bool eventFilter(QObject *, QEvent *) override;
    Ui_HelpDialog &form() { return ui; }
    Index *fullTextIndex() const { return searchIndex; }
    QStringList foundDocuments() const { return foundPages; }
    QStringList highlightTerms() const { return searchTerms; }
    // The cache file of a stem ("contentdb40", "indexdb40", "bookmarks" ...)
    // for the current profile.
    QString cacheFile(const QString &stem) const;

signals:
    void showLink(const QString &s);
    void showSearchLink(const QString &s, const QStringList &terms);

public slots:
    void initialize();
    void startSearch();
    void addBookmark();
    void currentTabChanged(int index);
    void locateContents(const QString &link);
    void toggleContents();
    void toggleIndex();
    void toggleBookmarks();
    void toggleSearch();
    void insertContents();
    void loadIndexFile();
    void setupFullTextIndex();
    void insertBookmarks();

private slots:
    void on_buttonAdd_clicked();
    void on_buttonRemove_clicked();
    void on_termsEdit_returnPressed();
    void on_helpButton_clicked();
    void on_searchButton_clicked();
    void on_resultBox_itemActivated(QListWidgetItem *);
    void updateSearchButton(const QString &txt);
    void showResultPage(QListWidgetItem *);
    void showTopic(QTreeWidgetItem *);
    void showTopic();
    void searchInIndex(const QString &s);
    void lastWinClosed();
    void setIndexingProgress(int prog);
    void showListItemMenu(const QPoint &pos);
    void showIndexItemMenu(const QPoint &pos);
    void showTreeItemMenu(const QPoint &pos);
    void processEvents();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    void removeOldCacheFiles(bool onlyFulltextSearchIndex = false);
    void buildKeywordDB();
    quint32 getFileAges();
    void showIndexTopic();
    void showBookmarkTopic();
    void setupTitleMap();
    void saveBookmarks();
    void showContentsTopic();
    void showInitDoneMessage();
    void buildContentDict();
    // The reader of one documentation file once it has read the file whole;
    // null, after telling the user why, for a file that is missing, of no
    // known format or badly formed. A file that exists adds its age.
    std::unique_ptr<DocuParser> readDocFile(const QString &doc, quint32 *fileAges);
    void getAllContents();
    QTreeWidgetItem *locateLink(QTreeWidgetItem *item, const QString &link);
    void store(QTreeWidgetItem *i, QTextStream &ts);
    void toggle(QWidget *page);

    Ui_HelpDialog ui;
    IndexListModel *keywordModel;
    QMap<QString, QString> titleMap;
    bool indexDone = false;
    bool bookmarksInserted = false;
    bool titleMapDone = false;
    bool contentsInserted = false;
    bool lwClosed = false;
    MainWindow *help;
    Index *searchIndex = nullptr;
    QStringList terms;
    QStringList foundPages;
    QStringList searchTerms;
    bool initDoneMsgShown = false;
    QList<ContentsOfFile> contentList;
    QMenu *itemPopup = nullptr;
    QString cacheFilesPath;
    QStringList keywordDocuments;
    QAction *actionOpenCurrentTab = nullptr;
    QAction *actionOpenLinkInNewWindow = nullptr;
    QAction *actionOpenLinkInNewTab = nullptr;
};

// Makes sure a folder exists, making it when its parent does.
bool verifyDirectory(const QString &str);
