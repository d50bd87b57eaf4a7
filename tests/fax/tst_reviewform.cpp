/*
 * Runs the image review dialog against one server process and one demo session, both opened once
 * and shared by the tests. The tests fill a dialog from a plain image list or from a Record, act
 * on it through its slots, then compare the table texts, the buttons, the signals sent and, after
 * Apply, the record fetched again. Answers to modal dialogs are queued before the slot that opens
 * them. Qt Test runs the slots in the order they are declared, and applyAgainstTheServer comes
 * last because it changes and finally replaces the image that failedApplyRestoresTheRecord expects
 * to find as primary.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "fax/review/ReviewForm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

// The image review over the demo study: the table and its button rules,
// and Apply against vxserver for a new primary, a deletion and the only
// image, with the record the server keeps afterwards.
class ReviewFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession demo;

    // The record at the keys as the server holds it (the caller owns it).
    std::unique_ptr<Record> fetch(quint64 pid, unsigned plate, unsigned visit)
    {
        EdcRequest request(demo.db.get());
        request.setStudy(demo.study.get());
        int level = 0;
        // A failed request gives a null pointer, so callers test the result before they use the
        // record.
        if (!request.getDbRecord(pid, plate, visit, level))
            return nullptr;
        std::unique_ptr<Record> r(request.record);
        // From here the returned pointer is the sole owner; the request must not keep pointing at
        // a record the caller may free.
        request.record = nullptr;
        return r;
    }

    // Sorted, so that comparisons with a literal list do not depend on the key order of the
    // container.
    static QStringList secondaries(Record *r)
    {
        QStringList names = r->getSecondaryList().keys();
        names.sort();
        return names;
    }

    // Column 1 holds the image name. Null when no row has it, for instance before the list is
    // filled.
    static QTreeWidgetItem *rowOf(ReviewForm &d, const QString &name)
    {
        for (int i = 0; i < d.imageTable()->topLevelItemCount(); ++i)
            if (d.imageTable()->topLevelItem(i)->text(1) == name)
                return d.imageTable()->topLevelItem(i);
        return nullptr;
    }

    // The buttons as "prm fix del rst", each 1 or 0.
    static QString buttons(const ReviewForm &d)
    {
        return QStringLiteral("%1%2%3%4")
            .arg(int(d.prmBtn->isEnabled()))
            .arg(int(d.fixBtn->isEnabled()))
            .arg(int(d.delBtn->isEnabled()))
            .arg(int(d.rstBtn->isEnabled()));
    }

    static void open(ReviewForm &d)
    {
        d.show();
        // show() only asks for the window; the wait runs the event loop until it is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
    }

private slots:
    void initTestCase()
    {
        // The server must be up before its port is read for the session. If either step fails, Qt
        // Test runs none of the tests.
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    // Runs after every test and every data row, so an answer that was queued but not used cannot
    // reach a dialog of the next one.
    void cleanup() { ModalSeam::clear(); }

    void sortKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("key");
        // The two-digit year is widened to the first matching year not before the start year: from
        // 1995, 97 gives 1997 and 01 gives 2001, while from 1900, 01 gives 1901. As text, 199701
        // then sorts before 200101, which the short names would not do.
        QTest::newRow("97 in 1995") << "9701/0001001" << 1995 << "199701/0001001";
        QTest::newRow("01 in 1995") << "0101/0001001" << 1995 << "200101/0001001";
        QTest::newRow("01 in 1900") << "0101/0001001" << 1900 << "190101/0001001";
        // The exception to the widening: 00 does not become 2000 but 0000, so images without a fax
        // sort ahead of the dated ones.
        QTest::newRow("no fax") << "0000/0000000" << 1995 << "000000/0000000";
    }
    void sortKeys()
    {
        QFETCH(QString, name);
        QFETCH(int, start);
        QFETCH(QString, key);
        QCOMPARE(ReviewForm::sortKey(name, start), key);
    }

    // Which buttons each row offers, by its state, the rights and the rows.
    void buttonRules_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("secondaries");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("expected");
        // One secondary with a fax name and one with the 0000 prefix, because the prefix decides
        // whether the keys can be fixed.
        const QStringList two { "2612/0009002", "0000/0000123" };
        // While other images exist the primary can be neither deleted nor moved away; another
        // image has to be made primary first. Only reset is left, hence 0001.
        QTest::newRow("primary of several") << true << true << two << "2612/0009001"
                                            << "0001";
        QTest::newRow("secondary fax image") << true << true << two << "2612/0009002"
                                             << "1111";
        // Differs from the row above only in the second digit: without a fax behind the image,
        // fixing its keys is not offered.
        QTest::newRow("secondary, no fax") << true << true << two << "0000/0000123"
                                           << "1011";
        // With no other image to take over, the primary may be fixed and deleted, but making it
        // primary again is pointless, hence 0111.
        QTest::newRow("only image") << true << true << QStringList() << "2612/0009001"
                                    << "0111";
        QTest::newRow("view mode") << false << false << two << "2612/0009002"
                                   << "0000";
        // Fixing the keys needs the delete right as well as the modify right, so only primary and
        // reset remain.
        QTest::newRow("modify only") << true << false << two << "2612/0009002"
                                     << "1001";
        // The delete right alone enables nothing, not even the delete button. The dialog is still
        // not in view mode, which takes both rights to be missing.
        QTest::newRow("delete only") << false << true << two << "2612/0009002"
                                     << "0000";
    }
    void buttonRules()
    {
        QFETCH(bool, modify);
        QFETCH(bool, remove);
        QFETCH(QStringList, secondaries);
        QFETCH(QString, select);
        QFETCH(QString, expected);
        ReviewForm d(nullptr);
        d.setStudy(demo.study.get());
        d.setImageAction(modify, remove);
        QCOMPARE(d.isViewMode(), !modify && !remove);
        // The first row's image is fetched before another row can be chosen.
        QSignalSpy fetched(d.firstPane(), &MediaStack::UpdateMediaType);
        // The spy is set up before the list is filled, since a signal sent during the filling
        // would otherwise be missed and the wait below would run out.
        d.setImageList(QString(), QStringLiteral("2612/0009001"), secondaries, QStringList());
        open(d);
        QTRY_VERIFY(d.currentRow());
        QTRY_VERIFY(!fetched.isEmpty());
        d.slotAboutToChange(rowOf(d, select));
        QCOMPARE(d.currentRow()->text(1), select);
        QCOMPARE(buttons(d), expected);
        // Picking a row is not a change; OK stays off until some mark differs from the start.
        QVERIFY(!d.okBtn->isEnabled());
        d.slotCancel();
    }

    // Marks: the former primary of several becomes "*secondary" when
    // another is made primary; undeleting the only image gives "*primary".
    void marksAndReset()
    {
        ReviewForm d(nullptr);
        d.setStudy(demo.study.get());
        d.setImageAction(true, true);
        d.setImageList(QString(), QStringLiteral("2612/0009001"), { QStringLiteral("2612/0009002") }, {});
        open(d);
        QTreeWidgetItem *primary = rowOf(d, QStringLiteral("2612/0009001"));
        QTreeWidgetItem *second = rowOf(d, QStringLiteral("2612/0009002"));
        // The dialog picks the primary's row by itself, some time after it is shown. Choosing
        // another row earlier could be undone by that first pick.
        QTRY_VERIFY(d.currentRow() == primary);
        d.slotAboutToChange(second);
        d.slotPrimary();
        // The star stays with the row that was primary when the list was filled, whatever its mark
        // becomes. The other row has a blank in that place, so the leading space in " primary"
        // counts.
        QCOMPARE(primary->text(5), QStringLiteral("*secondary"));
        QCOMPARE(second->text(5), QStringLiteral(" primary"));
        // The chosen row is now the primary of several, so it follows the same rule as an original
        // primary: no primary, fix or delete. The reset digit is left out of the comparison.
        QCOMPARE(buttons(d).left(3), QStringLiteral("000"));
        d.slotAboutToChange(primary);
        d.slotDelete();
        QCOMPARE(primary->text(5), QStringLiteral("*delete"));
        QCOMPARE(d.delBtn->text(), QStringLiteral("Un&Delete"));
        // The delete slot is a toggle. Undeleting gives the mark that fits the present state, here
        // secondary, because the other row has become primary meanwhile.
        d.slotDelete();
        QCOMPARE(primary->text(5), QStringLiteral("*secondary"));
        // Reset works on the whole list: the row that is not current gets its first mark back too,
        // and with no change left OK goes off again.
        d.slotReset();
        QCOMPARE(primary->text(5), QStringLiteral("*primary"));
        QCOMPARE(second->text(5), QStringLiteral(" secondary"));
        QVERIFY(!d.okBtn->isEnabled());
        d.slotCancel();

        ReviewForm one(nullptr);
        one.setStudy(demo.study.get());
        one.setImageAction(true, true);
        one.setImageList(QString(), QStringLiteral("2612/0009001"), {}, {});
        open(one);
        QTRY_VERIFY(one.currentRow());
        one.slotDelete();
        QCOMPARE(one.currentRow()->text(5), QStringLiteral("*delete"));
        // Deleting the only image is a change that can be applied; taking the mark back leaves
        // nothing to apply.
        QVERIFY(one.okBtn->isEnabled());
        one.slotDelete();
        QCOMPARE(one.currentRow()->text(5), QStringLiteral("*primary"));
        QVERIFY(!one.okBtn->isEnabled());
        one.slotCancel();
    }

    // Each document's kind shows in the Type column as soon as the dialog
    // is filled, without its row being picked first.
    void documentKindsShowUnpicked()
    {
        const QList<QPair<QString, QString>> documents { { QStringLiteral("2612/0700002"), QStringLiteral("pdf") },
            { QStringLiteral("2612/0700003"), QStringLiteral("dcm") },
            { QStringLiteral("2612/0700004"), QStringLiteral("wav") } };
        // The leading status is left out, so that the same text serves the primary with a 2 in
        // front and the secondaries with a 4.
        const QString page = QStringLiteral("|1|2612/0009001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|"
                                            "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|");
        Record r(LocalLine::ofFile(QStringLiteral("2") + page));
        // The server answers a document only to a user who may read a page
        // that carries it: each goes up as a secondary image of a page.
        auto session = ost::studySession(server.port());
        QVERIFY(session);
        for (const auto &d : documents) {
            // Uploading has to succeed before the dialog opens, as the kinds are later read from
            // what the server answers for these names.
            QCOMPARE(session
                         ->post("/DEdid?cmd=attachsecondary&imageid=" + ost::VxHttpClient::encode(d.first)
                                 + "&format=" + d.second.toLatin1() + "&id=3001&visit=0&plate=1",
                             "document bytes")
                         .status,
                200);
            // replace() edits the string in place, so it works on a copy and the shared text keeps
            // the primary's name for the next document.
            r.getSecondaryList().insert(d.first,
                new Record(LocalLine::ofFile(
                    QStringLiteral("4") + QString(page).replace(QStringLiteral("2612/0009001"), d.first))));
        }
        ReviewForm d(nullptr);
        d.setStudy(demo.study.get());
        d.setRecord(&r, EDC_WORK_VIEW, 1);
        open(d);
        // The kind may arrive after the dialog is shown, so the cell is read again until it
        // matches. The column shows a kind and not the format as sent: wav appears as AV.
        QTRY_COMPARE(rowOf(d, QStringLiteral("2612/0700002"))->text(2), QStringLiteral("PDF"));
        QTRY_COMPARE(rowOf(d, QStringLiteral("2612/0700003"))->text(2), QStringLiteral("DCM"));
        QTRY_COMPARE(rowOf(d, QStringLiteral("2612/0700004"))->text(2), QStringLiteral("AV"));
        // The primary is still the current row, which proves that the kinds were filled in without
        // picking a document.
        QCOMPARE(d.currentRow(), rowOf(d, QStringLiteral("2612/0009001")));
        d.slotCancel();
    }

    // A user without the right to blinded fields sees a record's image with
    // them covered whenever the dialog shows it, not only when a row is
    // picked.
    void blindedFieldsStayCoveredWhenShown()
    {
        // A second session on the same server, because the rights under test belong to the
        // logged-in user and the shared session is a monitor's.
        DemoSession site;
        QVERIFY(site.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        Record r(LocalLine::ofFile(
            QStringLiteral("2|1|2612/0009001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|"
                           "monitor 26/11/02 10:00:00|")));
        ReviewForm d(nullptr);
        d.setStudy(site.study.get());
        d.setRecord(&r, EDC_WORK_VIEW, 1);
        open(d);
        const MediaStack *pane = d.firstPane();
        QVERIFY(!pane->asked.isEmpty());
        // The latest request the pane received. No row is chosen in this test, so the request
        // comes from showing the dialog alone.
        const MediaStack::Asked shown = pane->asked.last();
        QCOMPARE(shown.name, QStringLiteral("2612/0009001"));
        // The pointer is tested first; a request without blinded fields may carry none.
        QVERIFY(shown.blinded && !shown.blinded->isEmpty());
        d.slotCancel();
    }

    // A refused save keeps the marks and leaves the record as it was, its
    // stamp too.
    void failedApplyRestoresTheRecord()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        QVERIFY(r);
        // Taken before the dialog gets the record, which it edits in place.
        const QString stamp = r->getModified();
        ReviewForm d(nullptr);
        d.setStudy(demo.study.get());
        d.setImageAction(true, true);
        // The dialog works on the caller's record through a plain pointer, so the record is
        // declared first and outlives it.
        d.setRecord(r.get(), EDC_WORK_EDIT, 1);
        open(d);
        QTRY_VERIFY(d.currentRow());
        // The first row's image is fetched before another row can be chosen.
        QString format;
        QTRY_VERIFY(demo.study->getMediaData(d.currentRow()->text(1), format));
        // The fault is set after the record and its image have been loaded, so that saving is the
        // step that fails.
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        QSignalSpy reviewed(&d, &ReviewForm::ImageReviewed);
        d.slotAboutToChange(rowOf(d, QStringLiteral("2612/0004002")));
        d.slotPrimary();
        // Two dialogs follow in turn: the question whether to apply, answered yes, and then the
        // message with the server's error. Answers are queued by dialog class.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d.slotOk();
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Disk full"));
        // A refused save sends no signal and leaves the dialog open with its marks, so the user
        // can try again.
        QCOMPARE(reviewed.count(), 0);
        QVERIFY(d.isVisible());
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0004001"));
        QCOMPARE(r->getModified(), stamp);
        QCOMPARE(rowOf(d, QStringLiteral("2612/0004002"))->text(5), QStringLiteral(" primary"));
        d.slotCancel();
    }
    // Patient 3001's adverse event page: its secondary made primary, then the former
    // primary deleted, then the only image deleted.
    void applyAgainstTheServer()
    {
        std::unique_ptr<Record> r = fetch(3001, 3, 1);
        QVERIFY(r);
        // The later steps depend on this starting point: 2612/0004001 as primary with 2612/0004002
        // as its only secondary.
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0004001"));
        QCOMPARE(secondaries(r.get()), QStringList { "2612/0004002" });

        {
            // The block ends the dialog's life before r is replaced below; the dialog still points
            // at the record that the assignment frees.
            ReviewForm d(nullptr);
            d.setStudy(demo.study.get());
            d.setImageAction(true, true);
            d.setRecord(r.get(), EDC_WORK_EDIT, 1);
            open(d);
            QSignalSpy reviewed(&d, &ReviewForm::ImageReviewed);
            QSignalSpy deleted(&d, &ReviewForm::ImagesDeleted);
            QTRY_VERIFY(d.currentRow());
            d.slotAboutToChange(rowOf(d, QStringLiteral("2612/0004002")));
            d.slotPrimary();
            QVERIFY(d.okBtn->isEnabled());
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d.slotOk();
            QVERIFY(ModalSeam::lastText().contains(
                QStringLiteral("The primary image will be changed from<br>&nbsp;&nbsp;<b>2612/0004001</b> to "
                               "<b>2612/0004002.")));
            // On failure the texts of the dialog and of the last message are printed, as they tell
            // why the save was refused.
            QVERIFY2(reviewed.count() == 1, qPrintable(d.errorText() + ModalSeam::lastText()));
            // The flag tells whether the primary image changed: true here and when the only image
            // is deleted, false when just a secondary goes.
            QCOMPARE(reviewed.at(0).at(0).toBool(), true);
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(r->getImageName(), QStringLiteral("2612/0004002"));
            QCOMPARE(secondaries(r.get()), QStringList { "2612/0004001" });
            // The former primary is kept as a secondary record with status 4, under its own image
            // name.
            QCOMPARE(r->getSecondaryList().value(QStringLiteral("2612/0004001"))->getStatus(), 4);
        }
        // Read again from the server, since the checks above only prove that the record in memory
        // was updated.
        r = fetch(3001, 3, 1);
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0004002"));
        QCOMPARE(secondaries(r.get()), QStringList { "2612/0004001" });

        {
            ReviewForm d(nullptr);
            d.setStudy(demo.study.get());
            d.setImageAction(true, true);
            d.setRecord(r.get(), EDC_WORK_EDIT, 1);
            open(d);
            QSignalSpy reviewed(&d, &ReviewForm::ImageReviewed);
            QSignalSpy deleted(&d, &ReviewForm::ImagesDeleted);
            QTRY_VERIFY(d.currentRow());
            d.slotAboutToChange(rowOf(d, QStringLiteral("2612/0004001")));
            // The former primary can be deleted now because it has become a secondary.
            d.slotDelete();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d.slotOk();
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The following secondary images will be deleted:")));
            QCOMPARE(reviewed.count(), 1);
            QCOMPARE(reviewed.at(0).at(0).toBool(), false);
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(deleted.at(0).at(0).toStringList(), QStringList { "2612/0004001" });
            QVERIFY(secondaries(r.get()).isEmpty());
        }
        r = fetch(3001, 3, 1);
        QCOMPARE(r->getImageName(), QStringLiteral("2612/0004002"));
        QVERIFY(secondaries(r.get()).isEmpty());

        {
            ReviewForm d(nullptr);
            d.setStudy(demo.study.get());
            d.setImageAction(true, true);
            d.setRecord(r.get(), EDC_WORK_EDIT, 1);
            open(d);
            QSignalSpy reviewed(&d, &ReviewForm::ImageReviewed);
            QSignalSpy deleted(&d, &ReviewForm::ImagesDeleted);
            QTRY_VERIFY(d.currentRow());
            // The image left over is the only one, so deleting the primary is allowed.
            QVERIFY(d.delBtn->isEnabled());
            d.slotDelete();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d.slotOk();
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The existing primary image will be deleted:<br>")));
            QCOMPARE(reviewed.count(), 1);
            QCOMPARE(reviewed.at(0).at(0).toBool(), true);
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(deleted.at(0).at(0).toStringList(), QStringList { "2612/0004002" });
            // The record is not left with the deleted image: it gets another name, which the test
            // cannot know in advance.
            QVERIFY(r->getImageName() != QStringLiteral("2612/0004002"));
            QVERIFY(secondaries(r.get()).isEmpty());
        }
        // The new name is kept before r is replaced, to check that the server stored the same one.
        const QString drawn = r->getImageName();
        r = fetch(3001, 3, 1);
        QCOMPARE(r->getImageName(), drawn);
        QVERIFY(secondaries(r.get()).isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header.
OST_TEST(ReviewFormTest)
#include "tst_reviewform.moc"
