#pragma once

#include "model/QcRecord.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

class BatchLog;
class DataWidget;
class FieldWidget;

class QStackedWidget;
class Record;
class ReplyQuery;
class Study;
struct TrigData;

// The Batch Edits page's hidden record view. Interactive edit checks that
// run on a record of this view reach the page, which hands new queries,
// reason changes and automatic query resolution on to the view. Batch runs
// go through the batch runner and its record processor, so this client
// never draws a record here: with no record the forwarded calls change
// nothing but the changed mark.
class BatchView : public QScrollArea
{
    Q_OBJECT
public:
    explicit BatchView(QWidget *parent = nullptr);
    ~BatchView() override;

    // Binds the view to the study; the data-entry controller takes the
    // study too, for the whole program.
    void setStudy(Study *s);
    void setWhenMode(int mode) { whenMode = mode; }
    int getWhenMode() const { return whenMode; }
    void setBatchApply(int which) { applyValue = which; }
    void setSignLevel(int level) { signLevel = level; }
    void setWorkMode(int mode) { workMode = mode; }
    void setBatchLog(BatchLog *log);

    // Resolves the query on the editor's field of the drawn record; 0 when
    // nothing was resolved.
    int autoResolveQuery(FieldWidget *editor, const QString &text, int method);
    bool isChanged() const { return changed; }
    Record *currentRecord() const { return record; }

public slots:
    void slotNewQuery(QC_record *query);
    void slotValueChanged(bool changed = true);
    void slotEvaluateField();

private:
    // Made in the query dialogs' folder, above this one.
    ReplyQuery *makeResolver();
    void resolve(FieldWidget *editor, const QString &text, int method);

    QPointer<Study> study;
    Record *record = nullptr;
    Record *workCopy = nullptr;
    TrigData *trigger = nullptr;
    FieldWidget *currentField = nullptr;
    ReplyQuery *resolver = nullptr;
    QStackedWidget *canvasStack = nullptr;
    DataWidget *canvas = nullptr;
    int signLevel = 1;
    int workMode = 3;
    int whenMode = 0;
    bool changed = false;
    bool autoResolve = true;
    int errorCount = 0;
    int queryCount = 0;
    int requiredCount = 0;
    int rejectedCount = 0;
    int applyValue = 0;
    int movetoMax = 20;
    QPointer<BatchLog> runLog;
};
