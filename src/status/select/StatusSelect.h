#pragma once

#include "ui_StatusSelect.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;
class VXcomboBox;

// The task-mode dialog of the Status tab and the Batch Edits page: the user
// confirms a search and picks the work mode, sign-off level and edit checks;
// Yes writes them into the task set (except for a search of new fax pages,
// whose caller reads them).
class StatusSelect : public QDialog, public Ui::StatusSelect
{
    Q_OBJECT
public:
    explicit StatusSelect(QWidget *parent = nullptr);
    ~StatusSelect() override;

    void setStudy(Study *study, EdcTask *task);
    void setSelected(const QString &kind, const QString &description, const QString &question);
    void setShowOpt(bool show, const QString &text);
    void clear();

    int getWorkMode() const;
    int signOffLevel() const;
    bool isDoEc() const;
    bool isOpenQueryView() const;
    bool isOpenReasonView() const;
    bool isOptSelected() const;

    QPointer<Study> study;
    QPointer<EdcTask> task;
    VXcomboBox *modeBox;
    bool faxMode = false;
    // The question shown under the choices, set by each setSelected.
    QString ask_mesg;

public slots:
    void slotOkBtn();
    void slotCancelBtn();
    void slotSetLevelEnabled(const QString &mode);
    int exec() override;

private:
    void preset();
};
