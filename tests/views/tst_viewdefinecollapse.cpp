#include "MainWindowSession.h"
#include "MainWindowRoadTest.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "lists/gui/ListForm.h"
#include "views/gui/ViewDefine.h"
#include "widgets/ModalSeam.h"

#include <QFrame>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

// Define Views reached from the List tab of the main window signed in to
// vxserver: collapsing the top part gives its room to the criteria area,
// and expanding it takes the room back, with no empty band left above the
// buttons.
class ViewDefineCollapseTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void collapsingTheTopGivesTheCriteriaItsRoom()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        w->slotGotoEdcTab(9);
        int before = -1;
        int after = -1;
        int again = -1;
        int topRoom = -1;
        int bandBefore = -1;
        int bandAfter = -1;
        whenModal<ViewDefine>([&](ViewDefine *d) {
            d->slotViewSelected(QStringLiteral("New View"));
            d->setName(QStringLiteral("Collapse"));
            QVERIFY(d->setPlate(2));
            auto *criteria = d->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
            auto *top = d->findChild<QFrame *>(QStringLiteral("descFm"));
            auto *line = d->findChild<QFrame *>(QStringLiteral("btmLine"));
            auto *hide = d->findChild<QToolButton *>(QStringLiteral("viewH"));
            auto *show = d->findChild<QToolButton *>(QStringLiteral("viewS"));
            QVERIFY(criteria && top && line && hide && show);
            // The empty band between the criteria and the line above the
            // buttons.
            const auto band = [&] { return line->geometry().top() - criteria->geometry().bottom(); };
            QTest::qWait(50);
            before = criteria->height();
            topRoom = top->height();
            bandBefore = band();
            hide->click();
            QTRY_VERIFY(top->isHidden());
            QTest::qWait(50);
            after = criteria->height();
            bandAfter = band();
            show->click();
            QTRY_VERIFY(!top->isHidden());
            QTest::qWait(50);
            again = criteria->height();
        });
        w->listForm->slotDefineView();
        QVERIFY(before > 0 && topRoom > 0);
        QVERIFY2(after >= before + topRoom,
            qPrintable(QStringLiteral("criteria %1 px, then %2 px with the top's %3 px free")
                           .arg(before)
                           .arg(after)
                           .arg(topRoom)));
        QVERIFY2(bandAfter <= bandBefore + 2,
            qPrintable(QStringLiteral("band %1 px, then %2 px").arg(bandBefore).arg(bandAfter)));
        QCOMPARE(again, before);
    }
};

OST_TEST(ViewDefineCollapseTest)
#include "tst_viewdefinecollapse.moc"
