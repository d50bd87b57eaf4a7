#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class ListDataMap;
class ModDataMap;
class Study;

// The view definer of the List tab. Until view definition is built it keeps
// what the List tab hands it and closes at once, changing no view.
class ViewDefine : public QDialog
{
    Q_OBJECT
public:
    ViewDefine(QWidget *parent, bool definitionMode);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    void setListDataMap(ListDataMap *m) { listMap = m; }
    void setModDataMap(ModDataMap *m) { modMap = m; }
    void setCurrentPlate(int plate) { currentPlate = plate; }
    int getCurrentPlate() const { return currentPlate; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ListDataMap *listMap = nullptr;
    ModDataMap *modMap = nullptr;
    int currentPlate = 0;
};
