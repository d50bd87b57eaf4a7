#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "widgets/ModalSeam.h"

#include <QTimer>

// A page's row in the record tree of the real main window against the
// stand-in, clicked as a user clicks it: made current as soon as the page's
// record has been asked for, while the server finds it. A record the server
// does not give leaves the visit current and the page before open, and the
// next save of that page stores what it is given.
class PageRowRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // A click on the row, where the tree shows it.
    static void click(RecordTree *tree, QTreeWidgetItem *row)
    {
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    }

private slots:
    void theRowIsCurrentWhileTheServerFindsTheRecord()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        RecordTree *tree = form->recordTree();
        RecordTreeItem *vitals = treePage(tree, 1, 1001, 1, 2);
        QVERIFY(vitals);
        if (!vitals->parent()->isExpanded())
            tree->slotAboutToExpand(vitals->parent());
        RecordTreeItem *adverse = tree->findPlate(static_cast<RecordTreeItem *>(vitals->parent()), 3);
        QVERIFY(adverse);

        // What the tree shows halfway through the server's wait.
        QList<QTreeWidgetItem *> currentThen, selectedThen;
        QVERIFY(server.faultStall(QStringLiteral("getrecord"), 400));
        QTimer::singleShot(150, tree, [&] {
            currentThen.append(tree->currentItem());
            selectedThen = tree->selectedItems();
        });
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        click(tree, vitals);
        QVERIFY(server.clearFaults());
        QCOMPARE(form->openPage(), vitals);
        QCOMPARE(currentThen, (QList<QTreeWidgetItem *> { vitals }));
        QCOMPARE(selectedThen, (QList<QTreeWidgetItem *> { vitals }));
        QCOMPARE(tree->currentItem(), vitals);
        QCOMPARE(tree->selectedItems(), (QList<QTreeWidgetItem *> { vitals }));
        ModalSeam::clear();

        // The server does not give the next page's record.
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Record store offline")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        click(tree, adverse);
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(
            ModalSeam::lastText().contains(QStringLiteral("Record store offline")), qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
        QCOMPARE(tree->currentItem(), vitals->parent());
        QCOMPARE(tree->selectedItems(), (QList<QTreeWidgetItem *> { vitals->parent() }));
        QCOMPARE(form->openPage(), vitals);

        // The page still open saves as ever: the pressure typed in is what
        // the server holds.
        // The change asks for its reason as the field is left.
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), 1);
        QVERIFY(typeInto(form, QStringLiteral("SystolicBP"), QStringLiteral("131")));
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(form->saveAndAdvance(SAVE_INCOMPLETE));
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        const QByteArray line = stored.left(stored.indexOf('\n'));
        QVERIFY2(line.startsWith("d|2|"), stored.constData());
        QVERIFY2(line.contains("|05/11/2026|072.5|131|35|0|"), stored.constData());
    }
};
OST_TEST(PageRowRoadTest)

#include "tst_pagerowroad.moc"
