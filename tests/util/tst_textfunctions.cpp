/*
 * Checks text, file name and password functions against fixed inputs and exact results; the tests
 * share no state, so they can run in any order. Where a slot has a partner ending in _data, Qt
 * Test calls the partner first to fill a table, then runs the slot once for each row, and QFETCH
 * picks the columns by name. A new case there is just a new row. writableChecks() works on the
 * real file system, inside its own temporary folder.
 */
#include "OstTest.h"

#include "util/SearchTerms.h"
#include "util/TextFunctions.h"

#include <QTemporaryDir>

#include <unistd.h>

class TextFunctionTest : public QObject
{
    Q_OBJECT

private slots:
    void htmlAndNames()
    {
        QCOMPARE(toHtmlString(QStringLiteral("< & \"a\"\nb>")),
            QStringLiteral("&lt;&nbsp;&amp;&nbsp;&quot;a&quot;<br>b&gt;"));
        // Line feed, carriage return, form feed and bell each become one blank; the tab is kept.
        QCOMPARE(toSimpleString(QStringLiteral("a\nb\rc\fd\ae\tf")), QStringLiteral("a b c d e\tf"));
        QVERIFY(isHtmlText(QStringLiteral("<p>x")));
        // Text counts as HTML only if the tag comes first; one leading blank is enough to refuse
        // it.
        QVERIFY(!isHtmlText(QStringLiteral(" <p>x")));
        QVERIFY(isFaxImage(QStringLiteral("1501/0000001")));
        // The shape is four digits, a slash and seven digits. The first group may not be 0000, and
        // the next case fails for having six digits after the slash.
        QVERIFY(!isFaxImage(QStringLiteral("0000/0000001")));
        QVERIFY(!isFaxImage(QStringLiteral("1501/000001")));
        QVERIFY(isValidRaster(QStringLiteral("1501R0AZ9001")));
        // Cutting to 12 characters gives "1501/0000001", so the fax form with the slash is a valid
        // raster name too.
        QVERIFY(isValidRaster(QStringLiteral("1501/00000001").left(12)));
        QVERIFY(!isValidRaster(QStringLiteral("1501R0aZ9001")));
        // A regular expression ending in a plain $ would accept this final line feed, so the match
        // has to cover the whole text.
        QVERIFY(!isValidRaster(QStringLiteral("1501R0AZ9001\n")));
    }

    void checkPara_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "-a 1 -b x" << true << "";
        QTest::newRow("semicolon") << "a;b" << false << "String containing this character must be in double quotes: ;";
        QTest::newRow("quoted semicolon") << "\"a;b\"" << true << "";
        // Double quotes protect a semicolon but not a dollar sign, which needs a backslash even
        // inside them.
        QTest::newRow("dollar in quotes") << "\"$HOME\"" << false << "This character must be escaped: $";
        QTest::newRow("escaped dollar") << "\\$HOME" << true << "";
        // The text is two backslashes and then $HOME. The first escapes the second, so nothing is
        // left to escape the dollar.
        QTest::newRow("escaped backslash then dollar") << "\\\\$HOME" << false << "This character must be escaped: $";
        QTest::newRow("backtick") << "`id`" << false << "This character must be escaped: `";
        QTest::newRow("odd quotes") << "\"a\" \"b" << false << "Unmatched \"";
        // The escaped quote in the middle is not counted, so the other two form a pair.
        QTest::newRow("escaped quote") << "\"a\\\"b\"" << true << "";
    }
    void checkPara()
    {
        QFETCH(QString, parameters);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QString text;
        // The leading :: is needed, because inside this slot the plain name means the slot itself.
        QCOMPARE(::checkPara(parameters, text), ok);
        QCOMPARE(text, message);
    }

    void programsAndEditChecks()
    {
        QString program = QStringLiteral("report1");
        QVERIFY(checkProg(program));
        for (const char *bad : { "../x", "a b", "a|b", "a;b", "a$b", "a`b", "a&b", "a*b", "a<b", "a>b", "a\nb" }) {
            QString p = QString::fromLatin1(bad);
            QVERIFY2(!checkProg(p), bad);
        }
        // Blanks separate checks only outside parentheses. Neither the ')' inside the quoted text
        // nor the escaped quote after it may end the call.
        QCOMPARE(getEcList(QStringLiteral("a b(1, \"x)\\\"y\") c")), (QStringList { "a", "b(1, \"x)\\\"y\")", "c" }));
        // With a blank before the parenthesis the call falls apart: the name and the content
        // become separate items and the parentheses are lost.
        QCOMPARE(getEcList(QStringLiteral(" chk (2) @next")), (QStringList { "chk", "2", "@next" }));
        // Here the backslash before the closing quote is itself escaped, so the quote does close
        // and the ')' ends the call. The stray quote after it is dropped.
        QCOMPARE(getEcList(QStringLiteral("f(\"a\\\\\")\" g")), (QStringList { "f(\"a\\\\\")", "g" }));
        // A call that is never closed is returned as it stands rather than lost.
        QCOMPARE(getEcList(QStringLiteral("open(1")), QStringList { QStringLiteral("open(1") });
    }

    void csv_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("quoted comma and empty") << "a,\"b, c\",,d" << QStringList { "a", "b, c", "", "d" };
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x" << QStringList { "say \"hi\"", "x" };
        // A comma at the end adds no empty field, although an empty field in the middle is kept,
        // as the first row shows.
        QTest::newRow("trailing comma") << "a,b," << QStringList { "a", "b" };
        QTest::newRow("blanks kept") << " a , b" << QStringList { " a ", " b" };
        QTest::newRow("empty") << "" << QStringList {};
    }
    void csv()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(parseCSV(line), fields);
    }

    void protect()
    {
        QCOMPARE(protectCSV(QString()), QString());
        QCOMPARE(protectCSV(QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(protectCSV(QStringLiteral(" lead")), QStringLiteral("\" lead\""));
        QCOMPARE(protectCSV(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
        QCOMPARE(protectCSV(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
        // Each inner quote is doubled and the whole is wrapped, so 5" tall becomes "5"" tall".
        QCOMPARE(protectCSV(QStringLiteral("5\" tall")), QStringLiteral("\"5\"\" tall\""));
        // Round trip: what protectCSV() writes must come back unchanged from parseCSV(). The added
        // ",z" shows that the quoted field ends at the right place.
        for (const QString &v : { QStringLiteral(" x,\"y\"\n"), QStringLiteral("a|b") })
            QCOMPARE(parseCSV(protectCSV(v) + QStringLiteral(",z")), (QStringList { v, "z" }));
    }

    void orderingRangesPasswords()
    {
        // Names beginning with "Simple", in any case, come before all others; within each group
        // the order ignores case. That is why "apple" precedes "Banana" below, where a plain
        // comparison would put the capital first.
        QVERIFY(sortStyleNames(QStringLiteral("SimpleDate"), QStringLiteral("Aardvark")));
        QVERIFY(!sortStyleNames(QStringLiteral("Aardvark"), QStringLiteral("simpleX")));
        QVERIFY(sortStyleNames(QStringLiteral("SimpleCheck"), QStringLiteral("simpledate")));
        QVERIFY(sortStyleNames(QStringLiteral("apple"), QStringLiteral("Banana")));
        // The number before the dash decides: 9 comes before 10, while as text "10-a" would come
        // first.
        QVERIFY(sortNumDashStrAsULongLong(QStringLiteral("9-z"), QStringLiteral("10-a")));
        QVERIFY(sortNumDashStrAsULong(QStringLiteral("2"), QStringLiteral("10-a")));
        QVERIFY(sortStrAsUInt(QStringLiteral("9"), QStringLiteral("10")));
        // Text that is no number does not sort before 0, as if it counted as 0 itself.
        QVERIFY(!sortStrAsUInt(QStringLiteral("x"), QStringLiteral("0")));

        QString result = QStringLiteral("untouched");
        QVERIFY(addToRange(5, QStringLiteral("1-3"), result));
        QCOMPARE(result, QStringLiteral("1-3,5"));
        // 2 already lies within 1-3, so the range comes back as it was, without the 5 from the
        // call before: result is replaced, not extended.
        QVERIFY(addToRange(2, QStringLiteral("1-3"), result));
        QCOMPARE(result, QStringLiteral("1-3"));
        QVERIFY(addToRange(7, QString(), result));
        QCOMPARE(result, QStringLiteral("7"));
        // 4000000000 is above the largest signed 32-bit value, 2147483647, so the number has to
        // stay unsigned. "*" already covers it.
        QVERIFY(addToRange(4000000000u, QStringLiteral("*"), result));
        QCOMPARE(result, QStringLiteral("*"));
        // A malformed range returns false and leaves result alone, hence the "*" from the call
        // before.
        QVERIFY(!addToRange(2, QStringLiteral("1-x"), result));
        QCOMPARE(result, QStringLiteral("*"));

        const QString alphabet = QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjklmnpqrstuvwxyz!@#$*^~");
        QCOMPARE(generate_password(0), QString());
        // The passwords are random, so one sample proves little; twenty rounds check 160
        // characters.
        for (int round = 0; round < 20; ++round) {
            const QString password = generate_password(8);
            QCOMPARE(password.size(), 8);
            for (const QChar ch : password)
                QVERIFY(alphabet.indexOf(ch) % 2 == 0);
        }
    }
};

OST_TEST(TextFunctionTest)

class SearchTermTest : public QObject
{
    Q_OBJECT

private slots:
    void terms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("spaces") << "  blood    pressure " << QStringList { "blood", "pressure" };
        QTest::newRow("phrase") << "'blood pressure' high" << QStringList { "blood pressure", "high" };
        // An apostrophe closes the phrase only at the end of a word. The one in "it's" is followed
        // by a letter and stays in the term.
        QTest::newRow("inner apostrophe") << "'it's here'" << QStringList { "it's here" };
        // Without a closing apostrophe there is no phrase, and the opening one is kept as part of
        // the word.
        QTest::newRow("unclosed") << "x 'abc" << QStringList { "x", "'abc" };
        QTest::newRow("empty phrase") << "''" << QStringList {};
        QTest::newRow("blank") << "   " << QStringList {};
    }
    void terms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(parseSearchTerms(text), terms);
    }

    void imageNames()
    {
        QCOMPARE(getImageFileName(1, QStringLiteral("2"), QString()), QStringLiteral("plt001_2"));
        // The second part is read as a number, so "02" gives 2, and blanks around the last part
        // are trimmed.
        QCOMPARE(getImageFileName(1, QStringLiteral("02"), QStringLiteral(" en ")), QStringLiteral("plt001_2_en"));
        // If the second part is no number, "all" takes its place, but only when a last part
        // follows; without one the name ends after the number.
        QCOMPARE(getImageFileName(1, QStringLiteral("x"), QStringLiteral("en")), QStringLiteral("plt001_all_en"));
        QCOMPARE(getImageFileName(1, QStringLiteral("x"), QString()), QStringLiteral("plt001"));
        QCOMPARE(getImageFileName(0, QStringLiteral("2"), QStringLiteral("en")), QString());
        // Three digits are a minimum width: 1234 is not cut.
        QCOMPARE(getImageFileName(1234, QStringLiteral("2"), QString()), QStringLiteral("plt1234_2"));

        QCOMPARE(getDefaultImageFileName(QStringLiteral("plt001.png"), true), QStringLiteral("plt001.png"));
        QCOMPARE(getDefaultImageFileName(QStringLiteral("plt001_2.png"), true), QStringLiteral("plt001.png"));
        QCOMPARE(getDefaultImageFileName(QStringLiteral("plt001_2_en"), false), QStringLiteral("plt001"));
        // The flag decides about the last part: true keeps it behind "all", false drops it.
        // Without such a part, as in plt001_2.png, the flag makes no difference.
        QCOMPARE(getDefaultImageFileName(QStringLiteral("plt001_2_en.png"), true), QStringLiteral("plt001_all_en.png"));
        QCOMPARE(getDefaultImageFileName(QStringLiteral("plt001_2_en.png"), false), QStringLiteral("plt001.png"));

        QCOMPARE(stripBkgdType(QStringLiteral("plt001_2.png")), QStringLiteral("plt001_2.png"));
        QCOMPARE(stripBkgdType(QStringLiteral("plt001.png")), QStringLiteral("plt001.png"));
        // Only a third part is removed. The "_2" stays, and so does an extension.
        QCOMPARE(stripBkgdType(QStringLiteral("plt001_2_en")), QStringLiteral("plt001_2"));
        QCOMPARE(stripBkgdType(QStringLiteral("plt001_2_en.png")), QStringLiteral("plt001_2.png"));
    }

    void writableChecks()
    {
        QTemporaryDir dir;
        QString error;
        // The last argument tells what the path should be: true for a file, false for a directory.
        // An existing directory is therefore refused as a file.
        QVERIFY(!isFileWritable(dir.path(), error, true));
        QCOMPARE(error, QStringLiteral("Invalid file name specified."));
        QVERIFY(isFileWritable(dir.path(), error, false));
        // The file need not exist; a writable parent directory is enough.
        QVERIFY(isFileWritable(dir.filePath(QStringLiteral("new.txt")), error, true));
        QVERIFY(!isFileWritable(dir.filePath(QStringLiteral("new.txt")), error, false));
        QCOMPARE(error, QStringLiteral("Invalid directory specified."));
        // A missing parent directory is reported as a permission error, not as an invalid name.
        QVERIFY(!isFileWritable(dir.filePath(QStringLiteral("missing/new.txt")), error, true));
        QCOMPARE(error, QStringLiteral("No permission on specified file."));

        // Root may write whatever the mode bits say, so the checks below would fail for it. The
        // ones above do not depend on permissions and have already run.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        // The directory can still be entered and listed, but nothing can be created in it, so only
        // the write check can refuse it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!isFileWritable(locked + QStringLiteral("/new.txt"), error, true));
        QCOMPARE(error, QStringLiteral("No permission on specified file."));
        QVERIFY(!isFileWritable(locked, error, false));
        QCOMPARE(error, QStringLiteral("No permission on specified directory."));
        // Write permission is given back before the destructor of dir removes the tree.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

OST_TEST(SearchTermTest)
#include "tst_textfunctions.moc"
