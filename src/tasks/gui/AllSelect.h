#pragma once

#include "entry/EdcWork.h"
#include "ui_AllSelect.h"

#include <QDialog>

class EdcTask;
class Study;
class VXcomboBox;

// "Ostrella - All Records": selects every record of the study (no task set,
// select mode 0) and fixes the work mode, sign-off level and edit-check
// switch. A temporary instance without a task set only changes the mode and
// level the caller reads back with getModeLevel.
class AllSelect : public QDialog, public Ui::AllSelect
{
    Q_OBJECT
public:
    explicit AllSelect(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    void setModeLevel(EdcTask *task, EDC_Work mode, int level, bool ec);
    // As setModeLevel, but the first opening after a study change shows the
    // mode and level given too: Change Mode & Level opens on what is in
    // force, a locked preference aside.
    void showModeLevelInForce(EdcTask *task, EDC_Work mode, int level, bool ec);
    void getModeLevel(EDC_Work &mode, int &level, bool &ec) const;
    void autoSelectAll(EDC_Work mode);
    VXcomboBox *getModeBox() const { return modeBox; }

public slots:
    int exec() override;
    void slotOkBtn();
    void slotCancelBtn();
    void slotSetLevelEnabled(const QString &mode);

private:
    void presetModeLevel(EdcTask *task, EDC_Work mode, int level, bool ec, bool firstOpening);

    Study *study = nullptr;
    EdcTask *edcTask = nullptr;
    VXcomboBox *modeBox;
};
