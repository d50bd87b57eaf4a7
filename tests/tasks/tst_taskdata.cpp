/*
 * Checks, without a server, how a saved task becomes one line of text and is read back, and how a
 * list of such lines is loaded. A line goes into TaskData's constructor, the tests read or change
 * its numbered fields, and getRecordString() writes the line again; a second TaskData built from
 * that line shows what survives. Other tests cover the rights to own and use a task and cutting
 * text by character. No state is shared between the tests.
 */
#include "OstTest.h"

#include "tasks/TaskCriteria.h"
#include "tasks/TaskData.h"

#include <QTextStream>

class TaskDataTest : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWritesTaskLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("written");

        // A record has 33 fields and so 32 bars: the one in "AE|Adverse events" plus these 31 for
        // the fields the line leaves out.
        const QString thirtyOne = QString(31, QLatin1Char('|'));
        QTest::newRow("two parts") << "AE|Adverse events" << 1 << "Adverse events"
                                   << ""
                                   << "AE|Adverse events" + thirtyOne;
        QStringList parts;
        for (int i = 0; i < 35; ++i)
            parts << QString::number(i);
        // The last field, 32, takes the rest of the line, so parts 32, 33 and 34 stay together
        // with their bars and the line is written back unchanged.
        const QString line35 = parts.join(QLatin1Char('|'));
        QTest::newRow("35 parts") << line35 << 32 << "32|33|34"
                                  << "" << line35;
        const QString crit = QStringLiteral("VX_CRITERIA=ALL|1|2|3|4|5|6|7VX_CRITERIA=ANY|a|b|c|d|e|f|g");
        QStringList withCrit;
        for (int i = 0; i < 33; ++i)
            withCrit << (i == 0 ? QStringLiteral("Crit") : QString());
        withCrit[32] = QStringLiteral("8 > 70");
        // No bar stands between the last field and the criteria, so the reader has to find them by
        // their marker, and the second marker stays inside the criteria text.
        const QString critLine = withCrit.join(QLatin1Char('|')) + crit;
        QTest::newRow("criteria part") << critLine << 32 << "8 > 70" << crit << critLine;
        // A marker at the very start is not cut off as criteria: it is read as field 0, and the
        // line's one bar is filled up to 32.
        QTest::newRow("begins with criteria") << "VX_CRITERIA=ALL|x" << 0 << "VX_CRITERIA=ALL"
                                              << ""
                                              << "VX_CRITERIA=ALL|x" + QString(31, QLatin1Char('|'));
    }
    void readsAndWritesTaskLines()
    {
        QFETCH(QString, line);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, criteria);
        QFETCH(QString, written);
        const TaskData t(line);
        // A wrong count ends the test here, before at(field) could read past the end.
        QCOMPARE(t.fields.size(), TaskData::FieldCount);
        QCOMPARE(t.fields.at(field), value);
        QCOMPARE(t.criteria, criteria);
        QCOMPARE(t.getRecordString(), written);
    }

    // A "|" or line break that reached a field never shifts the line; the
    // expression and the criteria keep their "|".
    void writerKeepsTheLineWhole()
    {
        TaskData t;
        t.fields[0] = QStringLiteral("AE");
        t.fields[1] = QStringLiteral("a|b");
        t.fields[2] = QStringLiteral("first\nsecond\r\nthird");
        t.fields[32] = QStringLiteral("5 | 6");
        t.criteria = QStringLiteral("VX_CRITERIA=ALL|1|2|3|4|5|6|7");
        // Field 1 comes back with "?" for its bar and "\r\n" as a single "\n". Field 32 can keep
        // its bar because nothing is split off after it.
        const QString line = t.getRecordString();
        QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        const TaskData back(line);
        QCOMPARE(back.fields.at(1), QStringLiteral("a?b"));
        QCOMPARE(back.instructions(), QStringLiteral("first\nsecond\nthird"));
        QCOMPARE(back.fields.at(32), QStringLiteral("5 | 6"));
        QCOMPARE(back.criteria, t.criteria);
    }

    // Instructions as typed come back as typed once saved and read: a
    // backslash before "n" stays, a line break stays a line break.
    void instructionsReadBackAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("backslash n") << QStringLiteral("see C:\\new folder");
        QTest::newRow("and a break") << QStringLiteral("see C:\\new folder\nthen \\\\server\\share");
        QTest::newRow("backslash at a line's end") << QStringLiteral("end \\\nnext");
        QTest::newRow("plain") << QStringLiteral("first\nsecond");
        QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe \\n\u00e9");
    }

    void instructionsReadBackAsTyped()
    {
        QFETCH(QString, typed);
        TaskData t;
        t.fields[0] = QStringLiteral("AE");
        // The typed text is encoded before it is stored, so that a typed backslash and "n" stay
        // distinct from a line break; instructions() undoes this.
        t.fields[2] = TaskCriteria::storedInstructions(typed);
        const QString line = t.getRecordString();
        QVERIFY(!line.contains(QLatin1Char('\n')));
        QCOMPARE(TaskData(line).instructions(), typed);
    }

    // A stamp field holds dates, "=" and users. Without users the dates stand alone, with no "=",
    // and a second "=" belongs to the users: "26/01/01=anna=x" gives "26/01/01" and "anna=x".
    void stampsSplitAtTheFirstEquals()
    {
        TaskData t;
        t.setCreations(QStringLiteral("26/01/01-26/02/01"), QString());
        QCOMPARE(t.fields.at(20), QStringLiteral("26/01/01-26/02/01"));
        QCOMPARE(t.getQcCrtBy(), QString());
        t.setModifications(QStringLiteral("today"), QStringLiteral("anna,ben"));
        QCOMPARE(t.getModifications(), QStringLiteral("today"));
        QCOMPARE(t.getQcMdfBy(), QStringLiteral("anna,ben"));
        t.fields[24] = QStringLiteral("26/01/01=anna=x");
        QCOMPARE(t.getResolutions(), QStringLiteral("26/01/01"));
        QCOMPARE(t.getQcResBy(), QStringLiteral("anna=x"));
    }

    // The rows are tried for the login anna with the role Monitor. Both lists are split at commas
    // and trimmed, logins are compared with case, and a match in one list is enough while the
    // other is empty.
    void ownAndUseRights_data()
    {
        QTest::addColumn<QString>("users");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("login among blanks") << " ben , anna "
                                            << "" << true;
        QTest::newRow("login in other case") << "Anna"
                                             << "" << false;
        QTest::newRow("all") << "all"
                             << "" << true;
        QTest::newRow("star role") << ""
                                   << "*" << true;
        QTest::newRow("own role") << ""
                                  << "Clerk, Monitor" << true;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("other role") << "ben"
                                    << "Clerk" << false;
    }
    void ownAndUseRights()
    {
        QFETCH(QString, users);
        QFETCH(QString, roles);
        QFETCH(bool, allowed);
        // Owning reads users from field 6 and roles from 5; using reads them from 4 and 3. As 3
        // and 4 stay empty in `own`, useTask() refuses even a listed owner.
        TaskData own;
        own.fields[6] = users;
        own.fields[5] = roles;
        TaskData use;
        use.fields[4] = users;
        use.fields[3] = roles;
        const QStringList mine { QStringLiteral("Monitor") };
        QCOMPARE(own.ownTask(QStringLiteral("anna"), mine), allowed);
        QCOMPARE(use.useTask(QStringLiteral("anna"), mine), allowed);
        // Owning is not using.
        QVERIFY(!own.useTask(QStringLiteral("anna"), mine));
    }

    void listSkipsLinesAndKeepsTheFirstOfAName()
    {
        QString text = QStringLiteral("\n   \n# comment\n|no name\nAE|first\nAE|second\nSAE|other\n");
        QTextStream in(&text);
        TaskList list;
        QVERIFY(list.load(in));
        QCOMPARE(list.names(), (QStringList { "AE", "SAE" }));
        QCOMPARE(list.getTaskData(QStringLiteral("AE"))->fields.at(1), QStringLiteral("first"));
        // A refused add leaves the object with the caller, so the test deletes it itself.
        auto *dup = new TaskData(QStringLiteral("AE|third"));
        QVERIFY(!list.addTaskData(dup));
        delete dup;
        QVERIFY(list.deleteTaskData(QStringLiteral("SAE")));
        QVERIFY(!list.deleteTaskData(QStringLiteral("SAE")));
    }

    void cutsNeverSplitACharacter()
    {
        // This character takes two QChars, a surrogate pair, so the three characters kept below
        // are four QChars; cutting after three QChars would leave half a pair.
        const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
        QCOMPARE(leftCharacters(QStringLiteral("ab") + clef + QStringLiteral("c"), 3), QStringLiteral("ab") + clef);
        QCOMPARE(leftCharacters(QString(150, QLatin1Char('x')), 100).size(), 100);
    }
};

OST_TEST(TaskDataTest)
#include "tst_taskdata.moc"
