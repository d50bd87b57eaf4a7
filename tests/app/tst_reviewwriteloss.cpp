// The Data page after the image review's own write: the review makes the
// secondary image of 3001/1/3 its primary while the patient's lock is the
// session's, then the lock is refused when the session is set up again.
// Through the real main window against the stand-in server.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/review/ReviewForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QByteArray pageKeys = "id=3001&visit=1&plate=3";

// Page > Review Images of the open page, the secondary image made the
// primary and OK pressed, as a user does; false when the dialog never
// offered the image.
bool makePrimary(DataForm *form, const QString &image)
{
    ReviewForm *d = form->reviewWindow();
    if (!d)
        return false;
    bool done = false;
    // Polled: the dialog shows only after its table is filled, and the first
    // row's image comes before another can be chosen.
    QTimer poll;
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, d, [&] {
        QString format;
        const bool ready
            = d->isVisible() && d->currentRow() && d->study->getMediaData(d->currentRow()->text(1), format);
        if (!ready && since.elapsed() < OST_WAIT_MS)
            return;
        poll.stop();
        const QList<QTreeWidgetItem *> rows = d->imageTable()->findItems(image, Qt::MatchExactly, 1);
        if (ready && rows.size() == 1) {
            d->slotAboutToChange(rows.first());
            d->slotPrimary();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            attachsteps::answerPassword();
            d->slotOk();
            done = true;
        }
        if (d->isVisible())
            d->slotCancel();
    });
    poll.start(10);
    form->slotPageReview();
    return done;
}

} // namespace

class ReviewWriteLossTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    // The page the Data page read before the review is not the page any
    // more, but the review's write is the session's own: a value typed then
    // is stored where nobody else changed the page, and refused, saying who
    // changed it, where another session did.
    void aSaveAfterTheReviewsOwnWriteAndALossIsStored_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("nobody else changes the page") << false;
        QTest::newRow("another session changes the page") << true;
    }

    void aSaveAfterTheReviewsOwnWriteAndALossIsStored()
    {
        QFETCH(bool, changed);
        const ost::HangGuard guard(240, 20);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        QVERIFY(openFromTree(form, 3, 3001, 1, 3));
        QVERIFY(makePrimary(form, QStringLiteral("2612/0004002")));
        const QByteArray reviewed = server.storedPage(pageKeys);
        QVERIFY2(reviewed.contains("|2612/0004002|254|3|1|3001|Nausea|") && reviewed.contains("\ni|4|1|2612/0004001|"),
            reviewed.constData());

        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1001&visit=1&plate=3", 1001, 1, 3),
            QStringList { DB::lockPath(3001).path() });
        if (changed) {
            const QByteArray body = attachsteps::changedLine(reviewed, "Nausea", "Vomiting");
            QVERIFY(!body.isEmpty());
            QVERIFY(attachsteps::storedByAnotherSession(server, "3001", pageKeys, body));
        }
        const QByteArray theirs = server.storedPage(pageKeys);
        QVERIFY(server.clearLog());

        QVERIFY(typeAndLeave(form, QStringLiteral("LabTest"), QStringLiteral("CBC")));
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        const QString why = ModalSeam::lastText();
        const QByteArray log = server.requestLog();
        const QByteArray now = server.storedPage(pageKeys);
        // Every write follows a read of the page taken once the patient's
        // lock was the session's again.
        const qsizetype locked = log.indexOf("cmd=lock&id=3001");
        const qsizetype read = log.indexOf(QByteArray("cmd=getrecord&" + pageKeys), locked);
        const qsizetype written = log.indexOf(QByteArray("cmd=putrecord&" + pageKeys));
        QVERIFY2(locked >= 0 && read > locked && (written < 0 || written > read), log.constData());
        if (changed) {
            QCOMPARE(now, theirs);
            QVERIFY2(written < 0, log.constData());
            QVERIFY2(
                why.startsWith(QLatin1String("The page was not saved: another session changed it (by monitor on ")),
                qPrintable(why));
            QCOMPARE(fieldOf(form, QStringLiteral("LabTest"))->line_widget->text(), QStringLiteral("CBC"));
            return;
        }
        QVERIFY2(!why.contains(QLatin1String("another session changed it")), qPrintable(why));
        QVERIFY2(now.startsWith("d|2|") && now.contains("|2612/0004002|254|3|1|3001|Nausea|") && now.contains("|CBC|")
                && now.contains("\ni|4|1|2612/0004001|"),
            qPrintable(QString::fromUtf8(now) + QStringLiteral("\n") + why));
        QVERIFY(!form->imageView()->isValueChanged());
    }
};
OST_TEST(ReviewWriteLossTest)

#include "tst_reviewwriteloss.moc"
