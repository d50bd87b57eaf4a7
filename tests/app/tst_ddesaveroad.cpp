#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/MenuLabels.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "tasks/gui/AllSelect.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QAction>
#include <QPushButton>

// Double data entry on the Data page of the real main window against the
// stand-in: the page keyed again field by field saves only once every field
// was entered again; before that no save entry, shortcut or leave question
// writes the first entry's values it never showed.
class DdeSaveRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

    static constexpr const char *keys = "id=1005&visit=1&plate=2";
    static constexpr const char *firstEntry = "|1005|20/12/2026|300.0|40|79|.N|";

    // Change Mode & Level of the Data view's Select menu: DDE at level 1.
    static bool chooseDde(DEdid &w)
    {
        bool chosen = false;
        whenModal<AllSelect>([&chosen](AllSelect *d) {
            d->getModeBox()->setCurrentIndex(EDC_WORK_DDE);
            for (int i = 0; i < d->levelBox->count(); ++i)
                if (d->levelBox->itemText(i).startsWith(QLatin1Char('1')))
                    d->levelBox->setCurrentIndex(i);
            chosen = d->levelBox->currentText().startsWith(QLatin1Char('1'));
            d->okBtn->click();
        });
        w.edcMenu->dataMenu()->slotM_L_Selection();
        return chosen;
    }

    static bool saveEntriesOff(DataForm *form, DEdid &w)
    {
        const QList<QAction *> &rows = w.edcMenu->dataMenu()->saveRows();
        for (int row : { EDC_PageSaveFinal, EDC_PageSaveIncomplete, EDC_PageSavePending })
            if (rows.at(row)->isEnabled())
                return false;
        for (const char *name : { "finalBtn", "incompleteBtn", "pendingBtn" })
            if (form->findChild<QPushButton *>(QLatin1String(name))->isEnabled())
                return false;
        return true;
    }

private slots:
    void aPageNotEnteredAgainSavesNothingThenSavesOnceEntered()
    {
        {
            std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
            QVERIFY(c);
            const ost::VxReply put = c->post("/DEdid?cmd=putrecord&id=1005&visit=1&plate=2",
                "d|1|1|0000/0000000|254|2|1|1005|20/12/2026|300.0|40|79|.N|1|monitor 26/12/20 10:00:00|monitor "
                "26/12/20 10:00:00|\r\n");
            QCOMPARE(put.status, 200);
        }
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        DataForm *form = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(chooseDde(w));

        RecordTreeItem *page = openFromTree(form, 1, 1005, 1, 2);
        QVERIFY(page);
        ImgView *view = form->imageView();
        DataWidget *canvas = view->dataWidget();
        QVERIFY(canvas);
        const int toEnter = canvas->ddeToProcess();
        QVERIFY(toEnter > 1);

        // The visit date entered again, the rest not: the full date moves
        // on to the weight.
        QVERIFY(typeInto(form, QStringLiteral("VisitDate"), QStringLiteral("20/12/2026")));
        QTRY_COMPARE(canvas->ddeToProcess(), toEnter - 1);
        QCOMPARE(EDC::currentField(), fieldOf(form, QStringLiteral("Weight")));
        QVERIFY(view->ddeUnsettled());
        QVERIFY(saveEntriesOff(form, w));
        QVERIFY(!form->recordTree()->isValueChanged());

        // Asked anyway, by the Incomplete entry's shortcut, which leaves
        // the weight (its first value kept), and by the tree's save of the
        // open page: refused with a word, nothing sent.
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("DdeForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        QVERIFY(!ModalSeam::takeNextAnswer(QStringLiteral("DdeForm"), nullptr));
        QCOMPARE(canvas->ddeToProcess(), toEnter - 2);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("entered again")), qPrintable(ModalSeam::lastText()));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        emit form->recordTree()->SaveChange(SAVE_FINAL);
        QVERIFY(!ModalSeam::takeNextAnswer(QStringLiteral("MesgForm"), nullptr));
        QVERIFY(!server.requestLog().contains("putrecord"));
        QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|1|1|") && line.contains(firstEntry), line.constData());
        QCOMPARE(form->openPage(), page);

        // Each other field entered again, its first value kept where the
        // two differ: the page saves as the user entered it.
        FieldWidget *systolic = fieldOf(form, QStringLiteral("SystolicBP"));
        QVERIFY(systolic && systolic->line_widget);
        // The weight's and the pressure's exit checks offer a query on
        // their first values, out of range: declined.
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Rejected);
        QTest::mouseClick(systolic->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), systolic);
        for (int i = 0; i < 10 && canvas->ddeToProcess() > 0; ++i) {
            FieldWidget *current = EDC::currentField();
            QWidget *focused = current ? current->widget() : nullptr;
            QVERIFY(focused);
            ModalSeam::setNextAnswer(QStringLiteral("DdeForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Rejected);
            QTest::keyClick(focused, Qt::Key_Tab);
            ModalSeam::clear();
        }
        QCOMPARE(canvas->ddeToProcess(), 0);
        QVERIFY(!view->ddeUnsettled());
        QTRY_VERIFY(form->findChild<QPushButton *>(QStringLiteral("incompleteBtn"))->isEnabled());
        form->slotSaveIncomplete();
        line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|1|") && line.contains(firstEntry), line.constData());
    }
};
OST_TEST(DdeSaveRoadTest)

#include "tst_ddesaveroad.moc"
