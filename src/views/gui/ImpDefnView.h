#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class ListDataMap;
class ModDataMap;
class ViewDefine;
class ViewDataList;
class Study;

// The import of views from a file of their export command, for
// the List tab, which holds the list's lock while it runs.
class ImpDefnView : public ImpDefn
{
    Q_OBJECT
public:
    explicit ImpDefnView(QWidget *parent = nullptr);
    ~ImpDefnView() override;

    void setStudy(Study *s);
    void setEdcTask(EdcTask *t);
    void setListDataMap(ListDataMap *m);
    void setModDataMap(ModDataMap *m);
    ViewDefine *getEditor() const { return editor; }
    ViewDataList *getImportList() const { return importList.get(); }

protected:
    IMPDEFN_KIND_OPERATIONS

private:
    ViewDefine *editor = nullptr;
    std::unique_ptr<ViewDataList> importList;
};
