/*
 * Exercises the task record and its list directly, without server or dialog. A stored line is
 * split into a fixed number of fields, and everything else reads those fields: the writer joins
 * them again, the list keys tasks by the first one, the rights checks read the login and role
 * lists, and the settings string is built from the later ones. Most tests are tables of input and
 * expected result, so a new case is usually one more row.
 */
#include "OstTest.h"

#include "fax/core/FaxTaskList.h"

#include <QTextStream>

// Fax task lines: their 17 fields, the list's reading of a stored list,
// the rights of owners and users, and the automatic selection a task makes.
class FaxTaskListTest : public QObject
{
    Q_OBJECT

private slots:
    void linesKeepSeventeenFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("written");
        QString twenty;
        for (int i = 0; i < 20; ++i)
            twenty += (i ? QStringLiteral("|f") : QStringLiteral("f")) + QString::number(i);
        QString first17 = QStringLiteral("f0");
        for (int i = 1; i < 17; ++i)
            first17 += QStringLiteral("|f") + QString::number(i);
        // The fields run from f0 to f19; f17, f18 and f19 are dropped and 17 are written back.
        QTest::newRow("20 parts") << twenty << first17;
        // Three parts already hold two bars, and 14 more make the 16 that separate 17 fields. Two
        // parts hold one bar and need 15.
        QTest::newRow("3 parts") << QStringLiteral("a|b|c") << QStringLiteral("a|b|c") + QString(14, QLatin1Char('|'));
        QTest::newRow("2 parts") << QStringLiteral("a|b") << QStringLiteral("a|b") + QString(15, QLatin1Char('|'));
    }
    void linesKeepSeventeenFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, written);
        const FaxTaskData task(line);
        QCOMPARE(task.fields.size(), 17);
        QCOMPARE(task.getRecordString(), written);
        // A task made from nothing has its 17 fields too, all empty, so it writes 16 bars.
        QCOMPARE(FaxTaskData().getRecordString(), QString(16, QLatin1Char('|')));
    }

    // A "|" or line break that reaches a field never splits the line.
    void writerKeepsOneLine()
    {
        FaxTaskData task;
        task.fields[0] = QStringLiteral("A|B");
        task.fields[2] = QStringLiteral("one\ntwo");
        const QString line = task.getRecordString();
        // Exactly the separators: the bar put into field 0 must not add one, or each later field
        // would move by a place when read back.
        QCOMPARE(line.count(QLatin1Char('|')), 16);
        // The bar is replaced by "?" and so is lost for good, while the line break becomes a
        // backslash and an n, which the dialog can turn back into a break.
        QVERIFY(line.startsWith(QStringLiteral("A?B||one\\ntwo|")));
    }

    void loadSkipsWhatIsNoTask()
    {
        // Only two of these lines become tasks. Comments count as such even when indented, a line
        // without a name is dropped, blanks around a name are trimmed, and the second First is
        // ignored, so the earlier one keeps "one".
        QString text = QStringLiteral("# header\n"
                                      "\n"
                                      "   # indented comment|x\n"
                                      "|nameless|x\n"
                                      "  First|one|\n"
                                      "Second|two\n"
                                      "First|again\n");
        QTextStream in(&text);
        FaxTaskList list;
        // Skipped lines are no error: the load still reports success.
        QVERIFY(list.load(in));
        QCOMPARE(list.names(), (QStringList { QStringLiteral("First"), QStringLiteral("Second") }));
        QCOMPARE(list.getTaskData(QStringLiteral("First"))->field(1), QStringLiteral("one"));
        QVERIFY(!list.getTaskData(QStringLiteral("Third")));
    }

    void addAndDelete()
    {
        FaxTaskList list;
        auto *first = new FaxTaskData(QStringLiteral("T|first"));
        QVERIFY(list.addTaskData(first));
        // On the stack on purpose: a refused task stays with the caller, so the list must neither
        // keep nor delete it.
        FaxTaskData second(QStringLiteral("T|second"));
        QVERIFY(!list.addTaskData(&second));
        QVERIFY(!list.addTaskData(nullptr));
        QCOMPARE(list.getTaskData(QStringLiteral("T"))->field(1), QStringLiteral("first"));
        // Deleting an unknown name reports false and leaves the list as it was.
        QVERIFY(!list.deleteTaskData(QStringLiteral("U")));
        QVERIFY(list.deleteTaskData(QStringLiteral("T")));
        QCOMPARE(list.count(), 0);
    }

    void rights_data()
    {
        QTest::addColumn<QString>("logins");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("userRoles");
        QTest::addColumn<bool>("allowed");
        // A user without any role, for the rows where the login or a wildcard has to decide.
        const QStringList none;
        QTest::newRow("listed with blanks") << " ann , bob "
                                            << ""
                                            << "bob" << none << true;
        // Logins are compared with their case, and so are roles further down.
        QTest::newRow("other case") << "ann,bob"
                                    << ""
                                    << "Bob" << none << false;
        QTest::newRow("all in lower case") << "all"
                                           << ""
                                           << "zed" << none << true;
        QTest::newRow("star") << "*"
                              << ""
                              << "zed" << none << true;
        // The star counts only as a whole entry; "a*" is no pattern, and the login zed gets
        // nothing from it.
        QTest::newRow("star inside a word") << "a*"
                                            << ""
                                            << "zed" << none << false;
        QTest::newRow("role same case") << ""
                                        << "Monitor, Site"
                                        << "zed" << QStringList { "Site" } << true;
        QTest::newRow("role other case") << ""
                                         << "Monitor"
                                         << "zed" << QStringList { "monitor" } << false;
        // The wildcard lets in a user who has no role at all.
        QTest::newRow("role ALL") << ""
                                  << "ALL"
                                  << "zed" << none << true;
        // Empty lists let nobody in; they don't mean that everyone may.
        QTest::newRow("empty") << ""
                               << ""
                               << "zed" << QStringList { "Monitor" } << false;
    }
    void rights()
    {
        QFETCH(QString, logins);
        QFETCH(QString, roles);
        QFETCH(QString, login);
        QFETCH(QStringList, userRoles);
        QFETCH(bool, allowed);
        FaxTaskData owned;
        owned.fields[FaxTaskData::OwnerLogins] = logins;
        owned.fields[FaxTaskData::OwnerRoles] = roles;
        QCOMPARE(owned.ownTask(login, userRoles), allowed);
        // The two rights are separate: being listed as an owner gives no right to use, and the
        // task below checks the reverse.
        QVERIFY(!owned.useTask(login, userRoles));
        FaxTaskData used;
        used.fields[FaxTaskData::UserLogins] = logins;
        used.fields[FaxTaskData::UserRoles] = roles;
        QCOMPARE(used.useTask(login, userRoles), allowed);
        QVERIFY(!used.ownTask(login, userRoles));
    }

    void settings_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("settings");
        // Missing numbers are written as 0, and the plate list stays empty.
        QTest::newRow("empty") << QString() << "a|0|0|0|0|";
        // Fields 12 to 15 give the last four parts: quantity 25, then 1, 2 and the plates 10. The
        // visits 1~3 in field 16 are not part of the string.
        QTest::newRow("plates") << "T|||||||||1|1|1|25|1|2|10|1~3"
                                << "a|1|25|1|2|10";
        // A quantity that is no number becomes 0 instead of failing.
        QTest::newRow("quantity abc") << "T|||||||||1|1|1|abc|0|1||"
                                      << "a|1|0|0|1|";
        // The 5 in field 13 is written as 1, so that part only says whether the value is above 0.
        // The quantity 3 passes unchanged.
        QTest::newRow("repeat above 0") << "T|||||||||1|1|7|3|5|0||"
                                        << "a|1|3|1|0|";
    }
    void settings()
    {
        QFETCH(QString, line);
        QFETCH(QString, settings);
        QCOMPARE(FaxTaskData(line).getSettings(), settings);
    }
};

OST_TEST(FaxTaskListTest)
#include "tst_faxtasklist.moc"
