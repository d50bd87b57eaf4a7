/*
 * Checks what a user may do with a whole record: change it, see it as writable, delete it, or
 * approve its queries and reasons. Setup builds a study with one plate and makes permissions for
 * it from a short reply; page(), query() and reason() make the records to ask about. The answers
 * depend on the record's status and level, the work mode, the save level and the levels granted,
 * so the tables vary these a few at a time. A Setup must outlive the permissions it makes, since
 * they are given the address of its study.
 */
#include "OstTest.h"
#include "PermFixture.h"

#include "ModelFixture.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"

#include <memory>

using namespace permfixture;

namespace {

// Study 254 with plate 7 of three fields (record indexes 7, 8 and 9; 8 is
// hidden, 9 masked).
struct Setup
{
    // Builds the study in dependency order: the module and its fields first, then the plate, then
    // the placing of the module on the plate, which yields the field references numbered here. The
    // numbers i + 3 are 3, 4 and 5; they are not the record indexes 7, 8 and 9 that the tests use.
    Setup()
    {
        addSites(study);
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"))->setHidden(Field::HIDDEN_YES);
        fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleNumber"))->setHidden(Field::HIDDEN_MASKED);
        plate = fixture::plate(study, 7);
        ModuleRef *ref = fixture::place(m, plate);
        // The key fields come first on a plate, so the module's fields
        // start at record index 7.
        for (int i = 0; i < 3; ++i)
            ref->moduleFields.at(i)->setNumber(unsigned(i + 3));
        plate->getFieldList(true);
    }

    // One permission record for every patient, visit and plate 7.
    std::unique_ptr<EdcUserPerm> perm(const QString &children, const QString &mode = QStringLiteral("RW"))
    {
        // The answer of loadXml is not checked, so a mistake in the children shows up later as a
        // missing right. The children come last in the record, after the fixed ranges.
        auto p = std::make_unique<EdcUserPerm>(&study, QStringLiteral("jo"));
        QString error;
        p->loadXml(reply("<SUCCESS>yes</SUCCESS><STUDYMODE>" + mode + "</STUDYMODE>"
                       + record("<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>7</PLATES>"
                                "<OSTTABS>3</OSTTABS>"
                           + children)),
            false, error, nullptr);
        return p;
    }

    Study study;
    // Plain pointer set by the constructor; Setup does not delete it.
    Plate *plate = nullptr;
};

// A record of plate 7 (or another) at a status and level.
std::unique_ptr<Record> page(int status, int level, unsigned int plateNumber = 7)
{
    // Status and level are the first two items of the line: page(3, 3) gives
    // "3|3|0001/0000001|254|7|2|1500|...". Site, patient and visit rights are "*" in Setup, so the
    // plate number decides whether a permission row applies.
    return std::make_unique<Record>(LocalLine::ofFile(
        QStringLiteral("%1|%2|0001/0000001|254|%3|2|1500|1|2|3|0|c|m|").arg(status).arg(level).arg(plateNumber)));
}

// Makes a query as a raw pointer to be handed to addQC. A usage of 1 is the default; the rows
// about internal queries use 2.
QC_record *query(int field, int problem, int status, int usage = 1)
{
    auto *q = new QC_record(unsigned(field));
    q->problem = problem;
    q->status = status;
    q->usage = usage;
    return q;
}

// The counterpart of query() for addRSN. The status numbers of the two are not the same scale: a 3
// is pending for a reason but resolved for a query.
RSN_record *reason(int field, int status)
{
    auto *r = new RSN_record(unsigned(field));
    r->status = status;
    return r;
}

// The first list holds the actions: in the tables below 1 is create, 2 modify, 3 delete and 7
// change by edit checks. The other two hold the levels a record may be changed from and written
// to. An empty argument still writes its element, which then grants nothing.
QString rights(const QString &data, const QString &modify, const QString &write)
{
    return "<DATA>" + data + "</DATA><MODIFYLEVELS>" + modify + "</MODIFYLEVELS><WRITELEVELS>" + write
        + "</WRITELEVELS>";
}

} // namespace

// Whether a whole record may be changed, must be shown read-only, may be
// deleted, and has queries or reasons for the user to approve.
class RecordPermTest : public QObject
{
    Q_OBJECT
private slots:
    // Guards the fixture itself: if the record indexes or hidden states moved, the rows for fields
    // 7, 8 and 9 would test something else without saying so.
    void fixtureFields()
    {
        Setup s;
        QVERIFY(s.plate->getField(7));
        QCOMPARE(s.plate->getField(8)->getHidden(), Field::HIDDEN_YES);
        QCOMPARE(s.plate->getField(9)->getHidden(), Field::HIDDEN_MASKED);
        QCOMPARE(s.plate->getField(7)->getHidden(), Field::HIDDEN_NO);
    }

    // The "work" column is the number behind EDC_Work: 1 is edit mode, 2 another mode. "byUser"
    // and "byEc" tell who may make the change, the user or the edit checks.
    void editableAndReadonly_data()
    {
        QTest::addColumn<QString>("perm");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("saveLevel");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("byEc");
        QTest::addColumn<bool>("readonly");

        // A new record is judged by the level it would be saved at. Level 0 is not among the write
        // levels, so the create right does not help; the next row saves at 2 and passes.
        QTest::newRow("new, no create at 0")
            << rights("1", "", "2") << 1 << 0 << true << 2 << 0 << false << false << false << true;
        QTest::newRow("new, create at save level")
            << rights("1", "", "2") << 1 << 0 << true << 2 << 2 << true << true << false << false;
        QTest::newRow("new, create at 0")
            << rights("1", "", "0") << 1 << 0 << true << 2 << 0 << true << true << false << false;
        // All levels are granted, yet a pending record at level 3 cannot be saved at level 0.
        QTest::newRow("pending, save level 0")
            << rights("2", "0-7", "0-7") << 3 << 3 << false << 2 << 0 << false << false << false << true;
        // Edit mode saves at the record's own level 3, not at 5.
        QTest::newRow("pending, edit mode")
            << rights("2", "3", "3") << 3 << 3 << false << 1 << 5 << true << true << false << false;
        // The save level 5 is granted but not used in edit mode: the record would be written at
        // its own level 3, which is not.
        QTest::newRow("pending, edit mode, level 5 only")
            << rights("2", "3", "5") << 3 << 3 << false << 1 << 5 << false << false << false << true;
        // The same rights as in the row before, in another mode: now the write goes to level 5 and
        // is allowed.
        QTest::newRow("other mode saves at the save level")
            << rights("2", "3", "5") << 3 << 3 << false << 2 << 5 << true << true << false << false;
        // A record that only edit checks may change counts as editable and is not shown read-only,
        // though the user has no right to modify it.
        QTest::newRow("edit checks only")
            << rights("7", "1-2", "1-2") << 1 << 1 << false << 2 << 2 << true << false << true << false;
        // Editable and read-only are not opposites: a record that can be deleted but not changed
        // answers false to both.
        QTest::newRow("delete only") << rights("3", "1", "2") << 1 << 1 << false << 2 << 2 << false << false << false
                                     << false;
        // The create right does not count for a record that already exists, whatever levels are
        // granted.
        QTest::newRow("no rights") << rights("1,4,5", "0-7", "0-7") << 1 << 1 << false << 2 << 2 << false << false
                                   << false << true;
    }

    void editableAndReadonly()
    {
        QFETCH(QString, perm);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(bool, isNew);
        QFETCH(int, work);
        QFETCH(int, saveLevel);
        Setup s;
        auto p = s.perm(perm);
        auto r = page(status, level);
        r->isNew = isNew;
        // Both start as true so that a refusal has to write false into them.
        bool byUser = true;
        bool byEc = true;
        QTEST(p->isRecEditable(r.get(), EDC_Work(work), saveLevel, byUser, byEc), "editable");
        QTEST(byUser, "byUser");
        QTEST(byEc, "byEc");
        QTEST(p->isRecReadonly(r.get(), EDC_Work(work), saveLevel), "readonly");
    }

    // A lost page is never changed or deleted; it is shown writable when its
    // marker's level may be changed or deleted.
    void lostRecord_data()
    {
        QTest::addColumn<QString>("perm");
        QTest::addColumn<bool>("readonly");
        // The marker made in lostRecord() has level 2 and the page level 4. Here 2 is the level
        // granted, so the marker's level is the one that counts.
        QTest::newRow("modify from the marker's level") << rights("2", "2", "3") << false;
        QTest::newRow("delete from the marker's level") << rights("3", "2", "3") << false;
        // Level 4 matches the page but not the marker, so the page stays read-only.
        QTest::newRow("record level does not count") << rights("2,3", "4", "3") << true;
        QTest::newRow("no right") << rights("1", "0-7", "0-7") << true;
    }

    void lostRecord()
    {
        QFETCH(QString, perm);
        Setup s;
        auto p = s.perm(perm);
        auto r = page(0, 4);
        auto *marker = new LOST_record;
        marker->level = 2;
        r->setLOST(marker);
        QVERIFY(r->isLost(false));
        bool byUser = false;
        bool byEc = false;
        QVERIFY(!p->isRecEditable(r.get(), EDC_WORK_MODIFY, 3, byUser, byEc));
        QVERIFY(!p->isRecDeletable(r.get(), EDC_WORK_MODIFY, 3));
        QTEST(p->isRecReadonly(r.get(), EDC_WORK_MODIFY, 3), "readonly");

        // A lost page without a marker has no level to judge by and is read-only, even with the
        // rights of the first rows.
        auto unmarked = page(0, 4);
        QVERIFY(p->isRecReadonly(unmarked.get(), EDC_WORK_MODIFY, 3));
    }

    void deletable_data()
    {
        QTest::addColumn<QString>("perm");
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("withReason");
        QTest::addColumn<bool>("deletable");
        const QString del = rights("3", "1", "1");
        // Problem 21 concerns the page and goes with it; problem 1 in the next row is a query on
        // data and blocks the deletion unless queries may be deleted too.
        QTest::newRow("page-level query needs no query right") << del << 21 << false << true;
        QTest::newRow("data query needs a delete right") << del << 1 << false << false;
        // The right for edit checks is enough to remove the query. It is number 9 for queries but
        // 8 for reasons, as the row further down shows.
        QTest::newRow("edit-check query delete") << del + "<QC>9</QC>" << 1 << false << true;
        QTest::newRow("reason needs a delete right") << del << 0 << true << false;
        QTest::newRow("edit-check reason delete") << del + "<REASON>8</REASON>" << 0 << true << true;
        // The right to delete queries does not replace the right to delete the record, even when
        // the record has no query.
        QTest::newRow("no record delete") << rights("2", "1", "1") + "<QC>3</QC>" << 0 << false << false;
    }

    void deletable()
    {
        QFETCH(QString, perm);
        QFETCH(int, problem);
        QFETCH(bool, withReason);
        Setup s;
        auto p = s.perm(perm);
        auto r = page(1, 1);
        // Problem 0 in the table means no query at all.
        if (problem)
            r->addQC(query(7, problem, 1));
        if (withReason)
            r->addRSN(reason(7, 1));
        QTEST(p->isRecDeletable(r.get(), EDC_WORK_MODIFY, 1), "deletable");
    }

    void reviewable_data()
    {
        QTest::addColumn<QString>("perm");
        QTest::addColumn<QList<int>>("queries"); // field, status, use per query
        QTest::addColumn<QList<int>>("reasons"); // field, status per reason
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("approvable");
        QTest::addColumn<bool>("pending");
        // No data right is needed to approve, just number 4 for queries and for reasons.
        const QString approve = rights("", "1", "1") + "<QC>4</QC><REASON>4</REASON>";
        // The first query is approvable but not pending, the second is pending. The search must go
        // on after the first hit, or "pending" would stay false.
        QTest::newRow("second query pending")
            << approve << QList<int> { 7, 1, 1, 7, 0, 1 } << QList<int> {} << true << true << true;
        // Approvable items make the answer true even if none of them waits for a decision.
        QTest::newRow("nothing pending") << approve << QList<int> { 7, 1, 1 } << QList<int> { 7, 1 } << true << true
                                         << false;
        QTest::newRow("pending reason") << approve << QList<int> {} << QList<int> { 7, 3 } << true << true << true;
        QTest::newRow("no approve right")
            << rights("", "1", "1") << QList<int> { 7, 0, 1 } << QList<int> { 7, 0 } << false << false << false;
        // With INTERNALQC 1 an internal query can be seen once it is resolved. At status 1 it is
        // not, so it does not count; at status 3 in the next row it does, without being pending.
        QTest::newRow("unresolved internal, resolved view")
            << approve + "<GETLEVELS>1</GETLEVELS><INTERNALQC>1</INTERNALQC>" << QList<int> { 7, 1, 2 } << QList<int> {}
            << false << false << false;
        QTest::newRow("resolved internal, resolved view")
            << approve + "<GETLEVELS>1</GETLEVELS><INTERNALQC>1</INTERNALQC>" << QList<int> { 7, 3, 2 } << QList<int> {}
            << true << true << false;
        // INTERNALQC 2 shows internal queries at any status, so the unresolved one counts and is
        // pending.
        QTest::newRow("internal, all view") << approve + "<GETLEVELS>1</GETLEVELS><INTERNALQC>2</INTERNALQC>"
                                            << QList<int> { 7, 0, 2 } << QList<int> {} << true << true << true;
        // Without an INTERNALQC element not even a resolved internal query is seen, despite the
        // approve right.
        QTest::newRow("internal, no view")
            << approve << QList<int> { 7, 3, 2 } << QList<int> {} << false << false << false;
        // A query or reason on a field the user may not see must not reveal itself through the
        // answer; masked fields are treated like hidden ones.
        QTest::newRow("hidden field, not blinded")
            << approve << QList<int> { 8, 0, 1 } << QList<int> { 8, 0 } << false << false << false;
        QTest::newRow("masked field, not blinded")
            << approve << QList<int> { 9, 0, 1 } << QList<int> { 9, 3 } << false << false << false;
        QTest::newRow("hidden field, blinded") << approve + "<BLINDEDVAR>1</BLINDEDVAR>" << QList<int> { 8, 0, 1 }
                                               << QList<int> {} << true << true << true;
    }

    void reviewable()
    {
        QFETCH(QString, perm);
        QFETCH(QList<int>, queries);
        QFETCH(QList<int>, reasons);
        Setup s;
        auto p = s.perm(perm);
        auto r = page(1, 1);
        // Takes three numbers per query, and i / 3 + 1 gives each its own problem number: the list
        // 7,1,1,7,0,1 makes problems 1 and 2 on field 7.
        for (int i = 0; i + 2 < queries.size(); i += 3)
            r->addQC(query(queries.at(i), i / 3 + 1, queries.at(i + 1), queries.at(i + 2)));
        for (int i = 0; i + 1 < reasons.size(); i += 2)
            r->addRSN(reason(reasons.at(i), reasons.at(i + 1)));
        bool approvable = false;
        bool pending = false;
        QTEST(p->isReviewable(r.get(), EDC_WORK_VALIDATE, 1, approvable, pending), "answer");
        QTEST(approvable, "approvable");
        QTEST(pending, "pending");
    }

    // A null or empty record, a new one, or one that no row governs (or
    // whose plate the study lacks) gets the negative answer.
    void negativeAnswers()
    {
        Setup s;
        auto p = s.perm(rights("1,2,3,7", "0-7", "0-7") + "<QC>4</QC>");
        bool a = true;
        bool b = true;
        Record empty;
        auto other = page(1, 1, 8);
        // The cast gives the three items one type, without which the loop's list cannot be
        // deduced. The last record is on plate 8, for which no permission row exists.
        for (Record *r : { static_cast<Record *>(nullptr), &empty, other.get() }) {
            QVERIFY(!p->isRecEditable(r, EDC_WORK_MODIFY, 1, a, b));
            QVERIFY(p->isRecReadonly(r, EDC_WORK_MODIFY, 1));
            QVERIFY(!p->isRecDeletable(r, EDC_WORK_MODIFY, 1));
            QVERIFY(!p->isReviewable(r, EDC_WORK_MODIFY, 1, a, b));
        }
        // This record has a pending query and the approve right applies to it; being new is enough
        // to refuse it.
        auto fresh = page(1, 1);
        fresh->isNew = true;
        fresh->addQC(query(7, 1, 0));
        QVERIFY(!p->isReviewable(fresh.get(), EDC_WORK_MODIFY, 1, a, b));

        // The number matches the records, so the permission row applies, but the study has no
        // plate 7 to look the field up on.
        Study bare;
        bare.number = 254;
        EdcUserPerm noPlates(&bare, QStringLiteral("jo"));
        QString error;
        noPlates.loadXml(reply("<SUCCESS>yes</SUCCESS>"
                             + record("<SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>7</PLATES>"
                                      "<QC>4</QC><MODIFYLEVELS>1</MODIFYLEVELS><WRITELEVELS>1</WRITELEVELS>")),
            false, error, nullptr);
        auto withQuery = page(1, 1);
        withQuery->addQC(query(7, 1, 0));
        QVERIFY(!noPlates.isReviewable(withQuery.get(), EDC_WORK_MODIFY, 1, a, b));
        // The same record with a study that has the plate is reviewable, which shows that the
        // missing plate caused the refusal above.
        QVERIFY(s.perm(rights("", "1", "1") + "<QC>4</QC>")->isReviewable(withQuery.get(), EDC_WORK_MODIFY, 1, a, b));
    }

    void readOnlyStudy()
    {
        Setup s;
        // Grants plenty, so that the refusals below can come from the mode "RO" alone.
        auto p = s.perm(rights("1,2,3,7", "0-7", "0-7") + "<QC>3,4</QC><REASON>3,4</REASON>", QStringLiteral("RO"));
        auto r = page(1, 1);
        r->addQC(query(7, 1, 0));
        bool a = true;
        bool b = true;
        QVERIFY(!p->isRecEditable(r.get(), EDC_WORK_MODIFY, 1, a, b));
        // The refusal must also clear both outputs, which were set to true beforehand.
        QVERIFY(!a && !b);
        QVERIFY(p->isRecReadonly(r.get(), EDC_WORK_MODIFY, 1));
        QVERIFY(!p->isRecDeletable(r.get(), EDC_WORK_MODIFY, 1));
        QVERIFY(!p->isReviewable(r.get(), EDC_WORK_MODIFY, 1, a, b));
        QVERIFY(!a && !b);

        // Lifting the state brings the rights back without a new reply: the read-only mode hides
        // the loaded rows and does not remove them.
        p->setDBReadOnly(false);
        QVERIFY(p->isRecEditable(r.get(), EDC_WORK_MODIFY, 1, a, b));
        QVERIFY(p->isRecDeletable(r.get(), EDC_WORK_MODIFY, 1));
        QVERIFY(p->isReviewable(r.get(), EDC_WORK_MODIFY, 1, a, b));
    }
};

OST_TEST(RecordPermTest)

#include "tst_recordperm.moc"
