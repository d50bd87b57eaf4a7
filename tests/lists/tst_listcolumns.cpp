/*
 * Checks how a list gets its columns and how they are ordered, named and hidden. A ListData knows
 * its kind from the plate number alone, but has no columns until a map accepts it or init is
 * called with a study. After that a column has two indexes: its fixed number, used by
 * getFieldDataByNumber, and its display position, used by getFieldData and getHeader. The two
 * agree until setFieldDataOrder changes the order, and resetFieldDataOrder brings them together
 * again.
 */
#include "ListFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/Plate.h"

using namespace listtest;

// The columns a list builds for each kind, their order and headers, and the
// map that owns the lists.
class ListColumnsTest : public QObject, DemoLists
{
    Q_OBJECT

private slots:
    void initTestCase() { OST_OPEN_LIST_DEMO(); }

    void kindFollowsThePlate()
    {
        // Three plate numbers are reserved: 510 for reasons, 511 for queries and 999 for lost
        // pages. Other plates, such as 12, hold data. No study is needed to tell.
        QCOMPARE(ListData(510).getListKind(), ListData::LIST_REASON);
        QCOMPARE(ListData(511).getListKind(), ListData::LIST_QUERY);
        QCOMPARE(ListData(999).getListKind(), ListData::LIST_LOST);
        QCOMPARE(ListData(12).getListKind(), ListData::LIST_DATA);
    }

    void eachKindHasItsColumns()
    {
        ListDataMap map(monitor.study.get(), &task);
        for (int plate : { 2, 510, 511, 999 })
            map.addListData(new ListData(plate));

        // Plate 2: the keys, its seven fields (visit and patient id among
        // them) and the three trailing columns.
        ListData *data = map.getListData(2);
        // Five keys, seven fields and three trailing columns make 15, so the fields are columns 5
        // to 11 and the trailing ones 12 to 14.
        QCOMPARE(data->numCols(), 15);
        const QStringList unique = data->getAllUniqueHeaders(false);
        QCOMPARE(unique.mid(0, 5), QStringList({ "VXstatus2", "VXvalid2", "VXraster2", "VXstudy2", "VXplate2" }));
        QCOMPARE(unique.mid(12), QStringList({ "VXscreenstat2", "VXcreate2", "VXmodify2" }));
        // With true, each header is prefixed by its column number counted from 1, so column 0
        // reads "1:".
        QCOMPARE(data->getAllGenericHeaders(true).mid(0, 2), QStringList({ "1:VXSTATUS", "2:VXVALID" }));
        QCOMPARE(data->getFieldDataByNumber(0)->legal_range, QStringLiteral("0~3"));
        // QRect takes both corners as inside the box, so this one is 10 by 10.
        QCOMPARE(data->getFieldDataByNumber(14)->box, QRect(QPoint(0, 1080), QPoint(9, 1089)));
        QVERIFY(data->getFieldDataByNumber(8)->field);
        QCOMPARE(data->getFieldDataByNumber(10)->type, EDC_TYPE_VAS);
        // Before any reordering, a column's display position equals its number.
        for (int i = 0; i < data->numCols(); ++i)
            QCOMPARE(data->getFieldDataByNumber(i)->column, i);

        ListData *queries = map.getListData(511);
        // These seventeen names are columns 5 to 21, which puts VXqc_report at 9 and VXqc_problem
        // at 14, the numbers used below.
        QCOMPARE(queries->getAllUniqueHeaders(false).mid(5),
            QStringList({ "VXseq511", "VXpid", "VXqc_field", "VXqc_center", "VXqc_report", "VXqc_page", "VXqc_reply",
                "VXqc_name", "VXqc_value", "VXqc_problem", "VXqc_refax", "VXqc_query", "VXqc_note", "VXqc_create",
                "VXqc_modify", "VXqc_resolve", "VXqc_usage" }));
        // The problem codes' legal values run in the study's sort order,
        // as its problem list does: "Missing" after the study's codes.
        QCOMPARE(queries->getFieldDataByNumber(14)->legal_range, QStringLiteral("2~6,21~23,30~31,1"));
        QCOMPARE(queries->getFieldDataByNumber(9)->format, QStringLiteral("yymmdd"));
        QCOMPARE(queries->getFieldDataByNumber(0)->legal_range, QStringLiteral("0~6"));
        QCOMPARE(queries->getPlateDesc(), QStringLiteral("Quality Control Notes"));

        ListData *reasons = map.getListData(510);
        QCOMPARE(reasons->getAllGenericHeaders(false).mid(5),
            QStringList({ "VXSEQ", "VXPID", "VXRSNFLD", "VXRSNCDE", "VXRSNTXT", "VXRSNCRT", "VXRSNMDF" }));
        QCOMPARE(reasons->getFieldDataByNumber(9)->type, EDC_TYPE_TEXT);

        ListData *lost = map.getListData(999);
        // Unlike a data plate's headers, these carry no plate number. Column 7 is the reason code.
        QCOMPARE(lost->getAllUniqueHeaders(false),
            QStringList({ "VXstatus", "VXvalid", "VXraster", "VXstudy", "VXplate", "VXseq", "VXpid", "VXreason_code",
                "VXreason_text", "VXcreate", "VXmodify" }));
        QCOMPARE(lost->getFieldDataByNumber(7)->legal_range, QStringLiteral("1~10"));
    }

    void problemOrderFollowsTheStudysCodes()
    {
        ListDataMap map(monitor.study.get(), &task);
        auto *queries = new ListData(511);
        map.addListData(queries);
        // The study's display order, the page-level codes included where it
        // puts them.
        const QList<int> sorted = monitor.study->qcProbMap.getSortedCodeList(true);
        QVERIFY(sorted.contains(21) && sorted.contains(23));
        for (int at = 0; at < sorted.size(); ++at)
            QCOMPARE(queries->getQcProbOrder(sorted.at(at)), at);
        // Code 50 is not in the study's list and gets 50 - 1000 = -950, which sorts it ahead of
        // the listed codes, whose places start at 0.
        QCOMPARE(queries->getQcProbOrder(50), -950);
        // With the built-in codes alone, which all sort alike, the order is
        // by number: 1, 3, 21, 23, the page-level codes last.
        Study builtIn;
        builtIn.qcProbMap.initVXcodes();
        ListData plain(511);
        // Calling init directly gives the list a study without a map. The study is declared first,
        // so it outlives the list that refers to it.
        plain.init(nullptr, &builtIn, nullptr, nullptr);
        QList<int> order;
        for (int code : { 23, 21, 3, 1 })
            order.append(plain.getQcProbOrder(code));
        // The results are places in the list, not codes: 21 gets 6 because six codes come before
        // it, and 23 gets 8.
        QCOMPARE(order, (QList<int> { 8, 6, 2, 0 }));
        // Not initialised: the code itself.
        QCOMPARE(ListData(511).getQcProbOrder(50), 50);
    }

    void theMapKeepsTheFirstListOfAPlate()
    {
        ListDataMap map(monitor.study.get(), &task);
        auto *first = new ListData(1);
        map.addListData(first);
        // This list can live on the stack only because the map turns it down. A list the map
        // accepts belongs to the map and must come from new.
        ListData second(1);
        map.addListData(&second);
        QCOMPARE(map.getListData(1), first);
        // The refused list was never initialised, so it has no columns.
        QCOMPARE(second.numCols(), 0);
        // A null list has to be ignored; the test passes this line if nothing happens.
        map.addListData(nullptr);
        // A plate the study lacks gets no columns.
        auto *none = new ListData(7);
        map.addListData(none);
        QCOMPARE(none->numCols(), 0);
        // The plate has no description to show, so its number stands in, padded to three digits.
        QCOMPARE(none->getPlateDesc(), QStringLiteral("007"));
        // Without columns even position 0 gives null, so callers have to check the result.
        QCOMPARE(none->getFieldData(0), nullptr);
    }

    void displayOrderAndHeaders()
    {
        ListDataMap map(monitor.study.get(), &task);
        auto *list = new ListData(2);
        map.addListData(list);
        QList<int> order = list->getColumnOrder();
        // An order must name all the columns; this one has 14 of 15.
        QVERIFY(!list->setFieldDataOrder(order.mid(1)));
        // False also means that nothing changed, so the result alone does not tell a refused order
        // from an identical one.
        QVERIFY(!list->setFieldDataOrder(order));
        QVERIFY(!list->isOrderChanged());
        // Column 7 moves to position 2 and column 2 to position 7; the checks below follow column
        // 7.
        order.swapItemsAt(2, 7);
        QVERIFY(list->setFieldDataOrder(order));
        QVERIFY(list->isOrderChanged());
        QCOMPARE(list->getFieldColumn(7), 2);
        QCOMPARE(list->getFieldData(2), list->getFieldDataByNumber(7));
        // The number in front belongs to the column and not to its position: column 7 reads "8:"
        // although it now stands at position 2.
        QCOMPARE(list->getHeader(2, true, true), QStringLiteral("8:") + list->getAllUniqueHeaders(false).at(7));
        QCOMPARE(list->getHeaders(false).at(2), list->getAllGenericHeaders(false).at(7));
        QCOMPARE(list->getFieldDesc(2), list->getFieldDataByNumber(7)->field->getDesc());
        QCOMPARE(list->getHeader(-1, true, false), QString());
        QCOMPARE(list->getHeader(15, true, false), QString());
        // An order that shows one column twice is refused.
        QList<int> twice = order;
        // The length is still right, but one column appears twice and another is missing.
        twice[0] = twice[1];
        QVERIFY(!list->setFieldDataOrder(twice));
        QVERIFY(list->resetFieldDataOrder());
        QVERIFY(!list->isOrderChanged());
    }

    void hiddenColumnsDependOnBlindedAccess()
    {
        for (Session *s : { &monitor, &site }) {
            ListDataMap map(s->study.get(), &task);
            auto *list = new ListData(2);
            map.addListData(list);
            // Only the monitor is expected to have blinded access, so this one flag gives the
            // expected result for both sessions.
            const bool blinded = s == &monitor;
            QCOMPARE(list->isBlindedAccess(), blinded);
            // Systolic pressure is hidden, weight masked (a masked column
            // stays visible and is painted over).
            QCOMPARE(list->getFieldDataByNumber(9)->visible, blinded);
            QVERIFY(list->getFieldDataByNumber(8)->visible);
            QCOMPARE(list->hasHiddenField(), !blinded);
            // Shows the column by hand to prove that the reset works out visibility again from the
            // rights: for the site user it goes back to hidden, for the monitor it stays visible.
            list->getFieldDataByNumber(9)->visible = true;
            list->resetFieldDataOrder();
            QCOMPARE(list->getFieldDataByNumber(9)->visible, blinded);
        }
    }
};

OST_TEST(ListColumnsTest)
#include "tst_listcolumns.moc"
