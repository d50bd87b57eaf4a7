#include "../model/ModelFixture.h"
#include "OstTest.h"
#include "TreeFixture.h"

#include "dataview/KeyForm.h"
#include "model/Record.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

// The change-keys dialog against vxserver and the demo study: the checks of
// the new keys, their lock, a record already at the new keys, and the move
// to another study.
class KeyFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The page item of the demo tree, opened as the tree opens it.
    static RecordTreeItem *pageOf(TreeSession &s, int site, qint64 id, int visit, int plate)
    {
        return s.page(s.openPatient(site, id), visit, plate);
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }

    void movedPageKeepsItsSiteAndLocksTheNewPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = pageOf(s, 1, 1001, 1, 2);
        QVERIFY(page);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        QCOMPARE(k.oldPnum->text(), QStringLiteral("002"));
        QCOMPARE(k.newPnum->text(), QStringLiteral("002"));
        // Nothing changed yet: OK stays off.
        QVERIFY(!k.okBtn->isEnabled());
        k.newVnum->setText(QStringLiteral("3"));
        QVERIFY(k.okBtn->isEnabled());
        k.rsnVal->setPlainText(QStringLiteral("  wrong   visit "));
        k.saveBox->setCurrentIndex(2);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(k.changeMode, 0);
        QVERIFY(!k.existingFound);
        QVERIFY(k.compatible);
        QCOMPARE(k.saveMode, 3);
        int site = 0, visit = 0, plate = 0;
        qint64 id = 0;
        QString message;
        k.getNewKeys(site, id, visit, plate, message);
        QCOMPARE(site, 1);
        QCOMPARE(id, qint64(1001));
        QCOMPARE(visit, 3);
        QCOMPARE(plate, 2);
        QCOMPARE(message, QStringLiteral("Keys changed from [1001,1,2] to [1001,3,2]: wrong visit"));
        QVERIFY(server.requestLog().contains("cmd=lock&id=1001&visit=3&plate=2"));
    }

    // Each refusal is shown and keeps the dialog open.
    void refusedKeys_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<bool>("lockHeld");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such page") << "77"
                                      << "" << false << "The specified page number does no exist";
        QTest::newRow("no such visit") << ""
                                       << "7" << false << "No such assessment <b>7</b>";
        QTest::newRow("page not in visit")
            << ""
            << "0" << false << "No such plate <b>2</b> defined within assessment <b>0</b>";
        QTest::newRow("keys in use") << ""
                                     << "3" << true << "New key [1001,3,2] is currently in use";
    }
    void refusedKeys()
    {
        QFETCH(QString, plate);
        QFETCH(QString, visit);
        QFETCH(bool, lockHeld);
        QFETCH(QString, text);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        if (!plate.isEmpty())
            k.newPnum->setText(plate);
        k.newVnum->setText(visit);
        if (lockHeld)
            QVERIFY(server.faultStatus(QStringLiteral("lock"), 409, QStringLiteral("held")));
        MesgForm::setNextAnswer(QDialog::Accepted);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().contains(text), qPrintable(ModalSeam::lastText()));
    }

    // A page moved onto a page that has a record: once confirmed, the
    // existing record stays primary and the page is saved incomplete; a
    // refusal releases the new keys.
    void existingRecordStaysPrimary()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = pageOf(s, 1, 1001, 1, 2);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        k.newPnum->setText(QStringLiteral("3"));
        // Another page never saves final under the new keys.
        QVERIFY(!qobject_cast<QStandardItemModel *>(k.saveBox->model())->item(0)->isEnabled());
        AskForm::setNextAnswer(QDialog::Rejected);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("already exists")));
        QVERIFY(server.requestLog().contains("cmd=unlock&id=1001&visit=1&plate=3"));

        AskForm::setNextAnswer(QDialog::Accepted);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QVERIFY(k.existingFound);
        QVERIFY(k.keepExisting);
        QCOMPARE(k.saveMode, 2);
    }

    void studyChangeNeedsAFaxImage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        QSignalSpy fix(&k, &KeyForm::FixStudyNumber);
        RecordTreeItem *plain = pageOf(s, 1, 1001, 1, 2);
        plain->setRecord(new Record(QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|")));
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, plain, 1, 0);
        QVERIFY(!k.studyCk->isEnabled());

        RecordTreeItem *faxed = pageOf(s, 3, 3001, 0, 1);
        QVERIFY(faxed);
        faxed->setRecord(new Record(QStringLiteral("2|1|2612/0001002|254|1|0|3001|JKL|")));
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, faxed, 1, 0);
        QVERIFY(k.studyCk->isEnabled());
        k.studyCk->setChecked(true);
        QVERIFY(!k.pidBox->isEnabled());
        for (const char *number : { "0", "254" }) {
            k.newSnum->setText(QLatin1String(number));
            QVERIFY(!k.okBtn->isEnabled());
        }
        k.newSnum->setText(QStringLiteral("25"));
        QVERIFY(k.okBtn->isEnabled());
        // Declined: nothing happens and the dialog stays.
        AskForm::setNextAnswer(QDialog::Rejected);
        k.slotOk();
        QCOMPARE(fix.size(), 0);
        AskForm::setNextAnswer(QDialog::Accepted);
        k.slotOk();
        QCOMPARE(fix.size(), 1);
        QCOMPARE(fix.at(0).at(0).toInt(), 25);
        QCOMPARE(k.changeMode, 1);
        QCOMPARE(k.result(), int(QDialog::Accepted));
        int site = 0, visit = 0, plate = 0;
        qint64 id = 0;
        QString message;
        k.getNewKeys(site, id, visit, plate, message);
        QCOMPARE(message, QStringLiteral("Keys [3001,0,1] identified as belonging to study 25"));
    }

    // Nothing here takes the site number and report date that key a query
    // report page, so no page moves there.
    void noMoveToTheQueryReportPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        Module *m = fixture::module(*s.study, QStringLiteral("QC"));
        for (const char *name : { "VXControlNum", "VXSiteNum", "VXReportDate" })
            fixture::moduleField(m, QLatin1String(name), QStringLiteral("SimpleString"));
        fixture::place(m, fixture::plate(*s.study, 501));
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        k.newPnum->setText(QStringLiteral("501"));
        MesgForm::setNextAnswer(QDialog::Accepted);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("query report page")), qPrintable(ModalSeam::lastText()));
        QVERIFY(!server.requestLog().contains("cmd=lock"));
    }

    void barRefusedInTheReason()
    {
        KeyForm k;
        k.rsnVal->setFocus();
        QTest::keyClicks(k.rsnVal, QStringLiteral("a|b"));
        QCOMPARE(k.rsnVal->toPlainText(), QStringLiteral("ab"));
    }
};
OST_TEST(KeyFormTest)

#include "tst_keyform.moc"
