#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/gui/ImpModel.h"
#include "import/gui/ImpTable.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

// Plate 2 of the fixture study in the review grid, the keys fed by input
// columns 0 to 6 and the pulse by column 7.
struct Grid
{
    impfixture::VitalsStudy s;
    ImpData data { &s.study };
    ImpTable table;

    explicit Grid(const QStringList &lines, bool map = true)
    {
        impfixture::loadVitals(data, s, lines, map);
        table.resize(900, 400);
        table.setDataSource(&data);
    }
};

// Lets a test reach the grid's protected event filter, through a pointer to
// the member (never by treating the grid as an object of another type).
struct Access : ImpTable
{
    static constexpr auto filter = &Access::eventFilter;
};

} // namespace

class ImpTableTest : public QObject
{
    Q_OBJECT
private slots:
    // A corrected cell shows its input value, or its correction while
    // formatted values are shown; the code comes either way.
    void correctedCellText()
    {
        Grid g({ "1|1|x|254|2|1|1500|72" });
        EDC_DataCode code = EDC_DATA_OK;
        QCOMPARE(g.table.text(0, 2, code), QStringLiteral("x"));
        QVERIFY(code != EDC_DATA_OK);
        g.table.setShowFormatValue(true);
        code = EDC_DATA_OK;
        QCOMPARE(g.table.text(0, 2, code), QStringLiteral("0000/0000000"));
        QVERIFY(code != EDC_DATA_OK);
        QVERIFY(g.table.impModel()->isShowFormatValue());
        // A plain mapped value is formatted only in the formatted display.
        QCOMPARE(g.table.text(0, 6), QStringLiteral("000001500"));
        g.table.setShowFormatValue(false);
        QCOMPARE(g.table.text(0, 6), QStringLiteral("1500"));
    }

    // An empty value in a required column reports 5 and paints purple.
    void emptyRequiredCell()
    {
        Grid g({ "1|1|0001R0000001|254|2||1500|72" });
        QVERIFY(g.data.isReqField(5));
        EDC_DataCode code = EDC_DATA_OK;
        g.table.text(0, 5, code);
        QCOMPARE(int(code), 5);
        g.table.show();
        const QImage img = g.table.viewport()->grab().toImage();
        const QPoint at(
            g.table.columnViewportPosition(5) + g.table.columnWidth(5) - 4, g.table.rowViewportPosition(0) + 2);
        QCOMPARE(QColor(img.pixel(at)), QColor(204, 102, 255));
    }

    void noData()
    {
        ImpTable t;
        t.setDataSource(nullptr);
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(t.columnCount(), 0);
        QCOMPARE(t.qualifyCnt(false), 0);
        QCOMPARE(t.text(0, 0), QString());
        QVERIFY(!t.getImpRec(0));
        QVERIFY(!t.isMapped(0));
        t.setIllegal(true);
        t.slotSortByColumn(0);
        QCOMPARE(t.getSortColumn(), 0);
        QCOMPARE(t.currentRow(), -1);
        QCOMPARE(t.objectName(), QStringLiteral("ImpTable"));
    }

    // Return moves down the column, Shift+Return up; at either end it is
    // consumed without a move.
    void returnKey()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72", "2|1|0001R0000001|254|2|1|1501|73" });
        ImpTable *t = &g.table;
        auto press = [&](Qt::KeyboardModifiers m) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, m);
            return (t->*Access::filter)(t, &e);
        };
        QCOMPARE(g.table.currentRow(), 0);
        g.table.setCurrentCell(0, 7);
        QVERIFY(press(Qt::ShiftModifier));
        QCOMPARE(g.table.currentRow(), 0);
        QVERIFY(press(Qt::NoModifier));
        QCOMPARE(g.table.currentRow(), 1);
        QCOMPARE(g.table.currentColumn(), 7);
        QVERIFY(press(Qt::NoModifier));
        QCOMPARE(g.table.currentRow(), 1);
        QVERIFY(press(Qt::ShiftModifier));
        QCOMPARE(g.table.currentRow(), 0);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!(t->*Access::filter)(t, &other));
    }

    void sorting()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1502|72", "2|1|0001R0000001|254|2|1|1500|73",
            "3|1|0001R0000001|254|2|1|1501|74" });
        g.table.slotSortByColumn(6);
        QCOMPARE(g.table.getSortColumn(), 6);
        QVERIFY(!g.table.isSortDescending());
        QCOMPARE(g.data.getImpRec(0)->getField(6), QStringLiteral("1500"));
        // The sorted column again flips the order; another keeps it.
        g.table.slotSortByColumn(6);
        QVERIFY(g.table.isSortDescending());
        QCOMPARE(g.data.getImpRec(0)->getField(6), QStringLiteral("1502"));
        QCOMPARE(g.table.horizontalHeader()->sortIndicatorSection(), 6);
        QCOMPARE(g.table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        g.table.slotSortByColumn(7);
        QVERIFY(g.table.isSortDescending());
        QCOMPARE(g.data.getImpRec(0)->getField(7), QStringLiteral("74"));
        // Out of range does nothing.
        g.table.slotSortByColumn(g.table.columnCount());
        QCOMPARE(g.table.getSortColumn(), 7);

        // sortKeys with one key sorts once for the same order.
        g.table.sortKeys(true, false);
        QCOMPARE(g.data.getImpRec(0)->getField(6), QStringLiteral("1500"));
        g.data.swapRecord(0, 2);
        g.table.sortKeys(true, false);
        QCOMPARE(g.data.getImpRec(0)->getField(6), QStringLiteral("1502"));
        g.table.sortKeys(false, false);
        QCOMPARE(g.data.getImpRec(0)->getField(6), QStringLiteral("1500"));

        // A new data source starts over at column 0 ascending.
        g.table.setDataSource(&g.data);
        QCOMPARE(g.table.getSortColumn(), 0);
        QVERIFY(!g.table.isSortDescending());
    }

    void oneRowDoesNotSort()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1502|72" });
        g.table.slotSortByColumn(6);
        QCOMPARE(g.table.getSortColumn(), 0);
        QVERIFY(!g.table.isSortDescending());
    }

    void helpMessage()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72" });
        QSignalSpy help(&g.table, &ImpTable::HelpMessage);
        g.table.setCurrentCell(0, 6);
        QVERIFY(help.count() >= 1);
        const QString msg = help.last().at(0).toString();
        QVERIFY2(
            msg.startsWith(QStringLiteral("Format: ")) || msg.startsWith(QStringLiteral("Legal: ")), qPrintable(msg));
        // An unmapped column clears the line.
        g.table.setCurrentCell(0, 10);
        QCOMPARE(help.last().at(0).toString(), QString());
    }

    // The code slot acts only while the grid's own menu is open.
    void codeOutsideMenuIgnored()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72" });
        g.table.setCurrentCell(0, 7);
        QAction a(QStringLiteral("80\tEighty"));
        g.table.slotCodeSelected(&a);
        g.table.slotCalendarSelected(QDate(2026, 1, 2));
        QCOMPARE(g.data.getImpRec(0)->getField(7), QStringLiteral("72"));
    }

    // The delegate fills the field's editor with the input value and
    // stores what it holds back through the model.
    void delegateRoundTrip()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72" });
        auto *d = qobject_cast<ImpDelegate *>(g.table.itemDelegate());
        QVERIFY(d);
        const QModelIndex idx = g.table.impModel()->index(0, 7);
        QStyleOptionViewItem opt;
        opt.rect = g.table.visualRect(idx);
        QWidget *editor = d->createEditor(g.table.viewport(), opt, idx);
        QVERIFY(editor);
        d->setEditorData(editor, idx);
        d->updateEditorGeometry(editor, opt, idx);
        QVERIFY(opt.rect.contains(editor->geometry().topLeft()));
        d->setModelData(editor, g.table.impModel(), idx);
        QCOMPARE(g.data.getImpRec(0)->getField(7), QStringLiteral("72"));
        delete editor;
    }

    void dateFormatPattern()
    {
        QCOMPARE(ImpTable::toQtDateFormat(QStringLiteral("DD/mm/YYYY")), QStringLiteral("dd/MM/yyyy"));
    }

    // With a map applied an unmapped column paints white whatever the colour
    // switch says; a corrected cell paints yellow.
    void painting()
    {
        Grid g({ "1|1|x|254|2|1|1500|72" });
        g.table.show();
        g.table.setCurrentCell(0, 0);
        auto pixel = [&](int col) {
            const QImage img = g.table.viewport()->grab().toImage();
            const QRect r(g.table.columnViewportPosition(col), g.table.rowViewportPosition(0), g.table.columnWidth(col),
                g.table.rowHeight(0));
            return QColor(img.pixel(r.right() - 3, r.top() + 2));
        };
        QCOMPARE(pixel(2), QColor(255, 255, 0));
        g.table.setShowColor(false);
        QCOMPARE(pixel(10), QColor(Qt::white));
        QVERIFY(pixel(2) != QColor(255, 255, 0));
    }
};

OST_TEST(ImpTableTest)
#include "tst_imptable.moc"
