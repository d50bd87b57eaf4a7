#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class ListDataMap;
class ModDataMap;
class Study;

// The view import of the List tab. Until the import of view files is built
// it keeps what the List tab hands it and closes at once, storing no view.
class ImpDefnView : public QDialog
{
    Q_OBJECT
public:
    explicit ImpDefnView(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    void setListDataMap(ListDataMap *m) { listMap = m; }
    void setModDataMap(ModDataMap *m) { modMap = m; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ListDataMap *listMap = nullptr;
    ModDataMap *modMap = nullptr;
};
