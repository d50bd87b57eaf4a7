// The List tab's writes of the QC report row it holds under the report
// page's own lock, the lock lost every way the session can lose it,
// crossed with what another session did to the report meanwhile: the
// row's save, and its key dialog's move of the row to another report
// number. Each reads the report anew before any write, leaves a change
// standing byte for byte and says who made it, and stores where nothing
// changed. Through the real main window against the stand-in server. The
// data import offers no report plate, so no import's Replace is crossed.

#include "../listsgui/KeyDialog.h"
#include "../listsgui/ValidateMode.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "LossRoads.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "ReportRow.h"
#include "TestSupport.h"

#include "dataview/DataForm.h"
#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/common/VXtableView.h"
#include "widgets/ModalSeam.h"

#include <QTest>
#include <QTextEdit>

using lossroads::Change;
using lossroads::Loss;

namespace {

// The final report with no queries, its report date (field 6) the field
// another session changes and raises its query on.
lossroads::Page reportPage()
{
    lossroads::Page page;
    page.patient = quint64(listtest::ReportA);
    page.visit = 1;
    page.plate = 501;
    page.field = 9;
    page.value = "261106";
    page.queryField = 6;
    page.queryName = "Report date";
    page.pageLock = true;
    return page;
}

bool takesTheChange(Loss, Change change)
{
    return change != Change::OwnImport;
}

} // namespace

class LostHoldListTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged_data() { lossroads::addRows(takesTheChange); }

    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        ListForm *list = reportrow::reportRowOpen(*w, server.port());
        QVERIFY(list);

        const lossroads::Page page = reportPage();
        lossroads::LossRoad road(server, *w, home.path(), page);
        QVERIFY(road.run(loss, change));
        // The user stays on the List view: showing it again would read the
        // row anew, as the server now holds it.
        QVERIFY(list->isVisible());

        // Save Incomplete at the list's level 3 of the final report.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        list->slotSaveIncomplete();
        const QString said = ModalSeam::lastText();
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (!road.changes())
            QVERIFY2(server.storedPage(page.keys()).startsWith("d|2|3|"), qPrintable(said));
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
    }
};

OST_TEST(LostHoldListTest)

// The key dialog of the row (Fix Keys) moving the report to a report number
// nobody uses: the key change writes the row's page, so it reads the report
// anew after the loss, and moves nothing where another session changed it.
class LostHoldListKeyDialogTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged_data() { lossroads::addRows(takesTheChange); }

    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        QVERIFY(reportrow::monitorWritesLevelZero(server));
        auto w = makeMainWindow();
        ListForm *list = reportrow::reportRowOpen(*w, server.port());
        QVERIFY(list);

        const lossroads::Page page = reportPage();
        lossroads::Page moved = page;
        moved.patient = page.patient + 1;
        QVERIFY(server.storedPage(moved.keys()).isEmpty());
        lossroads::LossRoad road(server, *w, home.path(), page);
        QVERIFY(road.run(loss, change));
        // The user stays on the List view: showing it again would read the
        // row anew, as the server now holds it.
        QVERIFY(list->isVisible());

        // Fix Keys to the new report number, saved Incomplete.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        listtest::answerKeyDialog(*list, [&moved](ListKeyForm *k) {
            k->newPid->setText(QString::number(moved.patient));
            k->rsnVal->setPlainText(QStringLiteral("wrong report number"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        });
        list->slotPageFixKey();
        const QString said = ModalSeam::lastText();
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QByteArray there = server.storedPage(moved.keys());
        if (road.changes())
            QVERIFY2(there.isEmpty(), there.constData());
        else
            QVERIFY2(there.startsWith("d|2|3|") && there.contains("|501|1|0000118790|"), there.constData());
        // The session holds each of the two keys' locks exactly where
        // another session is refused it.
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
        const QString newKeys = lossroads::LossRoad(server, *w, home.path(), moved).lockAfter();
        QVERIFY2(newKeys.isEmpty(), qPrintable(newKeys));
    }
};

OST_TEST(LostHoldListKeyDialogTest)

#include "tst_lostholdlist.moc"
