#pragma once

#include "entry/EdcWork.h"
#include "model/PageCopy.h"
#include "ui_ApproveForm.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class Field;
class Plate;
class QAction;
class DB;
class QC_record;
class QMenu;
class QTreeWidgetItem;
class Record;
class RSN_record;
class Study;
class VXeditMenu;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The page on which a reviewer walks a record's queries and reasons field by
// field and approves, rejects, edits or reverts them. Changes go to the
// record's working copy and, unlike the other query dialogs, are written to
// the server at once by the page's own save.
class ApproveForm : public QWidget, public Ui::ApproveForm
{
    Q_OBJECT

public:
    ApproveForm(Study *study, QWidget *parent = nullptr, bool dataPageMode = true);
    ~ApproveForm() override;

    void setRecord(Record *record, bool readOnly, bool fromFirstField);
    // The page as the window showing it opened it, which the panel's save
    // names (none: the page was not read).
    void setOpenedCopy(const PageCopy &copy) { openedFrom = copy; }
    // Lets go of the page without emptying the panel, for a page opening
    // that fills it again at once: nothing rebuilds from a page that is gone.
    void releaseRecord()
    {
        record = nullptr;
        plate = nullptr;
    }
    void reset();
    void setWorkMode(EDC_Work mode);
    void setApprove(bool approve);
    bool isApproveMode() const { return approveMode; }

    void populateFields();
    void setField(int number);
    void buildQcItemList(VXtreeWidgetItem *fieldItem);
    void updateFieldItem(VXtreeWidgetItem *item);
    void updateQcItem(VXtreeWidgetItem *item);
    void selectFieldItem(int index);
    void selectQcItem(VXtreeWidgetItem *item);
    void selectQcItem(int index);
    void syncFocusField();
    QString decodeLevelLabel(int level) const;
    void updateEcMaskField();

    // The shown query and reason and their status menus.
    void setQuery(QC_record *query);
    void setReason(RSN_record *reason);
    void setQueryStatus(int code);
    void setReasonStatus(int code);
    void approveQuery(int code);
    void approveReason(int status);
    void setEnableApproveQc(bool enable);
    void setEnableApproveRsn(bool enable);
    void setEnableQcLvlBtn(bool enable);
    void setEnableRnLvlBtn(bool enable);
    void setEnableRevisedAndNew(bool enable);

    // Edits and saving.
    void setValue(Field *field);
    bool isQcChanged() const;
    bool isRsnChanged() const;
    bool isAnyQcChanged() const;
    bool isValueChanged(QString &message) const;
    bool isQcValueChanged(QC_record *query) const;
    bool saveChange(bool currentOnly);

    VXtreeWidget *fieldTreeWidget() const { return fieldTree; }
    VXtreeWidget *queryTreeWidget() const { return queryTree; }
    const QList<QAction *> &queryEntries() const { return queryActions; }
    const QList<QAction *> &reasonEntries() const { return reasonActions; }
    QC_record *shownQuery() const { return currentQuery; }
    RSN_record *shownReason() const { return currentReason; }
    const QList<Field *> &listedFields() const { return fieldList; }
    int currentField() const { return currentFieldIndex; }

    // The level that Modify and Validate modes save to; the owner sets it
    // before setRecord.
    int saveLevel = 1;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void slotSetCurrentField(int number);
    void slotNextBtn();
    void slotPrevBtn();
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotAboutToChangeQc(QTreeWidgetItem *item);
    void slotRefreshQuery(QC_record *query);
    void slotRefreshReason(RSN_record *reason);
    void slotRefreshReasonQuery(int number);
    void slotCustomContextMenuRequested();
    void slotSetReasonQuery(int index);
    void slotQueryBtn();
    void slotReasonBtn();
    void slotQueryApproved(QAction *action);
    void slotReasonApproved(QAction *action);
    void slotQcChanged();
    void slotRsnChanged();
    void slotCheckQueryLen();
    void slotCheckNoteLen();
    void slotCheckReplyLen();
    void slotCheckReasonLen();
    void slotSaveQc();
    void slotSaveRsn();
    void slotSave();
    void slotRevert();
    void slotDone();
    void slotRequestError(const QString &message);

signals:
    void FieldSelected(int fieldNumber);
    void QueryApproved(QC_record *query);
    void ReasonApproved(RSN_record *reason);
    void RevertField(int fieldNumber);
    void RecordStatusChanged(int level);
    // The panel's queries and reasons were saved (and its record line, when
    // RecordStatusChanged came first).
    void LinesSaved();
    void DoneButtonClicked();
    void RequestProcessed(int status);
    void RequestError(const QString &message);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void dropUnsent(const QList<QPair<int, int>> &keys, const QList<int> &unsentRows, RSN_record *reason);
    void focusFieldRow(VXtreeWidgetItem *row, int index);
    void clearLevel(QLabel *level, QToolButton *levelBtn, QFrame *levelFrame, QToolButton *statusBtn);
    void createQueryMenu();
    void createReasonMenu();
    Record *working() const;
    QC_record *queryOf(int field, int problem) const;
    RSN_record *reasonOf(int field) const;
    QC_record *storedQuery(int field, int problem) const;
    RSN_record *storedReason(int field) const;
    int toLevel() const;
    int studyNumber() const;
    bool fieldShown(const Field *field) const;
    // An internal query is the user's to see with the right to internal
    // queries at the record's level and, unless that right covers all of
    // them, only once it is resolved or pending.
    bool queryShown(const QC_record *query) const;
    bool userMayChangeData() const;
    int rowProblem() const;
    int rowField(QTreeWidgetItem *item, int column) const;
    bool askToSave(const QString &message);
    void rebuildAndSelect(int fieldNumber);
    void selectFieldNumber(int number);
    QString local(const QString &stamp, int form) const;
    void showChangeable(QLabel *modeLbl, QToolButton *levelBtn, QFrame *levelFm, const QString &saveTip,
        const QString &viewText, int from, int L, int S, bool changed);
    QC_record *copyQuery(const QC_record *q) const;
    RSN_record *copyReason(const RSN_record *r) const;

    QPointer<Study> study;
    Plate *plate = nullptr;
    Record *record = nullptr;
    PageCopy openedFrom;
    QList<Field *> fieldList;
    int currentFieldIndex = -1;
    bool readOnly = true;
    bool queryReadOnly = true;
    bool reasonReadOnly = true;
    bool approveMode = true;
    bool dataPageMode = true;
    bool syncEnabled = true;
    bool userNavigation = false;
    bool maskRefreshPending = false;
    // A data page's panel off screen is filled when it is shown: until then
    // it stands empty, keeping the page and the fields asked to be selected
    // (true: the page's current field; false: a field a rebuild selects).
    bool fillPending = false;
    bool panelFilled = false;
    QList<QPair<bool, int>> pendingSelections;
    void fillPendingPage();
    bool countQueryChanges = true;
    EDC_Work workMode = EDC_WORK_VIEW;
    QC_record *currentQuery = nullptr;
    RSN_record *currentReason = nullptr;
    VXtreeWidgetItem *fNode = nullptr;
    VXtreeWidgetItem *qNode = nullptr;
    int cur_dat_field = -1;
    bool refresh_field = false;
    QList<int> itemsToRemove;
    QString fieldValue;
    VXtreeWidget *fieldTree = nullptr;
    VXtreeWidget *queryTree = nullptr;
    QMenu *queryMenu = nullptr;
    QList<QAction *> queryActions;
    QMenu *reasonMenu = nullptr;
    QList<QAction *> reasonActions;
    VXeditMenu *editMenu = nullptr;
    VXeventLoop *waitLoop = nullptr;
    quint16 expectedId = 0;
    // The reply of the last save the server took: the page as it stored it.
    QByteArray savedLines;
};
