/*
 * Builds one EdcMenu and one TabForm on a window that is never shown, then calls the menu sets'
 * slots directly and looks for the effect on the page. The effect is read in one of three ways: a
 * QSignalSpy on the page's signal, the page's recorded calls, or the state of the menu rows. The
 * tests share the same menu and pages, so what one test leaves behind is still there for the next.
 */
#include "OstTest.h"

#include "app/TabForm.h"
#include "app/menus/BatchMenu.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/FaxMenu.h"
#include "app/menus/ListMenu.h"
#include "app/menus/PatientMenu.h"
#include "app/menus/QueryMenu.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"
#include "dataview/PatientForm.h"
#include "fax/FaxForm.h"
#include "lists/gui/ListForm.h"
#include "qc/gui/QueryForm.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>

// Each page takes its own view's menu set: the rows reach the page, and the
// rows the main window answers reach it through the page's signals.
class PageMenusTest : public QObject
{
    Q_OBJECT

    QMainWindow window;
    EdcMenu *menu = nullptr;
    TabForm *tabs = nullptr;

    // Gives null when the widget at that view is not a Page, so a wrong view number shows up as a
    // null pointer and not as a bad cast.
    template <typename Page> Page *page(int view) { return qobject_cast<Page *>(tabs->widgetAt(view)); }

private slots:
    void initTestCase()
    {
        menu = new EdcMenu(window.menuBar());
        tabs = new TabForm(menu, &window);
        // A failure here makes Qt Test skip the test functions, which use these pages without
        // checking the pointers again.
        QVERIFY(page<DataForm>(2) && page<FaxForm>(6) && page<ListForm>(9) && page<BatchEditForm>(10));
    }

    void rowsTheMainWindowAnswersReachIt()
    {
        DataForm *data = page<DataForm>(2);
        // A spy records only what is emitted after it is built, so the spies come before the slot
        // calls.
        QSignalSpy lut(data, &DataForm::ReloadLut), ec(data, &DataForm::ReloadEc),
            trace(data, &DataForm::TraceEditCheck), package(data, &DataForm::CreatePatientPackage),
            odm(data, &DataForm::OdmExport), pdf(data, &DataForm::SubmitPDF);
        DataMenu *set = menu->dataMenu();
        set->slotFileReloadLut();
        set->slotFileReloadEcT();
        set->slotFileReloadTraceEC();
        set->slotCreatePackage();
        set->slotOdmExport();
        set->slotFileSubmitPDF();
        QCOMPARE(lut.count(), 1);
        // The count is compared first because QCOMPARE leaves the test on a mismatch, so at(0) is
        // never reached on an empty spy. The flag tells the two reload rows apart:
        // slotFileReloadEcT arrives with true, slotFileReloadEcP below with false.
        QCOMPARE(ec.count(), 1);
        QCOMPARE(ec.at(0).at(0).toBool(), true);
        QCOMPARE(trace.count(), 1);
        QCOMPARE(package.count(), 1);
        QCOMPARE(odm.count(), 1);
        QCOMPARE(pdf.count(), 1);

        QSignalSpy faxEc(page<FaxForm>(6), &FaxForm::ReloadEc);
        menu->faxMenu()->slotFileReloadEcP();
        QCOMPARE(faxEc.count(), 1);
        QCOMPARE(faxEc.at(0).at(0).toBool(), false);

        QSignalSpy batchLut(page<BatchEditForm>(10), &BatchEditForm::ReloadLut);
        menu->batchMenu()->slotFileReloadLut();
        QCOMPARE(batchLut.count(), 1);

        ListForm *list = page<ListForm>(9);
        QSignalSpy listPackage(list, &ListForm::CreatePatientPackage), listOdm(list, &ListForm::OdmExport);
        menu->listMenu()->slotCreatePackage();
        menu->listMenu()->slotOdmExport();
        QCOMPARE(listPackage.count(), 1);
        QCOMPARE(listOdm.count(), 1);
    }

    void pageRowsReachThePage()
    {
        DataForm *data = page<DataForm>(2);
        // The list is compared whole, so an entry left by an earlier call would fail it.
        data->calls.clear();
        menu->dataMenu()->slotPageSaveFinal();
        menu->dataMenu()->slotFieldAddReason();
        QCOMPARE(data->calls, QStringList({ "slotSaveFinal", "slotExplainValue" }));

        // The list page writes how its records were selected into the set.
        ListMenu *listSet = menu->listMenu();
        // Going to 1 first makes the later 0 a change that slotAllSelection had to make, not a
        // starting value.
        listSet->slotDataSelection();
        QCOMPARE(listSet->pageSelectMode, 1);
        listSet->slotAllSelection();
        QCOMPARE(listSet->pageSelectMode, 0);

        // The Batch Edits page shows the File rows of the side it works on.
        BatchEditForm *batch = page<BatchEditForm>(10);
        const ViewMenuSet::BarMenu *batchFile = menu->batchMenu()->fileMenu();
        QVERIFY(batchFile);
        // QAction keeps its own visible flag, so the rows can be read although the window is not
        // shown.
        batch->slotSelectLog();
        QVERIFY(batchFile->row(EDC_BatchFileOpenLog)->isVisible());
        QVERIFY(!batchFile->row(EDC_BatchFileNewCtl)->isVisible());
        batch->slotSelectCtl();
        QVERIFY(!batchFile->row(EDC_BatchFileOpenLog)->isVisible());
        QVERIFY(batchFile->row(EDC_BatchFileNewCtl)->isVisible());

        // Nothing is selected on a new Patients page.
        const ViewMenuSet::BarMenu *patient = menu->patientMenu()->patientMenu();
        // Without the isEmpty check the loop would pass on a menu with no rows.
        QVERIFY(patient && !patient->rows.isEmpty());
        for (QAction *row : patient->rows)
            QVERIFY(!row->isEnabled());
    }

    void queryRowsGoToTheDataPageOnceEachStudy()
    {
        DataForm *data = page<DataForm>(2);
        QueryForm *queries = page<QueryForm>(3);
        queries->dataWin = data;
        // Two calls stand for two studies: if each connected the rows again, the two slots below
        // would leave four entries in calls instead of two.
        queries->setStudy(nullptr, nullptr);
        queries->setStudy(nullptr, nullptr);
        data->calls.clear();
        menu->queryMenu()->slotQueryReplyQuery();
        menu->queryMenu()->slotQueryDeleteQuery();
        QCOMPARE(data->calls, QStringList({ "slotReplyToQuery", "slotDeleteQuery" }));
    }
};

OST_TEST(PageMenusTest)
#include "tst_pagemenus.moc"
