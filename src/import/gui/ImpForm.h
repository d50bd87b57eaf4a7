#pragma once

#include "entry/EdcWork.h"
#include "import/gui/ImpFormUi.h"
#include "model/PageCopy.h"
#include "net/LockHandle.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class AskForm;
class DisplayForm;
class DndTableWidget;
class EdcRequest;
class EdcTask;
class EdcUserPerm;
class FieldData;
class ImpData;
class ImpFile;
class ImpMap;
class ImpSave;
class ImpSaveFile;
class ImpTable;
class LookForm;
class Plate;
class QAction;
class QMenu;
class QProgressDialog;
class QTableWidgetItem;
class QTextStream;
class Record;
class Study;
class VXeventLoop;

// The data import wizard: the input file step, the mapping page that ties
// input columns to the fields of one plate (or to the reasons of plate 510
// or the queries of plate 511), the review page with the checked cells, and
// saving the rows that qualify. One class over ImpForm*.cpp: the run
// under patient locks is ImpFormRun.cpp, the rules that build each
// putrecord body ImpFormRules.cpp; the form is built in ImpFormUi.h.
class ImpForm : public QDialog, public Ui::ImpForm
{
    Q_OBJECT
public:
    explicit ImpForm(QWidget *parent = nullptr);
    ~ImpForm() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    void setPreference(int word) { preference = word; }
    void loadDataFile();

    // The mapping page.
    void setDatFldList(const QStringList &labels);
    void addDatFldList(const QStringList &labels);
    void clearDatFldTbl();
    void clearPltFldTbl();
    void setPltFldList();
    static QString typeName(FieldData *fd);
    bool mapField(int dataRow, int plateRow);
    bool mapFieldByRow(int dataRow);
    bool unmapFieldByRow(int plateRow);
    bool checkMetaField(bool mark);
    QString getMetaFieldTip(int plate, int field) const;
    void applyMapFile();

    // The review page.
    void setEnableFilter(bool on);
    void refreshFilter(bool clear);
    void addFieldMenu(FieldData *fd);
    void addCalendar(QMenu *menu);
    void clearFieldMenu();

    // Reached by tests and the save step.
    int currentPlate() const { return curPlate; }
    ImpData *importData() const { return impData; }
    ImpFile *inputFileStep() const { return impFile; }
    ImpMap *fieldMap() const { return impMap; }
    ImpTable *reviewGrid() const { return impTable; }
    DndTableWidget *dataFieldTable() const { return datFldTbl; }
    DndTableWidget *plateFieldTable() const { return pltFldTbl; }
    QMenu *missingValueMenu() const { return missingMenu; }
    const QList<QMenu *> &cellMenus() const { return fieldMenus; }
    const QStringList &plateChoices() const { return plateList; }
    int filter() const { return filterMask; }
    const QList<int> &appliedColumns() const { return appliedMap; }

    // The save rules: the body of one putrecord for the rows
    // of one record against the record read from the server.
    bool getSaveData(const QStringList &rows, int &count, QByteArray &body, bool &taskFlag, int firstRow);
    bool getSequence(QString &text);
    // The run's mode, options and server record (taken over), as the run
    // sets them before each call; its counters in the order import,
    // unchanged, reject, denied, lock failure, error; its log and rejects.
    void setSaveRun(int mode, int options, Record *serverRecord);
    void clearRunCounters();
    QList<int> runCounters() const;
    const QString &runLog() const { return importLog; }
    const QList<int> &rejectList() const { return rejectRows; }
    // The run itself with the mode and options set, without
    // the save dialog; the patient now locked, -1 when none.
    bool runImport(bool &taskBuilt)
    {
        const bool ran = startImport(taskBuilt);
        closeProgress();
        return ran;
    }
    long long lockedId() const { return lockedPatient; }

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &message);
    void TaskCreated(bool show);
    void RunLongJob(bool busy);
    void ImportCompleted(int plate, bool taskCreated);

public slots:
    void slotShowMap();
    void slotShowTable();
    void slotLoad();
    void slotLoadAll();
    void slotClear();
    void slotApply();
    void slotRevert();
    void slotSaveDataBase();
    void slotSaveDataFile();
    void slotSaveRejected();
    void slotCancel();
    void slotMapSelected();
    void slotMapAll();
    void slotUnmapSelected();
    void slotUnmapAll();
    void slotCheckMap();
    void slotCheckUnmap();
    void slotDropAccepted();
    void slotMoveUp();
    void slotMoveDown();
    void slotPlateLookup();
    void slotMapChanged(int row, int column);
    void slotChangePlate(const QString &choice);
    void slotShowFormatValue();
    void slotShowColor();
    void slotHelpMessage(const QString &text);
    void slotUpdateRecCnt();
    void slotReadMap();
    void slotSaveMap();
    void slotFilterChanged();
    void slotCodeSelected(QAction *action);
    void slotCalendarSelected(QDate date);
    void slotFieldContextMenu(QPoint pos);
    int exec() override;
    void show();
    void showNormal();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

protected slots:
    void slotRequestError(const QString &message);

private:
    void preparePages();
    Plate *plateOf(int number);
    FieldData *rowField(int row) const;
    int rowPosition(int row) const;
    void markCell(QTableWidgetItem *item, bool bad);
    void setCellText(QTableWidgetItem *item, const QString &text);
    bool isMetaPlate() const { return curPlate == 510 || curPlate == 511; }
    bool isMappedRow(int row) const;
    // Moves the current mapped row of the plate's fields one row up (-1) or
    // down (1).
    void moveMappedRow(int step);
    int labelColumn(const QString &label) const;
    void checkValueCell(int row);
    QString getImpInfo() const;
    bool confirmAutoCorrect();
    void log(long long patient, int visit, int plate, const QString &image, const QString &message);
    void addRejectList(int first, int count);
    bool saveDataRow(const QString &row, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow);
    bool saveQueryRows(
        const QStringList &rows, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow);
    bool saveReasonRows(
        const QStringList &rows, Record *server, int &count, QByteArray &body, bool &taskFlag, int firstRow);
    QString fieldRules(Record *input, Record *server, int f, int center, bool &allClear, bool &taskFlag);
    QString newQuery(Record *input, int f, int problem, const QString &value, int level, int center);
    int waitReply();
    // Holds the patient's lock for the groups of its rows (the last one's
    // let go first); -1 lets the last one go.
    bool checkLock(long long patient);
    bool reqGetRecord(long long patient, int plate, int visit);
    Record *newRecord() const;
    void buildRecord(QTextStream &in);
    QString logHeader() const;
    QString logResults(int validRows, bool taskBuilt) const;
    bool startImport(bool &taskBuilt);
    // Ends the run's progress dialog, which stays up until the log shows.
    void closeProgress();

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    EdcUserPerm *userPerm = nullptr;
    int curPlate = 0;
    Plate *qcPlate = nullptr;
    Plate *rsnPlate = nullptr;
    QStringList plateList;
    QMenu *saveMenu = nullptr;
    QAction *saveFileAction = nullptr;
    QAction *saveDbAction = nullptr;
    QMenu *mapFileMenu = nullptr;
    QAction *readMapAction = nullptr;
    QAction *saveMapAction = nullptr;
    QMenu *missingMenu = nullptr;
    QList<QMenu *> fieldMenus;
    LookForm *plateLookup = nullptr;
    DisplayForm *errorDisplay = nullptr;
    DisplayForm *logDisplay = nullptr;
    DndTableWidget *datFldTbl = nullptr;
    DndTableWidget *pltFldTbl = nullptr;
    ImpTable *impTable = nullptr;
    ImpFile *impFile = nullptr;
    ImpMap *impMap = nullptr;
    ImpData *impData = nullptr;
    ImpSave *impSave = nullptr;
    ImpSaveFile *impSaveFile = nullptr;
    QList<int> appliedMap;
    QStringList appliedValues;
    int preference = 0;
    int filterMask = 0;
    QList<int> hiddenRows;
    QStringList hiddenValues;
    QStringList hiddenNames;
    int impMode = 0;
    int impOptions = 0;
    EDC_Work workMode = EDC_WORK_VIEW;
    int signOffLevel = 1;
    bool editChecksOn = false;
    AskForm *askForm = nullptr;
    QProgressDialog *progress = nullptr;
    EdcRequest *edcRequest = nullptr;
    VXeventLoop *eventLoop = nullptr;
    Record *dbRecord = nullptr;
    // The page reqGetRecord() read, as its reader saw it: the write of the
    // same keys names it.
    PageCopy dbCopy;
    // The stamp of the last reply's request (DBEvent::readAt): a read's copy
    // is stamped with its own request's.
    quint64 replyReadAt = 0;
    // Why the reply reqGetRecord() read holds a line that does not fit the
    // page: no row is merged with it nor written over it.
    QString dbMisfit;
    long long reqPatient = 0;
    // The patient whose lock the run holds, through its handle.
    long long lockedPatient = -1;
    LockHandle patientLock;
    bool closeAfterRun = false;
    int reqVisit = 0;
    int reqPlate = 0;
    int importCount = 0;
    int unchangedCount = 0;
    int rejectCount = 0;
    int deniedCount = 0;
    int lockFailCount = 0;
    int errorCount = 0;
    QString importLog;
    QList<int> rejectRows;
    // The positions in the record of the rows of pltFldTbl: a hidden field
    // has no row, so a row's field is found through this list.
    QList<int> rowPositions;
};
