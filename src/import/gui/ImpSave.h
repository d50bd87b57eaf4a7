#pragma once

#include "entry/EdcWork.h"
#include "ui_ImpSave.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;
class VXcomboBox;
class VXeditMenu;

// The save step of the data import: how the reviewed rows are written (New,
// Replace or Merge), which queries and reasons come with them, the task set
// built of them, the work mode, level and edit checks they are saved under.
// OK asks for the password under a warning that the import cannot be undone.
class ImpSave : public QDialog, public Ui::ImpSave
{
    Q_OBJECT
public:
    explicit ImpSave(QWidget *parent = nullptr);
    ~ImpSave() override;

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    void setImpPlate(int plate, const QString &info);

    // 0 New, 1 Replace, 2 Merge.
    int getImpMode() const;
    // The option bits 0x01 to 0x80; only the task bits for plates 510 and 511.
    int getImpOpt() const;
    void getModeLevel(EDC_Work &mode, int &level, bool &editChecks) const;
    QString getLogFile() const;
    // The text above the password: the warnings of the chosen options.
    static QString confirmText(int options);

    VXcomboBox *workModeBox() const { return modeBox; }

public slots:
    int exec() override;
    void slotOK();
    void slotCancel();
    void slotSetLevelEnabled(const QString &mode);
    void slotCustomContextMenuRequested();
    void slotEnableFile();
    void slotSelectFile();
    void slotFileChanged();
    void slotModeChanged();
    void slotTaskToggled(bool on);

private:
    bool userMayDisableEc() const;

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    VXcomboBox *modeBox = nullptr;
    bool metaPlate = false;
    VXeditMenu *editMenu = nullptr;
    bool askOverwrite = true;
};
