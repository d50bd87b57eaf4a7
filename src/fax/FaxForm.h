#pragma once

#include "app/ViewPage.h"
#include "util/ClientModes.h"

#include <QStringList>

class FaxMenu;
class EcTrigger;
class FieldWidget;
class Record;
class EdcTask;
class MediaManager;
class VXsqlite;

// The Faxes view. Until it is built it keeps its selection settings, notes
// what it is asked and sends the signals the main window listens to.
class FaxForm : public ViewPage
{
    Q_OBJECT
public:
    FaxForm(FaxMenu *menu, MediaManager *, QWidget *parent = nullptr);

    void setEdcTask(EdcTask *task, EcTrigger *trigger)
    {
        edcTask = task;
        ecTrigger = trigger;
    }
    void setStudy(Study *s, int preference, const QString &select)
    {
        ViewPage::setStudy(s);
        pref = preference;
        faxSettings = select;
    }
    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void setPreference(int mask) { pref = mask; }
    void setPreference2(int mask) { pref2 = mask; }
    void setResolution(bool high) { highRes = high; }
    QString getFaxSettings() const { return faxSettings; }
    bool saveOnExit() override { return !keepChanges; }
    void discardOnExit() override { note(QStringLiteral("discardOnExit")); }
    bool isSwitchByBtn() const { return switchByBtn; }
    bool isSwitchByMenu() const { return switchByMenu; }
    bool isTaskPerformed() const { return taskPerformed; }
    void clearSwitchFlag() { switchByBtn = switchByMenu = taskPerformed = false; }
    void switchEcHandle() { note(QStringLiteral("switchEcHandle")); }
    void openFaxSelection() { note(QStringLiteral("openFaxSelection")); }
    // Until the view names its task in the title, the main title stands.
    void updateWindowTitle()
    {
        note(QStringLiteral("updateWindowTitle"));
        window()->setWindowTitle(getMainWindowTitle());
    }
    void changeDataEntryFont() { note(QStringLiteral("changeDataEntryFont")); }
    void slotFullScreen() { emit EnterFullScreen(); }
    bool scrollFaxImage(bool) { return false; }
    // Opens a fax page by its image name or by its keys; until the view is
    // built it only notes what was asked.
    void openFaxPage(const QString &image, int field, int code)
    {
        lastOpened = QStringList { image, QString::number(field), QString::number(code) };
    }
    void openFaxPage(qint64 id, int visit, int plate, int field, int code)
    {
        lastOpened = QStringList { QString::number(id), QString::number(visit), QString::number(plate),
            QString::number(field), QString::number(code) };
    }
    // The query problem code chosen in the view's problem-code chooser.
    int getCurrentProbCode() const { return currentProbCode; }
    QStringList lastOpened;
    int currentProbCode = 0;
    QString faxSettings;
    int pref = 0;
    int pref2 = 0;
    bool highRes = false;
    bool ecMode = false;
    bool keepChanges = false;
    bool switchByBtn = false;
    bool switchByMenu = false;
    bool taskPerformed = false;
    EdcTask *edcTask = nullptr;
    EcTrigger *ecTrigger = nullptr;
    VXsqlite *sqlDB = nullptr;

public slots:
    // The File > Exit row: the page's changes first, then the Data page
    // ends the program.
    void slotFileExit()
    {
        if (saveOnExit())
            emit LogoutTool();
    }
    void slotSetEcMode(bool keep) { ecMode = keep; }

    // What the Faxes menus ask of the page; until the view is built each
    // only notes its name.
    void slotSaveFinal() { note(QStringLiteral("slotSaveFinal")); }
    void slotSaveIncomplete() { note(QStringLiteral("slotSaveIncomplete")); }
    void slotSavePending() { note(QStringLiteral("slotSavePending")); }
    void slotPageRevert() { note(QStringLiteral("slotPageRevert")); }
    void slotPageReview() { note(QStringLiteral("slotPageReview")); }
    void slotPageProperty() { note(QStringLiteral("slotPageProperty")); }
    void slotShowProblem() { note(QStringLiteral("slotShowProblem")); }
    void slotExplainValue(FieldWidget *, Record *) { note(QStringLiteral("slotExplainValue")); }
    void slotDeleteReason(FieldWidget *, Record *) { note(QStringLiteral("slotDeleteReason")); }
    void slotReplyToQuery(FieldWidget *, Record *) { note(QStringLiteral("slotReplyToQuery")); }
    void slotAddQuery(FieldWidget *, Record *) { note(QStringLiteral("slotAddQuery")); }
    void slotEditQuery(FieldWidget *, Record *) { note(QStringLiteral("slotEditQuery")); }
    void slotDeleteQuery(FieldWidget *, Record *) { note(QStringLiteral("slotDeleteQuery")); }
    void slotFieldProperty() { note(QStringLiteral("slotFieldProperty")); }
    void slotPageSaveEnabled(bool, bool, bool) { note(QStringLiteral("slotPageSaveEnabled")); }
    void slotMarkMissingEnabled(bool) { note(QStringLiteral("slotMarkMissingEnabled")); }
    void slotReplyQueryEnabled(bool, bool) { note(QStringLiteral("slotReplyQueryEnabled")); }
    void slotAddReasonEnabled(bool, bool) { note(QStringLiteral("slotAddReasonEnabled")); }

signals:
    void SwitchToDataPlate(const QString &image, int site, qint64 id, int visit, int plate, int field, int code);
    void ResolutionChanged(bool high);
    void EnterFullScreen();
    void ExitFullScreen();
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
    void PageProperty(qint64 id, int visit, int plate);
    void FieldProperty(int plate, int field);
    void FieldHelp(const QString &text, const QString &name);
    void PlateHelp(const QString &text, const QString &name);
};
