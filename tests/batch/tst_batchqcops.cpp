/*
 * Exercises the batch operations on the queries and reasons of one record, mostly by calling them
 * directly on the AGE field, number 7. Each test builds its own Ops, puts queries as read on
 * o.record with saved(), calls an operation, then looks at the working copy through working(),
 * which gives null for a query the operation left alone. The record as read must come out
 * unchanged. The last two tests also go through execRecord, where the request body or the return
 * value shows what a run would send.
 */
#include "OstTest.h"

#include "BatchQcFixture.h"

#include <QTest>

using namespace batchqc;

// The record processor's query and reason operations: what they change on
// the working copy, what they leave as read, and which queries a changed
// value or a new reason resolves.
class BatchQcOpsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row. The test clock is static, so a time set for one row
    // would otherwise carry over into the stamps of the next.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void addQc()
    {
        Ops o;
        // Every call in a test goes through these two pointers, so a fixture that failed to set
        // them up ends the test here.
        QVERIFY(o.edit && o.age);
        // 607 characters: seven in front and 600 of x. The bar becomes a question mark and the
        // double space a single one, which leaves 606, and the result is cut to 500. The bar has
        // to go because it separates the fields of a saved query line.
        const QString longText = QStringLiteral("a|b  c ") + QString(600, QLatin1Char('x'));
        QVERIFY(o.edit->ecAddQc(o.age, &o.record, 1, QStringLiteral("first"), 1, 2, QString()));
        QVERIFY(o.edit->ecAddQc(o.age, &o.record, 1, longText, 1, 2, QStringLiteral("n|1")));
        // One query per field and problem, with the second call's texts.
        QCOMPARE(o.copy.getQcList(7).size(), 1);
        QC_record *q = o.working(1);
        QCOMPARE(q->query.size(), 500);
        QVERIFY(q->query.startsWith(QStringLiteral("a?b c x")));
        QCOMPARE(q->note, QStringLiteral("n?1"));
        QCOMPARE(q->status, 1);
        QCOMPARE(q->value, QStringLiteral("12.5"));
        QCOMPARE(q->created, now);
        QVERIFY(q->changed);
        QVERIFY(o.record.getQcList(7).size() == 1 && !o.record.getQC2(7, 1));
    }

    void modifyQc_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QString>("resolved");

        const QString read = QStringLiteral("mo 26/04/02 09:00:00");
        // Status and text equal the saved ones, so the call succeeds but leaves the query
        // unmarked.
        QTest::newRow("as saved") << 1 << "Please check" << false << read << "";
        // Resolving alone sets the resolution stamp and keeps the modification stamp as read; new
        // text, in the next row, does the reverse.
        QTest::newRow("resolved only") << 5 << "Please check" << true << read << now;
        QTest::newRow("new text") << 1 << "Look again" << true << now << "";
    }

    void modifyQc()
    {
        QFETCH(int, status);
        QFETCH(QString, query);
        QFETCH(bool, changed);
        QFETCH(QString, modified);
        QFETCH(QString, resolved);
        Ops o;
        QVERIFY(o.edit && o.age);
        o.saved(1, 1);
        // With 0 the call picks the query itself and writes the code it found back into this
        // variable, here 1.
        int problem = 0;
        QVERIFY(o.edit->ecModifyQc(o.age, &o.record, problem, query, 1, 2, QString(), status, QString(), false));
        QCOMPARE(problem, 1);
        QC_record *q = o.working(1);
        QVERIFY(q);
        QCOMPARE(q->changed, changed);
        QCOMPARE(q->modified, modified);
        QCOMPARE(q->resolved, resolved);
        // The saved version stays as read.
        QCOMPARE(o.record.getQC2(7, 1)->status, 1);
    }

    void deleteQc()
    {
        Ops o;
        QVERIFY(o.edit && o.age);
        int problem = 0;
        // Without a query on the field there is nothing to delete: the call returns false and
        // leaves problem at 0.
        QVERIFY(!o.edit->ecDeleteQc(o.age, &o.record, problem));
        QCOMPARE(problem, 0);
        // Problem 2 is saved before problem 1, so getting 1 back shows that the choice follows the
        // codes and not the order of adding.
        o.saved(2, 1);
        o.saved(1, 2);
        // Problem 0 is the field's first query in the study's code order.
        QVERIFY(o.edit->ecDeleteQc(o.age, &o.record, problem));
        QCOMPARE(problem, 1);
        // Deleting is a change of status to 7: the query stays in the working copy, marked as
        // changed.
        QCOMPARE(o.working(1)->status, 7);
        QVERIFY(o.working(1)->changed);
        QVERIFY(!o.working(2));
        problem = 9;
        QVERIFY(!o.edit->ecDeleteQc(o.age, &o.record, problem));
    }

    // A row gives one saved query and one event on its field: a changed value or, with
    // valueChanged false, a new reason. The last two columns hold the outcome.
    void resolveQc_data()
    {
        QTest::addColumn<QString>("qcRights");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("usage");
        QTest::addColumn<int>("savedStatus");
        QTest::addColumn<bool>("valueChanged");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("status"); // -1: no working-copy query
        QTest::addColumn<int>("method");

        const QString all = QStringLiteral("1,2,3,4,5");
        QTest::newRow("missing, legal value") << all << 1 << 2 << 1 << 1 << true << true << false << 5 << 3;
        // A missing code also settles the query, but with status 3 and method 4, where a legal
        // value gives 5 and 3.
        QTest::newRow("illegal, missing code") << all << 2 << 2 << 1 << 2 << true << true << true << 3 << 4;
        QTest::newRow("illegal Q/A, legal value") << all << 2 << 1 << 1 << 1 << true << true << false << -1 << 0;
        // The new value is still refused, so status and method stay as they were. The query enters
        // the working copy all the same, because it has to carry the value 30.
        QTest::newRow("missing, still bad") << all << 1 << 2 << 1 << 1 << true << false << false << 1 << 0;
        // An illegible query, problem 4, answers to a reason and not to a new value.
        QTest::newRow("illegible, value") << all << 4 << 2 << 1 << 1 << true << true << false << -1 << 0;
        QTest::newRow("illegible, reason") << all << 4 << 2 << 1 << 1 << false << false << false << 0 << 2;
        // This row and the next repeat the change that resolves the first row's query. Usage 2, or
        // a query already at status 5, is enough to leave it alone.
        QTest::newRow("internal") << all << 1 << 2 << 2 << 1 << true << true << false << -1 << 0;
        QTest::newRow("saved resolved") << all << 1 << 2 << 1 << 5 << true << true << false << -1 << 0;
        QTest::newRow("missing page") << all << 23 << 2 << 1 << 1 << false << false << false << -1 << 0;
        // Problem 30 follows the illegible pattern, pending on a reason and untouched by a value,
        // while problem 23 above does not react to the reason.
        QTest::newRow("auto-resolve code, reason") << all << 30 << 2 << 1 << 1 << false << false << false << 0 << 2;
        QTest::newRow("auto-resolve code, value") << all << 30 << 2 << 1 << 1 << true << true << false << -1 << 0;
        QTest::newRow("no query rights") << "" << 1 << 2 << 1 << 1 << true << true << false << -1 << 0;
    }

    void resolveQc()
    {
        QFETCH(QString, qcRights);
        QFETCH(int, problem);
        QFETCH(int, type);
        QFETCH(int, usage);
        QFETCH(int, savedStatus);
        QFETCH(bool, valueChanged);
        QFETCH(bool, accepted);
        QFETCH(bool, missing);
        QFETCH(int, status);
        QFETCH(int, method);
        Ops o(qcRights);
        QVERIFY(o.edit && o.age);
        o.saved(problem, savedStatus, type, usage);
        o.edit->ecResolveQc(o.age, &o.record, valueChanged, QStringLiteral("30"), accepted, missing);
        QC_record *q = o.working(problem);
        // For these rows null is the expected result, so the test returns before q is
        // dereferenced.
        if (status < 0) {
            QVERIFY(!q);
            return;
        }
        QVERIFY(q);
        QCOMPARE(q->status, status);
        QCOMPARE(q->resolveMethod, method);
        // Statuses 5 and 3 carry a resolution stamp; 1 and 0 must leave it empty.
        QCOMPARE(q->resolved.isEmpty(), status != 3 && status != 5);
        // Acted on: written, with the value it now has.
        QVERIFY(q->changed);
        QCOMPARE(q->value, valueChanged ? QStringLiteral("30") : QStringLiteral("12.5"));
        QCOMPARE(o.record.getQC2(7, problem)->status, savedStatus);
    }

    void resolvedThenBadAgain()
    {
        // A query a legal value resolved in this run re-opens with the saved
        // status when a later change in the same run makes the value bad.
        Ops o;
        QVERIFY(o.edit && o.age);
        o.saved(2, 2);
        o.edit->ecResolveQc(o.age, &o.record, true, QStringLiteral("30"), true, false);
        QCOMPARE(o.working(2)->status, 5);
        o.edit->ecResolveQc(o.age, &o.record, true, QStringLiteral("999"), false, false);
        // Back to 2 and not to 1: the saved status is what returns, and the method and stamp of
        // the first resolution are cleared with it.
        QCOMPARE(o.working(2)->status, 2);
        QCOMPARE(o.working(2)->resolveMethod, 0);
        QVERIFY(o.working(2)->resolved.isEmpty());
        QCOMPARE(o.working(2)->value, QStringLiteral("999"));
    }

    void addReason_data()
    {
        QTest::addColumn<QString>("reasonRights");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");

        QTest::newRow("with approve right") << "1,2,3,4"
                                            << "Checked source" << 1;
        QTest::newRow("without approve right") << "1,2,3"
                                               << "Checked source" << 3;
        // The checks' own wording is no approval.
        QTest::newRow("automatic, without approve right") << "1,2,3"
                                                          << "Set by edit check a()" << 3;
        QTest::newRow("automatic, with approve right") << "1,2,3,4"
                                                       << "Set by edit check a()" << 1;
    }

    void addReason()
    {
        QFETCH(QString, reasonRights);
        QFETCH(QString, text);
        QFETCH(int, status);
        Ops o(QStringLiteral("1,2,3,4,5"), reasonRights);
        QVERIFY(o.edit && o.age);
        o.saved(4, 1);
        // The return value is the text as stored, with the bar replaced. An empty one means that
        // no reason was added, as the next test shows.
        QCOMPARE(o.edit->ecAddReason(o.age, &o.record, text + QStringLiteral("|x")), text + QStringLiteral("?x"));
        RSN_record *r = o.copy.getRSN(7, true);
        QVERIFY(r);
        QCOMPARE(r->status, status);
        QVERIFY(r->changed);
        QVERIFY(!o.record.getRSN(7, true));
        // A new reason puts the field's open illegible query to pending.
        QCOMPARE(o.working(4)->status, 0);
        QCOMPARE(o.working(4)->resolveMethod, 2);
    }

    void sameReasonAsSaved()
    {
        Ops o;
        QVERIFY(o.edit && o.age);
        o.saved(4, 1);
        // The reason goes on the record as read, not on the working copy, so it stands for one
        // saved before this run.
        auto *r = new RSN_record(7);
        r->setKeys(1001, 1, 1);
        r->status = 1;
        r->text = QStringLiteral("Checked source");
        o.record.addRSN(r);
        // Repeating the saved reason adds nothing, so the open illegible query is not put to
        // pending either.
        QCOMPARE(o.edit->ecAddReason(o.age, &o.record, QStringLiteral("Checked source")), QString());
        QVERIFY(!o.working(4));
        QCOMPARE(o.edit->ecAddReason(o.age, &o.record, QStringLiteral("Other")), QStringLiteral("Other"));
        QCOMPARE(o.record.getRSN(7, true)->text, QStringLiteral("Checked source"));
    }

    // A reason a check adds puts the field's open illegible query to
    // pending: only its status changes, so the query goes out with its saved
    // modification stamp. A query whose text a check changed goes out with
    // "*", the server's stamp; a resolved one a check opened and resolved
    // again, with its saved resolution stamp.
    void statusAloneKeepsTheSavedStamp_data()
    {
        // head and tail frame the expected query line, and the fields between them are not
        // compared. The last two stamps in the tail are the modification and the resolution.
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<int>("savedStatus");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("put to pending by a reason")
            << QByteArray("vxaddreason(AGE, \"Checked source\", 1);") << 1 << QByteArray("q|0|")
            << QByteArray("|Please check||mo 26/04/01 09:00:00|mo 26/04/02 09:00:00||1\r\n");
        QTest::newRow("text changed") << QByteArray("vxeditqc(AGE, VXQCQRY, \"Look again\", VXQCPROB, 4);") << 1
                                      << QByteArray("q|1|") << QByteArray("|Look again||mo 26/04/01 09:00:00|*||1\r\n");
        // The first call opens the query that was saved as 5, and the second resolves it again
        // with a new text.
        QTest::newRow("resolved again") << QByteArray("vxeditqc(AGE, VXSTATUS, 1, VXQCPROB, 4); vxeditqc(AGE, "
                                                      "VXSTATUS, 5, VXQCQRY, \"Look again\", VXQCPROB, 4);")
                                        << 5 << QByteArray("q|5|")
                                        << QByteArray("|Look again||mo 26/04/01 09:00:00|*|mo 26/04/03 09:00:00|1\r\n");
    }

    void statusAloneKeepsTheSavedStamp()
    {
        QFETCH(QByteArray, check);
        QFETCH(int, savedStatus);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        Ops o(QStringLiteral("1,2,3,4,5"), QStringLiteral("1,2,3,4"), "edit a() { " + check + " }");
        QVERIFY(o.edit && o.age);
        EDC::setBatchEditMode(true);
        o.runner->batchHandler()->setStudy(&o.rs.study);
        // The check a() becomes the page-end procedure of AGE itself, which is how execRecord
        // comes to run it.
        o.age->field->setInherited(Field::PROP_PAGE_END_PROC, false);
        o.age->field->setPageEndProc(QStringLiteral("a()"));
        QC_record *saved = o.saved(4, savedStatus);
        // This date differs from the query's other stamps, so the tail shows which of them was
        // sent as the resolution.
        if (savedStatus == 5)
            saved->resolved = QStringLiteral("mo 26/04/03 09:00:00");
        o.edit->setBatchApply(5);
        // No connection: the save fails, and the body is what it would
        // have sent.
        QVERIFY(!o.edit->execRecord(&o.record));
        // The mode is static, and a failing check on the body returns at once, so it is cleared
        // before those checks.
        EDC::setBatchEditMode(false);
        const QByteArray body = o.edit->lastBody();
        const qsizetype at = body.indexOf("q|");
        QVERIFY2(at >= 0, body);
        // The newline is included because tail ends with it: with the query at 10 and the newline
        // at 60, the length is 60 + 1 - 10 = 51.
        const QByteArray line = body.mid(at, body.indexOf('\n', at) + 1 - at);
        QVERIFY2(line.startsWith(head) && line.endsWith(tail), line);
    }

    void needReason()
    {
        Ops o;
        QVERIFY(o.edit && o.age);
        // Nothing changes, so nothing is sent: the record stays current.
        QVERIFY(o.edit->execRecord(&o.record));
        // A change to field 6 asks for no reason, while one to field 7 does.
        QVERIFY(!o.edit->isNeedReason(6, QStringLiteral("1002")));
        QVERIFY(o.edit->isNeedReason(7, QStringLiteral("30")));
        o.runner->batchHandler()->setAutoReasonOff(true);
        QVERIFY(!o.edit->isNeedReason(7, QStringLiteral("30")));
        // A reason made in this run already explains the change.
        QVERIFY(!o.edit->ecAddReason(o.age, &o.record, QStringLiteral("Checked")).isEmpty());
        // The switch is still set, yet the answer is true again now that the run holds a reason
        // for the field.
        QVERIFY(o.edit->isNeedReason(7, QStringLiteral("30")));
        // Turned back first, so that the false for a new record cannot come from the switch.
        o.runner->batchHandler()->setAutoReasonOff(false);
        o.record.isNew = true;
        QVERIFY(!o.edit->isNeedReason(8, QStringLiteral("1/3")));
    }
};

OST_TEST(BatchQcOpsTest)
#include "tst_batchqcops.moc"
