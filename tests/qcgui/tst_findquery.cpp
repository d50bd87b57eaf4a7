/*
 * Tests the two search dialogs, FindQuery and FindReason, on small trees built in memory, without
 * a server. A test fills in the dialog's fields, then either verifies the criteria and tests items
 * directly or calls slotFind, which reports a hit by signal and everything else in the message
 * label. The dialogs do not move the tree's selection themselves: the wrap tests connect the found
 * signal to the tree, and the next search goes on from its current item. Answers to modal boxes
 * are queued before the call that opens them, and beeps are counted but silenced.
 */
#include "OstTest.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/gui/FindQuery.h"
#include "qc/gui/FindReason.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTreeWidget>

#include <functional>

namespace {

// One query of the fixture. The members stand in the order in which the brace lists of
// fixtureRows() fill them, so a new member must be added in both places.
struct QueryRow
{
    QString pid;
    int visit;
    int plate;
    int status;
    int problem;
    int usage;
    int type;
    QString text; // field and problem, then details on further lines
    QString statusBlock;
    QString create, modify, resolve;
    QString note;
};

// One expanded site of the Queries tree with its query items, columns as the
// tab writes them.
struct QueryTree
{
    // The tree is held by value and owns the site, which owns its items. The dialog gets plain
    // pointers to them, so the tests that search declare the tree before the dialog.
    QTreeWidget tree;
    QTreeWidgetItem *site;

    explicit QueryTree(const QList<QueryRow> &rows)
    {
        // Columns 0 to 15 are needed; 6 to 8 stay empty here.
        tree.setColumnCount(16);
        site = new QTreeWidgetItem(&tree, { QStringLiteral("Site 3") });
        for (const QueryRow &r : rows) {
            auto *item = new QTreeWidgetItem(site);
            item->setText(0, r.pid);
            // Assessment and page share one column, so 102 reads "65535 : 501".
            item->setText(1, QStringLiteral("%1 : %2").arg(r.visit).arg(r.plate));
            item->setText(2, r.text);
            item->setText(3, r.statusBlock);
            // The numbers are padded with zeros to fixed widths, so comparing the texts gives the
            // same order as comparing the numbers. For 102 the assessment part is 065535, the page
            // part 0501 and the last part, the problem, 02.
            item->setText(4,
                QString::asprintf(
                    "%019lld:%06d:%04d:%07d:%02d:%02d", r.pid.toLongLong(), r.visit, r.plate, 9, 1, r.problem));
            item->setText(5, QString::number(r.status));
            item->setText(9, QString::number(r.problem));
            item->setText(10, QString::number(r.usage));
            item->setText(11, QString::number(r.type));
            item->setText(12, r.create);
            item->setText(13, r.modify);
            item->setText(14, r.resolve);
            item->setText(15, r.note);
        }
        // A collapsed site counts as no active site, so slotFind would search nothing without
        // this.
        site->setExpanded(true);
    }
    QTreeWidgetItem *row(int i) const { return site->child(i); }
};

QString today()
{
    // Same two-digit year form as the fixed stamps in the fixture, such as 26/05/01, so that the
    // built stamps and the typed dates are of one kind.
    return VXdateTime().today(QStringLiteral("YY/MM/DD"));
}

QList<QueryRow> fixtureRows()
{
    // The rows differ so that a criterion picks out a recognisable subset: the statuses are 0, 1,
    // 5 and 6, usage 2 occurs only on 102, and type 2 on 102 and 104. 102 also sits on the upper
    // limits, assessment 65535 and page 501. A stamp is a name, a date and a time; an empty one
    // means that the event has not happened. Only 103 carries today's date, so the "today"
    // criteria work on whatever day the test runs.
    return {
        { QStringLiteral("101"), 1, 10, 0, 1, 1, 1, QStringLiteral("Weight : Missing\nPlease enter   the weight"),
            QStringLiteral("Pending"), QStringLiteral("jo 26/05/01 10:00:00"), QString(), QString(), QString() },
        { QStringLiteral("102"), 65535, 501, 1, 2, 2, 2, QStringLiteral("Height : Illegal value"),
            QStringLiteral("New\nReply Text: checked the source"), QStringLiteral("al 26/04/30 09:00:00"),
            QStringLiteral("jo 26/05/02 11:00:00"), QString(), QStringLiteral("call the site") },
        { QStringLiteral("103"), 2, 11, 5, 1, 1, 1, QStringLiteral("Weight : Missing\nWEIGHT NOT RECORDED"),
            QStringLiteral("Resolved corrected"), QStringLiteral("Ann %1 08:00:00").arg(today()), QString(),
            QStringLiteral("jo %1 09:00:00").arg(today()), QString() },
        { QStringLiteral("104"), 3, 12, 6, 3, 1, 2, QStringLiteral("Dose : Out of range\ncheck units"),
            QStringLiteral("New, in report and sent"), QStringLiteral("bob 26/05/03 10:00:00"), QString(), QString(),
            QString() },
    };
}

// Asks the dialog about each item directly, so neither hidden items nor the current item play a
// part. The criteria tested are the last ones that verifySpec() accepted, so that call must come
// first.
QStringList matching(FindQuery &find, QTreeWidgetItem *site)
{
    QStringList pids;
    for (int i = 0; i < site->childCount(); ++i) {
        if (find.searchItem(site->child(i)))
            pids << site->child(i)->text(0);
    }
    return pids;
}

using Setup = std::function<void(FindQuery &)>;

} // namespace

// A test data column needs a type known to the meta-type system, and the macro has to stand
// outside the unnamed namespace and ahead of the first addColumn<Setup>.
Q_DECLARE_METATYPE(Setup)

class FindQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ModalSeam::clear();
        // Silences the beep only; beepCount() still goes up, and the wrap tests rely on that.
        setBeepHandler([] {});
    }
    void cleanup() { ModalSeam::clear(); }

    // Each row holds a function that fills in the dialog, the patients expected to match and a
    // piece of the expected error text. In rows with an error the patient list stays empty and is
    // not compared, because criteria() returns before the search.
    void criteria_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("found"); // patients matched when valid
        QTest::addColumn<QString>("error"); // part of the error box's text, or empty

        const QStringList all = { "101", "102", "103", "104" };
        QTest::newRow("pending") << Setup([](FindQuery &f) { f.speCk->setChecked(true); }) << QStringList { "101" }
                                 << QString();
        // Statuses 1 and 6 both count as outstanding, so 102 and 104 match, while 0 (pending) and
        // 5 (resolved) do not.
        QTest::newRow("outstanding") << Setup([](FindQuery &f) { f.sunrCk->setChecked(true); })
                                     << QStringList { "102", "104" } << QString();
        QTest::newRow("outstanding and resolved") << Setup([](FindQuery &f) {
            f.sunrCk->setChecked(true);
            f.sresCk->setChecked(true);
        }) << QStringList { "102", "103", "104" } << QString();
        // With the three boxes checked the status no longer limits anything, just as with none.
        // The patient range supplies a criterion of its own, and 101 to 104 all lie inside
        // 100~200.
        QTest::newRow("all three status boxes are no criterion") << Setup([](FindQuery &f) {
            f.sunrCk->setChecked(true);
            f.sresCk->setChecked(true);
            f.speCk->setChecked(true);
            f.pidVal->setText(QStringLiteral("100~200"));
        }) << all << QString();
        QTest::newRow("assessment 65535") << Setup([](FindQuery &f) { f.vstVal->setText(QStringLiteral("65535")); })
                                          << QStringList { "102" } << QString();
        // One bad number refuses the whole list, although the 1 before it is valid.
        QTest::newRow("assessment 70000")
            << Setup([](FindQuery &f) { f.vstVal->setText(QStringLiteral("1, 70000")); }) << QStringList()
            << QStringLiteral("<br>- assessment is out of range; valid range is 0~65535");
        QTest::newRow("page 501") << Setup([](FindQuery &f) { f.pltVal->setText(QStringLiteral("501")); })
                                  << QStringList { "102" } << QString();
        // A range may be written with a hyphen as well as with a tilde. Its lower end, 0, is below
        // the first valid page and is enough to refuse it.
        QTest::newRow("page 0") << Setup([](FindQuery &f) { f.pltVal->setText(QStringLiteral("0-10")); })
                                << QStringList() << QStringLiteral("<br>- page is out of range; valid range is 1~501");
        QTest::newRow("page 502") << Setup([](FindQuery &f) { f.pltVal->setText(QStringLiteral("502")); })
                                  << QStringList()
                                  << QStringLiteral("<br>- page is out of range; valid range is 1~501");
        QTest::newRow("bad patient") << Setup([](FindQuery &f) { f.pidVal->setText(QStringLiteral("10x")); })
                                     << QStringList() << QStringLiteral("<br>- invalid patient specified");
        // A range may begin and end on the same day. The other three rows were created on fixed
        // dates, so only 103 is left.
        QTest::newRow("created today") << Setup([](FindQuery &f) { f.crtVal->setText(QStringLiteral("today~today")); })
                                       << QStringList { "103" } << QString();
        // Date and name are both tested against the same resolve stamp, "jo", today, 09:00:00 on
        // 103.
        QTest::newRow("resolved today, by jo") << Setup([](FindQuery &f) {
            f.resVal->setText(QStringLiteral("today"));
            f.resBy->setText(QStringLiteral("jo"));
        }) << QStringList { "103" } << QString();
        // The keyword is accepted in lower case only; written otherwise it is taken for a
        // malformed date.
        QTest::newRow("Today is refused") << Setup([](FindQuery &f) { f.crtVal->setText(QStringLiteral("Today")); })
                                          << QStringList() << QStringLiteral("<br>- invalid creation specified");
        // Only 102 has a modify stamp. The empty ones of the other rows fall in no range.
        QTest::newRow("modified in a range")
            << Setup([](FindQuery &f) { f.mdfVal->setText(QStringLiteral("26/05/01~26/05/31")); })
            << QStringList { "102" } << QString();
        QTest::newRow("by either of two names")
            << Setup([](FindQuery &f) { f.crtBy->setText(QStringLiteral("jo,al")); }) << QStringList { "101", "102" }
            << QString();
        // The list is split at the comma and not trimmed, so the second name is " al" with its
        // blank and does not match the "al" of 102.
        QTest::newRow("a blank after the comma stays in the name")
            << Setup([](FindQuery &f) { f.crtBy->setText(QStringLiteral("jo, al")); }) << QStringList { "101" }
            << QString();
        // The stamp on 103 says "Ann". Match case applies to the names as well as to the texts, so
        // "ann" finds nothing here and finds 103 in the next row.
        QTest::newRow("names follow match case") << Setup([](FindQuery &f) {
            f.crtBy->setText(QStringLiteral("ann"));
            f.caseChk->setChecked(true);
        }) << QStringList() << QString();
        QTest::newRow("names ignore case without it")
            << Setup([](FindQuery &f) { f.crtBy->setText(QStringLiteral("ann")); }) << QStringList { "103" }
            << QString();
        // The blanks around the typed text are dropped and case is ignored, so it matches "WEIGHT
        // NOT RECORDED". 101 also mentions the weight, but without the "not".
        QTest::newRow("detail text ignores case")
            << Setup([](FindQuery &f) { f.qryVal->setText(QStringLiteral(" weight NOT ")); }) << QStringList { "103" }
            << QString();
        QTest::newRow("detail text with match case") << Setup([](FindQuery &f) {
            f.qryVal->setText(QStringLiteral("weight not"));
            f.caseChk->setChecked(true);
        }) << QStringList() << QString();
        // The details of 101 have three blanks between "enter" and "the". They are reduced to one
        // before the comparison, otherwise the typed text would not match.
        QTest::newRow("detail text is read simplified")
            << Setup([](FindQuery &f) { f.qryVal->setText(QStringLiteral("enter the")); }) << QStringList { "101" }
            << QString();
        // The first line of the text column is field and problem; the details begin on the second.
        // 102 has "Height" on its only line, so there is nothing to search.
        QTest::newRow("a one-line text block has no details")
            << Setup([](FindQuery &f) { f.qryVal->setText(QStringLiteral("Height")); }) << QStringList() << QString();
        QTest::newRow("note text") << Setup([](FindQuery &f) { f.noteVal->setText(QStringLiteral("call")); })
                                   << QStringList { "102" } << QString();
        QTest::newRow("reply text") << Setup([](FindQuery &f) { f.rplVal->setText(QStringLiteral("the source")); })
                                    << QStringList { "102" } << QString();
        // The reply is only what follows "Reply Text:" in the status column. "New" stands on the
        // status line of 102 and 104 and must not count as a reply.
        QTest::newRow("reply text is not the status")
            << Setup([](FindQuery &f) { f.rplVal->setText(QStringLiteral("New")); }) << QStringList() << QString();
        QTest::newRow("internal") << Setup([](FindQuery &f) { f.uinCk->setChecked(true); }) << QStringList { "102" }
                                  << QString();
        QTest::newRow("correction") << Setup([](FindQuery &f) { f.trfCk->setChecked(true); })
                                    << QStringList { "102", "104" } << QString();
        QTest::newRow("problem codes") << Setup([](FindQuery &f) { f.probVal->setText(QStringLiteral("2~3")); })
                                       << QStringList { "102", "104" } << QString();
        // Different criteria must hold together: usage 1 gives 101, 103 and 104, type 2 gives 102
        // and 104, and only 104 is in both.
        QTest::newRow("two criteria") << Setup([](FindQuery &f) {
            f.uexCk->setChecked(true);
            f.trfCk->setChecked(true);
        }) << QStringList { "104" } << QString();
    }

    // Runs one row of criteria_data(): fill in the dialog, verify, then either check the error box
    // or compare the matching patients.
    void criteria()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, found);
        QFETCH(QString, error);
        QueryTree t(fixtureRows());
        FindQuery find(nullptr);
        find.setSiteItem(t.site);
        setup(find);
        // Filling in a field must by itself mark the criteria as changed and enable the button,
        // before anything is verified.
        QVERIFY(find.isSpecChanged());
        QVERIFY(find.findBtn->isEnabled());
        // The box opens inside verifySpec(), so its answer has to be waiting beforehand.
        if (!error.isEmpty())
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        const bool valid = find.verifySpec();
        QCOMPARE(valid, error.isEmpty());
        if (!valid) {
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QVERIFY2(ModalSeam::lastText().startsWith(QStringLiteral("<b>Error found in the search criteria:</b> ")),
                qPrintable(ModalSeam::lastText()));
            QVERIFY2(ModalSeam::lastText().contains(error), qPrintable(ModalSeam::lastText()));
            return;
        }
        QCOMPARE(matching(find, t.site), found);
    }

    // Two fields are wrong here, the assessment and the problem codes with their empty entry. The
    // code list is reported alone, in the dialog's own label, and no box opens for the assessment.
    // The bad text is left selected so that typing replaces it.
    void badProblemCodesSayItInTheDialog()
    {
        QueryTree t(fixtureRows());
        FindQuery find(nullptr);
        find.setSiteItem(t.site);
        find.vstVal->setText(QStringLiteral("70000"));
        find.probVal->setText(QStringLiteral("1,,2"));
        QVERIFY(!find.verifySpec());
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Error: invalid problem code list."));
        // init() cleared the record of the last dialog, so an empty name shows that none was
        // opened.
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(find.probVal->selectedText(), QStringLiteral("1,,2"));
    }

    // The readers turn the fields into list texts in which "*" stands for no limit. It is returned
    // when no box of a group is checked and also when the whole group is: pending plus resolved
    // gives "0,3,4,5", and adding outstanding gives "*" again. Typed lists come back with runs of
    // blanks reduced to one.
    void statusAndChoiceReaders()
    {
        FindQuery find(nullptr);
        QCOMPARE(find.getQcStatus(), QStringLiteral("*"));
        find.speCk->setChecked(true);
        find.sresCk->setChecked(true);
        QCOMPARE(find.getQcStatus(), QStringLiteral("0,3,4,5"));
        find.sunrCk->setChecked(true);
        QCOMPARE(find.getQcStatus(), QStringLiteral("*"));
        find.uexCk->setChecked(true);
        find.uinCk->setChecked(true);
        QCOMPARE(find.getQcUsage(), QStringLiteral("*"));
        find.tqaCk->setChecked(true);
        QCOMPARE(find.getQcType(), QStringLiteral("1"));
        find.pidVal->setText(QStringLiteral("  1,   2 "));
        QCOMPARE(find.getPatientList(), QStringLiteral("1, 2"));
        QCOMPARE(find.getVisitList(), QStringLiteral("*"));
    }

    // Find walks down the visible items, wraps after asking, and the search
    // from the start that finds nothing is followed by the wrap question.
    void searchWrapsAround()
    {
        // The counter runs on across tests, so the checks compare with its value at the start.
        const int beeps = beepCount();
        QueryTree t(fixtureRows());
        FindQuery find(nullptr);
        find.setSiteItem(t.site);
        // The test takes the tab's part here. The search resumes from the tree's current item, so
        // without this connection it would not move on from one hit to the next.
        connect(&find, &FindQuery::QueryFound, &t.tree, [&t](QTreeWidgetItem *item) { t.tree.setCurrentItem(item); });
        t.row(1)->setHidden(true); // 102 is filtered away by the tab
        find.sunrCk->setChecked(true);
        find.sresCk->setChecked(true); // 102, 103, 104

        // 102 matches the criteria too, but it is hidden, so the first hit is 103.
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(2));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find Next"));
        QCOMPARE(
            find.mesgLbl->text(), QStringLiteral("Found: <b>Patient:</b> 103, <b>Assessment:</b> 2, <b>Page:</b> 11"));
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(3));
        // Nothing matches below 104. The selection stays where it is, the button changes to OK and
        // one beep sounds; the next call counts as the answer to the question and starts again at
        // the top.
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(3));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        QCOMPARE(find.mesgLbl->text(),
            QStringLiteral("Finished searching the query list. OK to search from the beginning?"));
        QCOMPARE(beepCount(), beeps + 1);
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(2));

        // Upward from the current item, then from the last one.
        find.upChk->setChecked(true);
        // The current item is moved by hand to the last row, so finding 103 shows that the search
        // starts from the tree's selection and not from its own last hit.
        t.tree.setCurrentItem(t.row(3));
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(2));
        // Above 103 there are only 102, hidden, and 101, which is pending, so the question comes
        // again. In the upward direction "the beginning" is the last row, and the next call finds
        // 104.
        find.slotFind();
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        find.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(3));

        // Nothing matches: from the start, then the wrap question, then again.
        find.qryVal->setText(QStringLiteral("nowhere"));
        QCOMPARE(find.findBtn->text(), QStringLiteral("Find"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No queries match the search criteria."));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find"));
        // The search from the start has been used up without a hit. The next call therefore runs
        // as a continued one and ends in the wrap question, and only the call after that starts
        // over.
        QVERIFY(!find.isSearchFromStart());
        find.slotFind();
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        QVERIFY(find.isSearchFromStart());
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No queries match the search criteria."));
        // Five searches ended without a hit: three with the wrap question and two with the message
        // that nothing matches.
        QCOMPARE(beepCount(), beeps + 5);
    }

    // Walks through the reasons for not searching: no site set, a collapsed site, and no criterion
    // at all, which is answered in red. Once the rows are hidden, the message that nothing matches
    // takes the place of the one about missing criteria.
    void findNeedsAnOpenSiteAndACriterion()
    {
        QueryTree t(fixtureRows());
        FindQuery find(nullptr);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No active site."));
        find.setSiteItem(t.site);
        t.site->setExpanded(false);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No active site."));
        t.site->setExpanded(true);
        find.slotFind();
        QCOMPARE(
            find.mesgLbl->text(), QStringLiteral("All queries match the search criteria. Please refine the criteria."));
        QCOMPARE(find.mesgLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
        for (int i = 0; i < t.site->childCount(); ++i)
            t.row(i)->setHidden(true);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No queries match the search criteria."));
    }

    // A second filter tests only what the first left shown; a filter never
    // shows an item again, and No changes nothing.
    void filterNarrowsTwice()
    {
        QueryTree t(fixtureRows());
        FindQuery find(nullptr);
        find.setSiteItem(t.site);
        QSignalSpy applied(&find, &FindQuery::FilterApplied);
        // Reads the result from the tree itself, so it shows what the filter did and not what the
        // dialog reports.
        auto shown = [&t] {
            QStringList pids;
            for (int i = 0; i < t.site->childCount(); ++i) {
                if (!t.row(i)->isHidden())
                    pids << t.row(i)->text(0);
            }
            return pids;
        };
        // With this box checked slotFind() hides the rows that do not match, after asking, instead
        // of moving to the next hit.
        find.filterCk->setChecked(true);
        find.uexCk->setChecked(true); // 101, 103, 104

        // Answer 0 declines: the count of 3 has been worked out and shown, but no row is hidden
        // and no signal is sent.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        find.slotFind();
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>3</b> queries match the selection critera.\nDo you wish to apply the filter?"));
        QCOMPARE(shown(), QStringList({ "101", "102", "103", "104" }));
        QCOMPARE(applied.count(), 0);

        // The result is cleared so that Accepted below can only come from the run that applies the
        // filter.
        find.setResult(0);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotFind();
        QCOMPARE(shown(), QStringList({ "101", "103", "104" }));
        // The signal carries the number of rows still shown. takeFirst() also removes the entry,
        // so later checks do not read it again.
        QCOMPARE(applied.takeFirst().at(0).toInt(), 3);
        QCOMPARE(find.result(), int(QDialog::Accepted));

        find.uexCk->setChecked(false);
        find.trfCk->setChecked(true); // 102 and 104, but 102 is hidden
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotFind();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("<b>1</b> queries")));
        QCOMPARE(shown(), QStringList({ "104" }));

        // The only match is hidden already, so the count is 0. Nothing is asked and the rows stay
        // as they are; otherwise the filter would empty the list.
        find.trfCk->setChecked(false);
        find.uinCk->setChecked(true); // only 102, which is hidden
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No queries match the search criteria."));
        QCOMPARE(shown(), QStringList({ "104" }));

        // The tab refreshes after changing the site's items: nothing asked,
        // the count emitted even when it is 0.
        find.uinCk->setChecked(false);
        find.uexCk->setChecked(true);
        // refreshFilter() works with the criteria verified last, so changed boxes have no effect
        // on it until this call has accepted them.
        QVERIFY(find.verifySpec());
        t.row(0)->setHidden(false);
        // Drops what the earlier filters sent, so that the next entry belongs to the refresh.
        applied.clear();
        find.refreshFilter();
        // 101 was made visible again and has usage 1, as has 104. 103 would match as well, but it
        // was hidden before and a refresh does not bring it back, so the count is 2.
        QCOMPARE(shown(), QStringList({ "101", "104" }));
        QCOMPARE(applied.takeFirst().at(0).toInt(), 2);
        find.uexCk->setChecked(false);
        find.uinCk->setChecked(true);
        QVERIFY(find.verifySpec());
        // Unlike slotFind(), a refresh may hide the last rows: 101 and 104 do not have usage 2,
        // and 102 is still hidden.
        find.refreshFilter();
        QCOMPARE(shown(), QStringList());
        QCOMPARE(applied.takeFirst().at(0).toInt(), 0);

        // Criteria that do not verify leave the last verified ones in force.
        for (int i = 0; i < t.site->childCount(); ++i)
            t.row(i)->setHidden(false);
        find.uinCk->setChecked(false);
        find.pltVal->setText(QStringLiteral("11"));
        QVERIFY(find.verifySpec()); // 103
        find.pltVal->setText(QStringLiteral("12"));
        find.vstVal->setText(QStringLiteral("70000"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!find.verifySpec());
        // Page 12 would leave 104, but it was entered together with an assessment that is out of
        // range. Page 11 still applies, which leaves 103.
        find.refreshFilter();
        QCOMPARE(shown(), QStringList({ "103" }));
    }

    void pipeIsRefusedInCriteria()
    {
        FindQuery find(nullptr);
        find.show();
        find.activateWindow();
        const int beeps = beepCount();
        find.qryVal->setFocus();
        // The text is typed as key events, which setText() would not produce. The pipe is dropped
        // with a beep and the letters on either side go through.
        QTest::keyClicks(find.qryVal, QStringLiteral("a|b"));
        QCOMPARE(find.qryVal->text(), QStringLiteral("ab"));
        QVERIFY(beepCount() > beeps);
    }

    void lookupsTakeTheirValue()
    {
        FindQuery find(nullptr);
        QVERIFY(find.getProbLookup() == nullptr); // no study, no problem codes
        // There are three codes but only two texts, so the lookup must also cope with a code that
        // has no description.
        find.setProbList({ 1, 2, 21 }, { QStringLiteral("Missing"), QStringLiteral("Illegal") });
        QVERIFY(find.getProbLookup());
        QCOMPARE(find.getProbLookup()->windowTitle(), QStringLiteral("Ostrella - QC Problem Codes..."));
        find.slotQcProbSelected(QStringLiteral("2"));
        QCOMPARE(find.probVal->text(), QStringLiteral("2"));
        // An empty selection, as from a lookup left without a choice, must not wipe out the code
        // already entered.
        find.slotQcProbSelected(QString());
        QCOMPARE(find.probVal->text(), QStringLiteral("2"));
        find.slotPlateSelected(QStringLiteral("12"));
        QCOMPARE(find.pltVal->text(), QStringLiteral("12"));
        QVERIFY(find.isSpecChanged());
    }

    // Only pages the user may see are offered, and never the query report
    // page; without rights none is.
    void pageLookupOffersVisiblePagesOnly()
    {
        Study study;
        // The plates are added out of order, while the lookup is expected to list them by number.
        for (unsigned n : { 12u, 10u, 11u, 501u }) {
            auto *plate = new Plate(&study, n);
            plate->description = QStringLiteral("Page %1").arg(n);
            study.addPlate(plate);
        }
        // Opens the lookup on a new dialog and returns its rows as "number|description". A new
        // dialog per call means that the second call works with the rights loaded in between. If
        // no lookup was made the loop does not run and the list is empty.
        auto pages = [&study] {
            FindQuery find(&study);
            // The lookup is modal, so its answer is queued before the slot opens it.
            LookForm::setNextAnswer(0);
            find.slotPlateLookup();
            QStringList values;
            LookForm *lookup = find.getPlateLookup();
            for (int row = 0; lookup && row < lookup->count(); ++row)
                values << lookup->lookList->item(row, 0)->text() + QLatin1Char('|')
                        + lookup->lookList->item(row, 1)->text();
            return values;
        };
        QCOMPARE(pages(), QStringList());

        // Study number and user name agree with the STUDYID and USER entries of the permission
        // text below.
        study.number = 254;
        study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
            "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>10,12,501</PLATES>"
            "<DATA>1,2</DATA><QC>1,2</QC><REASON>1,2</REASON><GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS>"
            "<WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>");
        QString error;
        QVERIFY(study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr));
        // The rights name plates 10, 12 and 501. 11 is missing for lack of rights and 501 although
        // it is allowed. Numbers are shown with three digits, so 10 reads "010".
        QCOMPARE(pages(), QStringList({ "010|Page 10", "012|Page 12" }));
    }
};

OST_TEST(FindQueryTest)

namespace {

// One expanded site of the Reasons tree: patient, assessment : page, reason
// and status columns.
struct ReasonTree
{
    QTreeWidget tree;
    QTreeWidgetItem *site;

    // The strings of a row become the column texts in order, and the site owns the new items.
    explicit ReasonTree(const QList<QStringList> &rows)
    {
        tree.setColumnCount(4);
        site = new QTreeWidgetItem(&tree, { QStringLiteral("Site 2") });
        for (const QStringList &r : rows)
            new QTreeWidgetItem(site, r);
        site->setExpanded(true);
    }
    QTreeWidgetItem *row(int i) const { return site->child(i); }
};

// The first reason has a line break, and the last row has markup in its patient and assessment
// texts to show that the message escapes them. The reasons themselves contain " : ", which lets
// one search text match all four rows.
QList<QStringList> reasonRows()
{
    return {
        { "112", "1 : 10", "Weight : value\nwas checked", "Approved" },
        { "205", "2 : 11", "Height : typo", "Pending" },
        { "300", "3 : 12", "Dose : late entry", "Rejected" },
        { "<i>4</i>", "<b>4</b> : 13", "Heart rate : monitor", "Pending" },
    };
}

} // namespace

// FindReason searches one text per row, made of the checked columns joined together, and takes a
// second text that rules rows out.
class FindReasonTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        setBeepHandler([] {});
    }

    // A checked column adds its text and a closing "|" to the text searched. With patient and
    // reason checked the first row reads "112|Weight : value was checked|", so a search may reach
    // across columns or be tied to the end of one. The expected row is the first hit from the top,
    // counted from 0.
    void texts_data()
    {
        QTest::addColumn<QString>("boxes"); // p patient, v assessment : page, r reason, s status
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("row"); // -1 none

        QTest::newRow("inside a patient id") << "p"
                                             << "12"
                                             << "" << false << 0;
        // 112 contains the text, but the patient column is not among those searched. The "12" in
        // the page column of the third row does not count either.
        QTest::newRow("patient not searched") << "rs"
                                              << "12"
                                              << "" << false << -1;
        QTest::newRow("across two columns") << "pr"
                                            << "112|Weight"
                                            << "" << false << 0;
        // With assessment and reason checked the first row starts "1 : 10|Weight", so the patient
        // number is not in it.
        QTest::newRow("across, but a column left out") << "vr"
                                                       << "112|Weight"
                                                       << "" << false << -1;
        QTest::newRow("a column ends in |") << "s"
                                            << "Pending|"
                                            << "" << false << 1;
        QTest::newRow("a line break reads as a blank") << "r"
                                                       << "value was"
                                                       << "" << false << 0;
        QTest::newRow("any case") << "r"
                                  << "HEIGHT"
                                  << "" << false << 1;
        QTest::newRow("match case") << "r"
                                    << "HEIGHT"
                                    << "" << true << -1;
        // Without a text to find, a row matches as soon as it lacks the excluded text. The first
        // row has "Weight", so the second is the hit.
        QTest::newRow("exclude alone") << "rs"
                                       << ""
                                       << "weight" << false << 1;
        // The rows at 1 and 3 are both pending. The first of them contains "typo" and is ruled
        // out.
        QTest::newRow("find and exclude") << "rs"
                                          << "pending"
                                          << "typo" << false << 3;
        QTest::newRow("assessment and page") << "v"
                                             << "3 : 12"
                                             << "" << false << 2;
    }

    void texts()
    {
        QFETCH(QString, boxes);
        QFETCH(QString, find);
        QFETCH(QString, exclude);
        QFETCH(bool, matchCase);
        QFETCH(int, row);
        ReasonTree t(reasonRows());
        FindReason dialog;
        // The numbers are the columns of patient, assessment and page, reason, and status, in that
        // order.
        dialog.setSiteItem(t.site, 0, 1, 2, 3);
        // The four boxes are set either way, so the dialog's own defaults do not affect the
        // result.
        dialog.pidChk->setChecked(boxes.contains(QLatin1Char('p')));
        dialog.vstChk->setChecked(boxes.contains(QLatin1Char('v')));
        dialog.reasonChk->setChecked(boxes.contains(QLatin1Char('r')));
        dialog.statusChk->setChecked(boxes.contains(QLatin1Char('s')));
        dialog.caseChk->setChecked(matchCase);
        dialog.findVal->setText(find);
        dialog.exclVal->setText(exclude);
        QSignalSpy found(&dialog, &FindReason::ReasonFound);
        dialog.slotFind();
        // A miss sends no signal and says so in the label; a hit must send exactly one, carrying
        // the row.
        if (row < 0) {
            QCOMPARE(found.count(), 0);
            QCOMPARE(dialog.mesgLbl->text(), QStringLiteral("Not found in the reason list."));
        } else {
            QCOMPARE(found.count(), 1);
            QCOMPARE(found.at(0).at(0).value<QTreeWidgetItem *>(), t.row(row));
        }
    }

    // Follows one dialog through a downward search, the wrap, a change of direction and new text.
    // The steps depend on one another, because the current row and the button's state carry over.
    void findNextWrapsAndSkipsHiddenRows()
    {
        const int beeps = beepCount();
        ReasonTree t(reasonRows());
        FindReason dialog;
        dialog.setSiteItem(t.site, 0, 1, 2, 3);
        connect(&dialog, &FindReason::ReasonFound, &t.tree, [&t](QTreeWidgetItem *r) { t.tree.setCurrentItem(r); });
        t.row(1)->setHidden(true);
        QVERIFY(!dialog.findBtn->isEnabled());
        // The pipe has to be typeable in these two fields, since it is what separates the columns
        // in the text searched.
        QVERIFY(isAllowPipe(dialog.findVal) && isAllowPipe(dialog.exclVal));
        // Blanks alone do not count as a text to find, so the button stays off. With a colon
        // between them they do, and the blanks are then part of the search.
        dialog.findVal->setText(QStringLiteral("   "));
        QVERIFY(!dialog.findBtn->isEnabled());
        dialog.findVal->setText(QStringLiteral(" : "));
        QVERIFY(dialog.findBtn->isEnabled());

        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(0));
        QCOMPARE(dialog.findBtn->text(), QStringLiteral("&Find Next"));
        // The "1 : 10" of the column is cut at the colon and its blanks are kept, which is why two
        // blanks stand on either side of the page label.
        QCOMPARE(dialog.mesgLbl->text(), QStringLiteral("<b>Patient:</b> 112 <b>Assessment:</b> 1  <b>Page:</b>  10"));
        // The second row matches too but is hidden, so the search goes from the first row to the
        // third.
        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(2));
        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(3));
        // The message shows the row's texts, not markup of theirs.
        QCOMPARE(dialog.mesgLbl->text(),
            QStringLiteral(
                "<b>Patient:</b> &lt;i&gt;4&lt;/i&gt; <b>Assessment:</b> &lt;b&gt;4&lt;/b&gt;  <b>Page:</b>  13"));
        dialog.slotFind();
        QCOMPARE(dialog.findBtn->text(), QStringLiteral("&OK"));
        QCOMPARE(dialog.mesgLbl->text(),
            QStringLiteral("Finished searching the reason list. OK to search from the beginning?"));
        QCOMPARE(beepCount(), beeps + 1);
        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(0));

        // A new direction continues from the current row.
        t.tree.setCurrentItem(t.row(2));
        dialog.upChk->setChecked(true);
        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(0));

        // Typing starts again from the end the direction begins at.
        dialog.findVal->setText(QStringLiteral("Pending"));
        QCOMPARE(dialog.findBtn->text(), QStringLiteral("&Find"));
        QVERIFY(dialog.isSearchFromStart());
        dialog.slotFind();
        QCOMPARE(t.tree.currentItem(), t.row(3));
        dialog.slotFind();
        QCOMPARE(dialog.findBtn->text(), QStringLiteral("&OK"));
        // Typing also cancels the open wrap question. The next call is a fresh search, which finds
        // nothing and says so instead of asking.
        dialog.findVal->setText(QStringLiteral("nowhere"));
        dialog.slotFind();
        QCOMPARE(dialog.findBtn->text(), QStringLiteral("&Find"));
        QCOMPARE(dialog.mesgLbl->text(), QStringLiteral("Not found in the reason list."));
    }

    void needsASearchBox()
    {
        ReasonTree t(reasonRows());
        FindReason dialog;
        dialog.setSiteItem(t.site, 0, 1, 2, 3);
        // A new dialog has only the reason and status boxes checked, so clearing these two leaves
        // nothing to search in. slotFind() then asks for a box in red and sends no signal.
        dialog.reasonChk->setChecked(false);
        dialog.statusChk->setChecked(false);
        dialog.findVal->setText(QStringLiteral("Weight"));
        QSignalSpy found(&dialog, &FindReason::ReasonFound);
        dialog.slotFind();
        QCOMPARE(found.count(), 0);
        QCOMPARE(dialog.mesgLbl->text(), QStringLiteral("Please check one or more items in the search group."));
        QCOMPARE(dialog.mesgLbl->palette().color(QPalette::WindowText), QColor(Qt::red));

        // With a site that has no rows the button stays off even when there is a text to find.
        ReasonTree empty({});
        dialog.setSiteItem(empty.site, 0, 1, 2, 3);
        dialog.findVal->setText(QStringLiteral("Height"));
        QVERIFY(!dialog.findBtn->isEnabled());
    }
};

OST_TEST(FindReasonTest)

#include "tst_findquery.moc"
