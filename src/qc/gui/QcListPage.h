#pragma once

#include "app/menus/ViewPage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class EdcTask;
class QFrame;
class QcListPainter;
class QcListPrintDialog;
class QLabel;
class QTreeWidgetItem;
class ShowListMenu;
class Study;
class VXeventLoop;
class VXtreeWidget;

// What the Queries and Reasons pages do alike: a tree of the study's sites
// with the items of the one open site under it, a show mode and a show-
// selected switch that hide what they leave out, and a task set that marks
// the sites and items it selects. Each page says which of its items a show
// mode keeps, reads its own columns and writes its own message line.
class QcListPage : public ViewPage
{
    Q_OBJECT
public:
    // markColumn holds an item's task mark ("1" selected), keyColumn a site
    // item's number.
    QcListPage(ShowListMenu *menu, int markColumn, int keyColumn, QWidget *parent);

    virtual VXtreeWidget *tree() const = 0;
    // The open site item; null while no site is open.
    QTreeWidgetItem *openSiteItem() const;

    // An item's task mark in the given column; the setter ignores a null item.
    static bool isMarked(const QTreeWidgetItem *item, int column);
    static void setMarked(QTreeWidgetItem *item, int column, bool on);

protected:
    // The page's own steps the shared ones call.
    virtual bool keptByShowMode(const QTreeWidgetItem *item) const = 0;
    // False: the show mode is one that leaves the items as they are.
    virtual bool showModeFiltersItems() const { return true; }
    virtual void expandSite(QTreeWidgetItem *site) = 0;
    virtual void collapseSite(QTreeWidgetItem *site) = 0;
    virtual void makeCurrent(QTreeWidgetItem *item) = 0;
    // The page's show-mode slot, refiltering for `mode`.
    virtual void chooseShowMode(int mode) = 0;
    virtual void chooseShowSelected(bool on) = 0;

    // The tree in `frame` with its headings, the columns from `firstHidden`
    // on hidden, above `label`, the message line, as both pages lay them out.
    VXtreeWidget *makeSiteTree(QFrame *frame, QLabel *label, const QStringList &headings, int firstHidden);
    // The menu's show-selected row off and disabled, the show mode taken
    // from it, and its search, save and print rows disabled.
    void startMenu();
    // The wait loop of the site requests, five minutes at the most.
    void makeWaitLoop();
    // Back to the start for a new study: no open site, an empty tree,
    // show-selected off and the show mode taken from the menu again.
    void resetSites(Study *study);

    bool isSiteOpen() const;
    bool isMarked(const QTreeWidgetItem *item) const { return isMarked(item, markColumn); }
    int siteNumberOf(const QTreeWidgetItem *site) const;
    bool hasTaskSet() const;

    // Applies the show mode and show-selected to the tree, unless the tree
    // was last filtered with both as they are.
    void filterByShowMode();
    // Stores a new show mode and forces the next filtering; false when the
    // mode is already in force outside a menu refresh.
    bool switchShowMode(int mode);
    // With the "open first task record" preference and a task set from the
    // Status view: opens the first task-selected site at its first shown item.
    void openFirstTaskSite();
    // The show-selected switch: false when the open site may not be closed
    // (the menu row is unchecked again). After the refilter with `on`, a
    // site is chosen again when the page's site is gone: for `lastSite` the
    // site last opened or closed, else the open one.
    bool switchShowSelected(bool on, bool lastSite);
    // A new task set, or none: closes the open site, marks the task sites
    // and shows the task's items in `taskMode`, or everything without one.
    void takeTaskSet(int taskMode);
    void selectFirstMarkedSite();
    // Prints the open site's shown items, columns 0 to 2, or writes them as
    // the PDF file pdfFileName: the options dialog, already in its mode,
    // proposes the site and list title; the painter takes the columns'
    // headers and each row's text made by textOf. False without shown
    // items, when the options are cancelled or printing cannot start, and
    // when a PDF was not written; with printerMustFinish also when a
    // printer run did not finish.
    bool printOpenSite(QcListPainter &painter, QcListPrintDialog &options, bool toPdf, const QString &pdfFileName,
        const QStringList &headers, const std::function<QString(const QString &)> &textOf, bool printerMustFinish);

    ShowListMenu *listMenu;
    const int markColumn;
    const int keyColumn;
    QPointer<EdcTask> edcTask;
    VXeventLoop *waitLoop = nullptr;

    int showMode = 1;
    bool showSelected = false;
    int lockMode = 0;
    int preferenceWord = 0;
    bool fetchOnExpand = true;
    bool closeOnCollapse = true;
    bool listOutputAllowed = false;
    int shownCount = 0;
    QString listTitle;
    QList<QTreeWidgetItem *> shownItems;

    // The one open site's state (the program makes one page of each kind).
    QTreeWidgetItem *stNode = nullptr;
    int curr_showMode = 0;
    bool curr_show_selected = false;
    bool close_data_view_on_task_change = false;
    bool is_refresh = false;
    int site_prefer = 0;
};
