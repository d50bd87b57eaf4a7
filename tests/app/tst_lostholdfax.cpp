// The Faxes page's writes of a page it holds, the page's lock lost every
// way the session can lose it, crossed with what another session (or the
// session's own data import) did to the page meanwhile. The page is one of
// raw data entry, whose keys are those of a stored page the user loads:
// pages taken from the new-page queue keep the session from being set up
// again, so only such a page can lose its lock to a resume. The save and
// the key dialog's move of the page read it anew before any write, leave a
// change standing byte for byte and say who made it, and store where
// nothing changed. Through the real
// main window against the stand-in server.

#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "LossRoads.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "fax/RawSelect.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using lossroads::Change;
using lossroads::Loss;

namespace {

// Every dialog the save shows, answered through the seam or run for real:
// each password prompt is answered as the monitor answers it, any other
// dialog run for real is closed, and the texts of all are kept.
class SaveDialogs
{
public:
    SaveDialogs()
    {
        ModalSeam::setOnShown(
            [this](const QString &dialog) { seamed << dialog + QStringLiteral(": ") + ModalSeam::lastText(); });
    }
    ~SaveDialogs() { ModalSeam::setOnShown(nullptr); }

    QString text() const
    {
        return seamed.join(QLatin1Char('\n')) + (closed.none() ? QString() : QLatin1Char('\n') + closed.text());
    }

private:
    QStringList seamed;
    UnansweredDialogs closed { [](QDialog *d) {
        auto *prompt = qobject_cast<InputForm *>(d);
        if (!prompt)
            return false;
        if (prompt->nameVal->isVisible())
            prompt->nameVal->setText(QStringLiteral("monitor"));
        prompt->inputVal->setText(QStringLiteral("Monitor254!"));
        prompt->okBtn->click();
        return true;
    } };
};

} // namespace

// The Faxes page's raw data entry of a stored page, as the classes below
// open it.
class RawEntryRoadTest : public FreshStoreRoadTest
{
    Q_OBJECT

protected:
    // The monitor signed in, and the Faxes page with raw data entry of the
    // patient's page asked for as the user asks for it, the row opened and
    // its first data field clicked: the keys are checked, locked and read once, the question
    // whether to load the page stored at them asked once and answered Yes,
    // and the page held. Null, with the log saying why, where a step did
    // not come.
    FaxForm *rawEntryOfStoredPage(DEdid &w, const lossroads::Page &page)
    {
        if (!signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return nullptr;
        auto *faxes = w.tabForm ? static_cast<FaxForm *>(w.tabForm->widgetAt(6)) : nullptr;
        if (!faxes)
            return nullptr;
        // The selection of new pages the tab offers first is cancelled.
        ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 0);
        w.slotGotoEdcTab(6);
        if (!QTest::qWaitFor([&] { return faxes->isVisible(); }, OST_WAIT_MS))
            return nullptr;
        ModalSeam::clear();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QAction *raw = shownMenuAction(w, QStringLiteral("&Raw Data Entry..."));
        if (!raw) {
            qWarning("no Raw Data Entry in the menus");
            return nullptr;
        }
        whenModal<RawSelect>([page](RawSelect *d) {
            d->pidVal->setText(QString::number(page.patient));
            d->vstVal->setText(QString::number(page.visit));
            d->pltVal->setText(QString::number(page.plate));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d->okBtn->click();
        });
        raw->trigger();
        FaxTree *tree = faxes->faxTree;
        if (!QTest::qWaitFor([&] { return tree->faxCount() == 1 && tree->getWorkingItem(); }, OST_WAIT_MS))
            return nullptr;
        FieldWidget *date = fieldOf(faxes->faxView->getDataWidget(), QStringLiteral("VisitDate"));
        if (!date || !date->line_widget)
            return nullptr;
        server.clearLog();
        int asked = 0;
        ModalSeam::setOnShown([&asked](const QString &) {
            asked += ModalSeam::lastText().contains(QLatin1String("A record with these keys already exists"));
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QTest::mouseClick(date->line_widget, Qt::LeftButton);
        const bool held = QTest::qWaitFor(
            [&] { return tree->isLocked(qint64(page.patient), int(page.visit), int(page.plate)) && asked > 0; },
            OST_WAIT_MS);
        // A check of the keys still waiting must not be followed by another.
        QTest::qWait(200);
        ModalSeam::setOnShown(nullptr);
        const QByteArray log = server.requestLog();
        if (!held || asked != 1 || log.count(QByteArray("cmd=lock&" + page.keys())) != 1
            || log.count(QByteArray("cmd=getrecord&" + page.keys())) != 1) {
            qWarning("the page was not held, or its keys were locked, read or asked about more than once "
                     "(asked %d times):\n%s",
                asked, log.constData());
            return nullptr;
        }
        return faxes;
    }
};

class LostHoldFaxesTest : public RawEntryRoadTest
{
    Q_OBJECT

private slots:
    // The gate takes a lost lock again for the write of a page it covers:
    // the page's own lock covers no other page of the patient, so another
    // part's write of one never takes it again.
    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged_data()
    {
        lossroads::addRows([](Loss loss, Change) { return loss != Loss::GateTookItAgain; });
    }

    void theSaveReadsAnewAndStoresOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        lossroads::Page page;
        page.pageLock = true;
        FaxForm *faxes = rawEntryOfStoredPage(*w, page);
        QVERIFY(faxes);
        FieldWidget *weight = fieldOf(faxes->faxView->getDataWidget(), QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("072.5"));

        lossroads::LossRoad road(server, *w, home.path(), page);
        QVERIFY(road.run(loss, change));
        w->slotGotoEdcTab(6);
        QTRY_VERIFY(faxes->isVisible());

        QVERIFY(faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), QStringLiteral("083.0")));
        ModalSeam::clear();
        QString said;
        {
            const SaveDialogs dialogs;
            faxes->slotSaveIncomplete();
            said = dialogs.text();
        }
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (!road.changes())
            QVERIFY2(server.storedPage(page.keys()).contains("|083.0|"), qPrintable(said));
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
    }
};

OST_TEST(LostHoldFaxesTest)

// The Faxes page's key dialog (Page > Change Keys) moving the raw-entry
// page to patient 1005, whose page 1/2 nobody stored. Raw data entry shows
// a stored page it loaded as a page never saved, whose dialog only changes
// the keys it will be saved under; once saved it is reopened as the stored
// page under its own lock, and its key change moves the stored page. That
// change writes the page, so it reads it anew after the loss, and moves
// nothing where another session or another part changed it.
class LostHoldFaxKeysTest : public RawEntryRoadTest
{
    Q_OBJECT

private slots:
    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged_data() { lossroads::addRows(); }

    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        lossroads::Page target;
        target.patient = 1005;
        target.pageLock = true;
        QVERIFY(server.storedPage(target.keys()).isEmpty());
        auto w = makeMainWindow();
        lossroads::Page page;
        page.pageLock = true;
        FaxForm *faxes = rawEntryOfStoredPage(*w, page);
        QVERIFY(faxes);
        {
            const SaveDialogs dialogs;
            faxes->slotSaveIncomplete();
            QVERIFY2(shownMenuAction(*w, QStringLiteral("&Change Keys...")), qPrintable(dialogs.text()));
        }
        QVERIFY(faxes->faxTree->isLocked(qint64(page.patient), int(page.visit), int(page.plate)));
        // A store's stamp counts seconds: another session's store of the
        // page as it stands, made within the second of this save, would
        // leave it byte for byte as it was.
        if (change == Change::StampsOnly) {
            const qint64 saved = QDateTime::currentSecsSinceEpoch();
            QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > saved);
        }

        lossroads::LossRoad road(server, *w, home.path(), page);
        QVERIFY(road.run(loss, change));
        w->slotGotoEdcTab(6);
        QTRY_VERIFY(faxes->isVisible());

        // Change Keys to patient 1005, saved Incomplete.
        QAction *fixKeys = shownMenuAction(*w, QStringLiteral("&Change Keys..."));
        QVERIFY(fixKeys);
        ModalSeam::clear();
        bool shown = false;
        whenModal<FaxKeyForm>([&shown](FaxKeyForm *dialog) {
            shown = true;
            dialog->newPid->setText(QStringLiteral("1005"));
            dialog->rsnVal->setPlainText(QStringLiteral("wrong patient"));
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_INCOMPLETE));
            dialog->okBtn->click();
        });
        QString said;
        {
            const SaveDialogs dialogs;
            fixKeys->trigger();
            said = dialogs.text();
        }
        QVERIFY2(shown, "the Change Keys dialog did not come");
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The page is at its new keys only where it moved, with the values
        // it was found with.
        const QByteArray moved = server.storedPage(target.keys());
        if (road.changes()) {
            QVERIFY2(moved.isEmpty(), moved.constData());
        } else {
            QVERIFY2(moved.startsWith("d|2|") && moved.contains("|01005|05/11/2026|072.5|"), moved.constData());
            QVERIFY2(server.storedPage(page.keys()).isEmpty(), qPrintable(said));
        }
        // The session holds each of the two keys' locks exactly where
        // another session is refused it: the new keys' where the moved page
        // opened under it; where the page stayed, its unlock goes behind the
        // error shown.
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
        const lossroads::LossRoad atTarget(server, *w, home.path(), target);
        QString newLock;
        QTRY_VERIFY2_WITH_TIMEOUT((newLock = atTarget.lockAfter()).isEmpty(), qPrintable(newLock), OST_WAIT_MS);
    }
};

OST_TEST(LostHoldFaxKeysTest)

#include "tst_lostholdfax.moc"
