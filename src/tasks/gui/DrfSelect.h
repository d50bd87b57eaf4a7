#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class EdcTask;
class Study;

// Stand-in of the selection by retrieval file until the selection dialogs
// are built: it keeps the folder and the last file, and selects nothing.
class DrfSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DrfSelect(QWidget *parent = nullptr);

    void setStudy(Study *s, const QString &folder)
    {
        study = s;
        drfPath = folder;
    }
    void setEdcTask(EdcTask *t) { task = t; }
    void setDrfPath(const QString &path) { drfPath = path; }
    QString getLastDrfPath() const { return drfPath; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    QString drfPath;
};
