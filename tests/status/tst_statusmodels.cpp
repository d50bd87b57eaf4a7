/*
 * Loads small replies into a StatusMatrix and checks what StatusModel, StatusTable and StatusGraph
 * make of them. The models and the table are compared cell by cell, while a graph is painted into
 * an image whose pixels are searched for the axis and its ticks. Models, table and graphs get the
 * matrix by pointer through setDataSource, together with the grouping by status or by level, so
 * the matrix is declared before them in each test.
 */
#include "OstTest.h"

#include "status/StatusGraph.h"
#include "status/StatusMatrix.h"
#include "status/StatusModel.h"
#include "status/StatusTable.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextStream>

// The two-column models of one kind of counts, the table over them and the
// bar graphs drawn from them.
class StatusModelTest : public QObject
{
    Q_OBJECT

    static void load(StatusMatrix &m, QString body)
    {
        QTextStream in(&body);
        m.load(in);
    }

    // A grey or black pixel: axes, ticks and text, not the coloured bars.
    static bool ink(QRgb p)
    {
        // A small spread between the channels means grey, and the limit of 240 keeps the white
        // ground out. Orange (255, 153, 0) fails on both counts, green (0, 204, 0) on its spread
        // of 204. A Qt::darkGray bar does pass, so a search for the axis has to rely on length.
        const int hi = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
        const int lo = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
        return hi < 240 && hi - lo < 24;
    }

    // The number of tick marks under the horizontal axis of a graph drawn
    // into a white image: the axis is the longest black run of a row, the
    // ticks the black pixels on the row below it.
    static int ticks(StatusGraph &g, QList<int> *where = nullptr, int *axisLeft = nullptr, int *axisRight = nullptr)
    {
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved or its pixels are read.
            QPainter p(&image);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            // The rectangle ends at row 398 of 0 to 399, which leaves a row to scan below an axis
            // drawn at its very bottom.
            g.drawBarGraph(&p, QRect(2, 20, 398, 379));
        }
        // Each call writes to the same path, so the file holds the last graph drawn.
        if (qEnvironmentVariableIsSet("OST_SAVE_GRAPH"))
            image.save(qEnvironmentVariable("OST_SAVE_GRAPH"));
        int axisY = -1;
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            int best = 0;
            int left = 0;
            int bestLeft = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (ink(image.pixel(x, y))) {
                    if (run == 0)
                        left = x;
                    ++run;
                    if (run > best) {
                        best = run;
                        bestLeft = left;
                    }
                } else {
                    run = 0;
                }
            }
            // Among rows of equal length the upper one stays, and the ends passed out belong to
            // that row. Both ends are inclusive: a run of 300 from x = 40 ends at 339.
            if (best > longest) {
                longest = best;
                axisY = y;
                if (axisLeft)
                    *axisLeft = bestLeft;
                if (axisRight)
                    *axisRight = bestLeft + best - 1;
            }
        }
        int n = 0;
        bool in = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool black = ink(image.pixel(x, axisY + 1));
            // Only the step from white to ink counts, so a tick several pixels wide is one tick,
            // recorded at its left edge.
            if (black && !in) {
                ++n;
                if (where)
                    where->append(x);
            }
            in = black;
        }
        return n;
    }

private slots:
    void rowsAndLabels()
    {
        StatusMatrix m;
        load(m, QStringLiteral("12|0|3|40|1|2|5|0|0|1\n0|0|0|0|0|4|1|0|0|0\n"));
        StatusModel qc(QcModel);
        // Without a data source the model has neither rows nor columns.
        QCOMPARE(qc.rowCount(), 0);
        QCOMPARE(qc.columnCount(), 0);
        qc.setDataSource(&m, BarByStatus);
        QCOMPARE(qc.rowCount(), 3);
        QCOMPARE(qc.columnCount(), 2);
        QCOMPARE(qc.data(qc.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Pending"));
        QCOMPARE(qc.data(qc.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Unres"));
        QCOMPARE(qc.data(qc.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("Reslvd"));
        // Grouping by status sums over the levels: 2 from level 0 and 4 from level 1.
        QCOMPARE(qc.data(qc.index(1, 1), Qt::DisplayRole).toInt(), 6);
        // 129 is Qt::AlignLeft (1) combined with Qt::AlignVCenter (128).
        QCOMPARE(qc.data(qc.index(0, 1), Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!qc.data(qc.index(0, 1), Qt::ToolTipRole).isValid());
        QVERIFY(!qc.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
        QCOMPARE(qc.flags(qc.index(0, 0)), Qt::ItemIsEnabled);
        // The full name differs from the short form in the cells, and an index past the three qc
        // statuses gives an empty string.
        QCOMPARE(qc.getStatusLabel(1), QStringLiteral("Unresolved"));
        QCOMPARE(qc.getStatusLabel(3), QString());
        QCOMPARE(qc.totalCount(), 13);

        StatusModel data(DataModel);
        data.setDataSource(&m, BarByLevel);
        // Levels without counts keep their rows here: the reply fills only two of the eight.
        QCOMPARE(data.rowCount(), 8);
        QCOMPARE(data.data(data.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Level 0"));
        QCOMPARE(data.data(data.index(0, 1), Qt::DisplayRole).toInt(), 55);
        // A second setDataSource on the same model switches the grouping, and the row count
        // follows from 8 to 4.
        data.setDataSource(&m, PieByStatus);
        QCOMPARE(data.rowCount(), 4);
        QCOMPARE(data.data(data.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("Incomp"));

        StatusTable table(RsnModel);
        table.setDataSource(&m, BarByStatus);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.text(1, 0), QStringLiteral("Rejctd"));
        QCOMPARE(table.text(2, 1), QStringLiteral("1"));
    }

    void colours()
    {
        StatusGraph data(DataModel);
        StatusGraph qc(QcModel);
        StatusGraph rsn(RsnModel);
        // Colours depend on the kind of counts as well as the index: 2 is red for data but green
        // for qc.
        QCOMPARE(data.getColor(0), QColor(255, 153, 0));
        QCOMPARE(data.getColor(1), QColor(Qt::darkGray));
        QCOMPARE(data.getColor(2), QColor(255, 0, 0));
        QCOMPARE(data.getColor(3), QColor(0, 204, 0));
        QCOMPARE(qc.getColor(1), QColor(102, 204, 255));
        QCOMPARE(qc.getColor(2), QColor(0, 204, 0));
        QCOMPARE(rsn.getColor(1), QColor(102, 204, 255));
        // Index 3 is past the three rsn statuses and gets dark grey.
        QCOMPARE(rsn.getColor(3), QColor(Qt::darkGray));
    }

    void printText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("plain") << "Pending"
                               << "Pending ";
        // The blank goes at the end of each line, before the break as well as after the last
        // character, so empty text prints as one blank.
        QTest::newRow("line break") << "a\nb"
                                    << "a \nb ";
        QTest::newRow("empty") << ""
                               << " ";
    }
    void printText()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(toPrint(text), printed);
    }

    void ticksByLargestCount_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("tickCount");
        QTest::newRow("5") << 5 << 0;
        QTest::newRow("7") << 7 << 1;
        QTest::newRow("10") << 10 << 2;
        QTest::newRow("37") << 37 << 2;
    }
    void ticksByLargestCount()
    {
        QFETCH(int, largest);
        StatusMatrix m;
        // Level 1 adds a single count in another status, so the largest bar stays the one under
        // test.
        load(m, QStringLiteral("%1|0|0|0|0|0|0|0|0|0\n0|1|0|0|0|0|0|0|0|0\n").arg(largest));
        StatusGraph g(DataModel);
        g.setDataSource(&m, BarByStatus);
        QList<int> where;
        int left = 0;
        int right = 0;
        QFETCH(int, tickCount);
        // This comparison comes before the positions are read: on failure it leaves the test, so
        // where.at() is not called on a list that is too short.
        QCOMPARE(ticks(g, &where, &left, &right), tickCount);
        // The ticks stand at the round values: 5 of 7, 30 and 15 of 37, along
        // the bar space from the vertical axis.
        const int space = right - left - 3;
        if (largest == 7)
            QVERIFY(qAbs(where.at(0) - (left + 5 * space / 7)) <= 2);
        if (largest == 37) {
            // With a bar space of 350 pixels the ticks belong 15 * 350 / 37 = 141 and 30 * 350 /
            // 37 = 283 pixels from the axis; two pixels of slack cover rounding.
            QVERIFY(qAbs(where.at(0) - (left + 15 * space / 37)) <= 2);
            QVERIFY(qAbs(where.at(1) - (left + 30 * space / 37)) <= 2);
        }
    }

    void emptyGraphsDrawOnlyAxes()
    {
        StatusMatrix m;
        StatusGraph g(QcModel);
        g.setDataSource(&m, BarByLevel);
        // The matrix was never loaded, so the largest count is 0 and there is nothing to scale by.
        QCOMPARE(ticks(g), 0);
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // A negative width and a null painter have no result to compare; the test passes if both
        // calls return.
        g.drawBarGraph(&p, QRect(10, 10, -5, 100));
        g.drawBarGraph(nullptr, QRect(0, 0, 10, 10));
    }
};

OST_TEST(StatusModelTest)
#include "tst_statusmodels.moc"
