/*
 * Checks what an import table makes of its input once the rows are matched to a plate. Table loads
 * the lines, makes the plate's columns and applies the map, in that order, and the tests then ask
 * for single cells, or switch on a check and read the flags and counts it leaves. A cell comes
 * back as plain text or as three parts with bars between them: the input text, a number and a
 * further text. The time set for tests lies outside the table, so the test that sets it also puts
 * it back.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "util/DateFunctions.h"

#include <QTextStream>

namespace {

// A table for plate 2 of the fixture study: one row per input line, input
// column k feeding plate column map[c] as given; columns without input take
// the fixed values.
struct Table
{
    // The study is declared before the plate and the data, which are given its address. Members
    // are destroyed in reverse order, so the study goes last.
    impfixture::VitalsStudy s;
    Plate *target = nullptr;
    std::unique_ptr<Plate> meta;
    ImpData data { &s.study };

    Table(const QStringList &lines, const QHash<int, int> &map, const QHash<int, QString> &fixed = {},
        int plateNumber = 2)
    {
        s.grant();
        target = s.plate;
        if (plateNumber != 2) {
            meta = std::make_unique<Plate>(&s.study, unsigned(plateNumber));
            target = meta.get();
        }
        data.setDelimiter(QStringLiteral("|"));
        QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        QTextStream in(&text);
        data.load(in, 0);
        data.initPlate(target);
        // The column count is known only after initPlate, so the three lists are sized here and
        // not earlier.
        const int n = int(data.getAllFieldData().size());
        QList<int> fieldMap(n, -1);
        QStringList headers;
        QStringList values(n, QString());
        for (int c = 0; c < n; ++c) {
            // With { 10, 7 } in the map, plate column 10 reads the eighth input value, as both
            // sides count from 0. A -1 means no input, and the cell takes its entry in values
            // instead.
            fieldMap[c] = map.value(c, -1);
            values[c] = fixed.value(c);
            // The wizard marks a column it maps to nothing with a leading line feed.
            const bool mapped = map.contains(c) || fixed.contains(c);
            headers.append((mapped ? QString() : QStringLiteral("\n")) + QStringLiteral("col %1").arg(c));
        }
        data.applyFieldMap(fieldMap, headers, values);
    }
};

// The key columns of a data plate fed by input columns 0 to 6.
QHash<int, int> keys()
{
    return { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 } };
}

} // namespace

class ImpCellsTest : public QObject
{
    Q_OBJECT
private slots:
    // A line reads status, level, image id, study, plate, visit, patient. A good key comes back as
    // it was; a refused one gets a number and an empty third part, so visit 1.5 gives 1.5|5|.
    void dataPlateKeys_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");

        QTest::newRow("good keys pass") << "1|1|0001R0000001|254|2|1|1500" << 6 << "1500";
        QTest::newRow("dot in a key") << "1|1|0001R0000001|254|2|1.5|1500" << 5 << "1.5|5|";
        QTest::newRow("missing patient") << "1|1|0001R0000001|254|2|1|" << 6 << "|5|";
        // The status decides whether level 0 stands: 1|0 gives 0|5| here, while 3|0 in the next
        // row gives a plain 0.
        QTest::newRow("level 0 not pending") << "1|0|0001R0000001|254|2|1|1500" << 1 << "0|5|";
        QTest::newRow("level 0 pending") << "3|0|0001R0000001|254|2|1|1500" << 1 << "0";
        QTest::newRow("raster corrected") << "1|1|x|254|2|1|1500" << 2 << "x|7|0000/0000000";
        QTest::newRow("other study") << "1|1|0001R0000001|253|2|1|1500" << 3 << "253|5|";
        QTest::newRow("other plate") << "1|1|0001R0000001|254|3|1|1500" << 4 << "3|5|";
        QTest::newRow("visit not in map") << "1|1|0001R0000001|254|2|7|1500" << 5 << "7|5|";
        QTest::newRow("optional plate of the visit") << "1|1|0001R0000001|254|2|2|1500" << 5 << "2";
        // No input feeds column 12; its value follows the status in column 0, which is 1 in this
        // line.
        QTest::newRow("screen status as status") << "1|0|0001R0000001|254|2|1|1500" << 12 << "1";
    }
    void dataPlateKeys()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, expected);
        Table t({ line }, keys());
        QCOMPARE(t.data.cell(0, column), expected);
    }

    // Each row's image id is told on its own, whatever the row before had.
    void rasterOfEachRow()
    {
        // The ids are bad, good, the same good one again, one ending in a letter, and empty. A
        // verdict carried over from the row before would show at rows 1 and 3, where the answer
        // changes.
        Table t({ "1|1|x|254|2|1|1500", "1|1|0001R0000001|254|2|1|1500", "1|1|0001R0000001|254|2|1|1501",
                    "1|1|0001/000000A|254|2|1|1500", "1|1||254|2|1|1500" },
            keys());
        QCOMPARE(t.data.cell(0, 2), QStringLiteral("x|7|0000/0000000"));
        QCOMPARE(t.data.cell(1, 2), QStringLiteral("0001R0000001"));
        QCOMPARE(t.data.cell(2, 2), QStringLiteral("0001R0000001"));
        QCOMPARE(t.data.cell(3, 2), QStringLiteral("0001/000000A|7|0000/0000000"));
        QCOMPARE(t.data.cell(4, 2), QStringLiteral("|7|0000/0000000"));
        QCOMPARE(t.data.cell(0, 2), QStringLiteral("x|7|0000/0000000"));
    }

    void statusWithoutLevel()
    {
        QHash<int, int> map = keys();
        map.remove(1);
        // With no level column to carry the refusal, it falls on the status: 1 is refused and 3
        // stands, the same split as for level 0 in dataPlateKeys.
        Table t({ "1||0001R0000001|254|2|1|1500", "3||0001R0000001|254|2|1|1500" }, map);
        QCOMPARE(t.data.cell(0, 0), QStringLiteral("1|5|"));
        QCOMPARE(t.data.cell(1, 0), QStringLiteral("3"));
    }

    void stampsChoicesAndSort()
    {
        QHash<int, int> map = keys();
        map.insert(10, 7);
        map.insert(13, 8);
        Table t({ "1|1|0001R0000001|254|2|1|1500|  |99/01/01", "1|1|0001R0000001|254|2|1|.|2|" }, map);
        // The 99/01/01 given for column 13 does not survive. Both stamps read today, also column
        // 14, which has no input.
        QCOMPARE(t.data.cell(0, 13), QStringLiteral("today"));
        QCOMPARE(t.data.cell(0, 14), QStringLiteral("today"));
        Field *arm = t.data.getFieldData(10)->field;
        // Two blanks count as no choice: the input part is empty and the third part is the field's
        // value at index 0.
        QCOMPARE(t.data.cell(0, 10), QStringLiteral("|6|%1").arg(arm->getValue(0)));
        QCOMPARE(t.data.cell(1, 10), QStringLiteral("2"));
        QCOMPARE(t.data.cell(1, 6), QStringLiteral(".|5|"));
        QCOMPARE(t.data.cell(5, 6), QString());
        QCOMPARE(t.data.cell(0, 99), QString());
        // The sort reads plain values: the flagged id sorts as its text.
        t.data.sort(6, Qt::AscendingOrder);
        // Row 0 is now the old row 1, because its dot sorts ahead of 1500.
        QCOMPARE(t.data.plainValue(0, 6), QStringLiteral("."));
    }

    // Each line holds nine values: six keys, then the field number, the reply and the creation
    // stamp. The local string keys hides the function of that name in this method.
    void queryPlate_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        // 0 status, 1 level, 3 study, 4 plate, 5 visit, 6 pid, 7 field, 9
        // report, 10 page, 11 reply, 14 problem, 15 refax, 18 created, 21 usage.
        const QString keys = QStringLiteral("1|1|254|2|1|1500|%1|%2|%3");
        QTest::newRow("field 1 refused") << keys.arg("1", "", "") << 7 << "1|5|";
        // Plate 2 holds 7 fields: 2 to 7 + 2 are query field numbers.
        QTest::newRow("last field accepted") << keys.arg("9", "", "") << 7 << "9|0|9";
        QTest::newRow("past the last refused") << keys.arg("10", "", "") << 7 << "10|5|";
        QTest::newRow("plate known") << keys.arg("7", "", "") << 4 << "2|0|2";
        QTest::newRow("reply stamp kept") << keys.arg("7", "jo 26/05/02 10:00:00 fine", "mo 26/05/01 09:00:00") << 11
                                          << "jo 26/05/02 10:00:00 fine|0|jo 26/05/02 10:00:00 fine";
        // The reply kept above has a valid stamp, a text after it and a later time than the
        // creation stamp. This row and the next two each break one of these: no text, April
        // against May, and month 13.
        QTest::newRow("reply without text dropped")
            << keys.arg("7", "jo 26/05/02 10:00:00", "mo 26/05/01 09:00:00") << 11 << "jo 26/05/02 10:00:00|7|";
        QTest::newRow("reply before creation dropped") << keys.arg("7", "jo 26/04/02 10:00:00 early",
            "mo 26/05/01 09:00:00") << 11 << "jo 26/04/02 10:00:00 early|7|";
        QTest::newRow("bad reply date dropped")
            << keys.arg("7", "jo 26/13/02 10:00:00 x", "mo 26/05/01 09:00:00") << 11 << "jo 26/13/02 10:00:00 x|7|";
        // Pulse is the third field of plate 2, after visit and patient, so its query number is 3 +
        // 2 = 5.
        QTest::newRow("field name") << keys.arg("5", "", "") << 12 << "PULSE";
        QTest::newRow("site of a permitted row") << keys.arg("3", "", "") << 8 << "";
        QTest::newRow("created by the login") << keys.arg("3", "", "") << 18 << " today";
        QTest::newRow("unresolved") << keys.arg("3", "", "") << 20 << "";
    }
    void queryPlate()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, expected);
        Table t({ line },
            { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 11, 7 }, { 18, 8 } },
            { { 9, "260501" }, { 10, "1" }, { 14, "1" }, { 15, "1" }, { 21, "1" } }, 511);
        QCOMPARE(t.data.cell(0, column), expected);
    }

    void resolvedQueryStamp()
    {
        // The rows differ only in status, and column 20 has no input. Status 3 gets a stamp;
        // status 1 and a dot leave the cell empty.
        Table t({ "3|1|254|2|1|1500|7", "1|1|254|2|1|1500|7", ".|1|254|2|1|1500|7" },
            { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 } }, {}, 511);
        QCOMPARE(t.data.cell(0, 20), QStringLiteral(" today"));
        QCOMPARE(t.data.cell(1, 20), QString());
        QCOMPARE(t.data.cell(2, 20), QString());
    }

    void qualifyByRight()
    {
        // Rows 0 and 1 are good, row 2 has a patient without a site and row 3 a visit outside the
        // map. The two flags are judged apart, and the count takes rows that have both: 2 of 4.
        const QStringList lines = { "1|1|0001R0000001|254|2|1|1500", "1|1|0001R0000001|254|2|2|1999",
            "1|1|0001R0000001|254|2|1|5000", "1|1|0001R0000001|254|2|9|1500" };
        Table t(lines, keys());
        t.data.setQualify(true);
        QCOMPARE(t.data.qualifyCnt(true), 2);
        QVERIFY(t.data.getImpRec(0)->valid && t.data.getImpRec(0)->permitted);
        QVERIFY(t.data.getImpRec(1)->valid && t.data.getImpRec(1)->permitted);
        // No site: valid keys, not permitted.
        QVERIFY(t.data.getImpRec(2)->valid && !t.data.getImpRec(2)->permitted);
        // A visit outside the map: not valid, and permitted.
        QVERIFY(!t.data.getImpRec(3)->valid && t.data.getImpRec(3)->permitted);

        t.s.grant(QStringLiteral("2-7"));
        // Row 0 is judged again under the new rights and leaves the count, which drops from 2 to 1
        // without another setQualify pass.
        QVERIFY(!t.data.checkQualify(t.data.getImpRec(0), true));
        QCOMPARE(t.data.qualifyCnt(true), 1);
        t.data.getImpRec(1)->inFilter = true;
        t.data.setShowFilter(true);
        QCOMPARE(t.data.qualifyCnt(false), 1);
        QCOMPARE(t.data.qualifyCnt(true), 1);
        // Switching the check off wipes the flags too. With the filter on, row 0 is the former row
        // 1, which was valid until now, so a false flag can also mean not checked.
        t.data.setQualify(false);
        QCOMPARE(t.data.qualifyCnt(true), 0);
        QVERIFY(!t.data.getImpRec(0)->valid);
    }

    void illegalFormattedAndEdits()
    {
        QHash<int, int> map = keys();
        map.insert(7, 7);
        Table t({ "1|1|0001R0000001|254|2|1|1500|abc", "1|1|0001R0000001|254|2|1|1500|72" }, map);
        t.data.getFieldData(7)->field->legal = QStringLiteral("30~200");
        t.data.setIllegal(true);
        t.data.setFormatted(true);
        QCOMPARE(t.data.illegalCnt(true), 1);
        QVERIFY(t.data.getImpRec(0)->illegal);
        QVERIFY(t.data.getImpRec(0)->formatted);
        QVERIFY(!t.data.getImpRec(1)->formatted);
        QVERIFY(!t.data.setFieldValue(1, 7, QStringLiteral("72")));
        // Setting 72 over 72 changed nothing and gave false. 80 lies within 30 to 200, so this
        // edit alone clears the row's flags and brings both counts to 0.
        QVERIFY(t.data.setFieldValue(0, 7, QStringLiteral("80")));
        QCOMPARE(t.data.getImpRec(0)->getField(7), QStringLiteral("80"));
        QVERIFY(!t.data.getImpRec(0)->illegal);
        QCOMPARE(t.data.illegalCnt(true), 0);
        QCOMPARE(t.data.formattedCnt(true), 0);
        QVERIFY(!t.data.setFieldValue(0, 9, QStringLiteral("x")));
    }

    // A check pass's answers serve the next pass only for the columns and
    // the day they were found for: a plate whose columns are made anew
    // after its field changed, and a date range up to today on the next
    // day, are answered afresh, by the checks and by the run.
    void keptAnswersDropped()
    {
        QHash<int, int> map = keys();
        map.insert(7, 7);
        map.insert(8, 8);
        Table t({ "1|1|0001R0000001|254|2|1|1500|250|26/12/30" }, map);
        // One second before midnight: two seconds later it is 30 December, the date in the row.
        const QDateTime day(QDate(2026, 12, 29), QTime(23, 59, 59));
        setLocalNowForTests(day);
        // A placed field takes its range from the field it refers to.
        const auto legal = [](Field *f, const QString &range) {
            for (; f; f = f->parentField())
                f->legal = range;
        };
        // These pointers are used again after later initPlate calls, so the test relies on the
        // fields outliving the columns made from them.
        Field *pulse = t.data.getFieldData(7)->field;
        Field *seen = t.data.getFieldData(8)->field;
        legal(pulse, QStringLiteral("30-200"));
        t.data.initPlate(t.target);
        t.data.setIllegal(true);
        // 250 is above 200, so the row is illegal. Once the range ends at 300 it must pass, which
        // an answer kept for the old columns would prevent.
        QVERIFY(t.data.getImpRec(0)->illegal);
        legal(pulse, QStringLiteral("30-300"));
        t.data.initPlate(t.target);
        t.data.setIllegal(true);
        QVERIFY(!t.data.getImpRec(0)->illegal);

        legal(seen, QStringLiteral("26/01/01-today"));
        t.data.initPlate(t.target);
        t.data.setIllegal(true);
        QVERIFY(t.data.getImpRec(0)->illegal);
        setLocalNowForTests(day.addSecs(2));
        t.data.setIllegal(true);
        QVERIFY(!t.data.getImpRec(0)->illegal);
        setLocalNowForTests(day);
        // The last pass, on 30 December, found the row legal. Back on the 29th it must be illegal
        // again, even with answers kept and the columns unchanged.
        t.data.keepAnswers(true);
        QVERIFY(t.data.checkIllegal(0, false));
        t.data.keepAnswers(false);
        setLocalNowForTests(QDateTime());
    }

    void sitesAndNames()
    {
        Table t({ "1" }, {});
        QCOMPARE(t.data.getSiteByPatient(QStringLiteral("1500")), QStringLiteral("1"));
        // 3000000001 is above 2147483647, the largest 32-bit int, so the id has to be read as a
        // wider number.
        QCOMPARE(t.data.getSiteByPatient(QStringLiteral("3000000001")), QStringLiteral("1"));
        QCOMPARE(t.data.getSiteByPatient(QStringLiteral("x")), QString());
        QCOMPARE(t.data.getSiteByPatient(-1), QString());
        // Here pulse goes by 7, its column on the plate, where a query row calls it 5.
        QCOMPARE(t.data.getQcName(2, 7), QStringLiteral("PULSE"));
        QCOMPARE(t.data.getQcName(9, 7), QString());
    }
};

OST_TEST(ImpCellsTest)
#include "tst_impcells.moc"
