#pragma once

#include "views/gui/JobFormUi.h"

#include <QDialog>
#include <QPointer>

class LookForm;
class SasJob;
class Study;
class VXeditMenu;

// The dialog in which the user defines a new VUrev export job: its name,
// the local run folder, the plates and the tool's options. OK checks the
// entries and has the job store create the job on the server; the dialog
// closes only when that succeeds and keeps its entries for the next use.
class JobForm : public QDialog, public Ui::JobForm
{
    Q_OBJECT
public:
    explicit JobForm(QWidget *parent = nullptr);

    void setEditMenu(VXeditMenu *menu) { editMenu = menu; }
    void setSasJob(Study *study, SasJob *job);
    QString getJobName() const;
    QString getRunDir() const;
    QString getPlates() const;
    QString getArg() const;
    bool verifySpec(QString &message);
    LookForm *plateLookup() const { return plateLook; }

public slots:
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotEnableMax();
    void slotRunDirLookup();
    void slotPlateLookup();
    void slotPlateSelected(const QString &value);
    void slotCustomContextMenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Study> study;
    QPointer<SasJob> sasJob;
    LookForm *plateLook = nullptr;
    VXeditMenu *editMenu = nullptr;
    QString lastRunDir;
};
