// The Faxes page's writes of a page it holds, the page's lock lost every
// way the session can lose it, crossed with what another session (or the
// session's own data import) did to the page meanwhile. The page is one of
// raw data entry, whose keys are those of a stored page the user loads:
// pages taken from the new-page queue keep the session from being set up
// again, so only such a page can lose its lock to a resume. The save reads
// the page anew before any write, leaves a change standing byte for byte
// and says who made it, and stores where nothing changed. Through the real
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
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "fax/RawSelect.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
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

class LostHoldFaxesTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // The Faxes page with raw data entry of the patient's page asked for as
    // the user asks for it, the row opened and its first data field
    // clicked: the keys are checked, locked and read once, the question
    // whether to load the page stored at them asked once and answered Yes,
    // and the page held. Null, with the log saying why, where a step did
    // not come.
    FaxForm *rawEntryOfStoredPage(DEdid &w, const lossroads::Page &page)
    {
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
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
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

#include "tst_lostholdfax.moc"
