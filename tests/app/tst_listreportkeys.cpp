// The List tab's key dialog (Fix Keys) moving the demo's final QC report
// (control number 0000118789 of site 1 and report date 261105) as a user
// does: the site and report date the user leaves empty are the report's
// own, in the page the server then holds. Through the real main window
// against the stand-in server.

#include "../listsgui/KeyDialog.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "OstTest.h"
#include "ReportKeyRows.h"
#include "ReportRow.h"

#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "widgets/ModalSeam.h"

#include <QTest>

class ListReportKeysTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theSiteAndDateLeftEmptyAreTheReportsOwn_data() { reportkeys::addRows(); }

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
            reportkeys::typeRow(k, site, date, pageNumber);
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
