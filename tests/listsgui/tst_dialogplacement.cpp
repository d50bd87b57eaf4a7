#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "tasks/gui/approve/ListApprove.h"
#include "widgets/ModalSeam.h"
#include "widgets/ScreenFit.h"

#include <QScreen>
#include <QTemporaryDir>

namespace {

QString outside(const QRect &frame, const QRect &area)
{
    return QStringLiteral("%1,%2 %3x%4 on %5,%6 %7x%8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace

// The windows of the main window signed in to vxserver come up wholly on the
// screen they open on, however low or far right the window they open over
// or their last place stands.
class DialogPlacementTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    // The rule itself: moved in as little as it must, never out at the top
    // or left, and no larger than the screen.
    void aFrameIsFittedToTheArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 1600, 1000);
        QTest::newRow("inside stays") << QRect(100, 100, 500, 400) << QRect(100, 100, 500, 400);
        QTest::newRow("below the bottom") << QRect(300, 258, 641, 757) << QRect(300, 243, 641, 757);
        QTest::newRow("past the right") << QRect(1044, 475, 556 + 20, 540) << QRect(1024, 460, 576, 540);
        QTest::newRow("above and left") << QRect(-50, -20, 300, 200) << QRect(0, 0, 300, 200);
        QTest::newRow("taller than the screen") << QRect(10, 500, 300, 1200) << QRect(10, 0, 300, 1000);
    }
    void aFrameIsFittedToTheArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(ScreenFit::fitted(frame, QRect(0, 0, 1600, 1000)), fitted);
    }

    // Review Queries and Reasons over a main window low on the screen, twice
    // (the second time from the place the first left), and a login window
    // whose place lies past the screen's corner.
    void dialogsComeUpWhollyOnTheScreen()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        w->slotGotoEdcTab(9);
        ListForm *tab = w->listForm;
        QVERIFY(QTest::qWaitFor([&] { return tab->plateItem(2) != nullptr; }, 60000));
        tab->slotAboutToChange(tab->plateItem(2));
        QVERIFY(QTest::qWaitFor([&] { return tab->recordTable()->rowCount() > 0; }, 60000));
        tab->recordTable()->slotAboutToChange(0, 8);
        const QRect area = w->screen()->availableGeometry();
        for (int i = 0; i < 2; ++i) {
            w->move(area.x() + 100 * i, area.y() + area.height() / 2);
            QRect shown;
            whenModal<ListApprove>([&](ListApprove *d) { shown = d->frameGeometry(); });
            tab->slotReview();
            QVERIFY(shown.isValid());
            QVERIFY2(area.contains(shown), qPrintable(outside(shown, area)));
        }

        QWidget *login = w->loginForm;
        login->hide();
        login->move(area.right() - 100, area.bottom() - 100);
        login->show();
        QTRY_VERIFY2(area.contains(login->frameGeometry()), qPrintable(outside(login->frameGeometry(), area)));
    }
};

OST_TEST(DialogPlacementTest)
#include "tst_dialogplacement.moc"
