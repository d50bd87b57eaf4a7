/*
 * Runs rows of a rules string, a password, the expected answer and the expected message through
 * PasswdRules, then checks how a rules string is loaded and written back. Qt Test calls messages()
 * once per row of messages_data(), and a new PasswdRules is built from the row's rules. An empty
 * rules string leaves the built-in defaults in force.
 */
#include "OstTest.h"

#include "login/PasswdRules.h"

// The client's check of a new password against the server's rules.
class PasswdRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // The rule messages end in a newline because several can be joined into one text; the two
        // invalid-character messages have none and stand alone.
        const QString number = QStringLiteral("Must contain number and letter\n");
        QTest::newRow("defaults: seven letters and a digit") << QString() << "abcdefg1" << true << QString();
        QTest::newRow("defaults: letters only") << QString() << "abcdefgh" << false << number;
        QTest::newRow("defaults: too short")
            << QString() << "abc1" << false << QStringLiteral("Must contain at least 8 characters\n");
        // Three items are too few to load, so the defaults still apply in this row.
        QTest::newRow("defaults: digits only") << "8,1,90"
                                               << "12345678" << false << number;
        // A mark is enough beside the digits here, although the message speaks of a letter.
        QTest::newRow("defaults: digits and a mark") << QString() << "1234567!" << true << QString();
        QTest::newRow("space") << QString() << "abc def1" << false
                               << QStringLiteral("Invalid characters (space, & or = not allowed)");
        QTest::newRow("equals sign") << QString() << "abc=def1" << false
                                     << QStringLiteral("Invalid characters (space, & or = not allowed)");
        QTest::newRow("non-ASCII letter") << QString() << QStringLiteral("abc\u00e9def1") << false
                                          << QStringLiteral("Invalid character (only ASCII is allowed)");
        QTest::newRow("tab") << QString() << "abc\tdef1" << false
                             << QStringLiteral("Invalid character (only ASCII is allowed)");
        // The second item is a bit mask: 7 = 1 + 2 + 4 asks for digit and letter, for mixed case
        // and for a special character. The length message comes last.
        QTest::newRow("all rules, all fail in order") << "10,7,90,3,5,5,,"
                                                      << "abcdefgh" << false
                                                      << number
                + QStringLiteral("Must contain lower case and upper case letter\n"
                                 "Must contain a special character Eg.(!@#$)\n"
                                 "Must contain at least 10 characters\n");
        QTest::newRow("all rules met") << "10,7,90,3,5,5,,"
                                       << "abcDEF12#xy" << true << QString();
        // Mask 4 asks for a special character alone. The trailing comma supplies the empty seventh
        // item that load() needs.
        QTest::newRow("underscore is not special")
            << "4,4,0,0,0,0,"
            << "ab_c" << false << QStringLiteral("Must contain a special character Eg.(!@#$)\n");
        QTest::newRow("length only") << "6,0,0,0,0,0,"
                                     << "abcdef" << true << QString();
        // A length that is not a number sets no minimum, so a single character passes.
        QTest::newRow("length not a number") << "x,0,0,0,0,0,"
                                             << "a" << true << QString();
        QTest::newRow("bit 3 only: no character rules") << "1,8,0,0,0,0,"
                                                        << "aaaa" << true << QString();
    }

    void messages()
    {
        QFETCH(QString, rules);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        PasswdRules r(rules);
        // Starts non-empty so that an accepted password has to clear the message.
        QString got = QStringLiteral("stale");
        QCOMPARE(r.isAcceptable(password, got), accepted);
        QCOMPARE(got, message);
    }

    void loadAndGet()
    {
        PasswdRules r;
        // Mask 6 = 2 + 4 turns on mixed case and special character but leaves digit and letter
        // off.
        r.load(QStringLiteral("12,6,30,2,4,7,text"));
        QCOMPARE(r.minLength, 12u);
        QVERIFY(!r.needDigitAndLetter && r.needLowerAndUpper && r.needSpecial);
        QCOMPARE(r.reserved5, 7u);
        QCOMPARE(r.reservedText, QStringLiteral("text"));
        QVERIFY(!r.reservedFlag);
        // get() writes the flag as an eighth item, 0 when the loaded text had none.
        QCOMPARE(r.get(), QStringLiteral("12,6,30,2,4,7,text,0"));
        r.load(QStringLiteral("12,6,30,2,4,7,text,1"));
        QVERIFY(r.reservedFlag);
        // Fewer than seven items change nothing.
        r.load(QStringLiteral("3,0,0,0,0,0"));
        QCOMPARE(r.minLength, 12u);
        QCOMPARE(PasswdRules(r.get()).get(), r.get());
    }
};

OST_TEST(PasswdRulesTest)
#include "tst_passwdrules.moc"
