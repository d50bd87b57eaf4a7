// The runs that read their own pages while they run, each started while the
// Data page holds patient 1001 with its page open and the patient's lock
// lost every way the session can lose it, crossed with what another session
// (or the session's own data import, mode Replace) did to the page
// meanwhile: the List view's data import in mode Merge and in mode Replace,
// the CRF import onto the open page, Batch Validate of the open pages and of
// a task set, Batch Sign of the open pages, and the trigger queue of the
// page's exit check. Unlike a window's save, the run reads the page itself
// after the change, so it stores: every write it sends follows a read of
// its page under a hold still current at the send, and the stored page
// holds the run's own change beside everything the change left.
//
// Rows: every writer crosses every loss with "record changed" and "nothing
// done"; the CRF import and Batch Validate of the open pages, which keep
// the page's values as they read them, cross every loss with every change.
// The data import's row is the page's values as the store holds them when
// the run starts (the user's file of it), its pain score changed. The trigger
// queue's page is the adverse events (1001/1/3) the exit check of the vital
// signs queues; Batch Sign's is the final vital signs of visit 3.
// Through the real main window against the stand-in server.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "LossRoads.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "RunSteps.h"
#include "SignedDemo.h"
#include "TestSupport.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Study.h"
#include "net/DB.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QTest>

using lossroads::Change;
using lossroads::Loss;

class LostHoldRunRows : public FreshStoreRoadTest
{
    Q_OBJECT

protected:
    enum Writer {
        DataImportMerge,
        DataImportReplace,
        CrfImport,
        ValidateOpenPages,
        ValidateTaskSet,
        SignOpenPages,
        TriggerQueue
    };

    // Every loss with the record changed and with nothing done; with every
    // change the writer's page takes, where `everyChange`.
    static void addRows(bool everyChange)
    {
        lossroads::addRows([everyChange](Loss, Change change) {
            return everyChange || change == Change::Record || change == Change::Nothing;
        });
    }

    // The stored page's record line as the import's file has it: its
    // values as the store holds them, the pain score changed (a field no
    // reason of the page explains).
    static QByteArray importRow(const QByteArray &stored)
    {
        lossroads::Page pain;
        pain.field = 11;
        pain.value = "36";
        return lossroads::importRow(stored, pain);
    }

    // The weight of the stored page in its field's format ("072.5"), as the
    // import writes it.
    static QByteArray formattedWeight(const QByteArray &stored)
    {
        const QByteArray weight = stored.left(stored.indexOf('\n')).split('|').value(9);
        return QByteArray::number(weight.toDouble(), 'f', 1).rightJustified(5, '0');
    }

    void theRunReadsAnewAndStores(Writer writer)
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(120, 10);
        if (writer == SignOpenPages) {
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        // The vital signs' exit check queues the adverse events of the
        // visit, incomplete at level 1.
        if (writer == TriggerQueue)
            QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), "x = vxtrigger(1001, 1, 3, 2, 1, \"\", 0);"));
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));

        // The page the run writes and another session changes.
        lossroads::Page page;
        if (writer == SignOpenPages) {
            page.visit = 3;
            QVERIFY(putVitals(w->study, vitals(1001, 3, 1, 1)));
        }
        if (writer == TriggerQueue) {
            page.plate = 3;
            page.field = 8;
            page.value = "Migraine";
            page.queryField = 5;
            page.queryName = "Adverse event";
        }
        if (writer == ValidateOpenPages || writer == ValidateTaskSet)
            attachsteps::chooseModeLevel(menu, EDC_WORK_EDIT, 1);
        if (writer == ValidateTaskSet) {
            const QString drf = home.filePath(QStringLiteral("task.drf"));
            QVERIFY(
                ost::writeFileBytes(drf, "#monitor 26/11/02|Batch\n#Id|Visit|Plate|Image|Optional Text\n1001|1|2||\n"));
            QVERIFY(attachsteps::chooseTaskFile(*w, form, drf));
        }
        QVERIFY(openFromTree(form, 1, 1001, int(page.visit), 2));

        lossroads::LossRoad road(server, *w, home.path(), page);
        QVERIFY(road.run(loss, change));
        QVERIFY(showView(*w, 2));
        ModalSeam::clear();

        QString said;
        lossroads::RunStores stores;
        switch (writer) {
        case DataImportMerge:
        case DataImportReplace:
            said = runsteps::importedLog(*w, home.path(), importRow(road.theirs),
                writer == DataImportMerge ? runsteps::ImportMode::Merge : runsteps::ImportMode::Replace);
            stores = { QStringLiteral("1 valid records\n         1 imported"),
                { { 9, formattedWeight(road.theirs) }, { 11, "36" } } };
            break;
        case CrfImport: {
            const QString pdf = home.filePath(QStringLiteral("scan.pdf"));
            QVERIFY(attachsteps::writePdf(pdf));
            QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf, &said), "the import did not offer the document");
            FileDialogSeam::clearAnswers();
            // A new primary image.
            stores = { QStringLiteral("       1  pages imported"), { { 3, QByteArray() } } };
            break;
        }
        case ValidateOpenPages:
            said = runsteps::validated(*w, 2);
            stores = { QStringLiteral("<b>2</b> records changed to level <b>2</b>"), { { 2, "2" } } };
            break;
        case ValidateTaskSet:
            said = runsteps::validated(*w, 2, true);
            stores = { QStringLiteral("<b>1</b> records changed to level <b>2</b>"), { { 2, "2" } } };
            break;
        case SignOpenPages:
            said = runsteps::signedReport(*w, 7);
            // Signed at level 7, its signature's name, date and time set.
            stores = { QStringLiteral("\n 1 records successfully signed.\n"),
                { { 2, "7" }, { 13, "Mona Monitor" }, { 14, QByteArray() }, { 15, QByteArray() } } };
            break;
        case TriggerQueue:
            // The weight typed and the vital signs saved: the exit check
            // queues the adverse events, which the queue reads and writes.
            QVERIFY(typeInto(form, QStringLiteral("Weight"), QStringLiteral("83")));
            QTest::keyClick(fieldOf(form, QStringLiteral("Weight"))->line_widget, Qt::Key_Tab);
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotSaveIncomplete();
            said = ModalSeam::lastText();
            QVERIFY2(server.storedPage("id=1001&visit=1&plate=2").contains("|083.0|"), qPrintable(said));
            // Incomplete, in its status and in the record's last field.
            stores = { QString(), { { 1, "2" }, { 14, "2" } } };
            break;
        }
        const QString why = road.checkRun(said, stores);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
    }
};

class LostHoldDataImportMergeTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(false); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(DataImportMerge); }
};
OST_TEST(LostHoldDataImportMergeTest)

class LostHoldDataImportReplaceTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(false); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(DataImportReplace); }
};
OST_TEST(LostHoldDataImportReplaceTest)

class LostHoldCrfImportTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(true); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(CrfImport); }
};
OST_TEST(LostHoldCrfImportTest)

class LostHoldBatchValidateOpenTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(true); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(ValidateOpenPages); }
};
OST_TEST(LostHoldBatchValidateOpenTest)

class LostHoldBatchValidateTaskTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(false); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(ValidateTaskSet); }
};
OST_TEST(LostHoldBatchValidateTaskTest)

class LostHoldBatchSignTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(false); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(SignOpenPages); }
};
OST_TEST(LostHoldBatchSignTest)

class LostHoldTriggerQueueTest : public LostHoldRunRows
{
    Q_OBJECT

private slots:
    void theRunReadsAnewAndStores_data() { addRows(false); }
    void theRunReadsAnewAndStores() { LostHoldRunRows::theRunReadsAnewAndStores(TriggerQueue); }
};
OST_TEST(LostHoldTriggerQueueTest)

#include "tst_lostholdruns.moc"
