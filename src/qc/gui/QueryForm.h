#pragma once

#include "entry/EdcLock.h"
#include "qc/gui/QcListPage.h"

#include "ui_QueryForm.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class DataForm;
class EdcTask;
class EmailForm;
class FindQuery;
class QC_record;
class QcDataPage;
class QTextStream;
class QTreeWidgetItem;
class QueryMenu;
class RecordTreeItem;
class Study;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The kind of a query item, by its problem and type (hidden column 6).
enum QcNodeType {
    QC_NODE_NONE = 0,
    QC_NODE_OVERDUE_VISIT = 1,
    QC_NODE_MISSING_PAGE = 2,
    QC_NODE_CORRECTION = 3,
    QC_NODE_CLARIFICATION = 4
};

// The Queries view: the study's sites as a tree, and under the one site
// open the queries of that site the user may see, fetched from the server
// each time the site opens. The show mode and the task set choose the
// queries shown; the message line sums them up. Every query item keeps its
// key, status, kind, age, task mark, problem, usage, type, stamps and note
// in hidden columns, which the find dialog and the list printout read.
class QueryForm : public QcListPage, public Ui::QueryForm
{
    Q_OBJECT
    friend class QueryFormTest;

public:
    // The tree's columns.
    enum Column {
        COL_PATIENT = 0,
        COL_VISIT_PAGE = 1,
        COL_FIELD_PROBLEM = 2,
        COL_STATUS_REPLY = 3,
        COL_KEY = 4,
        COL_STATUS = 5,
        COL_NODE = 6,
        COL_DAYS = 7,
        COL_SELECTED = 8,
        COL_PROBLEM = 9,
        COL_USAGE = 10,
        COL_TYPE = 11,
        COL_CREATE = 12,
        COL_MODIFY = 13,
        COL_RESOLVE = 14,
        COL_NOTE = 15,
        COL_COUNT = 16
    };

    QueryForm(QueryMenu *menu, QWidget *parent = nullptr);
    ~QueryForm() override;

    bool event(QEvent *e) override;

    // Study, task set, preferences and the shared e-mail dialog.
    void setStudy(Study *s, EdcTask *task);
    void setPreference(int preferenceWord);
    int preference() const { return preferenceWord; }
    void setEmailWin(EmailForm *form);
    void buildSiteTree();

    // Site items.
    VXtreeWidgetItem *newSiteItemNP(int site, const QString &name);
    VXtreeWidgetItem *newSiteItem(int site, const QString &name);
    void updateSiteLabels(int labelBits);
    bool requestQCsForCenter(VXtreeWidgetItem *site);
    void deleteQCsForCenter(VXtreeWidgetItem *site);

    // Query items.
    void buildQCsForCenter(QTextStream &stream, VXtreeWidgetItem *site);
    VXtreeWidgetItem *newQcItemNP(
        int site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit);
    VXtreeWidgetItem *newQcItem(
        VXtreeWidgetItem *site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit);
    VXtreeWidgetItem *newQcItem(int site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit);
    QTreeWidgetItem *findQcItem(QTreeWidgetItem *site, qint64 pid, int visit, int plate, int field, int problem) const;
    VXtreeWidgetItem *updateQcItem(VXtreeWidgetItem *item, QC_record *query);
    bool isQcVisible(QC_record *query) const;
    QString qcItemKey(qint64 pid, int visit, int plate, int field, int problem) const;
    static QString siteItemKey(int site);

    // Column accessors; the setters ignore a null item.
    static bool isQcItemSelected(const QTreeWidgetItem *item);
    static void setQcItemSelected(QTreeWidgetItem *item, bool on);
    static void setQcStatus(QTreeWidgetItem *item, int status);
    static void setQcNodeType(QTreeWidgetItem *item, QcNodeType type);
    static QcNodeType getQcNodeType(const QTreeWidgetItem *item);
    static bool isQcPending(const QTreeWidgetItem *item);
    static bool isQcResolved(const QTreeWidgetItem *item, bool pendingAsResolved);
    int getQcProbOrder(int problem) const;
    void resizeColumnWidth(int column);

    // Show modes, message line and views.
    // The mode as the menu keeps it (a day-count mode with its day row),
    // so that saved settings bring back the same choice.
    int getShowMode() const;
    int currentMode() const { return showMode; }
    void setShowMode(int mode);
    void showQuery();
    void updateQueryMessage();
    QString getShowMesg() const;
    void setEnableMenu(bool enable, QTreeWidgetItem *item);
    void openFirstQuery(int status, int problem);
    void setCurrentView(int view) override;
    bool isViewVisible(int view) const { return ViewPage::isViewVisible(view); }
    void setViewVisible(int view, bool on) { ViewPage::setViewVisible(view, on); }
    bool isUnsavedChange(int, qint64, int, int) const { return false; }
    bool inRequest() const { return !pendingRequests.isEmpty(); }

    // Keeping in step with the Data view.
    VXtreeWidgetItem *doUpdateQc(RecordTreeItem *item, QC_record *query);
    void deleteQcItem(int site, qint64 pid, int visit, int plate, int field, int problem);
    void setWorkingSite(int site);
    int getWorkingSite() const;

    // Printing.
    bool doPrint(bool toPdf, const QString &pdfFileName);
    // Column 2 as printed: its first line break kept, later ones made
    // blanks but where a details or note entry begins.
    static QString printText(const QString &text);

    // Read by the find dialog, the printout and tests.
    VXtreeWidget *tree() const override { return queryTree; }
    QLabel *messageLabel() const { return queryLbl; }
    const QList<QTreeWidgetItem *> &shownQueryItems() const { return shownItems; }
    int shownQueryCount() const { return shownCount; }
    QString printTitle() const { return listTitle; }
    bool isListOutputAllowed() const { return listOutputAllowed; }
    QueryMenu *menu() const { return queryMenu; }
    FindQuery *findQueryDialog() const { return findDialog; }

    // The Data page; the main window sets it after making the tabs.
    DataForm *dataWin = nullptr;

public slots:
    void slotAboutToExpand(QTreeWidgetItem *item);
    void slotAboutToCollapse(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotContextMenuRequested();
    void slotDoubleClicked(QTreeWidgetItem *item, int column);
    void slotGoToField();
    void slotShowQuery(int mode);
    void slotShowQueryByMenu(int mode);
    void slotShowSelected(bool on);
    void slotTaskChanged();
    void slotFindQuery();
    void slotQueryFound(QTreeWidgetItem *item);
    void slotFilterApplied(int count);
    void slotLockModeChanged(EDC_Lock mode);
    void slotGotoEdcTab(int view);
    void slotSaveSuccess();
    void slotUpdateQc(RecordTreeItem *item);
    void slotUpdateQc(RecordTreeItem *item, QC_record *query);
    void slotReloadQc(RecordTreeItem *item);
    void slotUpdateKeys(
        int oldSite, qint64 oldPid, int oldVisit, int oldPlate, int newSite, qint64 newPid, int newVisit, int newPlate);
    void slotPrint();
    void slotSave();
    void slotEmail();

signals:
    void RequestProcessed(int status);
    void OpenDataField(int site, qint64 pid, int visit, int plate, int field, int problem);

private:
    bool keptByShowMode(const QTreeWidgetItem *item) const override;
    bool showModeFiltersItems() const override { return showMode >= 1 && showMode <= 10; }
    void expandSite(QTreeWidgetItem *site) override { slotAboutToExpand(site); }
    void collapseSite(QTreeWidgetItem *site) override { slotAboutToCollapse(site); }
    void makeCurrent(QTreeWidgetItem *item) override { slotAboutToChange(item); }
    void chooseShowMode(int mode) override { slotShowQuery(mode); }
    void chooseShowSelected(bool on) override { slotShowSelected(on); }
    static int siteNumber(const QTreeWidgetItem *site);
    VXtreeWidgetItem *findSiteItem(int site) const;
    void fillQcItemKeys(VXtreeWidgetItem *item, int site, qint64 pid, int visit, int plate, int field, int problem,
        bool overdueVisit, bool keepWidest);
    void markTaskSelected(QTreeWidgetItem *item, int site, qint64 pid, int visit, int plate);
    void reopenWithoutFetch();
    void forgetItem(QTreeWidgetItem *item);
    void setFindSiteItem(QTreeWidgetItem *site);
    void hideFindDialog();
    // dataWin as the page these lists reach; null without one. Written with
    // the Data page, a floor above.
    QcDataPage *dataPage() const;

    QPointer<Study> study;
    QPointer<EmailForm> emailWinPtr;
    QueryMenu *queryMenu;
    VXtreeWidget *queryTree = nullptr;
    FindQuery *findDialog = nullptr;

    QHash<quint16, VXtreeWidgetItem *> pendingRequests;
    QString widestVisitPage;
    QString widestFieldProblem;
    QString widestStatusReply;
    QList<int> problemOrder;

    // The open site's state beside what the page base keeps.
    bool in_filter_mode = false;
    QTreeWidgetItem *dataview_qc_item = nullptr;
};
