#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>
#include <QString>

struct rl_node;
class EdcTask;
class QLineEdit;
class Study;

// The patient criteria dialog, in its least form: it keeps a criteria
// string and, when asked to retrieve, fetches no patients yet, so every
// retrieval reports that none match. The record selection replaces it.
class SubjectForm : public QDialog
{
    Q_OBJECT
public:
    SubjectForm(QWidget *parent, bool retrieve);
    ~SubjectForm() override;

    void clear();
    bool setCriteria(const QString &criteria);
    QString getCriteria() const { return criteria; }
    QString getTaskSpec(int count) const;
    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

    // The error text of a refused criteria string.
    QString errorText;
    // The patient ids the last retrieval found; null when none were.
    rl_node *pidList = nullptr;

public slots:
    void slotDone();

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    bool retrieve;
    QString criteria;
    QLineEdit *edit;
};
