#include "BlindedReply.h"
#include "ListFixture.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "model/ModRecord.h"
#include "tasks/EdcTask.h"
#include "views/core/ViewDataList.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>

using namespace listtest;
using namespace modtest;

// The List tab lists a module of the demo study, sorts, filters, makes a
// task set and applies a module view.
class ListTabModuleTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session monitor;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
    }

    void cleanup() { server.clearFaults(); }

    // The vital signs module listed as the server may send it to any
    // reader: the missing-value code ".U" in the masked weight and the
    // hidden systolic pressure of 1001's baseline page. The field's
    // missing label says "Unknown" to the monitor and nothing to the
    // reviewer, who may not see blinded fields.
    void theMissingLabelTellsNothingOfABlindedField()
    {
        const QList<unsigned int> blinded = ost::blindedVitals(*monitor.study);
        QCOMPARE(blinded.size(), 2);
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        Session reviewer;
        QVERIFY(reviewer.open(server, QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        for (Session *s : { &monitor, &reviewer }) {
            const bool sees = s == &monitor;
            ModalSeam::clear();
            EdcTask task(s->study.get());
            ListForm tab(nullptr, nullptr);
            tab.setStudy(s->study.get(), 0, &task, QString());
            tab.slotToggleModule();
            constexpr int vitals = 3;
            QVERIFY(tab.moduleItem(vitals));
            tab.slotAboutToChangeModule(tab.moduleItem(vitals));
            ModTable *table = tab.moduleTable();
            QVERIFY(table->rowCount() > 0);
            int row = -1;
            for (int r = 0; r < table->rowCount() && row < 0; ++r)
                if (table->getModRecord(r)->getPatientID() == 1001)
                    row = r;
            QVERIFY(row >= 0);
            int labels = 0;
            for (unsigned int index : blinded) {
                int column = -1;
                for (int c = 0; c < table->columnCount() && column < 0; ++c)
                    if (const FieldData *fd = table->getFieldData(row, c); fd && fd->column == int(index))
                        column = c;
                QVERIFY2(column >= 0, qPrintable(QString::number(index)));
                // Neither the row the table holds nor the label has the code.
                const MOD_record *record = table->getModRecord(row);
                for (int i = 0; i < record->count(); ++i)
                    if (record->getFieldNumber(unsigned(i)) == int(index))
                        QCOMPARE(record->getField(unsigned(i)), sees ? QStringLiteral(".U") : QString());
                tab.slotModFieldSelected(row, column);
                QCOMPARE(tab.missingLine()->text(), sees ? QStringLiteral("Unknown") : QString());
                labels += !tab.missingLine()->text().isEmpty();
            }
            QCOMPARE(labels, sees ? 2 : 0);
        }
    }

    void theMedicationModuleIsListedSearchedAndMadeATaskSet()
    {
        ModalSeam::clear();
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotToggleModule();
        QVERIFY(tab.moduleItem(ConMed));
        tab.slotAboutToChangeModule(tab.moduleItem(ConMed));
        ModTable *table = tab.moduleTable();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->text(0, 10), QStringLiteral("Aspirin"));
        // The row's status line gives the save time in local time after the
        // user's name, not the stored two-digit form.
        tab.slotUpdateTaskMessage(table->getModRecord(0));
        QVERIFY2(tab.formatMesg->text().startsWith(QStringLiteral("Last Save: monitor "))
                && tab.formatMesg->text().contains(QStringLiteral("2026"))
                && !tab.formatMesg->text().contains(QStringLiteral("26/11/")),
            qPrintable(tab.formatMesg->text()));
        // The rows come sorted by patient id; a click on that column turns
        // the order round, one on another column sorts by it in the order
        // in force, as in the record table, and a second click turns it.
        table->slotSortByColumn(6);
        QCOMPARE(table->text(0, 6), QStringLiteral("3003"));
        table->slotSortByColumn(10);
        QVERIFY(table->sortDescending());
        QCOMPARE(table->text(0, 10), QStringLiteral("Metformin"));
        QCOMPARE(table->text(3, 10), QString());
        table->slotSortByColumn(10);
        QVERIFY(!table->sortDescending());
        QCOMPARE(table->text(0, 10), QString());
        QCOMPARE(table->text(3, 10), QStringLiteral("Metformin"));
        // A reload fetches the rows again and keeps the order.
        table->slotSortByColumn(10);
        table->reload(table->dataSource());
        QCOMPARE(table->rowCount(), 4);
        QVERIFY(table->sortDescending());
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 10);
        QCOMPARE(table->text(0, 10), QStringLiteral("Metformin"));
        table->slotSortByColumn(10);
        QCOMPARE(table->text(3, 10), QStringLiteral("Metformin"));

        ModFindField *find = tab.moduleSearch();
        tab.slotSearchValue();
        QVERIFY(find->isVisible());
        find->filterCk->setChecked(true);
        find->fldCk->setChecked(true);
        find->findVal->setText(QStringLiteral("metformin"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find->slotFind();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->text(0, 10), QStringLiteral("Metformin"));
        tab.slotShowAllRecord();
        QCOMPARE(table->rowCount(), 4);

        // A module view of final pages becomes a task set at level 2.
        ViewData view;
        view.fields[0] = QStringLiteral("Finals");
        view.setModID(ConMed);
        view.fields[12] = QStringLiteral("210");
        view.fields[14] = QStringLiteral("1");
        QVERIFY(find->checkPidCriteria(&view));
        QVERIFY(find->filterByView(&view));
        QCOMPARE(task.taskCount(), 1);
        QVERIFY(task.isTaskRecord(3002, 1, 12));
        tab.slotShowSelectedRecord();
        QCOMPARE(table->rowCount(), 2);
        // Their row header carries the record table's task icon of a final
        // page not yet done.
        const QPixmap mark = table->model()->headerData(0, Qt::Vertical, Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(mark.toImage(), VXtableModel::taskMark(0, false).toImage());
        QVERIFY(mark.toImage() != VXtableModel::noTaskMark().toImage());
    }

    // A saved module view chosen by its row ("name - description") turns the
    // tab to its module and applies the view there.
    void aSavedModuleViewAppliesFromItsRow()
    {
        ModalSeam::clear();
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        QStringList fields(29, QString());
        fields[0] = QStringLiteral("CM-Finals");
        fields[1] = QStringLiteral("Final medication pages");
        fields[2] = QStringLiteral("M%1").arg(ConMed);
        fields[4] = QStringLiteral("0");
        fields[12] = QStringLiteral("210");
        fields[14] = QStringLiteral("1");
        QString line = fields.join(QLatin1Char('|')) + QLatin1Char('\n');
        QTextStream in(&line);
        QVERIFY(task.getViewData()->load(in));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotFilterByView(QStringLiteral("CM-Finals - Final medication pages"));
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY(tab.moduleTable()->dataSource());
        QCOMPARE(task.taskCount(), 1);
        QVERIFY(task.isTaskRecord(3002, 1, 12));
    }
};
OST_TEST(ListTabModuleTest)

#include "tst_listtabmodule.moc"
