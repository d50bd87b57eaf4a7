#include "OstTest.h"

#include "editcheck/gui/EcLog.h"

#include <QCloseEvent>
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
        const QPoint content = log.mapToGlobal(QPoint(0, 0));
        log.okBtn->click();
        QVERIFY(!log.isVisible());
        QCOMPARE(log.rememberedPosition(), content);

        // The user moves nothing; the window is placed away and brought
        // back by the next message.
        log.move(10, 10);
        log.insertMesg(QStringLiteral("second\n"));
        log.showNormal();
        QVERIFY(log.isVisible());
        QCOMPARE(log.mapToGlobal(QPoint(0, 0)), content);
        QCOMPARE(log.text(), QStringLiteral("first\nsecond\n"));
        log.cancelBtn->click();
        QVERIFY(!log.isVisible());
        QCOMPARE(log.text(), QStringLiteral("first\nsecond\n"));
        log.show();
        QCOMPARE(log.mapToGlobal(QPoint(0, 0)), content);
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
