#include "ListFixture.h"
#include "OstTest.h"
#include "TableClicks.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "lists/gui/common/VXheaderView.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTextEdit>

using namespace listtest;
using namespace tabletest;

namespace {

// A column's values as numbers: the current row shows its values as the
// record will be saved, a patient id with its leading zeros.
QList<int> column(const VXtableView &t, int column)
{
    QList<int> out;
    for (int r = 0; r < t.rowCount(); ++r)
        out.append(t.text(r, column).toInt());
    return out;
}

} // namespace

// The record table over the demo study's lists: sorting by clicks, keys
// and clicks that move the cursor, task marks, colour codes and masks.
class VXtableViewTest : public QObject, DemoLists
{
    Q_OBJECT

    ListData *loaded(ListDataMap &map, int plate)
    {
        auto *l = new ListData(plate);
        map.addListData(l);
        return l->requestRecords() ? l : nullptr;
    }

private slots:
    void initTestCase()
    {
        OST_OPEN_LIST_DEMO();
        task.keys = { QStringLiteral("1001|1|2") };
        qRegisterMetaType<FieldData *>();
    }

    void headerClicksSortAndAReloadKeepsTheOrder()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = loaded(map, 1);
        QVERIFY(list);
        VXtableView t;
        t.resize(1200, 400);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        t.setDataSource(list);
        QHeaderView *h = t.horizontalHeader();
        QCOMPARE(h->sortIndicatorSection(), 6);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(column(t, 6), QList<int>({ 1001, 1002, 2001, 3001 }));
        QCOMPARE(t.currentRow(), 0);

        // The patient id column turns round; another column sorts in the
        // order in force, a second click on it turns that round. The
        // cursor stays on its record.
        QSignalSpy told(&t, qOverload<Record *>(&VXtableView::UpdateTaskMessage));
        clickHeader(t, 6);
        QCOMPARE(column(t, 6), QList<int>({ 3001, 2001, 1002, 1001 }));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(t.text(t.currentRow(), 6).toInt(), 1001);
        QCOMPARE(told.size(), 1);
        QVERIFY(told.at(0).at(0).value<Record *>() == t.getRecord(3));
        clickHeader(t, 0);
        QCOMPARE(h->sortIndicatorSection(), 0);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(column(t, 0).first(), 2);
        clickHeader(t, 0);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(column(t, 0), QList<int>({ 1, 1, 1, 2 }));

        // Afresh: by status, descending, equal statuses keep their order.
        t.setDataSource(list);
        clickHeader(t, 6);
        clickHeader(t, 6);
        QCOMPARE(column(t, 6), QList<int>({ 1001, 1002, 2001, 3001 }));
        clickHeader(t, 0);
        clickHeader(t, 0);
        QCOMPARE(column(t, 6), QList<int>({ 3001, 1001, 1002, 2001 }));

        // Shift-click: by status first, then, within equal status, by the
        // patient id, in the one order; the indicator stays on the status.
        clickHeader(t, 6, Qt::ShiftModifier);
        QCOMPARE(column(t, 6), QList<int>({ 3001, 2001, 1002, 1001 }));
        QCOMPARE(h->sortIndicatorSection(), 0);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(t.sortField(), 0);

        // A reload fetches the rows again and sorts them the same way.
        t.reload(list);
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.sortField(), 0);
        QVERIFY(t.isSortDescending());
        QCOMPARE(h->sortIndicatorSection(), 0);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(column(t, 0), QList<int>({ 2, 1, 1, 1 }));
        // The list starts on its first record and keeps it through the sort.
        QCOMPARE(t.text(t.currentRow(), 6).toInt(), 1001);

        // A single row: header clicks change nothing.
        ListData *one = loaded(map, 2);
        QVERIFY(one);
        t.setDataSource(one);
        QCOMPARE(t.rowCount(), 1);
        clickHeader(t, 6);
        clickHeader(t, 0);
        QCOMPARE(h->sortIndicatorSection(), 6);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(t.sortField(), 6);
        QVERIFY(prompts.errors.isEmpty());
    }

    void keysAndClicksMoveTheCursorWithoutWrapping()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = loaded(map, 1);
        QVERIFY(list);
        VXtableView t;
        t.resize(1600, 400);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QSignalSpy records(&t, qOverload<Record *>(&VXtableView::RecordSelected));
        QSignalSpy fields(&t, &VXtableView::FieldSelected);
        QSignalSpy rects(&t, &VXtableView::EnsureRectVisible);
        t.setDataSource(list);
        QCOMPARE(records.size(), 1);
        QVERIFY(records.last().at(0).value<Record *>() == list->getRecord(0));
        const int last = t.columnCount() - 1;

        key(t, Qt::Key_Tab);
        QCOMPARE(t.currentColumn(), 1);
        key(t, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(t.currentColumn(), 0);
        key(t, Qt::Key_Backtab);
        QCOMPARE(t.currentColumn(), 0);
        // Held Right keeps moving.
        key(t, Qt::Key_Right, Qt::NoModifier, true);
        QCOMPARE(t.currentColumn(), 1);
        QVERIFY(t.setCurrentCell(0, last));
        key(t, Qt::Key_Tab);
        QCOMPARE(t.currentColumn(), last);
        QCOMPARE(t.currentRow(), 0);
        QVERIFY(t.setCurrentCell(0, 0));

        // Down and Return move one row, a held Down none; nothing past the
        // last row.
        records.clear();
        key(t, Qt::Key_Down);
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(records.size(), 1);
        key(t, Qt::Key_Down, Qt::NoModifier, true);
        QCOMPARE(t.currentRow(), 1);
        key(t, Qt::Key_Return);
        key(t, Qt::Key_Return);
        QCOMPARE(t.currentRow(), 3);
        key(t, Qt::Key_Return);
        QCOMPARE(t.currentRow(), 3);
        key(t, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(t.currentRow(), 2);
        for (int k : { int(Qt::Key_A), int(Qt::Key_5), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp),
                 int(Qt::Key_PageDown), int(Qt::Key_Escape) })
            key(t, k);
        QCOMPARE(t.currentRow(), 2);
        QCOMPARE(t.currentColumn(), 0);

        // A press on the current cell only shows the field on the page; on
        // another cell of the row only the field is told; on another row
        // both.
        records.clear();
        fields.clear();
        clickCell(t, 2, 0);
        QCOMPARE(rects.size(), 1);
        QCOMPARE(records.size(), 0);
        QCOMPARE(fields.size(), 0);
        clickCell(t, 2, 6);
        QCOMPARE(t.currentColumn(), 6);
        QCOMPARE(records.size(), 0);
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.last().at(0).value<FieldData *>(), list->getFieldData(6));
        clickCell(t, 0, 7);
        QCOMPARE(t.currentRow(), 0);
        QCOMPARE(t.currentField(), 7);
        QCOMPARE(records.size(), 1);
        QCOMPARE(fields.size(), 2);

        // A press on a row number selects the row in column 0, even with
        // column 0 hidden; on the current row's number nothing; a double
        // click on it opens it.
        t.setColumnHidden(0, true);
        QHeaderView *rowsHeader = t.verticalHeader();
        QVERIFY(qobject_cast<VXheaderView *>(rowsHeader));
        auto rowPoint
            = [&](int row) { return QPoint(rowsHeader->width() / 2, rowsHeader->sectionViewportPosition(row) + 5); };
        QTest::mouseClick(rowsHeader->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(t.currentColumn(), 0);
        records.clear();
        QSignalSpy opened(&t, &VXtableView::RowDoubleClicked);
        QTest::mouseDClick(rowsHeader->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
        QCOMPARE(records.size(), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toInt(), 1);

        // A drag selects nothing.
        const QPoint from = t.visualRect(t.model()->index(1, 2)).center();
        QTest::mousePress(t.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, t.visualRect(t.model()->index(3, 4)).center(),
            t.viewport()->mapToGlobal(t.visualRect(t.model()->index(3, 4)).center()), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(t.viewport(), &move);
        QTest::mouseRelease(t.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(t.currentColumn(), 2);
        QCOMPARE(t.selectionModel()->selectedRows().size(), 1);
        QVERIFY(prompts.errors.isEmpty());
    }

    void taskMarksColourCodesAndMaskedCells()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = loaded(map, 2);
        QVERIFY(list);
        VXtableView t;
        t.resize(1600, 300);
        t.setPreference(FieldData::ShowFieldColor);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        t.setDataSource(list);
        QCOMPARE(t.rowCount(), 1);

        // The page in the task set carries the incomplete colour's T; a
        // row outside the task set a clear mark of the same size.
        const QPixmap mark = t.model()->headerData(0, Qt::Vertical, Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(mark.size(), QSize(16, 16));
        QCOMPARE(mark.toImage().pixelColor(7, 8), QColor(0xa8, 0x00, 0x00));
        QCOMPARE(t.model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1 "));
        t.getRecord(0)->inTask = false;
        const QImage clear = t.model()->headerData(0, Qt::Vertical, Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(clear.size(), QSize(16, 16));
        QCOMPARE(clear.pixelColor(7, 8).alpha(), 0);

        // Cells with a state colour show it, even in the current row; the
        // rest of the current row is the band.
        int coded = -1;
        int plain = -1;
        for (int c = 0; c < t.columnCount(); ++c) {
            const int code = int(t.getFieldData(c)->getColorCode(t.getRecord(0), true));
            if (code != 0 && coded < 0)
                coded = c;
            if (code == 0 && plain < 0 && c != t.currentColumn())
                plain = c;
        }
        QVERIFY(coded >= 0 && plain >= 0);
        QImage img = t.viewport()->grab().toImage();
        const int code = int(t.getFieldData(coded)->getColorCode(t.getRecord(0), true));
        QCOMPARE(cellPixel(img, t, 0, coded), fieldColor().color(code));
        QCOMPARE(cellPixel(img, t, 0, plain), QColor(206, 246, 246));

        // The site user may not see the masked weight: no text, and the
        // gray dots cover it in the current row too.
        ListDataMap siteMap(site.study.get(), &task);
        ListData *siteList = loaded(siteMap, 2);
        QVERIFY(siteList);
        t.setDataSource(siteList);
        const int weight = siteList->getFieldColumn(8);
        QVERIFY(t.getFieldData(weight)->isMasked());
        QCOMPARE(t.text(0, weight), QString());
        QVERIFY(!(t.model()->flags(t.model()->index(0, weight)) & Qt::ItemIsEditable));
        img = t.viewport()->grab().toImage();
        const QRect cell = t.visualRect(t.model()->index(0, weight)).adjusted(1, 1, -2, -2);
        int dots = 0;
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y)
                if (img.pixelColor(x, y) == QColor(160, 160, 164))
                    ++dots;
        QVERIFY(dots > 0);
        // Nothing of the hidden value shows through, not even its state
        // colour: only the band and the dots.
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y) {
                const QColor c = img.pixelColor(x, y);
                QVERIFY(c == QColor(160, 160, 164) || c == QColor(206, 246, 246));
            }
        const QRect free = t.visualRect(t.model()->index(0, plain)).adjusted(1, 1, -2, -2);
        for (int x = free.left(); x < free.right(); ++x)
            QVERIFY(img.pixelColor(x, free.top() + 1) != QColor(160, 160, 164));

        // Queries are never colour-coded: the band shows instead.
        ListData *queries = loaded(map, 511);
        QVERIFY(queries);
        t.setDataSource(queries);
        QVERIFY(t.rowCount() > 1);
        key(t, Qt::Key_Down);
        QCOMPARE(t.currentRow(), 1);
        img = t.viewport()->grab().toImage();
        QCOMPARE(cellPixel(img, t, 1, 0), QColor(206, 246, 246));
        QVERIFY(cellPixel(img, t, 0, 0) != QColor(206, 246, 246));
        QVERIFY(prompts.errors.isEmpty());
    }

    void preferencesFiltersAndTheTaskSetShowOnlyWhatTheyShould()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = loaded(map, 1);
        QVERIFY(list);
        VXtableView t;
        t.resize(1200, 300);
        t.setPreference(0);
        t.setDataSource(list);
        const QString plain = t.columnHeader(6);
        const int width = t.columnWidth(6);
        // A bit outside the display bits is not handed to the list.
        t.setPreference(0x1);
        QCOMPARE(list->getPreference(), 0);
        // Numbered headers widen the columns at once; unnumbered again,
        // the widths stay.
        t.setPreference(0x40000);
        QCOMPARE(list->getPreference(), 0x40000);
        QCOMPARE(t.columnHeader(6), QStringLiteral("7:") + plain);
        QVERIFY(t.columnWidth(6) >= width);
        const int numbered = t.columnWidth(6);
        t.setPreference(0);
        QCOMPARE(t.columnHeader(6), plain);
        QCOMPARE(t.columnWidth(6), numbered);

        // A header's description is shown as written, never as markup.
        FieldData *initials = t.getFieldData(7);
        QVERIFY(initials && initials->field);
        const QString desc = initials->field->getDesc();
        initials->field->setDesc(QStringLiteral("<b>Initials</b>"));
        const QString tip = t.model()->headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString();
        initials->field->setDesc(desc);
        QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;Initials&lt;/b&gt;")));

        // A search that marked nothing leaves no rows and reports none.
        QSignalSpy records(&t, qOverload<Record *>(&VXtableView::RecordSelected));
        list->resetFilter();
        t.showFilter();
        QVERIFY(t.isShowFilter());
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(records.size(), 1);
        QVERIFY(!records.at(0).at(0).value<Record *>());
        QCOMPARE(t.currentRow(), -1);
        // One marked row: it becomes current and is reported.
        t.setShowSelected(false);
        QCOMPARE(t.rowCount(), 4);
        list->getRecord(2)->inFilter = true;
        const long long marked = list->getRecord(2)->getPatientID();
        records.clear();
        t.showFilter();
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.currentRow(), 0);
        // Loading the row fetched its record afresh.
        QCOMPARE(t.getRecord(0)->getPatientID(), marked);
        QCOMPARE(records.size(), 1);
        QVERIFY(records.at(0).at(0).value<Record *>() == t.getRecord(0));

        // The task set holds no page of plate 1; of plate 2 its one page.
        t.setShowSelected(true);
        QCOMPARE(t.rowCount(), 0);
        ListData *vitals = loaded(map, 2);
        QVERIFY(vitals);
        t.setDataSource(vitals);
        QCOMPARE(t.rowCount(), 1);
        QVERIFY(t.isShowSelected());
        t.setShowSelected(false);
        QCOMPARE(t.rowCount(), 1);
        QVERIFY(prompts.errors.isEmpty());
    }

    void aLongTextOpensAReadOnlyViewerThatMovesOn()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *queries = loaded(map, 511);
        QVERIFY(queries);
        VXtableView t;
        t.resize(1600, 300);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        t.setDataSource(queries);
        int text = -1;
        for (int c = 1; c + 1 < t.columnCount() && text < 0; ++c)
            if (t.getFieldData(c)->type == EDC_TYPE_TEXT && t.getFieldData(c)->column >= 7
                && t.getFieldData(c - 1)->type != EDC_TYPE_TEXT)
                text = c;
        QVERIFY(text > 0);
        t.slotAboutToChange(0, text - 1);
        auto shown = [&]() -> QTextEdit * {
            for (QTextEdit *e : t.findChildren<QTextEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        QVERIFY(!shown());
        key(t, Qt::Key_Right);
        QCOMPARE(t.currentColumn(), text);
        QTextEdit *viewer = shown();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(viewer->isReadOnly());
        QCOMPARE(viewer->toPlainText(), t.text(0, text));
        // Right in the viewer closes it and moves on.
        QPointer<QTextEdit> closing = viewer;
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(viewer, &right);
        QCOMPARE(t.currentColumn(), text + 1);
        QTRY_VERIFY(!closing || !closing->isVisible());
        QVERIFY(prompts.errors.isEmpty());
    }

    void aQueryTheListDoesNotHoldIsAddedAndSelected()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *queries = loaded(map, 511);
        QVERIFY(queries);
        VXtableView t;
        t.setDataSource(queries);
        const int rows = t.rowCount();
        QSignalSpy records(&t, qOverload<QC_record *>(&VXtableView::RecordSelected));
        QVERIFY(t.selectRecord(1002, 1, 2, 9, 21));
        QCOMPARE(t.rowCount(), rows + 1);
        QCOMPARE(records.size(), 1);
        QC_record *q = t.getQcRecord(t.currentRow());
        QVERIFY(q);
        QVERIFY(records.at(0).at(0).value<QC_record *>() == q);
        QCOMPARE(q->pid, 1002);
        // Without a list nothing is selected.
        VXtableView none;
        QVERIFY(!none.selectRecord(1001, 1, 2, 9, 0));
        QCOMPARE(none.rowCount(), 0);
        QCOMPARE(none.text(0, 0), QString());
    }
};
OST_TEST(VXtableViewTest)

#include "tst_vxtableview.moc"
