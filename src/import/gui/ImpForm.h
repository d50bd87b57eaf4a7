#pragma once

#include <QPointer>
#include <QWidget>

class EdcTask;
class Study;

// The data import wizard. Until the import is built it is an empty window
// of its own that keeps the study and the task set and imports nothing.
class ImpForm : public QWidget
{
    Q_OBJECT
public:
    explicit ImpForm(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    void setPreference(int word) { preference = word; }
    void slotLoad() { }

signals:
    void TaskCreated(bool show);
    void RunLongJob(bool busy);
    void ImportCompleted(int plate, bool taskCreated);

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    int preference = 0;
};
