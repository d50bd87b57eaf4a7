// The List tab's key dialog (Fix Keys) moving the demo's final QC report
// (control number 0000118789 of site 1 and report date 261105) as a user
// does: the site and report date the user leaves empty are the report's
// own, in the page the server then holds. Through the real main window
// against the stand-in server.

#include "../listsgui/KeyDialog.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "OstTest.h"
#include "ReportRow.h"

#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "widgets/ModalSeam.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

class ListReportKeysTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theSiteAndDateLeftEmptyAreTheReportsOwn_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("pageNumber");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("page number only")
            << QString() << QString() << QStringLiteral("2") << QByteArray("id=118789&visit=2&plate=501")
            << QByteArray("|501|2|0000118789|1|261105|");
        QTest::newRow("site only") << QStringLiteral("2") << QString() << QString()
                                   << QByteArray("id=218789&visit=1&plate=501")
                                   << QByteArray("|501|1|0000218789|2|261105|");
        QTest::newRow("report date only")
            << QString() << QStringLiteral("261106") << QString() << QByteArray("id=118790&visit=1&plate=501")
            << QByteArray("|501|1|0000118790|1|261106|");
    }

    void theSiteAndDateLeftEmptyAreTheReportsOwn()
    {
        QFETCH(QString, site);
        QFETCH(QString, date);
        QFETCH(QString, pageNumber);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, line);
        const ost::HangGuard guard(120, 10);
        QVERIFY(reportrow::monitorWritesLevelZero(server));
        auto w = makeMainWindow();
        ListForm *list = reportrow::reportRowOpen(*w, server.port());
        QVERIFY(list);
        QVERIFY(server.storedPage(keys).isEmpty());

        // Fix Keys, only the row's values given typed, saved Incomplete.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        listtest::answerKeyDialog(*list, [&](ListKeyForm *k) {
            if (!site.isEmpty())
                QTest::keyClicks(k->newQcSid, site);
            if (!date.isEmpty())
                QTest::keyClicks(k->newQcRpt, date);
            if (!pageNumber.isEmpty())
                QTest::keyClicks(k->newVnum, pageNumber);
            k->rsnVal->setPlainText(QStringLiteral("report filed under the wrong keys"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        });
        list->slotPageFixKey();
        const QByteArray there = server.storedPage(keys);
        QVERIFY2(there.startsWith("d|2|3|") && there.contains(line),
            qPrintable(QString::fromUtf8(there) + ModalSeam::lastText()));
        QVERIFY(server.storedPage("id=118789&visit=1&plate=501").isEmpty());
    }
};

OST_TEST(ListReportKeysTest)

#include "tst_listreportkeys.moc"
