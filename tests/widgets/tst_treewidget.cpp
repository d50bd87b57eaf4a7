/*
 * Tests VXtreeWidget and its items through Qt Test: sorting, item helpers, mouse and key input,
 * and above all what gets painted. Input tests put signal spies on the tree and then check that
 * the current item has not moved, because the tree only announces what the user asks for. Painting
 * tests show a window and wait until it is exposed before they look at pixels. They compare the
 * tree with a twin drawn by a plain delegate, or the pixels already in the window with a fresh
 * paint. A counting style tells whether a row was really drawn again. Each test builds its own
 * trees, so no state passes from one test to the next.
 */
#include "OstTest.h"
#include "ScreenTools.h"

#include "widgets/VXtreeWidget.h"

#include <QBackingStore>
#include <QHeaderView>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
// Reads the order from the tree itself, so it shows the result of a sort whichever call caused it.
// Children are left out, and an empty tree gives an empty list.
QStringList topTexts(const QTreeWidget &tree, int column = 0)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(column);
    return out;
}

QPoint centre(VXtreeWidget &tree, QTreeWidgetItem *item)
{
    // The rectangle is in viewport coordinates, so mouse events built from this point must go to
    // tree.viewport() and not to the tree. The item must be visible, with its parents open, for
    // the point to lie on its row.
    return tree.visualItemRect(item).center();
}

// The plain item delegate with the tree's least row height, the icon at the
// top left on request.
class PlainDelegate : public QItemDelegate
{
public:
    PlainDelegate(bool iconTop, QObject *parent)
        : QItemDelegate(parent)
        , iconTop(iconTop)
    { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option comes in const, so the alignment is changed on a copy. The caller's option
        // stays as it was for other cells.
        QStyleOptionViewItem opt = option;
        if (iconTop)
            opt.decorationAlignment = Qt::AlignLeft | Qt::AlignTop;
        QItemDelegate::paint(painter, opt, index);
    }
    bool iconTop;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QItemDelegate::sizeHint(option, index);
        // Only raises the height: a 15-pixel row becomes 18, and a two-line row of 30 stays 30.
        // Without this the reference tree's rows could be lower than those of VXtreeWidget, and
        // neither images nor scroll positions could be compared.
        size.setHeight(qMax(size.height(), 18));
        return size;
    }
};
// The application's style, counting what it is asked to draw.
struct CountingStyle : QProxyStyle
{
    // Mutable because drawPrimitive is const. Tests set it to 0 before the step they measure.
    mutable int drawn = 0;
    void drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        // Counts primitives only; controls and texts drawn through other style methods do not add
        // to it unless they end in a primitive drawn through this style.
        ++drawn;
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
};

// What the window shows of the tree's viewport.
QImage shownViewport(VXtreeWidget &tree)
{
    // The window must already be shown, since its backing store is read directly. Nothing is
    // painted here, so the image is what earlier paint events left behind, stale pixels included,
    // which a grab would hide.
    QWidget *port = tree.viewport();
    // The cast is unchecked and relies on a platform whose backing store paints into a QImage.
    const auto *screen = static_cast<const QImage *>(port->backingStore()->paintDevice());
    // The store covers the whole window, so the viewport's corner is mapped to window coordinates
    // first. copy() makes a deep copy, so a later repaint cannot change an image kept for
    // comparison. Widget coordinates serve as image pixels, which agree at a device pixel ratio of
    // 1.
    return screen->copy(QRect(port->mapTo(port->window(), QPoint(0, 0)), port->size()));
}
} // namespace

// Qt Test runs the private slots as tests. A slot with a partner named with _data runs once for
// each row that the partner adds, and fetches the columns by name.
class TreeWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void sortKinds_data()
    {
        // The kind is stored on the item under Qt::UserRole in the sorted column and selects how
        // its texts compare. The expected lists are chosen so that a wrong kind of comparison
        // gives another order.
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ascending");
        // The number before the dash decides: 7, 12, 101. Compared as text, "101-1" would come
        // first and "7-9" last.
        QTest::newRow("dash number") << QVariant(998) << QStringList { "101-1", "12-3", "7-9" }
                                     << QStringList { "7-9", "12-3", "101-1" };
        // The number before the space decides, so 3, 20, 100; as text "100 c" would lead.
        QTest::newRow("space number") << QVariant(999) << QStringList { "20 b", "3 a", "100 c" }
                                      << QStringList { "3 a", "20 b", "100 c" };
        // Texts starting with "simple" in any case come first, and case is ignored within both
        // groups: "simplea" before "Simpleb", then "apple" before "Batch". A case-sensitive order
        // would put the capitals ahead.
        QTest::newRow("simple first, any case")
            << QVariant(996) << QStringList { "Batch", "Simpleb", "simplea", "apple" }
            << QStringList { "simplea", "Simpleb", "apple", "Batch" };
        QTest::newRow("edits first") << QVariant(997) << QStringList { "b", "DOzurav", "a" }
                                     << QStringList { "DOzurav", "a", "b" };
        // The empty text comes before even "0", and the rest go by value, so 9 precedes 10.
        QTest::newRow("empty first number")
            << QVariant(994) << QStringList { "10", "0", "", "9" } << QStringList { "", "0", "9", "10" };
        // "-DEFAULT-" leads whatever the other texts are.
        QTest::newRow("default first") << QVariant(995) << QStringList { "b", "-DEFAULT-", "A" }
                                       << QStringList { "-DEFAULT-", "A", "b" };
        // A boolean true also selects numbers. "x" is no number and goes before 9 and 10.
        QTest::newRow("true means numbers")
            << QVariant(true) << QStringList { "10", "9", "x" } << QStringList { "x", "9", "10" };
        // With no kind set, texts compare by character code: digits, then capitals, then small
        // letters. So "10" precedes "9", and "B" precedes "b".
        QTest::newRow("plain, case-sensitive")
            << QVariant() << QStringList { "b", "B", "10", "9" } << QStringList { "10", "9", "B", "b" };
        // False must not be taken for a number kind: by value 9 would precede 10, while as text
        // "10" stays first.
        QTest::newRow("false is plain") << QVariant(false) << QStringList { "10", "9" } << QStringList { "10", "9" };
    }

    void sortKinds()
    {
        QFETCH(QVariant, kind);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ascending);
        VXtreeWidget tree;
        tree.setColumnCount(2);
        for (const QString &t : texts) {
            // Texts and kinds go into column 1 and column 0 stays empty, so a sort that looked at
            // the wrong column would find nothing to order by.
            auto *item = new VXtreeWidgetItem(&tree);
            item->setText(1, t);
            item->setData(1, Qt::UserRole, kind);
        }
        // Sorting comes after the kinds are set, because the comparison depends on them.
        tree.sortItems(1, Qt::AscendingOrder);
        QCOMPARE(tree.sortColumn(), 1);
        QCOMPARE(topTexts(tree, 1), ascending);
    }

    void headerClicksFlipAndDisabledSortingDoesNothing()
    {
        VXtreeWidget tree;
        tree.setColumnCount(2);
        for (const char *t : { "b", "a", "c" }) {
            auto *item = new VXtreeWidgetItem(&tree);
            item->setText(0, QLatin1String(t));
            // Column 1 holds the capitals of column 0, so both columns sort alike. A change in the
            // order can then only come from a change of direction.
            item->setText(1, QString::fromLatin1(t).toUpper());
        }
        // Calls the slot directly, in place of a click on the header.
        tree.sortColumnChanged(0);
        QCOMPARE(topTexts(tree), QStringList({ "c", "b", "a" }));
        QCOMPARE(tree.sortOrder(), Qt::DescendingOrder);
        tree.sortColumnChanged(1); // another column keeps the direction
        QCOMPARE(tree.sortColumn(), 1);
        QCOMPARE(topTexts(tree), QStringList({ "c", "b", "a" }));
        // The same column a second time flips the direction, here from descending to ascending, so
        // c, b, a becomes a, b, c.
        tree.sortColumnChanged(1);
        QCOMPARE(topTexts(tree), QStringList({ "a", "b", "c" }));
        // With sorting off the same call must change neither the order of the rows nor the stored
        // direction, and the header takes no clicks.
        tree.setSortingEnabled(false);
        QVERIFY(!tree.header()->sectionsClickable());
        tree.sortColumnChanged(1);
        QCOMPARE(topTexts(tree), QStringList({ "a", "b", "c" }));
        QCOMPARE(tree.sortOrder(), Qt::AscendingOrder);
    }

    void sortsEveryLevel()
    {
        VXtreeWidget tree;
        auto *top = new VXtreeWidgetItem(&tree);
        top->setText(0, QStringLiteral("site"));
        // The three children start out of order below a single top-level item. Sorting the top
        // level alone would leave them as 3, 1, 2.
        for (const char *t : { "3", "1", "2" })
            (new VXtreeWidgetItem(top))->setText(0, QLatin1String(t));
        tree.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(top->child(0)->text(0), QStringLiteral("3"));
        QCOMPARE(top->child(2)->text(0), QStringLiteral("1"));
    }

    void sortItemList()
    {
        VXtreeWidget tree;
        tree.setColumnCount(3);
        QList<QTreeWidgetItem *> list;
        for (const char *t : { "b", "C", "a", "b" }) {
            auto *item = new VXtreeWidgetItem(&tree);
            item->setText(1, QLatin1String(t));
            list << item;
        }
        // The list is sorted in place through its pointer, so a copy is kept to compare with.
        const QList<QTreeWidgetItem *> before = list;
        // Column 5 does not exist in a tree of three, and the list must come back untouched.
        tree.sortItemList(&list, 5, Qt::AscendingOrder);
        QCOMPARE(list, before);
        tree.sortItemList(&list, 1, Qt::AscendingOrder);
        QStringList texts;
        for (auto *i : list)
            texts << i->text(1);
        // Items without a kind compare case-sensitively, so "C" leads. Both items with the text
        // "b" stay in the list; duplicates are not merged.
        QCOMPARE(texts, QStringList({ "C", "a", "b", "b" }));
        tree.sortItemList(&list, 1, Qt::DescendingOrder);
        QCOMPARE(list.first()->text(1), QStringLiteral("b"));
        QCOMPARE(list.last()->text(1), QStringLiteral("C"));
        // A null list is accepted. There is no result to compare, so the test is that the call
        // returns.
        tree.sortItemList(nullptr, 1, Qt::AscendingOrder);
    }

    void itemHelpers()
    {
        VXtreeWidget tree;
        // Depth counts parents: 0 for a top-level item, 1 for its child. -1 stands for no item.
        QCOMPARE(VXtreeWidget::itemDepth(nullptr), -1);
        auto *top = new VXtreeWidgetItem(&tree);
        auto *child = new VXtreeWidgetItem(top);
        QCOMPARE(VXtreeWidget::itemDepth(top), 0);
        QCOMPARE(VXtreeWidget::itemDepth(child), 1);
        tree.setItemExpanded(top, true);
        QVERIFY(tree.isItemExpanded(top));
        // takeTopLevelItem hands the item to the caller, which is why it is deleted further down.
        // Once out of the tree it counts as closed, and asking to expand it has no effect.
        QTreeWidgetItem *taken = tree.takeTopLevelItem(0);
        QVERIFY(!tree.isItemExpanded(taken));
        tree.setItemExpanded(taken, true);
        QVERIFY(!tree.isItemExpanded(taken));
        QVERIFY(!tree.isItemSelected(nullptr));
        delete taken;

        // An item made without a tree must still answer for its colours and take a text.
        VXtreeWidgetItem item;
        QCOMPARE(item.getItemColor(), QColor(Qt::black));
        item.setColorMode(VXtreeWidgetItem::ColorAlert);
        QCOMPARE(item.getItemColor(), QColor(Qt::red));
        QCOMPARE(VXtreeWidgetItem::getItemColor(VXtreeWidgetItem::ColorDimmed), QColor(Qt::darkGray));
        // 7 is none of the known modes and falls back to black.
        QCOMPARE(VXtreeWidgetItem::getItemColor(VXtreeWidgetItem::ColorMode(7)), QColor(Qt::black));
        // The third argument asks for top alignment, as the next check shows.
        item.setText(0, QStringLiteral("x"), true);
        QCOMPARE(item.textAlignment(0), int(Qt::AlignTop));

        // Rows are at least 18 pixels high, or what the owner asks.
        VXtreeWidget rows;
        (new VXtreeWidgetItem(&rows))->setText(0, QStringLiteral("row"));
        // The row's own height depends on the font, so only the lower bound is checked here. With
        // a least height of 40, well above one line of text, the exact value can be.
        QVERIFY(rows.sizeHintForRow(0) >= 18);
        rows.setItemMinHeight(40);
        QCOMPARE(rows.sizeHintForRow(0), 40);
    }

    void inputOnlyAnnounces()
    {
        VXtreeWidget tree;
        tree.setColumnCount(2);
        auto *a = new VXtreeWidgetItem(&tree);
        a->setText(0, QStringLiteral("a"));
        auto *a1 = new VXtreeWidgetItem(a);
        a1->setText(0, QStringLiteral("a1"));
        auto *b = new VXtreeWidgetItem(&tree);
        b->setText(0, QStringLiteral("b"));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The spies are set after the window is shown, so they start at zero whatever happened
        // while it opened.
        QSignalSpy change(&tree, &VXtreeWidget::AboutToChange);
        QSignalSpy expand(&tree, &VXtreeWidget::AboutToExpand);
        QSignalSpy collapse(&tree, &VXtreeWidget::AboutToCollapse);
        QSignalSpy doubled(&tree, &VXtreeWidget::DoubleClicked);
        QSignalSpy ret(&tree, &VXtreeWidget::ReturnPressed);
        // Showing or focusing a view may give it a current item, so it is cleared for the arrow
        // test that follows.
        tree.setCurrentItem(nullptr);

        // No current item: an arrow names the first top-level item.
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(change.count(), 1);
        // takeFirst removes the signal it reads, so the count is back at 0 and the next check can
        // again expect exactly 1.
        QCOMPARE(change.takeFirst().at(0).value<QTreeWidgetItem *>(), a);
        QCOMPARE(tree.currentItem(), nullptr);

        tree.setCurrentItem(a);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centre(tree, b));
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.takeFirst().at(0).value<QTreeWidgetItem *>(), b);
        // The click has announced b, but a is still current and b is not selected. Moving is left
        // to whoever receives the signal.
        QCOMPARE(tree.currentItem(), a);
        QVERIFY(!b->isSelected());

        // A press on the current item announces nothing; a double click on
        // it still asks to expand and reports the column.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centre(tree, a));
        QCOMPARE(change.count(), 0);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centre(tree, a));
        QCOMPARE(change.count(), 0);
        QCOMPARE(expand.count(), 1);
        QCOMPARE(doubled.count(), 1);
        // The signal's second argument is the column, worked out from the same x position as the
        // click.
        QCOMPARE(doubled.at(0).at(1).toInt(), tree.header()->logicalIndexAt(centre(tree, a).x()));
        // Asking to expand is not expanding: a stays closed until setItemExpanded is called.
        QVERIFY(!a->isExpanded());

        // The expand zone of a top-level item with a decorated root.
        const QRect r = tree.visualItemRect(a);
        // Half the indentation from the left edge lies before the item's own rectangle, where the
        // expand mark is drawn.
        QTest::mouseClick(
            tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(tree.indentation() / 2, r.center().y()));
        // The second request; the first came from the double click.
        QCOMPARE(expand.count(), 2);
        // Opened by the test, so that the same click now asks to collapse. It also makes a1 a
        // visible row, which the arrow checks need.
        tree.setItemExpanded(a, true);
        QTest::mouseClick(
            tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(tree.indentation() / 2, r.center().y()));
        QCOMPARE(collapse.count(), 1);
        QVERIFY(a->isExpanded());

        // Arrows name the neighbour rows and never move by themselves.
        QTest::keyClick(&tree, Qt::Key_Up);
        // a is the first row, so there is no neighbour above to name.
        QCOMPARE(change.count(), 0);
        QTest::keyClick(&tree, Qt::Key_Right);
        // Right acts like Down and names the next visible row, a1, though a is open and keeps the
        // current place.
        QCOMPARE(change.takeFirst().at(0).value<QTreeWidgetItem *>(), a1);
        QCOMPARE(tree.currentItem(), a);
        tree.setCurrentItem(b);
        QTest::keyClick(&tree, Qt::Key_Down);
        // b is the last row, so Down names nothing. Left then acts like Up and names a1, the
        // visible row just above.
        QCOMPARE(change.count(), 0);
        QTest::keyClick(&tree, Qt::Key_Left);
        QCOMPARE(change.takeFirst().at(0).value<QTreeWidgetItem *>(), a1);

        // Holding Return reports it once; typing does nothing.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The last argument marks the event as an auto-repeat, which keyClick does not offer, so
        // both events are built by hand.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&tree, &press);
        QCoreApplication::sendEvent(&tree, &repeat);
        QCOMPARE(ret.count(), 1);
        // In a plain QTreeWidget a letter searches for a matching row and Home jumps to the first.
        // Here the current item must stay on b.
        QTest::keyClick(&tree, Qt::Key_A);
        QTest::keyClick(&tree, Qt::Key_Home);
        QCOMPARE(tree.currentItem(), b);

        QSignalSpy up(&tree, &VXtreeWidget::PageUpPressed);
        QTest::keyClick(&tree, Qt::Key_PageUp);
        // keyClick sends a press and a release, and the test expects two signals for the pair.
        QCOMPARE(up.count(), 2);
    }

    void emptyTreeSendsNothing()
    {
        VXtreeWidget tree;
        tree.show();
        QSignalSpy change(&tree, &VXtreeWidget::AboutToChange);
        // There is no row to name, so the arrow must be ignored rather than announce a null item.
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(change.count(), 0);
    }

    void paintsFocusAndSelection()
    {
        VXtreeWidget tree;
        // Without root decoration a top-level row starts at the viewport's left edge, so ri.left()
        // falls on the frame itself.
        tree.setRootIsDecorated(false);
        tree.resize(200, 100);
        auto *inner = new VXtreeWidgetItem(&tree);
        inner->setText(0, QStringLiteral("inner"));
        auto *leaf = new VXtreeWidgetItem(&tree);
        leaf->setText(0, QStringLiteral("leaf"));
        leaf->setLeafLevel(true);
        leaf->setFocusItem(true);
        // Making the item current selects it too. It is not at leaf level, and so gets a frame
        // instead of a fill.
        tree.setCurrentItem(inner);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // grab() renders the viewport afresh into a pixmap, so this tests the drawing code and not
        // what the window happens to hold.
        const QImage shot = tree.viewport()->grab().toImage();
        const QRect ri = tree.visualItemRect(inner);
        const QRect rl = tree.visualItemRect(leaf);
        // The selected inner row keeps its background inside a black frame.
        QCOMPARE(QColor(shot.pixel(ri.left(), ri.center().y())), QColor(Qt::black));
        // 20 pixels in from the right is clear of both the frame and the short text, which leaves
        // only the background.
        QCOMPARE(QColor(shot.pixel(ri.right() - 20, ri.center().y())), tree.palette().color(QPalette::Base));
        // The open leaf is filled with the highlight colour.
        QCOMPARE(QColor(shot.pixel(rl.right() - 20, rl.center().y())), tree.palette().color(QPalette::Highlight));
    }

    // The tree's delegate draws every cell as the plain item delegate does:
    // elided and wrapped texts, icons, colours, disabled, selected and focus
    // rows, either direction, and a cell drawn again after its text, its font
    // or its column's width changed.
    void cellsLookAsThePlainDelegateDraws_data()
    {
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("rightToLeft");
        // Picks the step between the two comparisons: 0 none, 1 new texts, 2 a narrower column, 3
        // a bold font.
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("iconTop");
        QTest::newRow("plain") << false << false << 0 << false;
        QTest::newRow("icons at the top") << false << false << 0 << true;
        QTest::newRow("alternating rows") << true << false << 0 << false;
        QTest::newRow("right to left") << false << true << 0 << false;
        QTest::newRow("texts changed") << false << false << 1 << false;
        QTest::newRow("column narrowed") << false << false << 2 << true;
        QTest::newRow("font changed") << true << false << 3 << false;
    }
    void cellsLookAsThePlainDelegateDraws()
    {
        QFETCH(bool, alternate);
        QFETCH(bool, rightToLeft);
        QFETCH(int, change);
        QFETCH(bool, iconTop);
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        // One builder fills both trees, so the delegate is the only thing in which they can
        // differ.
        const auto build = [&](VXtreeWidget &tree) {
            tree.setColumnCount(3);
            tree.setAlternatingRowColors(alternate);
            if (rightToLeft)
                tree.setLayoutDirection(Qt::RightToLeft);
            tree.resize(300, 260);
            tree.header()->resizeSection(0, 150);
            tree.header()->resizeSection(1, 60);
            QList<VXtreeWidgetItem *> pages;
            for (int i = 0; i < 3; ++i) {
                auto *top = new VXtreeWidgetItem(&tree);
                top->setText(0, QStringLiteral("patient %1 with a label too long for it").arg(1001 + i));
                top->setText(1, QStringLiteral("column %1, long").arg(i));
                top->setIcon(0, QIcon(icon));
                // The modes 0, 1 and 2 each occur among the top items, and again among the pages
                // of a visit.
                top->setColorMode(VXtreeWidgetItem::ColorMode(i % 3));
                auto *visit = new VXtreeWidgetItem(top);
                visit->setText(0, QStringLiteral("visit 1\nsecond line, too long for its column"));
                visit->setText(1, QStringLiteral("x"), true);
                for (int k = 0; k < 3; ++k) {
                    auto *page = new VXtreeWidgetItem(visit);
                    page->setText(0, QStringLiteral("page %1").arg(k + 1));
                    page->setText(2, QString::number(k));
                    page->setLeafLevel(true);
                    page->setIcon(0, QIcon(icon));
                    page->setColorMode(VXtreeWidgetItem::ColorMode(k % 3));
                    if (k == 2)
                        page->setFlags(page->flags() & ~Qt::ItemIsEnabled);
                    // Pages are appended three to a patient, so page k of patient i is at i * 3 +
                    // k. Index 4 is the second page of the second patient, and index 5 is that
                    // patient's disabled third page.
                    pages.append(page);
                }
                top->setExpanded(true);
                visit->setExpanded(true);
            }
            // Focus rows are set on an enabled page and on a disabled one, and page 4 is both
            // selected and current, so these states are drawn in one picture.
            pages.at(1)->setFocusItem(true);
            pages.at(5)->setFocusItem(true);
            tree.setItemSelected(pages.at(4), true);
            tree.setCurrentItem(pages.at(4));
            return pages;
        };
        // Side by side in one window, neither with the focus: both draw as
        // the same window's state has them.
        QWidget window;
        auto *ours = new VXtreeWidget(&window, iconTop);
        auto *plain = new VXtreeWidget(&window);
        // A view does not own its delegate. With the tree as parent, the delegate is deleted along
        // with it.
        plain->setItemDelegate(new PlainDelegate(iconTop, plain));
        const QList<VXtreeWidgetItem *> ourPages = build(*ours);
        const QList<VXtreeWidgetItem *> plainPages = build(*plain);
        plain->move(310, 0);
        ours->setFocusPolicy(Qt::NoFocus);
        plain->setFocusPolicy(Qt::NoFocus);
        window.resize(620, 270);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Drawn once before the change: what is kept from it must not show.
        QCOMPARE(ours->viewport()->grab().toImage(), plain->viewport()->grab().toImage());
        // The same change goes to both trees, each through its own list of pages, before they are
        // compared again.
        for (VXtreeWidget *tree : { ours, plain }) {
            const QList<VXtreeWidgetItem *> &pages = tree == ours ? ourPages : plainPages;
            if (change == 1) {
                pages.at(0)->setText(0, QStringLiteral("page one, now with a longer name"));
                tree->topLevelItem(1)->setText(1, QStringLiteral("short"));
            } else if (change == 2) {
                tree->header()->resizeSection(0, 90);
            } else if (change == 3) {
                QFont bold = tree->font();
                bold.setBold(true);
                tree->setFont(bold);
            }
        }
        QCOMPARE(ours->viewport()->grab().toImage(), plain->viewport()->grab().toImage());
    }

    // A hold keeps the rows asked for from being painted until it ends, when
    // each is painted where it then stands; one that lasts paints them after a
    // moment.
    void heldRowsArePaintedWhenTheHoldEnds()
    {
        VXtreeWidget tree;
        tree.setRootIsDecorated(false);
        tree.resize(200, 200);
        QList<VXtreeWidgetItem *> rows;
        for (int i = 0; i < 6; ++i) {
            auto *row = new VXtreeWidgetItem(&tree);
            row->setText(0, QStringLiteral("row %1").arg(i));
            row->setLeafLevel(true);
            rows.append(row);
        }
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QVERIFY(screenIsDrawn(&tree));
        // Collects the regions of the viewport's paint events. It returns false so that the events
        // still reach the viewport and the rows are really painted.
        struct PaintSpy : QObject
        {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } spy;
        tree.viewport()->installEventFilter(&spy);
        {
            // The hold lasts for this block and ends in its destructor.
            const VXtreeWidget::RowUpdateHold hold(&tree);
            rows.at(4)->setFocusItem(true);
            // Without the hold, the update asked for by setFocusItem would be painted here.
            QCoreApplication::processEvents();
            QVERIFY(spy.painted.isEmpty());
            // The row moves up before the hold ends.
            delete rows.takeAt(1);
            QCoreApplication::processEvents();
            // Removing a row repaints by itself. Clearing the region means that what is found
            // after the block was painted after the hold ended.
            spy.painted = QRegion();
        }
        QCoreApplication::processEvents();
        // The focused row was at index 4; with row 1 gone it is at index 3, one place higher on
        // the screen. Painting its old place alone would miss this point.
        QVERIFY(spy.painted.contains(tree.visualItemRect(rows.at(3)).center()));
        QVERIFY(screenIsDrawn(&tree));

        spy.painted = QRegion();
        const VXtreeWidget::RowUpdateHold hold(&tree);
        rows.at(2)->setFocusItem(true);
        // Waits a little past the longest time a hold keeps rows back, with the event loop
        // running, while the hold object still exists.
        QTest::qWait(VXtreeWidget::rowHoldMs + 50);
        QVERIFY(spy.painted.contains(tree.visualItemRect(rows.at(2)).center()));
        spy.painted = QRegion();
        // The hold is still in scope but its time has run out, so this change is painted with the
        // next events.
        rows.at(2)->setFocusItem(false);
        QCoreApplication::processEvents();
        QVERIFY(spy.painted.contains(tree.visualItemRect(rows.at(2)).center()));
        QVERIFY(screenIsDrawn(&tree));
    }

    // A current item inside closed parents opens them. What the screen then
    // holds is what the tree draws afresh: the rows above the opened parent
    // as they were, the rows below it moved, the old and new current rows'
    // frames and fills, with the parent in view, above it, or in a tree
    // scrolled before.
    void currentItemInClosedParentsRepaintsWhatMoved_data()
    {
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<bool>("patientOpen");
        QTest::newRow("parent in view") << 3 << 0 << false;
        QTest::newRow("first row") << 0 << 0 << false;
        QTest::newRow("parent above the view") << 1 << 4 << false;
        // Rows are at least 18 pixels high, so with all patients closed the last starts 11 * 18 =
        // 198 pixels down or lower. That is out of sight in a tree 200 pixels high that also has a
        // header.
        QTest::newRow("parent below the view") << 11 << 0 << false;
        // Only the visit opens: the rows below it move down as they are.
        QTest::newRow("visit in view") << 3 << 0 << true;
        QTest::newRow("visit of the first patient") << 0 << 0 << true;
        QTest::newRow("visit in a scrolled tree") << 5 << 3 << true;
        QTest::newRow("visit at the foot of the view") << 8 << 0 << true;
        QTest::newRow("visit of the last patient") << 11 << 6 << true;
    }
    void currentItemInClosedParentsRepaintsWhatMoved()
    {
        QFETCH(int, patient);
        QFETCH(int, scrolled);
        QFETCH(bool, patientOpen);
        VXtreeWidget tree;
        tree.setColumnCount(2);
        tree.resize(260, 200);
        QList<VXtreeWidgetItem *> pages;
        for (int i = 0; i < 12; ++i) {
            auto *top = new VXtreeWidgetItem(&tree);
            top->setText(0, QStringLiteral("patient %1").arg(1001 + i));
            top->setText(1, QString::number(i));
            auto *visit = new VXtreeWidgetItem(top);
            visit->setText(0, QStringLiteral("visit 1"));
            for (int k = 0; k < 2; ++k) {
                auto *page = new VXtreeWidgetItem(visit);
                page->setText(0, QStringLiteral("page %1").arg(k + 1));
                page->setLeafLevel(true);
                pages.append(page);
            }
        }
        // The old current row is visible from the start, so its frame must be painted away when
        // the current item moves.
        tree.setCurrentItem(tree.topLevelItem(5));
        // With the patient already open only the visit has to open, which moves fewer rows.
        if (patientOpen)
            tree.topLevelItem(patient)->setExpanded(true);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Scrolling waits until the window is exposed, when the rows are laid out and the scroll
        // bar has its range.
        tree.verticalScrollBar()->setValue(scrolled);
        QCoreApplication::processEvents();
        // Checks the starting picture first, so that a later mismatch can be laid to the move.
        QVERIFY(screenIsDrawn(&tree));

        // Each patient has two pages, so patient 3 owns indexes 6 and 7, and this takes 7, the
        // second page.
        VXtreeWidgetItem *page = pages.at(patient * 2 + 1);
        page->setFocusItem(true);
        tree.setItemSelected(page, true);
        tree.setCurrentItem(page);
        // Making the page current has to open both levels, the visit and the patient above it.
        QVERIFY(page->parent()->isExpanded() && page->parent()->parent()->isExpanded());
        QCOMPARE(tree.currentItem(), page);
        QVERIFY(screenIsDrawn(&tree));
        // A second page of the same visit opens nothing more.
        page->setFocusItem(false);
        tree.setCurrentItem(pages.at(patient * 2));
        QVERIFY(screenIsDrawn(&tree));
    }

    // The current row moved onto a row leaves the tree scrolled where a
    // plain tree would be: unmoved for a row in sight, and scrolled for one
    // cut by the view's edge, out of it, or shown whole below the rows the
    // view counts a page (taller rows at the list's end).
    void currentRowScrollsAsThePlainTree_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<bool>("tallEnd");
        QTest::addColumn<int>("firstColumn");
        QTest::newRow("row in sight") << 4 << 0 << false << 150;
        QTest::newRow("row in sight, scrolled") << 8 << 3 << false << 150;
        QTest::newRow("row at the foot") << 9 << 0 << false << 150;
        QTest::newRow("row below the view") << 20 << 0 << false << 150;
        QTest::newRow("row above the view") << 1 << 5 << false << 150;
        // Rows 16 to 23 have four lines, so few of them make up a page. Row 11 is the eighth row
        // from row 4 and still fits among the short ones.
        QTest::newRow("row below a page") << 11 << 4 << true << 150;
        QTest::newRow("first column wider than the view") << 4 << 0 << false << 600;
    }
    void currentRowScrollsAsThePlainTree()
    {
        QFETCH(int, row);
        QFETCH(int, scrolled);
        QFETCH(bool, tallEnd);
        QFETCH(int, firstColumn);
        QWidget window;
        auto *ours = new VXtreeWidget(&window);
        auto *plain = new QTreeWidget(&window);
        // The reference needs the same least row height, or equal scroll values would not mean
        // equal places.
        plain->setItemDelegate(new PlainDelegate(false, plain));
        plain->move(310, 0);
        // The cast gives both pointers one type, which the braced list needs.
        for (QTreeWidget *tree : { static_cast<QTreeWidget *>(ours), plain }) {
            tree->setColumnCount(2);
            tree->resize(300, 220);
            tree->header()->resizeSection(0, firstColumn);
            for (int i = 0; i < 24; ++i) {
                auto *item = new VXtreeWidgetItem(tree);
                item->setText(0,
                    tallEnd && i >= 16 ? QStringLiteral("page %1\nsecond\nthird\nfourth").arg(i)
                                       : QStringLiteral("page %1").arg(i));
            }
            tree->setCurrentItem(tree->topLevelItem(0));
        }
        window.resize(620, 230);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (QTreeWidget *tree : { static_cast<QTreeWidget *>(ours), plain }) {
            tree->verticalScrollBar()->setValue(scrolled);
            // setValue keeps within the bar's range, so 10 holds only where the columns are wider
            // than the view, as with the first column of 600 pixels.
            tree->horizontalScrollBar()->setValue(10);
        }
        QCoreApplication::processEvents();
        ours->setCurrentItem(ours->topLevelItem(row));
        plain->setCurrentItem(plain->topLevelItem(row));
        QCOMPARE(ours->verticalScrollBar()->value(), plain->verticalScrollBar()->value());
        QCOMPARE(ours->horizontalScrollBar()->value(), plain->horizontalScrollBar()->value());
        // Scrolling in its own way must leave the automatic scrolling property switched on, as it
        // is by default.
        QVERIFY(ours->hasAutoScroll());
        QCOMPARE(ours->currentItem(), ours->topLevelItem(row));
        QVERIFY(ours->topLevelItem(row)->isSelected());
    }

    // Rows painted again as the selection moves show a look they had as
    // the tree painted it: the same pixels as the whole view painted
    // afresh, without drawing the row again. Any change to a row's look
    // shows on the row painted next.
    void rowsShowALookAgainAsTheTreePaintedIt_data()
    {
        using Change = std::function<void(VXtreeWidget &, VXtreeWidgetItem *)>;
        QTest::addColumn<Change>("change");
        // The new text differs from that of the row above only in its last digit, so a look kept
        // for the other text would be noticed.
        QTest::newRow("text") << Change(
            [](VXtreeWidget &, VXtreeWidgetItem *row) { row->setText(0, QStringLiteral("Vital signs, visit 2")); });
        QTest::newRow("colour") << Change(
            [](VXtreeWidget &, VXtreeWidgetItem *row) { row->setColorMode(VXtreeWidgetItem::ColorAlert); });
        QTest::newRow("icon") << Change([](VXtreeWidget &tree, VXtreeWidgetItem *row) {
            row->setIcon(0, tree.style()->standardIcon(QStyle::SP_DialogOkButton));
        });
        QTest::newRow("open page") << Change([](VXtreeWidget &, VXtreeWidgetItem *row) { row->setFocusItem(true); });
        QTest::newRow("selected, not a page") << Change([](VXtreeWidget &, VXtreeWidgetItem *row) {
            // Changes the row above instead of the one passed in: the selection rests on that
            // first page when the change is made, so a selected row loses its leaf level.
            static_cast<VXtreeWidgetItem *>(row->parent()->child(0))->setLeafLevel(false);
        });
        QTest::newRow("disabled") << Change(
            [](VXtreeWidget &, VXtreeWidgetItem *row) { row->setFlags(row->flags() & ~Qt::ItemIsEnabled); });
        QTest::newRow("alignment") << Change(
            [](VXtreeWidget &, VXtreeWidgetItem *row) { row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter); });
        QTest::newRow("font") << Change([](VXtreeWidget &tree, VXtreeWidgetItem *) {
            QFont bold = tree.font();
            bold.setBold(true);
            tree.setFont(bold);
        });
        QTest::newRow("palette") << Change([](VXtreeWidget &tree, VXtreeWidgetItem *) {
            QPalette pal = tree.palette();
            pal.setColor(QPalette::Base, QColor(250, 240, 200));
            tree.setPalette(pal);
        });
        QTest::newRow("narrower") << Change([](VXtreeWidget &tree, VXtreeWidgetItem *) { tree.resize(170, 200); });
        QTest::newRow("alternating rows")
            << Change([](VXtreeWidget &tree, VXtreeWidgetItem *) { tree.setAlternatingRowColors(true); });
        QTest::newRow("a sibling below goes") << Change([](VXtreeWidget &, VXtreeWidgetItem *row) {
            // Deletes the last of the four pages, two rows below the one passed in. That row does
            // not change itself, but the view around it does.
            delete row->parent()->child(row->parent()->childCount() - 1);
        });
        QTest::newRow("a child") << Change([](VXtreeWidget &, VXtreeWidgetItem *row) {
            // The new child opens below the row and pushes the following pages down.
            new VXtreeWidgetItem(row);
            row->setExpanded(true);
        });
    }

    void rowsShowALookAgainAsTheTreePaintedIt()
    {
        using Change = std::function<void(VXtreeWidget &, VXtreeWidgetItem *)>;
        QFETCH(Change, change);
        // setStyle does not take ownership. Declared before the tree, the style is destroyed after
        // it.
        CountingStyle style;
        VXtreeWidget tree;
        tree.setStyle(&style);
        tree.setRootIsDecorated(false);
        tree.header()->hide();
        tree.resize(200, 200);
        auto *visit = new VXtreeWidgetItem(&tree);
        visit->setText(0, QStringLiteral("1 : Baseline"));
        QList<VXtreeWidgetItem *> pages;
        for (const char *name : { "Vital signs, visit 1", "Adverse event", "Medication", "Labs" }) {
            auto *page = new VXtreeWidgetItem(visit);
            page->setText(0, QLatin1String(name));
            page->setLeafLevel(true);
            page->setIcon(0, tree.style()->standardIcon(QStyle::SP_FileIcon));
            pages << page;
        }
        visit->setExpanded(true);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QCoreApplication::processEvents();
        VXtreeWidgetItem *row = pages.at(1);
        // The selection goes back and forth between a row and the one
        // above, and the screen shows what the whole view paints afresh.
        const auto goesRound = [&](bool kept) {
            // A check that fails in this lambda leaves only the lambda. The test is marked as
            // failed but carries on below.
            for (int round = 0; round < 5; ++round) {
                for (QTreeWidgetItem *current : { static_cast<QTreeWidgetItem *>(row), row->parent()->child(0) }) {
                    style.drawn = 0;
                    tree.setCurrentItem(current);
                    QCoreApplication::processEvents();
                    // The first three rounds may draw, while the looks are being gathered. In
                    // rounds 3 and 4 both rows have been seen selected and unselected, so moving
                    // the selection must draw no primitive at all.
                    if (kept && round > 2)
                        QCOMPARE(style.drawn, 0);
                    const QImage shown = shownViewport(tree);
                    // Paints the whole viewport at once. This adds to the count, which is why it
                    // is reset before each move and read before this line.
                    tree.viewport()->repaint();
                    QCOMPARE(shown, shownViewport(tree));
                }
            }
        };
        goesRound(true);
        const QImage before = shownViewport(tree);
        change(tree, row);
        QCoreApplication::processEvents();
        tree.viewport()->repaint();
        // Makes sure that the change can be seen; otherwise the second run would prove nothing.
        QVERIFY(shownViewport(tree) != before);
        // The pixels must still match after the change, but the count is not checked, since rows
        // with a new look have to be drawn.
        goesRound(false);
    }
};

// The test class is declared in a source file and uses Q_OBJECT, so its generated moc code has to
// be included here, after the class.
OST_TEST(TreeWidgetTest)
#include "tst_treewidget.moc"
