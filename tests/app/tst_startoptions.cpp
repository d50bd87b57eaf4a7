/*
 * Compares plain values, with no window opened, for the small functions around a program start.
 * Scanning is driven by a table; the restart and login-line tests feed the result of one function
 * into its counterpart, so that what one half writes is checked against what the other half reads.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "app/core/StartOptions.h"

// The command line of one start, the arguments of a restart, the translation
// files and the line a new login window reads.
class StartOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void scanning_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("passedOn");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("roam");
        QTest::addColumn<bool>("debug");
        QTest::newRow("none") << QStringList() << "Ostrella" << QStringList() << false << false << false;
        // Only the -start argument is taken out. The switches that set a flag stay in passedOn, as
        // does the plain word, in the order given.
        QTest::newRow("new window, web, debug, word")
            << QStringList { "-start=NewWindow", "-web", "-debug", "word" } << "NewWindow"
            << QStringList { "-web", "-debug", "word" } << true << false << true;
        // A switch is recognised by its beginning: -webfoo sets web and -debugging sets debug, yet
        // both are passed on with their full text.
        QTest::newRow("prefixes") << QStringList { "-webfoo", "-debugging", "-Web", "-roam" } << "Ostrella"
                                  << QStringList { "-webfoo", "-debugging", "-Web", "-roam" } << true << true << true;
        QTest::newRow("text after the first =")
            << QStringList { "-start=AutoLogout=1" } << "AutoLogout=1" << QStringList() << false << false << false;
        // Neither -start may stay in passedOn, or a restart, which appends its own, would carry
        // several.
        QTest::newRow("last start wins, none passed on")
            << QStringList { "-start=AutoLogout", "-style", "fusion", "-start=NoConnection" } << "NoConnection"
            << QStringList { "-style", "fusion" } << false << false << false;
    }
    void scanning()
    {
        QFETCH(QStringList, args);
        // The scan expects the program path first and drops it, which is why no row lists it under
        // passedOn.
        args.prepend(QStringLiteral("/opt/ostrella/bin/ostrella"));
        const StartOptions o = scanStartArguments(args, QStringLiteral("Ostrella"));
        QTEST(o.startMode, "mode");
        QTEST(o.passedOn, "passedOn");
        QTEST(o.web, "web");
        QTEST(o.roam, "roam");
        QTEST(o.debug, "debug");
    }

    void restartKeepsOrderAndAddsOneStart()
    {
        const StartOptions o = scanStartArguments(
            { "ostrella", "-start=NewWindow", "-web", "-debug", "word" }, QStringLiteral("Ostrella"));
        QCOMPARE(restartArguments(o.passedOn, QStringLiteral("-start=AutoLogout")),
            QStringList({ "-web", "-debug", "word", "-start=AutoLogout" }));
    }

    void translationFileNames()
    {
        QCOMPARE(translationLocale(QStringLiteral("zh_TW")), QStringLiteral("zh_CN"));
        QCOMPARE(translationLocale(QStringLiteral("de_CH")), QStringLiteral("de_CH"));
        QCOMPARE(translationFiles(QStringLiteral("/p"), translationLocale(QStringLiteral("zh_HK"))),
            QStringList(
                { "/p/edchelp_mac_zh_CN", "/p/router_mac_zh_CN", "/p/edc_mac_zh_CN", "/p/ostrella_mac_zh_CN" }));
    }

    void newWindowLineRoundTrip()
    {
        // Blanks are simplified; a password may hold "|" and non-ASCII text.
        const QByteArray line = newWindowLine(QStringLiteral("  anna  maria "), QStringLiteral(" p|ä ss|w "));
        QCOMPARE(line, QString::fromUtf8("anna maria|p|ä ss|w\n").toUtf8());
        QString login, password;
        // The split is at the first bar, so the login ends there and later bars stay in the
        // password.
        QVERIFY(splitNewWindowLine(line, &login, &password));
        QCOMPARE(login, QStringLiteral("anna maria"));
        QCOMPARE(password.simplified(), QString::fromUtf8("p|ä ss|w"));

        // Filled beforehand so that the check below proves a failed split empties its outputs.
        login = QStringLiteral("x");
        QVERIFY(!splitNewWindowLine("no bar here\n", &login, &password));
        QVERIFY(login.isEmpty() && password.isEmpty());
    }
};
OST_TEST(StartOptionsTest)

#include "tst_startoptions.moc"
