#pragma once

// The dialogs of the interactive edit-check handler over the application's
// windows: messages, questions, the text display, the message log, the
// capture form, the look-up tables and the signature password prompt. The
// page canvas, field editors and page windows are reached through the
// hooks the Data and Faxes pages set (`page`), so that field entry fills
// them in without touching the handler.

#include "editcheck/EcWindows.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CaptureForm;
class DisplayForm;
class DispForm;
class EmailForm;
#include "login/gui/InputForm.h"
class LutForm;
class EcLog;
#include "model/Study.h"
#include "util/VXsqlite.h"

// What the Batch Edits page answers for the checks of its hidden view (page
// kind 3): the query and reason dialogs made with the page as parent, the
// automatic resolution of the view, and the batch being run. The page sits
// above this folder and implements these itself.
class EcBatchPage
{
public:
    virtual ~EcBatchPage() = default;
    virtual bool ecDeleteQuery(FieldWidget *field, Record *record, const QString &title) = 0;
    virtual bool ecModifyQuery(FieldWidget *field, Record *record, const qcedit_data *options, const QString &title)
        = 0;
    virtual bool ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int use, int type,
        const QString &note, const QString &title)
        = 0;
    virtual QString ecAddReason(FieldWidget *field, Record *record, const QString &text) = 0;
    virtual int autoResolveQuery(FieldWidget *field, const QString &text, int method) = 0;
    virtual QString currentBatchName() const = 0;
    virtual QString currentBatchRsn() const = 0;
    virtual int currentWhichMode() const = 0;
};

class EcGuiWindows : public EcWindows
{
public:
    explicit EcGuiWindows(QWidget *parent);
    ~EcGuiWindows() override;

    void setStudy(Study *study);
    void setInputForm(InputForm *form) override { inputForm = form; }
    // The Batch Edits page, a floor above the edit-check windows, and how to
    // read the name of the batch it shows; the main window hands both. A
    // page that is an EcBatchPage also answers the checks of its hidden view.
    void setBatchWindow(QWidget *form, std::function<QString()> batchName);
    // The reason and which mode of the batch the page runs ("" and 0 without
    // a page).
    QString currentBatchRsn() const;
    int currentWhichMode() const;
    void setSqlDB(VXsqlite *db) override;
    void setEmailWin(EmailForm *form) override;
    // The display window of vxdisplay (made on first use).
    DispForm *displayWindow();
    // The Data and Faxes pages, for their visibility.
    void setPageWindows(QWidget *data, QWidget *fax);
    // The canvas, editors and page windows (null: none).
    void setPage(EcWindows *p) { page = p; }

    void showReloadResult(const QString &title, const QString &html) override;
    void showCompileError(const QString &title, const QString &html) override;
    bool isPageVisible(int kind) override;
    void appendLog(const QString &text, bool show) override;
    void setLogClearEnabled(bool on) override;
    void dropStudyWindows() override;
    bool isBatchWindowShown() override;
    QString currentBatchName(bool &hasWindow) override;
    void showMessage(int kind, const QString &title, const QString &text) override;
    void showHelp(const QString &text) override;
    void showDisplay(const QString &text, bool html) override;
    bool ask(
        const QString &title, const QString &question, const QString &yes, const QString &no, bool defaultYes) override;
    void showNotice(const QString &title, const QString &text) override;
    QString capture(
        const QString &heading, const QString &fieldList, const QString &defaults, QString &result) override;
    QString lutExactValue(const QString &table, const QString &key, const QString &def) override;
    QString lutSearchValue(const QString &table, const QString &text, int mode) override;
    bool lutExists(const QString &table) override;
    bool hasInputForm() override { return inputForm != nullptr; }
    int askPassword(const QString &message, int tries, bool signMode, bool clearFirst) override;
    // The signature prompt on a given dialog: 1 OK, 2 Sign, 0 too many wrong
    // passwords, -1 cancelled or no dialog.
    static int askPassword(InputForm *form, const QString &message, int tries, bool signMode, bool clearFirst);

    // Everything about the page goes to the page's hooks.
    int pageKind(DataWidget *w) override { return page ? page->pageKind(w) : -1; }
    int workMode(DataWidget *w) override { return page ? page->workMode(w) : 0; }
    int signLevel(DataWidget *w) override { return page ? page->signLevel(w) : 0; }
    bool isLostPage(DataWidget *w) override { return page && page->isLostPage(w); }
    int fieldCount(DataWidget *w) override { return page ? page->fieldCount(w) : 0; }
    FieldWidget *getFieldWidget(DataWidget *w, int i) override { return page ? page->getFieldWidget(w, i) : nullptr; }
    TrigData *getTrigData(DataWidget *w) override { return page ? page->getTrigData(w) : nullptr; }
    void ecMoveToField(DataWidget *w, int p, int d) override
    {
        if (page)
            page->ecMoveToField(w, p, d);
    }
    bool ecSetFieldIllegal(DataWidget *w, int f, bool e, bool i) override
    {
        return page && page->ecSetFieldIllegal(w, f, e, i);
    }
    void faxKeyChangedByEc(DataWidget *w, FieldWidget *f) override
    {
        if (page)
            page->faxKeyChangedByEc(w, f);
    }
    void valueChanged(DataWidget *w, bool b) override
    {
        if (page)
            page->valueChanged(w, b);
    }
    void repaint(DataWidget *w) override
    {
        if (page)
            page->repaint(w);
    }
    Field *field(FieldWidget *f) override { return page ? page->field(f) : nullptr; }
    int fieldType(FieldWidget *f) override { return page ? page->fieldType(f) : 0; }
    int fieldMode(FieldWidget *f) override { return page ? page->fieldMode(f) : 1; }
    void setFieldMode(FieldWidget *f, int m) override
    {
        if (page)
            page->setFieldMode(f, m);
    }
    bool isViewMode(FieldWidget *f) override { return page && page->isViewMode(f); }
    bool isKeyField(FieldWidget *f) override { return page && page->isKeyField(f); }
    bool isNumberType(FieldWidget *f) override { return page && page->isNumberType(f); }
    bool isMasked(FieldWidget *f) override { return page && page->isMasked(f); }
    bool isBlinded(FieldWidget *f) override { return page && page->isBlinded(f); }
    bool hasAccessBlinded(FieldWidget *f) override { return !page || page->hasAccessBlinded(f); }
    QString fieldValueToSave(FieldWidget *f) override { return page ? page->fieldValueToSave(f) : QString(); }
    QString setFieldValue(FieldWidget *f, const QString &v) override
    {
        return page ? page->setFieldValue(f, v) : QString();
    }
    void setMissingValue(FieldWidget *f, const QString &c) override
    {
        if (page)
            page->setMissingValue(f, c);
    }
    void initLastValue(FieldWidget *f, const QString &v, const QString &c) override
    {
        if (page)
            page->initLastValue(f, v, c);
    }
    void updateMemValue(FieldWidget *f) override
    {
        if (page)
            page->updateMemValue(f);
    }
    QString decodeValue(FieldWidget *f, const QString &v) override
    {
        return page ? page->decodeValue(f, v) : QString();
    }
    void setEcChangeValue(FieldWidget *f, const QString &n, bool c, bool a) override
    {
        if (page)
            page->setEcChangeValue(f, n, c, a);
    }
    void setEcAutoReasonOff(FieldWidget *f, bool o) override
    {
        if (page)
            page->setEcAutoReasonOff(f, o);
    }
    void setEcLeaveIllegal(FieldWidget *f, bool o) override
    {
        if (page)
            page->setEcLeaveIllegal(f, o);
    }
    void setEcAssigning(FieldWidget *f, bool o) override
    {
        if (page)
            page->setEcAssigning(f, o);
    }
    void setEcChanging(FieldWidget *f, bool o) override
    {
        if (page)
            page->setEcChanging(f, o);
    }
    void refreshColor(FieldWidget *f) override
    {
        if (page)
            page->refreshColor(f);
    }
    bool isValueChangedByEc(FieldWidget *f, const QString &v) override
    {
        return page && page->isValueChangedByEc(f, v);
    }
    bool isValueChangedByEc(FieldWidget *f) override { return page && page->isValueChangedByEc(f); }
    void evaluateField(FieldWidget *f, Record *r) override
    {
        if (page)
            page->evaluateField(f, r);
    }
    bool hasPageWindow(int k) override { return page && page->hasPageWindow(k); }
    void autoResolveQuery(int k, FieldWidget *f, const QString &t, int m) override
    {
        if (EcBatchPage *b = batchFor(k))
            b->autoResolveQuery(f, t, m);
        else if (page)
            page->autoResolveQuery(k, f, t, m);
    }
    bool ecAddQuery(int k, FieldWidget *f, Record *r, int p, const QString &q, int u, int x, const QString &n,
        const QString &b) override
    {
        return page && page->ecAddQuery(k, f, r, p, q, u, x, n, b);
    }
    bool ecReplyQuery(int k, FieldWidget *f, Record *r, int p, const QString &q, int u, int x, const QString &n,
        const QString &b) override
    {
        if (EcBatchPage *w = batchFor(k))
            return w->ecReplyQuery(f, r, p, q, u, x, n, b);
        return page && page->ecReplyQuery(k, f, r, p, q, u, x, n, b);
    }
    bool ecModifyQuery(int k, FieldWidget *f, Record *r, const qcedit_data *c, const QString &b, bool a) override
    {
        if (EcBatchPage *w = batchFor(k))
            return w->ecModifyQuery(f, r, c, b);
        return page && page->ecModifyQuery(k, f, r, c, b, a);
    }
    bool ecDeleteQuery(int k, FieldWidget *f, int p, Record *r, const QString &b, bool a) override
    {
        if (EcBatchPage *w = batchFor(k))
            return w->ecDeleteQuery(f, r, b);
        return page && page->ecDeleteQuery(k, f, p, r, b, a);
    }
    QString ecAddReason(int k, FieldWidget *f, Record *r, const QString &t, bool a) override
    {
        if (EcBatchPage *w = batchFor(k))
            return w->ecAddReason(f, r, t);
        return page ? page->ecAddReason(k, f, r, t, a) : QString();
    }
    void ecSetSignLevel(int k, int l) override
    {
        if (page)
            page->ecSetSignLevel(k, l);
    }
    void updateEcMaskField() override
    {
        if (page)
            page->updateEcMaskField();
    }
    qint64 workingPatient() override { return page ? page->workingPatient() : -1; }
    bool workingFax() override { return page && page->workingFax(); }
    void runLongJob(int k, bool b) override
    {
        if (page)
            page->runLongJob(k, b);
    }
    bool hasPrefWin() override { return page && page->hasPrefWin(); }
    bool setEcPref(const QString &n, const QString &v, int d, QString &e) override
    {
        return page && page->setEcPref(n, v, d, e);
    }
    QString getEcPref(const QString &n) override { return page ? page->getEcPref(n) : QString(); }

    // The message log window (made on first use).
    EcLog *messageLog();

private:
    LutForm *lut();
    // The Batch Edits page for the checks of its hidden view (kind 3).
    EcBatchPage *batchFor(int kind) const { return kind == 3 && batchWindow ? batchPage : nullptr; }

    QPointer<QWidget> parent;
    QPointer<VXsqlite> sqlDB;
    QPointer<QWidget> dataPage;
    QPointer<QWidget> faxPage;
    QPointer<Study> study;
    QPointer<InputForm> inputForm;
    EcWindows *page = nullptr;
    QPointer<QWidget> batchWindow;
    std::function<QString()> batchWindowName;
    EcBatchPage *batchPage = nullptr;
    QPointer<EcLog> log;
    CaptureForm *captureForm = nullptr;
    DispForm *displayForm = nullptr;
    QPointer<EmailForm> emailWin;
    DisplayForm *reloadDialog = nullptr;
    LutForm *lutForm = nullptr;
};
