/*
 * Checks how a user's permission set answers questions about patients, visits, plates, levels and
 * menu tabs once it has read a login reply. Most tests build a study with sites, feed reply
 * records into an EdcUserPerm and then query it; the code and level tables instead set up a bare
 * VXrolePerm row and call the static checks on it. Keyed questions first settle on one governing
 * row, while study-wide ones combine all the records. The state that changes answers between calls
 * is currentSite and the read-only switch, so tests that set either also check what it does to
 * later answers.
 */
#include "OstTest.h"
#include "PermFixture.h"
#include "TestSupport.h"

#include "login/EdcUserPerm.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "model/Study.h"

#include <functional>

using namespace permfixture;

namespace {

// Reads the records into the permission set; the answer is not asked.
void load(EdcUserPerm &perm, const QStringList &records, const QString &mode = QStringLiteral("RW"))
{
    // All records travel in one reply, so their order in the list is the assignment order that
    // decides which row governs.
    QString body = QStringLiteral("<SUCCESS>yes</SUCCESS><STUDYMODE>") + mode + QStringLiteral("</STUDYMODE>");
    for (const QString &r : records)
        body += record(r);
    QString error;
    // Both the result and the error text are dropped here; a test about the reading itself has to
    // call loadXml directly, as governingRow does.
    perm.loadXml(reply(body), false, error, nullptr);
}

// A missing row and a row without a role both come out as "(none)", so a comparison with that text
// cannot tell the two apart.
QString roleOf(const VXrolePerm *row)
{
    return row && row->role() ? row->role()->roleName(false) : QStringLiteral("(none)");
}

// An assignment that covers every site, patient, visit and plate and holds nearly all the codes.
// Sign-off lists are checked against its write levels 1-7, and noCoverage swaps out the exact text
// of the PATIENTS element, so a change to either has to be followed in those tests.
const QString everything
    = QStringLiteral("<NAME>All</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
                     "<DATA>1,2,3,4,5,7</DATA><QC>1,2,3,4,5,7,8,9,11</QC><REASON>1,2,3,4,6,7,8,9</REASON>"
                     "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
                     "<BLINDEDVAR>1</BLINDEDVAR><INTERNALQC>2</INTERNALQC><OSTTABS>1-31</OSTTABS>");

using RowRight = std::function<bool(const VXrolePerm *)>;

} // namespace

// Qt Test keeps table cells as QVariant, so a std::function column needs its type declared. The
// macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RowRight)

// Keyed questions are decided by the first assignment, in reply order, that
// covers the patient (by its patient list, or by its sites when that list is
// "*") and whose row covers the visit and plate.
class UserPermTest : public QObject
{
    Q_OBJECT
private slots:
    // A site of -1 leaves the patient's own site in force; any other value is set as currentSite
    // before the question is asked.
    void governingRow_data()
    {
        QTest::addColumn<qulonglong>("pid");
        QTest::addColumn<unsigned int>("visit");
        QTest::addColumn<unsigned int>("plate");
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("role");
        QTest::newRow("first covers") << 1500ull << 2u << 3u << -1 << "Site entry";
        QTest::newRow("first misses the plate") << 1500ull << 2u << 7u << -1 << "Monitor";
        QTest::newRow("first misses the visit") << 1500ull << 20u << 3u << -1 << "Monitor";
        QTest::newRow("patient of site 2") << 2500ull << 2u << 3u << -1 << "Monitor";
        // The current site replaces the patient's own: patient 1500 is governed by "Site entry" on
        // visit 2, plate 3, but by "Monitor" once site 2 is current. The next row shows the
        // reverse for patient 2500.
        QTest::newRow("current site 2") << 1500ull << 2u << 3u << 2 << "Monitor";
        QTest::newRow("current site 1") << 2500ull << 2u << 3u << 1 << "Site entry";
        // Plate 0 stands for any plate, so only patient and visit have to be covered.
        QTest::newRow("any plate") << 1500ull << 2u << 0u << -1 << "Site entry";
        // The later record lists the patient by id; the earlier one still
        // governs.
        QTest::newRow("order decides") << 1001ull << 1u << 9u << -1 << "Monitor";
    }

    // Asks for the row twice, with the tested site and with -1, because findRolePerm follows
    // currentSite and getRoleName does not. In the row "current site 2" the first gives "Monitor"
    // while the role name stays "Site entry".
    void governingRow()
    {
        QFETCH(qulonglong, pid);
        QFETCH(unsigned int, visit);
        QFETCH(unsigned int, plate);
        QFETCH(int, site);
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        QVERIFY(perm.loadXml(ost::readFixture(QStringLiteral("login/several.xml")), false, error, nullptr));
        perm.currentSite = site;
        QTEST(roleOf(perm.findRolePerm(pid, visit, plate)), "role");
        // The role name always goes by the patient's own site.
        perm.currentSite = -1;
        // The expected name is computed while currentSite is -1; the tested site has to be put
        // back before getRoleName is called, or the comparison would prove nothing.
        const QString own = roleOf(perm.findRolePerm(pid, visit, plate));
        perm.currentSite = site;
        QCOMPARE(perm.getRoleName(pid, visit, plate), own);
        // The role name ignores the current site, but asking for it must leave that site as it
        // was.
        QCOMPARE(perm.currentSite, site);
    }

    // Two records share site 2 and differ in how they name patients: the first lists ids, the
    // second takes whoever belongs to the site. Each check below turns on which of the two covers
    // the patient.
    void patientOrSite()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        load(perm,
            { "<NAME>Listed</NAME><SITES>2</SITES><PATIENTS>1001-1005</PATIENTS><VISITS>*</VISITS><PLATES>9</PLATES>"
              "<OSTTABS>1</OSTTABS>",
                "<NAME>Site two</NAME><SITES>2</SITES><PATIENTS>*</PATIENTS><VISITS>1-3</VISITS><PLATES>*</PLATES>" });
        // A patient list covers its ids whatever the sites say, and no other
        // id, not even one of its sites.
        QCOMPARE(roleOf(perm.findRolePerm(1001, 7, 9)), QStringLiteral("Listed"));
        // Patient 2001 is in site 2 but not in 1001-1005, so the first record is passed over and
        // the second, with visits 1-3 and any plate, governs.
        QCOMPARE(roleOf(perm.findRolePerm(2001, 1, 9)), QStringLiteral("Site two"));
        QCOMPARE(roleOf(perm.findRolePerm(1500, 1, 9)), QStringLiteral("(none)"));
        // Plate 0 matches although the record holds plate 9 alone.
        QCOMPARE(roleOf(perm.findRolePerm(1001, 7, 0)), QStringLiteral("Listed"));
        perm.currentSite = 2;
        // With site 2 current, patient 1500 is judged as if it belonged there, so the second
        // record now covers it.
        QCOMPARE(roleOf(perm.findRolePerm(1500, 1, 9)), QStringLiteral("Site two"));
        // The remaining checks are about the patients' own sites, and 1500 must be out of reach
        // again.
        perm.currentSite = -1;

        // Patient visibility asks sites and patients together.
        QVERIFY(!perm.isPatientVisible(1001));
        QVERIFY(perm.isPatientVisible(2001));
        QVERIFY(!perm.isPatientVisible(1500));
        // Patient 1001 is not visible, yet the record that lists it still gives it a role name.
        // Visibility and row coverage are separate questions, and one must not be used in place of
        // the other.
        QCOMPARE(perm.getRoleNames(1001), (QStringList { "Listed" }));
        QCOMPARE(perm.getRoleNames(2500), (QStringList { "Site two" }));
        QVERIFY(perm.isVisitVisible(2001ull, 3) && !perm.isVisitVisible(2001ull, 4));
        // Plate 9 on visit 5 is reached through the listed record, whose visits are "*"; plate 8
        // has no row, because the second record does not cover this patient.
        QVERIFY(perm.isPlateVisible(1001ull, 5, 9) && !perm.isPlateVisible(1001ull, 5, 8));
        QVERIFY(!perm.hasAllCenters());
    }

    // Expected flags are written in the order in which setFlags returns them, since the lists are
    // compared element by element.
    void tabRights_data()
    {
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("flags");
        const QStringList star = { "dashboard_tab", "fax_tab", "fax_retrieve", "fax_option", "fax_raw_entry",
            "fax_task_define", "data_tab", "data_select", "query_tab", "reason_tab", "report_tab", "report_define",
            "status_tab", "list_tab", "view_define", "batch_tab", "print_data", "bookmark_pdf", "print_list",
            "print_image", "report_save", "sas_jobs", "import_data", "import_crf", "data_option", "submit_pdf",
            "reload_study", "disable_ec", "qc_detail" };
        // "*" does not give every flag: three more come from tab numbers only. Each insert
        // position counts the entries already added, so 18 puts history_tab between batch_tab and
        // print_data after the first two inserts.
        QStringList all = star;
        all.insert(1, "info_tab");
        all.insert(2, "patient_tab");
        all.insert(18, "history_tab");
        // Nothing after a "*" record is read for tabs, so the 1,2,5 that follow add nothing. In
        // the opposite order they are taken first and supply the three flags that "*" leaves out,
        // which is why these two rows differ.
        QTest::newRow("star ends the pass") << QStringList { "*", "1,2,5" } << star;
        QTest::newRow("star after the tabs") << QStringList { "1,2,5", "*" } << all;
        QTest::newRow("every number") << QStringList { "1-31" } << all;
        // The whole range beside another is no "*".
        QTest::newRow("whole range written out") << QStringList { "1,0-4294967295" } << all;
        // A number for an option also switches on what it sits under: 21 sets fax_option together
        // with fax_tab and fax_retrieve, and 24 sets list_tab along with import_data.
        QTest::newRow("fax option") << QStringList { "21" } << QStringList { "fax_tab", "fax_retrieve", "fax_option" };
        QTest::newRow("import data") << QStringList { "24" } << QStringList { "list_tab", "import_data" };
        QTest::newRow("select") << QStringList { "8" } << QStringList { "data_tab", "data_select" };
        // Flags are gathered over all records, so a user with two roles has the tabs of both.
        QTest::newRow("two roles add up") << QStringList { "4", "6" } << QStringList { "query_tab", "reason_tab" };
        // Numbers outside 1-31 are passed over without setting a flag.
        QTest::newRow("unknown number") << QStringList { "0,32-99" } << QStringList {};
    }

    void tabRights()
    {
        QFETCH(QStringList, tabs);
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QStringList records;
        // Each string becomes a record of its own holding just the tab list, so "4" and "6" arrive
        // as two roles and not as one list.
        for (const QString &t : tabs)
            records << QStringLiteral("<OSTTABS>") + t + QStringLiteral("</OSTTABS>");
        load(perm, records);
        QTEST(setFlags(perm), "flags");
        QCOMPARE(perm.hasReloadPerm(), perm.reload_study);
    }

    // Each row gives the data, query and reason codes of one assignment and a check to run on it.
    // The three code lists are separate number spaces: 2 is a different right in each.
    void rightCodes_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("qc");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<RowRight>("right");
        QTest::addColumn<bool>("granted");
        using P = EdcUserPerm;
        // The same names exist with patient-keyed parameters, so the function pointer type is what
        // picks the static form taking a row. This one passes save level 3.
        auto one
            = [](bool (*f)(const VXrolePerm *, int)) { return RowRight([f](const VXrolePerm *r) { return f(r, 3); }); };
        // Passes present level 2 and save level 3, for checks that also ask which level the record
        // has now.
        auto two = [](bool (*f)(const VXrolePerm *, int, int)) {
            return RowRight([f](const VXrolePerm *r) { return f(r, 2, 3); });
        };
        QTest::newRow("create data") << "1"
                                     << ""
                                     << "" << one(P::createData) << true;
        // Code 6 alone does not grant createData.
        QTest::newRow("create data, edit-check form") << "6"
                                                      << ""
                                                      << "" << one(P::createData) << false;
        // writeData is the wide question: the delete code is enough, without create or modify.
        QTest::newRow("write data by delete") << "3"
                                              << ""
                                              << "" << one(P::writeData) << true;
        QTest::newRow("modify data") << "2"
                                     << ""
                                     << "" << two(P::modifyData) << true;
        // Code 7 answers ecModifyData but not modifyData, so a right held for edit checks does not
        // let the user change data directly.
        QTest::newRow("modify data by edit check only") << "7"
                                                        << ""
                                                        << "" << two(P::modifyData) << false;
        QTest::newRow("edit-check modify") << "7"
                                           << ""
                                           << "" << two(P::ecModifyData) << true;
        QTest::newRow("delete data") << "3"
                                     << ""
                                     << "" << two(P::deleteData) << true;
        QTest::newRow("create query") << ""
                                      << "1"
                                      << "" << one(P::createQc) << true;
        QTest::newRow("edit-check create query") << ""
                                                 << "7"
                                                 << "" << one(P::ecCreateQc) << true;
        QTest::newRow("write query by change") << ""
                                               << "2"
                                               << "" << one(P::writeQc) << true;
        // Approving does not count as writing a query, although changing one does.
        QTest::newRow("write query by approve") << ""
                                                << "4"
                                                << "" << one(P::writeQc) << false;
        QTest::newRow("modify query") << ""
                                      << "2"
                                      << "" << two(P::modifyQc) << true;
        QTest::newRow("edit-check modify query") << ""
                                                 << "8"
                                                 << "" << two(P::ecModifyQc) << true;
        QTest::newRow("delete query") << ""
                                      << "3"
                                      << "" << two(P::deleteQc) << true;
        QTest::newRow("edit-check delete query") << ""
                                                 << "9"
                                                 << "" << two(P::ecDeleteQc) << true;
        QTest::newRow("approve query") << ""
                                       << "4"
                                       << "" << two(P::approveQc) << true;
        QTest::newRow("reply") << ""
                               << "5"
                               << "" << two(P::replyQc) << true;
        // Replying accepts either 5 or 11; codes 1 to 4 together do not add up to it.
        QTest::newRow("reply by edit check") << ""
                                             << "11"
                                             << "" << two(P::replyQc) << true;
        QTest::newRow("reply needs its code") << ""
                                              << "1,2,3,4"
                                              << "" << two(P::replyQc) << false;
        QTest::newRow("create reason") << ""
                                       << ""
                                       << "1" << one(P::createRsn) << true;
        QTest::newRow("edit-check create reason") << ""
                                                  << ""
                                                  << "6" << one(P::ecCreateRsn) << true;
        // The right to change data carries over to reasons: data code 2 satisfies both writeRsn
        // and modifyRsn with no reason code at all.
        QTest::newRow("write reason by data change") << "2"
                                                     << ""
                                                     << "" << one(P::writeRsn) << true;
        QTest::newRow("write reason by approve") << ""
                                                 << ""
                                                 << "4" << one(P::writeRsn) << false;
        // Reasons differ from data here: the edit-check code 7 does satisfy the plain modifyRsn.
        QTest::newRow("modify reason by edit check") << ""
                                                     << ""
                                                     << "7" << two(P::modifyRsn) << true;
        QTest::newRow("modify reason by data change") << "2"
                                                      << ""
                                                      << "" << two(P::modifyRsn) << true;
        QTest::newRow("modify reason by create") << ""
                                                 << ""
                                                 << "1" << two(P::modifyRsn) << false;
        QTest::newRow("delete reason") << ""
                                       << ""
                                       << "3" << two(P::deleteRsn) << true;
        QTest::newRow("edit-check delete reason") << ""
                                                  << ""
                                                  << "8" << two(P::ecDeleteRsn) << true;
        QTest::newRow("approve reason") << ""
                                        << ""
                                        << "4" << two(P::approveRsn) << true;
        // Approval keeps the two apart again: 9 satisfies ecApproveRsn and not approveRsn.
        QTest::newRow("approve reason by edit check") << ""
                                                      << ""
                                                      << "9" << two(P::approveRsn) << false;
        QTest::newRow("edit-check approve reason") << ""
                                                   << ""
                                                   << "9" << two(P::ecApproveRsn) << true;
        // The check ignores the row it is handed and passes null itself. The static checks must
        // answer no for null, because findRolePerm returns null when no assignment covers the
        // question.
        QTest::newRow("null row") << "1,2,3"
                                  << ""
                                  << "" << RowRight([](const VXrolePerm *) {
                                         return P::createData(nullptr, 3) || P::modifyData(nullptr, 2, 3)
                                             || P::markLost(nullptr, 1, 1);
                                     })
                                  << false;
    }

    void rightCodes()
    {
        QFETCH(QString, data);
        QFETCH(QString, qc);
        QFETCH(QString, reason);
        QFETCH(RowRight, right);
        VXrolePerm row(nullptr, 0);
        row.setData(data.split(','));
        row.setQC(qc.split(','));
        row.setReason(reason.split(','));
        // Opening all levels leaves the codes as the only thing that can decide the result.
        row.setModifyLevels(QStringLiteral("*"));
        row.setWriteLevels(QStringLiteral("*"));
        QTEST(right(&row), "granted");
    }

    // Present levels among the modify levels, save levels among the write
    // levels.
    void levels_data()
    {
        // The row under test modifies levels 1-2 and writes level 3, and holds the codes for both
        // create and modify.
        QTest::addColumn<int>("recLevel");
        QTest::addColumn<int>("saveLevel");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<bool>("create");
        QTest::newRow("both held") << 1 << 3 << true << true;
        // Creating has no present level to ask about, so level 3 blocks the change but not the
        // creation.
        QTest::newRow("present level not modifiable") << 3 << 3 << false << true;
        // Level 2 is among the modify levels, but saving asks the write levels, which hold 3
        // alone; both rights fail.
        QTest::newRow("save level not writable") << 1 << 2 << false << false;
        QTest::newRow("negative levels") << -1 << -1 << false << false;
    }

    void levels()
    {
        QFETCH(int, recLevel);
        QFETCH(int, saveLevel);
        VXrolePerm row(nullptr, 0);
        // Holding both codes means that a refusal can come only from the levels.
        row.setData({ "1", "2" });
        row.setModifyLevels(QStringLiteral("1-2"));
        row.setWriteLevels(QStringLiteral("3"));
        QTEST(EdcUserPerm::modifyData(&row, recLevel, saveLevel), "modify");
        QTEST(EdcUserPerm::createData(&row, saveLevel), "create");
    }

    // The same questions are asked before, during and after read-only mode, so the first block
    // proves that the later refusals come from the switch and not from the record.
    void readOnly()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        load(perm, { everything });
        const unsigned long long pid = 1500;
        QVERIFY(perm.createData(pid, 1, 1, 1) && perm.modifyData(pid, 1, 1, 1, 1) && perm.replyQc(pid, 1, 1, 1, 1));
        QVERIFY(perm.markLost(pid, 1, 1) && perm.needPassword(pid, 1, 1) && perm.addPatient());
        QVERIFY(perm.canModifyData(pid, 1, 1, 0) && perm.batchTab());
        QCOMPARE(perm.getLowestSignLevel(pid, 1, 1, 9), 9); // the Select menu right gives the fallback
        QCOMPARE(perm.signOffLevels(), (QList<int> { 1, 2, 3, 4, 5, 6, 7 }));

        perm.setDBReadOnly(true);
        QVERIFY(perm.isDBReadOnly());
        QVERIFY(!perm.createData(pid, 1, 1, 1) && !perm.writeData(pid, 1, 1, 1));
        QVERIFY(!perm.modifyData(pid, 1, 1, 1, 1) && !perm.ecModifyData(pid, 1, 1, 1, 1));
        QVERIFY(!perm.deleteData(pid, 1, 1, 1, 1) && !perm.createQc(pid, 1, 1, 1) && !perm.approveQc(pid, 1, 1, 1, 1));
        QVERIFY(!perm.replyQc(pid, 1, 1, 1, 1) && !perm.createRsn(pid, 1, 1, 1) && !perm.ecApproveRsn(pid, 1, 1, 1, 1));
        QVERIFY(!perm.markLost(pid, 1, 1) && !perm.needPassword(pid, 1, 1) && !perm.addPatient());
        QVERIFY(!perm.canModifyData(pid, 1, 1, 0) && !perm.batchTab());
        QVERIFY(perm.getSignLevels(pid, 1, 1).isEmpty());
        // Read-only gives 0 and not the caller's fallback of 9, unlike a patient no row covers,
        // where the fallback comes back.
        QCOMPARE(perm.getLowestSignLevel(pid, 1, 1, 9), 0);
        QVERIFY(perm.signOffLevels().isEmpty());
        // Seeing is not writing.
        QVERIFY(perm.isPlateVisible(pid, 1, 1) && perm.isRecordVisible(pid, 1, 1, 7));
        QVERIFY(perm.accessBlinded(pid, 1, 1) && perm.accessBlinded(1, false));
        QVERIFY(perm.viewInternalQc(pid, 1, 1, 0) && perm.viewAllInternalQc(pid, 1, 1, 0));

        perm.setDBReadOnly(false);
        QVERIFY(perm.createData(pid, 1, 1, 1));
        // Leaving read-only restores the keyed rights but not the sign-off list, which was emptied
        // when the mode was set and is not rebuilt by this call.
        QVERIFY(perm.signOffLevels().isEmpty());
    }

    // The record grants everything, but to patient 5000 only, so patient 1500 has no governing row
    // and each keyed right has to be refused.
    void noCoverage()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        // replace() edits in place, so it works on a copy of the shared constant.
        load(perm, { QString(everything).replace("<PATIENTS>*</PATIENTS>", "<PATIENTS>5000</PATIENTS>") });
        const unsigned long long pid = 1500;
        QVERIFY(!perm.findRolePerm(pid, 1, 1));
        QVERIFY(!perm.isPatientVisible(pid) && !perm.isPlateVisible(pid, 1, 1) && !perm.isVisitVisible(pid, 1));
        QVERIFY(!perm.accessBlinded(pid, 1, 1) && !perm.isRecordVisible(pid, 1, 1, 0));
        QVERIFY(!perm.viewInternalQc(pid, 1, 1, 0) && !perm.createData(pid, 1, 1, 1) && !perm.needPassword(pid, 1, 1));
        QVERIFY(!perm.markLost(pid, 1, 1) && !perm.canModifyData(pid, 1, 1, 1));
        QCOMPARE(perm.getRoleName(pid, 1, 1), QString());
        QVERIFY(perm.getRoleNames(pid).isEmpty());
        // Without a row the caller's own level is handed back unchanged.
        QCOMPARE(perm.getLowestSignLevel(pid, 1, 1, 4), 4);
        QVERIFY(perm.getSignLevels(pid, 1, 1).isEmpty());
        QVERIFY(!perm.allPatients);
        QCOMPARE(perm.patientRanges.GetRangeString(), QStringLiteral("5000"));
    }

    // Each record covers one visit with its own write levels, so the visit number selects which
    // levels a keyed question sees.
    void signLevels()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        load(perm,
            { "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>1</VISITS><PLATES>*</PLATES><WRITELEVELS>3-4</WRITELEVELS>"
              "<OSTTABS>1</OSTTABS>",
                "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>2</VISITS><PLATES>*</PLATES><WRITELEVELS>1-3</"
                "WRITELEVELS>",
                "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>3</VISITS><PLATES>*</PLATES><WRITELEVELS>0</"
                "WRITELEVELS>",
                "<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>4</VISITS><PLATES>*</PLATES><WRITELEVELS>0,5-9</"
                "WRITELEVELS>" });
        // Levels keep the order of first appearance and are not sorted: 3,4 from the first record,
        // 1,2 from the second as 3 is already there, then 0, then 5,6,7. Levels 8 and 9 of the
        // last range are dropped, as 7 is the highest.
        QCOMPARE(perm.signOffLevels(), (QList<int> { 3, 4, 1, 2, 0, 5, 6, 7 }));
        QCOMPARE(perm.getSignLevels(1500, 2, 1), (QList<int> { 1, 2, 3 }));
        QCOMPARE(perm.getSignLevels(1500, 4, 1), (QList<int> { 0, 5, 6, 7 }));
        QCOMPARE(perm.getLowestSignLevel(1500, 1, 1, 9), 3);
        QCOMPARE(perm.getLowestSignLevel(1500, 3, 1, 9), 0);
        // Level 0 is passed over when a higher one is held: 0,5-7 gives 5, while the record of
        // visit 3, holding nothing but 0, gives 0.
        QCOMPARE(perm.getLowestSignLevel(1500, 4, 1, 9), 5);
        // No record covers visit 5, so the fallback comes back.
        QCOMPARE(perm.getLowestSignLevel(1500, 5, 1, 9), 9);
    }

    void studyWide()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        load(perm,
            { "<NAME>A</NAME><SITES>1</SITES><PATIENTS>*</PATIENTS><VISITS>1-3</VISITS><PLATES>1-5</PLATES>"
              "<DATA>1</DATA><BLINDEDVAR>0</BLINDEDVAR><OSTTABS>1</OSTTABS><AUTOLOGOUTDEF>0</AUTOLOGOUTDEF>",
                "<NAME>B</NAME><SITES>2</SITES><PATIENTS>*</PATIENTS><VISITS>7</VISITS><PLATES>5-9</PLATES>"
                "<BLINDEDVAR>1</BLINDEDVAR><AUTOLOGOUTDEF>30</AUTOLOGOUTDEF><AUTOLOGOUTMAX>60</AUTOLOGOUTMAX>",
                "<NAME>A</NAME><AUTOLOGOUTDEF>15</AUTOLOGOUTDEF>" });
        // The name "A" occurs in two records and is listed once, in order of first appearance.
        QCOMPARE(perm.getRoleNames(), (QStringList { "A", "B" }));
        // The shortest timeout wins, but 0 does not compete: of 0, 30 and 15 the answer is 15.
        QCOMPARE(perm.getAutoLogoutDefault(), 15u);
        QCOMPARE(perm.getAutoLogoutMaximum(), 60u);
        QVERIFY(perm.isPlateVisible(9u) && !perm.isPlateVisible(10u));
        // Visit and plate must be covered by the same row: visit 2 belongs to A and plate 7 to B,
        // so the pair is refused although each is visible alone.
        QVERIFY(perm.isPlateVisible(2u, 5u) && !perm.isPlateVisible(2u, 7u) && perm.isPlateVisible(7u, 7u));
        QVERIFY(perm.isVisitVisible(7u) && !perm.isVisitVisible(5u));
        // Blinded fields: one covering row with the right suffices; a plate
        // no row covers gives no right.
        QVERIFY(perm.accessBlinded(5, false) && !perm.accessBlinded(1, false) && !perm.accessBlinded(10, false));
        // Adding patients goes by the site the windows work in.
        QVERIFY(!perm.addPatient());
        perm.currentSite = 1;
        // Record A covers site 1 and holds data code 1; B covers site 2 without data codes, so the
        // answer turns to no there.
        QVERIFY(perm.addPatient());
        perm.currentSite = 2;
        QVERIFY(!perm.addPatient());

        // A set that has never read a reply must answer with zero timeouts and no rights.
        EdcUserPerm none(&study, QStringLiteral("jo"));
        QCOMPARE(none.getAutoLogoutDefault(), 0u);
        QCOMPARE(none.getAutoLogoutMaximum(), 0u);
        QVERIFY(!none.hasToolPerm(EDC_TOOL_SETUP) && !none.hasReportPerm(QString(), false));
    }
};

OST_TEST(UserPermTest)

#include "tst_userperm.moc"
