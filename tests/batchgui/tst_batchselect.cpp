/*
 * Drives a BatchSelect dialog with no server behind it: a test builds its own dialog, fills it
 * through setHeader and addValueList, acts on its widgets or slots, and reads the emitted signals
 * with QSignalSpy. The header is set before the lines, and a row ends up with as many cells as the
 * header has columns. The second constructor argument picks the mode: with true the choice goes
 * out as a list through OpenServerFiles, with false as one string through OpenServerFile. No
 * dialog is shared, so the tests do not depend on their order.
 */
#include "OstTest.h"

#include "batch/gui/BatchSelect.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QStringList logHeader = { QStringLiteral("Contorl File"), QStringLiteral("Log File"),
    QStringLiteral("Last Started"), QStringLiteral("Performed by") };

bool enabled(const QWidget *w)
{
    return w->isEnabled();
}

} // namespace

// The chooser of control files and logs: its enabling, the rows it makes
// of server lines and the values it sends back.
class BatchSelectTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheLocalButtonUntilTheServerIsChosen()
    {
        BatchSelect d(nullptr, false);
        // With this attribute off, Qt does not count the dialog among the windows whose closing
        // ends the application.
        QVERIFY(!d.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(d.localCk->isChecked());
        QVERIFY(enabled(d.fileBtn) && !enabled(d.reloadBtn) && !enabled(d.applyBtn) && !enabled(d.lookList));
        d.serverCk->setChecked(true);
        // Choosing the server is not enough while the list is empty: the local button goes off and
        // nothing else comes on until rows are added.
        QVERIFY(!enabled(d.fileBtn) && !enabled(d.reloadBtn) && !enabled(d.applyBtn) && !enabled(d.lookList));
        d.setHeader({ QStringLiteral("Control File") });
        d.addValueList({ QStringLiteral("nightly.ctl") });
        QVERIFY(enabled(d.reloadBtn) && enabled(d.applyBtn) && enabled(d.lookList));
        // Emptying the list also moves the choice back to the local side, so a caller that refills
        // it must expect serverCk to be unchecked.
        d.clear();
        QCOMPARE(d.count(), 0);
        QVERIFY(d.localCk->isChecked());
        QVERIFY(enabled(d.fileBtn) && !enabled(d.applyBtn) && !enabled(d.lookList));
        d.setLabels(QStringLiteral("Add batch logs from my computer:"), QString());
        QCOMPARE(d.localCk->text(), QStringLiteral("Add batch logs from my computer:"));
        QCOMPARE(d.serverCk->text(), QStringLiteral("Open the selected control file from study server:"));
    }

    void rowsAndValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("value");
        QTest::newRow("whole") << "nightly.ctl|nightly.log|2026/12/17 02:00|monitor"
                               << QStringList { "nightly.ctl", "nightly.log", "2026/12/17 02:00", "monitor" }
                               << "nightly.ctl|nightly.log|2026/12/17 02:00|monitor";
        QTest::newRow("more parts") << "a.ctl|a.log|t|u|extra" << QStringList { "a.ctl", "a.log", "t", "u" }
                                    << "a.ctl|a.log|t|u";
        // Missing parts become empty cells and come back as empty parts: two parts under four
        // columns give "a.ctl|a.log||", so the value has three separators whatever the line had.
        QTest::newRow("fewer parts") << "a.ctl|a.log" << QStringList { "a.ctl", "a.log", "", "" } << "a.ctl|a.log||";
        QTest::newRow("empty parts kept") << "a.ctl||t" << QStringList { "a.ctl", "", "t", "" } << "a.ctl||t|";
    }

    void rowsAndValues()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        BatchSelect d(nullptr, true);
        d.setHeader(logHeader);
        QSignalSpy opened(&d, &BatchSelect::OpenServerFiles);
        // The empty second line makes no row, which is why the count below is 1.
        d.addValueList({ line, QString() });
        QCOMPARE(d.count(), 1);
        for (int c = 0; c < cells.size(); ++c) {
            QCOMPARE(d.lookList->item(0, c)->text(), cells.at(c));
            // The flags are compared as a whole, so an editable or draggable cell would fail here
            // too.
            QCOMPARE(d.lookList->item(0, c)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        d.serverCk->setChecked(true);
        d.lookList->selectRow(0);
        d.slotApply();
        QCOMPARE(opened.count(), 1);
        // Reads the first argument of the first signal; value(0) yields an empty string for an
        // empty list, so a missing row fails the comparison instead of stopping the run.
        QTEST(opened.at(0).at(0).toStringList().value(0), "value");
    }

    void multiSelectionSendsTheSelectedRowsInOrder()
    {
        BatchSelect d(nullptr, true);
        QCOMPARE(d.size(), QSize(520, 400));
        d.setHeader(logHeader);
        // Added as c, a, b but listed as a, b, c: row 0 is a.ctl and row 2 is c.ctl in the
        // selections below.
        d.addValueList({ QStringLiteral("c.ctl|c.log"), QStringLiteral("a.ctl|a.log"), QStringLiteral("b.ctl|b.log") });
        QCOMPARE(d.lookList->item(0, 0)->text(), QStringLiteral("a.ctl"));
        QCOMPARE(d.lookList->currentRow(), 0);
        QSignalSpy opened(&d, &BatchSelect::OpenServerFiles);
        d.show();
        d.serverCk->setChecked(true);
        // With nothing selected, applying still sends one signal, with an empty list, and accepts
        // the dialog; the receiver has to cope with that.
        d.lookList->clearSelection();
        d.slotApply();
        QCOMPARE(opened.count(), 1);
        QVERIFY(opened.at(0).at(0).toStringList().isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));

        d.show();
        d.lookList->selectRow(2);
        // In MultiSelection mode selectRow adds to the selection, while in ExtendedSelection it
        // would replace row 2. Row 2 is picked before row 0, yet the values arrive in row order,
        // a.ctl first.
        d.lookList->setSelectionMode(QAbstractItemView::MultiSelection);
        d.lookList->selectRow(0);
        d.lookList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        d.slotApply();
        QCOMPARE(opened.at(1).at(0).toStringList(),
            QStringList({ QStringLiteral("a.ctl|a.log||"), QStringLiteral("c.ctl|c.log||") }));
        QVERIFY(d.lookList->selectedItems().isEmpty());
    }

    void singleSelectionSendsTheCurrentRow()
    {
        BatchSelect d(nullptr, false);
        d.setHeader({ QStringLiteral("Control File") });
        d.addValueList({ QStringLiteral("weekly.ctl"), QStringLiteral("nightly.ctl") });
        QSignalSpy one(&d, &BatchSelect::OpenServerFile);
        QSignalSpy local(&d, &BatchSelect::OpenLocalFile);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.serverCk->setChecked(true);
        d.lookList->setCurrentCell(1, 0);
        // The current cell outlives the cleared selection, so what Return sends below is the
        // current row and not the selected one. Sorting has put weekly.ctl in row 1.
        d.lookList->clearSelection();
        // Space on the list does not apply; Return does.
        d.lookList->setFocus();
        QTest::keyClick(d.lookList, Qt::Key_Space);
        QCOMPARE(one.count(), 0);
        // The position is set up again after the Space key, so that the result depends on Return
        // alone.
        d.lookList->setCurrentCell(1, 0);
        d.lookList->clearSelection();
        QTest::keyClick(d.lookList, Qt::Key_Return);
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.at(0).at(0).toString(), QStringLiteral("weekly.ctl"));
        QVERIFY(!d.isVisible());
        // Applying puts the current row back to the first, so the next opening does not start on
        // the old choice.
        QCOMPARE(d.lookList->currentRow(), 0);

        d.show();
        QTest::keyClick(d.closeBtn, Qt::Key_Space);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(one.count(), 1);

        d.show();
        d.localCk->setChecked(true);
        QTest::mouseClick(d.fileBtn, Qt::LeftButton);
        QCOMPARE(local.count(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void clickBelowTheRowsKeepsTheChoice()
    {
        BatchSelect d(nullptr, false);
        d.setHeader({ QStringLiteral("Control File") });
        d.addValueList({ QStringLiteral("a.ctl"), QStringLiteral("b.ctl") });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.serverCk->setChecked(true);
        d.lookList->setCurrentCell(1, 0);
        // Two rows do not reach the bottom of the viewport, so a point three pixels above its
        // lower edge hits no item; the next check makes sure of it.
        const QPoint below(5, d.lookList->viewport()->height() - 3);
        QVERIFY(!d.lookList->itemAt(below));
        QTest::mouseClick(d.lookList->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(d.lookList->currentRow(), 1);
        QVERIFY(d.lookList->item(1, 0)->isSelected());
    }

    void reloadAsksAndChoosesTheServer()
    {
        BatchSelect d(nullptr, false);
        d.setHeader({ QStringLiteral("Control File") });
        // Plays the owner's part and refills the list while the signal is being sent. Its clear()
        // switches the choice to local, so the server can be checked afterwards only if the dialog
        // chooses it again.
        connect(&d, &BatchSelect::ReloadSvrBatchList, &d, [&d] {
            d.clear();
            d.addValueList({ QStringLiteral("fresh.ctl") });
        });
        d.slotReloadSvrBatchList();
        QVERIFY(d.serverCk->isChecked());
        QCOMPARE(d.count(), 1);
        QVERIFY(d.applyBtn->isEnabled() && d.lookList->isEnabled());
    }
};

OST_TEST(BatchSelectTest)
#include "tst_batchselect.moc"
