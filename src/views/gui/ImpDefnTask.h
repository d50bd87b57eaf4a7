#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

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
    IMPDEFN_KIND_OPERATIONS

private:
    TaskDefine *editor = nullptr;
    std::unique_ptr<TaskList> importList;
};
