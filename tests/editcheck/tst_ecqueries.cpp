#include "OstTest.h"

#include "EcLongResultRows.h"
#include "EcPageFixture.h"

using namespace ectest;

namespace {

QC_record *query(Record *r, int position, int problem, int status)
{
    QC_record *q = new QC_record(unsigned(position));
    q->setKeys(1001, 1, 3);
    q->problem = problem;
    q->status = status;
    q->usage = 1;
    q->type = 1;
    r->addQC(q);
    return q;
}

RSN_record *reason(Record *r, int position, int status)
{
    RSN_record *rsn = new RSN_record(unsigned(position));
    rsn->setKeys(1001, 1, 3);
    rsn->status = status;
    rsn->setText(QStringLiteral("why"));
    r->addRSN(rsn);
    return rsn;
}

struct Bench : PageBench
{
    Bench()
    {
        ec->setFieldWidget(widget(7), EC_ProcType(2));
        exec_data.callbuf = "t";
        page.shown.clear();
    }
};

} // namespace

// Queries of the current page: reading, adding, changing and deleting.
class EcQueryTest : public QObject
{
    Q_OBJECT
private slots:
    void readingQueries()
    {
        Bench b;
        query(b.record, 7, 1, 3);
        QC_record *pending = query(b.record, 7, 2, 0);
        QCOMPARE(b.ec->anyqc_handler(7, 2), 6);
        QCOMPARE(b.ec->anyqc_handler(7, 1), 3);
        QCOMPARE(b.ec->anyqc_handler(8, 0), 0);
        QCOMPARE(b.ec->qcinfo2_handler(1001, 3, 1, 7, 0), QByteArray("3|6"));
        QCOMPARE(b.ec->anyqc2_handler(7), QByteArray("3|6"));
        QCOMPARE(b.ec->qcinfo2_handler(1001, 3, 1, 7, 2), QByteArray("0000/0000000|0000/0000000"));
        QCOMPARE(b.ec->qcinfo2_handler(1001, 3, 1, 7, 8), QByteArray("0|0"));
        QCOMPARE(b.ec->qcinfo2_handler(1001, 3, 1, 7, 99), QByteArray(""));
        QVERIFY(b.ec->qcinfo_handler(1001, 3, 1, 7, 2).startsWith("0|"));
        pending->status = 7;
        QCOMPARE(b.ec->anyqc_handler(7, 2), 0);
        QCOMPARE(b.ec->qcinfo_handler(1001, 3, 1, 7, 2), QByteArray(""));
        // Missing-page queries sit on the patient id field.
        QCOMPARE(b.ec->anympqc_handler(1001, 3, 1), 0);
        query(b.record, 6, 23, 1);
        QCOMPARE(b.ec->anympqc_handler(1001, 3, 1), 1);
    }

    void longResultsKeepWholeCharacters_data() { longNoteRows(); }
    void longResultsKeepWholeCharacters()
    {
        QFETCH(QString, note);
        QFETCH(QByteArray, kept);
        Bench b;
        query(b.record, 7, 1, 3)->note = note;
        QCOMPARE(b.ec->qcinfo2_handler(1001, 3, 1, 7, 17), kept);
    }

    void addingAQuery()
    {
        Bench b;
        // With the user's own right: silently when direct, else the dialog.
        QCOMPARE(b.ec->addqc_handler(8, 1, "q", 1, 2, "n", 1, "vxaddqc"), 1);
        QCOMPARE(b.page.shown, (QStringList { "addQuery0:8,1,q,1,2,n,vxaddqc" }));
        b.page.shown.clear();
        b.page.accept = false;
        // Handed to the user: done, also when he cancels.
        QCOMPARE(b.ec->addqc_handler(9, 1, "q", 1, 2, "n", 0, "vxaddqc"), 1);
        QCOMPARE(b.page.shown, (QStringList { "addQueryDialog0:9,1,q,1,2,n,vxaddqc" }));
        b.page.accept = true;
        QCOMPARE(b.ec->addqc_handler(9, 1, "q", 1, 2, "n", 0, "vxaddqc"), 1);
        // One query per field unless the study allows more.
        b.page.shown.clear();
        QCOMPARE(b.ec->addqc_handler(8, 2, "q", 1, 2, "n", 1, "vxaddqc"), 0);
        b.study.study.multipleQC = true;
        QCOMPARE(b.ec->addqc_handler(8, 2, "q", 1, 2, "n", 1, "vxaddqc"), 1);
        QCOMPARE(b.ec->addqc_handler(8, 2, "q", 1, 2, "n", 1, "vxaddqc"), 0);
        // Missing-page codes on a record with a level, bad usage or refax: silently nothing.
        b.page.shown.clear();
        QCOMPARE(b.ec->addqc_handler(7, 22, "q", 1, 2, "n", 1, "vxaddqc"), 0);
        QCOMPARE(b.ec->addqc_handler(7, 1, "q", 3, 2, "n", 1, "vxaddqc"), 0);
        QCOMPARE(b.ec->addqc_handler(7, 1, "q", 1, 0, "n", 1, "vxaddqc"), 0);
        QVERIFY(b.page.shown.isEmpty());
        QCOMPARE(b.ec->addqc_handler(7, 50, "q", 1, 2, "n", 1, "vxaddqc"), 0);
        QCOMPARE(b.page.shown,
            (QStringList { "dialog113:Ostrella - vxerror: t:Invalid problem code '50' specified in edit check: t" }));
    }

    void editCheckRightsAddWithoutADialog()
    {
        Bench b;
        b.setRights("1,2,3,4", "7,8,9", "6");
        QCOMPARE(b.ec->addqc_handler(8, 1, "q", 1, 2, "n", 0, "vxaddqc"), 1);
        QCOMPARE(b.page.shown, (QStringList { "addQuery0:8,1,q,1,2,n,vxaddqc" }));
        b.setRights("1,2,3,4", "", "");
        QCOMPARE(b.ec->addqc_handler(9, 1, "q", 1, 2, "n", 0, "vxaddqc"), 0);
        // A queued page never asks.
        b.setRights("1,2,3,4", "1,2,3", "1");
        TrigData entry(1001, 3, 1, 1, 1, QString(), 0);
        b.page.trig = &entry;
        b.page.shown.clear();
        QCOMPARE(b.ec->addqc_handler(10, 1, "q", 1, 2, "n", 0, "vxaddqc"), 1);
        QCOMPARE(b.page.shown, (QStringList { "addQuery0:10,1,q,1,2,n,vxaddqc" }));
        b.page.trig = nullptr;
    }

    void changingAQuery()
    {
        Bench b;
        query(b.record, 7, 1, 1);
        const qcedit_data bad[] = { { 0, "9" }, { -1, nullptr } };
        QCOMPARE(b.ec->editqc_handler(7, bad, "vxeditqc"), 0);
        QCOMPARE(b.page.shown,
            (QStringList { "dialog113:Ostrella - vxerror: t:Invalid status code '9' specified in edit check: t" }));
        b.page.shown.clear();
        const qcedit_data badUse[] = { { 16, "text" }, { 21, "3" }, { -1, nullptr } };
        QCOMPARE(b.ec->editqc_handler(7, badUse, "vxeditqc"), 0);
        QCOMPARE(b.page.shown.size(), 1);
        b.page.shown.clear();
        const qcedit_data good[] = { { 16, "new" }, { 14, "1" }, { -1, nullptr } };
        QCOMPARE(b.ec->editqc_handler(7, good, "vxeditqc"), 1);
        QCOMPARE(b.page.shown, (QStringList { "modifyQuery0:7,16=new 14=1,vxeditqc,1" }));
        QVERIFY(b.at(7)->changing);
        // No query on the field: nothing.
        QCOMPARE(b.ec->editqc_handler(8, good, "vxeditqc"), 0);
    }

    void deletingAMissingPageQuery()
    {
        Bench b;
        query(b.record, 6, 23, 1);
        QCOMPARE(b.ec->delmpqc_handler(1001, 3, 1), 1);
        QCOMPARE(b.page.shown, (QStringList { "deleteQuery0:6,23,vxdelmapqc,1" }));
        b.setRights("1,2,3,4", "9", "");
        b.page.shown.clear();
        QCOMPARE(b.ec->delmpqc_handler(1001, 3, 1), 1);
        QCOMPARE(b.page.shown, (QStringList { "deleteQuery0:6,23,vxdelmapqc,0" }));
        // The user cancelling the dialog deletes nothing.
        b.setRights("1,2,3,4", "3", "");
        b.page.accept = false;
        QCOMPARE(b.ec->delmpqc_handler(1001, 3, 1), 0);
    }

    // With several queries on a field, a deletion takes the query of the
    // problem code the check names, not the field's first one.
    void deletingTheNamedQuery_data()
    {
        QTest::addColumn<QByteArray>("rights");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("asked");
        QTest::newRow("own right") << QByteArray("1,2,3,4") << false << "1";
        QTest::newRow("edit-check right") << QByteArray("9") << false << "0";
        QTest::newRow("trigger queue") << QByteArray("1,2,3,4") << true << "0";
    }
    void deletingTheNamedQuery()
    {
        QFETCH(QByteArray, rights);
        QFETCH(bool, queued);
        QFETCH(QString, asked);
        Bench b;
        b.study.study.multipleQC = true;
        b.setRights("1,2,3,4", rights.constData(), "");
        TrigData entry(1001, 3, 1, 1, 1, QString(), 0);
        if (queued)
            b.page.trig = &entry;
        query(b.record, 7, 1, 1);
        query(b.record, 7, 2, 1);
        const qcedit_data del[] = { { 0, "7" }, { 14, "2" }, { -1, nullptr } };
        QCOMPARE(b.ec->editqc_handler(7, del, "vxeditqc"), 1);
        // The patient id field: an ordinary query beside the missing-page one.
        query(b.record, 6, 1, 1);
        query(b.record, 6, 23, 1);
        QCOMPARE(b.ec->delmpqc_handler(1001, 3, 1), 1);
        QCOMPARE(b.page.shown,
            (QStringList { "deleteQuery0:7,2,vxeditqc," + asked, "deleteQuery0:6,23,vxdelmapqc," + asked }));
        b.page.trig = nullptr;
    }

    void viewOnlyPagesChangeNoQueries()
    {
        Bench b;
        b.page.work = 0;
        QCOMPARE(b.ec->addqc_handler(8, 1, "q", 1, 2, "n", 1, "vxaddqc"), 0);
        QVERIFY(b.page.shown.isEmpty());
    }
};
OST_TEST(EcQueryTest)

// Reasons of the current page.
class EcReasonTest : public QObject
{
    Q_OBJECT
private slots:
    void readingReasons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("any");
        QTest::addColumn<bool>("info");
        QTest::newRow("none status") << 0 << 3 << true;
        QTest::newRow("approved") << 1 << 1 << true;
        QTest::newRow("rejected") << 2 << 2 << true;
        QTest::newRow("pending") << 3 << 3 << true;
        QTest::newRow("pending delete") << 4 << 0 << false;
    }
    void readingReasons()
    {
        QFETCH(int, status);
        QFETCH(int, any);
        QFETCH(bool, info);
        Bench b;
        QCOMPARE(b.ec->anyreason_handler(1001, 3, 1, 7), 0);
        reason(b.record, 7, status);
        QCOMPARE(b.ec->anyreason_handler(1001, 3, 1, 7), any);
        const QByteArray line = b.ec->getreason_handler(1001, 3, 1, 7);
        QCOMPARE(!line.isEmpty(), info);
        if (info)
            QVERIFY2(line.contains("|254|1|3|1001|5|"), line.constData());
    }

    void addingAReason()
    {
        Bench b;
        // The user's own right: the dialog, filled with the text.
        QCOMPARE(b.ec->addreason_handler(11, "because", 0, ""), QByteArray("because"));
        QCOMPARE(b.page.shown, (QStringList { "reason0:11,because,1" }));
        // Cancelled: nothing recorded, the check sees the page's value again.
        b.page.shown.clear();
        b.page.hasReasonAnswer = true;
        QStringList parts = QString::fromUtf8(exec_data.data).split(QLatin1Char('|'));
        parts[11] = QStringLiteral("typed");
        const QByteArray text = parts.join(QLatin1Char('|')).toUtf8();
        std::free(exec_data.data);
        exec_data.data = ec_strdup(text.constData());
        b.at(11)->warning.clear();
        QCOMPARE(b.ec->addreason_handler(11, "", 0, ""), QByteArray(""));
        // The check's value was brought onto the page before the dialog.
        QCOMPARE(b.at(11)->value, QStringLiteral("typed"));
        QCOMPARE(b.at(11)->changedBy, QStringLiteral("t"));
        QCOMPARE(b.page.shown, (QStringList { "reason0:11,,1" }));
    }

    void editCheckRightRecordsAtOnce()
    {
        Bench b;
        b.setRights("1", "", "6");
        QCOMPARE(b.ec->addreason_handler(11, "because", 0, ""), QByteArray("because"));
        QCOMPARE(b.page.shown, (QStringList { "reason0:11,because,0" }));
        // Nothing to say and nothing asked: nothing recorded.
        b.page.shown.clear();
        QCOMPARE(b.ec->addreason_handler(11, "", 0, ""), QByteArray(""));
        QVERIFY(b.page.shown.isEmpty());
        // An automatic reason over an existing one needs the right to modify reasons.
        reason(b.record, 11, 3);
        QCOMPARE(b.ec->addreason_handler(11, "", 1, "t"), QByteArray(""));
        QVERIFY(b.page.shown.isEmpty());
        b.setRights("1,2,3,4", "", "2");
        QCOMPARE(b.ec->addreason_handler(11, "", 1, "t"), QByteArray("Set by edit check t"));
        QCOMPARE(b.page.shown, (QStringList { "reason0:11,Set by edit check t,0" }));
    }

    void automaticReasonSwitch()
    {
        Bench b;
        b.ec->autoreason_handler(0);
        QVERIFY(EDC::isAutoReasonOff());
        b.ec->autoreason_handler(2);
        QVERIFY(!EDC::isAutoReasonOff());
    }
};
OST_TEST(EcReasonTest)

#include "tst_ecqueries.moc"
