#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class EdcTask;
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
    ViewDefine *editor = nullptr;
    std::unique_ptr<ViewDataList> importList;
};
