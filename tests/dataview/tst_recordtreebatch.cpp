#include "OstTest.h"
#include "SignedDemo.h"
#include "TreeFixture.h"

#include "batch/gui/BatchSign.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "net/EdcRequest.h"
#include "tasks/gui/BatchForm.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

// The visits of patient 1001 that the tests give vital signs pages of
// their own (the seed holds visits 0 to 2): 3, 90 and 99 final, 4
// incomplete on a plate signed only when final.
const unsigned finalVisits[] = { 3, 90, 99 };

QString keyText(unsigned visit, unsigned plate)
{
    return QStringLiteral("%1:%2").arg(visit).arg(plate);
}

RecordTreeItem *visitItem(RecordTreeItem *patient, int visit)
{
    for (int i = 0; patient && i < patient->childCount(); ++i)
        if (RecordTree::numberKey(patient->child(i)) == visit)
            return static_cast<RecordTreeItem *>(patient->child(i));
    return nullptr;
}

} // namespace

// The tree's batch validate and batch sign against vxserver, on the demo
// study whose vital signs plate carries signature fields: which pages each
// hands over, the lock it hands with them, and what it does with the result.
class RecordTreeBatchTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // The prefix of the names of the pages' images (those of the session
    // that opened the patient last), where the report shows "2612/0700".
    QString imagePrefix;

    // Opens patient 1001 in patient-lock mode with every visit open, after
    // giving the test's vital signs pages their first state.
    bool openPatient(TreeSession &s)
    {
        if (!s.open(server.port()))
            return false;
        s.db->userFullName = QStringLiteral("Mona Monitor");
        EDC::curr_study = s.study.get();
        EdcRequest request(s.db.get());
        request.study = s.study.get();
        // Names of the session's sequence, as a page saved on screen is
        // named ("R" fifth), so that a page saved again under a new one is
        // reset, not taken for an image review.
        imagePrefix = sessionImagePrefix(request);
        if (imagePrefix.isEmpty())
            return false;
        imagePrefix[4] = QLatin1Char('R');
        for (unsigned visit : finalVisits) {
            VitalsPage page = vitals(1001, visit, 1, 1);
            page.image = imagePrefix + QStringLiteral("%1").arg(visit, 3, 10, QLatin1Char('0'));
            if (!putVitals(request, page))
                return false;
        }
        if (!putVitals(request, vitals(1001, 4, 2, 1)))
            return false;
        s.tree->setLockMode(EDC_LOCK_PATIENT);
        RecordTreeItem *patient = s.openPatient(1, 1001);
        return patient && s.tree->openAllVisits(patient, TRAV_ALL);
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!startSignedDemo(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
    }

    void cleanupTestCase()
    {
        EDC::setPasswordPrompt(nullptr);
        EDC::curr_study = nullptr;
    }

    void cleanup()
    {
        ModalSeam::clear();
        server.clearFaults();
    }

    // Batch validate takes the pages with data of open, visible visits;
    // batch sign looks at every visit with data, open or not, and keeps the
    // final pages and the incomplete ones of plates not signed when final,
    // of plates with signature fields only.
    void collections_data()
    {
        QTest::addColumn<bool>("sign");
        QTest::addColumn<int>("closedVisit");
        QTest::addColumn<int>("hiddenVisit");
        QTest::addColumn<QString>("keys");
        QTest::newRow("validate, all open") << false << -1 << -1 << "0:1 1:2 1:3 2:2 3:2 4:2 90:2 99:2";
        QTest::newRow("validate, visit 1 closed") << false << 1 << -1 << "0:1 2:2 3:2 4:2 90:2 99:2";
        QTest::newRow("validate, visit 4 hidden") << false << -1 << 4 << "0:1 1:2 1:3 2:2 3:2 90:2 99:2";
        QTest::newRow("sign, all open") << true << -1 << -1 << "3:2 90:2 99:2";
        QTest::newRow("sign, visit 3 closed and 90 hidden") << true << 3 << 90 << "3:2 90:2 99:2";
    }

    void collections()
    {
        QFETCH(bool, sign);
        QFETCH(int, closedVisit);
        QFETCH(int, hiddenVisit);
        TreeSession s;
        QVERIFY(openPatient(s));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = t.workingPatientItem();
        if (RecordTreeItem *v = visitItem(patient, closedVisit))
            v->setExpanded(false);
        if (RecordTreeItem *v = visitItem(patient, hiddenVisit))
            v->setHidden(true);
        QStringList keys;
        QDialog *dialog = sign ? static_cast<QDialog *>(t.batchSignForm()) : t.batchForm();
        QTimer::singleShot(0, dialog, &QDialog::reject);
        if (sign) {
            t.slotBatchSign();
            for (const BatchKey &k : t.batchSignForm()->batchKeys())
                keys << keyText(k.visit, k.plate);
        } else {
            t.slotBatchValidate();
            for (const BatchKey *k : t.batchForm()->batchKeys())
                keys << keyText(k->visit, k->plate);
        }
        QTEST(keys.join(QLatin1Char(' ')), "keys");
    }

    // The lock handed to the dialogs is the patient's only while the tree
    // holds a patient lock.
    void treeLockHandedOver()
    {
        TreeSession s;
        QVERIFY(openPatient(s));
        RecordTree &t = *s.tree;
        QVERIFY(t.isLockHeld());
        QCOMPARE(t.batchTreeLock(), quint64(1001));
        t.setLockMode(EDC_LOCK_PAGE);
        QCOMPARE(t.batchTreeLock(), ~quint64(0));
        t.setLockMode(EDC_LOCK_VIEW);
        QCOMPARE(t.batchTreeLock(), ~quint64(0));
        t.setLockMode(EDC_LOCK_PATIENT);
    }

    // In the key list, the pages whose level the run changed show the new
    // level; a page the server already held at that level keeps the one the
    // tree read. The tree's patient lock covers the run.
    void keyListLevelsAfterValidate()
    {
        TreeSession s;
        QVERIFY(openPatient(s));
        RecordTree &t = *s.tree;
        t.setKeyViewMode(true);
        {
            EdcRequest request(s.db.get());
            request.study = s.study.get();
            QVERIFY(putVitals(request, vitals(1001, 99, 1, 3)));
        }
        RecordTreeItem *patient = t.workingPatientItem();
        RecordTreeItem *moved = s.page(patient, 90, 2);
        RecordTreeItem *stayed = s.page(patient, 99, 2);
        QVERIFY(moved && stayed);
        QCOMPARE(moved->levelText, QStringLiteral("1"));
        QCOMPARE(stayed->levelText, QStringLiteral("1"));
        QSignalSpy changed(&t, &RecordTree::KeyListValueChanged);
        BatchForm *form = t.batchForm();
        QTimer::singleShot(0, form, [form] {
            form->allChk->setChecked(true);
            form->levelBox->setCurrentIndex(form->levelBox->findText(QStringLiteral("3"), Qt::MatchStartsWith));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), QDialog::Accepted);
            form->slotOkBtn();
        });
        server.clearLog();
        t.slotBatchValidate();
        QCOMPARE(form->getSignLevel(), 3);
        QCOMPARE(moved->levelText, QStringLiteral("3"));
        QCOMPARE(s.page(patient, 3, 2)->levelText, QStringLiteral("3"));
        QCOMPARE(stayed->levelText, QStringLiteral("1"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!server.requestLog().contains("cmd=lock&"));
    }

    // The report counts what the dialog did; two pages that became pending
    // after the tree read them are the not-eligible line, a space before it.
    void signReport_data()
    {
        QTest::addColumn<bool>("twoPending");
        QTest::addColumn<bool>("savesRefused");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("two not eligible")
            << true << false
            << QStringList { "\n\n Total 3 records to sign in record set.\n\n 1 records successfully signed.\n\n",
                   "\n\n 2 records not eligible for signing.\n\n",
                   "Signed record list:\n\nID                 |Visit|Plate|Raster      |\n"
                   "1001               |3    |2    |2612/0700003|\n\nEnd: " }
            << QStringList { "already contain", "lack of permission", "in use", "save failed" };
        QTest::newRow("all signed")
            << false << false
            << QStringList { " 3 records successfully signed.\n\nSigned record list:\n\n",
                   "|3    |2    |2612/0700003|\n1001               |90   |2    |2612/0700090|\n" }
            << QStringList { "not eligible", "already contain", "lack of permission", "in use", "save failed" };
        // A refused save is a failure, not a page out of reach.
        QTest::newRow("saves refused") << false << true
                                       << QStringList { " 0 records successfully signed.\n\n 3 records not signed "
                                                        "because the save failed:\n   [1001, 3, 2]: Disk full\n",
                                              ": Disk full\n\nEnd: " }
                                       << QStringList { "not eligible", "Signed record list:" };
    }

    void signReport()
    {
        QFETCH(bool, twoPending);
        QFETCH(bool, savesRefused);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TreeSession s;
        QVERIFY(openPatient(s));
        RecordTree &t = *s.tree;
        if (twoPending) {
            EdcRequest request(s.db.get());
            request.study = s.study.get();
            QVERIFY(putVitals(request, vitals(1001, 90, 3, 1)));
            QVERIFY(putVitals(request, vitals(1001, 99, 3, 1)));
        }
        RecordTreeItem *current = s.page(t.workingPatientItem(), 3, 2);
        t.slotAboutToChange(current);
        QCOMPARE(t.workingPlate(), current);
        if (savesRefused)
            QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        QSignalSpy selected(&t, &RecordTree::PlateSelected);
        BatchSign *dialog = t.batchSignForm();
        QTimer::singleShot(0, dialog, &BatchSign::slotSign);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), QDialog::Accepted);
        server.clearLog();
        t.slotBatchSign();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Sign"));
        const QString report = ModalSeam::lastText();
        QVERIFY2(report.startsWith(QStringLiteral("Start: ")), qPrintable(report));
        for (QString text : present)
            QVERIFY2(report.contains(text.replace(QLatin1String("2612/0700"), imagePrefix)), qPrintable(report));
        for (const QString &text : absent)
            QVERIFY2(!report.contains(text), qPrintable(report));
        // The open page, once signed, is read again and shown anew.
        QCOMPARE(selected.count(), savesRefused ? 0 : 1);
        QCOMPARE(
            t.workingPlate()->getRecord()->getField(12), savesRefused ? QString() : QStringLiteral("Mona Monitor"));
        QVERIFY(!server.requestLog().contains("cmd=lock&"));
    }

    // A page whose line the server sends with a field added after the
    // visit date is not signed: the report names it, nothing is written to
    // it, and the store is as it was.
    void signReportNamesAPageWhoseLineDoesNotFit()
    {
        TreeSession s;
        QVERIFY(openPatient(s));
        RecordTree &t = *s.tree;
        EdcRequest request(s.db.get());
        request.study = s.study.get();
        QVERIFY(putVitals(request, vitals(1001, 90, 1, 1)));
        const QByteArray keys = "id=1001&plate=2&visit=90";
        const QByteArray before = server.storedPage(keys);
        QStringList f = QString::fromUtf8(before.left(before.indexOf('\n'))).split(QLatin1Char('|'));
        QVERIFY(f.size() > 9 && f.first() == QLatin1String("d"));
        f.insert(9, QStringLiteral("x"));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), f.join(QLatin1Char('|')).toUtf8() + '\n',
            QStringLiteral("id=1001;visit=90;plate=2")));
        RecordTreeItem *current = s.page(t.workingPatientItem(), 3, 2);
        t.slotAboutToChange(current);
        BatchSign *dialog = t.batchSignForm();
        QTimer::singleShot(0, dialog, &BatchSign::slotSign);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), QDialog::Accepted);
        server.clearLog();
        t.slotBatchSign();
        QVERIFY(server.clearFaults());
        const QString report = ModalSeam::lastText();
        QVERIFY2(report.contains(QStringLiteral(" 1 records not signed: the server's line of the page does not fit its "
                                                "plate's definition: [1001, 90, 2].\n\n")),
            qPrintable(report));
        QVERIFY2(!server.requestLog().contains("cmd=putrecord&id=1001&visit=90&plate=2"), server.requestLog());
        QCOMPARE(server.storedPage(keys), before);
    }
};

OST_TEST(RecordTreeBatchTest)
#include "tst_recordtreebatch.moc"
