// Two clients of one user on one machine share the preference file: what
// each changes is kept, whichever saves last.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "model/Study.h"
#include "net/DB.h"
#include "prefs/Preferences.h"
#include "prefs/gui/PreferenceForm.h"
#include "util/PreferenceDb.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"

#include <QTemporaryDir>

#include <memory>

class TwoClientsSettingsTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The row of the file as a client starting now reads it.
    static std::unique_ptr<StudySetting> onFile(const StudySetting &like, VXsqlite *db)
    {
        auto s = std::make_unique<StudySetting>(like.server, like.login, like.studyName, like.study);
        s->setSqlDB(db);
        s->read();
        return s;
    }

private slots:
    // Client A is the real main window; client B, the user's second client
    // of the same study on this machine, read the row when its study opened
    // too. A ticks "expand all assessments" in Preferences, B ticks "retain
    // scroll position" and saves; A then exits, writing its settings again.
    void eachClientKeepsWhatItChanged()
    {
        std::unique_ptr<DEdid> a = makeMainWindow();
        QVERIFY(signInMainWindow(*a, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const StudySetting &mine = a->studySetting;
        QCOMPARE(mine.study, 254);

        std::unique_ptr<VXsqlite> otherFile(PreferenceDb::open());
        QVERIFY(otherFile);
        std::unique_ptr<StudySetting> b = onFile(mine, otherFile.get());
        QVERIFY(!(unsigned(b->preference) & PREF_RETAIN_POSITION));

        whenModal<PreferenceForm>([](PreferenceForm *form) {
            form->expandVstCk->setChecked(!form->expandVstCk->isChecked());
            form->okBtn->click();
        });
        const bool expandedBefore = unsigned(mine.preference) & PREF_EXPAND_VISITS;
        a->slotOpenPreference();
        const bool expanded = unsigned(a->preferenceForm->preference()) & PREF_EXPAND_VISITS;
        QCOMPARE(expanded, !expandedBefore);

        b->preference = int(unsigned(b->preference) | PREF_RETAIN_POSITION);
        QVERIFY(b->save());

        QVERIFY(a->close());
        a.reset();

        std::unique_ptr<StudySetting> now = onFile(*b, otherFile.get());
        QVERIFY2(unsigned(now->preference) & PREF_RETAIN_POSITION, "the other client's change was written over");
        QCOMPARE(bool(unsigned(now->preference) & PREF_EXPAND_VISITS), expanded);
    }
};
OST_TEST(TwoClientsSettingsTest)

#include "tst_twoclients.moc"
