#pragma once

#include "expr/ExprSources.h"
#include "lists/KeyLock.h"
#include "model/RecordFields.h"
#include "model/Study.h"
#include "router/core/RoutedImages.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

class EdcUserPerm;
class FieldData;
class ListTaskSet;
class Plate;
class QC_record;
class QTextStream;
class Record;
class RSN_record;
class VXeventLoop;

// Set while a sort computes its values: the current record's cells then
// show its stored values, not the edits in its columns. One flag for every
// list, since sorts run one at a time on the GUI thread.
extern bool check_curr_row;

// The record list of one plate for the listings, searches and selections:
// the data records of a study plate, the study's queries (511), reasons
// (510) or lost pages (999). It holds one column definition per column, the
// display order of the columns, the rows in key order, the views that narrow
// them, the current row with its working copy, and the record locks it took.
//
// A field index is a column's place in creation order (and the index of the
// record field it shows), a column position its place in the display order;
// a raw row index is a place in the record list, a row number the shown
// place, which goes through the visible-row list while a view is on.
class ListData : public QObject, public ExprListSource
{
    Q_OBJECT
public:
    enum ListKind { LIST_DATA = 0, LIST_QUERY = 1, LIST_REASON = 2, LIST_LOST = 3 };
    using SortSpec = qint32;

    explicit ListData(int plate);
    ~ListData() override;
    // A list of this many rows or more gives the memory it freed back to
    // the system once it is dropped, and what its load freed once it is
    // read.
    static constexpr int largeList = 10000;

    // Columns and lifetime.
    void init(VXeventLoop *loop, Study *study, ListTaskSet *task, Plate *plate);
    void clear();
    void setDataViewFlag(bool on) { dataViewFlag = on; }
    bool getDataViewFlag() const { return dataViewFlag; }
    void setWorkMode(int mode) { workMode = mode; }
    int getWorkMode() const { return workMode; }
    int getPlateNumber() const;
    ListKind getListKind() const { return listKind; }
    Plate *getPlate() const { return plate; }
    Study *getStudy() const { return study; }
    void setValueChanged(bool on) { valueChanged = on; }
    bool isValueChanged() const { return valueChanged; }
    void setPreference(int bits);
    int getPreference() const { return preference; }
    int numCols() const { return int(uniqueHeaders.size()); }
    int numRows() const;
    // Rows in the record list, whatever view is on.
    int numRecords() const;
    int progKeyCount() const { return int(progKeys.size()); }

    // Rows by row number (through the visible-row list while a view is on).
    Record *getRecord(int row) const;
    QC_record *getQcRecord(int row) const;
    RSN_record *getRsnRecord(int row) const;
    // The raw row index of a row number; -1 when there is none.
    int rawIndex(int row) const;
    int currentRow() const;
    int currentColumn() const;
    int getCurrentIndex() const { return currentIndex; }
    int getCurrentField() const { return currentField; }
    Record *getCurrentRecord() const { return currentRec; }
    QC_record *getCurrentQcRecord() const { return currentQc; }
    RSN_record *getCurrentRsnRecord() const { return currentRsn; }
    bool isRecordReceived() const { return recordReceived; }
    RSN_record *findRsnRecord(unsigned long long patient, unsigned visit, unsigned plate, unsigned field) const;
    int getQcProbOrder(int code) const;
    // Exchanges two entries of the record list; nothing else changes.
    void swapRecord(int first, int second);

    // Locks held (the lock list owns its entries, each its lock's handle).
    // Letting one go ends its handle, whatever the server holds.
    bool isLocked(long long patient, int visit, int plate) const;
    void unlock(KeyLock *lock);
    void unlock();
    const QList<KeyLock *> &getLocks() const { return locks; }

    // Column order, headers and views.
    bool setFieldDataOrder(const QList<int> &order);
    bool resetFieldDataOrder();
    bool isOrderChanged() const;
    int getFieldColumn(int columnNumber) const;
    FieldData *getFieldData(int position) const override;
    FieldData *getFieldDataByNumber(int index) const override;
    QList<FieldData *> getAllFieldData() const override { return fieldData; }
    QList<FieldData *> &getFieldDataList() const;
    QStringList getHeaders(bool unique) const;
    QStringList getAllUniqueHeaders(bool numbered) const override;
    QStringList getAllGenericHeaders(bool numbered) const override;
    QString getHeader(int position, bool unique, bool numbered) const override;
    // Whether the rights the list holds show that record's blinded fields.
    bool accessBlinded(unsigned long long patient, unsigned int visit, unsigned int plate) const override;
    QString getFieldDesc(int position) const;
    QList<int> getColumnOrder() const { return columnOrder; }
    bool hasHiddenField() const;
    bool hasAccessMasked(int row) const;
    bool isBlindedAccess() const { return blindedAccess; }
    void resetFilter();
    void revertFilter();
    void showFilter();
    void setShowSelected(bool on);
    bool isFilterOn() const { return filterOn; }
    bool isShowSelected() const { return showSelected; }
    QList<int> getShownRows() const { return shownRows; }

    // Loading.
    bool requestRecords();
    bool event(QEvent *e) override;
    void buildRecords(QTextStream &in);
    // The same from the reply's bytes, as the list reads its export.
    void buildRecordLines(QByteArrayView body);
    void buildLostRecords(QTextStream &in) { buildRecords(in); }
    void buildVXqcPlate(QTextStream &in);
    void buildVXrsnPlate(QTextStream &in);
    Record *addRecord(Record *r);
    QC_record *addQcRecord(QC_record *q);
    RSN_record *addRsnRecord(RSN_record *r);
    bool getKey(int row, unsigned long long &patient, unsigned &visit, unsigned &plate, int &field, int &order) const;
    int findIndex(int start, unsigned long long patient, unsigned visit, unsigned plate, int field, int order) const;
    Record *findRecord(unsigned long long patient, unsigned visit) const;
    bool isQcVisible(QC_record *q) const;
    bool isRsnVisible(RSN_record *r) const;
    QString getPlateDesc() const;

    // Single rows.
    bool requestRecord(int row, long long patient, int visit);
    bool requestQcRecord(int row, long long patient, int visit, int plate, int field, int problem);
    bool requestRsnRecord(int row, long long patient, int visit, int plate, int field);
    void buildRecord(QTextStream &in);
    void buildQcRecord(QTextStream &in);
    void buildRsnRecord(QTextStream &in);
    Record *newRecord() const;
    QC_record *newQcRecord() const;
    RSN_record *newRsnRecord() const;
    QC_record *findQcRecord(
        unsigned long long patient, unsigned visit, unsigned plate, unsigned field, unsigned problem) const;
    Record *replaceRecord(int row, Record *r);
    QC_record *replaceQcRecord(int row, QC_record *q);
    RSN_record *replaceRsnRecord(int row, RSN_record *r);
    bool aboutToEdit(Record *r);

    // Locks, router, history, context, program keys, task flags.
    bool requestLock(long long patient, int visit, int plate);
    // Before a page of the list is written: the list's lock of its keys
    // that the session lost is taken again, and the page, left through the
    // loss, read anew and compared with the copy read under the lock
    // (PageAnew). False, with the words to show (rich text) in why, while
    // the lock is refused or the page changed or cannot be compared:
    // nothing may be written then. True where the list holds no lock of
    // the keys.
    bool retakeLostLock(long long patient, int visit, int plate, QString &why);
    // The page at the keys as the list read it under its lock: what a write
    // of the page names (none where the list holds no lock of the keys).
    PageCopy copyOf(long long patient, int visit, int plate) const;
    void requestUnlock(long long patient, int visit, int plate);
    // The list holds the keys' lock through the handle from now on (the
    // key dialog's, after the page moved to them).
    void transferLock(long long patient, int visit, int plate, LockHandle held);
    // Sends the current page's fax images to the router for a move to
    // another study. False where one could not go: when the connection was
    // lost, routeStop says where the move stopped and why.
    bool requestSendToRouter();
    RouteStop routeStop;
    bool sendToRouter(long long patient, int visit, int plate, const QString &image);
    bool requestHistory();
    void buildHistory(QTextStream &in);
    bool requestContext();
    void buildContext(QTextStream &in);
    bool requestByProgram(const QString &command);
    void buildDrfList(QTextStream &in);
    bool findProgKey(long long patient, int visit, int plate) const;
    void updateTaskRecords();
    QString getHistoryText() const { return historyText; }
    QString getContextText() const { return contextText; }
    void clearHistoryText() { historyText.clear(); }
    void clearContextText() { contextText.clear(); }

    // The current row.
    bool loadFieldData(int row);
    void initFieldData();
    bool d_loadFieldData(int row);
    bool q_loadFieldData(int row);
    bool r_loadFieldData(int row);
    int selectRecord(unsigned long long patient, unsigned visit);
    int selectQcRecord(unsigned long long patient, unsigned visit, unsigned plate, unsigned field, unsigned problem);
    int selectRsnRecord(unsigned long long patient, unsigned visit, unsigned plate, unsigned field);
    bool setCurrentCell(int row, int column);

    // Cells.
    QString cell(int row, int column) const;
    QString q_cell(int row, int column) const;
    QString r_cell(int row, int column) const;
    QString d_cell(int row, int column) const;
    QString toolTip(int row, int column) const;
    void buildTimestamps(QStringList &keys, int field) const;
    void q_buildTimestamps(QStringList &keys, int field) const;
    void r_buildTimestamps(QStringList &keys, int field) const;
    void d_buildTimestamps(QStringList &keys, int field) const;
    void buildUserDates(QStringList &keys, int field) const;
    void q_buildUserDates(QStringList &keys, int field) const;
    void d_buildUserDates(QStringList &keys, int field) const;

    // Sorting.
    void sort(int column, Qt::SortOrder order);
    void sort(int first, int second, Qt::SortOrder order);
    static int compNumber(const QString &a, const QString &b);
    static int compInt64(const QString &a, const QString &b);
    void overrideSortSpec(int field, QStringList &keys, SortSpec &spec);
    void overrideSortSpecByCol(int column, QStringList &keys, SortSpec &spec);
    SortSpec getSortSpec() const { return sortSpec; }
    SortSpec getSortSpec2() const { return sortSpec2; }
    bool isSortDescending() const { return sortDescending; }

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    // A long export read part way: the rows read so far may be shown
    // while the rest is read (once a load, at its first update point).
    void FirstRowsRead();

public slots:
    void slotFieldDataChanged() { valueChanged = true; }
    // The session no longer holds the lock of that path, or holds it again
    // after the server had it free (taken back when the session was set up
    // again): a page of the list under it is read anew before it is
    // written. (A lost lock is taken again where its handle is not held.)
    void slotLockLost(const QString &lockPath);
    void slotRequestError(const QString &text);
    void slotImageAvailable(QString image);

private:
    struct RowKey
    {
        quint64 patient = 0;
        unsigned visit = 0;
        unsigned plate = 0;
        int field = 0;
        int order = 0;
    };
    template <class T> QList<T *> &rows();
    template <class T> const QList<T *> &rows() const;
    template <class T> T *rowAt(int row) const;
    template <class T> T *insertInOrder(T *row);
    template <class T> T *replaceAt(int row, T *row_);
    template <class T> void deleteRows();
    void freeRetiredSlice();
    template <class T> void buildRows(QTextStream &in);
    template <class T> int selectRaw(int raw, int remembered);
    template <class T, class Pending, class Twin>
    void buildNoteRows(
        QTextStream &in, int deleted, T *&current, Pending isPending, Twin twinOf, T *(ListData::*add)(T *));
    void setPendingKeys(long long patient, int visit, int field, int problem);
    bool fetchPendingPage(int row, long long patient, int visit, int field, int problem);
    template <class T> int settleRow(int raw, T *asked, T *&current, T *(ListData::*blank)() const);
    template <class T> bool keyCellText(const T *row, int field, QString &text) const;
    // lastKeys: the keys of lastMatchedRecord where the caller holds them.
    Record *ownerOf(int plateNo, int visit, quint64 patient, const RowKey *lastKeys = nullptr);
    // Whether a row of these keys holds the fields as they stand: a line
    // sent twice makes one row.
    bool holdsLine(const RecordFields &fields, quint64 patient, unsigned visit, unsigned plateNo) const;
    bool isVisible(const QC_record *q) const;
    bool isVisible(const RSN_record *r) const;
    RowKey keyOf(const Record *r) const;
    RowKey keyOf(const QC_record *q) const;
    RowKey keyOf(const RSN_record *r) const;
    RowKey keyAt(int raw) const;
    bool taskHas(long long patient, int visit, int plate) const;
    bool connectionUp() const;
    int wait();
    bool inTaskAt(int raw) const;
    bool filterMarkAt(int raw) const;
    void setFilterMarkAt(int raw, bool on);
    void leaveCurrentRow();
    void blankLostFields(Record *r) const;
    void makeLost(Record *r, const QString &text) const;
    int findLock(quint64 patient, int visit, int plate) const;
    QString dataCellText(const Record *r, const FieldData *fd, int field, bool current) const;
    QString labelOrValue(const FieldData *fd, const QString &value) const;
    QString centuryKey(const QString &datePart) const;
    void chooseSort(int column, QStringList &keys, SortSpec &spec);
    void runSort(int first, int second, bool two, Qt::SortOrder order);
    QString sortValue(int raw, int column, const QStringList &keys, SortSpec spec) const;
    void permute(const std::vector<int> &order);
    void reply(QEvent *e, bool &handled);

    bool dataViewFlag = false;
    int pendingRow = 0;
    qint64 pendingPatientId = 0;
    int pendingVisit = 0;
    int plateNumber;
    int pendingField = 0;
    int pendingProblem = 0;
    Plate *plate = nullptr;
    // The study may go before the list (a new sign-in replaces both), so
    // the list forgets it rather than reach a deleted one.
    QPointer<Study> study;
    EdcUserPerm *userPerm = nullptr;
    QStringList uniqueHeaders;
    QStringList genericHeaders;
    QStringList sortKeys;
    QStringList sortKeys2;
    QList<Record *> recs;
    // The records a clear took off the list, freed a slice at a time from
    // the event loop: freeing a trial-size list waits for nobody, and the
    // export asked after the clear goes out at once, its wait for the
    // server doing the freeing.
    QList<Record *> retiredRecs;
    int retiredFreed = 0;
    QTimer freeing;
    QList<QC_record *> qcs;
    QList<RSN_record *> rsns;
    QList<FieldData *> fieldData;
    QList<int> columnOrder;
    VXeventLoop *eventLoop = nullptr;
    ListTaskSet *task = nullptr;
    QList<KeyLock *> locks;
    // The list's lock of the keys, if it holds one.
    KeyLock *lockAt(long long patient, int visit, int plate) const;
    // What the server said when it last refused a lock: a lock taken again
    // before a write is refused in the write's own message.
    QString lockRefusal;
    bool blindedAccess = true;
    QList<int> shownRows;
    bool showSelected = false;
    bool filterOn = false;
    int currentIndex = -1;
    int currentField = -1;
    Record *currentRec = nullptr;
    QC_record *currentQc = nullptr;
    RSN_record *currentRsn = nullptr;
    Record *lastMatchedRecord = nullptr;
    bool sortDescending = false;
    SortSpec sortSpec = 0;
    SortSpec sortSpec2 = 0;
    bool valueChanged = false;
    bool recordReceived = false;
    // Why the page's reply just read did not fit the row's page (the one
    // page reader's verdict); empty where it fit.
    QString readMisfit;
    bool contextPending = false;
    QString contextText;
    QString historyText;
    bool waitingForImage = false;
    QString awaitedImage;
    // The words of the reply that ended with the connection's loss.
    QString lostReplyText;
    // The status the last wait of sendToRouter ended with (0 before one).
    int routeStatus = 0;
    int preference = 0;
    int workMode = 0;
    ListKind listKind;
    QStringList progKeys;
    bool progPending = false;
    QList<int> qcProbOrder;
    // The plate object made for a lost-page list; the list owns it.
    Plate *ownPlate = nullptr;
};
