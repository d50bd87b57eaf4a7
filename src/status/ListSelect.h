#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class QCheckBox;
class QComboBox;
class QLabel;
class Study;

enum ListType { LIST_SEARCH = 0, LIST_QUERIES = 1, LIST_REASONS = 2 };

// The task-mode dialog of the searches: before a search's matches become a
// task set the user picks the work mode, the sign-off level and whether edit
// checks run. It offers only the modes and levels the user may choose.
class ListSelect : public QDialog
{
    Q_OBJECT
public:
    ListSelect(QWidget *parent, ListType type);

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    // The message above the choices; merge says the matches join the
    // current task set rather than replace it.
    void setMesg(const QString &text, bool merge);
    int exec() override;

    int getWorkMode() const;
    int signOffLevel() const;
    bool isDoEc() const;
    QString message() const;

private:
    void presetLevel(int wanted);

    QPointer<Study> study;
    QPointer<EdcTask> task;
    QLabel *heading;
    QLabel *mesgLbl;
    QComboBox *modeBox;
    QComboBox *levelBox;
    QCheckBox *ecChk;
};
