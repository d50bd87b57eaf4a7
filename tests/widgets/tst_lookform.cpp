/*
 * Checks LookForm, a picker that splits values such as "12 - Visit 12" into a table row and hands
 * the chosen value back. Values go in through addValue() or addValueList(), are sorted by clicks
 * on the headings, and come out through getValue(), getValueList() or the ValueSelected signal.
 * The table has four columns: number, name, an id for sorting by number and the insertion order,
 * the last two hidden. Several checks depend on state the form keeps between calls, such as the
 * sort direction and the insertion counter.
 */
#include "OstTest.h"

#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>

namespace {
// Reads one column from top to bottom as the table stands now, so the result shows the present
// sort order.
QStringList column(const LookForm &form, int col)
{
    QStringList texts;
    for (int row = 0; row < form.lookList->rowCount(); ++row)
        texts << form.lookList->item(row, col)->text();
    return texts;
}

// Clicks the middle of a heading, away from the edges where a press would start resizing the
// column. The event goes to the header's viewport, the widget that receives the mouse, in that
// viewport's coordinates.
void clickHeading(LookForm &form, int section, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QHeaderView *header = form.lookList->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
}
} // namespace

class LookFormTest : public QObject
{
    Q_OBJECT
private slots:
    // A prepared answer is static state and would otherwise reach the next test that runs a
    // dialog.
    void cleanup() { ModalSeam::clear(); }

    void rowsFromValues_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("numberHidden");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("value");
        // Without a number in any value the number column is hidden, the row holds "0" there, and
        // the result is the name alone.
        QTest::newRow("no number") << QStringList { "Visit one" } << 0 << true << "0"
                                   << "Visit one"
                                   << "0"
                                   << "Visit one";
        // Only the first " - " splits, so the name may contain the separator itself. The id is the
        // number padded with zeros to twelve characters.
        QTest::newRow("split at first separator") << QStringList { "12 - Visit 12 - follow up" } << 0 << false << "12"
                                                  << "Visit 12 - follow up"
                                                  << "000000000012"
                                                  << "12 - Visit 12 - follow up";
        // The first value shows the number column, so the second one, which has no number, comes
        // back with "0 - " before its name.
        QTest::newRow("later value without number")
            << QStringList { "1 - Baseline", "Unscheduled" } << 1 << false << "0"
            << "Unscheduled"
            << "0"
            << "0 - Unscheduled";
        // The cell and the padded id keep the blanks around the number, " 7 " plus nine zeros
        // making twelve characters; the result drops them.
        QTest::newRow("number trimmed in the result") << QStringList { " 7  - Seven" } << 0 << false << " 7 "
                                                      << "Seven"
                                                      << "000000000 7 "
                                                      << "7 - Seven";
    }

    void rowsFromValues()
    {
        QFETCH(QStringList, values);
        QFETCH(int, row);
        QFETCH(bool, numberHidden);
        LookForm form;
        form.addValueList(values, false);
        QCOMPARE(form.lookList->isColumnHidden(0), numberHidden);
        QVERIFY(form.lookList->isColumnHidden(2));
        QVERIFY(form.lookList->isColumnHidden(3));
        QTEST(form.lookList->item(row, 0)->text(), "number");
        QTEST(form.lookList->item(row, 1)->text(), "name");
        QTEST(form.lookList->item(row, 2)->text(), "id");
        // Nothing is sorted here, so the row equals the insertion order: row 1 holds "0000000001".
        QCOMPARE(form.lookList->item(row, 3)->text(), QString::number(row).rightJustified(10, QLatin1Char('0')));
        QVERIFY(!(form.lookList->item(row, 1)->flags() & Qt::ItemIsEditable));
        form.lookList->setCurrentCell(row, 1);
        QTEST(form.getValue(), "value");
    }

    void emptyValueAddsNothing()
    {
        LookForm form;
        // The empty value does not use up an insertion number either: the next value still gets 0.
        form.addValue(QString());
        QCOMPARE(form.count(), 0);
        form.addValue(QStringLiteral("1 - A"));
        QCOMPARE(form.lookList->item(0, 3)->text(), QStringLiteral("0000000000"));
        // Besides removing the rows, clear() starts the insertion numbers again and shows the
        // number column, which the next value without a number hides.
        form.clear();
        QCOMPARE(form.count(), 0);
        QVERIFY(!form.lookList->isColumnHidden(0));
        form.addValue(QStringLiteral("B"));
        QVERIFY(form.lookList->isColumnHidden(0));
        QCOMPARE(form.lookList->item(0, 3)->text(), QStringLiteral("0000000000"));
    }

    void sortingByNumberNameAndOrder()
    {
        LookForm names;
        names.addValueList({ "Zeta", "alpha", "Beta" }, true);
        // Names compare by character code, so capitals come before small letters.
        QCOMPARE(column(names, 1), QStringList({ "Beta", "Zeta", "alpha" }));
        LookForm form;
        form.addValueList({ "10 - Ten", "9 - Nine", "100 - Hundred" }, true);
        // Compared as plain text the numbers would come out as 10, 100, 9; the zero-padded ids
        // give 9, 10, 100.
        QCOMPARE(column(form, 0), QStringList({ "9", "10", "100" }));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Filling the list already sorted it upwards, so the first click on the heading sorts
        // downwards.
        clickHeading(form, 0);
        QCOMPARE(column(form, 0), QStringList({ "100", "10", "9" }));
        // One flag serves all columns: the next sort is ascending again.
        clickHeading(form, 1);
        QCOMPARE(column(form, 1), QStringList({ "Hundred", "Nine", "Ten" }));
        // Shift sorts by insertion order, continuing the alternation.
        clickHeading(form, 1, Qt::ShiftModifier);
        // The values went in as 10, 9, 100, and this sort runs downwards, so they appear as 100,
        // 9, 10. With Shift held it does not matter which heading is clicked: the next click, on
        // heading 0, turns the same order round.
        QCOMPARE(column(form, 0), QStringList({ "100", "9", "10" }));
        clickHeading(form, 0, Qt::ShiftModifier);
        QCOMPARE(column(form, 0), QStringList({ "10", "9", "100" }));
        QTest::mouseClick(form.lookList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    void applyEmitsAndCloses()
    {
        LookForm form;
        QSignalSpy spy(&form, &LookForm::ValueSelected);
        form.show();
        // With no row to take, the signal is still sent, with an empty string, and the dialog
        // still ends with result 1.
        form.slotApply();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), 1);
    }

    void rangeKeepsPickerOpen()
    {
        LookForm form;
        // With this off, applying a value whose number is a range such as "1-3" sends the signal
        // but leaves the picker open; a single number closes it as usual. The hyphen in "1-3" has
        // no blanks round it, so it does not split the value.
        form.closeOnRange = false;
        form.addValueList({ "1-3 - Visits 1 to 3", "4 - Visit 4" }, false);
        QSignalSpy spy(&form, &LookForm::ValueSelected);
        form.show();
        form.lookList->setCurrentCell(0, 1);
        form.slotApply();
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("1-3 - Visits 1 to 3"));
        QVERIFY(form.isVisible());
        form.lookList->setCurrentCell(1, 1);
        // Return in the table applies the current row just as slotApply() does.
        QTest::keyClick(form.lookList, Qt::Key_Return);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("4 - Visit 4"));
        QVERIFY(!form.isVisible());
    }

    void multiSelectionGivesNumbers()
    {
        LookForm form(nullptr, true);
        form.addValueList({ "007 - A", "0 - B", "3 - C" }, false);
        form.lookList->clearSelection();
        QCOMPARE(form.getValueList(), QString());
        form.lookList->selectRow(0);
        // Select adds row 1 to the selection; a plain setCurrentCell() could replace row 0.
        form.lookList->setCurrentCell(1, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The numbers are given without leading zeros, "007" as "7", while a lone "0" stays.
        QCOMPARE(form.getValueList(), QStringLiteral("7,0"));

        LookForm names(nullptr, true);
        names.addValueList({ "Alpha", "Beta" }, false);
        names.lookList->selectAll();
        QCOMPARE(names.getValueList(), QStringLiteral("Alpha,Beta"));
        QSignalSpy spy(&names, &LookForm::ValueSelected);
        LookForm::setNextAnswer(1);
        // The prepared answer makes exec() return 1 without waiting for the user, and the signal
        // is sent all the same.
        QCOMPARE(names.exec(), 1);
        QCOMPARE(spy.count(), 1);
    }

    void keysOnButtons()
    {
        LookForm form;
        form.addValueList({ "1 - A" }, false);
        QSignalSpy spy(&form, &LookForm::ValueSelected);
        form.show();
        // Cancel ends with result 0 and sends nothing; the same form is then shown again and
        // applied, so the one signal counted below belongs to OK.
        QTest::keyClick(form.closeBtn, Qt::Key_Space);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), 0);
        QCOMPARE(spy.count(), 0);
        form.show();
        QTest::keyClick(form.applyBtn, Qt::Key_Space);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(form.result(), 1);
    }

    void headerLabels()
    {
        LookForm form;
        QCOMPARE(form.applyBtn->text(), QStringLiteral("&OK"));
        QCOMPARE(form.closeBtn->text(), QStringLiteral("&Cancel"));
        form.setHorizontalHeaderLabels({ "Code", "Label", "x", "y", "z" });
        // The fifth label has no column to go to and is dropped.
        QCOMPARE(form.lookList->horizontalHeaderItem(3)->text(), QStringLiteral("y"));
        form.setHorizontalHeaderLabels({ "Plate" });
        QCOMPARE(form.lookList->horizontalHeaderItem(0)->text(), QStringLiteral("Plate"));
        // A list that is too short does not keep the earlier labels: column 1 reads "Name" again,
        // not "Label".
        QCOMPARE(form.lookList->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
    }
};

OST_TEST(LookFormTest)
#include "tst_lookform.moc"
