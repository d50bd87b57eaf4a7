#include "OstTest.h"

#include "net/NetPrompts.h"
#include "net/VXeventLoop.h"
#include "net/gui/NetDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

// The connection's windows made of the shared question dialog.
class NetDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ModalSeam::clear();
        installNetDialogs();
    }

    void cleanup()
    {
        NetPrompts::setWaitDialogFactory(nullptr);
        NetPrompts::setCertificateAsk(nullptr);
        VXeventLoop::setTimeDivisor(1);
        ModalSeam::clear();
    }

    void certificateQuestion()
    {
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QVERIFY(NetPrompts::askCertificate(QStringLiteral("Unknown Server"), QStringLiteral("Could not confirm")));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Unknown Server"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Could not confirm")));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(!NetPrompts::askCertificate(QStringLiteral("T"), QStringLiteral("M")));
    }

    // Return alone, however often, answers "&Abort": the focus and the
    // default are on it until the user picks "&Continue".
    void certificateQuestionDefaultsToAbort()
    {
        bool abortDefault = false, abortFocused = false, continueDefault = true;
        QString abortText;
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<AskForm *>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll->stop();
            abortText = d->noBtn->text();
            abortDefault = d->noBtn->isDefault();
            abortFocused = d->noBtn->hasFocus();
            continueDefault = d->yesBtn->isDefault();
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : d;
            QTest::keyClick(target, Qt::Key_Return);
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Return);
        });
        poll->start(20);
        QVERIFY(!NetPrompts::askCertificate(QStringLiteral("Unknown Server"), QStringLiteral("Could not confirm")));
        delete poll;
        QCOMPARE(abortText, QStringLiteral("&Abort"));
        QVERIFY(abortDefault);
        QVERIFY(abortFocused);
        QVERIFY(!continueDefault);
    }

    void waitDialogOkThenReply()
    {
        VXeventLoop::setTimeDivisor(100);
        QObject owner;
        auto *loop = new VXeventLoop(&owner);
        // "&OK" the first time; the second time the dialog really shows
        // until the reply closes it.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QTimer::singleShot(2200, loop, [loop] {
            QVERIFY(loop->waitDialog()->isVisible());
            loop->slotQuit(200);
        });
        QCOMPARE(loop->exec(QEventLoop::ExcludeUserInputEvents, false), 200);
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(ModalSeam::lastTitle().endsWith(QStringLiteral(" - Message")));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Waiting for server to complete.<br>Elapsed time: 1 minutes 0 seconds...\n"
                           "Please wait or click Exit to quit ")
                + (QCoreApplication::applicationName().trimmed().isEmpty() ? QStringLiteral("Ostrella")
                                                                           : QCoreApplication::applicationName()));
        QVERIFY(!loop->waitDialog()->isVisible());
    }
};

OST_TEST(NetDialogsTest)
#include "tst_netdialogs.moc"
