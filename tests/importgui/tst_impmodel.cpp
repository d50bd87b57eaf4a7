/*
 * Checks the import model that puts loaded record lines on a grid: cell text, editability, row
 * headers, filters and change signals. Most tests build a Grid, which loads the lines into an
 * ImpData and hands that to the model, and then question the model through the usual Qt item
 * roles. The last test runs the model with no data source. Each test builds its own objects, so
 * the tests share no state and can run in any order.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/gui/ImpModel.h"

#include <QSignalSpy>

namespace {

// Plate 2 of the fixture study with the keys fed by input columns 0 to 6
// and the pulse by column 7.
struct Grid
{
    // Members are built in this order and destroyed in reverse, so the study whose address data
    // takes exists before it and outlives it.
    impfixture::VitalsStudy s;
    ImpData data { &s.study };
    ImpModel model;

    // With map false the lines load without a field map, which leaves the columns read-only.
    explicit Grid(const QStringList &lines, bool map = true)
    {
        impfixture::loadVitals(data, s, lines, map);
        model.setDataSource(&data);
    }
    QVariant shown(int row, int col) { return model.data(model.index(row, col)); }
};

} // namespace

class ImpModelTest : public QObject
{
    Q_OBJECT
private slots:
    void annotatedAndFormattedCells()
    {
        Grid g({ "1|1|x|254|2|1|1500|72" });
        // A corrected raster shows as read, or as it will be imported.
        QCOMPARE(g.shown(0, 2).toString(), QStringLiteral("x"));
        g.model.setShowFormatValue(true);
        QCOMPARE(g.shown(0, 2).toString(), QStringLiteral("0000/0000000"));
        // A plain value goes through the field's formatting.
        QCOMPARE(g.shown(0, 6).toString(), QStringLiteral("000001500"));
        // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
        QCOMPARE(g.model.data(g.model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!g.model.data(g.model.index(0, 0), Qt::ToolTipRole).isValid());
        QCOMPARE(g.model.rowCount(), 1);
        // The model is wider than the input: the line has 8 fields, the grid 15 columns.
        QCOMPARE(g.model.columnCount(), 15);
    }

    // Mapped columns are editable; an edit holding "|" is refused, as is any
    // role but the edit role.
    void editability()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|abc" });
        QVERIFY(g.model.flags(g.model.index(0, 7)) & Qt::ItemIsEditable);
        QVERIFY(!(g.model.flags(g.model.index(0, 9)) & Qt::ItemIsEditable));
        QVERIFY(!g.model.setData(g.model.index(0, 7), QStringLiteral("a|b"), Qt::EditRole));
        // Read from the data rather than the model, to prove that the refused edit did not reach
        // the record.
        QCOMPARE(g.data.getImpRec(0)->getField(7), QStringLiteral("abc"));
        QVERIFY(!g.model.setData(g.model.index(0, 7), QStringLiteral("80"), Qt::DisplayRole));
    }

    void rowHeaders()
    {
        Grid unmapped({ "1|1|x|254|2|1|1500" }, false);
        QVERIFY(!(unmapped.model.flags(unmapped.model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!unmapped.model.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
        QCOMPARE(unmapped.model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1 "));
        QCOMPARE(unmapped.model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("1 -F#1"));

        // One row for each state: row 0 is clean, row 1 has patient 5000, outside the permitted
        // sites, row 2 has 9 in column 5, and row 3 has a raster that needs correcting.
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72", "1|1|0001R0000001|254|2|1|5000|72",
            "1|1|0001R0000001|254|2|9|1500|72", "1|1|x|254|2|1|1500|72" });
        g.model.setQualify(true);
        g.model.setFormatted(true);
        g.model.setIllegal(true);
        auto tip = [&](int row) { return g.model.headerData(row, Qt::Vertical, Qt::ToolTipRole).toString(); };
        QCOMPARE(tip(0), QString());
        QCOMPARE(tip(1), QStringLiteral("Records lack of permission can not be imported"));
        QCOMPARE(tip(2), QStringLiteral("Invalid records can not be imported"));
        QCOMPARE(tip(3), QStringLiteral("AutoCorrect records will be corrected when imported"));
        const QImage clean = g.model.headerData(0, Qt::Vertical, Qt::DecorationRole).value<QPixmap>().toImage();
        const QImage refused = g.model.headerData(1, Qt::Vertical, Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(clean.size(), QSize(16, 16));
        // A clean row still gets a 16 by 16 icon, but a transparent one, so only the pixels tell
        // it from a refused row.
        QCOMPARE(qAlpha(clean.pixel(8, 8)), 0);
        QCOMPARE(QColor(refused.pixel(2, 8)), QColor(0xcc, 0x66, 0xff));

        // Filters: 0 all rows, 16 none, 1 and 8 the refused and clean rows.
        g.model.showFilter(16);
        QCOMPARE(g.model.rowCount(), 0);
        // Filter values combine as bits: 1 | 8 keeps three of the four rows, and the corrected row
        // needs 4.
        g.model.showFilter(1 | 8);
        QCOMPARE(g.model.rowCount(), 3);
        g.model.showFilter(4);
        QCOMPARE(g.model.rowCount(), 1);
        // The model's getImpRec counts visible rows: under this filter index 0 is the fourth input
        // line.
        QCOMPARE(g.model.getImpRec(0)->getField(2), QStringLiteral("x"));
        g.model.showFilter(0);
        QCOMPARE(g.model.rowCount(), 4);
        QVERIFY(!g.model.isShowFilter());
    }

    void editsAndCounts()
    {
        Grid g({ "1|1|0001R0000001|254|2|1|1500|72" });
        g.model.setQualify(true);
        // The spies start after setQualify, so they count only what the edits below emit.
        QSignalSpy counts(&g.model, &ImpModel::QualifyCountChanged);
        QSignalSpy changed(&g.model, &QAbstractItemModel::dataChanged);
        QVERIFY(g.model.setData(g.model.index(0, 7), QStringLiteral("80"), Qt::EditRole));
        QCOMPARE(changed.count(), 1);
        // A pulse edit reports changed data but leaves the row's qualification, and so the counts,
        // alone.
        QCOMPARE(counts.count(), 0);
        // Moving the patient out of every site loses the write permission.
        QVERIFY(g.model.setData(g.model.index(0, 6), QStringLiteral("5000"), Qt::EditRole));
        QCOMPARE(counts.count(), 1);
        // Setting the value the cell already holds returns false.
        QVERIFY(!g.model.setData(g.model.index(0, 6), QStringLiteral("5000"), Qt::EditRole));
    }

    void withoutData()
    {
        ImpModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.qualifyCnt(false), 0);
        QVERIFY(!model.isShowFilter());
        QVERIFY(model.getImpRec(0) == nullptr);
        model.showFilter(1);
        model.sort(0, Qt::AscendingOrder);
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
        // Deleting the source while the model still uses it must reset the model's pointer to
        // null, not leave it dangling.
        auto *data = new ImpData(nullptr);
        model.setDataSource(data);
        delete data;
        QVERIFY(model.dataSource() == nullptr);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
OST_TEST(ImpModelTest)
#include "tst_impmodel.moc"
