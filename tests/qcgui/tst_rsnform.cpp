/*
 * Drives a reasons form through a Bench from RsnFormFixture.h, which answers its site fetches with
 * scripted lines and an HTTP status. A test usually opens a site by its index in the tree, then
 * calls the form's slots as the menu, Data tab or task set would, and reads back item keys, hidden
 * flags, pictures and the label. Reply lines give status, patient, visit, plate and field, with an
 * optional text. Items are compared by key, so both the set of reasons and their order are
 * checked. Most tests rely on the site being open first, since that is what creates its reason
 * items.
 */
#include "OstTest.h"
#include "RsnFormFixture.h"

#include "app/menus/DataMenu.h"
#include "dataview/DataForm.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "qc/gui/FindReason.h"
#include "qc/gui/QcListCommon.h"
#include "tasks/EdcTask.h"
#include "widgets/VXtreeWidget.h"

#include <QFontMetrics>
#include <QSignalSpy>

using namespace rsnfixture;

namespace {

// Takes the fixture's field number and converts it with position(), because item keys hold the
// position. Expected keys built here therefore follow the same rule as the form's own.
QString keyOf(qint64 pid, int visit, int plate, int field)
{
    return RsnForm::rsnItemKey(pid, visit, plate, position(field));
}

// Gives the keys in tree order, hidden items included, so a comparison also checks sorting. A null
// site gives an empty list, which makes the comparison fail instead of crashing the test.
QStringList childKeys(const QTreeWidgetItem *site)
{
    QStringList out;
    for (int i = 0; site && i < site->childCount(); ++i)
        out << site->child(i)->text(RsnForm::ColKey);
    return out;
}

// Compares pixels, as two separately built pixmaps cannot be compared by identity. Both images are
// brought to one format first, since QImage treats images of different formats as unequal. The
// null check keeps a misspelt picture name from matching an item that has no icon.
bool showsPicture(const QTreeWidgetItem *item, const char *name)
{
    const QImage shown
        = item->icon(RsnForm::ColPatient).pixmap(QSize(24, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage wanted = QcListCommon::picture(QLatin1String(name)).toImage().convertToFormat(QImage::Format_ARGB32);
    return !wanted.isNull() && shown == wanted;
}

// A Data tab page item three levels below its site item (site, patient,
// visit, page), the page holding the record.
struct DataPage
{
    // The root of the item chain, held by value. Its patient and visit items hang below it, so
    // page and record are reached through pointers while this object lives.
    RecordTreeItem site;
    RecordTreeItem *page = nullptr;
    Record *record = nullptr;

    DataPage(int siteNumber, qint64 pid, int visit, int plate)
    {
        // The site number is kept only here, as text in column 3; the record line below does not
        // contain it.
        site.setText(3, QString::number(siteNumber));
        auto *patient = new RecordTreeItem(&site);
        auto *v = new RecordTreeItem(patient);
        page = new RecordTreeItem(v);
        // The record line takes plate, visit and patient, the reverse of the constructor's order.
        // DataPage(1, 1200, 1, 1) gives "2|1|img|254|1|1|1200|a|b|c|".
        record = new Record(
            LocalLine::ofFile(QStringLiteral("2|1|img|254|%1|%2|%3|a|b|c|").arg(plate).arg(visit).arg(pid)));
        page->setRecord(record);
    }
    // Adds a reason to the record and returns the same object. The record keeps the pointer and
    // not a copy, so a test can change status or changed afterwards and call the form's slot again
    // to have the new state picked up.
    RSN_record *reason(int field, int status)
    {
        auto *r = new RSN_record(unsigned(position(field)));
        r->status = status;
        r->text = QStringLiteral("late entry");
        r->modified = QStringLiteral("jo 26/04/03 10:00:00");
        record->addRSN(r);
        return r;
    }
};

} // namespace

// Each test function builds its own Bench, so no tree, mode or right carries over from one to the
// next.
class TestRsnForm : public QObject
{
    Q_OBJECT

private slots:
    void siteTree()
    {
        Bench b;
        // The bench has sites 1 and 3, so index 1 in the tree is site 3. The index passed to
        // b.site() and b.open() is a tree position, not a site number.
        QCOMPARE(b.form->tree()->topLevelItemCount(), 2);
        QCOMPARE(b.site(0)->text(RsnForm::ColPatient), QStringLiteral("Site 1 - North"));
        // The number is padded with zeros to ten digits, so keys compared as text sort in the
        // order of their numbers.
        QCOMPARE(b.site(1)->text(RsnForm::ColKey), QStringLiteral("0000000003"));
        // Several sites: the first is current and stays closed.
        QCOMPARE(b.form->tree()->currentItem(), b.site(0));
        QVERIFY(!b.form->openSiteItem());

        // A preference change renames items already in the tree, with no new setStudy. Site 3
        // reads as its name alone under the first value and as its number alone under the second.
        b.form->setPreference(0x20000000);
        QCOMPARE(b.site(1)->text(RsnForm::ColPatient), QStringLiteral("River"));
        b.form->setPreference(0x10000000);
        QCOMPARE(b.site(1)->text(RsnForm::ColPatient), QStringLiteral("Site 3"));

        // No visit map, or no right on the Reasons tab: no site is listed.
        Bench noVisits;
        noVisits.study.visitMap.deleteRecords();
        // The tree is built inside setStudy, so the changed study has to be set again before the
        // empty visit map shows.
        noVisits.form->setStudy(&noVisits.study, nullptr);
        QCOMPARE(noVisits.form->tree()->topLevelItemCount(), 0);
        Bench noRight;
        grant(noRight.study, false, QStringLiteral("1-5"));
        noRight.form->setStudy(&noRight.study, nullptr);
        QCOMPARE(noRight.form->tree()->topLevelItemCount(), 0);
    }

    void replyLines_data()
    {
        QTest::addColumn<bool>("blindedRight");
        QTest::newRow("without the blinded right") << false;
        QTest::newRow("with the blinded right") << true;
    }
    void replyLines()
    {
        QFETCH(bool, blindedRight);
        Bench b(blindedRight);
        // Too large for 32 bits, and for a double to hold exactly. As plain text it would also
        // sort before "1100", so its place at the end of the list shows that patients are ordered
        // by number.
        const qint64 big = 1000000000000000001LL; // 19 digits
        // 26 times five characters is 130, well over the limit of 60, so the text has to wrap.
        const QString longText = QString(QStringLiteral("word ")).repeated(26);
        // Deliberately out of order. The lines for plates 501 and 77 and the one with status 7
        // give no item, the one for field 3 needs the blinded right, and patient 1200 comes twice
        // for the same field with status 1 and then 2.
        const QStringList reply { line(1, 1200, 1, 1, 2), line(2, 1100, 1, 2, 1), line(5, big, 1, 1, 1),
            line(3, 1100, 1, 1, 1, longText), line(0, 1100, 1, 1, 2), line(3, 1100, 0, 1, 1), line(1, 1100, 1, 501, 1),
            line(1, 1100, 1, 77, 1), line(7, 1150, 0, 1, 2), line(1, 1160, 1, 1, 3), line(2, 1200, 1, 1, 2) };
        QVERIFY(b.open(0, reply));
        // Opening one site asks the server once, and for that site only.
        QCOMPARE(b.form->asked, QList<int> { 1 });

        QStringList expected { keyOf(1100, 0, 1, 1), keyOf(1100, 1, 1, 1), keyOf(1100, 1, 1, 2), keyOf(1100, 1, 2, 1) };
        // 1160 sorts between 1100 and 1200, so the right adds an item in the middle of the list
        // and shifts the ones after it.
        if (blindedRight)
            expected << keyOf(1160, 1, 1, 3);
        expected << keyOf(1200, 1, 1, 2) << keyOf(big, 1, 1, 1);
        QTreeWidgetItem *site = b.site(0);
        QCOMPARE(childKeys(site), expected);

        // Status 0 and 5 read as pending; a plate without the field says so.
        const QTreeWidgetItem *zero = site->child(2);
        // Sent as status 0 but stored as code 3, so filters and counts need to know only one
        // pending code.
        QCOMPARE(zero->text(RsnForm::ColCode), QStringLiteral("3"));
        QVERIFY(zero->text(RsnForm::ColStatus).startsWith(QLatin1String("Pending - ")));
        QVERIFY(showsPicture(zero, "yellow_dash_xpm"));
        QCOMPARE(site->child(3)->text(RsnForm::ColFieldReason), QStringLiteral("??? :\nok"));
        QVERIFY(showsPicture(site->child(3), "red_x_xpm"));
        QCOMPARE(site->child(0)->text(RsnForm::ColVisitPage), QStringLiteral("Screening : Vitals"));
        QCOMPARE(site->child(0)->text(RsnForm::ColPatient), QStringLiteral("1100"));
        // One item per field: the later line of a field replaces the earlier.
        QCOMPARE(site->child(int(expected.size()) - 2)->text(RsnForm::ColCode), QStringLiteral("2"));

        // A reason longer than 60 characters wraps; the column then takes
        // the width of 56 "a".
        const QString wrapped = site->child(1)->text(RsnForm::ColFieldReason);
        QVERIFY(wrapped.startsWith(QLatin1String("Weight :\n")));
        // One break always follows the field name, so a second one shows that the reason itself
        // was wrapped.
        QVERIFY(wrapped.count(QLatin1Char('\n')) >= 2);
        const QFontMetrics fm(b.form->tree()->font());
        QCOMPARE(b.form->tree()->columnWidth(RsnForm::ColFieldReason),
            fm.boundingRect(QRect(0, 0, 100000, 100000), 0, QString(56, QLatin1Char('a'))).width() + 20);
    }

    // A 404 means a site without reasons and still opens it. Any other failure in these rows,
    // including a 200 whose body cannot be unpacked, must leave the site closed.
    void fetchOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("opens");
        QTest::newRow("200") << 200 << false << true << true;
        QTest::newRow("404 opens empty") << 404 << false << true << true;
        QTest::newRow("500 stays closed") << 500 << false << true << false;
        QTest::newRow("403 stays closed") << 403 << false << true << false;
        QTest::newRow("body that does not uncompress") << 200 << true << true << false;
        QTest::newRow("no connection") << 200 << false << false << false;
    }
    void fetchOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, raw);
        QFETCH(bool, connected);
        QFETCH(bool, opens);
        Bench b;
        b.db.connected = connected;
        b.form->raw = raw;
        const QStringList reply = status == 200 ? QStringList { line(1, 1100, 1, 1, 1) } : QStringList();
        QCOMPARE(b.open(0, reply, status), opens);
        // Holds for each outcome, failures too: a request flag left set would make the form look
        // busy after the fetch has ended.
        QVERIFY(!b.form->inRequest());
        if (!opens) {
            // A failed fetch must undo the expansion as well as add no items, or the site would
            // look open and empty, just as after a 404.
            QVERIFY(!b.form->tree()->isItemExpanded(b.site(0)));
            QCOMPARE(b.site(0)->childCount(), 0);
            QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("No active site"));
        } else if (status == 404) {
            QCOMPARE(b.site(0)->childCount(), 0);
            QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 0 reasons"));
            QVERIFY(!b.form->isListOutputAllowed());
        }
        // The working site follows the open site: its number after a successful opening, -1 when
        // nothing opened.
        QCOMPARE(b.form->getWorkingSite(), opens ? 1 : -1);
    }

    void showModes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withRejected");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Patients 1101 and 1102 are approved, 1103 is rejected, and 1104, 1105 and 1106 arrive
        // with status 3, 0 and 5 and count as pending. That makes 2 + 1 + 3 = 6, the numbers used
        // in the messages below.
        const QStringList all { "1101", "1102", "1103", "1104", "1105", "1106" };
        QTest::newRow("all") << 1 << 1 << true << all << "Site 1 - 6 reasons (1 rejected and 3 pending)"
                             << "All reasons";
        QTest::newRow("approved") << 1 << 2 << true << QStringList { "1101", "1102" } << "Site 1 - 2 approved reasons"
                                  << "Approved reasons";
        QTest::newRow("rejected") << 1 << 3 << true << QStringList { "1103" } << "Site 1 - 1 rejected reasons"
                                  << "Rejected reasons";
        QTest::newRow("pending, empty code too")
            << 1 << 4 << true << QStringList { "1104", "1105", "1106" } << "Site 1 - 3 pending reasons"
            << "Pending reasons";
        // Starting from approved hides 1103 while the site opens, so this row proves that a later
        // filter brings back items an earlier one hid.
        QTest::newRow("approved then rejected")
            << 2 << 3 << true << QStringList { "1103" } << "Site 1 - 1 rejected reasons"
            << "Rejected reasons";
        QTest::newRow("approved then all") << 2 << 1 << true << all << "Site 1 - 6 reasons (1 rejected and 3 pending)"
                                           << "All reasons";
        // The reply leaves out 1103, so the site has five items but none to show, and list output
        // must be refused.
        QTest::newRow("none shown") << 1 << 3 << false << QStringList() << "Site 1 - 0 rejected reasons"
                                    << "Rejected reasons";
    }
    void showModes()
    {
        QFETCH(int, from);
        QFETCH(int, mode);
        QFETCH(bool, withRejected);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        QFETCH(QString, title);
        Bench b;
        QStringList reply { line(1, 1101, 1, 1, 1), line(1, 1102, 1, 1, 1), line(3, 1104, 1, 1, 1),
            line(0, 1105, 1, 1, 1), line(5, 1106, 1, 1, 1) };
        if (withRejected)
            reply << line(2, 1103, 1, 1, 1);
        // Set before the site opens, so the opening itself filters by this mode; the menu's mode
        // is applied on top of it further down.
        b.form->setShowMode(from);
        QVERIFY(b.open(0, reply));
        // A status column left empty counts as pending.
        b.site(0)->child(int(b.site(0)->childCount()) - 1)->setText(RsnForm::ColCode, QString());
        b.menu->setShowMode(mode);
        b.form->slotShowRsnByMenu(EDC_RsnShowMenu(mode));
        QCOMPARE(b.shown(), shown);
        QCOMPARE(b.form->rsnLbl->text(), message);
        QCOMPARE(b.form->listTitleText(), title);
        QCOMPARE(b.form->shownReasonCount(), int(shown.size()));
        QCOMPARE(b.form->isListOutputAllowed(), !shown.isEmpty());
    }

    void sameModeFromMainWindowDoesNothing()
    {
        Bench b;
        QVERIFY(b.open(0, { line(1, 1101, 1, 1, 1), line(3, 1104, 1, 1, 1) }));
        // Hidden by hand as a marker: in the mode that shows all reasons, a filter run would make
        // the item visible again, so its state tells whether one took place.
        b.site(0)->child(0)->setHidden(true);
        b.form->slotShowRsn(b.form->currentMode());
        QVERIFY(b.site(0)->child(0)->isHidden());
        // The menu's choice of the same mode filters anew.
        b.form->slotShowRsnByMenu(EDC_RsnShowAll);
        QVERIFY(!b.site(0)->child(0)->isHidden());
    }

    void savedRecordKeepsItemsInStep()
    {
        Bench b;
        b.form->setShowMode(2);
        QVERIFY(b.open(0, { line(1, 1100, 1, 1, 1) }));
        QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 1 approved reasons"));

        DataPage page(1, 1200, 1, 1);
        // A pending reason in a form that shows approved ones, so a filter run would hide the new
        // item.
        RSN_record *r = page.reason(2, 3);
        b.form->slotUpdateRsn(page.page);
        QTreeWidgetItem *site = b.site(0);
        // The new item is put in by key, after patient 1100, without fetching the site again.
        QCOMPARE(childKeys(site), (QStringList { keyOf(1100, 1, 1, 1), keyOf(1200, 1, 1, 2) }));
        QTreeWidgetItem *added = site->child(1);
        // Added after the filtering: shown whatever the mode, not counted.
        QVERIFY(!added->isHidden());
        QVERIFY(showsPicture(added, "yellow_dash_xpm"));
        QCOMPARE(added->text(RsnForm::ColFieldReason), QStringLiteral("Height :\nlate entry"));
        QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 1 approved reasons"));
        // Adding an item must not move the user's selection.
        QCOMPARE(b.form->tree()->currentItem(), site->child(0));

        r->status = 1;
        b.form->slotUpdateRsn(page.page);
        // The second call finds the item by its key and updates it in place, so the count stays at
        // two and the pointer taken earlier remains valid.
        QCOMPARE(site->childCount(), 2);
        QVERIFY(showsPicture(added, "green_ck_xpm"));
        QCOMPARE(added->text(RsnForm::ColCode), QStringLiteral("1"));

        // Being edited, or on a blinded field the user may not see: left out.
        RSN_record *editing = page.reason(1, 3);
        // A reason still being edited has no final state yet. Field 3 is the blinded one, and this
        // bench was built without the right to see it.
        editing->changed = true;
        page.reason(3, 3);
        b.form->slotUpdateRsn(page.page);
        QCOMPARE(site->childCount(), 2);

        // Pending delete removes the item, the selected one too.
        b.form->slotAboutToChange(added);
        r->status = 4;
        b.form->slotUpdateRsn(page.page);
        QCOMPARE(childKeys(site), QStringList { keyOf(1100, 1, 1, 1) });

        // A site the tree lacks gets its item; the reason waits under it.
        DataPage elsewhere(5, 5100, 1, 1);
        elsewhere.reason(1, 2);
        b.form->slotUpdateRsn(elsewhere.page);
        // Sites 1 and 3 hold indexes 0 and 1, so the new site 5 becomes the third.
        QTreeWidgetItem *five = b.site(2);
        QVERIFY(five);
        QCOMPARE(five->text(RsnForm::ColPatient), QStringLiteral("Site 5"));
        QCOMPARE(childKeys(five), QStringList { keyOf(5100, 1, 1, 1) });
        QVERIFY(!b.form->tree()->isItemExpanded(five));

        // A page item that is not under a site of the record tree adds nothing.
        RecordTreeItem loose;
        // This item has no parents, so no site can be found for its record. The count of three
        // below includes site 5, added above.
        loose.setRecord(new Record(LocalLine::ofFile(QStringLiteral("2|1|img|254|1|1|1700|a|b|c|"))));
        loose.getRecord()->addRSN(new RSN_record(unsigned(position(1))));
        b.form->slotUpdateRsn(&loose);
        QCOMPARE(b.form->tree()->topLevelItemCount(), 3);
    }

    void reloadedRecord()
    {
        Bench b;
        QVERIFY(b.open(0, { line(3, 1200, 1, 1, 1), line(3, 1200, 1, 1, 2), line(3, 1300, 1, 1, 1) }));
        DataPage page(1, 1200, 1, 1);
        page.reason(1, 1);
        // The edited copy holds a reason on field 2: its item goes.
        Record copy(LocalLine::ofFile(page.record->getRecordString() + QLatin1Char('|')));
        auto *edited = new RSN_record(unsigned(position(2)));
        copy.addRSN(edited);
        page.record->setNewRecPtr(&copy);
        b.form->slotReloadRsn(page.page);
        QTreeWidgetItem *site = b.site(0);
        QCOMPARE(childKeys(site), (QStringList { keyOf(1200, 1, 1, 1), keyOf(1300, 1, 1, 1) }));
        QCOMPARE(site->child(0)->text(RsnForm::ColCode), QStringLiteral("1"));
        // Of three pending reasons one became approved and one went, which leaves two with one
        // pending. Unlike slotUpdateRsn above, the reload brings the label up to date.
        QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 2 reasons (0 rejected and 1 pending)"));
        // The copy is declared after the page and so is destroyed first. Without this the record
        // would be left pointing at a dead object.
        page.record->setNewRecPtr(nullptr);
    }

    void keyChangeMovesItems()
    {
        Bench b;
        QVERIFY(b.open(0, { line(1, 1100, 1, 1, 1), line(1, 1100, 1, 1, 2), line(1, 1300, 1, 1, 1) }));
        // Patient id alone: new id and key, same place among its siblings.
        b.form->slotUpdateKeys(1, 1100, 1, 1, 1, 1400, 1, 1);
        QTreeWidgetItem *site = b.site(0);
        QCOMPARE(childKeys(site), (QStringList { keyOf(1400, 1, 1, 1), keyOf(1400, 1, 1, 2), keyOf(1300, 1, 1, 1) }));
        QCOMPARE(site->child(0)->text(RsnForm::ColPatient), QStringLiteral("1400"));
        // With the site: each item becomes the last child of the new site.
        b.form->slotUpdateKeys(1, 1300, 1, 1, 3, 3300, 0, 1);
        QCOMPARE(childKeys(b.site(1)), QStringList { keyOf(3300, 0, 1, 1) });
        QCOMPARE(b.site(1)->child(0)->text(RsnForm::ColVisitPage), QStringLiteral("Screening : Vitals"));
        QCOMPARE(site->childCount(), 2);
    }

    void taskSetShowsSelectedReasons()
    {
        Bench b;
        EdcTask task(&b.study);
        b.form->setStudy(&b.study, &task);
        const QStringList reply { line(3, 1100, 1, 1, 1), line(3, 1200, 1, 1, 1), line(2, 1300, 1, 1, 1) };
        QVERIFY(b.open(0, reply));
        task.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(task.addTaskRecord(1200, 1, 1, true, false));
        QVERIFY(task.addTaskRecord(1300, 1, 1, false, false));
        // Sent after the mode and both pages are set, so the form reads a complete task set.
        emit task.TaskChanged();
        // The open site was closed for the new set; the site without task
        // pages is hidden, the first task site is current.
        QVERIFY(!b.form->openSiteItem());
        QVERIFY(b.form->isShowSelected());
        QVERIFY(b.menu->showMenu()->row(EDC_RsnShowTask)->isChecked());
        QVERIFY(b.site(1)->isHidden());
        QCOMPARE(b.form->tree()->currentItem(), b.site(0));

        QVERIFY(b.open(0, reply));
        // Patient 1100 is on no task page, so its item exists but is hidden. The children
        // therefore keep their indexes, and the two below are 1 and 2.
        QCOMPARE(b.shown(), (QStringList { "1200", "1300" }));
        QVERIFY(showsPicture(b.site(0)->child(1), "t_yellow_dash_xpm"));
        QVERIFY(showsPicture(b.site(0)->child(2), "T_red_x_xpm"));
        QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 2 selected reasons (1 rejected and 1 pending)"));
        // The mode filters within the task pages.
        b.menu->setShowMode(EDC_RsnShowRejected);
        b.form->slotShowRsnByMenu(EDC_RsnShowRejected);
        QCOMPARE(b.shown(), QStringList { "1300" });
        QCOMPARE(b.form->rsnLbl->text(), QStringLiteral("Site 1 - 1 selected rejected reasons"));

        // No task set any more: every site and reason again.
        task.setSelectMode(EDC_SELECT_ALL);
        emit task.TaskChanged();
        QVERIFY(!b.form->isShowSelected());
        QVERIFY(!b.menu->showMenu()->row(EDC_RsnShowTask)->isEnabled());
        QVERIFY(!b.site(1)->isHidden());
        b.menu->setShowMode(EDC_RsnShowAll);
        QVERIFY(b.open(0, reply));
        QCOMPARE(b.shown(), (QStringList { "1100", "1200", "1300" }));

        // A set the Status view built for rejected reasons shows them, and
        // with the preference opens the first task site at its first one.
        b.form->setPreference(0x400000);
        task.setSelectMode(EDC_SELECT_STATUS);
        task.statusCategory = 2;
        emit task.TaskChanged();
        QCOMPARE(b.form->currentMode(), int(EDC_RsnShowRejected));
        QCOMPARE(b.menu->currentMode(), int(EDC_RsnShowRejected));
        QVERIFY(b.form->isShowSelected());
        // No b.open comes before this: the call itself has to open the site, filter it and move to
        // the first reason shown. That is 1300, the only rejected one.
        b.form->openFirstReason(0);
        QCOMPARE(b.form->openSiteItem(), b.site(0));
        QCOMPARE(b.shown(), QStringList { "1300" });
        QCOMPARE(b.form->tree()->currentItem(), b.site(0)->child(2));
    }

    void findDialogFollowsTheOpenSite()
    {
        Bench b;
        QVERIFY(b.open(0, { line(3, 1100, 1, 1, 1) }));
        b.form->slotFindRsn();
        FindReason *find = b.form->findReasonDialog();
        QVERIFY(find);
        QCOMPARE(find->windowTitle(), QStringLiteral("Ostrella - Search Reasons"));
        QCOMPARE(find->getSiteItem(), b.site(0));
        QVERIFY(find->isVisible());
        QSignalSpy found(find, &FindReason::ReasonFound);
        find->findVal->setText(QStringLiteral("1100"));
        find->pidChk->setChecked(true);
        find->slotFind();
        // Exactly one signal for one match; the form answers it by making the found item current.
        QCOMPARE(found.count(), 1);
        QCOMPARE(b.form->tree()->currentItem(), b.site(0)->child(0));
        // Opening another site hides it and hands it that site.
        QVERIFY(b.open(1, { line(3, 3100, 1, 1, 1) }));
        QVERIFY(!find->isVisible());
        QCOMPARE(find->getSiteItem(), b.site(1));
        // A new study empties the tree: the dialog keeps none of its sites.
        b.form->setStudy(&b.study, nullptr);
        QVERIFY(!find->getSiteItem());
        find->close();
    }

    void printedRows()
    {
        Bench b;
        // 111 characters, long enough to be wrapped in the tree.
        const QString longText
            = QStringLiteral("value confirmed by the site after a second measurement of the patient, "
                             "taken on the same day with another scale");
        QVERIFY(b.open(0,
            { line(2, 1100, 1, 1, 1, longText), line(1, 1200, 1, 1, 1), line(2, 1300, 0, 1, 2),
                line(3, 1900, 1, 1, 2) }));
        b.menu->setShowMode(EDC_RsnShowRejected);
        b.form->slotShowRsnByMenu(EDC_RsnShowRejected);
        QCOMPARE(b.form->shownReasonCount(), 2);
        // Only the shown rows, in tree order; the patient column is sized by
        // the last reason even though the filter hides it.
        const QList<RsnForm::PrintRow> rows = b.form->printRows(true);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).patient, QStringLiteral("1100"));
        QCOMPARE(rows.at(1).patient, QStringLiteral("1300"));
        QCOMPARE(rows.at(1).visitPage, QStringLiteral("Screening : Vitals"));
        QCOMPARE(b.form->largestPatientId(), 1900);
        // The break after the field stays; the reason's own breaks become blanks.
        QVERIFY(b.site(0)->child(0)->text(RsnForm::ColFieldReason).count(QLatin1Char('\n')) >= 2);
        // Equal to the unwrapped text, so each break put in for the screen must turn back into
        // exactly one blank.
        QCOMPARE(rows.at(0).text, QStringLiteral("Weight :\n") + longText);
        QCOMPARE(rows.at(0).picture.size(), QSize(24, 16));
        // The flag decides only whether rows carry their status picture.
        QVERIFY(b.form->printRows(false).at(0).picture.isNull());
        QVERIFY(b.form->isListOutputAllowed());
        // Without the list-printing right the list cannot be printed.
        grant(b.study, false, QStringLiteral("1-14"));
        b.form->updateRsnMessage();
        // Two reasons are still shown, so the missing right alone is what refuses the output.
        QVERIFY(!b.form->isListOutputAllowed());
    }

    void goToField()
    {
        Bench b;
        QVERIFY(b.open(0, { line(3, 1100, 1, 1, 2) }));
        QMenuBar dataBar;
        DataMenu dataMenu(&dataBar);
        DataForm data(&dataMenu, nullptr);
        b.form->dataWin = &data;
        QSignalSpy open(b.form.get(), &RsnForm::OpenDataField);
        b.form->slotDoubleClicked(b.site(0), 0);
        // A site item names no field, so a double click on it must not send the signal.
        QCOMPARE(open.count(), 0);
        b.form->slotDoubleClicked(b.site(0)->child(0), 2);
        QCOMPARE(open.count(), 1);
        const QList<QVariant> args = open.takeFirst();
        // The signal carries site, patient, visit, plate and the field's position, not its number,
        // which is why the last value is compared with position(2).
        QCOMPARE(args.at(0).toInt(), 1);
        QCOMPARE(args.at(1).toLongLong(), 1100);
        QCOMPARE(args.at(2).toInt(), 1);
        QCOMPARE(args.at(3).toInt(), 1);
        QCOMPARE(args.at(4).toInt(), position(2));
        QVERIFY(data.isReturnToRsnShown());
        // The Data page holds no site it must keep: the Faxes view may open.
        QSignalSpy views(b.form.get(), &ViewPage::GotoEdcTab);
        b.form->slotGotoEdcTab(6);
        QCOMPARE(views.count(), 1);
        // The action follows the current item: on for a reason, off for a site.
        b.form->slotAboutToChange(b.site(0)->child(0));
        QVERIFY(b.menu->rsnMenu()->row(EDC_RsnGoToField)->isEnabled());
        b.form->slotAboutToChange(b.site(0));
        QVERIFY(!b.menu->rsnMenu()->row(EDC_RsnGoToField)->isEnabled());
    }
};

OST_TEST(TestRsnForm)

#include "tst_rsnform.moc"
