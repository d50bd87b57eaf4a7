/*
 * Assigns values to record fields as a running check would, then looks at what the page shows and
 * keeps. An assignment first rewrites the shared exec_data text and then notifies the handler,
 * which updates the field at once, holds the change back until updateEcValue runs, or leaves the
 * field alone. The page logs what it is told in page.shown, so the tests clear that log before the
 * step they want to observe.
 */
#include "OstTest.h"

#include "EcPageFixture.h"

using namespace ectest;

namespace {

// What the interpreter does on an assignment: the work record's field
// takes the value, then the handler hears of it.
void assign(EdcEC *ec, int position, const QString &value)
{
    // The position counts the pieces between the bars from 0, so 7 replaces the eighth piece. The
    // piece must exist already, because indexing does not extend the list.
    QStringList parts = QString::fromUtf8(exec_data.data).split(QLatin1Char('|'));
    parts[position] = value;
    const QByteArray text = parts.join(QLatin1Char('|')).toUtf8();
    std::free(exec_data.data);
    exec_data.data = ec_strdup(text.constData());
    // Length and changed flag are brought in line with the new text before the handler is called,
    // so it never sees a new text with an old length.
    exec_data.data_len = int(text.size());
    exec_data.changed = 1;
    ec->field_changed_handler(position);
}

// Field 7 is set up to compare as a number and field 11 is made the current field. The name in
// callbuf turns up in the reasons, as in "Set by edit check t". The log is cleared last, so that
// entries caused by the setup itself do not show in the tests.
struct AssignBench : PageBench
{
    AssignBench()
    {
        at(7)->type = 1;
        at(7)->number = true;
        at(9)->type = 5;
        ec->setFieldWidget(widget(11), EC_ProcType(2));
        exec_data.callbuf = "t";
        page.shown.clear();
    }
};

} // namespace

// Assignments of checks reach the page's editors.
class EcAssignTest : public QObject
{
    Q_OBJECT
private slots:
    // As numbers 42.50 and 42.5 are equal, so nothing is logged and the field keeps its old
    // spelling.
    void equalNumbersAreNoChange()
    {
        AssignBench b;
        assign(b.ec, 7, QStringLiteral("42.50"));
        QVERIFY(b.page.shown.isEmpty());
        QCOMPARE(b.at(7)->value, QStringLiteral("42.5"));
    }

    // The log also fixes the order: the resolve entry comes before the reason. Both changing and
    // leaveIllegal have to be false again once the handler returns.
    void aValueIsShownResolvedAndExplained()
    {
        AssignBench b;
        assign(b.ec, 11, QStringLiteral("bye"));
        QCOMPARE(b.at(11)->value, QStringLiteral("bye"));
        QCOMPARE(b.at(11)->lastValue, QStringLiteral("bye"));
        QVERIFY(!b.at(11)->leaveIllegal);
        QVERIFY(!b.at(11)->changing);
        QCOMPARE(b.page.shown, (QStringList { "resolve0:11,EC set value,3", "reason0:11,Set by edit check t,0" }));
        // A second assignment compares with the first one's value.
        b.page.shown.clear();
        assign(b.ec, 11, QStringLiteral("bye"));
        QVERIFY(b.page.shown.isEmpty());
        assign(b.ec, 11, QStringLiteral("again"));
        QCOMPARE(b.page.shown.size(), 2);
    }

    // A missing code lands in missing and empties value; the resolve entry then carries 4 where a
    // plain value carries 3.
    void missingCodes()
    {
        AssignBench b;
        assign(b.ec, 11, QStringLiteral("ND"));
        QCOMPARE(b.at(11)->missing, QStringLiteral("ND"));
        QCOMPARE(b.at(11)->value, QString());
        QCOMPARE(b.at(11)->lastMissing, QStringLiteral("ND"));
        QCOMPARE(b.page.shown, (QStringList { "resolve0:11,EC set missing,4", "reason0:11,Set by edit check t,0" }));
        // Not into an essential field.
        b.page.shown.clear();
        assign(b.ec, 7, QStringLiteral("ND"));
        QVERIFY(b.page.shown.isEmpty());
        QCOMPARE(b.at(7)->missing, QString());
        QCOMPARE(b.at(7)->value, QStringLiteral("42.5"));
    }

    // The assignment alone changes just the record text, so the field still reads hello. The sweep
    // carries x over, records t as the changer and sets exec_data.changed back to 0.
    void automaticReasonsOffWaitForTheSweep()
    {
        AssignBench b;
        EDC::setAutoReasonOff(true);
        assign(b.ec, 11, QStringLiteral("x"));
        QCOMPARE(b.at(11)->value, QStringLiteral("hello"));
        b.ec->updateEcValue(QStringLiteral("t"));
        QCOMPARE(b.at(11)->value, QStringLiteral("x"));
        QCOMPARE(b.at(11)->changedBy, QStringLiteral("t"));
        QVERIFY(b.at(11)->changedFlag);
        QVERIFY(b.at(11)->autoOff);
        QVERIFY(b.page.shown.filter("reason").isEmpty());
        QCOMPARE(b.page.shown.last(), QStringLiteral("valueChanged:0"));
        QCOMPARE(exec_data.changed, 0);
        // The switch does not belong to the bench and would stay on for later tests.
        EDC::setAutoReasonOff(false);
    }

    void keyFieldsChangeOnlyOnFaxPages()
    {
        AssignBench b;
        assign(b.ec, 6, QStringLiteral("1002"));
        b.ec->updateEcValue(QStringLiteral("t"));
        QVERIFY(b.page.shown.isEmpty());
        QCOMPARE(b.at(6)->value, QStringLiteral("1001"));
        AssignBench f;
        f.page.kind = EC_PAGE_FAX;
        // The constructor loaded the record before the page kind was changed, so record and
        // current field are handed over again.
        f.ec->setRecord(f.record, f.page.canvas(), true);
        f.ec->setFieldWidget(f.widget(11), EC_ProcType(2));
        f.page.shown.clear();
        assign(f.ec, 6, QStringLiteral("1002"));
        // Even where the key may change, the assignment waits for updateEcValue.
        QCOMPARE(f.at(6)->value, QStringLiteral("1001"));
        f.ec->updateEcValue(QStringLiteral("t"));
        QCOMPARE(f.at(6)->value, QStringLiteral("1002"));
        QVERIFY(f.page.shown.contains("keyChanged:6"));
    }

    void alteredValuesAreWarned()
    {
        AssignBench b;
        EDC::setAutoReasonOff(true);
        b.at(9)->warning = QStringLiteral("not a code");
        assign(b.ec, 9, QStringLiteral("7"));
        b.at(11)->warning = QStringLiteral("Two decimal places have been dropped");
        assign(b.ec, 11, QStringLiteral("x"));
        b.ec->updateEcValue(QStringLiteral("t"));
        // Position 9 is reported as Field 10, since the message counts from 1. The warning about
        // dropped decimal places on field 11 adds no entry, so one warning remains out of two.
        const QStringList warnings = b.page.shown.filter("Warning");
        QCOMPARE(warnings,
            (QStringList { "log1:* Warning: edit check assignment:\n  Field 10 SEX: not a code\n  assigned value: 7\n"
                           "  modified value: 7 (label 7)\n" }));
        EDC::setAutoReasonOff(false);
    }

    // The field holds x when hello is assigned, so the value really changes, yet at work level 4
    // no resolve entry may appear.
    void doubleEntryKeepsQueriesOfTheStoredValue()
    {
        AssignBench b;
        b.page.work = 4;
        b.at(11)->value = QStringLiteral("x");
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.ec->setFieldWidget(b.widget(11), EC_ProcType(2));
        b.page.shown.clear();
        assign(b.ec, 11, QStringLiteral("hello"));
        QCOMPARE(b.at(11)->value, QStringLiteral("hello"));
        QVERIFY(b.page.shown.filter("resolve").isEmpty());
    }
};
OST_TEST(EcAssignTest)

#include "tst_ecassign.moc"
