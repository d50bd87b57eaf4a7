#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class EdcTask;
class Study;

// The CRF document import window as far as the record tree uses it: it is
// bound to the study and task set, keeps the default keys of the pages to
// import, and announces imports. Reading and rendering PDF files comes with
// the import of CRF documents.
class DocForm : public QDialog
{
    Q_OBJECT
public:
    DocForm(QWidget *parent, Qt::WindowFlags flags);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    void setDefaultKeys(qint64 patient, int visit, int plate, bool locked);
    // Nothing can be read yet.
    bool readPDF() { return false; }
    bool reloadCurrentPage(bool &imported)
    {
        imported = false;
        return false;
    }
    void showLog() { }

    qint64 defaultPatient = -1;
    int defaultVisit = -1;
    int defaultPlate = -1;
    bool defaultLocked = false;

signals:
    void RunLongJob(bool on);
    void TaskCreated(bool created);
    void DocImported(const QStringList &keys);

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
};
