#pragma once

// The interactive edit-check handler: one per process, a child of the main
// window. It keeps the compile results of the study's checks, writes the
// execution trace and answers the built-ins for the page the user works
// on. Windows are reached only through EcWindows, which the GUI fills in;
// without it nothing is shown and dialogs answer their default.

#include "editcheck/EcHandler.h"
#include "editcheck/EcProcCalls.h"
#include "editcheck/EcTaskSet.h"
#include "editcheck/EcWindows.h"
#include "entry/EntryTypes.h"
#include "util/VXsqlite.h"

#include <QPointer>
#include <QTextStream>

#include <memory>

class PageCopy;

class TraceFile;
class InputForm;
class Study;
class EdcRequest;
class EcTrigger;
class EdcUserPerm;
class EdcTask;
class EcNeed;
class DataForm;
class FaxForm;
class Plate;
class QC_record;

// The page kinds of the page the checks run on.
enum { EC_PAGE_NONE = -1, EC_PAGE_DATA = 0, EC_PAGE_FAX = 1, EC_PAGE_BATCH = 3 };

class EdcEC : public EcHandler
{
    Q_OBJECT
public:
    explicit EdcEC(QObject *parent = nullptr);
    ~EdcEC() override;

    // A new study: compile results and page state cleared.
    void init();
    void reset();

    void appendErrorString(const QString &text) override;
    // The heading for the counts, followed by the messages.
    QString getErrorString() const;

    void setStudy(Study *s);
    // The task set, asked through EcTaskSet; written with the task set
    // (tasks/EdcTask.cpp), which fills that interface in.
    void setEdcTask(EdcTask *t);
    void setWindows(EcWindows *w)
    {
        windows = w;
        if (w && sqlDB)
            w->setSqlDB(sqlDB);
    }
    // The signature prompt, the e-mail window and the local database; the windows hold them
    // (the look-up tables keep their copies in the local database).
    void setInputForm(InputForm *form)
    {
        if (windows)
            windows->setInputForm(form);
    }
    void setEmailWin(EmailForm *form)
    {
        if (windows)
            windows->setEmailWin(form);
    }
    void setSqlDB(VXsqlite *db)
    {
        sqlDB = db;
        if (windows)
            windows->setSqlDB(db);
    }
    VXsqlite *getSqlDB() const { return sqlDB; }
    void setDataWindow(DataForm *w) { dataWindow = w; }
    void setFaxWindow(FaxForm *w) { faxWindow = w; }
    // The server connection of requests built-ins make (mail, server checks).
    void setRequest(EdcRequest *r);
    void setEcTrigger(EcTrigger *t);
    void setBatchEditList(const QStringList &names) { batchEditList = names; }
    void setSaveStatus(int status) { saveStatus = status; }
    // The signed-in user's rights in the open study (the study's own when unset).
    void setUserPerm(EdcUserPerm *p) { userPerm = p; }
    // The page owner's switch that checks run on this page.
    void setPageChecksOn(bool on) { pageChecksOn = on; }
    // The page kind without a canvas (the canvas's own kind wins once set).
    void setPageKind(int kind) { pageKind = kind; }
    void setProcType(int kind) { procType = kind; }
    void setTriggerRunning(bool on) { triggerRunning = on; }
    EcNeed *getEcNeed() const { return ecNeed; }

    bool isBatchWindow() const { return pageKind == EC_PAGE_BATCH; }
    bool isFaxWindow() const { return !inOpenStudy && !inOpenBinder && pageKind == EC_PAGE_FAX; }
    bool isEcCloseStudy() const { return ecCloseStudy && !isBatchWindow(); }
    bool isTriggerMode() const;
    bool isWindowActive() const;
    bool isViewOnly();

    // The page's record (null: no page), its canvas and whether plate-entry
    // checks may run for it.
    void setRecord(Record *record, DataWidget *widget, bool plateEnterAllowed);
    // Loads the interpreter's context for a procedure of the field.
    void setFieldWidget(FieldWidget *widget, EC_ProcType kind);
    // Runs the calls of a procedure text; the interpreter's last result.
    int execProc(const QString &procedures, EC_ProcType kind);
    Record *getRecord() const { return record; }
    DataWidget *getDataWidget() const { return dataWidget; }
    FieldWidget *getFieldWidget() const { return fieldWidget; }
    int execOpenStudy(bool force);
    int execOpenBinder(quint64 patientId, bool flag);
    // Brings a procedure's assignments onto the page.
    void updateEcValue(const QString &name);

    // Trace: level 0 off; with a file name the lines go to that file.
    void setTrace(int level, const QString &fileName, bool overwrite);
    void closeTrace();
    void addTraceMarker(const QString &text);

    // Built-ins.
    int batch_handler() override { return isBatchWindow() ? 1 : 0; }
    int message_handler(int kind, const QString &text) override;
    int ask_handler(const QString &question, int defaultAnswer, const QString &yes, const QString &no) override;
    int tool_handler(const QString &name) override;
    int mail_handler(const char *sendTo, const char *replyTo, const char *subject, const char *message) override;
    QByteArray execute_handler(const char *name, const char *parameters) override;
    void need_handler(VXNeed_Type type, const char *visits, const char *plates) override;
    QByteArray capture_handler(const char *heading, const char *fieldList, const char *defaults) override;
    QByteArray lookup_handler(const char *table, const char *text, const char *def, int mode) override;
    QByteArray view_handler() override;
    QByteArray whoami_handler() override;
    QByteArray role_handler(quint64 id, unsigned visit, unsigned plate) override;
    int perms_handler(quint64 id, unsigned visit, unsigned plate) override;
    int metastatus_handler(const char *patients, const char *visits, const char *plates, const char *type,
        const char *status, const char *problem, const char *use) override;
    QByteArray getseq_handler(quint64 id, unsigned plate) override;
    int pref_handler(const char *name, const char *value, VXPref_Type duration) override;
    QByteArray prefinfo_handler(const char *name) override;
    void access_handler(int field, VXAccess_Type access) override;
    QByteArray accessinfo_handler(int field) override;
    QByteArray mode_handler() override;
    QByteArray task_handler(int selector, quint64 id, unsigned visit, unsigned plate) override;
    int center_handler(quint64 id) override;
    int password_handler(const char *message, int tries, bool onBatch, bool signMode, bool clearFirst) override;
    void logout_handler(const char *message) override;
    void closestudy_handler(const char *message) override;
    int trigger_handler(
        quint64 id, unsigned visit, unsigned plate, int status, int level, const char *ecNames, int action) override;

    int field_changed_handler(int field) override;

    int moveto_handler(int field) override;
    int direction_handler() override;
    int stay_handler(int field) override;
    int legal_handler(unsigned plate, int field, const QString &value) override;
    int illegal_handler(int field, int clear) override;
    QStringList missing_handler(const QString &value) override;
    int getrecord_handler(quint64 id, unsigned visit, unsigned plate, QByteArray &record) override;

    // Query and reason built-ins: the page's dialogs or, without asking,
    // the page directly; another page's missing-page query is written to the
    // server at once.
    EC_QUERY_AND_REASON_BUILTINS
    void autoreason_handler(int value) override;

signals:
    void EcCloseStudy();
    void EcLogoutSession();

public slots:
    void slotCompile(bool reload);
    void slotRunLongJob(bool busy);

protected:
    // The call text of the running check, for dialog titles.
    static QString callText();
    int errorKind() const { return isBatchWindow() ? 77 : 113; }
    // Where the look-up just made found nothing because a line of its reply
    // does not fit the page asked for, the message log says so.
    void tellMisfit();
    EdcUserPerm *perm() const;
    EdcRequest *request();
    bool runningQueued() const;
    bool connected() const;
    // The missing-page query's line saved from the copy, 1; else 0, the
    // message log told which page was not saved and why.
    int savedMissingPageQuery(const char *builtin, quint64 id, unsigned visit, unsigned plateNumber,
        const QByteArray &body, const PageCopy &from);
    // The current page holds these keys (a record with fields, not lost).
    bool isCurrentPage(quint64 id, unsigned visit, unsigned plate) const;
    bool hasLiveRecord() const;
    // The page window of the current page kind is there.
    bool hasPageWindow() const;
    FieldWidget *findFieldWidget(int position) const;
    int fieldPosition(FieldWidget *w) const;
    int firstKeys() const;
    void clearContext(quint64 patientId);
    void trace(const QString &line);
    // Puts the trace lines written so far in the trace file; a disk that
    // refuses them is said once, with its cause.
    void settleTrace(bool end);
    void queueTraceSettle();
    void tellTraceUnwritten();
    // Puts one assigned value (a missing-value code or a value) into the
    // editor; true when the editor counts as changed.
    bool applyValue(FieldWidget *w, int position, const QString &value, bool &handled);
    void resolveQueries(FieldWidget *w, int position, const QString &text, int method, bool &ddeSkip);
    void warnAltered(FieldWidget *w, int position, const QString &assigned, const QString &warning);
    void setWorkRecord(const QByteArray &text);

    EcWindows *windows = nullptr;
    QPointer<Study> study;
    QPointer<VXsqlite> sqlDB;
    EdcTask *edcTask = nullptr;
    // edcTask as the built-ins ask it; set and cleared with it.
    std::unique_ptr<EcTaskSet> taskSet;
    DataForm *dataWindow = nullptr;
    FaxForm *faxWindow = nullptr;
    Record *record = nullptr;
    DataWidget *dataWidget = nullptr;
    Plate *plate = nullptr;
    FieldWidget *fieldWidget = nullptr;
    QPointer<EdcRequest> ecRequest;
    EdcRequest *ownRequest = nullptr;
    QPointer<EcTrigger> ecTrigger;
    EcNeed *ecNeed = nullptr;
    QStringList batchEditList;
    EdcUserPerm *userPerm = nullptr;
    bool plateEnterAllowed = true;
    int saveStatus = 3;
    bool contextReady = false;
    bool pageChecksOn = false;
    int pageKind = EC_PAGE_NONE;
    int procType = 0;
    QByteArray dbRecordText;
    QByteArray workRecordText;
    QByteArray moduleNameText;
    bool inOpenStudy = false;
    bool inOpenBinder = false;
    bool binderArg = false;
    bool inTriggerMessage = false;
    bool triggerRunning = false;
    bool firstProcOfRecord = true;
    bool ecCloseStudy = false;
    bool traceToFile = false;
    TraceFile *traceFile = nullptr;
    QTextStream traceStream;
    // The trace lines go to the file once the event loop is reached again.
    bool settleQueued = false;
    // The code and label the missing-value look-up answered last.
    QStringList missingPair;
    // The procedure texts run, each split once: the study's own texts; the
    // bound only guards a long session.
    EcProcCalls procCalls { 1024 };
};
