#pragma once

#include "app/ViewPage.h"
#include "util/ClientModes.h"

class DataForm;
class EdcTask;
class MediaManager;

// The List view. Until it is built it keeps what the main window hands it,
// notes what it is asked and sends the signals the main window listens to.
class ListForm : public ViewPage
{
    Q_OBJECT
public:
    ListForm(ViewMenuSet *menu, MediaManager *, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void setStudy(Study *s, int preference, EdcTask *task, const QString &drf)
    {
        ViewPage::setStudy(s);
        pref = preference;
        edcTask = task;
        drfPath = drf;
    }
    void setPreference(int mask) { pref = mask; }
    void setResolution(bool high) { highRes = high; }
    void setDataWin(DataForm *form) { dataWin = form; }
    void initTask() { edcTask = nullptr; }
    // Until the view names its selection in the title, the main title stands.
    void updateWindowTitle(const QString &)
    {
        note(QStringLiteral("updateWindowTitle"));
        window()->setWindowTitle(getMainWindowTitle());
    }
    void refreshCurrentRecord(qint64, int, int, int, int) { note(QStringLiteral("refreshCurrentRecord")); }
    void getViewList() { note(QStringLiteral("getViewList")); }
    void slotFullScreen() { emit EnterFullScreen(); }
    bool scrollFaxImage(bool) { return false; }

    // The path of the last data retrieval file.
    QString drfPath;
    int pref = 0;
    bool highRes = false;
    EdcTask *edcTask = nullptr;
    DataForm *dataWin = nullptr;

public slots:
    void slotSwitchToListPage(qint64, int, int, int, int, bool, bool) { note(QStringLiteral("slotSwitchToListPage")); }

signals:
    void SwitchToDataPlate(int site, qint64 id, int visit, int plate, int field, int code);
    void ResolutionChanged(bool high);
    void DrfPathChanged(const QString &path);
    void EnterFullScreen();
    void ExitFullScreen();
    void FieldHelp(const QString &text, const QString &name);
    void PlateHelp(const QString &text, const QString &name);
    void CreatePatientPackage();
    void OdmExport();
};
