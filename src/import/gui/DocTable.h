#pragma once

#include "import/gui/DocCellList.h"
#include "import/gui/DocData.h"
#include "model/PageCopy.h"
#include "net/LockHandle.h"

#include <QHash>
#include <QItemDelegate>
#include <QMap>
#include <QPointer>
#include <QTableView>

#include <map>

class DocImage;
class DocModel;
class EdcRequest;
class EdcTask;
class LookForm;
class QMenu;
class Record;
class Study;
class VXeventLoop;

// The editor of the page grid's key cells: digits only, and every change of
// its text goes into the page key table at once.
class DocDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit DocDelegate(QObject *parent = nullptr);

    bool eventFilter(QObject *editor, QEvent *event) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // True from the moment an editor is made until its text first changes.
    static bool start_editing_cell;

public slots:
    void slotValueChanged(const QString &text);
    void slotEditorClosed();

signals:
    void CellChanged(int row, int column) const;
    void NextCell(bool forward);
};

// The page grid of the document import: one row per page of the PDF file
// with its patient, plate and visit, which the user completes or corrects;
// the row heading selects pages for import, under patient locks taken on the
// server; the import saves each selected page as a page image of its record
// and writes the import log.
class DocTable : public QTableView
{
    Q_OBJECT
public:
    explicit DocTable(QWidget *parent = nullptr);
    ~DocTable() override;

    // View and editing
    int rowCount() const;
    int columnCount() const;
    int currentRow() const;
    int currentColumn() const;
    QString text(int row, int column) const;
    QString textLabel(int row, int column) const;
    QString columnHeader(int column) const;
    DocData *dataSource() const;
    DocModel *getModel() const { return model; }
    DocCellList *getCellList() const { return cellList; }
    void scaleImage(double factor);
    void setCurrentCell(int row, int column);
    bool selectNextCell(bool down);
    bool selectPrevCell(bool up);
    bool selectCell(const QPoint &pos);
    bool selectRow(int row);
    bool selectRows(int first, int last);
    // Replaces the view's select-all: every identified page of the grid.
    void selectAll() override;
    void deselectAll();
    void clearSelection();
    void viewportUpdate();

    // Keys
    void setStudy(Study *s);
    void setEdcTask(EdcTask *task);
    void setImageViewer(DocImage *viewer);
    void setDataSource(DocData *data);
    void updateVisitByPlate(const QModelIndex &visitIndex, const QString &plate);
    void checkDupKeys();
    void checkDupKeys(int row, bool selected);
    void changeStatus(qint64 patient, DocKey_Status from, DocKey_Status to);
    void changeStatus(const QList<qint64> &patients, DocKey_Status from, DocKey_Status to, int firstRow, int lastRow);
    bool checkPerm(int row);
    bool deselectRow(int row);
    void setImportMode(int mode);
    int getImportMode() const { return importMode; }
    void clear();
    void resizeVisitPlate();
    bool loadImage(int row, QImage &image);
    void rotateLeft();
    void rotateRight();

    // Editing memory
    void editCell(const QModelIndex &index);
    void updateCellListValue(const QModelIndex &index);
    void updateCellList(const QPoint &pos);

    // Server and import
    void setDefaultKeys(qint64 patient, int visit, int plate, bool patientLocked);
    void setModeLevel(int mode, int level, bool doEc);
    void setDocImpOpt(int options) { docImpOpt = options; }
    void setPdfName(const QString &name) { pdfName = name; }
    int startImport(bool &taskCreated);
    QString getDocImpLog() const { return importLog; }
    // The last import stopped at a page because the connection to the
    // server was lost: its log says where and why, and counts the pages
    // not run.
    bool stoppedByLostLink() const { return !lostCause.isEmpty(); }
    bool reloadCurrentPage(bool &primary);
    bool lock(qint64 patient);
    bool unlock(qint64 patient);
    void clearLock();
    // The patient's lock, held through the handle returned (empty where
    // refused).
    LockHandle reqLockPid(qint64 patient);
    bool reqGetRecord(int row);
    void buildRecord(QTextStream &reply);
    void clearRecs();
    bool reqPutRecord(int row);
    QString refusal(int status) const;
    bool newRecord(int row, const QString &imageId, QByteArray &body, QString &message);
    bool reqRasterID(QString &imageId);
    bool reqNotifyReceipt(const QString &group, int pages);
    void log(qint64 patient, int visit, int plate, const QString &imageId, const QString &message);
    bool event(QEvent *e) override;

    // What the tests and the dialog read.
    // The patients locked, each with the rows' uses of its lock.
    QHash<qint64, int> locks() const;
    Record *rowRecord(int row) const { return rowRecords.value(row); }
    int docImpOpt = 0;
    int taskWorkMode = 1;
    int taskLevel = 1;
    bool taskDoEc = false;
    // Beeps of edit operations that can not run, counted for the tests.
    int beepCount = 0;

public slots:
    void slotNextCell(bool forward);
    void slotAboutToSelect(int row, int column);
    void slotAboutToSelects(int from, int to);
    void slotRowDoubleClicked(int row);
    void slotColumnContextMenu(const QPoint &pos);
    void slotViewportUpdate();
    void slotPlateLookup();
    void slotPlateValueSelected(const QString &value);
    void slotVisitLookup();
    void slotVisitValueSelected2(const QString &value);
    void slotVisitValueSelected(const QString &value);
    void slotClearPlate();
    void slotClearVisit();
    void slotKeyChanged(int row, qint64 patient, DocKey_Status oldStatus);
    void slotCellChanged(int row, int column);
    void slotEditSelect();
    void slotEditDeselect();
    void slotEditCut();
    void slotEditCopy();
    void slotEditPaste();
    void slotEditUndo();
    void slotEditRedo();
    void slotRequestError(const QString &text);

signals:
    void SelectedChanged(int count);
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    void DocImported(const QStringList &keys);
    void RunLongJob(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintCell(QPainter *painter, int row, int column, const QRect &rect);
    void paintCellList(QPainter *painter);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 rowPatient(int row) const;
    int rowStatus(int row) const;
    void setRowStatus(int row, int status);
    void setGridCell(int row, int column, const QString &value);
    void plateFollowUp(int row, const QString &plate);
    bool editStart(bool ownActionEnabled);
    // Takes the last edit or paste back (undo) or puts it in again (redo):
    // each cell swaps its value with the one it had.
    void stepEdit(bool redo);
    void beep();
    bool connectedDB() const;
    int waitReply();
    // True once the connection is lost (a wait ended with 602, or none was
    // there to send on), its cause kept for the import's log.
    bool linkLost(int status, const QString &cause);
    QStringList expandRange(const QString &label) const;

    DocModel *model = nullptr;
    DocDelegate *delegate = nullptr;
    DocCellList *cellList = nullptr;
    QList<QMenu *> columnMenus;
    LookForm *plateLookup = nullptr;
    LookForm *visitRangeLookup = nullptr;
    LookForm *visitLookup = nullptr;
    QPointer<DocImage> imageViewer;
    int imageRow = -1;
    int importMode = 1;

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;

    EdcRequest *edcRequest = nullptr;
    VXeventLoop *waitLoop = nullptr;
    // Each patient's lock, held through its handle while a row uses it.
    struct PatientLock
    {
        int uses = 0;
        LockHandle handle;
    };
    std::map<qint64, PatientLock> patientLocks;
    QMap<int, Record *> rowRecords;
    // The page at each row's keys as the import read it under its lock:
    // the row's write names it.
    QMap<int, PageCopy> rowCopies;
    // Why the reply read at a row holds a record line that does not fit
    // the row's page: no write of the row is made from it.
    QMap<int, QString> rowMisfits;
    int requestRow = -1;
    bool quietErrors = false;
    QString requestError;
    // Why the connection was lost during the import, once it was.
    QString lostCause;
    // The status the last wait ended with.
    int replyStatus = 0;
    // The stamp of the last reply's request (DBEvent::readAt): a read's
    // copy is stamped with its own request's.
    quint64 replyReadAt = 0;
    qint64 defaultPatient = -1;
    int defaultVisit = -1;
    int defaultPlate = -1;
    bool defaultLocked = false;
    QString pdfName;
    QString importLog;
    QStringList importedKeys;
    bool taskSetPending = false;
    bool reloadPage = false;
    bool primaryImported = false;
    QString receiptId;
    QString pageReceiptId;
};
