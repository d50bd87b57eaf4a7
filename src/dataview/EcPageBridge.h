#pragma once

// The page half of the edit-check handler's windows over the real plate
// canvas and its field editors: every page and field question the handler
// asks goes to the DataWidget or FieldWidget it names, or to the
// data-entry controller's test of the editor. The canvas comes with each
// call, so one bridge serves the Data, Faxes and Batch pages alike. The
// preferences window is the one the data-entry controller holds.
//
// The page windows' query and reason dialogs, the help line and the long
// job display belong to the Data and Faxes views; until those are built
// they answer as the interface does without a page window. So does the
// mark that a check is changing an editor: only those views read it.

#include "editcheck/EcWindows.h"

class EcPageBridge : public EcWindows
{
public:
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
};
