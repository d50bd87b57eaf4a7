/*
 * Drives a PreferenceForm from stored masks to controls and back, through edit-check calls, and as
 * a dialog. The Prefs fixture fills a form for a demo study and logs its signals as short texts,
 * compared in order. populate sets the controls from the masks; updatePreference computes from the
 * controls the masks that the getters return. Edit checks enter through setEcPref with a scope: 0
 * for the record, 1 for the session, 2 for the session with a lock. clearEcPref ends the record's
 * values. Tests that call exec give ModalSeam the answer first, so no user is needed.
 */
#include "OstTest.h"
#include "ScreenTools.h"

#include "model/Study.h"
#include "prefs/gui/PreferenceForm.h"
#include "widgets/ModalSeam.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// The window as the main window leaves it when a study opens.
struct Prefs
{
    // The form is given the address of the study, so the study is declared first: members are
    // destroyed in reverse order, and the form is gone before the study is.
    Study study;
    PreferenceForm form;
    QStringList signalLog;

    // A plain Prefs has mask 0, no locks, 10 minutes out of at most 120, and 3 session days. The
    // types and the maximum are set before populate, so that the entry and the minutes it shows
    // already have their list and their limit.
    explicit Prefs(int prefer = 0, int prefer2 = 0, int lock = 0, int timeout = 10)
    {
        study.crfTypeMap.map.insert(QStringLiteral("B"), QStringLiteral("Blue paper"));
        study.crfTypeMap.map.insert(QStringLiteral("G"), QStringLiteral("Green paper"));
        form.setStudy(&study);
        form.setBkgdTypes({ QStringLiteral("Default"), QStringLiteral("Blue paper"), QStringLiteral("Green paper") });
        form.setMaxTimeout(120);
        form.populate(QStringLiteral("Demo"), QStringLiteral("monitor"), prefer, prefer2, lock, timeout, 3, QString());
        // Connected only after populate, so that whatever the filling emits stays out of the log
        // and a test begins with an empty one.
        QObject::connect(&form, &PreferenceForm::PreferLockChanged, [this](int m) { log("lock", m); });
        QObject::connect(&form, &PreferenceForm::PreferChanged, [this](int m) { log("prefer", m); });
        QObject::connect(&form, &PreferenceForm::Prefer2Changed, [this](int m) { log("prefer2", m); });
        QObject::connect(&form, &PreferenceForm::PreferBkgdChanged,
            [this](const QString &t, bool f) { signalLog << QStringLiteral("bkgd %1 %2").arg(t).arg(f); });
        QObject::connect(&form, &PreferenceForm::AutoLogoutChanged,
            [this](int m, bool f) { signalLog << QStringLiteral("logout %1 %2").arg(m).arg(f); });
    }
    void log(const char *what, int mask)
    {
        // Masks are logged in hex without a prefix: the auto-open lock 0x20 together with the date
        // lock 0x4000 reads "lock 4020".
        signalLog << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(uint(mask), 0, 16);
    }
    QStringList checkedButtons() const
    {
        QStringList on;
        for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
            if (b->isCheckable() && b->isChecked())
                on << b->objectName();
        on.sort();
        return on;
    }
    // The controls a lock can disable that are disabled now.
    QStringList disabledControls() const
    {
        QStringList off;
        // isEnabled is also false under a disabled parent, so a lock shows here whether it is laid
        // on a control or on the box around it. The type and timeout boxes are named on their own
        // because they are not buttons. serifCk is left out because having a single font disables
        // it without any lock.
        for (QWidget *w : form.findChildren<QWidget *>())
            if (((qobject_cast<QAbstractButton *>(w) && static_cast<QAbstractButton *>(w)->isCheckable())
                    || w == form.typeBox || w == form.timeoutBox)
                && !w->isEnabled() && w != form.serifCk)
                off << w->objectName();
        off.sort();
        return off;
    }
};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// What mask 0 checks; crfChk is the toggle display and dateSCk the default dates. The rows below
// are written as differences from this list.
const QStringList defaults { "codeCk", "colorChk", "crfChk", "dateSCk", "dvTreeCk", "gnameCk", "pBothChk", "qcExtChk",
    "qcQaChk", "sBothChk", "vBothChk" };

// Swaps names in the list: out vBothChk and in vNumChk gives the same eleven choices with that one
// changed. The result is sorted because checkedButtons sorts its names too.
QStringList defaultsWith(const QStringList &out, const QStringList &in)
{
    QStringList l = defaults;
    for (const QString &o : out)
        l.removeAll(o);
    return sorted(l + in);
}

} // namespace

// Filling the window from stored masks and computing the masks back.
class PreferenceMasksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The data-entry font is measured: pin the family "Courier" finds.
        QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono"));
    }

    void populateChecksByPrecedence_data()
    {
        QTest::addColumn<int>("prefer");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("mask 0") << 0 << sorted(defaults) << QStringList { "autoCrfChk", "imputeCk" };
        // Two bits of one group are set, yet one box ends up checked; this row and the next two
        // fix which. White wins over black, and the visit number over the label. A split shows
        // both views, so autoCrfChk is not disabled here as it is under mask 0.
        QTest::newRow("bits 1 and 2") << int(PREF_SPLIT_DATA_LEFT | PREF_SPLIT_DATA_TOP)
                                      << defaultsWith({ "crfChk" }, { "splitHchk" }) << QStringList { "imputeCk" };
        QTest::newRow("bits 3 and 4") << int(PREF_BG_WHITE | PREF_BG_BLACK)
                                      << defaultsWith({ "colorChk" }, { "whiteChk" })
                                      << QStringList { "autoCrfChk", "imputeCk" };
        QTest::newRow("bits 11 and 12") << int(PREF_VISIT_NUMBER | PREF_VISIT_LABEL)
                                        << defaultsWith({ "vBothChk" }, { "vNumChk" })
                                        << QStringList { "autoCrfChk", "imputeCk" };
        // Imputation without calendar or julian dates keeps its check but is disabled: the bit is
        // shown and kept, though the user cannot change it.
        QTest::newRow("bit 25 alone") << int(PREF_DATE_IMPUTE) << defaultsWith({}, { "imputeCk" })
                                      << QStringList { "autoCrfChk", "imputeCk" };
        // No display bit means toggle, where auto-open does not apply: its box is unchecked and
        // disabled. The next row adds a split, and the same bit checks the box.
        QTest::newRow("bit 5 under toggle")
            << int(PREF_AUTO_OPEN_IMAGE) << sorted(defaults) << QStringList { "autoCrfChk", "imputeCk" };
        QTest::newRow("bit 5 split") << int(PREF_AUTO_OPEN_IMAGE | PREF_SPLIT_IMAGE_TOP)
                                     << defaultsWith({ "crfChk" }, { "splitVBchk", "autoCrfChk" })
                                     << QStringList { "imputeCk" };
        QTest::newRow("julian, sticky, the rest")
            << int(PREF_DATE_JULIAN | PREF_STICKY_TOGGLE | PREF_SITE_LABEL | PREF_RECORD_LIST_NAV | PREF_QC_INTERNAL
                   | PREF_FIELD_ALIAS)
            << defaultsWith({ "dateSCk", "crfChk", "sBothChk", "dvTreeCk", "qcExtChk", "gnameCk" },
                   { "dateJCk", "stickyChk", "sLblChk", "dvListCk", "qcIntChk", "unameCk" })
            << QStringList { "autoCrfChk" };
    }

    void populateChecksByPrecedence()
    {
        QFETCH(int, prefer);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, disabled);
        Prefs p(prefer);
        QCOMPARE(p.checkedButtons(), checked);
        QCOMPARE(p.disabledControls(), sorted(disabled));
        QVERIFY(p.form.okBtn->isEnabled());
        QVERIFY(p.form.userLbl->text().contains(QLatin1String("monitor")));
        QVERIFY(p.form.userLbl->text().contains(QLatin1String("Demo")));
    }

    void timeoutZeroShowsAndStoresTen()
    {
        // populate shows 10 for a stored 0, but timeOut still returns the 0 until updatePreference
        // takes the number from the box.
        Prefs p(0, 0, 0, 0);
        QCOMPARE(p.form.timeoutBox->value(), 10);
        QCOMPARE(p.form.timeOut(), 0);
        p.form.updatePreference(false);
        QCOMPARE(p.form.timeOut(), 10);
        // A lower maximum cuts the number in the box at once, from 10 to 5, and updatePreference
        // then stores it.
        p.form.setMaxTimeout(5);
        QCOMPARE(p.form.timeoutBox->value(), 5);
        p.form.updatePreference(false);
        QCOMPARE(p.form.timeOut(), 5);
        QCOMPARE(p.form.sessionDays(), 3);
    }

    // Each bit comes back from the controls, save where the bits are tied.
    void eachBitComesBack()
    {
        for (int b = 0; b < 32; ++b) {
            const unsigned bit = 1u << b;
            // With no display bit the form falls back on toggle, so that bit is added: 1u << 9
            // goes in as 0x200 and comes back as 0x201. A display bit takes the place of the
            // fallback and comes back alone.
            unsigned expected = bit;
            if (!(bit & PREF_DISPLAY_METHOD))
                expected |= PREF_TOGGLE_VIEW;
            if (bit == PREF_AUTO_OPEN_IMAGE) // needs both views shown
                expected = PREF_TOGGLE_VIEW;
            Prefs p { int(bit) };
            p.form.updatePreference(false);
            QVERIFY2(unsigned(p.form.preference()) == expected, qPrintable(QString::number(b)));
            // Stored as 0, the second mask gains PREF2_NO_SERIF, because serifCk is unchecked and
            // disabled when there is a single font.
            QCOMPARE(unsigned(p.form.preference2()), PREF2_NO_SERIF);
        }
        Prefs split { int(PREF_AUTO_OPEN_IMAGE | PREF_SPLIT_DATA_LEFT) };
        split.form.updatePreference(false);
        QCOMPARE(unsigned(split.form.preference()), PREF_AUTO_OPEN_IMAGE | PREF_SPLIT_DATA_LEFT);
        // One font: the serif choice is off, whatever was stored.
        for (unsigned bit : { PREF2_REVIEW_ON_LOADED, PREF2_REVIEW_ON_SAVED, PREF2_OPEN_DASHBOARD, 0u }) {
            Prefs p(0, int(bit));
            QVERIFY(!p.form.serifCk->isEnabled() && !p.form.serifCk->isChecked());
            p.form.updatePreference(false);
            QCOMPARE(unsigned(p.form.preference2()), bit | PREF2_NO_SERIF);
        }
        // Bit 25 alone stays alone; the toggle display locks auto-open.
        Prefs impute { int(PREF_DATE_IMPUTE) };
        impute.form.updatePreference(false);
        QCOMPARE(unsigned(impute.form.preference()), PREF_DATE_IMPUTE | PREF_TOGGLE_VIEW);
        // The lock mask follows the disabled controls, so the toggle display adds the auto-open
        // lock although 0 was stored. The disabled imputeCk adds no date lock while the other date
        // boxes stay enabled.
        QCOMPARE(unsigned(impute.form.preferLock()), PLOCK_AUTO_OPEN_IMAGE);
        // Unused bits are dropped.
        Prefs unused(int(PREF_SPLIT_DATA_LEFT), int(1u << 7), int(1u << 27));
        unused.form.updatePreference(false);
        QCOMPARE(unsigned(unused.form.preference2()), PREF2_NO_SERIF);
        QCOMPARE(unused.form.preferLock(), 0);
    }

    void eachLockDisablesItsGroup_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<QStringList>("controls");
        // The place in the list is the bit of the lock: the date boxes stand at index 14, and
        // their lock is 1 << 14, or 0x4000. Moving an entry changes which bit it is tested with.
        const QList<QStringList> groups = { { "pageCk" }, { "advChk" }, { "taskCk" }, { "warnCk" }, { "scrollCk" },
            { "autoCrfChk" }, { "crfChk", "stickyChk", "splitHchk", "splitHRchk", "splitVchk", "splitVBchk" },
            { "vBothChk", "vNumChk", "vLblChk" }, { "pBothChk", "pNumChk", "pLblChk" },
            { "sBothChk", "sNumChk", "sLblChk" }, { "qcExtChk", "qcIntChk" }, { "qcRfxChk", "qcQaChk" },
            { "gnameCk", "unameCk", "numNameCk" }, { "codeCk", "labelCk" },
            { "dateCCk", "dateJCk", "dateSCk", "imputeCk" }, { "colorCk" }, { "expandCk" },
            { "blackChk", "whiteChk", "colorChk" }, { "typeBox" }, { "expandVstCk" }, { "fvLoadCk" }, { "fvSaveCk" },
            { "dvTreeCk", "dvListCk" }, { "timeoutBox" }, { "dashCk" } };
        for (int b = 0; b < groups.size(); ++b)
            QTest::newRow(qPrintable(QStringLiteral("bit %1").arg(b))) << b << groups.at(b);
    }

    void eachLockDisablesItsGroup()
    {
        QFETCH(int, bit);
        QFETCH(QStringList, controls);
        // A calendar split display: neither auto-open nor imputation is off
        // by itself.
        Prefs p(int(PREF_SPLIT_DATA_LEFT | PREF_DATE_CALENDAR), 0, int(1u << bit));
        QCOMPARE(p.disabledControls(), sorted(controls));
        p.form.updatePreference(false);
        QCOMPARE(unsigned(p.form.preferLock()), 1u << bit);
        // The next study starts unlocked.
        p.form.populate(QStringLiteral("Demo"), QStringLiteral("monitor"),
            int(PREF_SPLIT_DATA_LEFT | PREF_DATE_CALENDAR), 0, 0, 10, 0, QString());
        QVERIFY(p.disabledControls().isEmpty());
    }

    void backgroundTypeEntries()
    {
        Prefs p;
        // Entry 0, Default, is given back as an empty text and not by its label.
        QCOMPARE(p.form.getBkgdType(false), QString());
        p.form.typeBox->setCurrentIndex(2);
        QCOMPARE(p.form.getBkgdType(false), QStringLiteral("Green paper"));
        p.form.populate(
            QStringLiteral("Demo"), QStringLiteral("monitor"), 0, 0, 0, 10, 0, QStringLiteral("Blue paper"));
        QCOMPARE(p.form.typeBox->currentIndex(), 1);
        // A type no entry shows leaves the current one; an empty one is entry 0.
        p.form.populate(
            QStringLiteral("Demo"), QStringLiteral("monitor"), 0, 0, 0, 10, 0, QStringLiteral("blue paper"));
        // The small b is enough to miss: entries are compared with case here, whereas setEcPref
        // takes a label in any case. Index 1 is left over from the populate before.
        QCOMPARE(p.form.typeBox->currentIndex(), 1);
        p.form.populate(QStringLiteral("Demo"), QStringLiteral("monitor"), 0, 0, 0, 10, 0, QString());
        QCOMPARE(p.form.typeBox->currentIndex(), 0);
        p.form.setBkgdTypes({});
        QCOMPARE(p.form.typeBox->count(), 1);
        QCOMPARE(p.form.typeBox->currentText(), QStringLiteral("Default"));
    }

    void dataEntryFontFitsTheLine()
    {
        PreferenceForm form;
        const QFont font = form.dataEntryFont();
        QVERIFY(QFontInfo(font).fixedPitch());
        QVERIFY(font.pointSize() >= 6 && font.pointSize() <= 18);
        // The largest size under 22 pixels, or 6 when none is.
        const bool fits = QFontMetrics(font).height() < 22;
        QVERIFY(fits || font.pointSize() == 6);
        if (fits && font.pointSize() < 18) {
            // One point more must reach 22 pixels, or the form stopped at too small a size. At 18
            // there is no larger size to try, so the check is skipped.
            QFont bigger = font;
            bigger.setPointSize(font.pointSize() + 1);
            QVERIFY(QFontMetrics(bigger).height() >= 22);
        }
    }
};
OST_TEST(PreferenceMasksTest)

// What edit checks set and read, and the signals that carry it.
class EcPreferenceTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row runs on a new form with mask 0. readBack is what getEcPref returns afterwards, also
    // when the call failed, and lock is the whole lock mask that results.
    void setEcPref_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QStringList>("signalLog");
        QTest::addColumn<int>("lock");

        // Mask 0 shows the toggle display, which disables auto-open, so this lock is there before
        // any check runs and stays unless the display method changes.
        const int autoLock = int(PLOCK_AUTO_OPEN_IMAGE); // the toggle display
        // 0x201 is the advance bit 0x200 on top of the toggle bit 0x1: the signal carries the
        // whole mask in force, not just the change.
        QTest::newRow("yes in capitals") << "advancefield"
                                         << "YES" << 0 << ""
                                         << "Yes" << QStringList { "prefer 201" } << autoLock;
        QTest::newRow("name is generic") << "ShowFieldName"
                                         << "Name" << 0 << ""
                                         << "Generic" << QStringList() << autoLock;
        // Scope 2 changes two masks, and the lock is signalled first: 0x4000 for the dates joins
        // the 0x20 that auto-open already had.
        QTest::newRow("date locked") << "ShowDateField"
                                     << "Calendar" << 2 << ""
                                     << "Calendar" << QStringList { "lock 4020", "prefer 800001" }
                                     << int(PLOCK_AUTO_OPEN_IMAGE | PLOCK_SHOW_DATE_FIELD);
        // The fraction is dropped, not rounded, so 15.9 becomes 15. The flag after the minutes is
        // 0 for the record here and 1 for the locked value three rows down.
        QTest::newRow("minutes cut") << "AutoLogout"
                                     << "15.9" << 0 << ""
                                     << "15" << QStringList { "logout 15 0" } << autoLock;
        QTest::newRow("minutes zero") << "AutoLogout"
                                      << "0" << 0 << "Invalid preference AutoLogout: 0"
                                      << "10" << QStringList() << autoLock;
        QTest::newRow("minutes not a number") << "AutoLogout"
                                              << "soon" << 1 << "Invalid preference AutoLogout: soon"
                                              << "10" << QStringList() << autoLock;
        // 200 is more than the 120 the fixture allows. It is cut to the maximum and the call
        // succeeds, unlike 0, which is refused.
        QTest::newRow("minutes past the role")
            << "AutoLogout"
            << "200" << 2 << ""
            << "120" << QStringList { "lock 800020", "logout 120 1" } << int(PLOCK_AUTO_OPEN_IMAGE | PLOCK_AUTO_LOGOUT);
        QTest::newRow("scope 3") << "AdvanceField"
                                 << "Yes" << 3 << "Invalid preference scope specified."
                                 << "No" << QStringList() << autoLock;
        QTest::newRow("no value") << "AdvanceField"
                                  << "" << 0 << "Preference attribute and value are required."
                                  << "No" << QStringList() << autoLock;
        QTest::newRow("unknown") << "Colour"
                                 << "Yes" << 0 << "Invalid preference attribute: Colour"
                                 << "" << QStringList() << autoLock;
        QTest::newRow("wrong value") << "ScreenSplit"
                                     << "Left" << 1 << "Invalid preference ScreenSplit: Left"
                                     << "Toggle" << QStringList() << autoLock;
        // B is a code in the study's crfTypeMap, and its label, Blue paper, is what is kept and
        // sent. The next row gives a label in capitals and gets it back in the study's own
        // spelling.
        QTest::newRow("type by code") << "BackgroundType"
                                      << "B" << 1 << ""
                                      << "Blue paper" << QStringList { "bkgd Blue paper 1" } << autoLock;
        QTest::newRow("type by label") << "backgroundtype"
                                       << "GREEN PAPER" << 0 << ""
                                       << "Green paper" << QStringList { "bkgd Green paper 1" } << autoLock;
        QTest::newRow("type default") << "BackgroundType"
                                      << "default" << 0 << ""
                                      << "Default" << QStringList() << autoLock;
        QTest::newRow("type unknown") << "BackgroundType"
                                      << "R" << 0 << "Invalid preference BackgroundType: R"
                                      << "Default" << QStringList() << autoLock;
        QTest::newRow("value in force") << "ShowCodedField"
                                        << "code" << 0 << ""
                                        << "Code" << QStringList() << autoLock;
        // The value is kept and reads back as Yes, but under the toggle display it adds no bit to
        // the mask, so there is nothing to signal.
        QTest::newRow("auto-open under toggle") << "AutoOpenImage"
                                                << "yes" << 0 << ""
                                                << "Yes" << QStringList() << autoLock;
        QTest::newRow("second mask session") << "OpenDashboard"
                                             << "Yes" << 1 << ""
                                             << "Yes" << QStringList { "prefer2 c" } << autoLock;
        // A split lets auto-open be used, so its lock 0x20 goes and the lock mask becomes 0. The
        // new mask is 0x8000000 without the 0x1, because the split takes the place of toggle.
        QTest::newRow("split for the session") << "ScreenSplit"
                                               << "DataBottom" << 1 << ""
                                               << "DataBottom" << QStringList { "lock 0", "prefer 8000000" } << 0;
    }

    void setEcPref()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(int, scope);
        QFETCH(QString, error);
        QFETCH(QString, readBack);
        QFETCH(QStringList, signalLog);
        QFETCH(int, lock);
        Prefs p;
        // Brings the stored masks in line with the controls first, so that the comparison at the
        // end starts from a mask the form itself computed.
        p.form.updatePreference(false);
        const int before = p.form.preference();
        QCOMPARE(p.form.setEcPref(attribute, value, scope), error.isEmpty());
        QCOMPARE(p.form.getErrorString(), error);
        QCOMPARE(p.signalLog, signalLog);
        QCOMPARE(p.form.getEcPref(attribute), readBack);
        QCOMPARE(p.form.preferLock(), lock);
        // Record-scope values stay out of the user's own masks.
        if (scope == 0)
            QCOMPARE(p.form.preference(), before);
    }

    void recordScopeLeavesTheControls()
    {
        Prefs p;
        QVERIFY(p.form.setEcPref(QStringLiteral("AdvanceField"), QStringLiteral("Yes"), 0));
        QVERIFY(!p.form.advChk->isChecked());
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowFieldName"), QStringLiteral("NumberAlias"), 0));
        QVERIFY(p.form.gnameCk->isChecked());
        // With true, the record values are laid over what the controls give, although advChk and
        // gnameCk still show the user's own choices.
        p.form.updatePreference(true);
        QCOMPARE(unsigned(p.form.preference()) & (PREF_ADVANCE_FIELD | PREF_FIELD_ALIAS | PREF_FIELD_NUMBER),
            PREF_ADVANCE_FIELD | PREF_FIELD_ALIAS | PREF_FIELD_NUMBER);
    }

    void sessionWritesTheControls()
    {
        // The alias and number bits together are the value NumberUnique. Writing Generic has to
        // uncheck that box as well as check gnameCk, since updatePreference reads the controls.
        Prefs p(int(PREF_FIELD_ALIAS | PREF_FIELD_NUMBER | PREF_DATE_JULIAN));
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowFieldName"), QStringLiteral("Generic"), 1));
        QVERIFY(p.form.gnameCk->isChecked() && !p.form.numNameCk->isChecked());
        QCOMPARE(p.form.getEcPref(QStringLiteral("ShowFieldName")), QStringLiteral("Generic"));
        // Session dates: all enabled, save the imputation under "default".
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowDateField"), QStringLiteral("Default"), 1));
        QVERIFY(p.form.dateSCk->isChecked() && p.form.dateCCk->isEnabled() && !p.form.imputeCk->isEnabled());
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowDateField"), QStringLiteral("JulianImpute"), 1));
        QVERIFY(p.form.dateJCk->isChecked() && p.form.imputeCk->isChecked() && p.form.imputeCk->isEnabled());
    }

    void sessionAfterRecordDropsTheRecordValue()
    {
        Prefs p;
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowVisit"), QStringLiteral("Number"), 0));
        p.signalLog.clear();
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowVisit"), QStringLiteral("Number"), 1));
        // The value in force is the same: nothing to say.
        QVERIFY(p.signalLog.isEmpty());
        // The session call has moved the value from the record into the control, so clearEcPref
        // finds nothing to take back and Number stays in force.
        QVERIFY(p.form.vNumChk->isChecked());
        p.form.clearEcPref();
        QVERIFY(p.signalLog.isEmpty());
        QCOMPARE(p.form.getEcPref(QStringLiteral("ShowVisit")), QStringLiteral("Number"));
    }

    void lockDisablesTheDateControls()
    {
        Prefs p;
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowDateField"), QStringLiteral("CalendarImpute"), 2));
        QCOMPARE(p.disabledControls(), QStringList({ "autoCrfChk", "dateCCk", "dateJCk", "dateSCk", "imputeCk" }));
        QVERIFY(p.form.dateCCk->isChecked() && p.form.imputeCk->isChecked());
        // The user's OK keeps the lock: the controls stay as the check left them.
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 1);
        p.form.exec();
        QVERIFY(unsigned(p.form.preferLock()) & PLOCK_SHOW_DATE_FIELD);
        QCOMPARE(unsigned(p.form.preference()) & (PREF_DATE_CALENDAR | PREF_DATE_IMPUTE),
            PREF_DATE_CALENDAR | PREF_DATE_IMPUTE);
        // This class has no cleanup slot, so the answer is cleared here.
        ModalSeam::clear();
    }

    void sessionUnlocksALockedGroup()
    {
        Prefs p;
        QVERIFY(p.form.setEcPref(QStringLiteral("QueryUsage"), QStringLiteral("Internal"), 2));
        QVERIFY(!p.form.qcExtChk->isEnabled() && !p.form.qcIntChk->isEnabled() && p.form.qcIntChk->isChecked());
        QVERIFY(unsigned(p.form.preferLock()) & PLOCK_QUERY_USAGE);
        p.signalLog.clear();
        // A session value lifts the lock of its own group and no other: 0x20, the auto-open lock
        // of the toggle display, is left. External adds no bit, so the mask goes back to 0x1.
        QVERIFY(p.form.setEcPref(QStringLiteral("queryusage"), QStringLiteral("external"), 1));
        QVERIFY(p.form.qcExtChk->isEnabled() && p.form.qcExtChk->isChecked());
        QCOMPARE(p.signalLog, QStringList({ "lock 20", "prefer 1" }));
    }

    void clearingEmitsOnlyWhatChanged()
    {
        Prefs p;
        p.form.clearEcPref();
        QVERIFY(p.signalLog.isEmpty());
        QVERIFY(p.form.setEcPref(QStringLiteral("AdvanceField"), QStringLiteral("Yes"), 0));
        QVERIFY(p.form.setEcPref(QStringLiteral("BackgroundType"), QStringLiteral("G"), 0));
        QVERIFY(p.form.setEcPref(QStringLiteral("AutoLogout"), QStringLiteral("5"), 0));
        // Code is in force already and the -3 below is refused, so neither adds to the three
        // signals expected. The refusal does leave an error text, which clearEcPref has to empty.
        QVERIFY(p.form.setEcPref(QStringLiteral("ShowCodedField"), QStringLiteral("Code"), 0));
        QVERIFY(!p.form.setEcPref(QStringLiteral("AutoLogout"), QStringLiteral("-3"), 0));
        p.signalLog.clear();
        p.form.clearEcPref();
        // Mask, type and minutes are sent once each, in this order, with the values the user had:
        // toggle alone, no type, 10 minutes.
        QCOMPARE(p.signalLog, QStringList({ "prefer 1", "bkgd  0", "logout 10 0" }));
        QVERIFY(p.form.getErrorString().isEmpty());
        QCOMPARE(p.form.getEcPref(QStringLiteral("AdvanceField")), QStringLiteral("No"));
    }
};
OST_TEST(EcPreferenceTest)

// The dialog the user sees.
class PreferenceDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this after each test function, passed or failed, so an answer left unused cannot
    // reach the exec of the next one.
    void cleanup() { ModalSeam::clear(); }

    void clickingTheCheckedRadioKeepsIt()
    {
        Prefs p;
        // These boxes behave like radio buttons: a click on the checked one must not leave its
        // group without a choice.
        QTest::mouseClick(p.form.vBothChk, Qt::LeftButton);
        QVERIFY(p.form.vBothChk->isChecked());
        QTest::mouseClick(p.form.vNumChk, Qt::LeftButton);
        QVERIFY(p.form.vNumChk->isChecked() && !p.form.vBothChk->isChecked() && !p.form.vLblChk->isChecked());
        QTest::mouseClick(p.form.qcIntChk, Qt::LeftButton);
        QTest::mouseClick(p.form.qcIntChk, Qt::LeftButton);
        QVERIFY(p.form.qcIntChk->isChecked() && !p.form.qcExtChk->isChecked());
    }

    void displayMethodAndDateHandlers()
    {
        Prefs p(int(PREF_SPLIT_DATA_LEFT | PREF_AUTO_OPEN_IMAGE | PREF_DATE_CALENDAR | PREF_DATE_IMPUTE), 0,
            int(PLOCK_AUTO_OPEN_IMAGE));
        QVERIFY(!p.form.autoCrfChk->isEnabled());
        // A split enables auto-open whatever the lock.
        p.form.splitVchk->setChecked(true);
        QVERIFY(p.form.autoCrfChk->isEnabled());
        p.form.stickyChk->setChecked(true);
        QVERIFY(!p.form.autoCrfChk->isEnabled() && !p.form.autoCrfChk->isChecked());
        // Calendar to julian keeps the imputation; to default drops it.
        p.form.dateJCk->setChecked(true);
        QVERIFY(p.form.imputeCk->isChecked() && p.form.imputeCk->isEnabled());
        p.form.dateSCk->setChecked(true);
        QVERIFY(!p.form.imputeCk->isChecked() && !p.form.imputeCk->isEnabled());
        // Under calendar dates the imputation can be chosen again, but the check that was dropped
        // under the default dates is not restored.
        p.form.dateCCk->setChecked(true);
        QVERIFY(!p.form.imputeCk->isChecked() && p.form.imputeCk->isEnabled());
    }

    void firstExecCollapsesFiveGroups()
    {
        Prefs p;
        // The minimum is set before the first exec because opening and closing groups changes it,
        // as the end of this test measures.
        p.form.setMinimumSize(p.form.sizeHint());
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 0);
        QCOMPARE(p.form.exec(), 0);
        // isHidden tells whether a group itself was hidden. isVisible would be false for all of
        // them while the window is not shown.
        for (QGroupBox *g : { p.form.recBox, p.form.qcBox, p.form.lvBox, p.form.fvBox, p.form.autoBox })
            QVERIFY2(g->isHidden(), qPrintable(g->objectName()));
        for (QGroupBox *g : { p.form.datBox, p.form.imgBox, p.form.scrBox })
            QVERIFY2(!g->isHidden(), qPrintable(g->objectName()));
        QVERIFY(!p.form.recS->isHidden() && p.form.recH->isHidden());
        // The user opens one; the next exec keeps it.
        const int collapsed = p.form.minimumHeight();
        QTest::mouseClick(p.form.recS, Qt::LeftButton);
        QVERIFY(!p.form.recBox->isHidden() && p.form.recS->isHidden());
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 0);
        p.form.exec();
        QVERIFY(!p.form.recBox->isHidden() && p.form.qcBox->isHidden());
        QTest::mouseClick(p.form.recH, Qt::LeftButton);
        QCOMPARE(p.form.minimumHeight(), collapsed);
    }

    // Low on the screen, the window grows by the group the user opens and
    // stays wholly on the screen, moved up by what it grew: its bottom went
    // below the screen where no window manager moved it back.
    void openingAGroupKeepsTheWindowOnTheScreen()
    {
        Prefs p;
        p.form.setMinimumSize(p.form.sizeHint());
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 0);
        p.form.exec();
        // Room on the screen for one more group.
        QTest::mouseClick(p.form.datH, Qt::LeftButton);
        p.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.form));
        const QRect area = p.form.screen()->availableGeometry();
        // QRect::bottom is top + height - 1, hence the + 1: on an area from 0 to 799, a frame 300
        // high goes to y 500 and ends at 799.
        p.form.move(area.x() + 20, area.bottom() + 1 - p.form.frameGeometry().height());
        QTRY_COMPARE_WITH_TIMEOUT(p.form.frameGeometry().bottom(), area.bottom(), 5000);
        const int before = p.form.height();
        QTest::mouseClick(p.form.recS, Qt::LeftButton);
        QVERIFY(!p.form.recBox->isHidden());
        QVERIFY(p.form.height() > before);
        checkMovedUpOnto(&p.form, area, area.x() + 20);
    }

    // Every group open asks for more height than the screen has: the window
    // stops at the screen's height, the groups scroll, and OK and Cancel stay
    // in sight and take the click; their bottom went below the screen.
    void everyGroupOpenFitsAShortScreen()
    {
        Prefs p;
        // Taken before the first exec, while no group is collapsed yet, so it is the size with
        // every group open.
        const QSize everyGroup = p.form.sizeHint();
        p.form.setMinimumSize(everyGroup);
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 0);
        p.form.exec();
        p.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.form));
        const QRect area = p.form.screen()->availableGeometry();
        QVERIFY2(everyGroup.height() > area.height(), "the screen is tall enough for every group");
        // With the dates closed as well, the window fits on the screen. The size and minimum
        // height noted here are what closing the groups must bring back.
        QTest::mouseClick(p.form.datH, Qt::LeftButton);
        const QSize roomy = p.form.size();
        const int roomyMinimum = p.form.minimumHeight();
        QVERIFY(roomy.height() < area.height());

        const auto openAll = [&] {
            for (QToolButton *show : { p.form.datS, p.form.recS, p.form.qcS, p.form.lvS, p.form.fvS, p.form.autoS })
                QTest::mouseClick(show, Qt::LeftButton);
        };
        const auto frameText
            = [&]() -> QString { return QStringLiteral("the window at ") + rectText(p.form.frameGeometry()); };
        // Wholly on the screen, neither cut off nor squeezed below its size.
        const auto onScreen = [&](QWidget *w) {
            // visibleRegion leaves out what a parent such as the scroll area clips, so its bounds
            // equal rect() only when the widget is seen to all its edges.
            const QRect at(w->mapToGlobal(QPoint()), w->size());
            return area.contains(at) && w->visibleRegion().boundingRect() == w->rect()
                && w->width() >= w->sizeHint().width();
        };
        openAll();
        // The new size passes through the window system and the event loop, so it is polled for up
        // to five seconds. The frame is measured, not the contents, so that a title bar counts
        // too.
        QTRY_VERIFY2_WITH_TIMEOUT(
            area.contains(p.form.frameGeometry()) && p.form.frameGeometry().height() == area.height(),
            qPrintable(frameText()), 5000);
        for (QWidget *w :
            std::initializer_list<QWidget *> { p.form.okBtn, p.form.cancelBtn, p.form.userLbl, p.form.dashCk })
            QVERIFY2(onScreen(w), qPrintable(w->objectName()));
        QScrollArea *groups = p.form.findChild<QScrollArea *>();
        QVERIFY(groups);
        QTRY_VERIFY_WITH_TIMEOUT(groups->verticalScrollBar()->isVisible(), 5000);
        QVERIFY(!groups->horizontalScrollBar()->isVisible());

        // Each group's controls come into view in turn.
        QWidget *view = groups->viewport();
        const auto scrollTo = [&](QWidget *w) {
            // ensureVisible takes a point in the content widget and margins around it. The centre
            // with half the size plus 1 brings in the whole control: a width of 80 gives 41 on
            // either side.
            const QPoint at = w->mapTo(groups->widget(), w->rect().center());
            groups->ensureVisible(at.x(), at.y(), w->width() / 2 + 1, w->height() / 2 + 1);
        };
        for (QGroupBox *g : { p.form.datBox, p.form.imgBox, p.form.recBox, p.form.qcBox, p.form.lvBox, p.form.fvBox,
                 p.form.scrBox, p.form.autoBox }) {
            QVERIFY2(!g->isHidden(), qPrintable(g->objectName()));
            for (QWidget *c : g->findChildren<QWidget *>()) {
                // findChildren searches at all depths and may return inner parts, such as the line
                // edit of a spin box. Only the controls a user works are scrolled to.
                if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QComboBox *>(c)
                    && !qobject_cast<QSpinBox *>(c))
                    continue;
                scrollTo(c);
                QVERIFY2(
                    view->rect().contains(QRect(c->mapTo(view, QPoint()), c->size())), qPrintable(c->objectName()));
                QVERIFY2(onScreen(c), qPrintable(c->objectName()));
            }
        }

        // Closed again, the window takes the height it had, and nothing
        // scrolls.
        for (QToolButton *hide : { p.form.datH, p.form.recH, p.form.qcH, p.form.lvH, p.form.fvH, p.form.autoH })
            QTest::mouseClick(hide, Qt::LeftButton);
        // Opening and closing must cancel out exactly, or the window would change its size a
        // little with each use.
        QCOMPARE(p.form.minimumHeight(), roomyMinimum);
        QCOMPARE(p.form.size(), roomy);
        QTRY_VERIFY_WITH_TIMEOUT(!groups->verticalScrollBar()->isVisible(), 5000);

        // Open again, the controls and OK take the click where the user
        // sees them.
        openAll();
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(p.form.frameGeometry()), qPrintable(frameText()), 5000);
        const auto click = [&](QWidget *w) {
            // The click goes to the window at a point, and Qt finds the widget under it. Clicking
            // the widget directly would reach it even when it is scrolled away or covered.
            QTest::mouseClick(p.form.windowHandle(), Qt::LeftButton, {}, w->mapTo(&p.form, w->rect().center()));
        };
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { p.form.advChk, p.form.whiteChk }) {
            scrollTo(b);
            click(b);
            QVERIFY2(b->isChecked(), qPrintable(b->objectName()));
        }
        click(p.form.okBtn);
        QCOMPARE(p.form.result(), int(QDialog::Accepted));
        QVERIFY(p.form.preference() & PREF_BG_WHITE);
        QVERIFY(p.form.preference() & PREF_ADVANCE_FIELD);
    }

    void okNeedsPositiveMinutes()
    {
        PreferenceForm fresh;
        QVERIFY(!fresh.okBtn->isEnabled());
        Prefs p;
        p.form.timeoutBox->setFocus();
        // Delete removes the selected digits and leaves an empty box, which has to keep OK
        // disabled just as 0 does.
        p.form.timeoutBox->selectAll();
        QTest::keyClick(p.form.timeoutBox, Qt::Key_Delete);
        QVERIFY(!p.form.okBtn->isEnabled());
        QTest::keyClick(p.form.timeoutBox, Qt::Key_0);
        QVERIFY(!p.form.okBtn->isEnabled());
        p.form.timeoutBox->selectAll();
        QTest::keyClicks(p.form.timeoutBox, QStringLiteral("25"));
        QVERIFY(p.form.okBtn->isEnabled());
        QTest::mouseClick(p.form.okBtn, Qt::LeftButton);
        QCOMPARE(p.form.timeOut(), 25);
        QCOMPARE(p.form.result(), int(QDialog::Accepted));
    }

    // Typing past the role's maximum shows the maximum and says so, rather
    // than keeping the digits typed so far as if they were the choice.
    void minutesPastTheMaximumShowTheMaximum()
    {
        Prefs p;
        p.form.setMaxTimeout(60);
        p.form.timeoutBox->selectAll();
        // The keys arrive one at a time: 1 and 12 are within 60, and the last 0 makes 120. The box
        // then shows 60, while the label names both numbers.
        QTest::keyClicks(p.form.timeoutBox, QStringLiteral("120"));
        QCOMPARE(p.form.timeoutBox->value(), 60);
        QVERIFY(!p.form.maxLbl->isHidden());
        QVERIFY(p.form.maxLbl->text().contains(QLatin1String("120")));
        QVERIFY(p.form.maxLbl->text().contains(QLatin1String("60")));
        QVERIFY(p.form.okBtn->isEnabled());
        p.form.timeoutBox->selectAll();
        QTest::keyClicks(p.form.timeoutBox, QStringLiteral("45"));
        QCOMPARE(p.form.timeoutBox->value(), 45);
        QVERIFY(p.form.maxLbl->isHidden());
    }

    void okDropsTheRecordValues()
    {
        Prefs p;
        QVERIFY(p.form.setEcPref(QStringLiteral("AdvanceField"), QStringLiteral("Yes"), 0));
        QVERIFY(p.form.setEcPref(QStringLiteral("AutoLogout"), QStringLiteral("7"), 0));
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 1);
        QCOMPARE(p.form.exec(), 1);
        QCOMPARE(p.form.getEcPref(QStringLiteral("AdvanceField")), QStringLiteral("No"));
        QCOMPARE(p.form.timeOut(), 10);
        // true asks for the record values to be laid over the user's own. Were the 7 still kept,
        // it would show up here instead of 10.
        p.form.updatePreference(true);
        QCOMPARE(p.form.timeOut(), 10);
    }

    void tabOrderFollowsTheGroups()
    {
        Prefs p;
        const QStringList order { "dashCk", "expandVstCk", "pageCk", "advChk", "taskCk", "warnCk", "scrollCk",
            "autoCrfChk", "crfChk", "splitHchk", "splitHRchk", "splitVchk", "splitVBchk", "stickyChk" };
        QStringList chain;
        // nextInFocusChain goes round in a ring through the widgets of the window, so names not in
        // the list are skipped and the relative order of the listed ones is compared. The walk
        // starts at dashCk, which is therefore the first name found.
        for (QWidget *w = p.form.dashCk; chain.size() < order.size(); w = w->nextInFocusChain())
            if (order.contains(w->objectName()))
                chain << w->objectName();
        QCOMPARE(chain, order);
    }
};
OST_TEST(PreferenceDialogTest)

#include "tst_preferenceform.moc"
