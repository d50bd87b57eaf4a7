/*
 * Checks the import table itself: how text is split into rows and headers, how a field map and a
 * plate give it columns, and how sorting and filtering change the rows a caller sees. Loading
 * comes first and sets up a plain map of the input columns; a plate and applyFieldMap can then put
 * other columns over the same stored rows. Row numbers follow the current order and filter, so a
 * record found by number may be another one after a sort or a filter change. Many tests need no
 * study and pass null for it.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/core/ImpData.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

// The delimiter and the header setting go in before load, which splits the lines by them. The text
// is copied because QTextStream needs a string it may write to. If more is given, it receives
// whether lines were left unread.
std::unique_ptr<ImpData> loaded(
    const QString &text, const QString &delimiter, bool header, int maxLines = 0, bool *more = nullptr)
{
    auto data = std::make_unique<ImpData>(nullptr);
    data->setDelimiter(delimiter);
    data->setHasHeaderRow(header);
    QString copy = text;
    QTextStream in(&copy);
    const bool left = data->load(in, maxLines);
    if (more)
        *more = left;
    return data;
}

// Gives the stored input values, not the mapped ones, and just the rows the filter shows. An empty
// value leaves nothing between two slashes, so a, b and an empty third value read a/b/.
QStringList rowsOf(const ImpData &data)
{
    QStringList out;
    for (int r = 0; r < data.numRows(); ++r)
        out.append(data.getImpRec(r)->values.join(QLatin1Char('/')));
    return out;
}

} // namespace

class ImpDataTest : public QObject
{
    Q_OBJECT
private slots:
    void loadByDelimiter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("headerRow");

        // The trailing delimiter counts as a third, empty value. Without a header line the names
        // are made from the column number, starting at 1.
        QTest::newRow("pipe, one trailing delimiter")
            << QStringLiteral("a|b|\nc||d\n") << QStringLiteral("|") << false << QStringList { "a/b/", "c//d" }
            << QStringList { "1 -F#1", "2 -F#2", "3 -F#3" };
        // A comma within quotes does not split and two quotes stand for one. The first line has
        // just two values and is padded to three, the width of the widest row.
        QTest::newRow("csv quotes and doubled quotes")
            << QStringLiteral("\"x,y\",\"say \"\"hi\"\"\"\na,b,\na,,b\n") << QStringLiteral(",") << false
            << QStringList { "x,y/say \"hi\"/", "a/b/", "a//b" } << QStringList { "1 -F#1", "2 -F#2", "3 -F#3" };
        QTest::newRow("csv pipe read as blank") << QStringLiteral("a|b,c\n") << QStringLiteral(",") << false
                                                << QStringList { "a b/c" } << QStringList { "1 -F#1", "2 -F#2" };
        QTest::newRow("tab pipe read as blank") << QStringLiteral("a|b\tc\n") << QStringLiteral("\t") << false
                                                << QStringList { "a b/c" } << QStringList { "1 -F#1", "2 -F#2" };
        // The header fixes the width at three: the 4 is cut off and the row with 5 gets two empty
        // values. Its empty second name becomes F#2.
        QTest::newRow("header cuts and pads")
            << QStringLiteral("ID||Pulse\n1|2|3|4\n5\n") << QStringLiteral("|") << true
            << QStringList { "1/2/3", "5//" } << QStringList { "1 -ID", "2 -F#2", "3 -Pulse" };
        // The header was asked for, but the first line is a comment, so the header row stays
        // empty. Nothing then sets a width, and the row with 4 is not padded.
        QTest::newRow("comment first line is no header")
            << QStringLiteral("# ID|Pulse\n\n1|2|3\n4\n") << QStringLiteral("|") << true << QStringList { "1/2/3", "4" }
            << QStringList {};
        QTest::newRow("comments and blank lines skipped")
            << QStringLiteral("#x\n\na|b\n#y\nc\n") << QStringLiteral("|") << false << QStringList { "a/b", "c/" }
            << QStringList { "1 -F#1", "2 -F#2" };
    }
    void loadByDelimiter()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(bool, header);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, headerRow);
        auto data = loaded(text, delimiter, header);
        QCOMPARE(rowsOf(*data), rows);
        QCOMPARE(data->getHeaderRow(), headerRow);
        QCOMPARE(data->getHeaders(), headerRow);
        QCOMPARE(data->numCols(), int(headerRow.size()));
        // With -1 the question is whether a field map has been applied at all; loading alone does
        // not count.
        QVERIFY(!data->isMapped(-1));
        for (int c = 0; c < data->numCols(); ++c)
            QVERIFY(!data->isMapped(c));
    }

    // Comment lines count towards the limit: five lines, limit five, leave
    // nothing; a sixth is left for loadRest, which widens the header row.
    void previewAndRest()
    {
        bool more = true;
        auto five = loaded(QStringLiteral("#c\na\nb\nc\nd\n"), QStringLiteral("|"), false, 5, &more);
        QVERIFY(!more);
        QCOMPARE(five->numRows(), 4);

        QString six = QStringLiteral("#c\na\nb\nc\nd\ne|f|g\n");
        ImpData data(nullptr);
        data.setDelimiter(QStringLiteral("|"));
        QTextStream in(&six);
        QVERIFY(data.load(in, 5));
        QCOMPARE(data.numRows(), 4);
        QCOMPARE(data.getHeaderRow().size(), 1);
        data.getImpRec(0)->inFilter = true;
        data.setShowFilter(true);
        // Reads on from where load stopped in the same stream. The line e|f|g makes the table
        // three wide, so the earlier row a becomes a//. The filter is switched off and its marks
        // are cleared.
        data.loadRest(in);
        QVERIFY(!data.isShowFilter());
        QVERIFY(!data.getImpRec(0)->inFilter);
        QCOMPARE(rowsOf(data).last(), QStringLiteral("e/f/g"));
        QCOMPARE(rowsOf(data).first(), QStringLiteral("a//"));
        QCOMPARE(data.getHeaderRow().size(), 3);
        // The field map stays as the preview made it.
        QCOMPARE(data.numCols(), 1);
    }

    void fieldMapAndValues()
    {
        auto data = loaded(QStringLiteral("1|2\n3|4\n"), QStringLiteral("|"), false);
        // Empty although the row holds 1, because no map has been applied yet. plainValue differs:
        // sortManyOrderedRows reads it straight after loading.
        QCOMPARE(data->getFieldValue(0, 0), QString());
        // Column 0 takes input 1, column 1 has no input and takes the fixed m, and column 2 takes
        // input 0. Row 1 holds 3 and 4, so its column 0 reads 4.
        data->applyFieldMap({ 1, -1, 0 }, { "A", "\nB", "1 -F#1" }, { "", "m", "" });
        QVERIFY(data->isMapped(-1));
        QVERIFY(data->isMapped(0));
        QVERIFY(!data->isMapped(1));
        // Past the input header row every header counts as mapped.
        QVERIFY(data->isMapped(2));
        QCOMPARE(data->getFieldValue(1, 0), QStringLiteral("4"));
        QCOMPARE(data->plainValue(1, 1), QStringLiteral("m"));
        QCOMPARE(data->getFieldValue(5, 0), QString());
        data->resetFieldMap();
        // The reset map runs over the two input columns again, not over the three columns that
        // were applied.
        QCOMPARE(data->getFieldMap(), (QList<int> { 0, 1 }));
        QVERIFY(!data->isMapped(-1));
    }

    void initPlateColumns()
    {
        QVERIFY(!ImpData(nullptr).initPlate(nullptr));
        impfixture::VitalsStudy s;
        ImpData data(&s.study);
        // A null plate is refused and leaves no columns behind, even when there is a study.
        QVERIFY(!data.initPlate(nullptr));
        QVERIFY(data.getAllFieldData().isEmpty());
        QVERIFY(data.initPlate(s.plate));
        const QList<FieldData *> cols = data.getAllFieldData();
        // 5 fixed, visit, pid, five fields, then screen, create and modify.
        QCOMPARE(cols.size(), 15);
        QCOMPARE(cols.at(0)->alias, QStringLiteral("VXSTATUS"));
        QCOMPARE(cols.at(0)->legal_range, QStringLiteral("1~3,7"));
        QCOMPARE(cols.at(3)->legal_range, QStringLiteral("254"));
        QCOMPARE(cols.at(4)->legal_range, QStringLiteral("2"));
        QCOMPARE(cols.at(4)->name, QStringLiteral("VXplate2"));
        QCOMPARE(cols.at(5)->alias, QStringLiteral("VISIT"));
        QCOMPARE(cols.at(7)->type, EDC_TYPE_NUMBER);
        QCOMPARE(cols.at(8)->type, EDC_TYPE_DATE);
        QCOMPARE(cols.at(9)->type, EDC_TYPE_UNKNOWN);
        QCOMPARE(cols.at(10)->type, EDC_TYPE_COMBO);
        QCOMPARE(cols.at(11)->type, EDC_TYPE_STRING);
        QVERIFY(!cols.at(11)->visible);
        QVERIFY(cols.at(9)->visible);
        QCOMPARE(cols.at(12)->alias, QStringLiteral("VXSCREEN"));
        QCOMPARE(cols.at(14)->format, QStringLiteral("yy/mm/dd hh:mm:ss"));
        // QRect built from two points includes both corners, so 1080 to 1089 is a box ten wide.
        QCOMPARE(cols.at(14)->box, QRect(QPoint(1080, 0), QPoint(1089, 9)));
        QCOMPARE(cols.at(2)->box, QRect(QPoint(0, 0), QPoint(9, 9)));
        QVERIFY(data.isReqField(5));
        QVERIFY(data.isReqField(6));
        QVERIFY(!data.isReqField(7));
        QVERIFY(!data.isReqField(2));
        QVERIFY(data.getFieldData(15) == nullptr);
        QVERIFY(data.getFieldData(-1) == nullptr);

        // In this study a sequence column takes place 5 and the visit moves on to 6, so the key
        // columns have no fixed place across studies.
        impfixture::VitalsStudy coded(true);
        ImpData barcoded(&coded.study);
        QVERIFY(barcoded.initPlate(coded.plate));
        QCOMPARE(barcoded.getFieldData(5)->alias, QStringLiteral("VXSEQ"));
        QCOMPARE(barcoded.getFieldData(6)->alias, QStringLiteral("VISIT"));
    }

    void metadataPlates()
    {
        impfixture::VitalsStudy s;
        ImpData data(&s.study);
        Plate reasons(&s.study, 510);
        QVERIFY(data.initPlate(&reasons));
        QCOMPARE(data.getAllFieldData().size(), 12);
        QCOMPARE(data.getFieldData(4)->legal_range, QStringLiteral("1~501"));
        QCOMPARE(data.getFieldData(5)->name, QStringLiteral("VXseq510"));
        QCOMPARE(data.getFieldData(10)->format, QStringLiteral("creator yy/mm/dd hh:mm:ss"));
        QVERIFY(data.isReqField(7));
        QVERIFY(!data.isReqField(9));

        Plate queries(&s.study, 511);
        // The same data now gets a second plate. Its columns replace the 12 of the first, giving
        // 22 and not 34.
        QVERIFY(data.initPlate(&queries));
        QCOMPARE(data.getAllFieldData().size(), 22);
        QCOMPARE(data.getFieldData(0)->legal_range, QStringLiteral("0~6,7"));
        QCOMPARE(data.getFieldData(21)->alias, QStringLiteral("VXQCUSE"));
        QCOMPARE(data.getFieldData(12)->description, QStringLiteral("QC Field Description"));
        for (int c : { 5, 7, 9, 10, 14, 15, 21 })
            QVERIFY(data.isReqField(c));
        QVERIFY(!data.isReqField(8));
    }

    void sortColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("expected");
        // Column 5 compares as numbers, 6 as 64-bit ids, others as text.
        QTest::newRow("numbers ascending") << 5 << int(Qt::AscendingOrder) << ",x,2,10";
        // The exact reverse of the ascending order, so the empty value and the x, first there,
        // come last here.
        QTest::newRow("numbers descending") << 5 << int(Qt::DescendingOrder) << "10,2,x,";
        // From 9007199254740992, which is 2 to the power 53, a double can no longer hold every
        // whole number. The id ending in 993 would round to the one ending in 992 and the two
        // would tie.
        QTest::newRow("ids beyond doubles")
            << 6 << int(Qt::AscendingOrder) << "9007199254740992,9007199254740993,9007199254740994,9007199254740995";
        QTest::newRow("text") << 0 << int(Qt::AscendingOrder) << "a,b,c,d";
    }
    void sortColumns()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, expected);
        // Each line has eight values: a letter, five empty ones, an id at 6 and a number at 7. The
        // rows are stored out of order for each of these three columns.
        const QString text = QStringLiteral("b||||||9007199254740995|10\n"
                                            "d||||||9007199254740993|x\n"
                                            "a||||||9007199254740994|2\n"
                                            "c||||||9007199254740992|\n");
        auto data = loaded(text, QStringLiteral("|"), false);
        // Columns 5 and 6 as the keys, input column 7 and 6 feeding them.
        data->applyFieldMap({ 0, 1, 2, 3, 4, 7, 6 }, { "0", "1", "2", "3", "4", "5", "6" }, {});
        data->sort(column, Qt::SortOrder(order));
        QStringList got;
        for (int r = 0; r < data->numRows(); ++r)
            got.append(data->plainValue(r, column == 6 ? 6 : column));
        QCOMPARE(got.join(QLatin1Char(',')), expected);
    }

    void sortByDateWithFilter()
    {
        impfixture::VitalsStudy s;
        ImpData data(&s.study);
        data.setDelimiter(QStringLiteral("|"));
        // The years tell dates from text: 99 is 1999 and comes before 00 and 05, while text order
        // would put it last. The third row is no date at all.
        QString text = QStringLiteral("a|99/12/31\nb|05/01/02\nc|not a date\nd|00/01/01\n");
        QTextStream in(&text);
        data.load(in, 0);
        QVERIFY(data.initPlate(s.plate));
        // One entry for each of the 15 plate columns, with -1 for those that get no input. Column
        // 8 is the date column and reads input 1.
        QList<int> map(15, -1);
        map[0] = 0;
        map[8] = 1;
        QStringList headers;
        for (int c = 0; c < 15; ++c)
            headers.append(QStringLiteral("h%1").arg(c));
        data.applyFieldMap(map, headers, QStringList(15, QString()));
        data.getImpRec(1)->inFilter = true; // b
        data.getImpRec(3)->inFilter = true; // d
        data.setShowFilter(true);
        data.sort(8, Qt::AscendingOrder);
        QVERIFY(data.isShowFilter());
        QCOMPARE(rowsOf(data), (QStringList { "d/00/01/01", "b/05/01/02" }));
        // With the filter off all four rows are in order, so the sort also reached the rows that
        // were hidden.
        data.setShowFilter(false);
        // Day numbers come before a text that is no date.
        QCOMPARE(rowsOf(data), (QStringList { "a/99/12/31", "d/00/01/01", "b/05/01/02", "c/not a date" }));
        QVERIFY(!ImpData::isInSorting());
    }

    // The patient id column of a plate compares as 64-bit ids, which doubles
    // cannot tell apart.
    void sortPatientIds()
    {
        impfixture::VitalsStudy s;
        ImpData data(&s.study);
        data.setDelimiter(QStringLiteral("|"));
        QString text = QStringLiteral("9007199254740993\n9007199254740992\nx\n");
        QTextStream in(&text);
        data.load(in, 0);
        QVERIFY(data.initPlate(s.plate));
        QList<int> map(15, -1);
        map[6] = 0;
        QStringList headers;
        for (int c = 0; c < 15; ++c)
            headers.append(QStringLiteral("h%1").arg(c));
        data.applyFieldMap(map, headers, QStringList(15, QString()));
        QCOMPARE(data.getFieldData(6)->field->getNumber(true), 6u);
        data.sort(6, Qt::AscendingOrder);
        // The x comes before the ids here and after them when descending, unlike a bad date, which
        // follows the good ones in ascending order.
        QCOMPARE(rowsOf(data), (QStringList { "x", "9007199254740992", "9007199254740993" }));
        data.sort(6, Qt::DescendingOrder);
        QCOMPARE(rowsOf(data), (QStringList { "9007199254740993", "9007199254740992", "x" }));
    }

    void sortEdges()
    {
        auto one = loaded(QStringLiteral("b\n"), QStringLiteral("|"), false);
        one->sort(0, Qt::DescendingOrder);
        QCOMPARE(rowsOf(*one), QStringList { "b" });
        auto two = loaded(QStringLiteral("b|1\na|2\n"), QStringLiteral("|"), false);
        // The table has columns 0 and 1 only, so a sort by column 2 must leave the order as it
        // was.
        two->sort(2, Qt::AscendingOrder);
        QCOMPARE(rowsOf(*two), (QStringList { "b/1", "a/2" }));
        // This form takes a first and a second column: it sorts by column 1, so 2 comes before 1
        // when descending.
        two->sort(1, 0, Qt::DescendingOrder);
        QCOMPARE(rowsOf(*two), (QStringList { "a/2", "b/1" }));
        auto ties = loaded(QStringLiteral("x|2\nx|1\ny|0\n"), QStringLiteral("|"), false);
        // The two x rows tie on column 0 and are put in order by column 1, which turns x/2, x/1
        // into x/1, x/2.
        ties->sort(0, 1, Qt::AscendingOrder);
        QCOMPARE(rowsOf(*ties), (QStringList { "x/1", "x/2", "y/0" }));
    }

    // Rows already in order, the case that drives a naive quicksort deep.
    void sortManyOrderedRows()
    {
        QString text;
        // The longest line is six digits and a line feed, so eight characters a row are enough and
        // the text does not have to grow.
        text.reserve(200000 * 8);
        for (int i = 0; i < 200000; ++i)
            text += QString::number(i) + QLatin1Char('\n');
        auto data = loaded(text, QStringLiteral("|"), false);
        QCOMPARE(data->numRows(), 200000);
        data->sort(0, Qt::AscendingOrder);
        // Column 0 compares as text, so 10 follows 1 directly and 2 comes much later.
        QCOMPARE(data->plainValue(0, 0), QStringLiteral("0"));
        QCOMPARE(data->plainValue(1, 0), QStringLiteral("1"));
        QCOMPARE(data->plainValue(2, 0), QStringLiteral("10"));
    }

    void filterAndClear()
    {
        auto data = loaded(QStringLiteral("a\nb\nc\n"), QStringLiteral("|"), false);
        data->getImpRec(2)->inFilter = true;
        // Marking a record is not enough; the filter has to be shown for the rows to shrink. After
        // that, row 0 is the record c, and row 1 is past the end and gives null.
        data->setShowFilter(true);
        QCOMPARE(data->numRows(), 1);
        QCOMPARE(data->getImpRec(0)->values.first(), QStringLiteral("c"));
        QVERIFY(data->getImpRec(1) == nullptr);
        // Clears the marks but remembers them, so that revertFilter can put the mark back on c.
        data->resetFilter();
        QVERIFY(!data->getImpRec(0)->inFilter);
        data->revertFilter();
        QVERIFY(data->getImpRec(0)->inFilter);
        // Drops the rows, the columns and the shown filter together, so the next load does not
        // start with rows hidden.
        data->clear();
        QCOMPARE(data->numRows(), 0);
        QCOMPARE(data->numCols(), 0);
        QVERIFY(!data->isShowFilter());
    }

    void recordOperations()
    {
        ImpRec r;
        r.resize(2);
        // A negative size is ignored and the two values stay.
        r.resize(-1);
        QCOMPARE(r.values.size(), 2);
        r.setField(1, QStringLiteral("v"));
        // Index 5 is past the two values. The write must leave value 1 alone, and reads at -1 and
        // 2 give an empty string.
        r.setField(5, QStringLiteral("w"));
        QCOMPARE(r.getField(1), QStringLiteral("v"));
        QCOMPARE(r.getField(-1), QString());
        QCOMPARE(r.getField(2), QString());
        QVERIFY(!r.valid && !r.permitted && !r.illegal && !r.formatted && !r.inFilter);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// which the last line does.
OST_TEST(ImpDataTest)
#include "tst_impdata.moc"
