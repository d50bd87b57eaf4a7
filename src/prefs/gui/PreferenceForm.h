#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QSpinBox;
class Study;

// The user's preferences for the open study: the two preference masks and
// their lock mask, the auto-logout minutes, the session days, the CRF
// background type and the data-entry font. Edit checks may set a preference
// for the current record or the session; the dialog then tells the main
// window, and puts the user's own values back when the check's time ends.
class PreferenceForm : public QDialog
{
    Q_OBJECT
public:
    explicit PreferenceForm(QWidget *parent = nullptr);

    void setStudy(Study *study);
    void setBkgdTypes(const QStringList &types);
    void setMaxTimeout(int minutes);
    void populate(const QString &study, const QString &login, int preference, int preference2, int preferLock,
        int timeout, int sessionDays, const QString &bkgdType);
    // Refreshes the dialog's rows from the values it holds.
    void updatePreference(bool fromValues);

    int preference() const { return pref; }
    int preference2() const { return pref2; }
    int preferLock() const { return lock; }
    int timeOut() const;
    int sessionDays() const;
    // The chosen background type; empty for the default. With ecValue, the
    // type an edit check set, when one did.
    QString getBkgdType(bool ecValue) const;
    QString dataEntryFont() const { return entryFont; }
    void setDataEntryFont(const QString &font) { entryFont = font; }

    // Preferences set by edit checks; duration 0 the current record, 1 the
    // session, 2 the session and locked against the user.
    bool setEcPref(const QString &name, const QString &value, int duration);
    QString getEcPref(const QString &name) const;
    // Puts the user's own values back where a check set one for the record.
    void clearEcPref();
    QString getErrorString() const { return errorString; }

public slots:
    int exec() override;

signals:
    void PreferChanged(int mask);
    void Prefer2Changed(int mask);
    void PreferLockChanged(int lock);
    void PreferBkgdChanged(const QString &type, bool notify);
    void AutoLogoutChanged(int minutes, bool store);

private:
    QPointer<Study> study;
    QLabel *studyLbl;
    QSpinBox *timeoutBox;
    // Names the role's maximum beside the minutes.
    QLabel *timeoutMaxLbl;
    QSpinBox *daysBox;
    QComboBox *bkgdBox;
    int pref = 0;
    int pref2 = 0;
    int lock = 0;
    QString entryFont;
    QString errorString;
    // Values an edit check set: name (as the check list spells it) to value
    // and duration.
    QMap<QString, QPair<QString, int>> ecPrefs;
};
