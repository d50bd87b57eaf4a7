#pragma once

#include "app/menus/ViewMenuSet.h"

#include <QtGlobal>

class QMenu;

// The File menu of the Patients, History and Info views.
inline constexpr const char *EDC_PatientFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Print"),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

enum EDC_PatientFileMenu {
    EDC_PatientFileSave,
    EDC_PatientFilePrint,
    EDC_PatientFilePreference,
    EDC_PatientFilePassword,
    EDC_PatientFileCloseStudy,
    EDC_PatientFileExit,
    EDC_PatientFileMenu_COUNT
};

// Which patients the Patients view's tree shows.
inline constexpr const char *EDC_PatientShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&All Patients"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Patients Who Have &Completed the Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Patients Who Have &Not Completed the Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Patients with Queries and &Incomplete Data"),
};

enum EDC_PatientShowMenu {
    EDC_PatientShowAll,
    EDC_PatientShowComplete,
    EDC_PatientShowIncomplete,
    EDC_PatientShowWithQuery,
    EDC_PatientShowMenu_COUNT
};

// From the selected patient into the Data view.
inline constexpr const char *EDC_PatientPatientMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Start New Patient"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo &Patient"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo &First Assessment"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo &Next Assessment"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo &Last Assessment"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo &Queries"),
};

enum EDC_PatientPatientMenu {
    EDC_PatientAddNew,
    EDC_PatientGoToPatient,
    EDC_PatientGoToFirstVisit,
    EDC_PatientGoToNextVisit,
    EDC_PatientGoToLastVisit,
    EDC_PatientGoToQuery,
    EDC_PatientPatientMenu_COUNT
};

// The menus of the Patients view: File, View, Show (the tree's filter),
// Patient (moves to the Data view) and Help.
class PatientMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit PatientMenu(QMenuBar *bar);
    ~PatientMenu() override;

    void setupMenus();

    // The Show row last chosen; it outlives the studies of the window.
    EDC_PatientShowMenu currentMode() const { return showMode; }
    // Row i of the Patient menu := the i-th flag, only while the menu holds
    // its six rows.
    void setEnablePatientMenu(
        bool addNew, bool gotoPatient, bool firstVisit, bool nextVisit, bool lastVisit, bool gotoQuery);
    // The view opens no context menu.
    QMenu *patientPopupMenu() const { return nullptr; }

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *showMenu() const { return showBar; }
    const BarMenu *patientMenu() const { return patientBar; }

signals:
    void FileSave();
    void FilePrint();
    void ShowPatient(EDC_PatientShowMenu mode);
    void AddNewPatient();
    void GoToPatient();
    void GoToFirstVisit();
    void GoToNextVisit();
    void GoToLastVisit();
    void GoToQuery();

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotPatientView(QAction *action) { slotViewMenu(action); }
    void slotShowAllPatient() { setShowMode(EDC_PatientShowAll); }
    void slotShowComplete() { setShowMode(EDC_PatientShowComplete); }
    void slotShowIncomplete() { setShowMode(EDC_PatientShowIncomplete); }
    void slotShowWithQuery() { setShowMode(EDC_PatientShowWithQuery); }
    void slotAboutToShow();
    void slotAddNewPatient() { emit AddNewPatient(); }
    void slotGoToPatient() { emit GoToPatient(); }
    void slotGoToFirstVisit() { emit GoToFirstVisit(); }
    void slotGoToNextVisit() { emit GoToNextVisit(); }
    void slotGoToLastVisit() { emit GoToLastVisit(); }
    void slotGoToQuery() { emit GoToQuery(); }

private:
    void setShowMode(EDC_PatientShowMenu mode);

    BarMenu *fileBar = nullptr;
    BarMenu *showBar = nullptr;
    BarMenu *patientBar = nullptr;
    EDC_PatientShowMenu showMode = EDC_PatientShowAll;
    QMenu *popup = nullptr;
};
