#pragma once

#include "entry/EdcWork.h"
#include "ui_ReplyQuery.h"

#include <QDialog>
#include <QList>
#include <QString>

class Field;
class FieldWidget;
class QC_record;
class Record;
class Study;
class VXeditMenu;

// How a query was last answered or resolved on the page; kept in the query.
enum QC_ResolveMethod {
    QC_RESOLVE_NONE = 0,
    QC_RESOLVE_REPLY = 1,
    QC_RESOLVE_REASON = 2,
    QC_RESOLVE_VALUE = 3,
    QC_RESOLVE_MISSING = 4,
    QC_RESOLVE_EDITCHECK = 5,
};

// The " - Reply to Query" dialog for one query of one field, and the rules by
// which a reply, a reason, a changed value or a missing-value code resolve,
// re-open or restore a field's query. Its result leaves it only through
// NewQuery(), whose receiver puts the query on the page's working copy.
class ReplyQuery : public QDialog, public Ui::ReplyQuery
{
    Q_OBJECT

public:
    ReplyQuery(Study *study, QWidget *parent = nullptr);

    void setFieldWidget(FieldWidget *widget, Record *record);
    void setField(Field *field, Record *record);
    // False when the field offers no query of that code here.
    bool setEditProb(int problem);
    int getEditProb();
    void setEcOptions(int problem, const QString &query, int use, int type, const QString &note);
    // Adds the edit check's query without showing anything.
    bool showEcDialog();
    void resolveQuery(const QString &reply, QC_ResolveMethod method, int problem);

    int exec() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Written by the callers before setFieldWidget.
    bool ecMode = false;
    int signLevel = 1;
    EDC_Work workMode = EDC_WORK_VIEW;

public slots:
    void slotSave();
    void slotCancel();
    void slotEnableSave();
    void slotCustomContextMenuRequested();
    void slotCheckReplyLen();

signals:
    void NewQuery(QC_record *query);

private:
    // The steps of the resolution rules; each ends by emitting the query or
    // by leaving it as it was.
    struct Resolution;
    void ecResolveQuery();
    // An answered correction goes straight to the change; any other query
    // by whether the page held it when it was opened.
    void route(Resolution &r, bool answered);
    void checkOpened(Resolution &r);
    void checkWorking(Resolution &r);
    void policy(Resolution &r);
    void apply(Resolution &r);
    void restore(Resolution &r);
    void reopen(Resolution &r);
    QC_record *copyOf(const QC_record *q) const;

    Study *study = nullptr;
    Field *field = nullptr;
    Record *record = nullptr;
    VXeditMenu *editMenu = nullptr;
    FieldWidget *fieldWidget = nullptr;
    int ecProblem = 0;
    int ecUse = 1;
    int ecType = 1;
    QString ecQuery;
    QString ecNote;
    QList<int> offeredCodes;
    int editProblem = 0;
};
