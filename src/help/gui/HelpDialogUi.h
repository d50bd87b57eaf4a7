/*
 * Creates the widgets of the navigation pane, lays them out and leaves pointers to them in public
 * members for HelpDialog to use. setupUi does the work in one pass: page by page it makes the
 * widgets, gives them object names and texts and hands them to layouts and tabs, then it sets the
 * keyboard order and connects slots last. The object names are more than labels, because that last
 * step finds the signal senders by them.
 */
#pragma once

// The navigation pane's form, built in code: the contents, keyword index,
// bookmarks and search pages in a tab widget above the preparation frame.

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

// Holds plain pointers and deletes nothing: the widgets belong to the Qt parent tree below the
// widget given to setupUi and die with it. The pointers have no value until setupUi has run, so
// nothing may read them earlier.
class Ui_HelpDialog
{
public:
    QTabWidget *tabWidget;
    QWidget *contentPage;
    QTreeWidget *listContents;
    QWidget *indexPage;
    QLabel *TextLabel1;
    QLineEdit *editIndex;
    // A plain view without items of its own: it stays empty until a model is set on it. HelpDialog
    // keeps an IndexListModel for the keywords.
    QListView *listIndex;
    QWidget *bookmarkPage;
    QTreeWidget *listBookmarks;
    QPushButton *buttonAdd;
    QPushButton *buttonRemove;
    QWidget *searchPage;
    QLabel *TextLabel1_2;
    QLineEdit *termsEdit;
    QPushButton *helpButton;
    QPushButton *searchButton;
    QLabel *TextLabel2;
    QListWidget *resultBox;
    // Lies outside the tab widget, so it can be shown or hidden whichever page is current.
    QFrame *framePrepare;
    QLabel *labelPrepare;
    QProgressBar *progressPrepare;

    // Call it once, with a widget that has no layout yet: the first layout made here installs
    // itself on w, and a second call would overwrite the pointers to the first set of widgets.
    void setupUi(QWidget *w)
    {
        w->setObjectName(QStringLiteral("HelpDialog"));
        w->resize(274, 417);
        w->setWindowTitle(tr("Help"));
        w->setWhatsThis(tr("<b>Help</b><p>Choose the topic you want help on from the contents list, or search the "
                           "index for keywords.</p>"));
        auto *vbox = new QVBoxLayout(w);
        vbox->setContentsMargins(0, 0, 0, 0);

        tabWidget = new QTabWidget(w);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        tabWidget->setWhatsThis(tr("Displays help topics organized by category, index or bookmarks. Another tab "
                                   "inherits the full text search."));
        vbox->addWidget(tabWidget);

        // The page has no parent at first; addTab below hands it to the tab widget, which then
        // owns it and what it contains.
        contentPage = page("contentPage");
        auto *cl = new QVBoxLayout(contentPage);
        listContents = new QTreeWidget(contentPage);
        listContents->setObjectName(QStringLiteral("listContents"));
        // With this policy a right click only emits customContextMenuRequested with the position;
        // a menu appears only if a connected slot opens one.
        listContents->setContextMenuPolicy(Qt::CustomContextMenu);
        listContents->setRootIsDecorated(true);
        // Lets the tree measure one row and use its height for the rest, which speeds up long
        // lists but requires rows of equal height.
        listContents->setUniformRowHeights(true);
        listContents->setHeaderLabels(QStringList() << tr("column 1"));
        listContents->setWhatsThis(tr("<b>Help topics organized by category.</b><p>Double-click an item to see the "
                                      "topics in that category. To view a topic, just double-click it.</p>"));
        cl->addWidget(listContents);
        tabWidget->addTab(contentPage, tr("Con&tents"));

        indexPage = page("indexPage");
        auto *il = new QVBoxLayout(indexPage);
        TextLabel1 = new QLabel(tr("&Look For:"), indexPage);
        TextLabel1->setObjectName(QStringLiteral("TextLabel1"));
        il->addWidget(TextLabel1);
        editIndex = new QLineEdit(indexPage);
        editIndex->setObjectName(QStringLiteral("editIndex"));
        editIndex->setToolTip(tr("Enter keyword"));
        editIndex->setWhatsThis(
            tr("<b>Enter a keyword.</b><p>The list will select an item that matches the entered string best.</p>"));
        // The label's mnemonic (Alt+L in the untranslated text) moves the focus to its buddy, so
        // the field has to exist before this call.
        TextLabel1->setBuddy(editIndex);
        il->addWidget(editIndex);
        listIndex = new QListView(indexPage);
        listIndex->setObjectName(QStringLiteral("listIndex"));
        listIndex->setContextMenuPolicy(Qt::CustomContextMenu);
        listIndex->setWhatsThis(tr("<b>List of available help topics.</b><p>Double-click on an item to open its help "
                                   "page. If more than one is found, you must specify which page you want.</p>"));
        il->addWidget(listIndex);
        tabWidget->addTab(indexPage, tr("&Index"));

        bookmarkPage = page("bookmarkPage");
        auto *bl = new QVBoxLayout(bookmarkPage);
        listBookmarks = new QTreeWidget(bookmarkPage);
        listBookmarks->setObjectName(QStringLiteral("listBookmarks"));
        listBookmarks->setContextMenuPolicy(Qt::CustomContextMenu);
        listBookmarks->setUniformRowHeights(true);
        listBookmarks->setWhatsThis(tr("Displays the list of bookmarks."));
        bl->addWidget(listBookmarks);
        // Made without a parent because bookmarkPage already has its layout; addLayout below takes
        // ownership of this row.
        auto *buttons = new QHBoxLayout;
        // The expanding spacer takes the spare width and keeps both buttons at the right edge.
        buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonAdd = new QPushButton(tr("&New"), bookmarkPage);
        buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
        buttonAdd->setToolTip(tr("Add new bookmark"));
        buttonAdd->setWhatsThis(tr("Add the currently displayed page as a new bookmark."));
        buttons->addWidget(buttonAdd);
        buttonRemove = new QPushButton(tr("&Delete"), bookmarkPage);
        buttonRemove->setObjectName(QStringLiteral("buttonRemove"));
        buttonRemove->setToolTip(tr("Delete bookmark"));
        buttonRemove->setWhatsThis(tr("Delete the selected bookmark."));
        buttons->addWidget(buttonRemove);
        bl->addLayout(buttons);
        tabWidget->addTab(bookmarkPage, tr("&Bookmarks"));

        searchPage = page("searchPage");
        auto *sl = new QGridLayout(searchPage);
        TextLabel1_2 = new QLabel(tr("Searching f&or:"), searchPage);
        TextLabel1_2->setObjectName(QStringLiteral("TextLabel1_2"));
        sl->addWidget(TextLabel1_2, 0, 0);
        termsEdit = new QLineEdit(searchPage);
        termsEdit->setObjectName(QStringLiteral("termsEdit"));
        termsEdit->setToolTip(tr("Enter searchword(s)."));
        termsEdit->setWhatsThis(tr("<b>Enter search word(s).</b><p>Enter here the word(s) you are looking for. The "
                                   "words may contain wildcards (*). For a sequence of words quote them.</p>"));
        TextLabel1_2->setBuddy(termsEdit);
        sl->addWidget(termsEdit, 1, 0);
        auto *row = new QHBoxLayout;
        helpButton = new QPushButton(tr("He&lp"), searchPage);
        helpButton->setObjectName(QStringLiteral("helpButton"));
        helpButton->setToolTip(tr("Display the help page."));
        helpButton->setWhatsThis(tr("Display the help page for the full text search."));
        row->addWidget(helpButton);
        row->addItem(new QSpacerItem(61, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
        searchButton = new QPushButton(tr("&Search"), searchPage);
        searchButton->setObjectName(QStringLiteral("searchButton"));
        searchButton->setToolTip(tr("Start searching."));
        searchButton->setWhatsThis(tr("Pressing this button starts the search."));
        // The search field is still empty here, so there is nothing to search for yet; the button
        // stays disabled until code outside this form enables it.
        searchButton->setEnabled(false);
        row->addWidget(searchButton);
        sl->addLayout(row, 2, 0);
        // Row 3 is a fixed gap of 20 pixels between the query (rows 0 to 2) and the results (rows
        // 4 and 5). When the pane grows, the result list takes the extra height.
        sl->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
        TextLabel2 = new QLabel(tr("Found &Documents:"), searchPage);
        TextLabel2->setObjectName(QStringLiteral("TextLabel2"));
        sl->addWidget(TextLabel2, 4, 0);
        // The list does not sort its items, so the ranking promised in the help text below depends
        // on the order in which they are added.
        resultBox = new QListWidget(searchPage);
        resultBox->setObjectName(QStringLiteral("resultBox"));
        resultBox->setContextMenuPolicy(Qt::CustomContextMenu);
        resultBox->setWhatsThis(tr("<b>Found documents</b><p>This list contains all found documents from the last "
                                   "search. The documents are ordered, i.e. the first document has the most "
                                   "matches.</p>"));
        TextLabel2->setBuddy(resultBox);
        sl->addWidget(resultBox, 5, 0);
        tabWidget->addTab(searchPage, tr("&Search"));

        framePrepare = new QFrame(w);
        framePrepare->setObjectName(QStringLiteral("framePrepare"));
        framePrepare->setFrameShape(QFrame::StyledPanel);
        framePrepare->setFrameShadow(QFrame::Raised);
        auto *fl = new QHBoxLayout(framePrepare);
        fl->setContentsMargins(3, 3, 3, 3);
        labelPrepare = new QLabel(tr("Preparing..."), framePrepare);
        labelPrepare->setObjectName(QStringLiteral("labelPrepare"));
        fl->addWidget(labelPrepare);
        progressPrepare = new QProgressBar(framePrepare);
        progressPrepare->setObjectName(QStringLiteral("progressPrepare"));
        fl->addWidget(progressPrepare);
        vbox->addWidget(framePrepare);

        // Each call places its second widget right after its first, so the calls form a chain and
        // must run in this sequence. The widgets must already share one window, which is why this
        // follows the addTab calls.
        QWidget::setTabOrder(tabWidget, listContents);
        QWidget::setTabOrder(listContents, editIndex);
        QWidget::setTabOrder(editIndex, listIndex);
        QWidget::setTabOrder(listIndex, listBookmarks);
        QWidget::setTabOrder(listBookmarks, buttonAdd);
        QWidget::setTabOrder(buttonAdd, buttonRemove);
        QWidget::setTabOrder(buttonRemove, termsEdit);
        // The keyboard reaches Search before Help, although Help stands to the left in the row.
        QWidget::setTabOrder(termsEdit, searchButton);
        QWidget::setTabOrder(searchButton, helpButton);
        QWidget::setTabOrder(helpButton, resultBox);

        // Connects slots of w named on_<object name>_<signal> to its child widgets, for example
        // the clicked signal of buttonAdd to on_buttonAdd_clicked. It must come last, once the
        // children exist and carry their names; renaming an object without its slot drops the
        // connection, and the compiler does not notice.
        QMetaObject::connectSlotsByName(w);
    }

    // This class is no QObject, so it looks texts up itself, in the "HelpDialog" context. Another
    // context name would miss the translations stored under that one.
    static QString tr(const char *text) { return QCoreApplication::translate("HelpDialog", text); }

private:
    // Returns a page without parent or layout; the caller must pass it to addTab, or nobody
    // deletes it. QLatin1String requires the name to be Latin-1.
    QWidget *page(const char *name)
    {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(name));
        return p;
    }
};
