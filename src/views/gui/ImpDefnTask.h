#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class EdcTask;
class TaskDefine;
class TaskList;
class Study;

// The import of data tasks from a file of their export command, for
// the record tree, which holds the list's lock while it runs. Its operations are defined in
// tasks/gui, beside the task definition dialog it embeds.
class ImpDefnTask : public ImpDefn
{
    Q_OBJECT
public:
    explicit ImpDefnTask(QWidget *parent = nullptr);
    ~ImpDefnTask() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    TaskDefine *getEditor() const { return editor; }
    TaskList *getImportList() const { return importList.get(); }

protected:
    Study *currentStudy() const override { return study; }
    void clearEditor() override;
    void showInEditor(const QString &name) override;
    void verifyEditor() override;
    bool hasStudyList() const override;
    QStringList studyListNames() const override;
    bool studyAdd(const QString &line) override;
    void studyRemove(const QString &name) override;
    bool saveStudyList() override;
    bool reloadStudyList() override;
    bool importAdd(const QString &line) override;
    QString importLine(const QString &name) const override;
    void importRemove(const QString &name) override;
    void importClear() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    TaskDefine *editor = nullptr;
    std::unique_ptr<TaskList> importList;
};
