/*
 * Tests the field chooser over a single vital signs record, both as the editor of a view's field
 * list and as the column chooser of a table. A list is built in a map, given to the form, and the
 * form's widgets and slots are then driven directly; results are read back from the chooser's
 * rows, the view field text or the list's column order and visibility. Field indexes in the list
 * count from 0 while the numbers shown and typed count from 1. Dialog answers go through
 * ModalSeam, which is cleared before every test.
 */
#include "ListFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "lists/gui/FieldForm.h"
#include "lists/gui/common/VXtableView.h"
#include "widgets/ModalSeam.h"

using namespace listtest;

namespace {

// Leaving out the leading d, the pieces count from 1 as the chooser's numbers do: 72.5 is number 9
// and 128 is number 10, the pressure the blinded test relies on. The piece after 72.5 thus has
// field index 9.
const QByteArray vitals = "d|1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|1|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/03 10:00:00|\n";

// The shown numbers of the chooser's rows, "n" for a checked and "(n)" for
// an unchecked row.
QStringList rows(const FieldForm &form)
{
    QStringList out;
    for (int r = 0; r < form.fldTbl->rowCount(); ++r) {
        const QString n = form.fldTbl->item(r, 1)->text();
        // 2 is Qt::Checked, so a row in the partial state (1) would also come out in parentheses.
        out.append(form.fldTbl->item(r, 0)->data(Qt::CheckStateRole).toInt() == 2 ? n : QStringLiteral("(%1)").arg(n));
    }
    return out;
}

// Gives its result in the notation of rows(), so whole lists can be compared. Both ends are
// included: numbers(10, 12, false) is (10), (11), (12). A from above to gives an empty list.
QStringList numbers(int from, int to, bool checked)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out.append(checked ? QString::number(n) : QStringLiteral("(%1)").arg(n));
    return out;
}

// Opens the chooser as the List tab does, answered at once.
void open(FieldForm &form)
{
    // The answer must be set before exec(), which would otherwise wait for a user. The tests go on
    // using the closed form's widgets and slots afterwards.
    ModalSeam::setNextAnswer(QStringLiteral("FieldForm"), 0);
    form.exec();
}

// Makes the row current before changing its box, as a click would, so a later move acts on this
// row unless another is chosen.
void check(FieldForm &form, int row, bool on)
{
    form.fldTbl->setCurrentCell(row, 0);
    form.fldTbl->item(row, 0)->setData(Qt::CheckStateRole, on ? 2 : 0);
}

} // namespace

// The plate listing's field chooser over the demo study's vital signs plate
// (15 columns): view field lists, the listing's columns and their order, and
// the field a site user may not see.
class FieldFormTest : public QObject, DemoLists
{
    Q_OBJECT

private slots:
    void initTestCase() { OST_OPEN_LIST_DEMO(); }

    void init() { ModalSeam::clear(); }

    // The valid column is only the return value and does not tell whether the text was used: 0, *
    // and 2,16 return false, an empty text and 5-3 return true, and all five leave every field
    // checked in natural order.
    void viewFieldTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chosen");
        const QStringList all = numbers(1, 15, true);
        // Named fields come first in the order of the text, the others follow unchecked in
        // ascending order. On the way out 9,8 stays two entries because only ascending neighbours
        // fold into a run.
        QTest::newRow("runs out of order")
            << "1-3,5,9,8" << true
            << (QStringList({ "1", "2", "3", "5", "9", "8", "(4)", "(6)", "(7)" }) + numbers(10, 15, false))
            << "1-3,5,9,8";
        // The 3 inside 1-4 is passed over since it already stands first, leaving 3, 1, 2, 4. Now 2
        // and 4 are no longer neighbours, so the text comes back as 3,1-2,4.
        QTest::newRow("a repeat is skipped")
            << "3,1-4" << true << (QStringList({ "3", "1", "2", "4" }) + numbers(5, 15, false)) << "3,1-2,4";
        QTest::newRow("field 0") << "0" << false << all << "1-15";
        QTest::newRow("every field") << "*" << false << all << "1-15";
        // One number past the 15 fields discards the whole text, the good 2 included.
        QTest::newRow("beyond the plate") << "2,16" << false << all << "1-15";
        QTest::newRow("empty") << "" << true << all << "1-15";
        QTest::newRow("unreadable") << "5-3" << true << all << "1-15";
    }

    void viewFieldTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosen);
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords, vitals);
        FieldForm form(nullptr, true);
        form.setStudy(monitor.study.get());
        QCOMPARE(form.populateViewFields(list, text), valid);
        QCOMPARE(rows(form), shown);
        QCOMPARE(form.okBtn->text(), QStringLiteral("&OK"));
        QVERIFY(form.resetBtn->isEnabled());
        QCOMPARE(form.pltLbl->text(), QStringLiteral("Page: 002 - ") + list->getPlateDesc());
        form.slotOk();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.getViewFields(), chosen);
        // View mode changes nothing in the listing.
        QVERIFY(!list->isOrderChanged());
        QVERIFY(!list->hasHiddenField());
    }

    void applyingReordersAndHidesTheListingsColumns()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords, vitals);
        VXtableView table;
        table.setDataSource(list);
        FieldForm form(nullptr, false);
        form.setDataTable(&table);
        form.setStudy(monitor.study.get());
        open(form);
        QCOMPARE(rows(form), numbers(1, 15, true));
        QVERIFY(!form.okBtn->isEnabled());

        form.fldTbl->setCurrentCell(0, 0);
        form.slotEnableMove();
        QVERIFY(!form.upBtn->isEnabled());
        QVERIFY(form.downBtn->isEnabled());
        form.slotMoveDown();
        QVERIFY(form.okBtn->isEnabled());
        // Row 11 shows number 12 and stands for field index 11; the move touched only rows 0 and
        // 1.
        check(form, 11, false);
        // Cancel leaves the listing as it was, and the next opening shows it.
        form.slotCancel();
        QVERIFY(!list->isOrderChanged());
        QVERIFY(!list->hasHiddenField());
        open(form);
        QCOMPARE(rows(form), numbers(1, 15, true));

        // No row is chosen here although row 11 was current before the cancel. The expected swap
        // of the first two fields therefore needs the new opening to stand on row 0.
        form.slotMoveDown();
        check(form, 11, false);
        form.slotOk();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QList<int> order;
        for (int f = 0; f < 15; ++f)
            order.append(f);
        order.swapItemsAt(0, 1);
        QCOMPARE(list->getColumnOrder(), order);
        QVERIFY(!list->getFieldDataByNumber(11)->visible);
        open(form);
        QCOMPARE(rows(form).mid(0, 3), QStringList({ "2", "1", "3" }));
        QCOMPARE(rows(form).at(11), QStringLiteral("(12)"));

        // Unchecking every row leaves Apply off; Re-set offers the natural
        // order with every field, Apply at once since one was hidden.
        form.deselCk->setChecked(true);
        QVERIFY(!form.okBtn->isEnabled());
        check(form, 4, true);
        QVERIFY(form.okBtn->isEnabled());
        QVERIFY(!form.deselCk->isChecked());
        form.slotResetOrder();
        QCOMPARE(rows(form), numbers(1, 15, true));
        QVERIFY(form.okBtn->isEnabled());
        form.slotOk();
        // The order was applied twice, yet the flag is expected off: it tells whether the order
        // differs from the natural one, not whether one was ever set.
        QVERIFY(!list->isOrderChanged());
        QVERIFY(!list->hasHiddenField());
    }

    void aBlindedFieldNeverShowsAndKeepsItsPlace()
    {
        // The site user may not see the hidden systolic pressure (shown
        // number 10).
        ListDataMap map(site.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords, vitals);
        VXtableView table;
        table.setDataSource(list);
        FieldForm form(nullptr, false);
        form.setDataTable(&table);
        form.setStudy(site.study.get());
        open(form);
        // Only 14 rows are left, so from row 9 on a row no longer equals its field index: row 9
        // shows number 11.
        QCOMPARE(rows(form), numbers(1, 9, true) + numbers(11, 15, true));
        form.fldTbl->setCurrentCell(0, 0);
        form.slotMoveDown();
        form.slotOk();
        QList<int> order;
        // All 15 indexes are expected, the blinded one included, since the list keeps index 9 in
        // its order even when the chooser has no row for it.
        for (int f = 0; f < 15; ++f)
            order.append(f);
        order.swapItemsAt(0, 1);
        QCOMPARE(list->getColumnOrder(), order);
        QVERIFY(!list->getFieldDataByNumber(9)->visible);

        // A saved view naming it applies without it.
        form.setSelectByView(true);
        QVERIFY(form.populateViewFields(list, QStringLiteral("7,10,1-6")));
        QVERIFY(!rows(form).contains(QStringLiteral("10")));
        form.slotOk();
        form.setSelectByView(false);
        // The text 7,10,1-6 turns into indexes 6, 9, 0 to 5. The blinded index 9 takes the place
        // the view names but stays invisible, and number 8 (index 7), which the view leaves out,
        // is hidden.
        QCOMPARE(list->getColumnOrder().mid(0, 7), QList<int>({ 6, 9, 0, 1, 2, 3, 4 }));
        QVERIFY(!list->getFieldDataByNumber(9)->visible);
        QVERIFY(list->getFieldDataByNumber(0)->visible);
        QVERIFY(!list->getFieldDataByNumber(7)->visible);

        // Nor does it enter a view defined by this user.
        FieldForm viewForm(nullptr, true);
        viewForm.setStudy(site.study.get());
        QVERIFY(viewForm.populateViewFields(list, QStringLiteral("1-3,10")));
        viewForm.slotOk();
        QCOMPARE(viewForm.getViewFields(), QStringLiteral("1-3"));
    }

    void namesOfTypesAndMetadataPages()
    {
        FieldForm form(nullptr, false);
        QCOMPARE(form.typeToName(EDC_FieldType(0)), QStringLiteral("unknown"));
        QCOMPARE(form.typeToName(EDC_FieldType(10)), QStringLiteral("unknown"));
        QCOMPARE(form.typeToName(EDC_FieldType(8)), QStringLiteral("choice"));
        ListDataMap map(monitor.study.get(), &task);
        const QList<std::pair<int, QString>> pages { { 510, "Page: metadata - Reasons" },
            { 511, "Page: metadata - Queries" }, { 999, "Page: metadata - Lost" } };
        FieldForm viewForm(nullptr, true);
        viewForm.setStudy(monitor.study.get());
        for (const auto &[plate, label] : pages) {
            QVERIFY(viewForm.populateViewFields(addList(map, plate), QString()));
            QCOMPARE(viewForm.pltLbl->text(), label);
        }
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it.
OST_TEST(FieldFormTest)

#include "tst_fieldform.moc"
