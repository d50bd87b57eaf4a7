#include "LookupRows.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "DemoSession.h"
#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "expr/gui/ExprForm.h"
#include "qc/gui/FindQuery.h"
#include "qc/gui/QueryForm.h"
#include "tasks/gui/CriteriaForm.h"
#include "tasks/gui/DataSelect.h"
#include "tasks/gui/SubjectForm.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

namespace {

// Chooses the rows whose Number reads one of numbers, then OK.
void pickRows(LookForm *look, const QStringList &numbers)
{
    look->lookList->clearSelection();
    look->lookList->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 0; r < look->lookList->rowCount(); ++r)
        if (numbers.contains(look->lookList->item(r, 0)->text().trimmed()))
            look->lookList->selectRow(r);
    look->slotApply();
}

// The field names a lookup offers: the word after each row's number.
QStringList fieldNames(const QStringList &rows)
{
    QStringList names;
    for (const QString &row : rows)
        names << row.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\t'), 0, 0);
    return names;
}

// The variable names the expression editor offers, from its field table
// ("11:PAIN" where the plate numbers its module's fields).
QStringList variableNames(const ExprForm *editor)
{
    QStringList names;
    for (int r = 0; r < editor->fldTbl->rowCount(); ++r)
        if (const QTableWidgetItem *name = editor->fldTbl->item(r, 1))
            names << name->text().section(QLatin1Char(':'), -1);
    return names;
}

} // namespace

// The record selection and the query search reached as the user reaches
// them in the main window signed in to vxserver, with the demo users' own
// rights: the vital signs page (plate 2) masks the weight and hides the
// systolic pressure from users without the blinded right (the reviewer).
class CriteriaRoadTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    ost::VxServerProcess server;

    // The patient criteria dialog of the Queries tab's Search Queries,
    // with site 1 open in the tab.
    static SubjectForm *queryCriteria(DEdid &w)
    {
        w.slotGotoEdcTab(3);
        QueryForm *page = w.queryForm;
        if (!page || page->tree()->topLevelItemCount() == 0)
            return nullptr;
        QTreeWidgetItem *site = page->tree()->topLevelItem(0);
        page->slotAboutToExpand(site);
        if (!QTest::qWaitFor([&] { return page->openSiteItem() == site; }, 60000))
            return nullptr;
        page->slotFindQuery();
        return page->findQueryDialog() ? page->findQueryDialog()->getSubjectForm() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        OST_START_TRUSTED_SERVER(server);
    }

    void cleanup() { ModalSeam::clear(); }

    void blindedFieldsAreNoCriteriaWithoutTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("blinded");
        QTest::newRow("output reviewer") << "reviewer"
                                         << "Review254!" << false;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << true;
    }

    // Queries, Search Queries, patient "...", page 002: the field lookup
    // offers the masked weight and the hidden systolic pressure only to a
    // user who may see them, and so does the field lookup of Select by
    // Data Fields on the query search of the same page, and the expression
    // editor of its record search.
    void blindedFieldsAreNoCriteriaWithoutTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, blinded);
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), user, password));
        SubjectForm *criteria = queryCriteria(*w);
        QVERIFY(criteria);
        QStringList criterionFields;
        whenModal<SubjectForm>([&](SubjectForm *d) {
            CriteriaForm *c = d->getCriteriaList().value(0);
            whenModal<LookForm>([](LookForm *look) { pickRows(look, { QStringLiteral("002") }); });
            c->pltBtn->click();
            whenModal<LookForm>([&](LookForm *look) { criterionFields = fieldNames(lookupRows(look)); });
            c->fldBtn->click();
        });
        w->queryForm->findQueryDialog()->pidBtn->click();
        QVERIFY2(criterionFields.contains(QStringLiteral("PAIN")), qPrintable(criterionFields.join(' ')));
        QCOMPARE(criterionFields.contains(QStringLiteral("WEIGHT")), blinded);
        QCOMPARE(criterionFields.contains(QStringLiteral("SYSBP")), blinded);

        w->slotGotoEdcTab(2);
        QStringList queryFields;
        whenModal<DataSelect>([&](DataSelect *d) {
            d->useQryCk->setChecked(true);
            d->pltVal->setText(QStringLiteral("2"));
            whenModal<LookForm>([&](LookForm *look) { queryFields = fieldNames(lookupRows(look)); });
            d->fldBtn->click();
        });
        w->dataForm->recordTree()->slotDataSelection();
        QVERIFY2(queryFields.contains(QStringLiteral("PAIN")), qPrintable(queryFields.join(' ')));
        QCOMPARE(queryFields.contains(QStringLiteral("WEIGHT")), blinded);
        QCOMPARE(queryFields.contains(QStringLiteral("SYSBP")), blinded);

        // Records of the same page, Expression "...": the editor offers the
        // two as variables only to the same user.
        QStringList variables;
        whenModal<DataSelect>([&](DataSelect *d) {
            d->useRecCk->setChecked(true);
            d->pltVal->setText(QStringLiteral("2"));
            QVERIFY(d->expBtn->isEnabled());
            whenModal<ExprForm>([&](ExprForm *e) { variables = variableNames(e); });
            d->expBtn->click();
        });
        w->dataForm->recordTree()->slotDataSelection();
        QVERIFY2(variables.contains(QStringLiteral("PAIN")), qPrintable(variables.join(' ')));
        QCOMPARE(variables.contains(QStringLiteral("WEIGHT")), blinded);
        QCOMPARE(variables.contains(QStringLiteral("SYSBP")), blinded);
    }

    // A stored criterion on the masked weight (another role saved it) is
    // refused for the reviewer as the lookup leaves it out; the monitor
    // reads it.
    void aStoredCriterionOnABlindedFieldIsRefused()
    {
        const QString stored = QStringLiteral("VX_CRITERIA=ANY|2||||8|4|70");
        for (const bool reviewer : { true, false }) {
            auto w = makeMainWindow();
            QVERIFY(
                signInMainWindow(*w, server.port(), reviewer ? QStringLiteral("reviewer") : QStringLiteral("monitor"),
                    reviewer ? QStringLiteral("Review254!") : QStringLiteral("Monitor254!")));
            SubjectForm *criteria = queryCriteria(*w);
            QVERIFY(criteria);
            QCOMPARE(criteria->setCriteria(stored), !reviewer);
            QCOMPARE(criteria->errorText, reviewer ? QStringLiteral("Criterion #1: invalid field '8'\n") : QString());
        }
    }
};
OST_TEST(CriteriaRoadTest)

#include "tst_criteriaroad.moc"
