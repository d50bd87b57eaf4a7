/*
 * Tests the key list and the task key list, first over a tree built in memory and then against a
 * running server. The in-memory tests each make their own KeyTree and KeyView, join them with
 * setRecTree and call slotBuildKeyList by hand. The server tests share one server process, open a
 * session apiece, and have the tree or the task set drive the rebuilding of the lists. Many
 * expected row numbers follow from the order in which the KeyTree constructor adds, hides and
 * expands items, so changing that tree shifts them. The moc include at the end is needed because
 * the Q_OBJECT classes are defined in this source file.
 */
#include "OstTest.h"
#include "TreeFixture.h"

#include "dataview/DataForm.h"
#include "dataview/KeyView.h"
#include "tasks/TaskTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Label and id get the same text. The new item is returned so that calls can nest: node(node(p,
// "1"), "1") adds a visit and a page below it.
RecordTreeItem *node(QTreeWidgetItem *parent, const QString &key)
{
    auto *it = new RecordTreeItem(parent);
    it->setText(RecordTree::COL_LABEL, key);
    it->setText(RecordTree::COL_ID, key);
    return it;
}

// A tree of keys without a study, as the record tree holds them: site 0007
// open with patient 7001 open (visit 1 closed, visit 2 open with a hidden
// page, visit 3 hidden), patient 7002 closed and 7003 hidden; site 8 closed;
// site 9 hidden.
struct KeyTree
{
    // Tests declare the KeyTree before the view, so the view is destroyed first, while the tree
    // and its items still exist.
    RecordTree tree;
    // Plain pointers to items that hang in the tree. Once a test deletes the children of
    // patient7001, page72 must not be used any more.
    RecordTreeItem *site7, *patient7001, *page72;

    KeyTree()
    {
        site7 = new RecordTreeItem(&tree);
        // The leading zeros are deliberate input: the list has to show this site as 7, and find()
        // is asked for it by the number 7.
        site7->setText(RecordTree::COL_ID, QStringLiteral("0007"));
        // No other item gets an icon, so the test can expect a header icon on row 0 and none on
        // row 1.
        site7->setIcon(0, RecordTree::treeIcon(QStringLiteral("circle_x_xpm")));
        patient7001 = node(site7, QStringLiteral("7001"));
        RecordTreeItem *v1 = node(patient7001, QStringLiteral("1"));
        node(v1, QStringLiteral("1"));
        node(v1, QStringLiteral("2"));
        RecordTreeItem *v2 = node(patient7001, QStringLiteral("2"));
        page72 = node(v2, QStringLiteral("3"));
        // The one level text in the tree; it makes row 4 the only row with a filled last column.
        page72->levelText = QStringLiteral("2");
        tree.setItemHidden(node(v2, QStringLiteral("4")), true);
        RecordTreeItem *v3 = node(patient7001, QStringLiteral("3"));
        node(v3, QStringLiteral("5"));
        // Page 5 is not hidden itself. It has to stay off the list because its visit is.
        tree.setItemHidden(v3, true);
        RecordTreeItem *p7002 = node(site7, QStringLiteral("7002"));
        // The patient has a page but is never expanded, so the page exists in the tree without
        // being listed.
        node(node(p7002, QStringLiteral("1")), QStringLiteral("1"));
        tree.setItemHidden(node(site7, QStringLiteral("7003")), true);
        auto *site8 = new RecordTreeItem(&tree);
        site8->setText(RecordTree::COL_ID, QStringLiteral("8"));
        node(site8, QStringLiteral("8001"));
        auto *site9 = new RecordTreeItem(&tree);
        site9->setText(RecordTree::COL_ID, QStringLiteral("9"));
        tree.setItemHidden(site9, true);
        tree.setItemExpanded(site7, true);
        tree.setItemExpanded(patient7001, true);
        // Visit 1 stays closed, and its two pages are still expected in the list; a closed site or
        // patient, by contrast, keeps its children out.
        tree.setItemExpanded(v2, true);
    }
};

// Empty cells keep their separator, so the five columns can be told apart: a site row reads
// "7////" and a patient row "7/7001///". It is a template so that it serves both KeyView and
// TaskKeyView.
template <typename View> QStringList rowsOf(const View &view)
{
    QStringList out;
    for (int r = 0; r < view.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view.columnCount(); ++c)
            cells << view.text(r, c);
        out << cells.join(QLatin1Char('/'));
    }
    return out;
}

// The point is in viewport coordinates, so mouse events that use it must be sent to
// view.viewport() and not to the view.
template <typename View> QPoint cellCentre(const View &view, int row, int column)
{
    return view.visualRect(view.model()->index(row, column)).center();
}

// Builds the event by hand because QTest::keyClick cannot mark a key as auto-repeated. sendEvent
// returns after delivery, so the current row can be checked on the next line.
void sendKey(QWidget *to, int key, bool autoRepeat)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &press);
}

// QIcon has no equality operator; drawing both icons at one fixed size gives images that can be
// compared.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

// The key list over a tree built in memory: the rows, their texts, finding
// a page, the current cell, and the keys and mouse gestures that do not
// reach the server.
class KeyListTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsFromTheVisibleTree()
    {
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        view.slotBuildKeyList(false);
        // No visit rows, nothing hidden, pages of a closed visit listed;
        // a key with leading zeros reads as its number.
        QCOMPARE(rowsOf(view),
            (QStringList { "7////", "7/7001///", "7/7001/1/1/", "7/7001/1/2/", "7/7001/2/3/2", "7/7002///", "8////" }));
        QCOMPARE(view.columnHeader(0), QStringLiteral(" Site"));
        QCOMPARE(view.columnHeader(4), QStringLiteral(" Level"));
        QVERIFY(view.columnHeader(5).isEmpty());
        // The list has rows 0 to 6 and columns 0 to 4, so 7, 5 and -1 lie just outside. Such reads
        // must give empty text or a null item.
        QVERIFY(view.text(7, 0).isEmpty() && view.text(0, 5).isEmpty() && !view.item(-1));
        QCOMPARE(view.item(4), k.page72);
        KeyModel *m = view.keyModel();
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(m->headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(30, 22));
        QVERIFY(!m->headerIcon(0).isNull());
        QVERIFY(m->headerIcon(1).isNull() && m->headerIcon(99).isNull());
        // A key that is not a number shows as 0.
        k.page72->setText(RecordTree::COL_ID, QStringLiteral("x"));
        // No rebuild is asked for after the id changes, yet the new value must show.
        QCOMPARE(view.text(4, 3), QStringLiteral("0"));
    }

    // The argument true empties the list and false fills it. The spy's count is cumulative:
    // emptying an empty list leaves 0, filling makes it 1, emptying the filled list makes it 2.
    void clearingSignalsOnlyAChange()
    {
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        QSignalSpy layout(view.keyModel(), &QAbstractItemModel::layoutChanged);
        view.slotBuildKeyList(true);
        QCOMPARE(layout.count(), 0);
        view.slotBuildKeyList(false);
        QCOMPARE(layout.count(), 1);
        view.slotBuildKeyList(true);
        QCOMPARE(layout.count(), 2);
        QCOMPARE(view.rowCount(), 0);
    }

    void findAPage_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("row");
        // The expected rows are those of rowsFromTheVisibleTree: site 7 is row 0, patient 7001 row
        // 1, the pages of visit 1 rows 2 and 3, and page 3 of visit 2 row 4.
        QTest::newRow("first page") << 7 << qint64(7001) << 1 << 1 << 2;
        QTest::newRow("open visit") << 7 << qint64(7001) << 2 << 3 << 4;
        QTest::newRow("hidden page") << 7 << qint64(7001) << 2 << 4 << -1;
        QTest::newRow("closed patient") << 7 << qint64(7002) << 1 << 1 << -1;
        // Site 5 sorts before the first listed site, and patient 6000 before 7001. The search must
        // then give -1 and not the nearest row.
        QTest::newRow("earlier site ends") << 5 << qint64(7001) << 1 << 1 << -1;
        QTest::newRow("earlier patient ends") << 7 << qint64(6000) << 1 << 1 << -1;
    }
    void findAPage()
    {
        // The names and types fetched here must match the addColumn calls, or the test fails at
        // run time.
        QFETCH(int, site);
        QFETCH(qint64, patient);
        QFETCH(int, visit);
        QFETCH(int, plate);
        QFETCH(int, row);
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        view.slotBuildKeyList(false);
        QCOMPARE(view.keyModel()->find(site, patient, visit, plate), row);
    }

    void selectingByKeys()
    {
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        view.slotBuildKeyList(false);
        // Column 7 is past the last column, 4, and is expected to end up as column 0.
        view.setCurrentCell(1, 7);
        QCOMPARE(view.currentColumn(), 0);
        // Starting in column 2 lets the later check show that selectRow changes the row and keeps
        // the column.
        view.setCurrentCell(1, 2);
        // Plate 0 names no page: the current cell stays.
        QVERIFY(!view.selectRow(7, 7001, 2, 0));
        QCOMPARE(view.currentRow(), 1);
        QVERIFY(view.selectRow(7, 7001, 2, 3));
        QCOMPARE(view.currentRow(), 4);
        QCOMPARE(view.currentColumn(), 2);
        // A page not in the list leaves no current cell.
        QVERIFY(!view.selectRow(7, 7002, 1, 1));
        QCOMPARE(view.currentRow(), -1);
        // The form without visit and plate refuses a negative site, and patient 0 even under a
        // listed site.
        QVERIFY(!view.selectRow(-1, 0));
        QVERIFY(!view.selectRow(7, 0));
    }

    // A held arrow key moves once; a page row whose opening fails (there is
    // no server behind this tree) keeps the former row.
    void keysAndMouse()
    {
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        view.resize(400, 400);
        // The view is sized and shown so that its rows have positions for the mouse events below.
        view.show();
        view.slotBuildKeyList(false);
        view.setCurrentCell(0, 0);
        sendKey(&view, Qt::Key_Down, true);
        QCOMPARE(view.currentRow(), 0);
        sendKey(&view, Qt::Key_Down, false);
        QCOMPARE(view.currentRow(), 1);
        // Row 2 is a page, so the move needs an opening that fails here, and row 1 stays current.
        // The click on row 3, also a page, ends the same way.
        sendKey(&view, Qt::Key_Down, false);
        QCOMPARE(view.currentRow(), 1);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 3, 1));
        QCOMPARE(view.currentRow(), 1);
        sendKey(&view, Qt::Key_Up, false);
        QCOMPARE(view.currentRow(), 0);
        // A press moves; a drag with the button held does not.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 5, 1));
        // Rows 5 and 6 are a closed patient and a closed site. No page has to open, so a press can
        // move there without a server.
        QCOMPARE(view.currentRow(), 5);
        QCOMPARE(view.currentColumn(), 1);
        const QPoint to = cellCentre(view, 6, 1);
        // A move event names no button of its own; the held left button goes in the separate
        // buttons argument, which is what makes this a drag.
        QMouseEvent drag(
            QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drag);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view.currentRow(), 5);
        // A press on a row's header moves there; a double click on it counts
        // as an open only once the row is selected.
        QHeaderView *rows = view.verticalHeader();
        const auto sectionAt = [rows](int row) {
            return QPoint(rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2);
        };
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, sectionAt(6));
        QCOMPARE(view.currentRow(), 6);
        QSignalSpy opened(static_cast<VXheaderView *>(rows), &VXheaderView::RowDoubleClicked);
        // Row 6 is current and row 4 is a page that cannot open here, so the double click finds
        // its row unselected. setCurrentCell then moves there without opening anything, and the
        // same gesture counts.
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, sectionAt(4));
        QCOMPARE(opened.count(), 0);
        view.setCurrentCell(4, 0);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, sectionAt(4));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toInt(), 4);
        QCOMPARE(view.currentRow(), 4);
        QVERIFY(!view.grab().isNull());
    }

    // The rows point at the tree's items: items the tree deletes leave the
    // list at once, before anything can paint them.
    void deletedTreeItemsLeaveTheList()
    {
        KeyTree k;
        KeyView view;
        view.setRecTree(&k.tree);
        view.slotBuildKeyList(false);
        QCOMPARE(view.rowCount(), 7);
        // takeChildren hands the items to the caller, who must delete them. The list then drops
        // from 7 rows to 0, losing even rows whose items still exist, until the next build.
        qDeleteAll(k.patient7001->takeChildren());
        QCOMPARE(view.rowCount(), 0);
        QVERIFY(!view.grab().isNull());
        view.slotBuildKeyList(false);
        QCOMPARE(rowsOf(view), (QStringList { "7////", "7/7001///", "7/7002///", "8////" }));
    }
};
OST_TEST(KeyListTest)

// The key lists against vxserver and the demo study: pages open through the
// tree, Return opens and closes patients, task traversal, and the task key
// list's rows, marks and keys.
class KeyViewServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The view is declared after the session and so is destroyed before it, while the tree and
    // task it was given still exist.
    struct Bound
    {
        TreeSession s;
        KeyView view;
        bool open(quint16 port)
        {
            if (!s.open(port))
                return false;
            s.tree->setLockMode(EDC_LOCK_VIEW);
            s.tree->setKeyViewMode(true);
            // Connected before buildKeyView runs, so that a KeyListChanged sent during that call
            // reaches the view.
            QObject::connect(s.tree.get(), &RecordTree::KeyListChanged, &view, &KeyView::slotBuildKeyList);
            view.setEdcTask(s.task.get());
            view.setRecTree(s.tree.get());
            view.resize(400, 600);
            view.show();
            s.tree->buildKeyView();
            return true;
        }
        // Only a patient's own row has an empty visit cell, so "7/7001///" matches while the page
        // row "7/7001/1/1/" is passed over. Gives -1 when the patient is not listed.
        int rowOf(int site, qint64 patient)
        {
            for (int r = 0; r < view.rowCount(); ++r)
                if (view.text(r, 0).toInt() == site && view.text(r, 1) == QString::number(patient)
                    && view.text(r, 2).isEmpty())
                    return r;
            return -1;
        }
    };

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
    }

    void pickingAPageRowOpensItThroughTheTree()
    {
        Bound b;
        QVERIFY(b.open(server.port()));
        QCOMPARE(b.view.rowCount(), b.s.tree->topLevelItemCount());
        QVERIFY(b.s.openPatient(1, 1001));
        const int row = b.view.keyModel()->find(1, 1001, 1, 2);
        QVERIFY(row > 0);
        QCOMPARE(b.view.text(row, 4), b.view.item(row)->levelText);
        QTest::mouseClick(b.view.viewport(), Qt::LeftButton, {}, cellCentre(b.view, row, 2));
        QCOMPARE(b.s.tree->workingPlate(), b.view.item(row));
        QCOMPARE(b.view.currentRow(), row);
        QCOMPARE(b.view.currentColumn(), 2);
        QVERIFY(!b.view.grab().isNull());
    }

    void returnOpensAndClosesAPatient()
    {
        Bound b;
        QVERIFY(b.open(server.port()));
        QVERIFY(b.s.openSite(1));
        const int row = b.rowOf(1, 1002);
        QVERIFY(row > 0);
        b.view.setCurrentCell(row, 1);
        QTest::keyClick(&b.view, Qt::Key_Return);
        RecordTreeItem *patient = b.s.tree->findPatient(b.s.site(1), 1002);
        QVERIFY(b.s.tree->isItemExpanded(patient));
        QVERIFY(b.view.keyModel()->find(1, 1002, 1, 2) > row);
        // Closing it again: the rebuilt list comes back to the patient's row.
        b.view.setCurrentCell(b.rowOf(1, 1002), 1);
        QTest::keyClick(&b.view, Qt::Key_Return);
        QVERIFY(!b.s.tree->isItemExpanded(patient));
        QCOMPARE(b.view.keyModel()->find(1, 1002, 1, 2), -1);
        // The row is looked up afresh because the rebuild may move it.
        QCOMPARE(b.view.currentRow(), b.rowOf(1, 1002));
    }

    void downFollowsTheTaskSetThroughTheTree()
    {
        Bound b;
        QVERIFY(b.open(server.port()));
        EdcTask &task = *b.s.task;
        task.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1001, 2, 3, false, false));
        RecordTreeItem *patient = b.s.openPatient(1, 1001);
        QVERIFY(patient);
        QVERIFY(b.s.tree->openFirstPlate(patient, TRAV_TASK));
        const int first = b.view.keyModel()->find(1, 1001, 0, 1);
        const int next = b.view.keyModel()->find(1, 1001, 2, 3);
        // At least one row outside the task set must lie between the two pages. Otherwise a plain
        // step of one row would pass the test as well.
        QVERIFY(first >= 0 && next > first + 1);
        b.view.setCurrentCell(first, 3);
        QTest::keyClick(&b.view, Qt::Key_Down);
        QCOMPARE(b.s.tree->workingPlate(), b.view.item(next));
        QCOMPARE(b.view.currentRow(), next);
        QCOMPARE(b.view.currentColumn(), 3);
    }

    void taskRowsFindingAndMarks()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        EdcTask &task = *s.task;
        task.setSelectMode(EDC_SELECT_FIELDS);
        // The records go in out of order, so the expected rows prove the sorting by site, patient,
        // visit and plate.
        for (const auto &k :
            QList<QList<int>> { { 2001, 0, 1 }, { 1002, 1, 2 }, { 1001, 1, 3 }, { 1001, 0, 1 }, { 1001, 1, 2 } })
            QVERIFY(task.addTaskRecord(k.at(0), k.at(1), k.at(2), false, false));
        TaskKeyView view;
        view.setEdcTask(nullptr, &task);
        QCOMPARE(
            rowsOf(view), (QStringList { "1/1001/0/1/", "1/1001/1/2/", "1/1001/1/3/", "1/1002/1/2/", "2/2001/0/1/" }));
        QCOMPARE(view.columnHeader(3), QStringLiteral(" Plate"));
        TaskKeyModel *m = view.keyModel();
        // Found wherever the search lands in a patient's block.
        QCOMPARE(m->find(1, 1001, 0, 1), 0);
        QCOMPARE(m->find(1, 1001, 1, 3), 2);
        QCOMPARE(m->find(1, 1002, 1, 2), 3);
        QCOMPARE(m->find(2, 2001, 0, 1), 4);
        // Three ways to miss: a page absent from a listed patient, a patient that would fall
        // between 1002 and 2001, and a site past the last one.
        QCOMPARE(m->find(1, 1001, 2, 2), -1);
        QCOMPARE(m->find(1, 1003, 1, 2), -1);
        QCOMPARE(m->find(3, 3001, 1, 2), -1);
        // Done and pending pages carry different marks.
        task.setTaskCompleted(1, 1001, 1, 2, true);
        // Row 1 is the page just completed; rows 0 and 2 are still pending and must share one
        // mark.
        QCOMPARE(iconImage(m->headerIcon(0)), iconImage(m->headerIcon(2)));
        QVERIFY(iconImage(m->headerIcon(1)) != iconImage(m->headerIcon(0)));
        QVERIFY(m->headerIcon(5).isNull());
        // Without the Data page no row opens.
        QVERIFY(!view.selectRow(0, 0));
        QVERIFY(view.selectRow(1, 1002, 1, 2));
        QCOMPARE(view.currentRow(), 3);
        QCOMPARE(view.currentColumn(), 0);
        // A change of the task set rebuilds the list with no current row.
        QVERIFY(task.addTaskRecord(1005, 0, 1, false, true));
        QCOMPARE(view.rowCount(), 6);
        QCOMPARE(view.currentRow(), -1);
        // Patient 1005 sorts after 1002 in row 3 and before 2001, which moves from row 4 to row 5.
        QCOMPARE(m->find(1, 1005, 0, 1), 4);
    }

    // The Data page's own task key list: the level of the open patient's
    // loaded page only, and arrow keys that stop at the ends.
    void taskListOnTheDataPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        EdcTask &task = *s.task;
        task.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(task.addTaskRecord(1001, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(1002, 1, 2, false, false));
        QVERIFY(task.addTaskRecord(2001, 0, 1, false, false));
        DataForm form(nullptr, nullptr);
        form.setLockMode(EDC_LOCK_VIEW);
        form.setStudy(s.study.get(), 0, &task, nullptr, QString());
        TaskKeyView *view = form.taskKeyView();
        QCOMPARE(view->rowCount(), 3);
        RecordTree *tree = form.recordTree();
        QVERIFY(tree->gotoPlate(1, 1001, 1, 2));
        const QString level = form.getPageLevel(1, 1001, 1, 2);
        QVERIFY(!level.isEmpty());
        TaskKeyModel *m = view->keyModel();
        // The level is read through the model here; the view's text() is expected to stay empty
        // for the same cell, so the two are not interchangeable.
        QCOMPARE(m->data(m->index(0, 4)).toString(), level);
        // Row 2 belongs to patient 2001, who is not the open one, so no level is shown.
        QVERIFY(m->data(m->index(2, 4)).toString().isEmpty());
        QCOMPARE(view->text(0, 4), QString());

        view->setCurrentCell(0, 1);
        sendKey(view, Qt::Key_Up, false);
        QCOMPARE(view->currentRow(), 0);
        sendKey(view, Qt::Key_Down, true);
        QCOMPARE(view->currentRow(), 0);
        sendKey(view, Qt::Key_Down, false);
        QCOMPARE(view->currentRow(), 1);
        // Row 2 is the last of three, so Down must leave both row and column as they are.
        view->setCurrentCell(2, 1);
        sendKey(view, Qt::Key_Down, false);
        QCOMPARE(view->currentRow(), 2);
        QCOMPARE(view->currentColumn(), 1);
        QVERIFY(!view->grab().isNull());
    }
};
OST_TEST(KeyViewServerTest)

#include "tst_keyview.moc"
