#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class EdcTask;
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
    FaxTaskDefine *editor = nullptr;
    std::unique_ptr<FaxTaskList> importList;
};
