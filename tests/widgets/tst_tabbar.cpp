/*
 * Checks a tab bar, the tab widget around it and a combo box, mostly through real mouse and help
 * events and signal spies. The bar reports a click and leaves the current tab alone, so whoever
 * receives the signal has to call setCurrentIndex() to switch. The tab widget passes the bar's
 * signal on and sets the bar's width from its own. The geometry checks work out the expected sizes
 * from the font and the bar's height.
 */
#include "OstTest.h"

#include "widgets/VXcomboBox.h"
#include "widgets/VXtabBar.h"
#include "widgets/VXtabWidget.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>

namespace {
// Makes tabSizeHint() public so that the test can call it directly.
struct ProbeBar : VXtabBar
{
    using VXtabBar::tabSizeHint;
};
} // namespace

class TabBarTest : public QObject
{
    Q_OBJECT
private slots:
    void clicksOnlyAnnounce()
    {
        VXtabBar bar;
        for (const char *t : { "Info", "Patients", "Faxes" })
            bar.addTab(QLatin1String(t));
        bar.setTabEnabled(2, false);
        bar.resize(600, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy change(&bar, &VXtabBar::AboutToChange);
        QSignalSpy current(&bar, &VXtabBar::CurrentClicked);
        // Tab 0 is current, so a click on tab 1 sends AboutToChange with index 1 while
        // currentIndex() stays 0. A click on the current tab sends CurrentClicked instead.
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(1).center());
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.at(0).at(0).toInt(), 1);
        QCOMPARE(bar.currentIndex(), 0);
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(0).center());
        QCOMPARE(current.count(), 1);
        QCOMPARE(change.count(), 1);
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(2).center());
        QCOMPARE(change.count(), 1); // a disabled tab sends nothing
        QCOMPARE(current.count(), 1);
        // A double click must not switch the tab either.
        QTest::mouseDClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(1).center());
        QCOMPARE(bar.currentIndex(), 0);
        bar.setCurrentIndex(1);
        QCOMPARE(bar.currentIndex(), 1);
    }

    void tabWidths()
    {
        ProbeBar bar;
        bar.addTab(QStringLiteral("Info"));
        bar.addTab(QStringLiteral("A rather long tab title for the widths"));
        bar.addTab(QStringLiteral("Data"));
        bar.resize(600, 30);
        const QFontMetrics fm(bar.font());
        for (int i = 0; i < 3; ++i) {
            // A tab is as wide as its text plus the font's widest character, but at least 200, and
            // as high as the bar, here 30.
            const int text = fm.horizontalAdvance(bar.tabText(i)) + fm.maxWidth();
            QCOMPARE(bar.tabSizeHint(i), QSize(qMax(text, 200), 30));
        }
        QCOMPARE(bar.tabSizeHint(0).width(), 200);
        QVERIFY(bar.tabSizeHint(1).width() > 200);
    }

    void overlapShiftsAndWidens()
    {
        VXtabBar bar;
        bar.addTab(QStringLiteral("One"));
        bar.resize(300, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // A single tab has nothing to overlap and is drawn where it lies.
        QCOMPARE(bar.drawnTabRect(0), bar.tabRect(0));
        bar.addTab(QStringLiteral("Two"));
        bar.addTab(QStringLiteral("Three"));
        // n = 3, H = 30: c = 2 * 30 / 3 = 20, b = 10.
        const QRect r = bar.tabRect(2);
        // The left edge moves out by c and the right edge stays: a tab at 200, 100 wide, would be
        // drawn from 180, 120 wide.
        QCOMPARE(bar.drawnTabRect(2), QRect(r.left() - 20, r.top(), r.width() + 20, r.height()));
        bar.setOverlapTabs(false);
        QCOMPARE(bar.drawnTabRect(2), r);
    }

    void backgrounds()
    {
        VXtabBar bar;
        QCOMPARE(bar.getBackground().color(), QColor(153, 204, 255));
        QCOMPARE(bar.outlineColor, QColor(102, 204, 255));
        QVERIFY(!bar.isBrushUsed());
        bar.setBackground(QBrush(Qt::red, Qt::Dense4Pattern));
        // A patterned brush counts as a brush in use; a plain colour set afterwards turns that off
        // and leaves a solid background.
        QVERIFY(bar.isBrushUsed());
        bar.setBackground(QColor(Qt::blue));
        QVERIFY(!bar.isBrushUsed());
        QCOMPARE(bar.getBackground().style(), Qt::SolidPattern);
        // It paints without the framework's handling.
        bar.addTab(QStringLiteral("a"));
        bar.addTab(QStringLiteral("b"));
        bar.setShape(QTabBar::TriangularNorth);
        bar.resize(200, 30);
        QVERIFY(!bar.grab().isNull());
    }

    void tabWidgetSizesItsBar()
    {
        VXtabWidget tabs;
        QSignalSpy change(&tabs, &VXtabWidget::AboutToChange);
        tabs.addTab(new QWidget, QStringLiteral("a"));
        tabs.addTab(new QWidget, QStringLiteral("b"));
        tabs.show();
        tabs.resize(800, 300);
        // Lets the event loop run before the bar's width is read.
        QTest::qWait(1);
        QCOMPARE(tabs.vxTabBar()->width(), 720);
        tabs.resize(801, 300);
        QTest::qWait(1);
        // The share drops once the widget is wider than 800: 800 gives nine tenths, 720, while 801
        // gives eight tenths, 640.8 cut to 640.
        QCOMPARE(tabs.vxTabBar()->width(), 640);
        emit tabs.vxTabBar()->AboutToChange(1);
        QCOMPARE(change.count(), 1);
        QCOMPARE(tabs.vxTabBar()->font().pointSize(), tabs.font().pointSize() + 1);
    }

    void comboToolTips()
    {
        VXcomboBox box;
        box.addItems({ QStringLiteral("Final"), QStringLiteral("Pending") });
        // One tip for two items: the second item has none and falls back to its own text,
        // "Pending".
        box.setToolTips({ QStringLiteral("Saved as final") });
        box.setCurrentIndex(0);
        QCOMPARE(box.toolTip(), QStringLiteral("Saved as final"));
        box.setCurrentIndex(1);
        QCOMPARE(box.toolTip(), QStringLiteral("Pending"));
        box.setCurrentIndex(-1);
        // Neither -1 nor 2 is an index of the two items, so both calls leave the index and its tip
        // as they were.
        box.setCurrentIndex(2);
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(box.toolTip(), QStringLiteral("Pending"));
        // The activated signal alone updates the tip, with no change of index before it.
        emit box.activated(0);
        QCOMPARE(box.toolTip(), QStringLiteral("Saved as final"));

        // Hovering an item of the open list shows that item's tip.
        box.show();
        box.showPopup();
        QWidget *port = box.view()->viewport();
        const QRect second = box.view()->visualRect(box.model()->index(1, 0));
        // The event goes to the list's viewport, so the position is given in its coordinates and
        // again in global ones.
        QHelpEvent help(QEvent::ToolTip, second.center(), port->mapToGlobal(second.center()));
        QCoreApplication::sendEvent(port, &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Pending"));
        box.hidePopup();
    }
};

OST_TEST(TabBarTest)
#include "tst_tabbar.moc"
