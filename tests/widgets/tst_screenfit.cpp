#include "OstTest.h"
#include "ScreenTools.h"

#include "widgets/ScreenFit.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>

namespace {

QMargins frameOf(const QWidget &w)
{
    const QRect frame = w.frameGeometry();
    const QRect area = w.geometry();
    return QMargins(area.left() - frame.left(), area.top() - frame.top(), frame.right() - area.right(),
        frame.bottom() - area.bottom());
}

// What the window asks the window system for as it is shown: whether it
// gives a place of its own, and the area it then holds.
class ShowWatch : public QObject
{
public:
    bool placed = false;
    QRect area;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(watched);
            placed = w->testAttribute(Qt::WA_Moved);
            area = w->geometry();
        }
        return false;
    }
};

} // namespace

// A window that asks for no place of its own (the help window the first
// time it opens) is given one as it shows, before the window system maps
// it: left to a window manager, it was placed as the window manager liked,
// its bottom below the screen.
class ScreenFitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ScreenFit::install(); }

    void aWindowWithNoPlaceIsGivenOneOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("stood");
        QTest::addColumn<QSize>("size");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("where it stood it fits") << area.topLeft() + QPoint(40, 40) << QSize(300, 200);
        QTest::newRow("where it stood it runs off")
            << area.bottomRight() - QPoint(200, 100) << QSize(area.width() / 2, area.height() / 2);
        QTest::newRow("larger than the screen") << area.topLeft() + QPoint(40, 40) << area.size() + QSize(100, 100);
    }
    void aWindowWithNoPlaceIsGivenOneOnTheScreen()
    {
        QFETCH(QPoint, stood);
        QFETCH(QSize, size);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QMainWindow w;
        w.setMinimumSize(100, 100);
        w.resize(size);
        w.move(stood);
        // A place the program never asked for.
        w.setAttribute(Qt::WA_Moved, false);
        ShowWatch watch;
        w.installEventFilter(&watch);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(watch.placed, "shown with its place left to the window manager");
        const QRect framed = watch.area.marginsAdded(frameOf(w));
        QVERIFY2(area.contains(framed), qPrintable(rectText(framed) + QStringLiteral(" on ") + rectText(area)));
        QVERIFY2(
            qAbs(framed.center().x() - area.center().x()) <= 1 && qAbs(framed.center().y() - area.center().y()) <= 1,
            qPrintable(rectText(framed) + QStringLiteral(" off the middle of ") + rectText(area)));
        // Past the placement's second look, where it was shown.
        QTest::qWait(50);
        QCOMPARE(w.geometry(), watch.area);
    }
};

OST_TEST(ScreenFitTest)
#include "tst_screenfit.moc"
