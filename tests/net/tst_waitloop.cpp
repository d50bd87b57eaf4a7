#include "OstTest.h"

#include "net/DB.h"
#include "net/NetPrompts.h"
#include "net/VXeventLoop.h"
#include "util/ClientModes.h"

#include "NetTestHelpers.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Stands in for the wait dialog: keeps every message shown and answers as
// the test says each time it is shown.
class TestWaitDialog : public VXwaitDialog
{
public:
    static inline QStringList messages;
    static inline QStringList titles;
    static inline int shows = 0;
    // Index in messages of each showing's first message.
    static inline QList<int> showStarts;
    // Called with the message each time the texts change while shown.
    static inline std::function<void(TestWaitDialog *)> onUpdate;

    void setMesg(const QString &title, const QString &message, const QString &, bool) override
    {
        lastMessage = message;
        if (loop) {
            messages << message;
            titles << title;
            if (onUpdate)
                onUpdate(this);
        }
    }
    void setButtonLabel(const QString &, const QString &) override { }
    void setDefaultButton(int) override { }
    bool isVisible() const override { return loop != nullptr; }
    void exec() override
    {
        ++shows;
        showStarts << int(messages.size());
        messages << lastMessage;
        QEventLoop local;
        loop = &local;
        if (onUpdate)
            onUpdate(this);
        if (loop)
            local.exec();
        loop = nullptr;
    }
    void close() override
    {
        if (!loop)
            return;
        loop->quit();
        loop = nullptr;
        emit rejected();
    }
    void pressOk() { close(); }
    void pressExit()
    {
        if (loop)
            loop->quit();
        loop = nullptr;
        emit accepted();
    }

private:
    QString lastMessage;
    QPointer<QEventLoop> loop;
};

QString elapsed(int m, int s)
{
    return QStringLiteral("Waiting for server to complete.<br>Elapsed time: %1 minutes %2 seconds...").arg(m).arg(s);
}

// The elapsed seconds a wait message shows.
int secondsIn(const QString &message)
{
    const QRegularExpression re(QStringLiteral("(\\d+) minutes (\\d+) seconds"));
    const QRegularExpressionMatch m = re.match(message);
    return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
}

int cursorDepth()
{
    int n = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++n;
    }
    for (int i = 0; i < n; ++i)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return n;
}

// Runs the wait; one that nothing ends within the deadline (real time) is
// ended and gives no status, so the test fails by name at once rather
// than hang.
std::optional<int> boundedExec(VXeventLoop *loop, int deadlineMs = 10000)
{
    bool overdue = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, loop, [&] {
        overdue = true;
        loop->slotQuit(-1);
    });
    deadline.start(deadlineMs);
    const int status = loop->exec(QEventLoop::ExcludeUserInputEvents, false);
    if (overdue)
        return std::nullopt;
    return status;
}

} // namespace

class WaitLoopTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestWaitDialog::messages.clear();
        TestWaitDialog::titles.clear();
        TestWaitDialog::shows = 0;
        TestWaitDialog::showStarts.clear();
        TestWaitDialog::onUpdate = nullptr;
        NetPrompts::setWaitDialogFactory([] { return new TestWaitDialog; });
        // A real second is ten milliseconds here; the texts count real time.
        VXeventLoop::setTimeDivisor(100);
    }

    void cleanup()
    {
        NetPrompts::setWaitDialogFactory(nullptr);
        VXeventLoop::setTimeDivisor(1);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void noConnection()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        QCOMPARE(loop->exec(QEventLoop::ExcludeUserInputEvents, true), 602);
        DB db;
        loop->setDB(&db);
        QCOMPARE(loop->exec(QEventLoop::ExcludeUserInputEvents, true), 602);
        QCOMPARE(TestWaitDialog::shows, 0);
    }

    void quickReply()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        QTimer::singleShot(5, loop, [loop] { loop->slotQuit(404); });
        const auto status = boundedExec(loop);
        QVERIFY2(status, "the reply after 5 ms never ended the wait");
        QCOMPARE(*status, 404);
        QCOMPARE(TestWaitDialog::shows, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        // A status after the wait only stays as the last status.
        loop->slotQuit(200);
        QCOMPARE(loop->lastStatus(), 200);
    }

    void elapsedTimeAndReplyWhileShown()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        // The reply comes while the dialog shows its third count.
        TestWaitDialog::onUpdate = [loop](TestWaitDialog *) {
            if (TestWaitDialog::messages.size() == 3)
                QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); });
        };
        auto status = boundedExec(loop);
        QVERIFY2(status, "the wait dialog's third count, whose reply ends the wait, never came");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::shows, 1);
        QCOMPARE(TestWaitDialog::messages.mid(0, 3), QStringList({ elapsed(1, 0), elapsed(1, 5), elapsed(1, 10) }));
        QVERIFY(TestWaitDialog::titles.at(0).endsWith(QStringLiteral(" - Message")));
        QVERIFY(!loop->waitDialog()->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Nothing keeps counting after the wait.
        const qsizetype counted = TestWaitDialog::messages.size();
        QTest::qWait(100);
        QCOMPARE(TestWaitDialog::messages.size(), counted);

        // The next wait counts from zero again.
        TestWaitDialog::messages.clear();
        TestWaitDialog::onUpdate
            = [loop](TestWaitDialog *) { QTimer::singleShot(0, loop, [loop] { loop->slotQuit(500); }); };
        status = boundedExec(loop);
        QVERIFY2(status, "the second wait's dialog, whose reply ends the wait, never came");
        QCOMPARE(*status, 500);
        QCOMPARE(TestWaitDialog::messages.first(), elapsed(1, 0));
    }

    void okWaitsAnotherInterval()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        // "&OK" at 1 minute 20 seconds; the dialog comes back a minute later.
        bool pressed = false;
        TestWaitDialog::onUpdate = [&](TestWaitDialog *d) {
            if (!pressed && TestWaitDialog::messages.last() == elapsed(1, 20)) {
                pressed = true;
                QTimer::singleShot(0, d, [d] { d->pressOk(); });
            } else if (TestWaitDialog::shows == 2) {
                QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); });
            }
        };
        const auto status = boundedExec(loop);
        QVERIFY2(status, "the wait dialog's second showing, a minute after OK, never came");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::shows, 2);
        const QStringList &m = TestWaitDialog::messages;
        QCOMPARE(
            m.mid(0, 5), QStringList({ elapsed(1, 0), elapsed(1, 5), elapsed(1, 10), elapsed(1, 15), elapsed(1, 20) }));
        // The first count of the second showing is a full minute after the
        // last count of the first.
        const int second = TestWaitDialog::showStarts.at(1);
        QCOMPARE(secondsIn(m.at(second)), secondsIn(m.at(second - 1)) + 60);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void callerCursorKept()
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        TestWaitDialog::onUpdate = [loop](TestWaitDialog *) {
            // The wait cursor is off while the dialog shows.
            QVERIFY(!QGuiApplication::overrideCursor());
            QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); });
        };
        const auto status = boundedExec(loop);
        QVERIFY2(status, "the wait dialog, whose reply ends the wait, never came");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::shows, 1);
        QCOMPARE(cursorDepth(), 1);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }

    void longerFirstInterval()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        loop->setTimerInterval(300000);
        TestWaitDialog::onUpdate
            = [loop](TestWaitDialog *) { QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); }); };
        QVERIFY2(boundedExec(loop, 15000), "the wait dialog after the first five minutes never came");
        QCOMPARE(TestWaitDialog::messages.first(), elapsed(5, 0));
    }

    void unattendedModesShowNothing()
    {
        setDEdavorClient(true);
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        setDEdavorClient(false);
        // The setters cannot turn the dialog or the cursor back on.
        setDEdavorClient(true);
        loop->setTimerEnabled(true);
        loop->setBusyCursor(true);
        QTimer::singleShot(800, loop, [loop] {
            QVERIFY(!QGuiApplication::overrideCursor());
            loop->slotQuit(200);
        });
        const auto status = boundedExec(loop);
        setDEdavorClient(false);
        QVERIFY2(status, "the reply after 800 ms never ended the unattended wait");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::shows, 0);
    }

    void exitDropsRepliesAndQuits()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        DB db;
        loop->setDB(&db);
        Collector waiting;
        bool exited = false;
        NetPrompts::setExitApplication([&] {
            exited = true;
            loop->slotQuit(0);
        });
        TestWaitDialog::onUpdate = [&](TestWaitDialog *d) {
            db.getSequenceNumber(&waiting);
            d->pressExit();
        };
        const auto status = boundedExec(loop);
        NetPrompts::setExitApplication(nullptr);
        QVERIFY2(status, "the wait dialog, whose Exit ends the wait, never came");
        QVERIFY(exited);
        QTest::qWait(50);
        QVERIFY(waiting.got.isEmpty());
    }

    void timerDisabled()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        loop->setTimerEnabled(false);
        loop->setBusyCursor(false);
        QTimer::singleShot(200, loop, [loop] { loop->slotQuit(200); });
        const auto status = boundedExec(loop);
        QVERIFY2(status, "the reply after 200 ms never ended the wait without its timer");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::shows, 0);
    }

    // A wait that starts while the first interval's timer of the wait
    // before it still runs shows its dialog a whole interval after its own
    // start, not when that timer fires.
    void aLaterWaitCountsFromItsOwnStart()
    {
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); });
        auto status = boundedExec(loop);
        QVERIFY2(status, "the first wait's reply never ended it");
        // Half an interval (a minute here is 600 ms) later, the next wait.
        QTest::qWait(300);
        QElapsedTimer since;
        qint64 shownAfter = -1;
        TestWaitDialog::onUpdate = [&](TestWaitDialog *) {
            if (shownAfter < 0)
                shownAfter = since.elapsed();
            QTimer::singleShot(0, loop, [loop] { loop->slotQuit(200); });
        };
        since.start();
        status = boundedExec(loop);
        QVERIFY2(status, "the second wait's dialog, whose reply ends the wait, never came");
        QCOMPARE(*status, 200);
        QCOMPARE(TestWaitDialog::messages.first(), elapsed(1, 0));
        // A coarse timer may fire a little early.
        QVERIFY2(shownAfter >= 540, qPrintable(QStringLiteral("the dialog came after %1 ms").arg(shownAfter)));
    }
};

OST_TEST(WaitLoopTest)
#include "tst_waitloop.moc"
