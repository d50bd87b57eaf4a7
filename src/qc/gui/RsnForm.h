#pragma once

#include "app/menus/RsnMenu.h"
#include "entry/EdcLock.h"
#include "qc/gui/QcListPage.h"
#include "ui_RsnForm.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class DataForm;
class DB;
class EdcTask;
class EmailForm;
class FindReason;
class QcDataPage;
class QTextStream;
class QTreeWidgetItem;
class RecordTreeItem;
class RSN_record;
class Study;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The Reasons view: the study's sites in a tree and, under the one site
// that is open, the reasons of that site the user may see, fetched from the
// server each time the site opens. Hidden columns hold each item's key,
// status code and task mark; the show modes, the message line, the find
// dialog, printing and the Data tab's updates all work on them.
class RsnForm : public QcListPage, public Ui::RsnForm
{
    Q_OBJECT
public:
    // The tree's columns; 4 to 7 are hidden.
    enum Column {
        ColPatient = 0,
        ColVisitPage = 1,
        ColFieldReason = 2,
        ColStatus = 3,
        ColKey = 4,
        ColCode = 5,
        ColDays = 6,
        ColSelected = 7,
        ColumnCount = 8
    };

    explicit RsnForm(RsnMenu *menu, QWidget *parent = nullptr);
    ~RsnForm() override;

    // ---- site tree and reason items ------------------------------------
    void setStudy(Study *study, EdcTask *task);
    void setPreference(int preferenceWord);
    int preference() const { return preferenceWord; }
    void buildSiteTree();
    int getWorkingSite() const;
    bool inRequest() const { return !pendingRequests.isEmpty(); }
    // The page keeps no unsaved data.
    bool isUnsavedChange(int site, qint64 pid, int visit, int plate) const;

    VXtreeWidgetItem *newSiteItemNP(int site, const QString &name);
    VXtreeWidgetItem *newSiteItem(int site, const QString &name);
    void updateSiteLabels(int labelBits);
    bool requestRSNsForCenter(VXtreeWidgetItem *site);
    void deleteRSNsForCenter(VXtreeWidgetItem *site);
    void buildRSNsForCenter(QTextStream &stream, VXtreeWidgetItem *site);

    VXtreeWidgetItem *newRsnItemNP(int site, qint64 pid, int visit, int plate, int field);
    VXtreeWidgetItem *newRsnItem(VXtreeWidgetItem *site, qint64 pid, int visit, int plate, int field);
    VXtreeWidgetItem *newRsnItem(int site, qint64 pid, int visit, int plate, int field);
    QTreeWidgetItem *findRsnItem(QTreeWidgetItem *site, qint64 pid, int visit, int plate, int field) const;
    void deleteRsnItem(int site, qint64 pid, int visit, int plate, int field);
    VXtreeWidgetItem *updateRsnItem(VXtreeWidgetItem *item, RSN_record *reason);
    bool isRsnVisible(RSN_record *reason) const;

    static bool isRsnItemSelected(const QTreeWidgetItem *item);
    static void setRsnItemSelected(QTreeWidgetItem *item, bool selected);
    void setRsnStatus(QTreeWidgetItem *item, int code, bool done);
    static bool isRsnApproved(const QTreeWidgetItem *item);
    static bool isRsnRejected(const QTreeWidgetItem *item);
    static bool isRsnPending(const QTreeWidgetItem *item);
    void resizeColumnWidth(int column);

    static QString rsnItemKey(qint64 pid, int visit, int plate, int field);
    static QString siteItemKey(int site);

    // ---- show modes, message line and navigation -----------------------
    int getShowMode() const { return showMode; }
    int currentMode() const { return showMode; }
    void setShowMode(int mode);
    void showRsn();
    void updateRsnMessage();
    QString getShowMesg() const;
    void openFirstReason(int unused);

    // ---- kept in step with the Data tab -------------------------------
    VXtreeWidgetItem *doUpdateRsn(RecordTreeItem *item, RSN_record *reason);
    void setWorkingSite(int site);
    void setCurrentView(int view) override;

    // ---- list output ---------------------------------------------------
    // One printed row: the status picture (empty with pictures off) and
    // the patient, assessment : page and field : reason texts.
    struct PrintRow
    {
        QPixmap picture;
        QString patient;
        QString visitPage;
        QString text;
    };
    // The open site's shown reasons as printed, in tree order.
    QList<PrintRow> printRows(bool printIcon) const;
    // The patient id of the open site's last reason, shown or not.
    qint64 largestPatientId() const;
    bool doPrint(bool toPdf, const QString &pdfFileName);
    void setEmailWin(EmailForm *form);

    // What tests and the print driver read.
    VXtreeWidget *tree() const override { return reasonTree; }
    FindReason *findReasonDialog() const { return findDialog; }
    const QList<QTreeWidgetItem *> &shownReasonItems() const { return shownItems; }
    int shownReasonCount() const { return shownCount; }
    QString listTitleText() const { return listTitle; }
    bool isListOutputAllowed() const { return listOutputAllowed; }
    bool isShowSelected() const { return showSelected; }

    // The Data page; the main window sets it after making the tabs.
    QPointer<DataForm> dataWin;

protected:
    bool event(QEvent *e) override;
    // Sends a site's reasons request on the study's connection and answers
    // its id; the reply comes back through event().
    virtual quint16 sendReasonsRequest(DB *db, int site);

public slots:
    void slotLockModeChanged(EDC_Lock mode) { lockMode = int(mode); }
    void slotAboutToExpand(QTreeWidgetItem *item);
    void slotAboutToCollapse(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);

    void slotShowRsn(int mode);
    void slotShowRsnByMenu(EDC_RsnShowMenu mode);
    void slotShowSelected(bool on);
    void slotTaskChanged();
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotContextMenuRequested();
    void slotDoubleClicked(QTreeWidgetItem *item, int column);
    void slotGoToField();
    void slotFindRsn();
    void slotRsnFound(QTreeWidgetItem *item);
    void slotGotoEdcTab(int view);

    void slotUpdateRsn(RecordTreeItem *item);
    void slotReloadRsn(RecordTreeItem *item);
    void slotUpdateRsn(RecordTreeItem *item, RSN_record *reason);
    void slotDeleteReason(qint64 pid, int visit, int plate, int field);
    void slotUpdateKeys(
        int oldSite, qint64 oldPid, int oldVisit, int oldPlate, int newSite, qint64 newPid, int newVisit, int newPlate);
    void slotSaveSuccess();

    void slotPrint();
    void slotSave();
    void slotEmail();

signals:
    void RequestProcessed(int status);
    void OpenDataField(int site, qint64 pid, int visit, int plate, int field);

private:
    RsnMenu *menu() const { return rsnMenu; }
    QString siteLabel(int site, const QString &name, int bits) const;
    QString visitPageText(int visit, int plate) const;
    void setSiteSelectionMark(VXtreeWidgetItem *site, int number);
    void refreshOpenSite();
    void forgetItem(QTreeWidgetItem *item);
    bool mayGoToField() const;
    int taskStatusCategory() const;
    bool keptByShowMode(const QTreeWidgetItem *item) const override;
    void expandSite(QTreeWidgetItem *site) override { slotAboutToExpand(site); }
    void collapseSite(QTreeWidgetItem *site) override { slotAboutToCollapse(site); }
    void makeCurrent(QTreeWidgetItem *item) override { slotAboutToChange(item); }
    void chooseShowMode(int mode) override { slotShowRsn(mode); }
    void chooseShowSelected(bool on) override { slotShowSelected(on); }
    // dataWin as the page these lists reach; null without one. Written with
    // the Data page, a floor above.
    QcDataPage *dataPage() const;

    QPointer<Study> studyPtr;
    QPointer<EmailForm> emailForm;
    RsnMenu *rsnMenu = nullptr;
    VXtreeWidget *reasonTree = nullptr;
    FindReason *findDialog = nullptr;
    QHash<quint16, QTreeWidgetItem *> pendingRequests;
    QString widestVisitPage;
    QString widestFieldReason;
    QString widestStatus;

    // The Data tab's reason item (the open site's state beside the base's).
    QTreeWidgetItem *dataview_rsn_item = nullptr;
};
