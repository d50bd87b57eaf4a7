#pragma once

#include "app/menus/ViewMenuSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

class BatchMenu;
class DataMenu;
class FaxMenu;
class HistoryMenu;
class ListMenu;
class PatientMenu;
class QueryMenu;
class ReportMenu;
class RsnMenu;
class StatusMenu;
class StudyMenu;
class QIcon;
class QMenuBar;

// The process-wide record of the menus' look: an image, the background and
// text colour names of the tab bar, whether the display's colour depth is
// wanted and that depth. It starts empty and nothing but the main window's
// depth fills it, so the colour names stay empty unless a look is set.
struct MenuXpm
{
    const char *const *image = nullptr;
    QString backgroundColor;
    QString textColor;
    bool useDisplayDepth = false;
    int depth = 0;
};
MenuXpm &getMenuXpm();

// The menus of the main window: one menu set per view on the one menu bar,
// only the set of the current view shown. The sets' session and help
// commands reach the main window through the signals of this object.
class EdcMenu : public QObject
{
    Q_OBJECT
public:
    // The bar is the parent unless another is given. Without a bar no set
    // is made.
    explicit EdcMenu(QMenuBar *bar, QObject *parent = nullptr);
    ~EdcMenu() override;

    // The set of a view index 0 to 10, or null.
    ViewMenuSet *menuSet(int viewIndex) const;
    StudyMenu *studyMenu() const;
    PatientMenu *patientMenu() const;
    DataMenu *dataMenu() const;
    QueryMenu *queryMenu() const;
    RsnMenu *rsnMenu() const;
    FaxMenu *faxMenu() const;
    ReportMenu *reportMenu() const;
    StatusMenu *statusMenu() const;
    ListMenu *listMenu() const;
    HistoryMenu *historyMenu() const;
    BatchMenu *batchMenu() const;

    // Shows the set of the view and hides the ten others; an index outside
    // 0 to 10 hides them all.
    void setMenuVisible(int viewIndex);
    // When the study closes.
    void resetStudy();
    void setEnableTaskInstruction(bool on);
    void setTaskAvailable(bool on);
    void setEnableStudyHelp(bool on);
    void setEnablePlateHelp(bool on);
    void setEnableFieldHelp(bool on);
    // The database-mode indicator is never made here, so these change nothing.
    void setDBMode(const QString &text, const QIcon &icon);

public slots:
    void slotShowDBMode();

signals:
    void FileSaveTask();
    void FilePrintTask();
    void FilePreference();
    void ChangePassword();
    void NewLogin();
    void HelpColor();
    void HelpContent();
    void HelpAbout();
    void HelpTask();
    void HelpRole();
    void HelpStudy();
    void HelpPlate();
    void HelpField();

private:
    enum Forward : unsigned {
        FwdSaveTask = 1u << 0,
        FwdPrintTask = 1u << 1,
        FwdPreference = 1u << 2,
        FwdPassword = 1u << 3,
        FwdNewLogin = 1u << 4,
        FwdColor = 1u << 5,
        FwdContent = 1u << 6,
        FwdAbout = 1u << 7,
        FwdTask = 1u << 8,
        FwdRole = 1u << 9,
        FwdStudy = 1u << 10,
        FwdPlate = 1u << 11,
        FwdField = 1u << 12,
    };
    void forward(ViewMenuSet *set, unsigned which);
    QList<ViewMenuSet *> allSets() const;

    QPointer<StudyMenu> studySet;
    QPointer<PatientMenu> patientSet;
    QPointer<DataMenu> dataSet;
    QPointer<QueryMenu> querySet;
    QPointer<RsnMenu> rsnSet;
    QPointer<FaxMenu> faxSet;
    QPointer<ReportMenu> reportSet;
    QPointer<StatusMenu> statusSet;
    QPointer<ListMenu> listSet;
    QPointer<HistoryMenu> historySet;
    QPointer<BatchMenu> batchSet;
    QAction *dbModeAction = nullptr;
};
