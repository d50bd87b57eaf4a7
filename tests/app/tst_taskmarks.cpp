// The task marks of the record tree and the task count of the Data page
// through the real main window against the stand-in server: a task set
// chosen from a retrieval file, its pages opened from the record tree and
// saved with the save buttons, each save read back from the server.

#include "AttachSteps.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/KeyForm.h"
#include "dataview/LostForm.h"
#include "dataview/RecordTree.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "model/Field.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/DrfSelect.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

// The tree counts a task page done while its record is final, on the page,
// its visit, its patient and its site alike, whatever road changed the
// record; the Data page's task count counts a page completed on any save
// and says so.
class TaskMarksRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The "Done" counts of the page and the items above it.
    static QList<int> doneCounts(QTreeWidgetItem *page)
    {
        QList<int> out;
        for (QTreeWidgetItem *i = page; i; i = i->parent())
            out << RecordTree::columnNumber(i, RecordTree::COL_DONE);
        return out;
    }

    // Signs the monitor in and chooses the task set of the retrieval file's
    // lines from the Data page's select menu; null when a step failed.
    DataForm *chooseTask(DEdid &w, const QByteArray &lines)
    {
        const QString drf = home.filePath(QStringLiteral("task.drf"));
        QFile file(drf);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("#monitor 26/11/02|Marks\n#Id|Visit|Plate|Image|Optional Text\n" + lines);
        file.close();
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!form)
            return nullptr;
        return attachsteps::chooseTaskFile(w, form, drf) ? form : nullptr;
    }

    // Attaches a picture to the open page from the page menu, the password
    // given; false when the dialog's Attach was not reached.
    bool attachDocument(DEdid &w)
    {
        return attachsteps::attachPicture(
            static_cast<DataMenu *>(w.edcMenu->menuSet(2)), home.filePath(QStringLiteral("scan.png")));
    }

    // Stores patient 1002's vital signs at the visit, incomplete at level 1
    // with no queries, as a site would have left them; the server's reply
    // code.
    int storeIncompleteVitals(int visit)
    {
        std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
        if (!c)
            return 0;
        const QByteArray v = QByteArray::number(visit);
        return c
            ->post("/DEdid?cmd=putrecord&id=1002&visit=" + v + "&plate=2",
                "d|2|1|0000/0000000|254|2|" + v
                    + "|1002|05/11/2026|70.0|120|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|\r\n")
            .status;
    }

private slots:
    void everySaveRoadReachesTheMarks()
    {
        const QString drf = home.filePath(QStringLiteral("marks.drf"));
        QFile file(drf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#monitor 26/11/02|Marks\n#Id|Visit|Plate|Image|Optional Text\n1002|1|2||\n1002|0|1||\n");
        file.close();
        // Patient 1002's vital signs, incomplete at level 1, no queries.
        QCOMPARE(storeIncompleteVitals(1), 200);

        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        auto *menu = static_cast<DataMenu *>(w.edcMenu->menuSet(2));
        whenModal<DrfSelect>([&drf](DrfSelect *dialog) {
            dialog->localCk->setChecked(true);
            dialog->selectFile->setText(drf);
            dialog->getFileDesc();
            dialog->okBtn->click();
        });
        // The count of records found, answered OK.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        menu->selectMenu()->row(EDC_DataSelectDrf)->trigger();
        QTRY_COMPARE(form->tMesg->text(), QStringLiteral("t: 0/2"));
        QVERIFY(form->tMesg->toolTip().contains(QStringLiteral("done once it is saved final")));

        // Saved incomplete: the task count counts the page, the tree not.
        const QByteArray keys = "id=1002&visit=1&plate=2";
        RecordTreeItem *vitals = openFromTree(form, 1, 1002, 1, 2);
        QVERIFY(vitals);
        QVERIFY(form->recordTree()->isTaskPlate(vitals));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("80")));
        form->incompleteBtn->click();
        QVERIFY2(server.storedPage(keys).startsWith("d|2|"), server.storedPage(keys).constData());
        QCOMPARE(form->tMesg->text(), QStringLiteral("t: 1/2"));
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 0, 0 }));

        // Saved final: the page, its visit, patient and site count it done.
        QCOMPARE(openFromTree(form, 1, 1002, 1, 2), vitals);
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        form->finalBtn->click();
        QVERIFY2(server.storedPage(keys).startsWith("d|1|"), server.storedPage(keys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 1, 1, 1, 1 }));

        // Patient 1002's enrolment, final, takes a document: it counts done
        // on the patient and the site.
        QTreeWidgetItem *enrolment = openFromTree(form, 1, 1002, 0, 1);
        QVERIFY(enrolment);
        QVERIFY(attachDocument(w));
        QCOMPARE(doneCounts(enrolment), (QList<int> { 1, 1, 2, 2 }));

        // Deleted: nothing of it counts done any more.
        QCOMPARE(openFromTree(form, 1, 1002, 1, 2), vitals);
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), QDialog::Accepted);
        whenModal<InputForm>([](InputForm *prompt) {
            if (prompt->nameVal->isVisible())
                prompt->nameVal->setText(QStringLiteral("monitor"));
            prompt->inputVal->setText(QStringLiteral("Monitor254!"));
            prompt->okBtn->click();
        });
        menu->pageMenu()->row(EDC_DataPageDelete)->trigger();
        QVERIFY2(!server.storedPage(keys).startsWith("d|1|"), server.storedPage(keys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 1, 1 }));

        // Marked lost: the lost marker is no final record either; the
        // enrolment still counts done.
        QCOMPARE(openFromTree(form, 1, 1002, 1, 2), vitals);
        QVERIFY(menu->pageMenu()->row(EDC_DataPageMarkLost)->isEnabled());
        whenModal<LostForm>([](LostForm *dialog) {
            dialog->typeBox->setCurrentIndex(3);
            dialog->slotEnableSave();
            dialog->markBtn->click();
        });
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        menu->pageMenu()->row(EDC_DataPageMarkLost)->trigger();
        QVERIFY2(server.storedPage(keys).startsWith("d|0|"), server.storedPage(keys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 1, 1 }));
        QCOMPARE(doneCounts(enrolment), (QList<int> { 1, 1, 1, 1 }));
        QCOMPARE(form->tMesg->text(), QStringLiteral("t: 1/2"));
    }

    // A task page final at its visit, moved to another visit of the task
    // set: the old place no longer counts it done and the new one does;
    // moved on to another patient, the page left behind counts nothing.
    void aKeyChangeMovesTheMarks()
    {
        // Patient 1002's vital signs at visit 2, incomplete, no queries.
        QCOMPARE(storeIncompleteVitals(2), 200);
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = chooseTask(w, "1002|2|2||\n1002|3|2||\n");
        QVERIFY(form);
        RecordTreeItem *vitals = openFromTree(form, 1, 1002, 2, 2);
        QVERIFY(vitals);
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        form->finalBtn->click();
        QVERIFY2(server.storedPage("id=1002&visit=2&plate=2").startsWith("d|1|"),
            server.storedPage("id=1002&visit=2&plate=2").constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 1, 1, 1, 1 }));

        QCOMPARE(openFromTree(form, 1, 1002, 2, 2), vitals);
        QTreeWidgetItem *patient = vitals->parent()->parent();
        whenModal<KeyForm>([](KeyForm *dialog) {
            fillKeyChange(dialog, 1002, 2, 2, 1002, 3, QStringLiteral("Visit misread"));
            attachsteps::answerPassword();
            dialog->accept();
        });
        auto *menu = static_cast<DataMenu *>(w.edcMenu->menuSet(2));
        menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
        QVERIFY2(server.storedPage("id=1002&visit=3&plate=2").startsWith("d|1|"),
            server.storedPage("id=1002&visit=3&plate=2").constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 1, 1 }));
        QTreeWidgetItem *moved = nullptr;
        for (int i = 0; i < patient->childCount() && !moved; ++i)
            if (RecordTree::numberKey(patient->child(i)) == 3)
                for (int j = 0; j < patient->child(i)->childCount() && !moved; ++j)
                    if (RecordTree::numberKey(patient->child(i)->child(j)) == 2)
                        moved = patient->child(i)->child(j);
        QVERIFY(moved);
        QCOMPARE(doneCounts(moved), (QList<int> { 1, 1, 1, 1 }));

        // Given to patient 1001: patient 1002 no longer counts it done.
        QCOMPARE(openFromTree(form, 1, 1002, 3, 2), moved);
        QVERIFY(server.storedPage("id=1001&visit=3&plate=2").isEmpty());
        whenModal<KeyForm>([](KeyForm *dialog) {
            fillKeyChange(dialog, 1002, 3, 2, 1001, 3, QStringLiteral("Patient misread"));
            attachsteps::answerPassword();
            dialog->accept();
        });
        menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
        QVERIFY2(server.storedPage("id=1001&visit=3&plate=2").startsWith("d|1|"),
            server.storedPage("id=1001&visit=3&plate=2").constData());
        QCOMPARE(doneCounts(moved), (QList<int> { 0, 0, 0, 0 }));
    }

    // Patient 1001's enrolment, final in the store but not yet saved in this
    // task set: a document attached from the open page stores it again, and
    // the page read anew counts done; the approve panel's save then makes
    // it incomplete.
    void anAttachedDocumentAndTheApprovePanelReachTheMarks()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = chooseTask(w, "1001|0|1||\n");
        QVERIFY(form);
        const QByteArray keys = "id=1001&visit=0&plate=1";
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(before.startsWith("d|1|"), before.constData());
        RecordTreeItem *enrolment = openFromTree(form, 1, 1001, 0, 1);
        QVERIFY(enrolment);
        QCOMPARE(doneCounts(enrolment), (QList<int> { 0, 0, 0, 0 }));

        QVERIFY(attachDocument(w));
        const QByteArray after = server.storedPage(keys);
        QVERIFY2(after != before && after.startsWith("d|1|"), after.constData());
        QCOMPARE(doneCounts(enrolment), (QList<int> { 1, 1, 1, 1 }));

        // The approve panel saves a new note on the outstanding query of
        // the initials: the page turns incomplete and no longer counts done.
        static_cast<DataMenu *>(w.edcMenu->menuSet(2))->slotFieldReview();
        ApproveForm *panel = form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        int row = -1;
        const QList<Field *> &fields = panel->listedFields();
        for (int i = 0; i < fields.size() && row < 0; ++i)
            if (int(fields.at(i)->getNumber(true)) == 7)
                row = i;
        QVERIFY(row >= 0);
        panel->selectFieldItem(row);
        panel->activateWindow();
        QApplication::setActiveWindow(panel);
        QVERIFY(panel->shownQuery());
        QVERIFY(QTest::qWaitForWindowActive(panel));
        panel->noteVal->setFocus();
        QTRY_VERIFY(panel->noteVal->hasFocus());
        panel->noteVal->moveCursor(QTextCursor::End);
        QTest::keyClicks(panel->noteVal, QStringLiteral(", log checked"));
        panel->saveBtn->click();
        const QByteArray reviewed = server.storedPage(keys);
        QVERIFY2(reviewed.startsWith("d|2|"), reviewed.constData());
        QCOMPARE(doneCounts(enrolment), (QList<int> { 0, 0, 0, 0 }));
        panel->close();
    }

    // The study's own edit check of the enrolment, as its setup holds it
    // when the study opens, changes patient 1002's vital signs (a task
    // page) as the user saves the enrolment: final, the vital signs count
    // done on the page and above it; incomplete again, they no longer do.
    // A page the check saves final and adds to the task set counts done
    // as it joins it.
    void aTriggeredPageReachesTheMarks()
    {
        const QString checks = server.dataDir() + QStringLiteral("/studies/254/editchecks.src");
        QFile file(checks);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray demo = file.readAll();
        file.close();
        // The study's checks as they were, for the tests that follow.
        struct Restore
        {
            const QString &path;
            const QByteArray &text;
            ~Restore()
            {
                QFile f(path);
                if (f.open(QIODevice::WriteOnly))
                    f.write(text);
            }
        } restore { checks, demo };
        // The enrolment's page check asks for the vital signs of week 4
        // final or incomplete by the initials it is saved with; with the
        // first, also for those of week 2, not yet stored, final and added
        // to the task set.
        QByteArray source = demo;
        const QByteArray head = "edit check_consent()\n{\n";
        QVERIFY(source.contains(head));
        const QByteArray asks = "    number x;\n"
                                "    if (INITIALS == \"FIN\") {\n"
                                "        x = vxtrigger(1002, 4, 2, 1, 1, \"\", 0);\n"
                                "        x = vxtrigger(1002, 2, 2, 1, 1, \"\", 3);\n"
                                "    } else if (INITIALS == \"INC\") {\n"
                                "        x = vxtrigger(1002, 4, 2, 2, 1, \"\", 0);\n"
                                "    }\n";
        source.replace(head, QByteArray(head).append(asks));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        // Patient 1002's vital signs, incomplete at level 1, no queries.
        const QByteArray vitalKeys = "id=1002&visit=4&plate=2";
        QCOMPARE(storeIncompleteVitals(4), 200);

        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = chooseTask(w, "1002|0|1||\n1002|4|2||\n");
        QVERIFY(form);
        RecordTreeItem *vitals = treePage(form->recordTree(), 1, 1002, 4, 2);
        QVERIFY(vitals);
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 0, 0 }));

        const auto saveEnrolment = [form](const QString &initials) {
            if (!openFromTree(form, 1, 1002, 0, 1) || !typeInto(form, QStringLiteral("Initials"), initials))
                return false;
            QTest::keyClick(fieldOf(form, QStringLiteral("Initials"))->line_widget, Qt::Key_Tab);
            form->incompleteBtn->click();
            return true;
        };
        QVERIFY(saveEnrolment(QStringLiteral("FIN")));
        QVERIFY2(server.storedPage("id=1002&visit=0&plate=1").contains("|FIN|"),
            server.storedPage("id=1002&visit=0&plate=1").constData());
        QVERIFY2(server.storedPage(vitalKeys).startsWith("d|1|1|"), server.storedPage(vitalKeys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 1, 1, 2, 2 }));
        QVERIFY2(server.storedPage("id=1002&visit=2&plate=2").startsWith("d|1|1|"),
            server.storedPage("id=1002&visit=2&plate=2").constData());
        RecordTreeItem *added = treePage(form->recordTree(), 1, 1002, 2, 2);
        QVERIFY(added);
        QVERIFY(form->recordTree()->isTaskPlate(added));
        QCOMPARE(doneCounts(added), (QList<int> { 1, 1, 2, 2 }));
        // The task count counts the page saved and the task page its check
        // saved completed; the page the check added joins the set.
        QCOMPARE(form->tMesg->text(), QStringLiteral("t: 2/3"));

        QVERIFY(saveEnrolment(QStringLiteral("INC")));
        QVERIFY2(server.storedPage(vitalKeys).startsWith("d|2|1|"), server.storedPage(vitalKeys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 1, 1 }));
        QCOMPARE(doneCounts(added), (QList<int> { 1, 1, 1, 1 }));
    }
};
OST_TEST(TaskMarksRoadTest)

#include "tst_taskmarks.moc"
