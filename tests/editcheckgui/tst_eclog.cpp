#include "OstTest.h"

#include "editcheck/gui/EcLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

// The edit-check log window: it hides on close and comes back where it was,
// with its text; Clear is there only while a trace runs into it.
class EcLogTest : public QObject
{
    Q_OBJECT

private slots:
    void comesBackWhereItWasClosed()
    {
        EcLog log;
        QCOMPARE(log.windowTitle(), QStringLiteral("Ostrella - vxmessage: Edit Checks Log"));
        QVERIFY(log.isWindow());
        QVERIFY(!log.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(log.rememberedPosition(), QPoint(-1, -1));
        log.insertMesg(QStringLiteral("first\n"));
        log.showNormal();
        QVERIFY(log.isVisible());
        log.move(140, 90);
        const QRect frame = log.frameGeometry();
        const QRect content = log.geometry();
        // The window has a frame here, so its own position and its
        // content's corner differ and the test sees which one is kept.
        QVERIFY(frame.topLeft() != content.topLeft());
        log.okBtn->click();
        QVERIFY(!log.isVisible());
        QCOMPARE(log.rememberedPosition(), QPoint(140, 90));

        // Placed away and brought back by the next messages, it is where it
        // was every time, however often it is closed.
        for (int round = 0; round < 3; ++round) {
            log.move(10, 10);
            log.insertMesg(QStringLiteral("again\n"));
            if (round % 2)
                log.show();
            else
                log.showNormal();
            QVERIFY(log.isVisible());
            QCOMPARE(log.pos(), QPoint(140, 90));
            QCOMPARE(log.frameGeometry(), frame);
            QCOMPARE(log.geometry(), content);
            log.cancelBtn->click();
            QVERIFY(!log.isVisible());
            QCOMPARE(log.rememberedPosition(), QPoint(140, 90));
        }
        QCOMPARE(log.text(), QStringLiteral("first\nagain\nagain\nagain\n"));
    }

    // The first message brings the window up over the middle of the main
    // window, in front of it; brought back to a place where it was closed
    // that runs off the screen, it comes wholly on the screen.
    void comesUpOverTheMainWindowAndOnTheScreen()
    {
        QMainWindow main;
        main.resize(600, 400);
        main.move(100, 80);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QApplication::setActiveWindow(&main);
        EcLog log;
        log.insertMesg(QStringLiteral("first\n"));
        log.showNormal();
        QVERIFY(log.isVisible());
        const QRect area = log.screen()->availableGeometry();
        QVERIFY2(area.contains(log.frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(log.frameGeometry().x())
                           .arg(log.frameGeometry().y())
                           .arg(log.frameGeometry().width())
                           .arg(log.frameGeometry().height())));
        const QPoint offset = log.frameGeometry().center() - main.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        log.move(area.right() - 40, area.bottom() - 30);
        log.cancelBtn->click();
        log.showNormal();
        QVERIFY(area.contains(log.frameGeometry()));
        QCOMPARE(log.frameGeometry().right(), area.right());
        QCOMPARE(log.frameGeometry().bottom(), area.bottom());
        // Up already, it stays where it is.
        log.move(area.topLeft() + QPoint(20, 30));
        log.showNormal();
        QCOMPARE(log.pos(), area.topLeft() + QPoint(20, 30));
    }

    void clearOnlyWhileTracing()
    {
        EcLog log;
        QVERIFY(log.clearBtn->isHidden());
        log.insertMesg(QStringLiteral("trace line\n"));
        log.setEnableClear(true);
        QVERIFY(!log.clearBtn->isHidden());
        log.clearBtn->click();
        QCOMPARE(log.text(), QString());
        log.setEnableClear(false);
        QVERIFY(log.clearBtn->isHidden());
    }

    // A message lands at the user's cursor, and the view still goes to the
    // end once the text needs a scroll bar.
    void insertsAtTheCursorAndScrollsToTheEnd()
    {
        EcLog log;
        log.resize(320, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        log.insertMesg(QStringLiteral("ab\n"));
        QTextCursor cursor = log.logMesg->textCursor();
        cursor.setPosition(1);
        log.logMesg->setTextCursor(cursor);
        log.insertMesg(QStringLiteral("X"));
        QCOMPARE(log.text(), QStringLiteral("aXb\n"));
        for (int i = 0; i < 200; ++i)
            log.insertMesg(QStringLiteral("line %1\n").arg(i));
        QScrollBar *bar = log.logMesg->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        log.insertMesg(QStringLiteral("last\n"));
        QCOMPARE(bar->value(), bar->maximum());
    }
};
OST_TEST(EcLogTest)

#include "tst_eclog.moc"
