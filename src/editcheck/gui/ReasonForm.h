#pragma once

#include "ui_ReasonForm.h"

#include "entry/EdcWork.h"

#include <QDialog>
#include <QPointer>

class Field;
class FieldWidget;
class LutForm;
class Record;
class RSN_record;
class Study;
class VXeditMenu;
class VXsqlite;

// The reason for a field's data value: the value the field had when the
// page was opened with its stored reason and who gave it, the last saved
// value with the reason given since, and the new value. The user types a
// reason or picks one from the study's "REASON" table, chooses its status
// when allowed to approve reasons, or puts the old or last value back. The
// reason goes on the page's working copy and reaches the server with the
// page's next save.
class ReasonForm : public QDialog, public Ui::ReasonForm
{
    Q_OBJECT
public:
    // The modal seam's answers for this dialog: the button pressed.
    enum SeamAnswer { SeamCancel = 0, SeamOk = 1, SeamRevertOld = 2, SeamRevertLast = 3 };

    ReasonForm(Study *study, QWidget *parent = nullptr);

    void setSqlDB(VXsqlite *db);
    void setFieldWidget(FieldWidget *widget, Record *record, EDC_Work mode, int level);
    QString getReasonText() const;
    // 0 cancelled, 1 a value was reverted, 2 saved.
    int getReasonMode() const { return reasonMode; }
    // The edit-check road: the text a check gives, and saving it at once.
    void setEcOptions(const QString &reason);
    bool ecAddReason();
    QSize sizeHint() const override;
    LutForm *lookup() const { return lutForm; }

signals:
    void ReasonChanged(RSN_record *reason);
    void ReasonDeleted(qint64 patient, int visit, int plate, int field);
    void ValueReverted(int field);

public slots:
    int exec() override;
    void slotSave();
    void slotCancel();
    void slotRevertOld();
    void slotRevertLast();
    void slotEnableSave();
    void slotReason();
    void slotCheckReasonLen();
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool ready() const;
    int workingLevel() const;
    void setLutValue();

    QPointer<Study> study;
    QPointer<VXsqlite> sqlDB;
    int reasonMode = 0;
    Record *record = nullptr;
    FieldWidget *fieldWidget = nullptr;
    Field *field = nullptr;
    VXeditMenu *editMenu = nullptr;
    bool ecFlag = false;
    LutForm *lutForm = nullptr;
    EDC_Work workMode = EDC_WORK_MODIFY;
    int level = 1;
};
