// Each window that writes a page it read under the patient's lock, the
// lock lost every way the session can lose it, crossed with what another
// session (or the session's own data import) did to the page meanwhile.
// The save reads the page anew before any write, leaves a change standing
// byte for byte and says who made it, and stores where nothing changed.
// Through the real main window against the stand-in server.

#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "LossRoads.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"

#include "dataview/DataForm.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Study.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QTest>

using lossroads::Change;
using lossroads::Loss;

class LostHoldDataPageTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged_data() { lossroads::addRows(); }

    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        lossroads::LostPage v;
        QVERIFY(v.lose(server, home.path(), lossroads::Page {}, loss, change));
        lossroads::LossRoad &road = *v.road;
        DataForm *form = v.form;

        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("83")));
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        const QString said = ModalSeam::lastText();
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (!road.changes())
            QVERIFY2(server.storedPage("id=1001&visit=1&plate=2").contains("|083.0|"), qPrintable(said));
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
    }
};

OST_TEST(LostHoldDataPageTest)

#include "tst_lostholdwriters.moc"
