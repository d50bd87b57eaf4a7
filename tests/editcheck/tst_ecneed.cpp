#include "OstTest.h"

#include "editcheck/EcNeed.h"

// One declaration step of a table row: a typed or plain declaration.
struct Decl
{
    int type; // VXNEED_PLAIN for a plain one
    QString visits;
    QString plates;
    bool atExit = false;
    bool pending = false;
};
Q_DECLARE_METATYPE(QList<Decl>)

namespace {
bool declare(EcNeed &n, const Decl &d)
{
    if (d.type == VXNEED_PLAIN)
        return n.addNeedData(d.visits, d.plates, d.atExit, d.pending);
    return n.addNeedData(VXNeed_Type(d.type), d.visits, d.plates, d.atExit);
}

// The type in force, -1 when nothing is.
int typeAt(const EcNeed &n, int visit, int plate, bool withExit)
{
    const NeedData *d = n.getNeedData(visit, plate, withExit);
    return d ? d->type : -1;
}
} // namespace

// The need list: which declaration is in force for a visit and plate.
class EcNeedTest : public QObject
{
    Q_OBJECT
private slots:
    void lookups_data()
    {
        QTest::addColumn<QList<Decl>>("decls");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("withExit");
        QTest::addColumn<int>("without");
        const int H = VXNEED_HIDE, R = VXNEED_REQUIRED, O = VXNEED_OPTIONAL;
        QTest::newRow("ALL in any case") << QList<Decl> { { R, "all", "All" } } << 65535 << 9 << R << R;
        QTest::newRow("whole visit, visit asked") << QList<Decl> { { O, "1-3", "" } } << 2 << -1 << O << O;
        QTest::newRow("whole visit, plate 0") << QList<Decl> { { O, "1-3", "" } } << 2 << 0 << O << O;
        QTest::newRow("whole visit, plate asked") << QList<Decl> { { O, "1-3", "" } } << 2 << 5 << -1 << -1;
        QTest::newRow("plate entry, visit asked") << QList<Decl> { { O, "2", "5" } } << 2 << -1 << -1 << -1;
        QTest::newRow("newest wins: required") << QList<Decl> { { H, "2", "5" }, { R, "2", "5" } } << 2 << 5 << R << R;
        QTest::newRow("newest wins: hide") << QList<Decl> { { R, "2", "5" }, { H, "2", "5" } } << 2 << 5 << H << H;
        QTest::newRow("exit-time list first")
            << QList<Decl> { { H, "2", "5", true }, { R, "2", "5" } } << 2 << 5 << H << R;
        QTest::newRow("plain shadows older")
            << QList<Decl> { { H, "1-9", "*" }, { VXNEED_PLAIN, "2", "5" } } << 2 << 5 << VXNEED_PLAIN << VXNEED_PLAIN;
        QTest::newRow("pending passed over")
            << QList<Decl> { { H, "2", "5" }, { VXNEED_PLAIN, "2", "5", false, true } } << 2 << 5 << H << H;
        QTest::newRow("wide range") << QList<Decl> { { R, "0-4294967295", "3" } } << 123456789 << 3 << R << R;
    }
    void lookups()
    {
        QFETCH(QList<Decl>, decls);
        QFETCH(int, visit);
        QFETCH(int, plate);
        EcNeed n;
        for (const Decl &d : decls)
            QVERIFY(declare(n, d));
        QTEST(typeAt(n, visit, plate, true), "withExit");
        QTEST(typeAt(n, visit, plate, false), "without");
    }

    void refusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("plates");
        QTest::addColumn<QString>("error");
        QTest::newRow("type before visits") << 7 << ""
                                            << "1"
                                            << "Invalid action specified: 7";
        QTest::newRow("no visits") << 1 << ""
                                   << "x"
                                   << "No visits specified.";
        QTest::newRow("bad visits") << 1 << "3-1"
                                    << "x"
                                    << "Invalid visits specified: '3-1'.";
        QTest::newRow("bad plates") << 1 << "1"
                                    << "2,"
                                    << "Invalid plates specified: '2,'.";
        QTest::newRow("plain: no type check") << int(VXNEED_PLAIN) << "a"
                                              << ""
                                              << "Invalid visits specified: 'a'.";
    }
    void refusals()
    {
        QFETCH(int, type);
        QFETCH(QString, visits);
        QFETCH(QString, plates);
        EcNeed n;
        QVERIFY(declare(n, { 2, "1", "1" }));
        QVERIFY(!declare(n, { type, visits, plates }));
        QTEST(n.lastError, "error");
        QCOMPARE(n.count(), 1);
        QVERIFY(n.exitList.isEmpty());
        // A later success keeps the text.
        QVERIFY(declare(n, { 2, "1", "2" }));
        QTEST(n.lastError, "error");
    }

    void exitTimeListAndTriggers()
    {
        EcNeed n;
        QVERIFY(!n.isUpdated());
        n.setUpdated(true);
        QVERIFY(!n.isUpdated()); // nothing committed
        n.setUpdated(false);
        QVERIFY(n.addNeedData(VXNEED_REQUIRED, "2", "5", false));
        QVERIFY(n.isUpdated());
        n.setUpdated(false);
        QVERIFY(n.addNeedData(VXNEED_HIDE, "2", "5", true));
        QVERIFY(!n.isUpdated());
        QCOMPARE(n.count(), 1); // the exit-time list does not count
        QCOMPARE(n.exitList.first()->visitText, QStringLiteral("2"));

        // Dropped with the page, then committed with the page.
        n.clearExitNeedData();
        QCOMPARE(typeAt(n, 2, 5, true), int(VXNEED_REQUIRED));
        QVERIFY(n.addNeedData(VXNEED_HIDE, "2", "5", true));
        n.applyExitNeedData();
        QVERIFY(n.exitList.isEmpty());
        QCOMPARE(n.count(), 2);
        QVERIFY(n.isUpdated());
        QCOMPARE(typeAt(n, 2, 5, false), int(VXNEED_HIDE));

        // A pending trigger declaration counts once its trigger was carried out.
        QVERIFY(n.addNeedData("3", "7", false, true));
        QCOMPARE(typeAt(n, 3, 7, true), -1);
        n.commitTrigAction(3, 7);
        QCOMPARE(typeAt(n, 3, 7, true), int(VXNEED_PLAIN));
        // Behind a newer matching entry a pending one stays pending.
        QVERIFY(n.addNeedData("4", "1", false, true));
        QVERIFY(n.addNeedData(VXNEED_OPTIONAL, "4", "1-2", false));
        n.commitTrigAction(4, 1);
        QVERIFY(n.needList.at(n.count() - 2)->pending);
        // The texts as stored, pending or not.
        QCOMPARE(n.getNeedData(QStringLiteral("4"), QStringLiteral("1")), n.needList.at(n.count() - 2));
        QVERIFY(!n.getNeedData(QStringLiteral("4"), QStringLiteral("1 ")));

        n.clear();
        QCOMPARE(n.count(), 0);
        QVERIFY(!n.updated);
    }
};
OST_TEST(EcNeedTest)

#include "tst_ecneed.moc"
