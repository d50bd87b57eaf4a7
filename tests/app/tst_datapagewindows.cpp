// Windows of the Data page in the real main window: the status message
// and the page's field properties.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "entry/EdcWork.h"
#include "net/DB.h"
#include "output/gui/DispForm.h"
#include "tasks/gui/AllSelect.h"
#include "widgets/ElidedLabel.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"
#include "widgets/VXhtmlView.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cmath>
#include <memory>

// The Data page's status message reads whole where the window has room,
// and an empty one shows no empty box.
class PageBarMessageTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    // The status message reads whole where the window has room. At the
    // smallest window it shows its text or its start and an ellipsis in its
    // box, and its icon tells the whole text as its tool tip.
    void viewModeReadsWholeOrElided_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("1300 px") << 1300 << true;
        QTest::newRow("800 px") << 800 << false;
    }
    void viewModeReadsWholeOrElided()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(w, 2));
        w.resize(width, 900);
        auto *form = static_cast<DataForm *>(w.tabForm->widgetAt(2));

        // Patient 1001, Screening, Enrolment, in Modify: no message, no box.
        QVERIFY(openFromTree(form, 1, 1001, 0, 1));
        QVERIFY(form->statusMesg->text().isEmpty());
        QCOMPARE(form->statusMesg->frameShape(), QFrame::NoFrame);

        // Select, Change Mode & Level, View.
        whenModal<AllSelect>([](AllSelect *dialog) {
            dialog->getModeBox()->setCurrentIndex(EDC_WORK_VIEW);
            dialog->okBtn->click();
        });
        static_cast<DataMenu *>(w.edcMenu->menuSet(2))->selectMenu()->row(EDC_DataSelectModeLevel)->trigger();

        auto *message = qobject_cast<ElidedLabel *>(form->statusMesg);
        QVERIFY(message);
        const auto why = [&] {
            return QStringLiteral("\"%1\" shown \"%2\" in %3 px of a %4 px window")
                .arg(message->text(), message->shownText())
                .arg(message->width())
                .arg(w.width());
        };
        if (whole) {
            QTRY_VERIFY2_WITH_TIMEOUT(message->shownText() == QLatin1String("view mode"), qPrintable(why()), 5000);
            QCOMPARE(message->frameShape(), QFrame::Box);
        } else {
            QTest::qWait(200);
            const QString shown = message->shownText();
            const bool elided = shown.size() > 1 && shown.endsWith(QChar(0x2026))
                && QStringLiteral("view mode").startsWith(shown.chopped(1));
            QVERIFY2((elided || shown == QLatin1String("view mode")) && message->isVisible()
                    && message->frameShape() == QFrame::Box,
                qPrintable(why()));
        }
        // The view mode's message keeps no tool tip of its own: its icon
        // tells it.
        QVERIFY(message->toolTip().isEmpty());
        QCOMPARE(form->statusIcon->toolTip(), QStringLiteral("view mode"));
    }
};
OST_TEST(PageBarMessageTest)

// The page's field properties open wide enough for their table: no word of
// its eight columns is broken.
class PagePropertiesWidthTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void theTableOpensUnbroken()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(w, 2));
        auto *form = static_cast<DataForm *>(w.tabForm->widgetAt(2));
        QVERIFY(openFromTree(form, 1, 1001, 0, 1));
        ModalSeam::clear();

        // Page, Show Field Properties: the window as it shows.
        qreal shownHeight = -1;
        qreal unbrokenHeight = -2;
        int spare = -1;
        int windowWidth = -1;
        int leastWidth = -1;
        whenModal<DispForm>([&](DispForm *win) {
            VXhtmlView *view = win->htmlView();
            QTextDocument *doc = view->document();
            shownHeight = doc->size().height();
            std::unique_ptr<QTextDocument> unbroken(doc->clone());
            unbroken->setTextWidth(-1);
            unbrokenHeight = unbroken->size().height();
            // What the text leaves of its view, beside room for a scroll bar.
            spare = view->viewport()->width() - int(std::ceil(unbroken->idealWidth()))
                - view->verticalScrollBar()->sizeHint().width();
            windowWidth = win->width();
            leastWidth = win->minimumSizeHint().width();
            win->accept();
        });
        form->slotPageProperty();
        QVERIFY(shownHeight > 0);
        // Laid out at the window's width, the table is no taller than with
        // no width limit at all: no cell wraps.
        QVERIFY2(shownHeight <= unbrokenHeight + 1.0,
            qPrintable(QStringLiteral("%1 high, %2 unbroken").arg(shownHeight).arg(unbrokenHeight)));
        // Nor is the window wider than its text and its own least width ask.
        QVERIFY2(spare <= 4 || windowWidth <= leastWidth,
            qPrintable(QStringLiteral("%1 px beside the text in a %2 px window").arg(spare).arg(windowWidth)));
    }
};
OST_TEST(PagePropertiesWidthTest)

#include "tst_datapagewindows.moc"
