#pragma once

// The page half of the edit-check handler's windows over the real plate
// canvas and its field editors: every page and field question the handler
// asks goes to the DataWidget or FieldWidget it names, or to the
// data-entry controller's test of the editor. The canvas comes with each
// call, so one bridge serves the Data, Faxes and Batch pages alike. The
// preferences window is the one the data-entry controller holds.
//
// The page windows' query and reason dialogs, the help line and the long
// job display belong to the Data and Faxes views. The Data page (kind 0)
// and the Faxes page (kind 1) answer through the pages the main window
// hands over; the help line reaches the Faxes page while it is the window
// the checks act on. The Data page's help line and the mark that a check is
// changing an editor answer as the interface does without a page window.

#include "editcheck/EcWindows.h"
#include "qc/gui/ReplyQuery.h"

#include <QPointer>

class DataForm;
class FaxForm;
struct qcedit_data;

// What the bridge asks of the Faxes page. That page sits above the Data
// page's folder and answers these with its own entry points (FaxForm
// implements them); the bridge reaches it through this alone.
class EcFaxPage
{
public:
    virtual ~EcFaxPage() = default;
    virtual bool ecAddQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1,
        int code2, const QString &note, const QString &builtin)
        = 0;
    virtual bool ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1,
        int code2, const QString &note, const QString &builtin)
        = 0;
    virtual bool ecModifyQuery(
        FieldWidget *field, Record *record, qcedit_data *options, const QString &builtin, bool ask)
        = 0;
    virtual bool ecDeleteQuery(FieldWidget *field, int problem, Record *record, const QString &builtin, bool ask) = 0;
    virtual QString ecAddReason(FieldWidget *field, Record *record, const QString &text, bool ask) = 0;
    virtual void ecSetSignLevel(int level) = 0;
    virtual void autoResolveQuery(FieldWidget *field, const QString &text, QC_ResolveMethod method) = 0;
    virtual void runLongJob(bool on) = 0;
    virtual bool workingFax() const = 0;
    virtual void slotHelpMessage(const QString &text) = 0;
};

class EcPageBridge : public EcWindows
{
public:
    // The Data page the checks of kind 0 reach (null: none).
    void setDataPage(DataForm *page);
    DataForm *dataPage() const;
    // The Faxes page the checks of kind 1 reach (null: none). Both are
    // written with the Faxes page, which knows itself as an EcFaxPage.
    void setFaxPage(FaxForm *page);
    FaxForm *faxPage() const;

    // ---- the Data page (kind 0) and the Faxes page (kind 1) ----
    bool hasPageWindow(int kind) override;
    void autoResolveQuery(int kind, FieldWidget *f, const QString &value, int method) override;
    bool ecAddQuery(int kind, FieldWidget *f, Record *r, int code, const QString &text, int type, int use,
        const QString &note, const QString &title) override;
    bool ecReplyQuery(int kind, FieldWidget *f, Record *r, int code, const QString &text, int type, int use,
        const QString &note, const QString &title) override;
    bool ecModifyQuery(int kind, FieldWidget *f, Record *r, const qcedit_data *options, const QString &title,
        bool interactive) override;
    bool ecDeleteQuery(int kind, FieldWidget *f, int code, Record *r, const QString &title, bool interactive) override;
    QString ecAddReason(int kind, FieldWidget *f, Record *r, const QString &text, bool interactive) override;
    void ecSetSignLevel(int kind, int level) override;
    void updateEcMaskField() override;
    qint64 workingPatient() override;
    void runLongJob(int kind, bool busy) override;
    bool workingFax() override;
    void showHelp(const QString &text) override;

    // The dialogs are the other half's; the bridge shows none.
    void showReloadResult(const QString &, const QString &) override { }
    void showCompileError(const QString &, const QString &) override { }

    int pageKind(DataWidget *w) override;
    int workMode(DataWidget *w) override;
    int signLevel(DataWidget *w) override;
    bool isLostPage(DataWidget *w) override;
    int fieldCount(DataWidget *w) override;
    FieldWidget *getFieldWidget(DataWidget *w, int index) override;
    TrigData *getTrigData(DataWidget *w) override;
    void ecMoveToField(DataWidget *w, int position, int direction) override;
    bool ecSetFieldIllegal(DataWidget *w, int position, bool entryCheck, bool illegal) override;
    void faxKeyChangedByEc(DataWidget *w, FieldWidget *f) override;
    void valueChanged(DataWidget *w, bool changed) override;
    void repaint(DataWidget *w) override;

    Field *field(FieldWidget *f) override;
    int fieldType(FieldWidget *f) override;
    int fieldMode(FieldWidget *f) override;
    void setFieldMode(FieldWidget *f, int mode) override;
    bool isViewMode(FieldWidget *f) override;
    bool isKeyField(FieldWidget *f) override;
    bool isNumberType(FieldWidget *f) override;
    bool isMasked(FieldWidget *f) override;
    bool isBlinded(FieldWidget *f) override;
    bool hasAccessBlinded(FieldWidget *f) override;
    QString fieldValueToSave(FieldWidget *f) override;
    QString setFieldValue(FieldWidget *f, const QString &value) override;
    void setMissingValue(FieldWidget *f, const QString &code) override;
    void initLastValue(FieldWidget *f, const QString &value, const QString &code) override;
    void updateMemValue(FieldWidget *f) override;
    QString decodeValue(FieldWidget *f, const QString &value) override;
    void setEcChangeValue(FieldWidget *f, const QString &checkName, bool changed, bool autoReasonOff) override;
    void setEcAutoReasonOff(FieldWidget *f, bool off) override;
    void setEcLeaveIllegal(FieldWidget *f, bool on) override;
    void setEcAssigning(FieldWidget *f, bool on) override;
    void refreshColor(FieldWidget *f) override;
    bool isValueChangedByEc(FieldWidget *f, const QString &value) override;
    bool isValueChangedByEc(FieldWidget *f) override;
    void evaluateField(FieldWidget *f, Record *record) override;

    bool hasPrefWin() override;
    bool setEcPref(const QString &name, const QString &value, int duration, QString &error) override;
    QString getEcPref(const QString &name) override;

private:
    // The Data page when the call is of its kind.
    DataForm *dataFor(int kind) const;
    // The Faxes page when the call is of its kind.
    EcFaxPage *faxFor(int kind) const;
    // The Faxes page while it lives (null: none or gone).
    EcFaxPage *faxCalls() const;

    QPointer<DataForm> data;
    // The Faxes page as the object that may go away and as what it answers.
    QPointer<QObject> faxObject;
    EcFaxPage *fax = nullptr;
};
