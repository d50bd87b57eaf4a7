/*
 * Exercises the query and reason search window, the per-field query counter behind it, its saved
 * views, reports, mail and pickers. Most tests build text lines with query() or reason(), load
 * them through Listing, and drive a FindMeta from Listing::dialog() by setting its widgets
 * directly. From there verifySpec turns the widgets into criteria and searchQc or searchRsn tests
 * one row, while slots such as slotFind, slotNewTask and slotUpdate run the whole search. Answers
 * for modal forms are queued before the call that opens the form. The last test class runs the
 * same search against the demo listing of a server process.
 */
#include "ListFixture.h"
#include "LookFixture.h"
#include "ModFixture.h"
#include "OstTest.h"
#include "PdfTools.h"

#include "entry/FieldData.h"
#include "lists/QcCount.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "output/gui/EmailForm.h"
#include "qc/ProbDataList.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "views/core/ViewDataList.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

using modtest::OfflineStudy;

namespace {

// One query line of the query listing: status, plate, visit, patient,
// field as written, problem code, type, usage and the three stamps.
QByteArray query(int status, int plate, int visit, long long pid, int field, int problem, int type = 1, int usage = 1,
    const QString &created = QStringLiteral("monitor 26/11/02 10:00:00"), const QString &modified = QString(),
    const QString &resolved = QString())
{
    // Each arg() call fills the lowest place marker still left, so the calls follow the marker
    // numbers and not the parameter order: the three stamps take %8 to %10 in one call, and usage
    // comes last as %11. A new column needs its marker and its call at the same place in that
    // sequence.
    return QStringLiteral("%1|1|0000/0000000|254|%2|%3|%4|%5|1||||Name|1|%6|%7|Check|Note|%8|%9|%10|%11|\n")
        .arg(status)
        .arg(plate)
        .arg(visit)
        .arg(pid)
        .arg(field)
        .arg(problem)
        .arg(type)
        .arg(created, modified, resolved)
        .arg(usage)
        .toUtf8();
}

// Builds one line of the reason listing: status, plate, visit, patient, field, code, text and
// stamp.
QByteArray reason(int status, int plate, int visit, long long pid, int field, const QString &code, const QString &text,
    const QString &created = QStringLiteral("siteuser 26/11/05 11:00:00"))
{
    // The marker %8 stands twice, so the one stamp fills both of the last two columns.
    return QStringLiteral("%1|1|0000/0000000|254|%2|%3|%4|%5|%6|%7|%8|%8|\n")
        .arg(status)
        .arg(plate)
        .arg(visit)
        .arg(pid)
        .arg(field)
        .arg(code, text, created)
        .toUtf8();
}

// The demo study without a server, its sites, and a query or reason
// listing of fixture lines shown in a record table.
struct Listing
{
    // Declared first because task is initialized with the address of its study. Members go in
    // reverse order, so the table and the task are destroyed before the study they point into.
    OfflineStudy s;
    // The search window keeps working on this table and on task, so a dialog must not outlive its
    // Listing. The tests ensure this by declaring the dialog after the Listing.
    VXtableView table;
    ListData *list = nullptr;
    EdcTask task { &s.study };

    // Loads the sites, builds a list from the lines and shows it in the table. Plate 511 means a
    // query listing; any other number is read as a reason listing, for which the tests pass 510.
    explicit Listing(int plate, const QByteArray &lines)
    {
        // Site 12 is added for the picker test, which selects it by number. The added text begins
        // directly with its number, so the demo text has to end in a newline for it to become a
        // line of its own.
        QString centers = QString::fromUtf8(modtest::demoFile(QStringLiteral("centers")))
            + QStringLiteral("12|TW|Twelve Oaks|Dr Oak|||||||4001 4999\n");
        QTextStream c(&centers);
        s.study.centers.load(c);
        // The builder has to fit the column layout of the lines: query() goes with 511, reason()
        // with 510.
        list = listtest::addList(
            *s.lists, plate, plate == 511 ? &ListData::buildVXqcPlate : &ListData::buildVXrsnPlate, lines);
        table.setDataSource(list);
    }

    // A search window over the listing, in the mode of its plate.
    std::unique_ptr<FindMeta> dialog()
    {
        // The second argument true gives the stand-alone search window;
        // theTwoModesShowTheirOwnWidgets also builds one with false, the embedded page without
        // buttons.
        auto find = std::make_unique<FindMeta>(nullptr, true, nullptr);
        find->setMetaType(list->getPlateNumber() == 511 ? META_QUERY : META_REASON, true);
        find->setTable(&s.study, &table);
        find->setEdcTask(&task);
        return find;
    }
};

// Adds a plate to the study with the given count of fields, numbered from 7 upwards: 30 fields get
// the numbers 7 to 36. The barcode flag matters to the highest field number the search window
// works out.
Plate *addPlate(Study &study, unsigned number, int fields, bool barcode)
{
    auto *p = new Plate(&study);
    p->number = number;
    p->sequenceCoded = barcode;
    p->description = QStringLiteral("Plate %1").arg(number);
    auto *ref = new ModuleRef(p);
    for (int i = 0; i < fields; ++i) {
        auto *f = new Field(ref, true);
        f->number = unsigned(7 + i);
        // Boxes are 8 wide at steps of 10, so no two fields overlap.
        f->rects.append(new QRect(10 * i, 10, 8, 8));
    }
    // Called after the loop, when the new fields are all in place.
    p->getFieldList(true);
    return p;
}

// Names the checked usage, type and status boxes in the fixed order of the list below, not in the
// order they were set. Expected lists in the tests must follow that order.
QStringList checkedBoxes(const FindMeta &find)
{
    QStringList out;
    for (QCheckBox *box : { find.uexCk, find.uinCk, find.tqaCk, find.trfCk, find.snewCk, find.snsCk, find.sseCk,
             find.snaCk, find.snrCk, find.scoCk, find.speCk })
        if (box->isChecked())
            out.append(box->objectName());
    return out;
}

QList<int> selectedCodes(const FindMeta &find)
{
    return find.probView->selectedCodes();
}

} // namespace

// The per-field query counter behind "Fields contain two or more QCs".
class QcCountTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the counter first through a dialog and then directly: keys are added one by one, and
    // finalize removes those that were counted only once.
    void countsLiveQueriesPerField()
    {
        // One live and one deleted query on a field: no key.
        Listing l(511, query(1, 3, 1, 1001, 6, 3) + query(7, 3, 1, 1001, 6, 21));
        l.list->getQcRecord(0)->status = 1;
        auto find = l.dialog();
        QVERIFY(find->getQcCount());
        find->buildQcCount();
        QCOMPARE(find->getQcCount()->size(), 0);

        // Two visits are two keys of one each, removed by finalize.
        QcCount c;
        // The arguments run patient, visit, plate, field, with the visit before the plate, while
        // query() takes the plate first.
        c.addQc(1001, 1, 3, 8);
        c.addQc(1001, 2, 3, 8);
        QCOMPARE(c.size(), 2);
        c.finalize();
        QCOMPARE(c.size(), 0);
        QVERIFY(!c.findQc(1001, 1, 3, 8));

        // Three queries on one field give 3.
        for (int i = 0; i < 3; ++i)
            c.addQc(1001, 1, 3, 8);
        // The key was added three times and therefore survives finalize with its count intact,
        // unlike the two single keys above.
        c.finalize();
        QCOMPARE(c.count(1001, 1, 3, 8), 3);
        QVERIFY(c.findQc(1001, 1, 3, 8));

        // Keys are the whole key text, patient ids beyond 32 bits included.
        QCOMPARE(QcCount::keyText(4294967296LL, 0, 5, 12), QStringLiteral("4294967296|0|5|12"));
        // 4294967296 is 2 to the power of 32, so its low 32 bits are all zero. If the id were cut
        // to 32 bits, this key would be found under patient 0, which the next check rules out.
        // With no finalize after the add, the single count of 1 is still there.
        c.addQc(4294967296LL, 0, 5, 12);
        QVERIFY(!c.findQc(0, 0, 5, 12));
        QCOMPARE(c.count(4294967296LL, 0, 5, 12), 1);
    }

    // Follows the criterion from the count to the row test: build the count, check the box,
    // verify, then ask row by row.
    void theCriterionFindsFieldsWithTwoLiveQueries()
    {
        // Rows 0 and 1 are two queries with different problem codes on field 6, and row 2 is alone
        // on field 7. The count goes by field and ignores the code, so rows 0 and 1 match and row
        // 2 does not.
        Listing l(511, query(1, 3, 1, 1001, 6, 3) + query(2, 3, 1, 1001, 6, 31) + query(1, 3, 1, 1001, 7, 3));
        auto find = l.dialog();
        find->buildQcCount();
        QVERIFY(find->mqcBox->isEnabled());
        find->mqcCk->setChecked(true);
        QVERIFY(find->verifySpec(false));
        // verifySpec gathers the criteria in a bit mask; this bit stands for the multiple-queries
        // criterion.
        QVERIFY(find->getSearchAlg() & 0x800000);
        QVERIFY(find->searchQc(0));
        QVERIFY(find->searchQc(1));
        QVERIFY(!find->searchQc(2));
        // The reason dialog never counts.
        Listing r(510, reason(3, 3, 1, 1001, 6, QStringLiteral("OTH"), QStringLiteral("x")));
        auto rsn = r.dialog();
        rsn->buildQcCount();
        QCOMPARE(rsn->getQcCount()->size(), 0);
    }
};
OST_TEST(QcCountTest)

// The query and reason search window over fixture listings: its criteria,
// find, filter and task set, statistics, saved views, report and pickers.
class FindMetaTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. Answers left in the queue by a failed test would otherwise reach the
    // next one, and the empty handler keeps beeps silent while beepCount still counts them.
    void init()
    {
        ModalSeam::clear();
        setBeepHandler([] {});
    }
    void cleanup()
    {
        ModalSeam::clear();
        setBeepHandler(nullptr);
    }

    // Switches one window between query and reason mode and checks which widgets are hidden, then
    // how the boxes and line edits act on each other.
    void theTwoModesShowTheirOwnWidgets()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        auto find = l.dialog();
        QCOMPARE(find->windowTitle(), QStringLiteral("Ostrella - Search"));
        // The window is not shown here, so isVisible would be false for every widget. isHidden
        // tells whether a widget was hidden explicitly.
        QVERIFY(!find->useBox->isHidden());
        QVERIFY(find->rcodeLbl->isHidden());
        QVERIFY(!find->findBtn->isEnabled());
        find->setMetaType(META_REASON, true);
        QVERIFY(find->useBox->isHidden());
        QVERIFY(!find->rcodeLbl->isHidden());
        QVERIFY(find->updateBtn->isHidden());
        // Program asks for Filter; turning Filter off drops the program.
        find->progBox->setChecked(false);
        // Unchecking first makes this a real change of state even if the box started out checked;
        // Qt sends toggled only on a change.
        find->progBox->setChecked(true);
        QVERIFY(find->filterCk->isChecked());
        QCOMPARE(find->findBtn->text(), QStringLiteral("&Filter"));
        find->filterCk->setChecked(false);
        QVERIFY(!find->progBox->isChecked());
        // The field lookup follows a single plate of the study.
        find->pltVal->setText(QStringLiteral("3"));
        QVERIFY(find->fldBtn->isEnabled());
        QCOMPARE(find->getLookupPlate(), 3);
        for (const char *text : { "3,4", "3-4", "77", "" }) {
            // A list, a range, a plate the study does not have and an empty text each leave no
            // single plate to look fields up on.
            find->pltVal->setText(QString::fromLatin1(text));
            QVERIFY2(!find->fldBtn->isEnabled(), text);
        }
        // A criterion field refuses "|" with a beep; the expression takes it.
        const int beeps = beepCount();
        // A key event is sent because setText would put the character in without passing through
        // keyboard input, where it is refused.
        QTest::keyClick(find->sidVal, '|');
        QCOMPARE(find->sidVal->text(), QString());
        QCOMPARE(beepCount(), beeps + 1);
        QTest::keyClick(find->expVal, '|');
        QCOMPARE(find->expVal->text(), QStringLiteral("|"));
        find->expVal->clear();
        // Only the embedded page announces edits.
        QSignalSpy changed(find.get(), &FindMeta::SpecChanged);
        find->sidVal->setText(QStringLiteral("1"));
        QCOMPARE(changed.size(), 0);
        FindMeta page(nullptr, false, nullptr);
        QSignalSpy pageChanged(&page, &FindMeta::SpecChanged);
        page.sidVal->setText(QStringLiteral("1"));
        QCOMPARE(pageChanged.size(), 1);
        QVERIFY(page.btnFm->isHidden());
    }

    // Each row holds a spec to read, the boxes and codes it should set, and the text get_VQ_spec
    // should write back.
    void vqSpecReadsBack_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("back");
        // Before the colon stands a sum of box bits, after it the problem codes. Here 5 is 1 for
        // uexCk plus 4 for tqaCk, and 1~3,21 expands to the codes 1, 2, 3 and 21.
        QTest::newRow("external, clarification, codes")
            << "5:1~3,21" << QStringList { "uexCk", "tqaCk" } << QList<int> { 1, 2, 3, 21 } << "5:1~3,21";
        // 8208 is 8192 plus 16. snewCk carries 8192, while 16 checks none of the listed boxes and
        // is gone from the text written back. A spec with no colon selects code 1.
        QTest::newRow("old spec without codes") << "8208" << QStringList { "snewCk" } << QList<int> { 1 } << "8192:1";
        // The codes and back columns stay empty because specs beginning with 0: are checked
        // against the code table in a branch of their own.
        QTest::newRow("codes stop below 100") << "0:1~200" << QStringList() << QList<int>() << "";
        QTest::newRow("empty") << "" << QStringList() << QList<int>() << "0:";
    }

    void vqSpecReadsBack()
    {
        QFETCH(QString, spec);
        QFETCH(QStringList, boxes);
        QFETCH(QList<int>, codes);
        QFETCH(QString, back);
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        auto find = l.dialog();
        find->set_VQ_spec(spec);
        QCOMPARE(checkedBoxes(*find), boxes);
        if (spec.startsWith(QLatin1String("0:"))) {
            // Every code of the table below 100 is selected, none above.
            const QList<int> got = selectedCodes(*find);
            QVERIFY(!got.isEmpty());
            // The expected selection is worked out from the rows, so the check holds whatever
            // codes the table contains: 1 to 99 must be selected and others must not, although the
            // range runs to 200.
            for (int r = 0; r < find->probView->rowCount(); ++r) {
                const int code = find->probView->getProbData(r)->code;
                QCOMPARE(got.contains(code), code >= 1 && code <= 99);
            }
            return;
        }
        QCOMPARE(selectedCodes(*find), codes);
        QCOMPARE(find->get_VQ_spec(), back);
    }

    // Checks the highest field number that verifySpec derives from the plate criterion, and the
    // range of field numbers accepted because of it.
    void highestFieldNumberFollowsThePlates()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        addPlate(l.s.study, 40, 30, false);
        addPlate(l.s.study, 41, 30, true);
        auto find = l.dialog();
        // Both added plates have 30 fields numbered 7 to 36. Plate 40 gives 38, two above its last
        // number; plate 41 is sequence coded and gives one more, 39. Plate 77 is not in the study
        // and gives 10.
        const QList<QPair<QString, int>> cases { { "40", 38 }, { "41", 39 }, { "77", 10 } };
        for (const auto &c : cases) {
            find->pltVal->setText(c.first);
            // The call is made for the maximum it computes; whether the criteria pass is not
            // looked at here.
            find->verifySpec(false);
            QCOMPARE(find->getMaxFieldNum(), c.second);
        }
        // The field range follows: 36 passes on plate 40, 37 does not.
        find->pltVal->setText(QStringLiteral("40"));
        find->fldVal->setText(QStringLiteral("36"));
        QVERIFY(find->verifySpec(false));
        find->fldVal->setText(QStringLiteral("37"));
        QVERIFY(!find->verifySpec(false));
        QVERIFY(find->getErrorText().contains(QStringLiteral("field is out of range; valid range is 2~36")));
    }

    // Puts several bad criteria in at once and expects a single message naming them all, then goes
    // through the rules for creators, sites and patients.
    void oneErrorBoxNamesEveryBadCriterion()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        auto find = l.dialog();
        find->show();
        QVERIFY(QTest::qWaitForWindowExposed(find.get()));
        find->activateWindow();
        // The range runs backwards, which makes it invalid.
        find->vstVal->setText(QStringLiteral("5-3"));
        find->expVal->setText(QStringLiteral("(("));
        // 502 is the first number past the valid range of 1 to 501.
        find->pltVal->setText(QStringLiteral("502"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // With true, verifySpec shows the errors in a box, so an answer had to be queued first.
        // With false, as in the calls further down, it only fills the text that getErrorText
        // returns.
        QVERIFY(!find->verifySpec(true));
        const QString error = find->getErrorText();
        QVERIFY(
            error.startsWith(QStringLiteral("<b>Error found in the search criteria:</b> <br>- invalid assessment")));
        QVERIFY(error.contains(QStringLiteral("<br>- page is out of range; valid range is 1~501")));
        QVERIFY(error.contains(QStringLiteral("<br>- Expression: ")));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        // Three fields are wrong; the focus goes to the visit, which is also the first error
        // named.
        QCOMPARE(find->focusWidget(), find->vstVal);

        // Creators split at commas; empty names are dropped.
        find->vstVal->clear();
        find->expVal->clear();
        find->pltVal->clear();
        find->crtBy->setText(QStringLiteral("a,,b"));
        QVERIFY(find->verifySpec(false));
        QCOMPARE(find->getCrtByList(), QStringList({ "a", "b" }));
        // The task spec keeps the creators as typed, empty name included, while the list used for
        // matching has dropped it.
        QVERIFY(find->getTaskSpec().contains(QStringLiteral("   creator=a,,b\n")));
        // Blanks alone are no criterion, so the mask stays 0.
        find->crtBy->setText(QStringLiteral("   "));
        QVERIFY(find->verifySpec(false));
        QCOMPARE(find->getSearchAlg(), 0);

        // Site and patient together, and a site beyond the last.
        find->sidVal->setText(QStringLiteral("1"));
        find->pidVal->setText(QStringLiteral("1001"));
        QVERIFY(!find->verifySpec(false));
        QVERIFY(find->getErrorText().contains(QStringLiteral("specify at most one of 'Site' or 'Patient ID'")));
        find->pidVal->clear();
        find->sidVal->setText(QStringLiteral("21461"));
        QVERIFY(!find->verifySpec(false));
        // 21460 is the highest site accepted; 21461 above is the first one refused.
        find->sidVal->setText(QStringLiteral("21460"));
        QVERIFY(find->verifySpec(false));
        // Find without any criterion asks for one.
        find->sidVal->clear();
        find->slotFind();
        QCOMPARE(find->mesgLbl->text(), QStringLiteral("Please specify search criteria."));
    }

    // Runs one creator and one date range over three stamps: an upper-case name, a longer name
    // with a four-digit year, and an empty stamp.
    void usersDatesAndCase()
    {
        Listing l(511,
            query(1, 3, 1, 1001, 6, 3, 1, 1, QStringLiteral("JSMITH 26/11/02 10:00:00"))
                + query(1, 3, 1, 1001, 7, 3, 1, 1, QStringLiteral("jsmithers 2026/11/02 10:00:00"))
                + query(1, 3, 1, 1001, 8, 3, 1, 1, QString()));
        auto find = l.dialog();
        find->crtBy->setText(QStringLiteral("jsmith"));
        QVERIFY(find->verifySpec(false));
        QVERIFY(find->searchQc(0));
        // Names are compared whole, so jsmith does not find jsmithers.
        QVERIFY(!find->searchQc(1));
        // The case box takes effect on the next row test without another verifySpec.
        find->caseChk->setChecked(true);
        QVERIFY(!find->searchQc(0));
        find->caseChk->setChecked(false);
        find->crtBy->clear();
        find->crtVal->setText(QStringLiteral("26/11/01-26/11/03"));
        QVERIFY(find->verifySpec(false));
        QVERIFY(find->searchQc(0));
        // A four-digit year and an empty stamp never meet a date criterion.
        QVERIFY(!find->searchQc(1));
        QVERIFY(!find->searchQc(2));
    }

    // Runs the filter and then the task set over the same five rows. The two treat deleted queries
    // differently: the filter leaves them out, the task set takes their records.
    void findFilterAndTask()
    {
        Listing l(511,
            query(1, 3, 1, 1001, 6, 3) + query(2, 3, 1, 1001, 7, 31) + query(1, 3, 1, 1001, 8, 30)
                + query(1, 1, 0, 1002, 6, 30) + query(1, 3, 1, 3001, 6, 3));
        QCOMPARE(l.table.rowCount(), 5);
        // Status 7 marks a query as deleted. It is set on the loaded record, as is plate 501
        // below, after the row count of 5 has been checked.
        l.list->getQcRecord(2)->status = 7;
        l.list->getQcRecord(4)->plate = 501;
        auto find = l.dialog();
        find->show();

        // Patient 1001 has rows 0, 1 and 2; with row 2 deleted, the filter reports two.
        find->pidVal->setText(QStringLiteral("1001"));
        // The filter marks the live ones only, after the question.
        find->filterCk->setChecked(true);
        // A signal spy records only what is emitted after it was made, so it has to exist before
        // slotFind runs.
        QSignalSpy applied(find.get(), &FindMeta::ApplyFilter);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find->slotFind();
        QCOMPARE(applied.size(), 1);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>2</b> queries found.")));
        QVERIFY(!l.list->getQcRecord(2)->inFilter);
        QVERIFY(!find->searchQc(2));
        QVERIFY(l.list->getQcRecord(0)->inFilter);

        // The task takes the deleted query's record too, one key per
        // record, and never a record of plate 501.
        find->pidVal->clear();
        QSignalSpy created(find.get(), &FindMeta::TaskCreated);
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find->slotNewTask();
        QCOMPARE(created.size(), 1);
        // Rows 0 to 2 share patient 1001, visit 1, plate 3 and make one key, row 3 makes the
        // second, and row 4 is left out because of plate 501.
        QCOMPARE(l.task.taskCount(), 2);
        QCOMPARE(find->mesgLbl->text(), QStringLiteral("New task set created with 2 records"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("2 data records match the search criteria.")));
        // Adding the same again adds nothing and says nothing.
        find->mesgLbl->clear();
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find->slotAddTask();
        QCOMPARE(created.size(), 1);
        QCOMPARE(find->mesgLbl->text(), QString());
        // Only the deleted query meets this: the task still takes it.
        find->fldVal->setText(QStringLiteral("8"));
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find->slotNewTask();
        // slotNewTask replaces the set instead of adding to it: the count falls from 2 to 1.
        QCOMPARE(l.task.taskCount(), 1);
        QVERIFY(l.task.isTaskRecord(1001, 1, 3));
    }

    // Checks the reason criteria over three rows with the statuses 1, 0 and 2.
    void reasonCodeTextAndStatus()
    {
        Listing l(510,
            reason(1, 3, 1, 1001, 6, QStringLiteral("OTH"), QStringLiteral("Measured twice"))
                + reason(0, 3, 1, 1001, 7, QString(), QStringLiteral("Copied"))
                + reason(2, 3, 1, 1002, 7, QStringLiteral("oth2"), QStringLiteral("other")));
        auto find = l.dialog();
        find->rcodeVal->setText(QStringLiteral("oth"));
        QVERIFY(find->verifySpec(false));
        QVERIFY(find->searchRsn(0));
        QVERIFY(!find->searchRsn(1));
        // A reason code needs to match only in part, so oth finds oth2 as well as OTH. Creator
        // names, in contrast, are compared whole.
        QVERIFY(find->searchRsn(2));
        find->caseChk->setChecked(true);
        QVERIFY(!find->searchRsn(0));
        find->rcodeVal->clear();
        // The pending box matches the row of status 0. The case box is still checked, but no text
        // criterion is left for it to act on.
        find->pendCk->setChecked(true);
        QVERIFY(find->verifySpec(false));
        QVERIFY(find->getTaskSpec().contains(QStringLiteral("   status=")));
        QVERIFY(!find->searchRsn(0));
        QVERIFY(find->searchRsn(1));
    }

    // Checks the counts slotUpdate writes beside the boxes and problem codes, and what a reset and
    // clearSpec each leave standing.
    void statistics()
    {
        Listing l(511,
            query(1, 3, 1, 1001, 6, 3, 1, 1) + query(3, 3, 1, 1001, 7, 30, 2, 2) + query(1, 3, 1, 1001, 8, 30, 1, 2));
        // The deleted third row drops out, leaving two matches. These differ in status, type and
        // usage, so the counters checked below show 1 each, and speN, which neither meets, shows
        // 0.
        l.list->getQcRecord(2)->status = 7;
        l.list->getQcRecord(1)->problem = 77;
        auto find = l.dialog();
        find->slotUpdate();
        QCOMPARE(find->getMatchCount(), 2);
        QCOMPARE(find->mesgLbl->text(), QStringLiteral("<b>2</b> queries matched"));
        QCOMPARE(find->uexN->text(), QStringLiteral("1"));
        QCOMPARE(find->uinN->text(), QStringLiteral("1"));
        QCOMPARE(find->snewN->text(), QStringLiteral("1"));
        QCOMPARE(find->snaN->text(), QStringLiteral("1"));
        QCOMPARE(find->speN->text(), QStringLiteral("0"));
        QVERIFY(find->saveBtn->isEnabled());
        // The row is searched by its code, as the test does not depend on where the table places
        // it; -1 means it was not found.
        int seventySeven = -1;
        for (int r = 0; r < find->probView->rowCount(); ++r)
            if (find->probView->getProbData(r)->code == 77)
                seventySeven = r;
        QVERIFY(seventySeven >= 0);
        QCOMPARE(find->probView->getCodeCount(seventySeven), 1);

        // Reset once asked not to ask again clears without asking.
        QSignalSpy all(find.get(), &FindMeta::ShowAllRecord);
        find->sidVal->setText(QStringLiteral("1"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find->slotReset();
        QCOMPARE(all.size(), 1);
        QCOMPARE(find->sidVal->text(), QString());
        // A reset empties the criteria but keeps the counts; clearSpec empties the counts too and
        // disables saving.
        QCOMPARE(find->uexN->text(), QStringLiteral("1"));
        find->clearSpec();
        QCOMPARE(find->uexN->text(), QString());
        QVERIFY(!find->saveBtn->isEnabled());
    }

    // Writes the criteria of one window into a view, reads them into a second window, and then
    // lets views create task sets.
    void viewsRoundTripAndApply()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3) + query(1, 3, 1, 1002, 6, 3));
        auto find = l.dialog();
        find->uexCk->setChecked(true);
        find->snsCk->setChecked(true);
        find->crtBy->setText(QStringLiteral(" monitor "));
        find->resVal->setText(QStringLiteral("26/11/01"));
        find->pltVal->setText(QStringLiteral("3"));
        find->mqcCk->setChecked(true);
        ViewData view;
        view.fields[0] = QStringLiteral("Open");
        QVERIFY(find->updateViewData(&view));
        // 16385 is 16384 for snsCk plus 1 for uexCk, the same bit sum that set_VQ_spec reads.
        QCOMPARE(view.fields.at(14).section(QLatin1Char(':'), 0, 0), QStringLiteral("16385"));
        // The blanks typed around the name are trimmed before it is stored.
        QCOMPARE(view.fields.at(23), QStringLiteral("monitor"));
        QCOMPARE(view.getPltList(), QStringLiteral("3"));
        QCOMPARE(view.mqc, 2);
        QVERIFY(!find->isViewDataChanged(&view));
        find->fldVal->setText(QStringLiteral("4"));
        QVERIFY(find->isViewDataChanged(&view));

        // The second window shares the table and the task with the first, but has its own widgets,
        // so what it shows after populateViewData came from the view.
        auto other = l.dialog();
        QVERIFY(other->populateViewData(&view));
        QVERIFY(other->uexCk->isChecked());
        QVERIFY(other->snsCk->isChecked());
        // The first window never checked Filter in this test; loading the view turns it on in the
        // second.
        QVERIFY(other->filterCk->isChecked());
        QCOMPARE(other->resVal->text(), QStringLiteral("26/11/01"));
        QVERIFY(!other->isViewDataChanged(&view));

        // A view of task mode 150 asks for level 1, work mode 5; the level
        // is held to the user's sign-off levels.
        ViewData taskView;
        taskView.fields[0] = QStringLiteral("Mine");
        taskView.fields[1] = QStringLiteral("patient 1001");
        // In this view, field 0 is the name and field 1 the description, which are joined in the
        // task's spec text; field 12 is the task mode and field 16 the patient.
        taskView.fields[12] = QStringLiteral("150");
        taskView.fields[16] = QStringLiteral("1001");
        QSignalSpy created(other.get(), &FindMeta::TaskCreated);
        QVERIFY(other->checkPidCriteria(&taskView));
        QVERIFY(other->filterByView(&taskView));
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), true);
        // The listing has one query each for patients 1001 and 1002, and only the first meets the
        // view.
        QCOMPARE(l.task.taskCount(), 1);
        QCOMPARE(l.task.taskViewName, QStringLiteral("Mine"));
        QVERIFY(l.task.listSpec.contains(QStringLiteral("  by view: Mine - patient 1001")));
        QCOMPARE(l.task.signLevel, 1);
        // A level above the user's sign-off levels is held to the highest.
        taskView.fields[12] = QStringLiteral("951");
        QVERIFY(other->filterByView(&taskView));
        QCOMPARE(l.task.signLevel, 7);
        QVERIFY(l.task.doEc);

        // A view that finds nothing is cancelled with a message.
        taskView.fields[16] = QStringLiteral("9999");
        QSignalSpy cancelled(other.get(), &FindMeta::ViewCancelled);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!other->filterByView(&taskView));
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Select By View"));
    }

    // Checks the report as HTML text, as a PDF from doPrint and through the print dialog.
    void theReportPrintsCriteriaLiterally()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        auto find = l.dialog();
        find->slotUpdate();
        QVERIFY(find->reportText().contains(QStringLiteral("Specifications:<br>&nbsp;&nbsp;all qcs<br>")));
        QVERIFY(find->reportText().contains(QStringLiteral("End of QC Report: 1 qcs matched")));
        // The name holds characters with a meaning in HTML. They must reach the report as
        // entities, or the text after the less-than sign could be taken for a tag.
        find->crtBy->setText(QStringLiteral("a<b&\"c\""));
        find->slotUpdate();
        const QString html = find->reportText();
        QVERIFY(html.contains(QStringLiteral("creator=a&lt;b&amp;&quot;c&quot;<br>")));
        QVERIFY(!html.contains(QStringLiteral("a<b")));

        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("status.pdf"));
        QVERIFY(find->doPrint(pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF file starts with these bytes, so this shows that a PDF was written and not
        // just some file.
        QVERIFY(file.read(5).startsWith("%PDF"));
        // The program names itself by the one version text every output gives.
        QCOMPARE(pdfInfoText(pdf, QStringLiteral("/Creator")), QStringLiteral("Ostrella 2016.0.1"));
        // Print goes through the print dialog; a cancelled one prints nothing.
        const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
        // False stands for a cancelled dialog, true with a path for printing to that file.
        PrintDialogSeam::setNextAnswer(false);
        find->slotPrint();
        QVERIFY(!QFileInfo::exists(printed));
        PrintDialogSeam::setNextAnswer(true, printed);
        find->slotPrint();
        QVERIFY(QFileInfo(printed).size() > 0);
        // A folder that does not exist gets no PDF and says so.
        QVERIFY(!find->doPrint(folder.filePath(QStringLiteral("none/status.pdf"))));
    }

    // Saves the report to a folder that does not exist and to one that does, then mails it through
    // a small script that records its arguments.
    void saveAndMail()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        auto find = l.dialog();
        find->slotUpdate();
        // A file that cannot be written is a failure the user is told.
        QTemporaryDir folder;
        // The folder none is never created, so the PDF cannot be written there.
        FileDialogSeam::setNextAnswer({ folder.filePath(QStringLiteral("none/status.pdf")) });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        find->slotSave();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save QC Status Report As PDF"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("none/status.pdf")));
        FileDialogSeam::setNextAnswer({ folder.filePath(QStringLiteral("status.pdf")) });
        find->slotSave();
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("status.pdf"))).size() > 0);

        // The mailed PDF lives in a folder of its own until it has gone.
        const QByteArray oldDir = qgetenv("VESSARO_DIR");
        // The mail program is looked for in bin under this directory, so pointing it at the
        // temporary folder makes the script below run instead. The old value is put back after the
        // mail.
        qputenv("VESSARO_DIR", folder.path().toUtf8());
        QDir(folder.path()).mkpath(QStringLiteral("bin"));
        const QString args = folder.filePath(QStringLiteral("args.txt"));
        QFile script(folder.filePath(QStringLiteral("bin/mpack")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script appends each argument to args.txt on a line of its own, so the lines counted
        // later are the arguments passed.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.toUtf8() + "'; done\nexit 0\n");
        // Closing writes out the buffered text and must come before the script is run; many
        // systems refuse to execute a file still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // In web client mode slotPrint goes to the mail form instead of the print dialog.
        setWebClient(true);
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        mail.setPdfName(QStringLiteral("queries"));
        find->setEmailWin(&mail);
        const QString ownFolder = mail.getPdfFolder();
        // Two forms open in turn: the mail form, then the message that tells the result.
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        find->slotPrint();
        setWebClient(false);
        // The shared mail dialog keeps its own folder for other mail.
        QCOMPARE(QFileInfo(mail.getFullPdfName()).absolutePath(), ownFolder);
        qputenv("VESSARO_DIR", oldDir);
        QFile sent(args);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(sent.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // The switch and the subject arrive as one argument. Taking it off the list leaves the PDF
        // path at 0 and the address at 1.
        QCOMPARE(lines.takeFirst(), QStringLiteral("-s Ostrella: queries.pdf"));
        QCOMPARE(lines.at(1), QStringLiteral("ann@example.org"));
        // The PDF was not placed directly in the shared temporary folder, and both the file and
        // its own folder are gone once the mail was sent.
        QVERIFY(QFileInfo(lines.at(0)).absolutePath() != QDir(QDir::tempPath()).absolutePath());
        QVERIFY(!QFileInfo::exists(lines.at(0)));
        QVERIFY(!QFileInfo::exists(QFileInfo(lines.at(0)).absolutePath()));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Email"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The above email has been sent successfully.")));
        // Outside the web client the mail does nothing.
        QVERIFY(!find->doEmail());
    }

    // Checks the lookup windows for sites and plates, and the value lists behind the pickers for
    // levels and fields.
    void pickers()
    {
        Listing l(511, query(1, 3, 1, 1001, 6, 3));
        // The plate picker below needs a plate 7; it is added only when the study has none, which
        // avoids a duplicate number.
        if (!l.s.study.getPlate(7))
            addPlate(l.s.study, 7, 3, false);
        auto find = l.dialog();
        // Sites: built at the first use, picked by number.
        LookForm::setNextAnswer(0);
        find->slotSiteLookup();
        LookForm *sites = find->lookups()->picker(SearchLookups::Site);
        QVERIFY(sites);
        QCOMPARE(sites->windowTitle(), QStringLiteral("Ostrella - Sites..."));
        // The picker opens on its first row; the user picks instead.
        listtest::pick(sites, { "3", "12" });
        sites->slotApply();
        QCOMPARE(find->sidVal->text(), QStringLiteral("3,12"));
        QVERIFY(SearchLookups::values(SearchLookups::Site, &l.s.study)
                    .contains(QStringLiteral("99 - Error monitor (Error Monitor)")));
        // Plates: the number loses its leading zeros.
        LookForm::setNextAnswer(0);
        find->slotPlateLookup();
        LookForm *plates = find->lookups()->picker(SearchLookups::Plate);
        listtest::pick(plates, { "007" });
        plates->slotApply();
        QCOMPARE(find->pltVal->text(), QStringLiteral("7"));
        QCOMPARE(SearchLookups::values(SearchLookups::Level, &l.s.study).size(), 8);

        // The field picker offers a hidden field only with blinded access.
        ListData *vitals = listtest::addList(*l.s.lists, 2);
        QVERIFY(vitals->getAllFieldData().size() > 3);
        int hidden = -1;
        // The first field and the last two are skipped. When several fields are hidden, the last
        // one found is used.
        for (int i = 1; i < vitals->getAllFieldData().size() - 2; ++i) {
            const FieldData *fd = vitals->getAllFieldData().at(i);
            if (fd && fd->field && fd->field->getHidden() == Field::HIDDEN_YES)
                hidden = i;
        }
        QVERIFY(hidden > 0);
        // The picker counts from 1, so the field at index 7 is offered as 8.
        const QString number = QStringLiteral("%1 - ").arg(hidden + 1);
        auto has = [&](const QStringList &values) {
            for (const QString &v : values)
                if (v.startsWith(number))
                    return true;
            return false;
        };
        QVERIFY(has(SearchLookups::metaFieldValues(vitals, true)));
        QVERIFY(!has(SearchLookups::metaFieldValues(vitals, false)));

        // The field search's picker numbers record position 7 as "  8 - ".
        ListData *first = listtest::addList(*l.s.lists, 1, &ListData::buildRecords,
            "1|1|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n");
        VXtableView data;
        data.setDataSource(first);
        const QStringList fields = SearchLookups::tableFieldValues(&data, l.s.study.getUserPerm());
        bool eight = false;
        for (const QString &v : fields)
            eight = eight || v.startsWith(QStringLiteral("  8 - "));
        QVERIFY2(eight, qPrintable(fields.join(QLatin1Char('\n'))));
    }
};
OST_TEST(FindMetaTest)

// The query search over the demo study's query listing from vxserver: the
// two live queries on the second dose of patient 3002's medication page (a
// third on it is deleted), found one after the other and counted.
class FindMetaDemoTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared after the server, so the session is destroyed first, while the server process still
    // exists.
    listtest::Session monitor;
    listtest::FakeTask keys;

private slots:
    // Starts the server once for the class. If it cannot start, the skip here applies to every
    // test of the class, with the reason given in why; a demo session that does not open is a
    // failure instead.
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(listtest::openDemo(server, monitor));
        setBeepHandler([] {});
    }
    void cleanupTestCase() { setBeepHandler(nullptr); }

    // Walks through the matches with repeated calls of slotFind, past the last one and back to the
    // first.
    void findWalksAndCountsTheDemoQueries()
    {
        listtest::Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &keys);
        auto *list = new ListData(511);
        map.addListData(list);
        QVERIFY(list->requestRecords());
        VXtableView table;
        table.setDataSource(list);
        EdcTask task(monitor.study.get());
        // The window is set up by hand and setMetaType is not called: it searches queries from the
        // start.
        FindMeta find(nullptr, true, nullptr);
        find.setTable(monitor.study.get(), &table);
        find.setEdcTask(&task);
        find.show();
        find.buildQcCount();
        QVERIFY(find.getQcCount()->findQc(3002, 1, 12, 10));
        QCOMPARE(find.getQcCount()->count(3002, 1, 12, 10), 2);
        // This is the only field in the listing with several live queries, so the criterion can
        // match just its two queries.
        QCOMPARE(find.getQcCount()->size(), 1);

        // The multiple-queries criterion finds the two, one after the other.
        find.mqcCk->setChecked(true);
        find.slotFind();
        QVERIFY2(find.mesgLbl->text().startsWith(QStringLiteral("Found query [3002,1,12] at field: ")),
            qPrintable(find.mesgLbl->text()));
        // The rows are remembered instead of being written as numbers, since their positions
        // depend on the server's listing.
        const int first = table.currentRow();
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find Next"));
        find.slotFind();
        const int second = table.currentRow();
        QVERIFY(second != first);
        QCOMPARE(table.getQcRecord(second)->field, 10);
        // The third call finds nothing further and asks first. Only the next one, under the button
        // now named OK, starts again at the top and lands on the first match.
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Finished searching. OK to search from the beginning?"));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        find.slotFind();
        QCOMPARE(table.currentRow(), first);

        // Counted with the criterion: the two queries.
        find.slotUpdate();
        QCOMPARE(find.getMatchCount(), 2);
    }
};
OST_TEST(FindMetaDemoTest)

#include "tst_findmeta.moc"
