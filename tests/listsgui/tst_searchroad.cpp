#include "LookFixture.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "DemoSession.h"
#include "entry/FieldData.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/gui/FieldForm.h"
#include "lists/gui/FieldSearchForm.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/common/VXtableView.h"
#include "qc/gui/images/qclist_icons.xpm.h"
#include "tasks/gui/CriteriaForm.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskLookupRows.h"
#include "views/gui/ViewDefine.h"
#include "widgets/DataView.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A picker's rows, each row's cells joined by a blank.
QStringList lookupRows(const LookForm *look)
{
    QStringList rows;
    for (int r = 0; r < look->lookList->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < look->lookList->columnCount(); ++c)
            if (const QTableWidgetItem *item = look->lookList->item(r, c))
                cells << item->text().trimmed();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// The record table's column that shows the field at a record position.
int columnOf(const VXtableView *table, int position)
{
    for (int c = 0; c < table->columnCount(); ++c)
        if (const FieldData *fd = table->getFieldData(c); fd && fd->column == position)
            return c;
    return -1;
}

// The field chooser's row of a field, by the number it shows.
int chooserRow(const FieldForm *form, int number)
{
    for (int r = 0; r < form->fldTbl->rowCount(); ++r)
        if (form->fldTbl->item(r, 1) && form->fldTbl->item(r, 1)->text().toInt() == number)
            return r;
    return -1;
}

} // namespace

// The List tab's searches as the user reaches them in the main window
// signed in to vxserver: the plate listing of the vital signs page (record
// positions 7 visit date, 8 weight, 9 systolic pressure, 10 pain), its field
// chooser, the field, query and module searches and their patient criteria.
class ListSearchRoadTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    ost::VxServerProcess server;

    std::unique_ptr<DEdid> openListTab(const QString &user, const QString &password, int plate)
    {
        auto w = makeMainWindow();
        if (!signInMainWindow(*w, server.port(), user, password))
            return nullptr;
        w->slotGotoEdcTab(9);
        ListForm *tab = w->listForm;
        if (plate > 0) {
            if (!QTest::qWaitFor([&] { return tab->plateItem(plate) != nullptr; }, 60000))
                return nullptr;
            tab->slotAboutToChange(tab->plateItem(plate));
            if (!QTest::qWaitFor([&] { return tab->recordTable()->rowCount() > 0; }, 60000))
                return nullptr;
        }
        return w;
    }

    // Field Selection run as the user runs it: the act in the dialog, then
    // Apply.
    static void chooseFields(ListForm *tab, const std::function<void(FieldForm *)> &act)
    {
        whenModal<FieldForm>([act](FieldForm *f) {
            act(f);
            f->okBtn->click();
        });
        tab->slotFieldSelection();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        OST_START_TRUSTED_SERVER(server);
    }

    void cleanup() { ModalSeam::clear(); }

    // Pain moved up three rows shows in the eighth column; the field
    // picker still numbers it by its place in the record, and the search
    // finds its value there.
    void aMovedFieldIsPickedAndFoundByItsPlaceInTheRecord()
    {
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 2);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        VXtableView *table = tab->recordTable();
        chooseFields(tab, [](FieldForm *f) {
            f->fldTbl->setCurrentCell(chooserRow(f, 11), 0);
            for (int i = 0; i < 3; ++i)
                f->slotMoveUp();
        });
        QCOMPARE(columnOf(table, 10), 7);
        // The query search's and the patient criteria's field lookups pair
        // each field's number, name and description from the one record
        // order, whatever order the list shows.
        for (const QStringList &rows : { SearchLookups::metaFieldValues(table->dataSource(), true),
                 TaskLookupRows::fields(table->dataSource(), true, 6, 3) }) {
            QVERIFY2(rows.contains(QStringLiteral("8 - VISDATE\t\t (Visit date)"))
                    && rows.contains(QStringLiteral("11 - PAIN\t\t (Pain score)")),
                qPrintable(rows.join(QLatin1Char('\n'))));
        }

        tab->slotSearchValue();
        FindField *find = tab->fieldSearch();
        QVERIFY(find && find->isVisible());
        QStringList offered;
        whenModal<LookForm>([&](LookForm *look) {
            offered = lookupRows(look);
            listtest::pick(look, { QStringLiteral("11") });
            look->slotApply();
        });
        find->listBtn->click();
        QVERIFY2(offered.filter(QStringLiteral("PAIN")).value(0).startsWith(QStringLiteral("11 ")),
            qPrintable(offered.join(QLatin1Char('\n'))));
        QCOMPARE(find->listVal->text(), QStringLiteral("11"));
        find->fldCk->setChecked(true);
        find->findVal->setText(QStringLiteral("35"));
        find->slotFind();
        QCOMPARE(find->mesgLbl->text(), QStringLiteral("Found record [1001,1,2] at field: PAIN"));
    }

    // Apply keeps the cursor on a shown field: hiding the current field
    // moves it to the first shown column, and the query pane follows;
    // moving the current field keeps the cursor on it.
    void applyKeepsTheCursorOnAShownField()
    {
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 2);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        VXtableView *table = tab->recordTable();
        int row = -1;
        for (int r = 0; r < table->rowCount() && row < 0; ++r)
            if (table->text(r, columnOf(table, 6)) == QLatin1String("1001") && table->text(r, 5) == QLatin1String("1"))
                row = r;
        QVERIFY(row >= 0);
        table->slotAboutToChange(row, columnOf(table, 8));
        QCOMPARE(tab->queryPane()->entryCount(), 1);

        chooseFields(tab, [](FieldForm *f) {
            const int r = chooserRow(f, 9);
            f->fldTbl->item(r, 0)->setData(Qt::CheckStateRole, 0);
        });
        QVERIFY(table->isColumnHidden(columnOf(table, 8)));
        QCOMPARE(table->currentRow(), row);
        QCOMPARE(table->currentColumn(), table->firstVisibleColumn());
        QCOMPARE(tab->queryPane()->entryCount(), 0);

        // The systolic pressure current, moved up two rows: the cursor
        // goes with it.
        table->slotAboutToChange(row, columnOf(table, 9));
        chooseFields(tab, [](FieldForm *f) {
            f->fldTbl->setCurrentCell(chooserRow(f, 10), 0);
            f->slotMoveUp();
            f->slotMoveUp();
        });
        QCOMPARE(table->currentColumn(), columnOf(table, 9));
        QVERIFY(!table->isColumnHidden(table->currentColumn()));
        QCOMPARE(table->getFieldData(table->currentColumn())->column, 9);
    }

    // A query view and a module view defined with patient criteria store
    // the criteria behind one "VX_CRITERIA=" and read back unchanged.
    void viewsKeepTheirPatientCriteriaOnce_data()
    {
        QTest::addColumn<bool>("module");
        QTest::newRow("query view") << false;
        QTest::newRow("module view") << true;
    }

    void viewsKeepTheirPatientCriteriaOnce()
    {
        QFETCH(bool, module);
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 0);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        const QString name = module ? QStringLiteral("MV crit") : QStringLiteral("QV crit");
        bool changedOnOpen = true;
        whenModal<ViewDefine>([&](ViewDefine *d) {
            d->slotViewSelected(QStringLiteral("New View"));
            d->setName(name);
            QWidget *page = nullptr;
            if (module) {
                d->mpBox->setCurrentIndex(1);
                QVERIFY(d->setModID(5));
                page = d->findChild<ModFindField *>();
            } else {
                QVERIFY(d->setPlate(511));
                for (FindMeta *f : d->findChildren<FindMeta *>())
                    if (f->getMetaType() == META_QUERY)
                        page = f;
            }
            QVERIFY(page);
            // The patient criteria dialog defines the criteria: initials
            // of the enrolment page equal to ABC.
            whenModal<SubjectForm>([](SubjectForm *s) {
                CriteriaForm *c = s->getCriteriaList().value(0);
                whenModal<LookForm>([](LookForm *look) {
                    listtest::pick(look, { QStringLiteral("001") });
                    look->slotApply();
                });
                c->pltBtn->click();
                whenModal<LookForm>([](LookForm *look) {
                    listtest::pick(look, { QStringLiteral("8") });
                    look->slotApply();
                });
                c->fldBtn->click();
                c->opVal->setCurrentIndex(2);
                c->valVal->setText(QStringLiteral("ABC"));
                s->doneBtn->click();
            });
            page->findChild<QToolButton *>(QStringLiteral("pidBtn"))->click();
            d->slotDone();
        });
        tab->slotDefineView();

        auto other = ost::studySession(server.port());
        QVERIFY(other);
        const QByteArray lists = other->get("/DEdid?cmd=studyinfo&info=viewlists").body;
        QByteArray line;
        for (const QByteArray &l : lists.split('\n'))
            if (l.startsWith(QByteArray(name.toUtf8()).append('|')))
                line = l;
        QVERIFY2(line.contains("VX_CRITERIA=ANY|1|||"), lists.constData());
        QCOMPARE(line.count("VX_CRITERIA="), 1);

        whenModal<ViewDefine>([&](ViewDefine *d) {
            d->populateView(name);
            changedOnOpen = d->isViewChanged();
        });
        tab->slotDefineView();
        QVERIFY(!changedOnOpen);
    }

    // Patient criteria that match nobody: the box says so and Find finds
    // nothing, in each of the three searches of the List tab. The criteria
    // dialog refuses Done on an empty match; a dialog accepted all the
    // same must not widen the search to every patient.
    void criteriaThatMatchNobodyFindNobody_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("nothing");
        QTest::newRow("field search") << 0 << "No records match the search criteria.";
        QTest::newRow("query search") << 1 << "No queries match the search criteria.";
        QTest::newRow("module search") << 2 << "No records match the search criteria.";
    }

    void criteriaThatMatchNobodyFindNobody()
    {
        QFETCH(int, kind);
        QFETCH(QString, nothing);
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), kind == 1 ? 511 : 2);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        FieldSearchForm *fields = nullptr;
        FindMeta *queries = nullptr;
        if (kind == 2) {
            tab->slotToggleModule();
            tab->slotAboutToChangeModule(tab->moduleItem(5));
            QTRY_VERIFY(tab->moduleTable()->rowCount() > 0);
            fields = tab->moduleSearch();
        }
        tab->slotSearchValue();
        if (kind == 0)
            fields = tab->fieldSearch();
        if (kind == 1)
            queries = tab->querySearch();
        QWidget *dialog = fields ? static_cast<QWidget *>(fields) : queries;
        QVERIFY(dialog && dialog->isVisible());
        QString retrieved;
        whenModal<SubjectForm>([&](SubjectForm *d) {
            CriteriaForm *c = d->getCriteriaList().value(0);
            whenModal<LookForm>([](LookForm *look) {
                listtest::pick(look, { QStringLiteral("002") });
                look->slotApply();
            });
            c->pltBtn->click();
            whenModal<LookForm>([](LookForm *look) {
                listtest::pick(look, { QStringLiteral("9") });
                look->slotApply();
            });
            c->fldBtn->click();
            c->opVal->setCurrentIndex(4);
            c->valVal->setText(QStringLiteral("1000"));
            c->getBtn->click();
            retrieved = d->mesgLbl->text();
            d->accept();
        });
        dialog->findChild<QToolButton *>(QStringLiteral("pidBtn"))->click();
        QCOMPARE(retrieved, QStringLiteral("0 patients match"));
        QLineEdit *pidVal = dialog->findChild<QLineEdit *>(QStringLiteral("pidVal"));
        QCOMPARE(pidVal->text(), QStringLiteral("0 patients from criteria"));
        QLabel *mesg = dialog->findChild<QLabel *>(QStringLiteral("mesgLbl"));
        if (fields) {
            fields->slotFind();
        } else {
            queries->slotFind();
        }
        QCOMPARE(mesg->text(), nothing);
    }

    void blindedFieldsAreNoSearchFieldsWithoutTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("blinded");
        QTest::newRow("reviewer") << "reviewer"
                                  << "Review254!" << false;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << true;
    }

    // The List tab's field search on the vital signs listing: its field
    // picker offers the masked weight and the hidden systolic pressure only
    // to a user who may see them, and its expression editor offers them as
    // variables only to the same user.
    void blindedFieldsAreNoSearchFieldsWithoutTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, blinded);
        auto w = openListTab(user, password, 2);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        tab->slotSearchValue();
        FindField *find = tab->fieldSearch();
        QVERIFY(find && find->isVisible());

        QStringList offered;
        whenModal<LookForm>([&](LookForm *look) {
            for (const QString &row : lookupRows(look))
                offered << row.section(QLatin1Char(' '), 1, 1);
        });
        find->listBtn->click();
        QVERIFY2(offered.contains(QStringLiteral("PAIN")), qPrintable(offered.join(' ')));
        QCOMPARE(offered.contains(QStringLiteral("WEIGHT")), blinded);
        QCOMPARE(offered.contains(QStringLiteral("SYSBP")), blinded);

        QStringList variables;
        whenModal<ExprForm>([&](ExprForm *e) {
            for (int r = 0; r < e->fldTbl->rowCount(); ++r)
                if (const QTableWidgetItem *name = e->fldTbl->item(r, 1))
                    variables << name->text().section(QLatin1Char(':'), -1);
        });
        find->expBtn->click();
        QVERIFY2(variables.contains(QStringLiteral("PAIN")), qPrintable(variables.join(' ')));
        QCOMPARE(variables.contains(QStringLiteral("WEIGHT")), blinded);
        QCOMPARE(variables.contains(QStringLiteral("SYSBP")), blinded);
    }

    // With no module chosen the module mode shows no save level.
    void theModuleModeWithoutAModuleShowsNoSaveLevel()
    {
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 2);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        VXtableView *table = tab->recordTable();
        table->slotAboutToChange(0, columnOf(table, 8));
        QVERIFY2(tab->saveLvl->text().startsWith(QStringLiteral("Save [")), qPrintable(tab->saveLvl->text()));
        tab->slotToggleModule();
        QCOMPARE(tab->saveLvl->text(), QStringLiteral("Save"));
        QVERIFY(tab->saveLvl->toolTip().isEmpty());
    }

    // The three searches show the same link picture beside the patients
    // while they come from patient criteria.
    void theSearchesShowTheCriteriaLink()
    {
        auto w = openListTab(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 0);
        QVERIFY(w);
        ListForm *tab = w->listForm;
        const QImage link = QPixmap(link_go_xpm).toImage();
        QCOMPARE(tab->fieldSearch()->criteriaLbl->pixmap().toImage(), link);
        QCOMPARE(tab->querySearch()->criteriaLbl->pixmap().toImage(), link);
        QCOMPARE(tab->moduleSearch()->criteriaLbl->pixmap().toImage(), link);
    }
};
OST_TEST(ListSearchRoadTest)

#include "tst_searchroad.moc"
