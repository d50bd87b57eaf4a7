#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class FaxTaskDefine;
class FaxTaskList;
class Study;

// The import of fax tasks from a file of their export command, for
// the fax page list, which holds the list's lock while it runs. Its operations are defined in
// fax, beside the fax task definition dialog it embeds.
class ImpDefnFax : public ImpDefn
{
    Q_OBJECT
public:
    explicit ImpDefnFax(QWidget *parent = nullptr);
    ~ImpDefnFax() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    FaxTaskDefine *getEditor() const { return editor; }
    FaxTaskList *getImportList() const { return importList.get(); }

protected:
    IMPDEFN_KIND_OPERATIONS

private:
    FaxTaskDefine *editor = nullptr;
    std::unique_ptr<FaxTaskList> importList;
};
