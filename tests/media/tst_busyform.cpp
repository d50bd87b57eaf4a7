#include "OstTest.h"

#include "media/gui/BusyForm.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

// The "Loading..." dialog of the media stack: its squares and who closes it.
class BusyFormTest : public QObject
{
    Q_OBJECT

    static QColor colour(const QLabel *dot) { return dot->palette().color(QPalette::Window); }

private slots:
    void squaresLightOneByOneThenGreyTogether()
    {
        BusyForm busy;
        QVERIFY(busy.msgLbl->text().contains(QStringLiteral("Loading... Please wait!")));
        QCOMPARE(busy.updateTimer->interval(), 400);
        for (int tick = 1; tick <= 6; ++tick) {
            busy.slotUpdate();
            QCOMPARE(colour(busy.dotLabels.at(tick - 1)), QColor(153, 255, 255));
            if (tick < 6)
                QCOMPARE(colour(busy.dotLabels.at(tick)), QColor(204, 204, 204));
        }
        busy.slotUpdate();
        QCOMPARE(busy.dotIndex, 0);
        for (const QLabel *dot : std::as_const(busy.dotLabels))
            QCOMPARE(colour(dot), QColor(204, 204, 204));
    }

    // Another name's arrival leaves the dialog running; the awaited one
    // ends it and stops the squares. Closing it never ends the application.
    void onlyTheAwaitedNameCloses()
    {
        BusyForm busy;
        QVERIFY(!busy.testAttribute(Qt::WA_QuitOnClose));
        busy.setKey(QStringLiteral("0001/0012345"));
        bool stillRunning = false;
        bool timerRan = false;
        QTimer::singleShot(50, &busy, [&] {
            busy.slotClose(QStringLiteral("0001/0099999"));
            stillRunning = busy.isVisible();
            timerRan = busy.updateTimer->isActive();
            busy.slotClose(QStringLiteral("0001/0012345"));
        });
        QTimer::singleShot(5000, &busy, [&] { busy.QDialog::close(); }); // a guard, never reached
        busy.exec();
        QVERIFY(stillRunning);
        QVERIFY(timerRan);
        QVERIFY(!busy.isVisible());
        QVERIFY(!busy.updateTimer->isActive());
    }

    void closeButtonEndsItAtOnce()
    {
        BusyForm busy;
        busy.setKey(QStringLiteral("0001/0012345"));
        QTimer::singleShot(50, &busy, [&] { busy.closeBtn->click(); });
        busy.exec();
        QVERIFY(!busy.isVisible());
        // A later arrival of the awaited name does not bring it back.
        busy.slotClose(QStringLiteral("0001/0012345"));
        QVERIFY(!busy.isVisible());
    }
};
OST_TEST(BusyFormTest)

#include "tst_busyform.moc"
