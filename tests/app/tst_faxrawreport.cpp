// The Faxes page's raw data entry of a stored page whose keys the user
// types: the check of the keys loads the page stored at them, and the next
// save stores it at those keys, with what was typed. A QC report has no
// patient id of its own: its keys are the control number made of the site
// and the report date typed, and its fields follow the control number, with
// no visit field before them; once saved, its key dialog moves it. Through
// the real main window against the stand-in server, its request log and the
// store read back.

#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "ReportKeyRows.h"
#include "WhenModal.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "widgets/ModalSeam.h"

#include <QTest>

#include <utility>

using Typed = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(Typed)

class FaxRawReportTest : public FreshStoreRoadTest
{
    Q_OBJECT

protected:
    // The monitor signed in, raw data entry of the keys asked for, the keys
    // typed, and the page's fields entered as the user goes through them:
    // the first (where a report's control number fills in), then the first
    // past the keys, which checks them. The page stored at them is offered
    // once and loaded under its lock, with the request log cleared before
    // the keys were typed. Null, with why, where a step did not come.
    FaxForm *storedPageLoaded(
        DEdid &w, const QString &id, const QString &visit, const QString &plate, const Typed &keys, QString &why)
    {
        if (!signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))) {
            why = QStringLiteral("the monitor did not sign in");
            return nullptr;
        }
        FaxForm *faxes = faxsteps::openRawEntry(w, id, visit, plate, why);
        if (!faxes)
            return nullptr;
        ModalSeam::clear();
        server.clearLog();
        for (const auto &[alias, text] : keys)
            if (!faxsteps::typeOnFax(faxes, alias, text)) {
                why = QStringLiteral("no field %1 to type in").arg(alias);
                return nullptr;
            }
        DataWidget *page = faxes->faxView->getDataWidget();
        FieldWidget *first = page->getFieldWidget(0);
        FieldWidget *pastKeys = nullptr;
        for (int i = 0; i < page->fieldCount() && !pastKeys; ++i)
            if (!page->getFieldWidget(i)->isKeyField())
                pastKeys = page->getFieldWidget(i);
        if (!first || !first->line_widget || !pastKeys || !pastKeys->line_widget) {
            why = QStringLiteral("the page has no field to enter past its keys");
            return nullptr;
        }
        int offered = 0;
        ModalSeam::setOnShown([&offered](const QString &) {
            offered += ModalSeam::lastText().contains(QLatin1String("A record with these keys already exists"));
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        {
            const UnansweredDialogs unanswered;
            if (faxsteps::clickIntoField(first)) {
                QTest::mouseClick(pastKeys->line_widget, Qt::LeftButton);
                (void)QTest::qWaitFor([&offered] { return offered > 0; }, OST_WAIT_MS);
            } else {
                why = QStringLiteral("the page's first field took no focus");
            }
            if (!unanswered.none())
                why = unanswered.text();
        }
        ModalSeam::setOnShown(nullptr);
        if (!why.isEmpty())
            return nullptr;
        if (offered != 1) {
            why = QStringLiteral("the page stored at the keys was offered %1 times").arg(offered);
            return nullptr;
        }
        if (!faxes->faxTree->isLocked(id.toLongLong(), visit.toInt(), plate.toInt())) {
            why = QStringLiteral("the page loaded is not held under its lock");
            return nullptr;
        }
        return faxes;
    }

private slots:
    void theSaveAfterTheStoredPageIsLoadedStoresItAtItsKeys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<Typed>("keys");
        QTest::addColumn<Typed>("change");
        QTest::addColumn<QByteArray>("line");
        // The demo's final report of site 1 of 5 November 2026: the save
        // stores it Incomplete.
        QTest::newRow("QC report") << QStringLiteral("118789") << QStringLiteral("1") << QStringLiteral("501")
                                   << Typed { { QStringLiteral("Site"), QStringLiteral("1") },
                                          { QStringLiteral("ReportDate"), QStringLiteral("261105") } }
                                   << Typed {} << QByteArray("|501|1|0000118789|1|261105|");
        QTest::newRow("patient page") << QStringLiteral("1001") << QStringLiteral("1") << QStringLiteral("2")
                                      << Typed {} << Typed { { QStringLiteral("Weight"), QStringLiteral("081.0") } }
                                      << QByteArray("|05/11/2026|081.0|128|");
    }

    void theSaveAfterTheStoredPageIsLoadedStoresItAtItsKeys()
    {
        QFETCH(QString, id);
        QFETCH(QString, visit);
        QFETCH(QString, plate);
        QFETCH(Typed, keys);
        QFETCH(Typed, change);
        QFETCH(QByteArray, line);
        const ost::HangGuard guard(120, 10);
        const QByteArray at = QStringLiteral("id=%1&visit=%2&plate=%3").arg(id, visit, plate).toUtf8();
        const QByteArray before = server.storedPage(at);
        QVERIFY2(before.startsWith("d|"), before.constData());
        auto w = makeMainWindow();
        QString why;
        FaxForm *faxes = storedPageLoaded(*w, id, visit, plate, keys, why);
        QVERIFY2(faxes, qPrintable(why));
        QCOMPARE(server.storedPage(at), before);
        // The list asks it before it leaves the page: the page loaded as
        // stored holds no change.
        QVERIFY(!faxes->faxView->isValueChanged());

        // What the user changes on the loaded page, saved Incomplete: the
        // store holds it at the page's keys, and no other keys were locked
        // or written.
        for (const auto &[alias, text] : std::as_const(change))
            QVERIFY2(faxsteps::typeOnFax(faxes, alias, text), qPrintable(alias));
        QCOMPARE(faxes->faxView->isValueChanged(), !change.isEmpty());
        {
            const faxsteps::MonitorPassword password;
            const UnansweredDialogs unanswered;
            faxes->slotSaveIncomplete();
            QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        }
        const QByteArray stored = server.storedPage(at);
        const QByteArray wire = server.requestLog();
        QVERIFY2(stored != before && stored.startsWith("d|2|") && stored.contains(line),
            qPrintable(QByteArray(stored + '\n' + wire)));
        QCOMPARE(wire.count("cmd=lock&"), wire.count(QByteArray("cmd=lock&" + at)));
        QCOMPARE(wire.count("cmd=putrecord&"), wire.count(QByteArray("cmd=putrecord&" + at)));
    }

    // Page > Change Keys of the demo's QC report, loaded and saved in raw
    // data entry, with only what a row gives typed in the dialog: a site or
    // report date left empty is the report's own, in the page the server
    // then holds at its new keys, and nothing stays at the old ones.
    void aReportsKeyChangeKeepsTheSiteAndDateLeftEmpty_data() { reportkeys::addRows(); }

    void aReportsKeyChangeKeepsTheSiteAndDateLeftEmpty()
    {
        QFETCH(QString, site);
        QFETCH(QString, date);
        QFETCH(QString, pageNumber);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, line);
        const ost::HangGuard guard(120, 10);
        const QByteArray from("id=118789&visit=1&plate=501");
        QVERIFY(server.storedPage(keys).isEmpty());
        auto w = makeMainWindow();
        QString why;
        FaxForm *faxes = storedPageLoaded(*w, QStringLiteral("118789"), QStringLiteral("1"), QStringLiteral("501"),
            Typed { { QStringLiteral("Site"), QStringLiteral("1") },
                { QStringLiteral("ReportDate"), QStringLiteral("261105") } },
            why);
        QVERIFY2(faxes, qPrintable(why));
        // Saved as it stands, the report is the stored page the key dialog
        // moves.
        {
            const faxsteps::MonitorPassword password;
            const UnansweredDialogs unanswered;
            faxes->slotSaveIncomplete();
            QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        }
        QAction *fixKeys = shownMenuAction(*w, QStringLiteral("&Change Keys..."));
        QVERIFY2(fixKeys, server.storedPage(from).constData());
        QVERIFY(server.clearLog());

        ModalSeam::clear();
        bool shown = false;
        whenModal<FaxKeyForm>([&](FaxKeyForm *k) {
            shown = true;
            reportkeys::typeRow(k, site, date, pageNumber);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_INCOMPLETE));
            k->okBtn->click();
        });
        {
            const faxsteps::MonitorPassword password;
            const UnansweredDialogs unanswered { [](QDialog *d) { return qobject_cast<FaxKeyForm *>(d) != nullptr; } };
            fixKeys->trigger();
            QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        }
        QVERIFY2(shown, "the Change Keys dialog did not come");
        const QByteArray there = server.storedPage(keys);
        const QByteArray wire = server.requestLog();
        QVERIFY2(there.startsWith("d|2|") && there.contains(line),
            qPrintable(QString::fromUtf8(there + '\n' + wire) + ModalSeam::lastText()));
        QVERIFY2(server.storedPage(from).isEmpty(), server.storedPage(from).constData());
        QCOMPARE(wire.count("cmd=changekeys&"), 1);
        QCOMPARE(wire.count(QByteArray("cmd=changekeys&" + from)), 1);
        QCOMPARE(wire.count("cmd=putrecord&"), 0);
    }
};

OST_TEST(FaxRawReportTest)

#include "tst_faxrawreport.moc"
