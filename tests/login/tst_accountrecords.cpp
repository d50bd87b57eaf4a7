/*
 * Builds user, role, permission-row and assignment records from lists of strings and compares
 * their getters, setters, copies and written-out lists with expected values. Four helpers each
 * return a fresh, valid list for one kind of record, and the tests change one field or cut the
 * list short to reach an edge case. The position of a field is its meaning, so the indexes used in
 * the tests must follow the order in the helpers. Qt Test runs a slot once for each row of the
 * slot with the same name plus "_data", and QFETCH and QTEST find the columns by name and type.
 * The tests share no data members, so they can run alone or in any order.
 */
#include "OstTest.h"

#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuser.h"
#include "login/VXuserRole.h"

namespace {

// Sixteen fields, the number a user record writes. Index 0 is the login name, 1 the status, 11 the
// e-mail address, 12 the language, 13 the receipt setting and 14 the router permission. A
// seventeenth field, the password expiry, may follow when reading.
QStringList userFields()
{
    return { "jo", "0", "Jo Doe", "Clinic", "1 Main St", "Town", "ST", "12345", "Land", "555-1", "555-2",
        "jo@example.org", "0", "1", "1", "3,7" };
}

// Twelve fields: role number, study, status, name and description, then at index 5 the tabs, 6 and
// 7 the two report lists, 8 the tasks, 9 the tools, and 10 and 11 the default and maximum
// automatic logout.
QStringList roleFields()
{
    return { "12", "254", "0", "Monitor", "Looks at data", "1-3,5", "a,b", "*", "4", "2,9", "30", "60" };
}

// Thirteen fields, with the role number first and the row's own number second. Index 2 is the
// status, 5 a list of codes, 10 the levels, 11 the blinded flag and 12 the internal query view.
QStringList rowFields()
{
    return { "12", "5", "2", "1-3,5", "*", "1,2,3", "4,5", "", "0-7", "1-2", "2", "1", "2" };
}

// Six fields: login name, role number, the assignment's own number, status, sites and patients.
// The star for the sites must come back as a star, not as a written-out range.
QStringList assignFields()
{
    return { "jo", "12", "8", "1", "*", "1001-1050,2001" };
}

} // namespace

// The user, role, permission-row and assignment records travel as field
// lists: what currentValues writes reads back the same, and the field tests
// name the first field that fails.
class AccountRecordsTest : public QObject
{
    Q_OBJECT
private slots:
    void userFieldList()
    {
        QStringList in = userFields();
        in << QStringLiteral("2027-01-31");
        VXuser u(in);
        QVERIFY(!u.isNew());
        QCOMPARE(u.loginName(), QStringLiteral("jo"));
        QCOMPARE(u.pwdExpiry(), QStringLiteral("2027-01-31"));
        QCOMPARE(u.receipt(), EDC_Receipt(1));
        QVERIFY(u.routerPerm());
        // The expiry is read from the seventeenth field but not written, so the result equals the
        // sixteen fields without the date added above.
        QCOMPARE(u.currentValues(), userFields());

        // Fifteen fields: only the login name is taken.
        VXuser shortList(QStringList(userFields().mid(0, 15)));
        QCOMPARE(shortList.loginName(), QStringLiteral("jo"));
        QCOMPARE(shortList.fullName(), QString());
        // The list holds status 0, yet the inactive default comes out, which shows that the fields
        // after the name were ignored.
        QCOMPARE(shortList.status(), EDC_STATUS_INACTIVE);
        QCOMPARE(shortList.receipt(), EDC_RECEIPT_DEFAULT);

        QStringList noName = userFields();
        noName[0].clear();
        // An empty login name is replaced, so the record still has a name to be found by.
        QCOMPARE(VXuser(noName).loginName(), QStringLiteral("unknown"));

        // A date of zeros stands for no expiry and reads back as empty text.
        u.setPwdExpiry(QStringLiteral("0000-00-00"));
        QCOMPARE(u.pwdExpiry(), QString());
        VXuser copy(&u, QStringLiteral("kim"));
        QVERIFY(copy.isNew());
        QCOMPARE(copy.loginName(), QStringLiteral("kim"));
        QCOMPARE(copy.status(), EDC_STATUS_INACTIVE);
        QCOMPARE(copy.email(), QStringLiteral("jo@example.org"));
        // Name and status are the two fields the copy sets for itself, so the comparison starts at
        // index 2. A copy starts inactive even though its source has status 0.
        QCOMPARE(copy.currentValues().mid(2), u.currentValues().mid(2));
        // An empty list is refused, after the defaults came back.
        QVERIFY(!u.setValues({}));
        // A false return does not mean that the user is unchanged: the full name is gone and only
        // the login name is seen to survive. Callers that need the old values must keep them
        // before the call.
        QCOMPARE(u.fullName(), QString());
        QCOMPARE(u.loginName(), QStringLiteral("jo"));

        VXuser fresh(QStringLiteral("new"));
        QCOMPARE(fresh.currentValues(),
            (QStringList { "new", "1", "", "", "", "", "", "", "", "", "", "", "0", "2", "0", "" }));
    }

    void userAdmin_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<unsigned int>("study");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("vxAdmin");
        QTest::newRow("listed") << "3,7" << 7u << true << false;
        // Study 0 asks whether the user administers any study at all, so a list with one entry is
        // enough, while the empty list in the last row still gives false.
        QTest::newRow("any study") << "3,7" << 0u << true << false;
        QTest::newRow("not listed") << "3,7" << 5u << false << false;
        // The list is split at the commas without trimming, so the second entry is " 7" and does
        // not match study 7.
        QTest::newRow("blank kept") << "3, 7" << 7u << false << false;
        QTest::newRow("system") << "-1" << 99u << true << true;
        // The star covers each study but does not make a system administrator; that takes -1, as
        // in the row before.
        QTest::newRow("every study") << "*" << 99u << true << false;
        QTest::newRow("none") << "" << 0u << false << false;
    }

    void userAdmin()
    {
        QFETCH(QString, list);
        QFETCH(unsigned int, study);
        VXuser u(QStringLiteral("jo"));
        u.setStudyAdmin(list);
        QTEST(u.isAdmin(study), "admin");
        QTEST(u.isVXAdmin(), "vxAdmin");
    }

    void roleFieldList()
    {
        VXrole r(roleFields());
        QVERIFY(!r.isNew());
        QCOMPARE(r.roleID(), 12u);
        QCOMPARE(*r.vxReports(), (QStringList { "a", "b" }));
        QVERIFY(r.ostrellaTabs()->isInRange(5) && !r.ostrellaTabs()->isInRange(4));
        QCOMPARE(r.currentValues(), roleFields());

        // Tab text with blanks comes back without them.
        r.setOstrellaTabs(QStringLiteral("1 - 3, 5"));
        QCOMPARE(r.currentValues().at(5), QStringLiteral("1-3,5"));
        r.setOstrellaTabs(QStringLiteral("*"));
        QCOMPARE(r.currentValues().at(5), QStringLiteral("*"));
        r.setVXReports(QStringLiteral("a,,b"));
        QCOMPARE(*r.vxReports(), (QStringList { "a", "b" }));
        // Empty text must give an empty list, not a list holding one empty name.
        r.setVXReports(QString());
        QVERIFY(r.vxReports()->isEmpty());
    }

    void roleAutoLogout_data()
    {
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("max");
        QTest::addColumn<unsigned int>("gotDef");
        QTest::addColumn<unsigned int>("gotMax");
        // The maximum may not lie below the default: with 30 and 10 the default stays and the
        // maximum becomes 30. Values above 1440 are cut to 1440, and text that is no number counts
        // as 0.
        QTest::newRow("maximum raised to default") << "30"
                                                   << "10" << 30u << 30u;
        QTest::newRow("both cut") << "3000"
                                  << "5000" << 1440u << 1440u;
        QTest::newRow("not a number") << "x"
                                      << "20" << 0u << 20u;
    }

    void roleAutoLogout()
    {
        QFETCH(QString, def);
        QFETCH(QString, max);
        QStringList f = roleFields();
        f[10] = def;
        f[11] = max;
        VXrole r(f);
        QTEST(r.autoLogoutDefault(), "gotDef");
        QTEST(r.autoLogoutMaximum(), "gotMax");

        // Ten or eleven fields: the constructor sets 0, setValues keeps.
        VXrole shortRole(QStringList(roleFields().mid(0, 11)));
        // The list still has 30 at index 10, but the two logout values are taken only as a pair,
        // so without index 11 the default is 0.
        QCOMPARE(shortRole.autoLogoutDefault(), 0u);
        r.setValues(roleFields().mid(0, 11), true);
        QTEST(r.autoLogoutDefault(), "gotDef");

        VXrole s(254, QStringLiteral("R"), 1);
        s.setAutoLogoutDefault(2000);
        s.setAutoLogoutMaximum(0);
        QCOMPARE(s.autoLogoutDefault(), 1440u);
        // Set through the setter, a maximum of 0 stays 0 although the default is 1440; raising it
        // to the default is seen only when a field list is read.
        QCOMPARE(s.autoLogoutMaximum(), 0u);
    }

    void roleSetValuesAndCopy()
    {
        VXrole r(254, QStringLiteral("Monitor"), 3);
        QCOMPARE(r.status(), EDC_STATUS_NEW);
        QCOMPARE(r.roleName(true), QStringLiteral("Monitor"));
        r.setStatus(EDC_STATUS_INACTIVE);
        QCOMPARE(r.roleName(true), QStringLiteral("Monitor (inactive)"));
        QCOMPARE(r.roleName(false), QStringLiteral("Monitor"));

        // The second argument decides whether the role number is taken from the list. With false
        // the role keeps 3 although the list says 12; with true it takes 12, but a 0 in the list
        // is ignored even then.
        QVERIFY(r.setValues(roleFields(), false));
        QCOMPARE(r.roleID(), 3u);
        QStringList zero = roleFields();
        zero[0] = QStringLiteral("0");
        r.setValues(zero, true);
        QCOMPARE(r.roleID(), 3u);
        r.setValues(roleFields(), true);
        QCOMPARE(r.roleID(), 12u);
        // Unlike a user, a role keeps its fields when an empty list is refused: the copy made
        // below still has the description, tabs and reports read before.
        QVERIFY(!r.setValues({}, true));

        r.setStudyReports(QStringLiteral("s1,s2"));
        VXrole other(&r, 300, QStringLiteral("Copy"), 9);
        QVERIFY(other.isNew());
        QVERIFY(other.studyReports()->isEmpty());
        QCOMPARE(other.vxTools()->GetRangeString(), r.vxTools()->GetRangeString());
        // Study reports belong to one study, so a copy from study 254 to 300 loses them, seen as
        // the empty text at index 7. A copy within 254 keeps them, and so does a list containing a
        // star, with both its entries.
        QCOMPARE(other.currentValues().mid(3, 5), (QStringList { "Copy", "Looks at data", "1-3,5", "a,b", "" }));
        QCOMPARE(*VXrole(&r, 254, QStringLiteral("Same"), 9).studyReports(), (QStringList { "s1", "s2" }));
        r.setStudyReports(QStringLiteral("s1,*"));
        QCOMPARE(VXrole(&r, 300, QStringLiteral("All"), 9).studyReports()->size(), 2);
    }

    void rowFieldList()
    {
        VXrole role(254, QStringLiteral("Monitor"), 12);
        VXrolePerm row(&role, rowFields());
        QCOMPARE(row.id(), 5u);
        QVERIFY(row.blindedVar());
        QCOMPARE(row.internalQC(), EDC_VIEW_IQC_ALL);
        QCOMPARE(row.currentValues(), rowFields());

        VXrolePerm copy(&role, &row, 6);
        QStringList expected = rowFields();
        expected[1] = QStringLiteral("6");
        // Only index 1, the row's own number, differs in a copy; the status is carried over as
        // well.
        QCOMPARE(copy.currentValues(), expected);

        VXrolePerm fresh(&role, 1);
        QCOMPARE(fresh.currentValues(), (QStringList { "12", "1", "2", "", "", "", "", "", "", "", "", "0", "0" }));
    }

    void rowCodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("data filter") << "data" << QStringList { "0", "1", "5", "10", "11", "x" }
                                     << QStringList { "1", "5", "10" };
        QTest::newRow("query 6 and 12 refused") << "qc" << QStringList { "6", "12" } << QStringList {};
        // Codes are sorted as numbers: 7 comes before 11, while a sort as text would put 11 first.
        QTest::newRow("query ascending") << "qc" << QStringList { "11", "7" } << QStringList { "7", "11" };
        // Blanks around a code are trimmed, but a code with a letter behind it is dropped whole
        // instead of being read as 3.
        QTest::newRow("blank before a code") << "qc" << QStringList { " 3", "3a" } << QStringList { "3" };
        QTest::newRow("reason 5 refused") << "reason" << QStringList { "5" } << QStringList {};
        QTest::newRow("reason repeats") << "reason" << QStringList { "9", "4", "4" } << QStringList { "4", "9" };
    }

    void rowCodes()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, codes);
        // The code setters do not need a role, so the row is made with a null one.
        VXrolePerm row(nullptr, 0);
        if (kind == "data")
            row.setData(codes);
        else if (kind == "qc")
            row.setQC(codes);
        else
            row.setReason(codes);
        const QStringList got = kind == "data" ? row.dataSL() : kind == "qc" ? row.qcSL() : row.reasonSL();
        QTEST(got, "stored");
    }

    void assignmentFieldList()
    {
        VXuser user(QStringLiteral("jo"));
        VXrole role(254, QStringLiteral("Monitor"), 12);
        VXuserRole a(&user, &role, assignFields());
        QCOMPARE(a.id(), 8u);
        QCOMPARE(a.status(), EDC_STATUS_INACTIVE);
        QCOMPARE(a.currentValues(), assignFields());

        // sites() gives a copy.
        Q_UINT32RangeList sites = a.sites();
        sites.clear();
        QCOMPARE(a.sites().GetRangeString(), QStringLiteral("*"));

        VXuser other(QStringLiteral("kim"));
        VXuserRole copy(&a, &other, 9);
        // The name comes from the new user and the number from the last argument; role, status,
        // sites and patients come from the source. The permission pointer is not carried over and
        // starts as null.
        QCOMPARE(copy.currentValues(), (QStringList { "kim", "12", "9", "1", "*", "1001-1050,2001" }));
        QVERIFY(!copy.rolePerm);

        VXuserRole fresh(&user, &role, 0u);
        QCOMPARE(fresh.status(), EDC_STATUS_NEW);
        QVERIFY(fresh.sites().isEmpty() && fresh.patients().isEmpty() && !fresh.rolePerm);
    }

    void fieldTests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<unsigned int>("index");

        // The list is taken by value, so each row changes its own copy. The index must lie within
        // the list.
        auto with = [](QStringList f, int i, const QString &v) {
            f[i] = v;
            return f;
        };
        QTest::newRow("user ok") << "user" << userFields() << true << 0u;
        // The parentheses append the text to the list; without them it would be passed on as the
        // value of the next column. The expiry is not checked as a date, since "x" passes.
        QTest::newRow("user with expiry") << "user" << (userFields() << "x") << true << 0u;
        // With a wrong number of fields the index names the first one lacking or the first one too
        // many: fifteen user fields give 15, eighteen give 17.
        QTest::newRow("user fifteen") << "user" << userFields().mid(0, 15) << false << 15u;
        QTest::newRow("user eighteen") << "user"
                                       << (userFields() << "x"
                                                        << "y")
                                       << false << 17u;
        QTest::newRow("user status 3") << "user" << with(userFields(), 1, "3") << false << 1u;
        QTest::newRow("user language 1") << "user" << with(userFields(), 12, "1") << false << 12u;
        QTest::newRow("user receipt 3") << "user" << with(userFields(), 13, "3") << false << 13u;
        QTest::newRow("user router 2") << "user" << with(userFields(), 14, "2") << false << 14u;
        QTest::newRow("user blanks around") << "user" << with(userFields(), 1, " 2 ") << true << 0u;

        QTest::newRow("role ok") << "role" << roleFields() << true << 0u;
        QTest::newRow("role ten") << "role" << roleFields().mid(0, 10) << true << 0u;
        // A role may leave out the two logout fields, so ten are enough. With nine the index is
        // 11, not 9, unlike the other records.
        QTest::newRow("role nine") << "role" << roleFields().mid(0, 9) << false << 11u;
        QTest::newRow("role status 3") << "role" << with(roleFields(), 2, "3") << false << 2u;
        QTest::newRow("role number") << "role" << with(roleFields(), 0, "-1") << false << 0u;
        QTest::newRow("role tools letter") << "role" << with(roleFields(), 9, "2,a") << false << 9u;
        QTest::newRow("role tabs") << "role" << with(roleFields(), 5, "1;2") << false << 5u;
        QTest::newRow("role tasks") << "role" << with(roleFields(), 8, "**") << false << 8u;
        QTest::newRow("role logout") << "role" << with(roleFields(), 11, "x") << false << 11u;

        QTest::newRow("row ok") << "row" << rowFields() << true << 0u;
        QTest::newRow("row twelve") << "row" << rowFields().mid(0, 12) << false << 12u;
        QTest::newRow("row fourteen") << "row" << (rowFields() << "") << false << 13u;
        QTest::newRow("row signed status") << "row" << with(rowFields(), 2, "-4") << true << 0u;
        QTest::newRow("row status 3") << "row" << with(rowFields(), 2, "3") << false << 2u;
        // Code fields take single numbers between commas, so a range such as 1-3 fails here
        // although index 3 of the same row accepts one.
        QTest::newRow("row codes minus") << "row" << with(rowFields(), 5, "1-3") << false << 5u;
        QTest::newRow("row levels") << "row" << with(rowFields(), 10, "x") << false << 10u;
        QTest::newRow("row blinded 2") << "row" << with(rowFields(), 11, "2") << false << 11u;
        QTest::newRow("row internal 3") << "row" << with(rowFields(), 12, "3") << false << 12u;

        QTest::newRow("assignment ok") << "assign" << with(assignFields(), 0, "any | text") << true << 0u;
        QTest::newRow("assignment five") << "assign" << assignFields().mid(0, 5) << false << 5u;
        QTest::newRow("assignment seven") << "assign" << (assignFields() << "") << false << 6u;
        QTest::newRow("assignment role") << "assign" << with(assignFields(), 1, "r") << false << 1u;
        QTest::newRow("assignment status 3") << "assign" << with(assignFields(), 3, "3") << false << 3u;
        QTest::newRow("assignment number") << "assign" << with(assignFields(), 2, "") << false << 2u;
        QTest::newRow("assignment sites") << "assign" << with(assignFields(), 4, "1,x") << false << 4u;
        QTest::newRow("assignment patients") << "assign" << with(assignFields(), 5, "10a") << false << 5u;
    }

    void fieldTests()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(bool, valid);
        unsigned int index = 0;
        bool got = false;
        if (kind == "user")
            got = VXuser::isRecordValid(fields, index);
        else if (kind == "role")
            got = VXrole::isRecordValid(fields, index);
        else if (kind == "row")
            got = VXrolePerm::isRecordValid(fields, index);
        else
            got = VXuserRole::isRecordValid(fields, index);
        QCOMPARE(got, valid);
        // For a valid record the index column is only a filler and is not compared.
        if (!valid)
            QTEST(index, "index");
    }
};

OST_TEST(AccountRecordsTest)

#include "tst_accountrecords.moc"
