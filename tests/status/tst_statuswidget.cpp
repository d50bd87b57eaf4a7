/*
 * Feeds the status widget pipe-separated text through its two stream loaders and checks the
 * tables, labels and signals that come out. Each test builds a widget of its own, so no counts or
 * users carry over. Double clicks are stood in for by direct calls to the cell slots, whose
 * signals a spy records in order; just the focus test has to wait for the window system.
 */
#include "OstTest.h"

#include "status/StatusMatrix.h"
#include "status/StatusWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

// The status view: counts in the tables, hidden levels, the study users
// and the double clicks that announce a count's records.
class StatusWidgetTest : public QObject
{
    Q_OBJECT

    static void load(StatusWidget &w, QString body)
    {
        // QTextStream works on the string it is pointed at, so the body is taken by value: a
        // local, writable copy that outlives the stream.
        QTextStream in(&body);
        w.load(in);
    }
    static void users(StatusWidget &w, QString body)
    {
        QTextStream in(&body);
        w.loadStudyUsers(in);
    }

private slots:
    void doubleClicksAnnounceTheCount()
    {
        StatusWidget w;
        w.show();
        // Each line is one level, from level 0 down. Level 3 has the query counts 3 and 4, so its
        // total in query column 3 announces 7. Row 8 totals the levels and announces "*" as its
        // level; its data total is 12, as only level 0 has data records.
        load(w,
            QStringLiteral("12|0|0|0|1|2|0|0|0|0\n0|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0\n"
                           "0|0|0|0|3|0|4|0|0|0\n"));
        QSignalSpy spy(&w, &StatusWidget::StatusSelected);
        w.slotDataSelected(8, 4);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0), (QList<QVariant> { "*", "*", "*", "data", 12 }));
        w.slotQcSelected(3, 3);
        QCOMPARE(spy.at(1), (QList<QVariant> { "3", "*", "*", "qcs", 7 }));
        w.slotQcSelected(0, 1);
        QCOMPARE(spy.at(2), (QList<QVariant> { "0", "1,2,6", "*", "qcs", 2 }));
        w.slotDataSelected(0, 0);
        QCOMPARE(spy.at(3), (QList<QVariant> { "0", "3", "*", "data", 12 }));
        // Empty cells (a zero count, no count at all) announce nothing.
        w.slotDataSelected(0, 1);
        w.slotRsnSelected(8, 3);
        w.slotQcSelected(3, 1);
        QCOMPARE(spy.size(), 4);
        QCOMPARE(w.dataTable->item(0, 1)->text(), QString());
        // Enabled without the selectable flag: an empty cell cannot be picked.
        QCOMPARE(w.dataTable->item(0, 1)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(w.rsnTable->item(8, 3)->text(), QString());
    }

    void levelsWithoutCountsOrLabelsAreHidden()
    {
        StatusWidget w;
        // isVisible() is false for a child of a window not yet shown, so the visibility checks
        // further down need this; isHidden() does not.
        w.show();
        w.setLevelLabels({ QString(), QStringLiteral("Clean: 1"), QString() });
        // Level 0 stays for its data count, level 1 for its label alone and level 4 for its single
        // reason. Levels 2 and 3 have neither, so they drop out of the headers as well.
        load(w,
            QStringLiteral("1|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|0|0|0\n"
                           "0|0|0|0|0|0|0|0|0|0\n0|0|0|0|0|0|0|1|0|0\n"));
        QVERIFY(!w.dataTable->isRowHidden(0));
        QVERIFY(!w.qcTable->isRowHidden(1));
        QVERIFY(w.rsnTable->isRowHidden(2));
        QVERIFY(!w.rsnTable->isRowHidden(4));
        QVERIFY(w.lvl3->isHidden());
        QVERIFY(w.glvlLabelList.at(3)->isHidden());
        QCOMPARE(w.lvl1->text(), QStringLiteral("Clean: 1"));
        QCOMPARE(w.lvl3->text(), QStringLiteral(": 3"));
        QCOMPARE(w.getLevelHeaders(), (QStringList { ": 0 ", "Clean: 1 ", ": 4 " }));
        w.slotHideTable();
        QVERIFY(w.getLevelHeaders().isEmpty());
        QVERIFY(w.dataLbl->isVisible());
        w.slotShowTable();
        QVERIFY(w.dataTable->isVisible());
        // No query at all: the query table stays empty, totals included.
        QCOMPARE(w.qcTable->item(8, 3)->text(), QString());
        w.clear();
        QCOMPARE(w.dataTable->item(8, 4)->text(), QString());
        QVERIFY(w.dataTable->isRowHidden(0));
    }

    void studyUsers()
    {
        StatusWidget w;
        users(w, QString());
        QCOMPARE(w.userTable->rowCount(), 0);
        QVERIFY(!w.userTable->isSortingEnabled());
        users(w, QStringLiteral("monitor|127.0.0.1|0|Ostrella|\n"));
        QCOMPARE(w.userTable->rowCount(), 1);
        QVERIFY(!w.userTable->isSortingEnabled());
        QCOMPARE(w.userTable->item(0, 2)->text(), QStringLiteral("Ostrella"));
        // The expected text goes through the same local time conversion, so the check holds in
        // whatever time zone the test runs.
        QCOMPARE(w.userTable->item(0, 3)->text(),
            QDateTime::fromSecsSinceEpoch(0).toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")));
        w.clearUserTable();
        // The second line stops after two fields and must still give a row. Sorting is switched on
        // from two rows up.
        users(w, QStringLiteral("monitor|h1|100|Ostrella|\ncoord|h2\n"));
        QCOMPARE(w.userTable->rowCount(), 2);
        QVERIFY(w.userTable->isSortingEnabled());
        QCOMPARE(w.userTable->currentRow(), 0);
        QVERIFY(w.userTable->item(0, 0)->isSelected());
    }

    void focusKeepsOneSelection()
    {
        StatusWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        load(w, QStringLiteral("12|0|0|0|1|2|0|0|0|0\n"));
        w.dataTable->setFocus();
        w.dataTable->setCurrentCell(0, 0);
        QVERIFY(!w.dataTable->selectedItems().isEmpty());
        w.qcTable->setFocus();
        // The focus change may reach the widget only after events are processed, hence the
        // retrying check.
        QTRY_VERIFY(w.dataTable->selectedItems().isEmpty());
    }
};

OST_TEST(StatusWidgetTest)
#include "tst_statuswidget.moc"
