/*
 * Calls the batch handler's query and reason handlers directly, without running a compiled edit
 * check. A test builds its own Builtins fixture with the rights under test, puts saved queries on
 * the record where it needs them, calls a handler, and compares the answer with what the working
 * copy then holds. Where the run log matters, finish() comes last and its XML is searched for the
 * entry or the refusal. A refusal thus shows up to three ways: in the returned value, in an
 * untouched working copy and in the log text.
 */
#include "OstTest.h"

#include "../editcheck/EcLongResultRows.h"
#include "BatchQcFixture.h"

#include <QTest>

using namespace batchqc;

namespace {

// The handler gets a bare pointer with no length, so the -1 entry has to close the list. Call this
// once per list, as each call appends another closing entry; the pointer holds only while the
// vector lives and does not grow.
const qcedit_data *edits(std::vector<qcedit_data> &list)
{
    list.push_back({ -1, nullptr });
    return list.data();
}

} // namespace

// The batch handler's query and reason built-ins on the record being
// processed: what they change, what they refuse, and what the run log says.
class BatchQcBuiltinsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, also a failed one, so a clock set for one row does
    // not reach the next.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void addQc_data()
    {
        QTest::addColumn<QString>("qcRights");
        QTest::addColumn<int>("savedStatus"); // -1: no saved query of problem 1
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("logged"); // empty: nothing about it in the log

        const QString all = QStringLiteral("1,2,3,4,5");
        QTest::newRow("added") << all << -1 << 1 << 1 << "<Q fr=\"1\" pr=\"1\" u=\"1\" f=\"2\" st=\"1\" c=\"1\">";
        // An open query on the same problem blocks a second one silently, even with multipleQC on;
        // in the next row a saved query with status 7 does not.
        QTest::newRow("same problem open") << all << 1 << 1 << 0 << "";
        QTest::newRow("same problem deleted")
            << all << 7 << 1 << 1 << "<Q fr=\"1\" pr=\"1\" u=\"1\" f=\"2\" st=\"1\" c=\"1\">";
        QTest::newRow("undefined problem")
            << all << -1 << 77 << 0 << "Invalid problem code '77' specified in edit check: t()";
        // The record is at level 1: no missing-page query on it.
        QTest::newRow("missing page above level 0") << all << -1 << 23 << 0 << "";
        QTest::newRow("no rights") << "" << -1 << 1 << 0 << "No permission to add QC.";
    }

    void addQc()
    {
        QFETCH(QString, qcRights);
        QFETCH(int, savedStatus);
        QFETCH(int, problem);
        QFETCH(int, answer);
        QFETCH(QString, logged);
        Builtins b(qcRights);
        QVERIFY(b.h && b.age);
        b.rs.study.multipleQC = true;
        // Status 0 is a real status (queryStatus saves one), so only a negative number means that
        // nothing is saved.
        if (savedStatus >= 0)
            b.saved(1, savedStatus);
        // The bar separates fields in a data line, so the query text must not keep it: "Age |
        // please" is stored as "Age ? please".
        QCOMPARE(b.h->addqc_handler(7, problem, QStringLiteral("Age | please"), 1, 2, QString(), 0, "vxaddqc"), answer);
        // In the row with the problem already open, the saved query exists and this must still be
        // null: the lookup sees only what the call put on the working copy.
        QCOMPARE(b.working(problem) != nullptr, answer == 1);
        if (answer == 1)
            QCOMPARE(b.working(problem)->query, QStringLiteral("Age ? please"));
        const QByteArray xml = b.finish();
        // A silent refusal must leave neither spelling of the text nor either refusal message in
        // the log.
        if (logged.isEmpty())
            QVERIFY2(!xml.contains("Age ? please") && !xml.contains("Age | please") && !xml.contains("Invalid")
                    && !xml.contains("No permission"),
                xml);
        else
            QVERIFY2(xml.contains(logged.toUtf8()), xml);
    }

    void editQc_data()
    {
        QTest::addColumn<QString>("qcRights");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("workingStatus"); // -1: no working-copy query
        QTest::addColumn<QString>("logged");

        const QString all = QStringLiteral("1,2,3,4,5");
        QTest::newRow("delete") << all << "vxeditqc"
                                << "7" << 1 << 7 << "<EQ fr=\"1\" pr=\"1\" u=\"1\" f=\"2\" st=\"7\" c=\"1\">";
        // Same edit and same result as the row above; only the label differs, and it decides
        // whether the log gets an EQ or an MX element.
        QTest::newRow("missing-page delete") << all << "vxdelmapqc"
                                             << "7" << 1 << 7 << "<MX fr=\"1\" c=\"1\">";
        QTest::newRow("status 8") << all << "vxeditqc"
                                  << "8" << 0 << -1 << "Invalid status code '8' specified in edit check: t()";
        QTest::newRow("resolve") << all << "vxeditqc"
                                 << "5" << 1 << 5 << "<EQ fr=\"1\" pr=\"1\" u=\"1\" f=\"2\" st=\"5\" c=\"1\">";
        QTest::newRow("no modify right") << "1"
                                         << "vxeditqc"
                                         << "5" << 0 << -1 << "No permission to modify QC";
    }

    void editQc()
    {
        QFETCH(QString, qcRights);
        QFETCH(QString, label);
        QFETCH(QString, status);
        QFETCH(int, answer);
        QFETCH(int, workingStatus);
        QFETCH(QString, logged);
        Builtins b(qcRights);
        QVERIFY(b.h && b.age);
        b.saved(1, 1);
        // The list keeps a raw pointer into these bytes, so they need a named variable that
        // outlives the handler call.
        const QByteArray statusText = status.toUtf8();
        std::vector<qcedit_data> list { { 0, statusText.constData() }, { 14, "1" } };
        QCOMPARE(b.h->editqc_handler(7, edits(list), label.toUtf8().constData()), answer);
        QC_record *q = b.working(1);
        QCOMPARE(q ? q->status : -1, workingStatus);
        // The edit goes to the working copy alone; the saved query keeps status 1 even where the
        // edit is accepted.
        QCOMPARE(b.record.getQC2(7, 1)->status, 1);
        const QByteArray xml = b.finish();
        QVERIFY2(xml.contains(logged.toUtf8()), xml);
    }

    void queryStatus()
    {
        Builtins b;
        QVERIFY(b.h && b.age);
        // With no query the answer is 0, which is why a saved status of 0 has to read as something
        // else below.
        QCOMPARE(b.h->anyqc_handler(7, 0), 0);
        b.saved(1, 0);
        b.saved(2, 2);
        // Pending reads as 6; the statuses in the study's code order.
        QCOMPARE(b.h->anyqc_handler(7, 0), 6);
        QCOMPARE(b.h->anyqc_handler(7, 2), 2);
        QCOMPARE(b.h->anyqc2_handler(7), QByteArray("6|2"));
        QVERIFY(b.h->qcinfo_handler(1001, 1, 1, 7, 2).startsWith("2|"));
        QCOMPARE(b.h->anympqc_handler(1001, 1, 1), 0);
    }

    // The shared helper has to supply the note and kept columns fetched below. The result is
    // compared byte for byte, so a character cut in half at its end fails the row.
    void longResultsKeepWholeCharacters_data() { longNoteRows(); }
    void longResultsKeepWholeCharacters()
    {
        QFETCH(QString, note);
        QFETCH(QByteArray, kept);
        Builtins b;
        QVERIFY(b.h && b.age);
        b.saved(1, 1)->note = note;
        QCOMPARE(b.h->qcinfo2_handler(1001, 1, 1, 7, 17), kept);
    }

    void addReason()
    {
        Builtins b;
        QVERIFY(b.h && b.age);
        // Text of blanks alone counts as no reason when the call is not automatic: the answer is
        // empty and nothing is stored.
        QCOMPARE(b.h->addreason_handler(7, QStringLiteral("  "), 0, ""), QByteArray(""));
        QVERIFY(!b.copy.getRSN(7, true));
        // An automatic reason without a batch reason names the call.
        QCOMPARE(b.h->addreason_handler(7, QString(), 1, "t()"), QByteArray("Set by edit check t()"));
        QCOMPARE(b.h->anyreason_handler(1001, 1, 1, 7), 1);
        QVERIFY(b.h->getreason_handler(1001, 1, 1, 7).contains("Set by edit check t()"));
        // Set only now, since the fallback text above appears only while there is no batch reason;
        // from here the same call answers with the batch reason.
        b.edit->setBatchRsn(QStringLiteral("Batch clean-up"));
        QCOMPARE(b.h->addreason_handler(7, QString(), 1, "t()"), QByteArray("Batch clean-up"));
        const QByteArray xml = b.finish();
        QVERIFY2(xml.contains("Batch clean-up"), xml);
    }

    void reasonRights()
    {
        // Without the approve right a reason stays pending; without the
        // create right it is refused aloud.
        {
            Builtins b(QStringLiteral("1,2,3,4,5"), QStringLiteral("1,2,3"));
            QVERIFY(b.h && b.age);
            QCOMPARE(b.h->addreason_handler(7, QString(), 1, "t()"), QByteArray("Set by edit check t()"));
            // The same call under the default rights gives 1 in addReason; 3 is the pending
            // reason.
            QCOMPARE(b.h->anyreason_handler(1001, 1, 1, 7), 3);
        }
        Builtins b(QStringLiteral("1,2,3,4,5"), QString());
        QVERIFY(b.h && b.age);
        // The answer is as empty as for blank text, so the log has to name the missing right.
        QCOMPARE(b.h->addreason_handler(7, QStringLiteral("Checked"), 0, ""), QByteArray(""));
        QVERIFY(!b.copy.getRSN(7, true));
        const QByteArray xml = b.finish();
        QVERIFY2(xml.contains("No permission to create reason."), xml);
    }
};

OST_TEST(BatchQcBuiltinsTest)
#include "tst_batchqcbuiltins.moc"
