#pragma once

#include "tasks/DrfInfo.h"
#include "ui_DrfForm.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;
class VXeditMenu;
class VXtableView;

// "Ostrella - Save Data Retrieval File": saves the page keys of the task set
// (record tree) or of the visible rows of a plate listing (List view) as a
// local retrieval file with a description and an optional page text, lists
// a folder's retrieval files and deletes one.
class DrfForm : public QDialog, public Ui::DrfForm
{
    Q_OBJECT
public:
    explicit DrfForm(QWidget *parent = nullptr);

    void setStudy(Study *study, const QString &folder);
    void setEdcTask(EdcTask *task);
    void setDataTable(VXtableView *table);
    // The Save as retrieval file commands of the record tree and the List
    // tab: a name asked for in the save dialog, starting in the folder,
    // fills the dialog (populateDrfTable). False when the user chose none.
    bool chooseFile(const QString &folder);
    // Lists the folder of the file and takes the name whole (ChosenName);
    // false, with a message, when the folder is missing or the name is
    // longer than the field holds.
    bool populateDrfTable(const QString &path);
    QString getDrfPath() const { return drfPath; }
    // The file Save writes and Delete removes: the save dialog's name as it
    // returned it, a typed one without the blanks around it.
    QString getFileName() const;
    void resizeDrfTable();
    void clear();
    void resetFile();

    // Writes the pages to the file; false (with a message) when it cannot be
    // written or there is nothing to write.
    bool doSave(const QString &path, bool append);

public slots:
    void slotClose() { reject(); }
    void slotSave();
    void slotDelete();
    void slotRefreshDrfTable();
    void slotSetFile();
    void slotEnableSave();
    void slotCustomContextMenuRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool listFolder(const QString &folder, const QString &select);
    void critical(const QString &title, const QString &text);

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QPointer<VXtableView> dataTable;
    QString drfPath;
    DrfInfoList drfList;
    VXeditMenu *editMenu;
};
