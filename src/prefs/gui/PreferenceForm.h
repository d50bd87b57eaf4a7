#pragma once

#include "prefs/Preferences.h"
#include "ui_PreferenceForm.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QGroupBox;
class QRadioButton;
class QToolButton;
class Study;

// The user's preferences for the open study, in the one modal dialog the
// main window keeps: two preference masks and their lock mask, the
// auto-logout minutes, the session days, the CRF background type and the
// data-entry font. The values live in the controls; the masks are computed
// from them. Edit checks set preferences for the current record (laid over
// the user's choices), for the session or locked (written into the
// controls); each change they make leaves as the change signals.
class PreferenceForm : public QDialog, public Ui::PreferenceForm
{
    Q_OBJECT
public:
    explicit PreferenceForm(QWidget *parent = nullptr);
    ~PreferenceForm() override;

    void setStudy(Study *study);
    void setBkgdTypes(const QStringList &types);
    void setMaxTimeout(int minutes);
    void populate(const QString &study, const QString &user, int prefer, int prefer2, int lock, int timeout,
        int sessionDays, const QString &bkgdType);
    void populate(const QString &study, const QString &user, int prefer, int lock, int timeout, int sessionDays,
        const QString &bkgdType);
    // Recomputes the masks and the minutes from the controls; with useEc the
    // record-scope values of edit checks take the place of their groups.
    void updatePreference(bool useEc);

    int preference() const { return preferMask; }
    int preference2() const { return prefer2Mask; }
    int preferLock() const { return lockMask; }
    int timeOut() const { return timeoutMinutes; }
    int sessionDays() const { return sessionDayCount; }
    // The chosen CRF background type; empty for no particular type.
    QString getBkgdType(bool useEc) const;
    QFont dataEntryFont() const;

    // The preferences edit checks set and read (vxpref, vxprefinfo). The
    // scope is the language's VXPref_Type: 0 the current record, 1 the
    // session, 2 the session and locked against the user.
    bool setEcPref(const QString &attribute, const QString &value, int scope);
    QString getEcPref(const QString &attribute) const;
    void clearEcPref();
    QString getErrorString() const { return errorText; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    int exec() override;

signals:
    void PreferChanged(int mask);
    void Prefer2Changed(int mask);
    void PreferLockChanged(int mask);
    void PreferBkgdChanged(const QString &type, bool notify);
    void AutoLogoutChanged(int minutes, bool save);

private slots:
    void slotOk();
    void slotCancel();

    void slotVisitBoth(bool on);
    void slotVisitNumber(bool on);
    void slotVisitLabel(bool on);
    void slotPageBoth(bool on);
    void slotPageNumber(bool on);
    void slotPageLabel(bool on);
    void slotSiteBoth(bool on);
    void slotSiteNumber(bool on);
    void slotSiteLabel(bool on);
    void slotBgBlack(bool on);
    void slotBgWhite(bool on);
    void slotBgColor(bool on);
    void slotQcExternal(bool on);
    void slotQcInternal(bool on);
    void slotQcQA(bool on);
    void slotQcRefax(bool on);
    void slotDVtree(bool on);
    void slotDVlist(bool on);

    void slotToggleImage(bool on);
    void slotStickyToggle(bool on);
    void slotSplitHorizontal(bool on);
    void slotSplitVertical(bool on);
    void slotDefaultDate(bool on);

    void slotHideData();
    void slotShowData();
    void slotHideImage();
    void slotShowImage();
    void slotHideRecord();
    void slotShowRecord();
    void slotHideQc();
    void slotShowQc();
    void slotHideListView();
    void slotShowListView();
    void slotHideFaxView();
    void slotShowFaxView();
    void slotHideScreen();
    void slotShowScreen();
    void slotHideLogout();
    void slotShowLogout();

private:
    // The effective values the change signals compare.
    struct Effective
    {
        int lock = 0;
        int prefer = 0;
        int prefer2 = 0;
        QString bkgd;
        int minutes = 0;
    };
    Effective effective(bool useEc);
    void emitChanges(const Effective &before, const Effective &after, bool flag, bool saveMinutes);

    void checkDataEntryFont();
    void keepOneChecked(QRadioButton *radio, bool on, std::initializer_list<QRadioButton *> others);
    void showGroup(QGroupBox *group, QToolButton *hideBtn, QToolButton *showBtn, bool show);
    // The window takes the height its open groups ask for, but no more than
    // the screen has: beyond it the groups scroll between the top of the
    // form and OK and Cancel, which stay in sight.
    void fitOpenGroups();
    void updateOkButton();
    // A key in the auto-logout box that would take it past the maximum.
    bool refuseMinutesAboveMaximum(QKeyEvent *key);

    // The controls of each lock group, in lock-bit order.
    QList<QWidget *> lockGroup(int bit) const;
    void setLockGroupEnabled(int bit, bool enabled);
    QWidget *representative(int bit) const;
    // Writes a session or lock value into the group's controls.
    void writeControls(EcPrefAttr attr, const QString &canonical, int typeIndex, int minutes);
    void enableGroup(EcPrefAttr attr, bool enabled);
    // The typeBox entry a BackgroundType value names, -1 when none.
    int backgroundEntry(const QString &value) const;

    int preferMask = 0;
    int prefer2Mask = 0;
    int lockMask = 0;
    int timeoutMinutes = 0;
    int sessionDayCount = 0;
    bool firstExec = true;
    // The minimum height the open groups ask for, and the one last set:
    // the smaller of that and the screen's height.
    int groupsHeight = 0;
    int heldHeight = -1;
    QString errorText;
    ECPref *ecPref;
    QPointer<Study> study;
    QList<QFont> entryFonts;
};
