/*
 * Drives the problem code combo box and the problem code table through their public calls and
 * simulated mouse and key input, then compares what they show with literal expected lists. Each
 * class adds one user code, 30 "Late", to its problem map before its tests run, and the tests
 * after that read the map while building their own widgets. In the unsorted lists 30 comes first
 * and codes 1 to 6 follow in rows 1 to 6, so row and code number coincide there. Many checks build
 * on the state left by the step before, so the order of statements inside a test matters.
 */
#include "OstTest.h"

#include "../qc/QcFixture.h"

#include "qc/ProbDataList.h"
#include "qc/codes/QcProbMap.h"
#include "qc/gui/ProbHeaderView.h"
#include "qc/gui/QcProbBox.h"
#include "qc/gui/QcProbView.h"

#include <QListWidget>
#include <QSignalSpy>

namespace {

QStringList itemTexts(const QcProbBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

bool itemEnabled(const QcProbBox &box, int row)
{
    // The row must exist: QListWidget::item() returns null for a row out of range, and the result
    // is used unchecked.
    return box.listView()->item(row)->flags() & Qt::ItemIsEnabled;
}

} // namespace

class TestQcProbBox : public QObject
{
    Q_OBJECT

    QcProbMap map;

private slots:
    // Qt Test runs this once before the other slots, so the code is in the map before a box reads
    // it.
    void initTestCase() { map.insertUserCode(30, QStringLiteral("Late"), QC_AUTORESOLVE_YES, -1); }

    void listsAndExtraEntry()
    {
        QcProbBox box;
        box.setQcProbMap(&map);
        // The map also knows 21, 22 and 23, as the table test below shows, but the box does not
        // list them by itself.
        QCOMPARE(itemTexts(box),
            QStringList({ "Late", "Missing", "Illegal", "Inconsistent", "Illegible", "Fax Noise", "Other" }));
        QCOMPARE(box.getProbCode(), 30);
        QVERIFY(box.listView()->item(0)->sizeHint().height() >= 16);

        // 45 is not in the map, so the box puts an extra entry with a made-up label on top and
        // makes it current. The count goes from 7 to 8.
        box.setProbCode(45);
        QCOMPARE(box.itemText(0), QStringLiteral("QC Problem Code 45"));
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.getProbCode(), 45);
        // 22 is in the map but not in the list, so it takes the extra entry over from 45 under its
        // proper label. The count stays at 8 instead of growing to 9.
        box.setProbCode(22);
        QCOMPARE(box.count(), 8);
        QCOMPARE(box.itemText(0), QStringLiteral("Overdue Visit"));
        QCOMPARE(box.getProbCode(), 22);
        // A listed code needs no extra entry: the top one goes, and code 3 is found again in row
        // 3.
        box.setProbCode(3);
        QCOMPARE(box.count(), 7);
        QCOMPARE(box.currentText(), QStringLiteral("Inconsistent"));
        QCOMPARE(box.getProbCode(), 3);
        // The user's pick is read back.
        box.QComboBox::setCurrentIndex(5);
        QCOMPARE(box.getProbCode(), 5);

        // The same key rebuilds nothing, a new one does.
        box.setShowProbList({ 5, 45 });
        QCOMPARE(itemTexts(box), QStringList({ "Fax Noise", "QC Problem Code 45" }));
        // A box that was never given a key counts as having 0, 0, 0, so this call leaves the two
        // shown codes alone.
        box.setKey(0, 0, 0);
        QCOMPARE(box.count(), 2);
        box.setKey(1001, 2, 1);
        QCOMPARE(box.count(), 7);
        box.setKey(1001, 2, 1);
        QCOMPARE(box.count(), 7);
    }

    // A box given a new key after any use shows what a fresh box of that
    // key shows: every code, each pickable and black, the first one current.
    void newKeyAfterUse_data()
    {
        // The number selects the case in newKeyAfterUse(). 0 reaches the default branch, so that
        // row checks a plain change from one key to another.
        QTest::addColumn<int>("use");
        QTest::newRow("nothing") << 0;
        QTest::newRow("user's pick") << 1;
        QTest::newRow("greyed codes") << 2;
        QTest::newRow("one greyed item") << 3;
        QTest::newRow("extra top entry") << 4;
        QTest::newRow("some codes shown") << 5;
        QTest::newRow("a listed code set") << 6;
    }
    void newKeyAfterUse()
    {
        QFETCH(int, use);
        // Flattens the whole visible state into strings: text, flags, colour and height of each
        // item, then the current row, the code and the extra entry flag. One comparison then
        // covers them all, and a leftover from the earlier use shows up as a differing string.
        const auto shown = [](QcProbBox &box) {
            QStringList out;
            for (int i = 0; i < box.count(); ++i) {
                const QListWidgetItem *item = box.listView()->item(i);
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(item->text())
                           .arg(int(item->flags()))
                           .arg(item->foreground().color().name())
                           .arg(item->sizeHint().height());
            }
            out << QString::number(box.currentIndex()) << QString::number(box.getProbCode())
                << QString::number(box.hasExtraItem());
            return out;
        };
        QcProbBox fresh;
        fresh.setQcProbMap(&map);
        fresh.setKey(1002, 3, 2);
        QcProbBox box;
        box.setQcProbMap(&map);
        // This key has to differ from the final one, or the later setKey() would rebuild nothing.
        box.setKey(1001, 1, 2);
        switch (use) {
        case 1:
            // The base class call stands for a pick by the user. The box's own setCurrentIndex()
            // has rules for greyed rows, which greyedItems() tests.
            box.QComboBox::setCurrentIndex(5);
            break;
        case 2:
            box.setEnableProbList({ 2, 6 });
            break;
        case 3:
            box.setEnabled(0, false);
            break;
        case 4:
            box.setProbCode(45);
            break;
        case 5:
            box.setShowProbList({ 5, 45 });
            break;
        case 6:
            box.setProbCode(3);
            break;
        default:
            break;
        }
        box.setKey(1002, 3, 2);
        QCOMPARE(shown(box), shown(fresh));
    }

    void greyedItems()
    {
        QcProbBox box;
        box.setQcProbMap(&map);
        box.QComboBox::setCurrentIndex(4);
        // An empty list greys every item. With no enabled row to move to, the current row stays at
        // 4.
        box.setEnableProbList({});
        for (int i = 0; i < box.count(); ++i)
            QVERIFY(!itemEnabled(box, i));
        QCOMPARE(box.currentIndex(), 4);
        QCOMPARE(box.listView()->item(0)->foreground().color(), QColor(Qt::lightGray));

        // Row 4 is now greyed while others are enabled, so the current row moves to the first
        // enabled one, 2.
        box.setEnableProbList({ 2, 6 });
        QCOMPARE(box.currentIndex(), 2);
        QVERIFY(itemEnabled(box, 2) && itemEnabled(box, 6) && !itemEnabled(box, 1));
        QCOMPARE(box.listView()->item(2)->foreground().color(), QColor(Qt::black));
        // Row 3 is greyed, so the request lands on the next enabled row below it, 6. With just row
        // 1 enabled, the same request further down finds nothing below and ends at 1.
        box.setCurrentIndex(3);
        QCOMPARE(box.currentIndex(), 6);
        box.setEnableProbList({ 1 });
        box.setCurrentIndex(3);
        QCOMPARE(box.currentIndex(), 1);
        // A disabled code given to the box gives way to an enabled one.
        box.setProbCode(4);
        QCOMPARE(box.currentIndex(), 1);
        // An index beyond the last row leaves row 1 current.
        box.setCurrentIndex(99);
        QCOMPARE(box.currentIndex(), 1);
        // Under an extra top entry the listed codes keep their own items.
        box.setProbCode(45);
        box.setEnableProbList({ 2 });
        // The extra entry shifts the listed codes down by one: code 1 is in row 2 and code 2 in
        // row 3. The entry for 45 stays enabled although 45 is not in the list, yet the box ends
        // up on code 2.
        QVERIFY(itemEnabled(box, 0) && itemEnabled(box, 3) && !itemEnabled(box, 2));
        QCOMPARE(box.getProbCode(), 2);
    }

    void popupRefusesGreyedItems()
    {
        QcProbBox box;
        box.setQcProbMap(&map);
        box.setEnableProbList({ 1, 2 });
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showPopup();
        QListWidget *list = box.listView();
        QTRY_VERIFY(list->isVisible());
        // Row 1 carries the highlight because row 0, code 30, was greyed and the current row moved
        // on to the first enabled one.
        QCOMPARE(list->item(1)->background().color(), QColor(196, 225, 255));
        const QPoint grey = list->visualItemRect(list->item(4)).center();
        // A click on a greyed row must neither close the popup nor change the current row; the
        // click on enabled row 2 does both.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, grey);
        QVERIFY(list->isVisible());
        QCOMPARE(box.currentIndex(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box.getProbCode(), 2);
        QCOMPARE(list->item(1)->background().color(), QColor(Qt::white));
    }

    void withoutMap()
    {
        QcProbBox box;
        box.setKey(1, 2, 3);
        box.setShowProbList({ 1, 2 });
        QCOMPARE(box.count(), 0);
        box.setProbCode(5);
        QCOMPARE(box.count(), 0);
        // Without a map there are no items, but the code is still remembered and given back.
        QCOMPARE(box.getProbCode(), 5);
    }
};

class TestQcProbView : public QObject
{
    Q_OBJECT

    Study study;

    // Reads the codes in row order from column 1. The columns are 0 for the mark, 1 for the code,
    // 2 for the sort number, 3 for the label and 4 for the count.
    QList<int> codes(const QcProbView &view) const
    {
        QList<int> out;
        for (int r = 0; r < view.rowCount(); ++r)
            out << view.text(r, 1).toInt();
        return out;
    }
    // The point is in viewport coordinates, so clicks must be sent to view.viewport() and not to
    // the view itself.
    static QPoint cell(QcProbView &view, int row, int column = 3)
    {
        return view.visualRect(view.model()->index(row, column)).center();
    }

private slots:
    void initTestCase() { study.qcProbMap.insertUserCode(30, QStringLiteral("Late"), QC_AUTORESOLVE_YES, -1); }

    void rowsAndCounts()
    {
        QcProbView view;
        QCOMPARE(view.rowCount(), 0);
        view.setStudy(&study);
        QCOMPARE(codes(view), QList<int>({ 30, 1, 2, 3, 4, 5, 6, 21, 22, 23 }));
        QCOMPARE(view.text(1, 2), QStringLiteral("1"));
        QCOMPARE(view.text(0, 3), QStringLiteral("Late"));
        QCOMPARE(view.columnHeader(3), QStringLiteral("QC Problem"));
        QCOMPARE(view.columnWidth(0), 22);
        QCOMPARE(view.model()->data(view.model()->index(0, 4), Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));

        QSignalSpy toggled(&view, &QcProbView::AllQcToggled);
        // 44 and 45 are not in the study's map. They get rows of their own above the defined
        // codes, in ascending order although 45 is given first, with -1 as their sort number.
        view.setCodeCounts({ { 1, 3 }, { 45, 2 }, { 22, 1 }, { 44, 1 } });
        QCOMPARE(codes(view).mid(0, 3), QList<int>({ 44, 45, 30 }));
        QCOMPARE(view.getCodeLabel(1), QStringLiteral("QC Problem Code 45"));
        QCOMPARE(view.text(1, 2), QStringLiteral("-1"));
        view.slotSetShowAll(false);
        QCOMPARE(toggled.count(), 1);
        // With "show all" off, rows without a count disappear, 30 among them.
        QCOMPARE(codes(view), QList<int>({ 44, 45, 1, 22 }));
        // The argument is a row, not a code: row 2 now holds code 1 with its count of 3. Row 9 is
        // past the end and gives 0, null or an empty text.
        QCOMPARE(view.getCodeCount(2), 3);
        QCOMPARE(view.getCodeCount(9), 0);
        QCOMPARE(view.getProbData(9), nullptr);
        QCOMPARE(view.text(9, 1), QString());

        // Marks survive new counts; rows of undefined codes without a count go.
        view.selectCodes({ 45, 1 });
        view.setCodeCounts({ { 1, 1 }, { 44, 5 } });
        QCOMPARE(codes(view), QList<int>({ 44, 1 }));
        QCOMPARE(view.selectedCodes(), QList<int>({ 1 }));
        // Hidden rows keep their marks but are not counted.
        view.setCodeCounts({ { 44, 5 } });
        QVERIFY(!view.isAllSelected());
        view.slotSetShowAll(true);
        QCOMPARE(view.selectedCodes(), QList<int>({ 1 }));
        // Setting a study starts afresh even if it is the same one: marks and counts go, and with
        // them the row of 44.
        view.setStudy(&study);
        QCOMPARE(view.selectedCodes(), QList<int>());
        QCOMPARE(view.rowCount(), 10);
    }

    void noProblems()
    {
        QcProbView view;
        view.setStudy(&study);
        view.resize(300, 200);
        view.slotSetShowAll(false);
        QCOMPARE(view.rowCount(), 0);
        // With no rows, "all selected" holds, as there is no unmarked row.
        QVERIFY(view.isAllSelected());
        QCOMPARE(view.selectedCodeString(), QString());
        const QImage shot = view.grab().toImage();
        // The grab covers the whole view, so the viewport's offset is added to reach a point
        // inside the empty table area.
        QCOMPARE(shot.pixelColor(view.viewport()->geometry().topLeft() + QPoint(3, 3)), QColor(252, 247, 242));
        view.slotSetShowAll(true);
        QCOMPARE(view.getFullHeight(), view.rowHeight(0) * 10 + view.horizontalHeader()->sizeHint().height());
    }

    void marks()
    {
        QcProbView view;
        view.setStudy(&study);
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&view, &QcProbView::ProbCodeSelectionChanged);
        // Row 7 holds code 21, and rows 8 and 9 hold 22 and 23. The plain click marks the row and
        // makes it the fixed end for the Shift clicks that follow.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell(view, 7));
        QCOMPARE(view.selectedCodes(), QList<int>({ 21 }));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.currentRow(), 7);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(view, 9));
        QCOMPARE(view.selectedCodeString(), QStringLiteral("21~23"));
        // Shift back up shortens the range.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(view, 8));
        QCOMPARE(view.selectedCodes(), QList<int>({ 21, 22 }));
        // Shift above the current row: the range turns to run upwards.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(view, 5));
        QCOMPARE(view.selectedCodes(), QList<int>({ 5, 6, 21 }));
        // Shift on the current row sets the range to the opposite of its mark.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(view, 7));
        QCOMPARE(view.selectedCodes(), QList<int>());
        QCOMPARE(view.currentRow(), 7);

        // Space flips the current row without a signal.
        changed.clear();
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(view.selectedCodes(), QList<int>({ 21 }));
        QCOMPARE(changed.count(), 0);
        // Selecting all signals once; a second call with everything already marked stays silent.
        view.slotSelectAll();
        QVERIFY(view.isAllSelected());
        QCOMPARE(changed.count(), 1);
        view.slotSelectAll();
        QCOMPARE(changed.count(), 1);
        view.slotDeselectAll();
        QCOMPARE(view.selectedCodeString(), QString());
        view.selectCodes({ 1, 3 });
        QCOMPARE(view.selectedCodeString(), QStringLiteral("1,3"));
        // slotDeselectAll() and selectCodes() together add just one signal.
        QCOMPARE(changed.count(), 2);

        QSignalSpy picked(&view, &QcProbView::ProbCodeSelected);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell(view, 2));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toInt(), 2);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(view, 2));
        QCOMPARE(picked.count(), 1);

        view.reset();
        QCOMPARE(view.selectedCodes(), QList<int>());
        // With the mark column hidden a click marks nothing.
        view.setColumnHidden(0, true);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell(view, 1));
        QCOMPARE(view.selectedCodes(), QList<int>());
    }

    void sorting()
    {
        QcProbView view;
        view.setStudy(&study);
        view.setCodeCounts({ { 2, 4 }, { 1, 4 }, { 6, 9 } });
        view.selectCodes({ 6 });
        // "Count" sorts by count, equal counts by label, in one direction.
        view.slotSortByColumn(4);
        // Seven codes have no count, so their labels decide: "EC Missing Page", "Fax Noise",
        // "Illegible". At the end come 2 and 1 with 4 each, "Illegal" before "Missing", then 6
        // with 9.
        QCOMPARE(codes(view).mid(0, 3), QList<int>({ 23, 5, 4 }));
        QCOMPARE(codes(view).mid(7), QList<int>({ 2, 1, 6 }));
        view.slotSortByColumn(4);
        // The second call on the same column reverses the labels too, so 1 now precedes 2. The
        // mark stays with code 6 although its row has changed.
        QCOMPARE(codes(view).mid(0, 3), QList<int>({ 6, 1, 2 }));
        QCOMPARE(view.selectedCodes(), QList<int>({ 6 }));
        // Another column keeps the direction (descending here).
        view.slotSortByColumn(1);
        // The codes compare as numbers; as text, "6" would come before "30" in descending order.
        QCOMPARE(codes(view), QList<int>({ 30, 23, 22, 21, 6, 5, 4, 3, 2, 1 }));
        QCOMPARE(ProbDataList::compNumber(QStringLiteral("10"), QStringLiteral("9")), 1);
        // Text that is no number ranks below a number. Two such texts compare case-sensitively, so
        // "B" comes before "a".
        QCOMPARE(ProbDataList::compNumber(QStringLiteral("a"), QStringLiteral("9")), -1);
        QCOMPARE(ProbDataList::compNumber(QStringLiteral("B"), QStringLiteral("a")), -1);
    }

    void headerSwitch()
    {
        QcProbView view;
        view.setStudy(&study);
        view.setColumnHidden(1, true);
        view.setColumnHidden(2, true);
        view.horizontalHeader()->show();
        view.resize(420, 400);
        view.setCodeCounts({ { 2, 4 }, { 3, 1 } });
        QSignalSpy toggled(&view, &QcProbView::AllQcToggled);
        view.setDrawSpecial(true, true);
        QVERIFY(view.isShowAll());
        QCOMPARE(view.columnHeader(3), QString());
        // A false second argument turns "show all" off and signals it. A true one leaves the
        // present state alone, so the later call does not turn it on again.
        view.setDrawSpecial(true, false);
        QCOMPARE(toggled.count(), 1);
        QVERIFY(!view.isShowAll());
        QCOMPARE(codes(view), QList<int>({ 2, 3 }));
        view.setDrawSpecial(true, true);
        QVERIFY(!view.isShowAll());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ProbHeaderView *header = view.probHeader();
        // The click below needs the box's rectangle, so the test lets events run until it is
        // valid.
        QTRY_VERIFY(header->iconRect().isValid());
        // The box toggles the switch without sorting ...
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->iconRect().center());
        QVERIFY(view.isShowAll());
        // Code 30 still on top shows that the click on the box did not sort the rows by label.
        QCOMPARE(codes(view).first(), 30);
        // ... elsewhere the title sorts by the label, Shift by "Sort".
        const int x = header->sectionViewportPosition(3) + 12;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(view.text(0, 3), QStringLiteral("EC Missing Page"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, header->height() / 2));
        // The sort number works as a key even though its column is hidden.
        QCOMPARE(codes(view).first(), 30);
        // The switch follows the table however it was changed, and the label
        // column is wide enough for it.
        view.slotSetShowAll(false);
        QVERIFY(!header->isChecked());
        QVERIFY(view.columnWidth(3) >= header->switchWidth());
        QCOMPARE(ProbHeaderView::checkBoxImage(true).size(), QSize(16, 16));
        QCOMPARE(ProbHeaderView::checkBoxImage(false).toImage().pixelColor(1, 1), QColor(0x1c, 0x51, 0x80));
    }
};

// The classes use Q_OBJECT inside a source file, so the moc output has to be included after their
// definitions.
OST_TEST(TestQcProbBox)
OST_TEST(TestQcProbView)
#include "tst_qcwidgets.moc"
