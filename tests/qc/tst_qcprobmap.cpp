/*
 * Checks QcProbMap, the table of query problem codes: its text format, its lookups and code lists,
 * and how it is saved to and read from a file. The format tests load a few lines, compare the
 * messages collected on the way, then compare what data() writes, cut down by changedLines to what
 * the input altered. Slots ending in _data fill tables whose rows Qt Test feeds one by one to the
 * slot named without that ending. Tests that need a map build a new one, which starts with the
 * built-in codes, so nothing carries over from one test to the next.
 */
#include "OstTest.h"

#include "qc/codes/QcProbMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

void loadText(QcProbMap &map, const QString &text)
{
    // The stream takes a pointer to a QString that is not const, hence the copy; it is declared
    // before the stream and so outlives it.
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    map.load(in);
}

// The written lines that differ from a fresh map: study codes and built-in
// codes with a sort value.
QString changedLines(QcProbMap &map)
{
    QStringList out;
    for (const QString &line : QString::fromUtf8(map.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        // A line reads code|label|resolve flag|sort. "1|Missing|1|0" is dropped and
        // "1|Missing|1|5" kept, so a row that touches a built-in code needs a sort other than 0 to
        // show up here.
        if (f.value(0).toInt() >= 30 || f.value(3) != QLatin1String("0"))
            out << line;
    }
    return out.join(QLatin1Char(';'));
}

} // namespace

class TestQcProbMap : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("changed");
        // A refused line is quoted below its message, indented by the seven characters of "Error:
        // " so that it stands under the message text.
        const QString seven = QStringLiteral("\n       ");

        // A # after leading blanks still starts a comment, and a line of blanks alone counts as
        // empty; neither leaves a message.
        QTest::newRow("comments and blank lines") << "# codes\n    # indented\n\n  \n30|Out of window|0|1\n"
                                                  << ""
                                                  << "30|Out of window|0|1";
        QTest::newRow("empty label") << "30||1|0"
                                     << "Error: problem label is empty, ignore line:" + seven + "30||1|0"
                                     << "";
        // Whatever follows the third bar is the sort field, so "2|3" is read as one bad number. A
        // bad sort costs only the sort: the line is kept with 0.
        QTest::newRow("fifth field") << "30|Late entry|1|2|3"
                                     << "Warning: invalid sort code '2|3', converted to '0'"
                                     << "30|Late entry|1|0";
        // The flag 0 given for a built-in code is passed over without a message and stays 1; the
        // sort 5 is taken.
        QTest::newRow("built-in sort") << "1|Missing|0|5"
                                       << ""
                                       << "1|Missing|1|5";
        // Only the label is rejected here; the sort of the same line still counts.
        QTest::newRow("built-in other label")
            << "1|Absent|1|5"
            << "Warning: label 'Absent' does not match Vessaro problem code '1', use pre-defined label"
            << "1|Missing|1|5";
        QTest::newRow("resolve flag 2") << "31|Query|2|1"
                                        << "Warning: invalid auto-resolve code '2', converted to '0'"
                                        << "31|Query|0|1";
        // Labels are compared without regard to case, and built-in labels count as taken. The
        // message quotes the label as typed.
        QTest::newRow("built-in label") << "30|MISSING|1|0"
                                        << "Error: duplicate problem label 'MISSING', ignore line:" + seven
                + "30|MISSING|1|0"
                                        << "";
        // Label and code are both repeated, yet the one message is about the label, so the label
        // is checked first. The next row has a new label and so gets as far as the code check.
        QTest::newRow("same line twice") << "30|Late|1|0\n30|Late|1|0"
                                         << "Error: duplicate problem label 'Late', ignore line:" + seven
                + "30|Late|1|0"
                                         << "30|Late|1|0";
        QTest::newRow("code twice") << "30|Late|1|0\n30|Early|1|0"
                                    << "Error: duplicate problem code '30', ignore line:" + seven + "30|Early|1|0"
                                    << "30|Late|1|0";
        QString bad;
        QString badMessages;
        // Study codes run from 30 to 99, so 29 and 100 are the values just outside. Each refused
        // line adds its own message, joined by line breaks in the order of the lines.
        for (const char *code : { "0", "x", "7", "29", "100", "-1" }) {
            const QString line = QLatin1String(code) + QStringLiteral("|Label %1|1|0").arg(QLatin1String(code));
            bad += line + QLatin1Char('\n');
            badMessages += (badMessages.isEmpty() ? QString() : QStringLiteral("\n"))
                + QStringLiteral("Error: invalid problem code '%1', ignore line:").arg(QLatin1String(code)) + seven
                + line;
        }
        QTest::newRow("invalid codes") << bad << badMessages << "";
        // Labels lose outer blanks, have inner runs of blanks made one, and are cut to 20
        // characters: "Twenty five characte" is 6+1+4+1+8. Code 41 has neither flag nor sort, and
        // both become 0 without a warning.
        QTest::newRow("label cleaned") << "40| Twenty five characters long |1|-3\n41|Two    words\n"
                                       << ""
                                       << "40|Twenty five characte|1|-3;41|Two words|0|0";
        // A refusal does not end the reading: the line after it is still taken. A line without any
        // bar is quoted whole as its code.
        QTest::newRow("taken around a refusal") << "30|A|1|0\nfoo\n31|B|1|0"
                                                << "Error: invalid problem code 'foo', ignore line:" + seven + "foo"
                                                << "30|A|1|0;31|B|1|0";
    }

    void lineFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, messages);
        QFETCH(QString, changed);
        QcProbMap map;
        loadText(map, text);
        QCOMPARE(map.errorString(), messages);
        QCOMPARE(changedLines(map), changed);

        // What data() writes reads back as the same map.
        QcProbMap again;
        loadText(again, QString::fromUtf8(map.data()));
        // data() writes the built-in codes too, so this also shows that a built-in label is
        // accepted under its own code, with no duplicate reported.
        QCOMPARE(again.errorString(), QString());
        QCOMPARE(again.data(), map.data());
    }

    void writtenForm()
    {
        QcProbMap map;
        QVERIFY(map.insertUserCode(35, QStringLiteral("Late | early"), QC_AUTORESOLVE_YES, -2));
        // Lines come in code order whatever the sort, so 35 stays last despite its -2. A bar
        // inside a label would split the field on reading, and it comes out as "?".
        QCOMPARE(map.data(),
            QByteArray("1|Missing|1|0\n2|Illegal|1|0\n3|Inconsistent|1|0\n4|Illegible|1|0\n5|Fax Noise|1|0\n"
                       "6|Other|1|0\n21|Missing Page|0|0\n22|Overdue Visit|0|0\n23|EC Missing Page|0|0\n"
                       "35|Late ? early|1|-2\n"));
    }

    void questions()
    {
        QcProbMap map;
        QVERIFY(map.insertUserCode(40, QStringLiteral("Late"), QC_AUTORESOLVE_NO, 0));
        // Four refusals, each for one reason: a label that differs only in case, a code in use, a
        // code outside the study range, and a label of blanks alone. Code 40 keeps its label
        // "Late", as the checks below confirm.
        QVERIFY(!map.insertUserCode(41, QStringLiteral("late"), QC_AUTORESOLVE_NO, 0));
        QVERIFY(!map.insertUserCode(40, QStringLiteral("Other one"), QC_AUTORESOLVE_NO, 0));
        QVERIFY(!map.insertUserCode(7, QStringLiteral("Seven"), QC_AUTORESOLVE_NO, 0));
        QVERIFY(!map.insertUserCode(42, QStringLiteral("   "), QC_AUTORESOLVE_NO, 0));

        // Code 22 answers yes although data() writes its flag as 0, so the written flag alone does
        // not decide this for the page-level codes.
        QVERIFY(map.isAutoResolve(22));
        QVERIFY(map.isAutoResolve(1));
        QVERIFY(!map.isAutoResolve(40));
        QVERIFY(!map.isAutoResolve(45));
        QVERIFY(!map.isAutoResolve(0));
        // 0 means that there is no code for the label; it cannot be mistaken for a real one
        // because isLegal(0) is false.
        QCOMPARE(map.getCode(QString()), 0);
        QCOMPARE(map.getCode(QStringLiteral("MISSING")), 1);
        QCOMPARE(map.getCode(QStringLiteral("late")), 40);
        QCOMPARE(map.getLabel(0), QString());
        QCOMPARE(map.getLabel(7), QString());
        QCOMPARE(map.getLabel(40), QStringLiteral("Late"));
        QVERIFY(!map.isUserCode(QStringLiteral("Missing")));
        QVERIFY(map.isUserCode(QStringLiteral("LATE")));
        // isLegal and isUserCode look at the number alone, while isDefined needs an entry in the
        // map; 45 is free, so it passes the first and the last but not isDefined.
        QVERIFY(map.isLegal(45) && !map.isDefined(45) && map.isUserCode(45));
        QVERIFY(!map.isLegal(0) && !map.isLegal(24) && !map.isLegal(100));
        QVERIFY(map.hasUserCode());

        // Built-in codes keep their label and flag; only their sort moves.
        QcProb *missing = map.getProblem(1);
        missing->setLabel(QStringLiteral("Absent"));
        missing->setResolve(QC_AUTORESOLVE_NO);
        QCOMPARE(missing->label, QStringLiteral("Missing"));
        QCOMPARE(missing->resolve, QC_AUTORESOLVE_YES);

        // Removal reports whether an entry went: no for a built-in code, and no for a code that
        // has already gone.
        QVERIFY(!map.removeUserCode(1));
        QVERIFY(map.removeUserCode(40));
        QVERIFY(!map.removeUserCode(40));
        QVERIFY(!map.hasUserCode());
    }

    void lists()
    {
        QcProbMap map;
        for (int code = 30; code <= 35; ++code)
            map.insertUserCode(code, QStringLiteral("Code %1").arg(code), QC_AUTORESOLVE_YES, 0);
        QCOMPARE(map.getCodeRange(false), QStringLiteral("1~6,30~35"));
        QCOMPARE(map.getCodeRange(true), QStringLiteral("1~6,21~23,30~35"));
        // Six built-in codes and the six study codes just added; false leaves out the page-level
        // codes 21 to 23, true includes them.
        QCOMPARE(map.count(false), 12);
        QCOMPARE(map.getLabelList(true).at(6), QStringLiteral("Missing Page"));

        // 21 leads 22 because these codes come out in the reverse of the order given, not by
        // number: 22 is met first, then 21 goes ahead of it. Code 5 follows as an ordinary code.
        QCOMPARE(map.sortCodeList({ 22, 5, 21 }), QList<int>({ 21, 22, 5 }));
        map.insertUserCode(40, QStringLiteral("Early"), QC_AUTORESOLVE_YES, -1);
        QCOMPARE(map.getSortedCodeList(false), QList<int>({ 40, 1, 2, 3, 4, 5, 6, 30, 31, 32, 33, 34, 35 }));
        // The range is built from the sorted list, not from the codes by number, so 40 stands
        // alone in front of 1~6.
        QCOMPARE(map.getSortedCodeRange(false), QStringLiteral("40,1~6,30~35"));
        QCOMPARE(map.getSortedLabelList(false).first(), QStringLiteral("Early"));
        map.getProblem(2)->setSort(-1);
        // Equal sort values keep the code order.
        QCOMPARE(map.getSortedCodeList(false).mid(0, 3), QList<int>({ 2, 40, 1 }));
        // Undefined and page-level codes first (in reverse), each once.
        QCOMPARE(map.sortCodeList({ 5, 45, 40, 23, 45 }), QList<int>({ 23, 45, 40, 5 }));
        QCOMPARE(map.sortCodeList({ 45 }), QList<int>({ 45 }));
        // What remains is in sorted order, with 2 and 40 in front for their sort of -1. Excluding
        // 22 changes nothing, as page-level codes are not in this list anyway.
        QCOMPARE(map.exceptCodeList({ 1, 30, 22 }), QList<int>({ 2, 40, 3, 4, 5, 6, 31, 32, 33, 34, 35 }));
    }

    void rangeText_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("text");
        // Two neighbouring codes are enough for a run, as 7~8 shows.
        QTest::newRow("runs") << QList<int>({ 1, 2, 3, 5, 7, 8 }) << "1~3,5,7~8";
        QTest::newRow("repeat") << QList<int>({ 1, 1, 2 }) << "1~2";
        // Only steps of plus one are joined. The order given is kept, so a falling list is written
        // out code by code.
        QTest::newRow("descending") << QList<int>({ 3, 2, 1 }) << "3,2,1";
        QTest::newRow("one") << QList<int>({ 4 }) << "4";
        QTest::newRow("none") << QList<int>() << "";
        QTest::newRow("page codes") << QList<int>({ 1, 2, 3, 5, 21, 22, 23, 30 }) << "1~3,5,21~23,30";
    }

    void rangeText()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QString, text);
        QCOMPARE(QcProbMap::toRangeString(codes), text);
    }

    void labelsOfRange_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("labels");
        // 7 has no entry in the map and gets the general text with its number instead of being
        // left out.
        QTest::newRow("mixed") << "1,3~4,7"
                               << "Missing(1), Inconsistent(3), Illegible(4), QC Problem Code(7)";
        QTest::newRow("cut at 100") << "98~120"
                                    << "Late(98), QC Problem Code(99)";
        // A dash works like the tilde, and blanks around it are ignored.
        QTest::newRow("dash and blanks") << "22 - 23"
                                         << "Overdue Visit(22), EC Missing Page(23)";
        // One unreadable part empties the whole result; the valid 1 is not kept.
        QTest::newRow("bad text") << "1,x"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void labelsOfRange()
    {
        QFETCH(QString, range);
        QFETCH(QString, labels);
        QcProbMap map;
        // Serves the row "98~120", which needs one defined and one undefined code just below the
        // upper end.
        map.insertUserCode(98, QStringLiteral("Late"), QC_AUTORESOLVE_YES, 0);
        QCOMPARE(map.codesToLabels(range), labels);
    }

    void everyCodeOfStar()
    {
        QcProbMap map;
        // The star covers 0 to 99, including 0, which is not a legal code. Splitting at ", " gives
        // one entry per code because no built-in label holds a comma.
        const QStringList all = map.codesToLabels(QStringLiteral("*")).split(QStringLiteral(", "));
        QCOMPARE(all.size(), 100);
        QCOMPARE(all.first(), QStringLiteral("QC Problem Code(0)"));
        QCOMPARE(all.at(1), QStringLiteral("Missing(1)"));
        QCOMPARE(all.last(), QStringLiteral("QC Problem Code(99)"));
    }

    void files()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qcproblemmap"));
        QcProbMap map;
        map.insertUserCode(30, QStringLiteral("Late"), QC_AUTORESOLVE_NO, 2);
        QVERIFY(map.save(path));
        QcProbMap back;
        QVERIFY(back.read(path));
        QCOMPARE(back.data(), map.data());

        const QString missing = dir.filePath(QStringLiteral("none"));
        QVERIFY(!back.read(missing));
        // A failed read or save returns false and leaves its reason, with the path, in
        // errorString().
        QCOMPARE(back.errorString(), QStringLiteral("Error: unable to open file '%1'").arg(missing));
        // A directory cannot be opened for writing. The end of the expected message is the
        // operating system's own wording, so it depends on the platform.
        QVERIFY(!map.save(dir.path()));
        QCOMPARE(
            map.errorString(), QStringLiteral("Error: unable to write to file '%1': Is a directory").arg(dir.path()));

        // An empty map writes nothing and leaves the file as it was.
        QcProbMap empty;
        // clear() takes out the built-in codes as well, which is the one way here to get a map
        // with nothing to write.
        empty.clear();
        QVERIFY(!empty.save(path));
        QCOMPARE(empty.errorString(), QStringLiteral("Error: no code defined."));
        QVERIFY(empty.data().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file still holds the first save. Opening it for writing before the check for an
        // empty map would have cut it to nothing.
        QCOMPARE(file.readAll(), map.data());
    }
};

OST_TEST(TestQcProbMap)
#include "tst_qcprobmap.moc"
