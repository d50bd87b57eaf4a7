#pragma once

// The interactive edit-check handler: one per process, a child of the main
// window. It keeps the compile results of the study's checks, writes the
// execution trace and answers the built-ins for the page the user works
// on. Windows are reached only through EcWindows, which the GUI fills in;
// without it nothing is shown and dialogs answer their default.

#include "editcheck/EcHandler.h"
#include "entry/EntryTypes.h"

#include <QPointer>
#include <QTextStream>

class QFile;
class Study;
class EdcRequest;
class EcTrigger;
class EdcUserPerm;
class Record;
class DataWidget;
class FieldWidget;

class EcWindows
{
public:
    virtual ~EcWindows() = default;
    // The result window of a reload (title, HTML text), shown modally.
    virtual void showReloadResult(const QString &title, const QString &html) = 0;
    // A critical message (title, HTML text), shown modally.
    virtual void showCompileError(const QString &title, const QString &html) = 0;
    // Whether the page window of that kind (0 data, 1 fax) is shown.
    virtual bool isPageVisible(int) { return false; }
    // The edit-check message log: appends a line, shows the log when asked.
    virtual void appendLog(const QString &, bool) { }
    // A modal message: warning (112) or critical (113) icon.
    virtual void showMessage(int, const QString &, const QString &) { }
    // The page's help line.
    virtual void showHelp(const QString &) { }
    // The text display window, modal; HTML shown without scripts or remote loading.
    virtual void showDisplay(const QString &, bool) { }
    // A yes/no question; true for yes.
    virtual bool ask(const QString &, const QString &, const QString &, const QString &, bool defaultYes)
    {
        return defaultYes;
    }
};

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
    void setWindows(EcWindows *w) { windows = w; }
    // The server connection of requests built-ins make (mail, server checks).
    void setRequest(EdcRequest *r);
    void setEcTrigger(EcTrigger *t);
    // The signed-in user's rights in the open study.
    void setUserPerm(EdcUserPerm *p) { userPerm = p; }
    void setPageKind(int kind) { pageKind = kind; }
    void setProcType(int kind) { procType = kind; }
    void setTriggerRunning(bool on) { triggerRunning = on; }

    bool isBatchWindow() const { return pageKind == EC_PAGE_BATCH; }
    bool isFaxWindow() const { return !inOpenStudy && !inOpenBinder && pageKind == EC_PAGE_FAX; }
    bool isEcCloseStudy() const { return ecCloseStudy && !isBatchWindow(); }
    bool isWindowActive() const;

    // Trace: level 0 off; with a file name the lines go to that file.
    void setTrace(int level, const QString &fileName, bool overwrite);
    void closeTrace();
    void addTraceMarker(const QString &text);

    // Built-ins of messages, questions and tools.
    int batch_handler() override { return isBatchWindow() ? 1 : 0; }
    int message_handler(int kind, const QString &text) override;
    int ask_handler(const QString &question, int defaultAnswer, const QString &yes, const QString &no) override;
    int tool_handler(const QString &name) override;
    int mail_handler(const char *sendTo, const char *replyTo, const char *subject, const char *message) override;
    QByteArray execute_handler(const char *name, const char *parameters) override;
    QByteArray view_handler() override;
    QByteArray whoami_handler() override;
    QByteArray role_handler(quint64 id, unsigned visit, unsigned plate) override;
    int perms_handler(quint64 id, unsigned visit, unsigned plate) override;
    int metastatus_handler(const char *patients, const char *visits, const char *plates, const char *type,
        const char *status, const char *problem, const char *use) override;
    QByteArray getseq_handler(quint64 id, unsigned plate) override;
    int trigger_handler(
        quint64 id, unsigned visit, unsigned plate, int status, int level, const char *ecNames, int action) override;

    // ---- Field entry's side: the page, record and field the checks run on ----
    void setRecord(Record *rec, DataWidget *page, bool plateEnterAllowed);
    void setFieldWidget(FieldWidget *w, EC_ProcType kind);
    // Runs a comma-separated list of checks of that kind; nothing while
    // EDC::isDoEc() is false.
    int execProc(const QString &procs, EC_ProcType kind);
    void setBatchEditList(const QStringList &list) { batchEditList = list; }
    Record *getRecord() const { return ecRecord; }
    DataWidget *getDataWidget() const { return ecDataWidget; }
    FieldWidget *getFieldWidget() const { return ecFieldWidget; }

public slots:
    void slotCompile(bool reload);

protected:
    // The call text of the running check, for dialog titles.
    static QString callText();
    int errorKind() const { return isBatchWindow() ? 77 : 113; }

    EcWindows *windows = nullptr;
    QPointer<Study> study;
    QPointer<EdcRequest> ecRequest;
    QPointer<EcTrigger> ecTrigger;
    EdcUserPerm *userPerm = nullptr;
    bool pageChecksOn = false;
    int pageKind = EC_PAGE_NONE;
    int procType = 0;
    bool inOpenStudy = false;
    bool inOpenBinder = false;
    bool binderArg = false;
    bool inTriggerMessage = false;
    bool triggerRunning = false;
    bool ecCloseStudy = false;
    bool traceToFile = false;
    QFile *traceFile = nullptr;
    QTextStream traceStream;
    // ---- Field entry's side ----
    Record *ecRecord = nullptr;
    DataWidget *ecDataWidget = nullptr;
    FieldWidget *ecFieldWidget = nullptr;
    bool ecPlateEnterAllowed = false;
    QStringList batchEditList;
};
