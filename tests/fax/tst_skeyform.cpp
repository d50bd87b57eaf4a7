#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "fax/SKeyForm.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>

// The fix-keys dialog and the key fixes of the image review against
// vxserver: enabling OK, the checks in their order, the locks by level, a
// record already at the new keys, the reason, the key-change line, and
// moving images to other keys and out of the study.
class SKeyFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession demo;

    std::unique_ptr<Record> fetch(quint64 pid, unsigned plate, unsigned visit)
    {
        EdcRequest request(demo.db.get());
        request.setStudy(demo.study.get());
        int level = 0;
        if (!request.getDbRecord(pid, plate, visit, level))
            return nullptr;
        std::unique_ptr<Record> r(request.record);
        request.record = nullptr;
        return r;
    }

    // The page as the server holds it, every line ("d|", "i|", "q|",
    // "r|"), read on a session of its own; empty when it holds none.
    QByteArray stored(const QByteArray &keys) { return server.storedPage(keys); }

    int logged(const QString &what)
    {
        int n = 0;
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            n += l.contains(what) ? 1 : 0;
        return n;
    }

    // Answers the next fix-keys dialog the review shows with the steps.
    static void answerFixKeys(const std::function<void(SKeyForm *)> &steps)
    {
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps] {
            auto *keys = qobject_cast<SKeyForm *>(QApplication::activeModalWidget());
            if (!keys || !keys->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            steps(keys);
            if (keys->isVisible())
                keys->slotCancel();
        });
        poll->start();
    }

    // The review of the record's images, open to fix them, shown with its
    // list filled; none where it does not show.
    std::unique_ptr<ReviewForm> openReview(Record *record)
    {
        auto d = std::make_unique<ReviewForm>(nullptr);
        d->setStudy(demo.study.get());
        d->setImageAction(true, true);
        // The first row's image is fetched before another row can be chosen.
        QSignalSpy fetched(d->firstPane(), &MediaStack::UpdateMediaType);
        d->setRecord(record, EDC_WORK_EDIT, 1);
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get())
            || !QTest::qWaitFor([&] { return d->currentRow() && !fetched.isEmpty(); }, OST_WAIT_MS))
            return nullptr;
        return d;
    }

    static QTreeWidgetItem *rowOf(ReviewForm &d, const QString &name)
    {
        for (int i = 0; i < d.imageTable()->topLevelItemCount(); ++i)
            if (d.imageTable()->topLevelItem(i)->text(1) == name)
                return d.imageTable()->topLevelItem(i);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // A moved image makes a pending record at level 0, which the demo
        // roles do not write; the dialog checks that right itself.
        for (VXrolePerm *row : demo.study->getUserPerm()->getRolePermList())
            row->writeLevels()->addToRange(0);
    }

    void cleanup() { ModalSeam::clear(); }

    void enablingOk()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        QVERIFY(r);
        SKeyForm d;
        d.setStudy(demo.study.get(), EDC_LOCK_PATIENT);
        d.setRecord(r.get(), QStringLiteral("2612/0004002"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Ostrella - Review Images: Fix Keys"));
        QCOMPARE(d.oldPnum->text(), QStringLiteral("003"));
        QCOMPARE(d.oldPid->text(), QStringLiteral("3001"));
        QVERIFY(!d.okBtn->isEnabled());
        QVERIFY(d.rsnVal->isHidden());
        d.newPid->setText(QStringLiteral("9999999999999999999"));
        QCOMPARE(d.msgLbl->text(), QStringLiteral("Invalid patient ID!"));
        QVERIFY(!d.okBtn->isEnabled());
        d.newPid->setText(QStringLiteral("3001"));
        QVERIFY(d.msgLbl->text().isEmpty());
        QVERIFY(!d.okBtn->isEnabled());
        d.newPid->setText(QStringLiteral("3002"));
        QVERIFY(d.okBtn->isEnabled());
        d.newPid->clear();
        d.newVnum->setText(QStringLiteral("2"));
        QVERIFY(d.okBtn->isEnabled());

        // Another study: a number from 1 to 255 other than this one.
        d.studyCk->setEnabled(true);
        d.studyCk->setChecked(true);
        QVERIFY(!d.plateBox->isEnabled());
        QVERIFY(!d.okBtn->isEnabled());
        for (const char *text : { "0", "256", "254" }) {
            d.newSnum->setText(QLatin1String(text));
            QVERIFY2(!d.okBtn->isEnabled(), text);
        }
        d.newSnum->setText(QStringLiteral("12"));
        QVERIFY(d.okBtn->isEnabled());
        int other = 0;
        QVERIFY(d.isFixStudy(other));
        QCOMPARE(other, 12);
        QCOMPARE(d.getReason(), QStringLiteral("Keys [3001,1,3] identified as belonging to study 12"));
    }

    // The page, assessment and site lookups open sorted by number, so that
    // a first click on the number header sorts them the other way.
    void lookupsOpenSortedByNumber()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        QVERIFY(r);
        SKeyForm d;
        d.setStudy(demo.study.get(), EDC_LOCK_PATIENT);
        d.setRecord(r.get(), QStringLiteral("2612/0004002"));
        const QList<std::function<void()>> lookups { [&d] { d.slotPlateLookup(); }, [&d] { d.slotVisitLookup(); },
            [&d] { d.slotSiteLookup(); } };
        for (int i = 0; i < lookups.size(); ++i) {
            QStringList keys;
            auto *poll = new QTimer;
            poll->setInterval(10);
            QObject::connect(poll, &QTimer::timeout, poll, [poll, &keys] {
                auto *look = qobject_cast<LookForm *>(QApplication::activeModalWidget());
                if (!look || !look->isVisible())
                    return;
                poll->stop();
                poll->deleteLater();
                look->slotSortByColumn(0);
                // Column 2 holds the number padded for sorting.
                for (int row = 0; row < look->lookList->rowCount(); ++row)
                    keys << look->lookList->item(row, 2)->text();
                look->reject();
            });
            poll->start();
            lookups.at(i)();
            QVERIFY2(keys.size() >= 2, qPrintable(QString::number(i)));
            QStringList descending = keys;
            std::sort(descending.begin(), descending.end(), std::greater<QString>());
            QCOMPARE(keys, descending);
        }
    }

    // The first failing check speaks; nothing is locked.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such page") << "077"
                                      << "50"
                                      << ""
                                      << "The specified page number does no exist, or no "
                                         "permission on this page.";
        QTest::newRow("visit not in the map") << "003"
                                              << "50"
                                              << "12345678901"
                                              << "No such assessment <b>50</b> defined in the visit map.";
        QTest::newRow("page not at the visit")
            << "001"
            << ""
            << ""
            << "No such plate <b>1</b> defined within assessment <b>1</b> in the visit map.";
        QTest::newRow("id too long") << "003"
                                     << ""
                                     << "12345678901"
                                     << "ID 12345678901 is larger than storage size";
    }
    void checksInOrder()
    {
        QFETCH(QString, plate);
        QFETCH(QString, visit);
        QFETCH(QString, pid);
        QFETCH(QString, message);
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        SKeyForm d;
        d.setStudy(demo.study.get(), EDC_LOCK_PAGE);
        d.setRecord(r.get(), QStringLiteral("2612/0004002"));
        d.newPnum->setText(plate);
        d.newVnum->setText(visit);
        d.newPid->setText(pid);
        const int locks = logged(QStringLiteral("cmd=lock&"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d.slotOk();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(), message);
        QCOMPARE(d.result(), 0);
        QCOMPARE(logged(QStringLiteral("cmd=lock&")), locks);
    }

    // With the patient lock level, only a new patient id is locked; "No"
    // releases it; a patient another session holds is in use.
    void locksByLevel()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        SKeyForm d;
        d.setStudy(demo.study.get(), EDC_LOCK_PATIENT);
        d.setRecord(r.get(), QStringLiteral("2612/0004002"));
        d.newVnum->setText(QStringLiteral("2"));
        const int locks = logged(QStringLiteral("cmd=lock&"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d.slotOk();
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("the assessment from <b>1</b> to <b>2</b>")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("A new blank pending record")));
        QCOMPARE(logged(QStringLiteral("cmd=lock&")), locks);

        d.newVnum->clear();
        d.newPid->setText(QStringLiteral("3002"));
        const int unlocks = logged(QStringLiteral("cmd=unlock&id=3002"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        d.slotOk();
        QCOMPARE(logged(QStringLiteral("cmd=lock&id=3002")), 1);
        QCOMPARE(logged(QStringLiteral("cmd=unlock&id=3002")), unlocks + 1);
        QVERIFY(!d.keyExists);
        QCOMPARE(d.getReason(), QStringLiteral("Keys changed from [3001,1,3] to [3002,1,3]"));

        DemoSession other;
        QVERIFY(other.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcRequest hold(other.db.get());
        QVERIFY(hold.lock(3003));
        d.newPid->setText(QStringLiteral("3003"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d.slotOk();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("New key [3003,1,3] is currently in use - try again later."));
        QVERIFY(hold.unlock(3003));
    }

    // A final record at the new keys: the image becomes its secondary.
    void existingRecordAtTheNewKeys()
    {
        std::unique_ptr<Record> r = fetch(3001, 1, 0);
        QVERIFY(r);
        SKeyForm d;
        d.setStudy(demo.study.get(), EDC_LOCK_PATIENT);
        d.setRecord(r.get(), QStringLiteral("2612/0001002"));
        d.newPid->setText(QStringLiteral("1001"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        d.slotOk();
        QVERIFY(d.keyExists);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("A record with these keys already exists.")));
        QVERIFY(ModalSeam::lastText().contains(
            QStringLiteral("This image <b>2612/0001002</b> will be saved as a secondary image")));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The locks are the caller's until it releases them.
        QVERIFY(d.unlockNewKeys());
    }

    void keyChangeLines_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("line");
        QTest::newRow("new record") << false << "d|3|0|2612/0004002|254|3|1|0007|||||||3|*|*|";
        QTest::newRow("existing record") << true << "d|2|1|2612/0004002|254|3|1|0007|||||||2|*|*|";
    }
    void keyChangeLines()
    {
        QFETCH(bool, exists);
        QFETCH(QString, line);
        Record r(
            LocalLine::ofFile(QStringLiteral("1|1|2612/0004001|254|3|1|0042|Nausea|2|12/11/2026|0|08:40||1|a|b|")));
        QCOMPARE(ReviewForm::keyChangeLine(
                     demo.study.get(), &r, 7, 1, 3, QStringLiteral("2612/0004002"), QString(), QString(), exists),
            line);
        QVERIFY(
            ReviewForm::keyChangeLine(demo.study.get(), &r, 7, 1, 77, QStringLiteral("x"), {}, {}, false).isEmpty());
    }

    // A secondary image to another study: to the router with an info line,
    // then a status 7 line deletes only that image; then the only image left
    // goes under a new primary name onto a patient without the page: one
    // changekeys without "becomesecondary", a new pending record there.
    void fixingImagesAgainstTheServer()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        QVERIFY(r);
        auto review = [&](Record *record, const QString &image) {
            std::unique_ptr<ReviewForm> d = openReview(record);
            if (d)
                d->slotAboutToChange(rowOf(*d, image));
            return d;
        };
        {
            auto d = review(r.get(), QStringLiteral("2612/0004002"));
            QVERIFY(d);
            QVERIFY(d->fixBtn->isEnabled());
            QSignalSpy reviewed(d.get(), &ReviewForm::ImageReviewed);
            QSignalSpy deleted(d.get(), &ReviewForm::ImagesDeleted);
            const int routed = logged(QStringLiteral("cmd=newrouterimage"));
            answerFixKeys([](SKeyForm *keys) {
                keys->studyCk->setEnabled(true);
                keys->studyCk->setChecked(true);
                keys->newSnum->setText(QStringLiteral("12"));
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                keys->slotOk();
            });
            d->slotFixKey();
            QCOMPARE(logged(QStringLiteral("cmd=newrouterimage")), routed + 1);
            QCOMPARE(logged(QStringLiteral("info=2612.0004002%7CMoved%20from%20study%20254%7C254%7C3001%7C1%7C3")), 1);
            QCOMPARE(reviewed.count(), 1);
            QCOMPARE(reviewed.at(0).at(0).toBool(), false);
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(deleted.at(0).at(0).toStringList(), QStringList { "2612/0004002" });
            QCOMPARE(d->imageTable()->topLevelItemCount(), 1);
            d->slotCancel();
        }
        r = fetch(3001, 3, 1);
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0004001"));
        QVERIFY(r->getSecondaryList().isEmpty());

        // The only image: a new primary name first, then the move onto a
        // new pending record.
        {
            auto d = review(r.get(), QStringLiteral("2612/0004001"));
            QVERIFY(d);
            QVERIFY(d->fixBtn->isEnabled());
            QSignalSpy keyed(d.get(), &ReviewForm::ImageKeyChanged);
            QSignalSpy reviewed(d.get(), &ReviewForm::ImageReviewed);
            const int plain = logged(QStringLiteral("cmd=changekeys&id=3001"));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            answerFixKeys([](SKeyForm *keys) {
                keys->newPid->setText(QStringLiteral("3002"));
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                keys->slotOk();
            });
            d->slotFixKey();
            QCOMPARE(keyed.count(), 1);
            QCOMPARE(keyed.at(0).at(0).toString(), QStringLiteral("2612/0004001"));
            QCOMPARE(keyed.at(0).at(1).toLongLong(), 3002);
            QCOMPARE(keyed.at(0).at(4).toBool(), true);
            QCOMPARE(logged(QStringLiteral("cmd=changekeys&id=3001")), plain + 1);
            QCOMPARE(logged(QStringLiteral("becomesecondary")), 0);
            QCOMPARE(reviewed.count(), 1);
            QCOMPARE(reviewed.at(0).at(0).toBool(), true);
            QCOMPARE(d->imageTable()->topLevelItemCount(), 1);
            QVERIFY(d->currentRow()->text(1) != QStringLiteral("2612/0004001"));
            QCOMPARE(d->currentRow()->text(4), QStringLiteral("unknown"));
            d->slotCancel();
        }
        const QString drawn = r->getImageName();
        QVERIFY(drawn != QStringLiteral("2612/0004001"));
        r = fetch(3001, 3, 1);
        QCOMPARE(r->getImageName(), drawn);
        QVERIFY(r->getSecondaryList().isEmpty());
        std::unique_ptr<Record> moved = fetch(3002, 3, 1);
        QVERIFY(moved);
        QCOMPARE(moved->getImageName(), QStringLiteral("2612/0004001"));
        QCOMPARE(moved->getStatus(), 3);
        QCOMPARE(moved->getLevel(), 0);
    }

    // Fixing the only image when the new primary cannot be saved: the
    // record keeps its image and stamp, and the new keys are free again.
    void failedSaveOfTheNewPrimaryRestoresTheRecord()
    {
        std::unique_ptr<Record> r = fetch(3001, 1, 0);
        QVERIFY(r);
        const QString stamp = r->getModified();
        std::unique_ptr<ReviewForm> d = openReview(r.get());
        QVERIFY(d);
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        const int unlocks = logged(QStringLiteral("cmd=unlock&id=1002"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        answerFixKeys([](SKeyForm *keys) {
            keys->newPid->setText(QStringLiteral("1002"));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            keys->slotOk();
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        });
        d->slotFixKey();
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Disk full"));
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0001002"));
        QCOMPARE(r->getModified(), stamp);
        QVERIFY(r->getSecondaryList().isEmpty());
        QCOMPARE(logged(QStringLiteral("cmd=unlock&id=1002")), unlocks + 1);
        d->slotCancel();
    }

    // The server fails the lookup at the new keys, where patient 2001 has
    // this page: the fix is refused with the server's message, so the
    // review never files the image over the record stored there.
    void failedLookupAtTheNewKeysRefusesTheFix()
    {
        std::unique_ptr<Record> r = fetch(3001, 1, 0);
        QVERIFY(r);
        const QByteArray there = stored("id=2001&visit=0&plate=1");
        const QByteArray here = stored("id=3001&visit=0&plate=1");
        QVERIFY(there.startsWith("d|1|1|"));
        QVERIFY(!here.isEmpty());
        std::unique_ptr<ReviewForm> d = openReview(r.get());
        QVERIFY(d);
        const int changes = logged(QStringLiteral("cmd=changekeys"));
        const int unlocks = logged(QStringLiteral("cmd=unlock&id=2001"));
        QString refusal;
        int result = -1;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        answerFixKeys([&](SKeyForm *keys) {
            keys->newPid->setText(QStringLiteral("2001"));
            QVERIFY(server.faultStatus(QStringLiteral("reclist"), 500, QStringLiteral("Key index <unreadable>")));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            keys->slotOk();
            QVERIFY(server.clearFaults());
            refusal = ModalSeam::lastText();
            result = keys->result();
        });
        d->slotFixKey();
        QCOMPARE(refusal, QStringLiteral("Key index &lt;unreadable&gt;"));
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(logged(QStringLiteral("cmd=changekeys")), changes);
        QCOMPARE(logged(QStringLiteral("cmd=unlock&id=2001")), unlocks + 1);
        QCOMPARE(stored("id=2001&visit=0&plate=1"), there);
        QCOMPARE(stored("id=3001&visit=0&plate=1"), here);
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0001002"));
        d->slotCancel();
    }

    // A page that reached the router but stayed in the study says so; the
    // move tried again sends it to the router no second time.
    void studyMoveThatStayedSaysSo()
    {
        std::unique_ptr<Record> r = fetch(3002, 3, 1);
        QVERIFY(r);
        ReviewForm d(nullptr);
        d.setStudy(demo.study.get());
        d.setRecord(r.get(), EDC_WORK_EDIT, 1);
        const int routed = logged(QStringLiteral("cmd=newrouterimage"));
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        QVERIFY(!d.requestFixStudy(12, QStringLiteral("2612/0004001")));
        QVERIFY(server.clearFaults());
        QVERIFY(d.errorText().contains(QStringLiteral("sent to the router")));
        QVERIFY(d.errorText().contains(QStringLiteral("Disk full")));
        QCOMPARE(logged(QStringLiteral("cmd=newrouterimage")), routed + 1);
        // Tried again, the server refusing the delete once more (this user
        // may not delete the page): the router has the page already, and the
        // refusal says so again.
        QVERIFY(!d.requestFixStudy(12, QStringLiteral("2612/0004001")));
        QVERIFY(d.errorText().contains(QStringLiteral("sent to the router")));
        QCOMPARE(logged(QStringLiteral("cmd=newrouterimage")), routed + 1);
        d.slotCancel();
    }
};

OST_TEST(SKeyFormTest)
#include "tst_skeyform.moc"
