#pragma once

#include "entry/EdcWork.h"
#include "ui_QcForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class Field;
class FieldWidget;
class LutForm;
class QAction;
class QC_record;
class QMenu;
class Record;
class Study;
class VXeditMenu;
class VXsqlite;
struct qcedit_data;

enum QcMode { QC_MODE_ADD = 0, QC_MODE_EDIT = 1, QC_MODE_RESOLVE = 2, QC_MODE_DELETE = 3 };
enum QC_UseCode { QC_USE_EXTERNAL = 1, QC_USE_INTERNAL = 2 };
enum QC_TypeCode { QC_TYPE_CLARIFICATION = 1, QC_TYPE_CORRECTION = 2 };

// The dialog that adds, edits, resolves or deletes the query of one field of
// a page. It changes nothing itself: the query it builds leaves through
// NewQuery(), whose receiver puts it on the page's working copy, and reaches
// the server with the page's next save. Edit checks fill it by options and
// may run it without showing it.
class QcForm : public QDialog, public Ui::QcForm
{
    Q_OBJECT

public:
    QcForm(Study *study, QWidget *parent = nullptr);

    void setSqlDB(VXsqlite *db);
    void setWorkModeLevel(EDC_Work mode, int level);
    void setNewQcPreference(QC_UseCode use, QC_TypeCode type);
    void setFieldWidget(FieldWidget *widget, Record *record, QcMode mode);
    // False when the code cannot be used in this mode; the controls are
    // then left as they were.
    bool setEditProb(int problemCode);
    int getEditProb();

    // The edit checks: "vxeditqc"'s option list, "vxaddqc"'s arguments, and
    // a deletion without the question.
    void setEcOptions(const qcedit_data *options);
    void setEcOptions(int problem, const QString &query, int use, int type, const QString &note);
    void ecDeleteQc();

    void setLutQueryValue();
    void setLutNoteValue();

    void setQueryStatus(int code, QC_record *query);
    void setQueryStatus(QC_record *query);
    void setEnableRevisedAndNew(bool on);
    void setEnableResolve(bool on);
    void changeStatus(int code);
    int getStatus() const;
    int currentCodeMap() const;

    QcMode currentMode() const { return mode; }
    const QList<QAction *> &statusEntries() const { return statusActions; }
    QMenu *statusMenuPtr() const { return statusMenu; }
    LutForm *lutChooser() const { return lutForm; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotQuery();
    void slotNote();
    void slotCustomContextMenuRequested();
    void slotStatusChanged(QAction *action);
    void slotStatusBtn();
    void slotCheckQueryLen();
    void slotCheckNoteLen();

signals:
    void NewQuery(QC_record *query);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void createQueryMenu();
    bool hasPage() const;
    int writeLevel() const;
    bool mayChangePage() const;
    void takeLutValue(QTextEdit *edit, const QString &table);
    void pickLutValue(QTextEdit *edit, const QString &table);
    QString nowLocal() const;
    void buildQuery(QC_record *q, QC_record *saved, int code, const QString &now);

    QPointer<Study> study;
    QPointer<VXsqlite> sqlDB;
    Field *field = nullptr;
    Record *record = nullptr;
    QcMode mode = QC_MODE_ADD;
    bool confirmDelete = true;
    VXeditMenu *editMenu = nullptr;
    QMenu *statusMenu = nullptr;
    QList<QAction *> statusActions;
    int origStatus = 0;
    QString fieldValueText;
    LutForm *lutForm = nullptr;
    int defaultTypeIndex = 0;
    int defaultUseIndex = 0;
    QString replyText;
    bool replyFromEc = false;
    EDC_Work workMode = EDC_WORK_VIEW;
    int level = 1;
    FieldWidget *fieldWidget = nullptr;
    QList<int> probCodes;
    int editProb = 0;
};
