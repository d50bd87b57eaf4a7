/*
 * Drives a progress dialog and a code editor through the event loop and checks what their timers
 * and edits lead to. The progress tests start a timer with an interval of 1, poll until the value
 * or visibility changes, then check that it stays or ends as expected. The editor test ties the
 * margin's width to the digits of the line count.
 */
#include "OstTest.h"

#include "widgets/VXcodeEditor.h"
#include "widgets/VXprogress.h"

#include <QScrollBar>

class ProgressTest : public QObject
{
    Q_OBJECT
private slots:
    void creepsToOnePastTheStopValue()
    {
        VXprogress progress(QStringLiteral("Submitting..."), QStringLiteral("Cancel"), 0, 60);
        progress.setStopValue(48);
        progress.setValue(0);
        // Setting a value does not start the timer; the value creeps only after startTimer().
        QVERIFY(!progress.isTimerActive());
        progress.startTimer(1);
        QTRY_COMPARE(progress.value(), 49);
        // Time for many more ticks at interval 1, so a value that went on past 49 would show.
        QTest::qWait(30);
        QCOMPARE(progress.value(), 49);
        QVERIFY(progress.isTimerActive());
        progress.stopTimer();
        progress.setValue(60);
        QCOMPARE(progress.value(), -1); // reached the maximum: reset and closed
    }

    void withoutStopValueClimbsToTheEnd()
    {
        VXprogress progress(QStringLiteral("x"), QStringLiteral("Cancel"), 0, 10);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        // Shown first, or the wait for it to vanish would pass at once.
        progress.show();
        progress.startTimer(1);
        QTRY_VERIFY(!progress.isVisible());
        QCOMPARE(progress.value(), -1);
    }

    void restartAndCancel()
    {
        VXprogress progress(nullptr);
        progress.setRange(0, 100);
        progress.startTimer(5000);
        // The second start replaces the interval: at 5000 the value could not pass 2 within
        // QTRY_VERIFY's default five seconds.
        progress.startTimer(1);
        QCOMPARE(progress.timerInterval(), 1);
        QVERIFY(progress.isTimerActive());
        QTRY_VERIFY(progress.value() > 2);
        emit progress.canceled(); // what the cancel button sends
        QVERIFY(!progress.isTimerActive());
        QVERIFY(progress.wasCanceled());
        const int stopped = progress.value();
        QTest::qWait(20);
        QCOMPARE(progress.value(), stopped);
        progress.startTimer(1);
        progress.reject();
        QVERIFY(!progress.isTimerActive());
    }

    void lineNumberMargin()
    {
        VXcodeEditor editor;
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const int digit = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
        // An empty document still has one line, so the margin is one digit and 3 pixels wide.
        QCOMPARE(editor.lineNumberWidth(), digit + 3);
        editor.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        QCOMPARE(editor.lineNumberWidth(), digit + 3);
        editor.appendPlainText(QStringLiteral("10"));
        QCOMPARE(editor.lineNumberWidth(), 2 * digit + 3);
        QCOMPARE(editor.viewport()->geometry().left() - editor.contentsRect().left(), 2 * digit + 3);
        QTextCursor cursor(editor.document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        // The step back takes in the line break before "10"; without it an empty tenth line would
        // remain and keep the margin two digits wide.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(editor.blockCount(), 9);
        QCOMPARE(editor.lineNumberWidth(), digit + 3);
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines << QString::number(i);
        editor.setPlainText(lines.join(QLatin1Char('\n')));
        QCOMPARE(editor.lineNumberWidth(), 3 * digit + 3);
        editor.resize(310, 200);
        QTRY_COMPARE(editor.lineNumberArea()->width(), 3 * digit + 3);
        // The margin paints its numbers while the text scrolls.
        editor.verticalScrollBar()->setValue(20);
        const QImage shot = editor.lineNumberArea()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(1, 1)), QColor(241, 241, 241));
    }
};

OST_TEST(ProgressTest)
#include "tst_progress.moc"
