#include "../model/ModelFixture.h"
#include "OstTest.h"
#include "TreeFixture.h"

#include "dataview/KeyForm.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "model/Record.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QRadioButton>
#include <QSignalSpy>

// The change-keys dialog against vxserver and the demo study: the checks of
// the new keys, their lock, a record already at the new keys, the move to
// another study and the keys of a query report page.
class KeyFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The page item of the demo tree, opened as the tree opens it.
    static RecordTreeItem *pageOf(TreeSession &s, int site, qint64 id, int visit, int plate)
    {
        return s.page(s.openPatient(site, id), visit, plate);
    }

    // A study plate 501 of the new style: control number, site and date.
    static void addNew501(Study &study)
    {
        Module *m = fixture::module(study, QStringLiteral("QC"));
        fixture::moduleField(m, QStringLiteral("VXControlNum"), QStringLiteral("SimpleString"), 10);
        fixture::moduleField(m, QStringLiteral("VXSiteNum"), QStringLiteral("SimpleString"), 3);
        fixture::moduleField(m, QStringLiteral("VXReportDate"), QStringLiteral("SimpleString"), 6);
        Plate *p = fixture::plate(study, 501);
        fixture::place(m, p);
        // The control number stands where a page's patient id stands.
        unsigned int number = 2;
        for (Field *f : p->getFieldList(true))
            f->setNumber(number++);
        p->getFieldList(true);
    }

    // A plate whose assessment field is a choice of the given codes (the
    // blank code first), and a patient id.
    static void addChoicePlate(Study &study, unsigned int number, const QStringList &labels)
    {
        Module *m = fixture::module(study, QStringLiteral("CHOICE%1").arg(number));
        Field *visit = fixture::moduleField(m, QStringLiteral("VISIT"), QStringLiteral("SimpleChoice"));
        fixture::moduleField(m, QStringLiteral("PID"), QStringLiteral("SimpleNumber"), 5);
        visit->setValue(0, 0);
        visit->setLabel(0, QString());
        for (int i = 0; i < labels.size(); ++i) {
            visit->setValue(i + 1, (unsigned short)(i + 1));
            visit->setLabel(i + 1, labels.at(i));
        }
        Plate *p = fixture::plate(study, number);
        p->description = QStringLiteral("Choice %1").arg(number);
        fixture::place(m, p);
    }

    static QList<QByteArray> lines(const QByteArray &log)
    {
        QList<QByteArray> out = log.split('\n');
        for (QByteArray &line : out)
            line = line.trimmed();
        return out;
    }

    static QString message(const KeyForm &k)
    {
        int site = 0, visit = 0, plate = 0;
        qint64 id = 0;
        QString text;
        k.getNewKeys(site, id, visit, plate, text);
        return text;
    }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        EDC::setPasswordPrompt(nullptr);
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
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 3);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("the assessment from <b>1</b> to <b>3</b>")));
        QCOMPARE(k.changeMode, 0);
        QVERIFY(!k.existingFound);
        QVERIFY(k.compatible);
        QCOMPARE(k.saveMode, 3);
        // The lock counts as the dialog's, so that a loss of it is taken
        // again, until the caller's save takes it over and releases it.
        QVERIFY(k.holdsNewKeysLock());
        k.handOverNewKeysLock();
        QVERIFY(!k.holdsNewKeysLock());
        int site = 0, visit = 0, plate = 0;
        qint64 id = 0;
        QString text;
        k.getNewKeys(site, id, visit, plate, text);
        // Only the assessment changed: the page's own site.
        QCOMPARE(site, 1);
        QCOMPARE(id, qint64(1001));
        QCOMPARE(visit, 3);
        QCOMPARE(plate, 2);
        QCOMPARE(text, QStringLiteral("Keys changed from [1001,1,2] to [1001,3,2]: wrong visit"));
        const QByteArray log = server.requestLog();
        QVERIFY(log.contains("cmd=lock&id=1001&visit=3&plate=2"));
        QVERIFY(!log.contains("cmd=unlock"));
        // Without a reason the message ends with the keys.
        k.rsnVal->clear();
        QCOMPARE(message(k), QStringLiteral("Keys changed from [1001,1,2] to [1001,3,2]"));
    }

    // The new keys' lock, lost when the session set up again was refused
    // it, is taken again by the write gate for another part's write under
    // it while the dialog still holds the keys: the lock is the dialog's
    // after that write, keeps another session out, and goes with the
    // dialog's own release.
    void theNewKeysLockTakenAgainForAWriteStaysTheDialogs()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        DB *db = s.study->getDB();
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        k.newVnum->setText(QStringLiteral("3"));
        k.rsnVal->setPlainText(QStringLiteral("wrong visit"));
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 3);
        k.slotOk();
        QVERIFY(k.holdsNewKeysLock());
        const QByteArray newKeysLock = "id=1001&visit=3&plate=2";
        const auto anotherSessionGets = [this, &newKeysLock] {
            const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
            const bool got = other && other->get("/DEdid?cmd=lock&" + newKeysLock).status == 200;
            if (got)
                other->get("/DEdid?cmd=unlock&" + newKeysLock);
            return got;
        };
        QVERIFY(!anotherSessionGets());
        // Another part of the session reads the page at the new keys under
        // the dialog's lock.
        EdcRequest part(db);
        part.setStudy(s.study.get());
        int level = 0;
        part.getDbRecord(1001, 2, 3, level);
        const PageCopy read = part.pageCopy;
        QVERIFY(read.isRead());

        // An upload to a page the site user holds is refused and ends the
        // connection; the session set up again is refused the new keys.
        {
            const std::unique_ptr<ost::VxHttpClient> holder
                = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
            QVERIFY(holder && holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status == 200);
            QVERIFY(server.faultStatusWhere(
                QStringLiteral("lock"), QStringLiteral("visit"), QStringLiteral("3"), 409, QStringLiteral("Busy")));
            QSignalSpy lost(db, &DB::lockLost);
            QObject upload;
            db->attachSecondary(&upload, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1002, 2, 1,
                QByteArray(64 << 20, 'x'), PageCopy());
            QTRY_VERIFY_WITH_TIMEOUT(lost.contains(QVariantList { DB::lockPath(1001, 3, 2).path() }), 60000);
            server.clearFaults();
        }

        // The part's write: the gate takes the lock again, reads the page
        // anew and sends the write (the server has no page there to take
        // the document, which changes nothing).
        QVERIFY(server.clearLog());
        QSignalSpy takenAgain(db, &DB::lockTakenAgain);
        QObject reply;
        db->attachSecondary(&reply, QStringLiteral("2612/0098002"), QStringLiteral("pdf"), 1001, 2, 3,
            QByteArray("%PDF-1.4 a page"), read);
        QTRY_VERIFY_WITH_TIMEOUT(server.requestLog().contains("cmd=attachsecondary"), 10000);
        QCOMPARE(takenAgain.size(), 1);
        QTest::qWait(200);
        const QByteArray log = server.requestLog();
        QVERIFY2(!log.contains("cmd=unlock"), log.constData());
        QVERIFY2(!anotherSessionGets(), "another session took the new keys' lock the dialog holds");
        QVERIFY(server.storedPage(newKeysLock).isEmpty());

        // The dialog's caller checks the new keys as before a key change,
        // and the dialog's own release lets the lock go.
        QString why;
        QVERIFY2(k.retakeLostKeysLock(why), qPrintable(why));
        QVERIFY(server.clearLog());
        k.reject();
        QTRY_VERIFY_WITH_TIMEOUT(server.requestLog().contains(QByteArray("cmd=unlock&" + newKeysLock)), 10000);
        QVERIFY(anotherSessionGets());
    }

    // Each refusal is shown and keeps the dialog open.
    void refusedKeys_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<int>("lockFault");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such page") << "77"
                                      << ""
                                      << "" << 0 << "The specified page number does no exist";
        QTest::newRow("no such visit") << ""
                                       << "7"
                                       << "" << 0 << "No such assessment <b>7</b>";
        QTest::newRow("page not in visit") << ""
                                           << "0"
                                           << "" << 0 << "No such plate <b>2</b> defined within assessment <b>0</b>";
        QTest::newRow("visit too long") << ""
                                        << "12345"
                                        << "" << 0 << "Assessment 12345 is larger than storage size";
        QTest::newRow("patient id too long") << ""
                                             << ""
                                             << "123456" << 0 << "ID 123456 is larger than storage size";
        QTest::newRow("keys in use") << ""
                                     << "3"
                                     << "" << 409 << "New key [1001,3,2] is currently in use";
        // Any other refusal of the lock says what it was.
        QTest::newRow("lock failed") << ""
                                     << "3"
                                     << "" << 500 << "Lock table is broken";
        QTest::newRow("not connected") << ""
                                       << "3"
                                       << "" << -1 << "Not connected";
    }
    void refusedKeys()
    {
        QFETCH(QString, plate);
        QFETCH(QString, visit);
        QFETCH(QString, patient);
        QFETCH(int, lockFault);
        QFETCH(QString, text);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        if (!plate.isEmpty())
            k.newPnum->setText(plate);
        k.newVnum->setText(visit);
        k.newPid->setText(patient);
        if (lockFault > 0)
            QVERIFY(server.faultStatus(QStringLiteral("lock"), lockFault, QStringLiteral("Lock table is broken")));
        if (lockFault < 0)
            s.study->getDB()->connected = false;
        MesgForm::setNextAnswer(QDialog::Accepted);
        k.slotOk();
        s.study->getDB()->connected = true;
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY2(ModalSeam::lastText().contains(text), qPrintable(ModalSeam::lastText()));
        if (lockFault == 500)
            QVERIFY(!ModalSeam::lastText().contains(QLatin1String("in use")));
        QVERIFY(!k.holdsNewKeysLock());
    }

    // What OK waits for: a change, a patient id that is a number, a new
    // study in range and not the current one.
    void okFollowsTheInput()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        k.newPid->setText(QStringLiteral("1001"));
        QVERIFY(!k.okBtn->isEnabled());
        k.newPid->setText(QStringLiteral("9223372036854775808"));
        QVERIFY(!k.okBtn->isEnabled());
        QCOMPARE(k.msgLbl->text(), QStringLiteral("Invalid patient ID!"));
        k.newPid->setText(QStringLiteral("9223372036854775807"));
        QVERIFY(k.okBtn->isEnabled());
        QVERIFY(k.msgLbl->text().isEmpty());
    }

    // The lock the new keys take follows the tree's lock level, and a save
    // dialog that is cancelled, or left without a save mode, releases it.
    void locksByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<int>("saveAnswer");
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QByteArray>("unlock");
        QTest::newRow("page") << int(EDC_LOCK_PAGE) << "3"
                              << "" << 0 << QByteArray("cmd=lock&id=1001&visit=3&plate=2")
                              << QByteArray("cmd=unlock&id=1001&visit=3&plate=2");
        QTest::newRow("assessment") << int(EDC_LOCK_ASSESSMENT) << "3"
                                    << "" << 4 << QByteArray("cmd=lock&id=1001&visit=3")
                                    << QByteArray("cmd=unlock&id=1001&visit=3");
        QTest::newRow("patient, same patient") << int(EDC_LOCK_PATIENT) << "3"
                                               << "" << 0 << QByteArray() << QByteArray();
        QTest::newRow("patient, new patient")
            << int(EDC_LOCK_PATIENT) << ""
            << "1003" << 0 << QByteArray("cmd=lock&id=1003") << QByteArray("cmd=unlock&id=1003");
        QTest::newRow("no locks") << int(EDC_LOCK_VIEW) << "3"
                                  << "" << 0 << QByteArray() << QByteArray();
    }
    void locksByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, visit);
        QFETCH(QString, patient);
        QFETCH(int, saveAnswer);
        QFETCH(QByteArray, lock);
        QFETCH(QByteArray, unlock);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_Lock(level), pageOf(s, 1, 1001, 1, 2), 1, 0);
        k.newVnum->setText(visit);
        k.newPid->setText(patient);
        QVERIFY(k.okBtn->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), saveAnswer);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QVERIFY(!k.holdsNewKeysLock());
        const QByteArray log = server.requestLog();
        if (lock.isEmpty()) {
            QVERIFY2(!log.contains("cmd=lock") && !log.contains("cmd=unlock"), log.constData());
        } else {
            QVERIFY2(lines(log).contains("GET /DEdid?" + lock), log.constData());
            QVERIFY2(lines(log).contains("GET /DEdid?" + unlock), log.constData());
        }
    }

    // A page moved onto a page that has a record: the user picks which
    // stays primary; cancelling releases the new keys.
    void existingRecordChoice()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = pageOf(s, 1, 1001, 0, 1);
        QVERIFY(page);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        // Patient 2001 has this page in the demo.
        k.newPid->setText(QStringLiteral("2001"));
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 0);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        // "Cancelled" shows no message of its own.
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DupForm"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("already exists, with:")));
        QVERIFY(lines(server.requestLog()).contains("GET /DEdid?cmd=unlock&id=2001&visit=0&plate=1"));
        QVERIFY(k.existingFound);

        // Kept as primary: no save dialog, saved incomplete.
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::pending(), 1);
        QVERIFY(k.existingFound);
        QVERIFY(k.keepExisting);
        QCOMPARE(k.saveMode, int(SAVE_INCOMPLETE));
        int site = 0, visit = 0, plate = 0;
        qint64 id = 0;
        QString text;
        k.getNewKeys(site, id, visit, plate, text);
        QCOMPARE(site, 2);
        ModalSeam::clear();

        // Made the new primary: the save dialog says so and takes the mode.
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        k.newPid->setText(QStringLiteral("2001"));
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 2);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_PENDING));
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QVERIFY(k.existingFound);
        QVERIFY(!k.keepExisting);
        QCOMPARE(k.saveMode, int(SAVE_PENDING));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("The current record will be new primary record.")));
        // The lock is handed to the caller's save.
        QVERIFY(!server.requestLog().contains("cmd=unlock"));
    }

    // Onto an empty page of other fields: the warning says so in words.
    void movedToAnIncompatiblePageIsWarned()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = pageOf(s, 1, 1001, 1, 2);
        QVERIFY(page);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        k.slotPlateSelected(QStringLiteral("003 - Adverse event"));
        k.newVnum->setText(QStringLiteral("3"));
        k.rsnVal->setPlainText(QStringLiteral("wrong page"));
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        k.slotOk();
        QVERIFY(!k.existingFound);
        QVERIFY(!k.compatible);
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("Page <b>002</b> and <b>003</b> are not compatible.")),
            qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
    }

    // Onto a page of other fields that has a record: the moved page's data
    // goes, its images join the record there, and only staying is asked.
    void existingRecordOfOtherFields()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = pageOf(s, 1, 1001, 1, 2);
        KeyForm k;
        for (int answer : { 1, 2 }) {
            k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
            k.slotPlateSelected(QStringLiteral("003 - Adverse event"));
            QCOMPARE(k.newPnum->text(), QStringLiteral("003"));
            ModalSeam::setNextAnswer(QStringLiteral("DupForm"), answer);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
            k.slotOk();
            QCOMPARE(k.result(), int(QDialog::Accepted));
            QVERIFY(!k.compatible);
            QVERIFY(ModalSeam::lastText().contains(QLatin1String("</b> are not compatible.")));
            QVERIFY(k.keepExisting);
            QCOMPARE(k.openNewPage, answer == 1);
            QCOMPARE(k.saveMode, int(SAVE_INCOMPLETE));
            QCOMPARE(ModalSeam::pending(), 1);
            ModalSeam::clear();
        }
    }

    // On the existing-record road a refused password releases the new keys
    // and keeps the dialog open.
    void refusedPasswordReleasesTheLock()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        // The monitor's pages are saved with the password here.
        for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
            *row->data() |= 1u << 5;
        RecordTreeItem *page = pageOf(s, 1, 1001, 0, 1);
        QVERIFY(page);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, page, 1, 0);
        k.newPid->setText(QStringLiteral("2001"));
        int asked = 0;
        EDC::setPasswordPrompt([&](const QString &, bool, bool, bool) {
            ++asked;
            return 0;
        });
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QVERIFY(!k.holdsNewKeysLock());
        QCOMPARE(asked, 1);
        QVERIFY(lines(server.requestLog()).contains("GET /DEdid?cmd=unlock&id=2001&visit=0&plate=1"));
    }

    void studyChangeNeedsAFaxImage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        KeyForm k;
        QSignalSpy fix(&k, &KeyForm::FixStudyNumber);
        RecordTreeItem *plain = pageOf(s, 1, 1001, 1, 2);
        delete plain->getRecord();
        plain->setRecord(new Record(LocalLine::ofFile(QStringLiteral("2|1|0000/0000000|254|2|1|1001|05/11/2026|"))));
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, plain, 1, 0);
        QVERIFY(!k.studyCk->isEnabled());

        RecordTreeItem *faxed = pageOf(s, 3, 3001, 0, 1);
        QVERIFY(faxed);
        delete faxed->getRecord();
        faxed->setRecord(new Record(LocalLine::ofFile(QStringLiteral("2|1|2612/0001002|254|1|0|3001|JKL|"))));
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, faxed, 1, 0);
        QVERIFY(k.studyCk->isEnabled());
        k.studyCk->setChecked(true);
        QVERIFY(!k.pidBox->isEnabled());
        QVERIFY(k.studyBox->isEnabled());
        for (const char *number : { "0", "256", "254" }) {
            k.newSnum->setText(QLatin1String(number));
            QVERIFY2(!k.okBtn->isEnabled(), number);
        }
        k.newSnum->setText(QStringLiteral("25"));
        QVERIFY(k.okBtn->isEnabled());
        // Declined: nothing happens and the dialog stays.
        AskForm::setNextAnswer(QDialog::Rejected);
        k.slotOk();
        QCOMPARE(fix.size(), 0);
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("should belong to study <b>025</b>")));
        AskForm::setNextAnswer(QDialog::Accepted);
        k.slotOk();
        QCOMPARE(fix.size(), 1);
        QCOMPARE(fix.at(0).at(0).toInt(), 25);
        QCOMPARE(k.changeMode, 1);
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(message(k), QStringLiteral("Keys [3001,0,1] identified as belonging to study 25"));

        // Where the page's saves need the password, a refused one leaves
        // everything as it was.
        for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
            *row->data() |= 1u << 5;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, faxed, 1, 0);
        k.studyCk->setChecked(true);
        k.newSnum->setText(QStringLiteral("25"));
        QString asked;
        EDC::setPasswordPrompt([&](const QString &text, bool, bool, bool) {
            asked = text;
            return 0;
        });
        k.slotOk();
        QVERIFY(asked.contains(QLatin1String("Password is required to save changes to this page.")));
        QCOMPARE(fix.size(), 1);
    }

    // A page moved to a new-style query report page: the dialog takes the
    // site number and report date and fills in the control number.
    void queryReportControlNumber_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("control");
        QTest::newRow("29 February 2000") << "1"
                                          << "000229"
                                          << "0000105213";
        QTest::newRow("99 is 1999") << "12"
                                    << "990101"
                                    << "0001204641";
        QTest::newRow("89 is 2089") << "12"
                                    << "890101"
                                    << "0001250721";
        QTest::newRow("no such day") << "1"
                                     << "010229"
                                     << "";
        QTest::newRow("site out of range") << "30000"
                                           << "000229"
                                           << "";
        QTest::newRow("date missing") << "1"
                                      << ""
                                      << "";
    }
    void queryReportControlNumber()
    {
        QFETCH(QString, site);
        QFETCH(QString, date);
        QFETCH(QString, control);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        addNew501(*s.study);
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        QVERIFY(k.qcRptFm->isHidden());
        k.slotPlateSelected(QStringLiteral("501 - QC"));
        QCOMPARE(k.newPnum->text(), QStringLiteral("501"));
        QVERIFY(!k.qcRptFm->isHidden());
        QCOMPARE(k.pidLbl->text(), QStringLiteral("VX Control#"));
        QCOMPARE(k.pidBox->title(), QStringLiteral("QC Report"));
        QVERIFY(!k.newPid->isEnabled());
        QCOMPARE(k.newQcSid->toolTip(), QStringLiteral("Legal range: 0~21460"));
        QCOMPARE(k.msgLbl->text(), QStringLiteral("QC site# and report date are required!"));
        k.newQcSid->setText(site);
        k.newQcRpt->setText(date);
        QCOMPARE(k.newPid->text(), control);
        QCOMPARE(k.okBtn->isEnabled(), !control.isEmpty());
        if (!control.isEmpty()) {
            QString qcSite, qcDate, text;
            int siteNumber = 0, visit = 0, plate = 0;
            qint64 id = 0;
            k.slotEnableOk();
            k.getNewKeys(siteNumber, id, visit, plate, text, qcSite, qcDate);
            QCOMPARE(qcSite, site);
            QCOMPARE(qcDate, date);
            QCOMPARE(id, control.toLongLong());
            QCOMPARE(plate, 501);
        }
        // Back to an ordinary page: the patient editor is free again.
        k.slotPlateSelected(QStringLiteral("002 - Vitals"));
        QVERIFY(k.qcRptFm->isHidden());
        QVERIFY(k.newPid->isEnabled());
        QCOMPARE(k.pidBox->title(), QStringLiteral("Patient"));
    }

    // An assessment field of codes offers one choice per code below "No
    // Change"; a plate with fewer codes hides the buttons it does not use.
    void assessmentCodesAsChoices()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        addChoicePlate(
            *s.study, 60, { QStringLiteral("Day one"), QStringLiteral("Day two"), QStringLiteral("Day three") });
        addChoicePlate(*s.study, 61, { QStringLiteral("First"), QStringLiteral("Second") });
        KeyForm k;
        k.setPlateItem(s.study.get(), EDC_LOCK_PAGE, pageOf(s, 1, 1001, 1, 2), 1, 0);
        QVERIFY(k.vg_fm->isHidden());
        k.slotPlateSelected(QStringLiteral("060 - Choice 60"));
        QCOMPARE(k.newPnum->text(), QStringLiteral("060"));
        QVERIFY(!k.vg_fm->isHidden());
        QVERIFY(k.newVnum->isHidden() && k.visitBtn->isHidden());
        const QList<QRadioButton *> buttons = k.vg_fm->findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 4);
        QStringList texts;
        for (QRadioButton *b : buttons)
            if (!b->isHidden())
                texts << b->text();
        QCOMPARE(texts, QStringList({ "No Change", "1: Day one", "2: Day two", "3: Day three" }));
        // The page's own assessment is the one chosen at first.
        QCOMPARE(k.oldVnum->text(), QStringLiteral("1: Day one"));
        QVERIFY(k.vg_1->isChecked());
        QCOMPARE(k.newVnum->text(), QStringLiteral("1"));
        buttons.at(2)->setChecked(true);
        QCOMPARE(k.newVnum->text(), QStringLiteral("2"));
        QCOMPARE(k.newVlbl->text(), QStringLiteral("2: Day two"));
        k.vg_0->setChecked(true);
        QVERIFY(k.newVnum->text().isEmpty());
        QVERIFY(k.newVlbl->text().isEmpty());

        k.slotPlateSelected(QStringLiteral("061 - Choice 61"));
        QVERIFY(buttons.at(3)->isHidden());
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("2: Second"));
        // Back to a page with a numbered assessment.
        k.slotPlateSelected(QStringLiteral("002 - Vital signs"));
        QVERIFY(k.vg_fm->isHidden());
        QVERIFY(!k.newVnum->isHidden());
    }

    void barRefusedInTheReason()
    {
        KeyForm k;
        k.rsnVal->setFocus();
        QTest::keyClicks(k.rsnVal, QStringLiteral("a|b"));
        QCOMPARE(k.rsnVal->toPlainText(), QStringLiteral("ab"));
    }

    // The form's own look: the least the key dialogs rely on.
    void formLayout()
    {
        KeyForm k;
        QCOMPARE(k.objectName(), QStringLiteral("KeyForm"));
        QCOMPARE(k.windowTitle(), QStringLiteral("Ostrella - Change Keys"));
        QVERIFY(k.newPnum->isReadOnly());
        QVERIFY(k.newVlbl->isHidden() && k.rsnBtn->isHidden() && k.qcRptFm->isHidden());
        QVERIFY(!k.okBtn->isEnabled() && !k.okBtn->autoDefault() && !k.cancelBtn->autoDefault());
        QCOMPARE(k.vg_0->text(), QStringLiteral("No Change"));
        QCOMPARE(k.studyCk->text(), QStringLiteral("This page belongs to a different study"));
        QVERIFY(k.rsnVal->tabChangesFocus());
        QCOMPARE(k.plateBtn->focusPolicy(), Qt::NoFocus);
        QCOMPARE(k.plateBtn->maximumSize(), QSize(22, 22));
        QCOMPARE(k.plateBox->minimumWidth(), 300);
        QCOMPARE(k.pidLbl->minimumWidth(), k.rptLbl->minimumWidth());
        const QList<QWidget *> order { k.studyCk, k.newSnum, k.newPnum, k.newVnum, k.vg_0, k.vg_1, k.newQcSid,
            k.newQcRpt, k.newPid, k.rsnVal, k.okBtn, k.cancelBtn };
        QList<QWidget *> chain;
        QWidget *w = k.studyCk;
        do {
            if (order.contains(w) && !chain.contains(w))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != k.studyCk);
        QCOMPARE(chain, order);
    }
};
OST_TEST(KeyFormTest)

#include "tst_keyform.moc"
