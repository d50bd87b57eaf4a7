#pragma once

#include "app/menus/PatientMenu.h"

// The menus of the Info view: File (the Patients view's table), View and
// Help. Its Save and Print rows reach no receiver.
class StudyMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit StudyMenu(QMenuBar *bar);
    ~StudyMenu() override;

    void setupMenus();

    // Nothing opens a context menu in the Info view.
    QMenu *studyPopupMenu() const { return nullptr; }

    const BarMenu *fileMenu() const { return fileBar; }

signals:
    void FileSave();
    void FilePrint();

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotStudyView(QAction *action) { slotViewMenu(action); }

private:
    BarMenu *fileBar = nullptr;
    QMenu *popup = nullptr;
};
