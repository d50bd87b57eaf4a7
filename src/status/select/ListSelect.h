#pragma once

#include "ui_StatusSelect.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;
class VXcomboBox;

// The kind of records a search window looks for; it names the dialog.
enum ListType { DataListType = 0, QueryListType = 1, ReasonListType = 2, LIST_SEARCH = DataListType };

// The task-mode dialog of the field, query and reason searches and of the
// module listing: before a search's matches become a task set the user
// picks the work mode, the sign-off level and whether edit checks run. It
// only offers the choices; its callers read them after exec().
class ListSelect : public QDialog, public Ui::StatusSelect
{
    Q_OBJECT
public:
    ListSelect(QWidget *parent, ListType type);
    ~ListSelect() override;

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    // The question under the choices; merge says the matches join the
    // current task set, whose settings then stay.
    void setMesg(const QString &question, bool merge);

    int getWorkMode() const;
    int signOffLevel() const;
    bool isDoEc() const;
    QString message() const;

    QPointer<Study> study;
    QPointer<EdcTask> task;
    VXcomboBox *modeBox;
    bool mergeMode = false;

public slots:
    void slotOkBtn();
    void slotCancelBtn();
    void slotSetLevelEnabled(const QString &mode);
    int exec() override;

private:
    void preset();
};
