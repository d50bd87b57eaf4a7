// The task marks of the record tree and the task count of the Data page
// through the real main window against the stand-in server: a task set
// chosen from a retrieval file, its pages opened from the record tree and
// saved with the save buttons, each save read back from the server.

#include "MainWindowSession.h"
#include "MainWindowRoadTest.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/LostForm.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/InputForm.h"
#include "tasks/gui/DrfSelect.h"
#include "widgets/ModalSeam.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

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

private slots:
    void everySaveRoadReachesTheMarks()
    {
        const QString drf = home.filePath(QStringLiteral("marks.drf"));
        QFile file(drf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#monitor 26/11/02|Marks\n#Id|Visit|Plate|Image|Optional Text\n1002|1|2||\n1002|0|1||\n");
        file.close();
        // Patient 1002's vital signs, incomplete at level 1, no queries.
        {
            std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
            QVERIFY(c);
            QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1002&visit=1&plate=2",
                          "d|2|1|0000/0000000|254|2|1|1002|05/11/2026|70.0|120|35|0|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/02 10:00:00|\r\n")
                         .status,
                200);
        }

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
        QVERIFY(typeInto(form, QStringLiteral("Weight"), QStringLiteral("80")));
        QTest::keyClick(fieldOf(form, QStringLiteral("Weight"))->line_widget, Qt::Key_Tab);
        form->incompleteBtn->click();
        QVERIFY2(server.storedPage(keys).startsWith("d|2|"), server.storedPage(keys).constData());
        QCOMPARE(form->tMesg->text(), QStringLiteral("t: 1/2"));
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 0, 0 }));

        // Saved final: the page, its visit, patient and site count it done.
        QCOMPARE(openFromTree(form, 1, 1002, 1, 2), vitals);
        QVERIFY(typeInto(form, QStringLiteral("Weight"), QStringLiteral("81")));
        QTest::keyClick(fieldOf(form, QStringLiteral("Weight"))->line_widget, Qt::Key_Tab);
        form->finalBtn->click();
        QVERIFY2(server.storedPage(keys).startsWith("d|1|"), server.storedPage(keys).constData());
        QCOMPARE(doneCounts(vitals), (QList<int> { 1, 1, 1, 1 }));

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
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 0, 0 }));

        // Marked lost: the lost marker is no final record either.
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
        QCOMPARE(doneCounts(vitals), (QList<int> { 0, 0, 0, 0 }));
        QCOMPARE(form->tMesg->text(), QStringLiteral("t: 1/2"));
    }
};
OST_TEST(TaskMarksRoadTest)

#include "tst_taskmarks.moc"
