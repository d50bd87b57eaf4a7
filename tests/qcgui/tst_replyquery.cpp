/*
 * Checks which queries a reply dialog hands on when a field gets a new value, a missing code, a
 * reply or a reason, and with what status, stamps and texts. Queries are put on the record as it
 * was opened, while the dialog's signal adds its results to a separate working copy, so a test
 * compares the two. The usual order is to build the page, add the opened query, enter a value,
 * bind the dialog to field and code, resolve, and then look the query up in the copy. Each test
 * builds its own page.
 */
#include "OstTest.h"

#include "../entrygui/EntryGuiFixture.h"
#include "../qc/QcFixture.h"

#include "qc/gui/ReplyQuery.h"
#include "util/Beep.h"

#include <QSignalSpy>

namespace {

// A page of two number fields: position 10 with the legal range 1~10, 11
// without one; a working copy that takes every query the dialog emits.
struct ReplyPage
{
    // Members are destroyed in reverse order, so the dialog goes first, while the study and the
    // working copy it works with still exist.
    entrygui::Page p;
    std::unique_ptr<Record> working;
    std::unique_ptr<ReplyQuery> dlg;
    Field *ranged = nullptr;
    Field *plain = nullptr;

    // The opened text fills the last two of five record entries, after three empty ones. The
    // essential flag is set on the ranged field only.
    explicit ReplyPage(const QString &opened = QString(), bool essential = false)
    {
        qcfixture::grant(p.s.study, true);
        // The two user codes differ in their auto-resolve flag: giving a reason must answer a
        // query with code 41 and leave one with code 40 alone.
        p.s.study.qcProbMap.insertUserCode(40, QStringLiteral("Late"), QC_AUTORESOLVE_NO, 0);
        p.s.study.qcProbMap.insertUserCode(41, QStringLiteral("Early"), QC_AUTORESOLVE_YES, 0);
        ranged = p.field(Field::TYPE_NUMBER, 10, { QRect(10, 10, 40, 22) }, QString(), 2);
        // With 1~10 a value of 5 is legal, while 50 and 60 are not; the table rows below rest on
        // these three numbers.
        ranged->legal = QStringLiteral("1~10");
        ranged->essential = essential;
        ranged->desc = QStringLiteral("Weight <kg>");
        plain = p.field(Field::TYPE_NUMBER, 11, { QRect(10, 40, 40, 22) }, QString(), 2);
        p.open({ QString(), QString(), QString(), opened, opened });
        // The copy is parsed anew from the joined field texts, so queries added to it do not show
        // up in the opened record. Fields are separated by a bar, and one more bar closes the last
        // field.
        working
            = std::make_unique<Record>(LocalLine::ofFile(p.record->fields.join(QLatin1Char('|')) + QLatin1Char('|')));
        // The record gets a plain pointer; the unique_ptr stays the owner.
        p.record->setNewRecPtr(working.get());
        dlg = std::make_unique<ReplyQuery>(&p.s.study);
        dlg->workMode = EDC_WORK_MODIFY;
        dlg->signLevel = 1;
        // A functor connected without a context object runs inside the emit, so the working copy
        // can be read as soon as the dialog call returns.
        QObject::connect(dlg.get(), &ReplyQuery::NewQuery, [this](QC_record *q) { working->addQC(q); });
    }
    ~ReplyPage() { VXdateTime::setClockForTests(QDateTime()); }

    FieldWidget *widget(int position) { return p.canvas.findFieldWidget(position); }
    // Puts a query on the opened record, not on the working copy, and returns it so that a test
    // can still alter it or compare against it. The defaults, type 2 and usage 1, are an external
    // correction query.
    QC_record *opened(int position, int code, int status, int type = 2, int use = 1)
    {
        QC_record *q = qcfixture::query(unsigned(position), code, status);
        q->type = type;
        q->usage = use;
        q->value = QStringLiteral("50");
        // A fixed old stamp, so that a stamp which was kept can be told from one newly written
        // with the fixture's current time.
        if (q->isResolved(false))
            q->resolved = QStringLiteral("mo 26/04/03 09:00:00");
        p.record->addQC(q);
        return q;
    }
    // Field first, then code: setEditProb looks at the field set just before. It returns false if
    // that field has no query with the code.
    bool bind(int position, int code)
    {
        dlg->setFieldWidget(widget(position), p.record.get());
        return dlg->setEditProb(code);
    }
};

// Exactly "-1" stands for a missing value code and goes in by its own setter, after the plain
// value is emptied. Other text, the empty string included, is an ordinary value.
void enter(FieldWidget *w, const QString &value)
{
    if (value == QLatin1String("-1")) {
        w->setFieldValue(QString());
        w->setMissingValue(value);
    } else {
        w->setFieldValue(value);
    }
}

} // namespace

// Qt Test runs the private slots as tests, except resolution_data, which supplies the rows for
// resolution.
class TestReplyQuery : public QObject
{
    Q_OBJECT

private slots:
    // The method number is cast straight to QC_ResolveMethod: 1 is a reply, 2 a reason, 3 a value,
    // 4 a missing code. In the results, an entered legal value gives status 5, a missing code 3, a
    // re-opened query 1 and an answer 0.
    void resolution_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("essential");
        QTest::addColumn<bool>("answered");
        // -1: no query reaches the working copy.
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("stamped");

        QTest::newRow("legal value resolves illegal") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                                      << "5" << false << false << 5 << true;
        // "Untouched" and "restores" rows still expect a query in the copy, with its old status;
        // only -1 means that there is none.
        QTest::newRow("opened value restores") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                               << "50" << false << false << 2 << false;
        QTest::newRow("another illegal value re-opens") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                                        << "60" << false << false << 1 << false;
        // This row and the next differ only in the essential flag: an empty value re-opens the
        // query to status 1 on an essential field and resolves it with 5 on an optional one.
        QTest::newRow("cleared essential re-opens") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                                    << "" << true << false << 1 << false;
        QTest::newRow("cleared optional resolves") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                                   << "" << false << false << 5 << true;
        QTest::newRow("missing code resolves illegal") << 4 << 10 << 2 << 2 << 1 << 2 << "50"
                                                       << "-1" << false << false << 3 << true;
        QTest::newRow("missing code, essential") << 4 << 10 << 2 << 2 << 1 << 2 << "50"
                                                 << "-1" << true << false << 1 << false;
        QTest::newRow("missing: missing code") << 4 << 10 << 1 << 2 << 1 << 2 << ""
                                               << "-1" << false << false << 3 << true;
        QTest::newRow("missing: legal value") << 3 << 10 << 1 << 2 << 1 << 2 << ""
                                              << "5" << false << false << 5 << true;
        // Filling the field is not enough to settle a missing-value query: 60 lies above 10, so
        // the query goes from 2 to 1 instead of 5.
        QTest::newRow("missing: illegal value") << 3 << 10 << 1 << 2 << 1 << 2 << ""
                                                << "60" << false << false << 1 << false;
        QTest::newRow("value: Q/A untouched") << 3 << 10 << 2 << 1 << 1 << 2 << "50"
                                              << "5" << false << false << 2 << false;
        QTest::newRow("value: internal untouched") << 3 << 10 << 2 << 2 << 2 << 2 << "50"
                                                   << "5" << false << false << 2 << false;
        QTest::newRow("value: pending untouched") << 3 << 10 << 2 << 2 << 1 << 0 << "50"
                                                  << "5" << false << false << 0 << false;
        QTest::newRow("value: other code untouched") << 3 << 10 << 3 << 2 << 1 << 2 << "50"
                                                     << "5" << false << false << 2 << false;
        // The expected 0 is the status of the answer already in the copy; the opened query has 2.
        QTest::newRow("value: answered untouched") << 3 << 10 << 2 << 2 << 1 << 2 << "50"
                                                   << "5" << false << true << 0 << false;
        // Without a range 5 cannot be shown to be legal, so nothing is sent. The missing code in
        // the next row needs no range and still resolves.
        QTest::newRow("no legal range keeps illegal") << 3 << 11 << 2 << 2 << 1 << 2 << "50"
                                                      << "5" << false << false << -1 << false;
        QTest::newRow("no legal range, missing code") << 4 << 11 << 2 << 2 << 1 << 2 << "50"
                                                      << "-1" << false << false << 3 << true;
        // A resolved correction can be replied to and goes from 5 to 0; the same status on a Q/A
        // query, type 1, is left alone.
        QTest::newRow("reply to resolved correction") << 1 << 10 << 1 << 2 << 1 << 5 << ""
                                                      << "" << false << false << 0 << false;
        QTest::newRow("reply to resolved Q/A") << 1 << 10 << 1 << 1 << 1 << 5 << ""
                                               << "" << false << false << -1 << false;
        QTest::newRow("reply to pending") << 1 << 10 << 2 << 2 << 1 << 0 << ""
                                          << "" << false << false << 0 << false;
        QTest::newRow("reply to outstanding Q/A") << 1 << 10 << 3 << 1 << 1 << 1 << ""
                                                  << "" << false << false << 0 << false;
        QTest::newRow("reply: page code") << 1 << 10 << 22 << 2 << 1 << 1 << ""
                                          << "" << false << false << -1 << false;
        QTest::newRow("reason on external") << 2 << 10 << 3 << 2 << 1 << 2 << ""
                                            << "" << false << false << 0 << false;
        QTest::newRow("reason on internal") << 2 << 10 << 3 << 2 << 2 << 2 << ""
                                            << "" << false << false << -1 << false;
        QTest::newRow("reason: code without resolve flag") << 2 << 10 << 40 << 2 << 1 << 2 << ""
                                                           << "" << false << false << -1 << false;
        QTest::newRow("reason: code with resolve flag") << 2 << 10 << 41 << 2 << 1 << 2 << ""
                                                        << "" << false << false << 0 << false;
        QTest::newRow("reason: page code") << 2 << 10 << 22 << 2 << 1 << 1 << ""
                                           << "" << false << false << -1 << false;
        QTest::newRow("reason: answered untouched") << 2 << 10 << 3 << 2 << 1 << 2 << ""
                                                    << "" << false << true << 0 << false;
    }

    void resolution()
    {
        QFETCH(int, method);
        QFETCH(int, field);
        QFETCH(int, code);
        QFETCH(int, type);
        QFETCH(int, use);
        QFETCH(int, status);
        QFETCH(QString, opened);
        QFETCH(QString, entered);
        QFETCH(bool, essential);
        QFETCH(bool, answered);
        QFETCH(int, expected);
        QFETCH(bool, stamped);
        ReplyPage r(opened, essential);
        QC_record *q0 = r.opened(field, code, status, type, use);
        QC_record *answer = nullptr;
        if (answered) {
            // The answer must be in the copy before the dialog acts. The checks below then demand
            // the same object, with its changed flag still off.
            answer = new QC_record(*q0);
            answer->status = 0;
            r.working->addQC(answer);
        }
        enter(r.widget(field), entered);
        QVERIFY(r.bind(field, code));
        // The bar would end a field in the record text, so the saved reply is expected to carry a
        // question mark in its place.
        r.dlg->resolveQuery(QStringLiteral("the reply | text"), QC_ResolveMethod(method), code);

        QC_record *q1 = r.working->getQC2(unsigned(field), code);
        // A query of the page as opened is never changed in place.
        QCOMPARE(q0->status, status);
        if (expected < 0) {
            QVERIFY(!q1);
            return;
        }
        QVERIFY(q1);
        QCOMPARE(q1->status, expected);
        QCOMPARE(q1->created, q0->created);
        if (answered) {
            QCOMPARE(q1, answer);
            QVERIFY(!q1->changed);
            return;
        }
        // Three cases: a newly resolved query has the current time, one that kept its status keeps
        // the old stamp, and a re-opened one loses it. Entering 60 for 50 moves 2 to 1 and empties
        // the stamp; entering 50 again leaves both as they were.
        QCOMPARE(q1->resolved, stamped ? qcfixture::now() : (expected == q0->status ? q0->resolved : QString()));
        if (method == 1) {
            QCOMPARE(q1->reply, qcfixture::now() + QStringLiteral(" the reply ? text"));
            QCOMPARE(q1->modified, qcfixture::now());
        } else {
            QCOMPARE(q1->reply, QString());
        }
        if (method == 2)
            QCOMPARE(q1->modified, qcfixture::now());
        // Resolving by value or missing code leaves the modified stamp alone, unlike a reply or a
        // reason.
        if (method >= 3)
            QCOMPARE(q1->modified, q0->modified);
        // The method is recorded even where the status stayed the same.
        QCOMPARE(q1->resolveMethod, method);
    }

    void reasonCanBeReverted()
    {
        ReplyPage r;
        r.opened(10, 3, 2);
        QVERIFY(r.bind(10, 3));
        r.dlg->resolveQuery(QString(), QC_RESOLVE_REASON, 3);
        QC_record *q1 = r.working->getQC2(10, 3);
        QVERIFY(q1 && q1->status == 0);
        // Undoing the reason brings back status 2 from before and sets the modified stamp to the
        // creation stamp.
        q1->revertAutoResolveByRsn();
        QCOMPARE(q1->status, 2);
        QCOMPARE(q1->modified, q1->created);
    }

    void nothingOnReadOnlyPage()
    {
        ReplyPage r(QStringLiteral("50"));
        r.opened(10, 2, 2);
        // The same input gives status 5 in the first table row, so only the read-only permission
        // can hold the query back. Binding still succeeds.
        r.p.s.study.getUserPerm()->setDBReadOnly(true);
        enter(r.widget(10), QStringLiteral("5"));
        QVERIFY(r.bind(10, 2));
        r.dlg->resolveQuery(QString(), QC_RESOLVE_VALUE, 2);
        QVERIFY(!r.working->getQC2(10, 2));
    }

    void dialogTexts()
    {
        ReplyPage r(QStringLiteral("50"));
        QCOMPARE(r.dlg->windowTitle(), QStringLiteral("Ostrella - Reply to Query"));
        QC_record *q0 = r.opened(10, 2, 2);
        q0->query = QStringLiteral("Is <50> right?");
        // Only code 2 is on the field, so code 1 is refused.
        QVERIFY(!r.bind(10, 1));
        QVERIFY(r.bind(10, 2));
        QCOMPARE(r.dlg->fieldDesc->text(), QStringLiteral("Weight <kg>"));
        QCOMPARE(r.dlg->queryVal->toPlainText(), QStringLiteral("Is <50> right?"));
        QCOMPARE(r.dlg->fieldVal->text(), QStringLiteral("50"));
        QCOMPARE(r.dlg->getEditProb(), 2);
        QVERIFY(!r.dlg->problemBox->isEnabled());
        QVERIFY(r.dlg->oldReplyTxt->isHidden());
        QVERIFY(!r.dlg->okBtn->isEnabled());
        r.dlg->replyTxt->setPlainText(QStringLiteral("   "));
        QVERIFY(!r.dlg->okBtn->isEnabled());
        // Blanks alone keep the button off. Around real text they are allowed, and the saved reply
        // is trimmed to "yes".
        r.dlg->replyTxt->setPlainText(QStringLiteral(" yes "));
        QVERIFY(r.dlg->okBtn->isEnabled());

        // Saved through the seam: the reply reaches the working copy, and a
        // new opening shows it again with the copy's reported value.
        ModalSeam::setNextAnswer(QStringLiteral("ReplyQuery"), QDialog::Accepted);
        QCOMPARE(r.dlg->exec(), int(QDialog::Accepted));
        QC_record *q1 = r.working->getQC2(10, 2);
        QVERIFY(q1);
        QCOMPARE(q1->reply, qcfixture::now() + QStringLiteral(" yes"));
        // The opened query still has 50, so showing 55 proves that the dialog now reads from the
        // copy.
        q1->value = QStringLiteral("55");
        QVERIFY(r.bind(10, 2));
        QCOMPARE(r.dlg->replyTxt->toPlainText(), QStringLiteral("yes"));
        QCOMPARE(r.dlg->fieldVal->text(), QStringLiteral("55"));
        QVERIFY(r.dlg->oldReplyTxt->isHidden());

        // A reply on the opened query appears in its own box, apart from the one being edited,
        // with its leading stamp in local form on a line above the text.
        q0->reply = QStringLiteral("mo 26/04/05 10:00:00 earlier answer");
        QVERIFY(r.bind(10, 2));
        QVERIFY(!r.dlg->oldReplyTxt->isHidden() && !r.dlg->oldReplyLbl->isHidden());
        QCOMPARE(r.dlg->oldReplyTxt->toPlainText(),
            r.p.s.study.toLocalString(QStringLiteral("mo 26/04/05 10:00:00"), VXdateTime::DT_UserStamp)
                + QStringLiteral("\nearlier answer"));
    }

    void typingLimits()
    {
        ReplyPage r;
        r.opened(10, 2, 2);
        QVERIFY(r.bind(10, 2));
        r.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.dlg.get()));
        // The counter keeps running, so only differences count.
        const int beeps = beepCount();
        QTest::keyClicks(r.dlg->replyTxt, QStringLiteral("a|b"));
        QCOMPARE(r.dlg->replyTxt->toPlainText(), QStringLiteral("ab"));
        QVERIFY(beepCount() > beeps);
        QTest::keyClicks(r.dlg->fieldVal, QStringLiteral("|"));
        // The page was opened empty, so this 50 comes from the query's own value.
        QCOMPARE(r.dlg->fieldVal->text(), QStringLiteral("50"));
        r.dlg->replyTxt->setPlainText(QString(500, QLatin1Char('x')));
        // Setting the text leaves the cursor at the start; the key has to arrive at the end of the
        // 500 characters.
        r.dlg->replyTxt->moveCursor(QTextCursor::End);
        const int before = beepCount();
        QTest::keyClicks(r.dlg->replyTxt, QStringLiteral("Y"), Qt::ShiftModifier);
        QCOMPARE(r.dlg->replyTxt->toPlainText().size(), 500);
        QTest::keyClicks(r.dlg->fieldVal, QStringLiteral("z"));
        QCOMPARE(r.dlg->fieldVal->text(), QStringLiteral("50"));
        // One beep for the refused Y, one for the z in the value box.
        QCOMPARE(beepCount(), before + 2);
        // Erasing still works at the limit.
        QTest::keyClick(r.dlg->replyTxt, Qt::Key_Backspace);
        QCOMPARE(r.dlg->replyTxt->toPlainText().size(), 499);
        // Text set from code does not pass the key check, so the slot has to cut the five surplus
        // characters.
        r.dlg->replyTxt->setPlainText(QString(505, QLatin1Char('x')));
        r.dlg->slotCheckReplyLen();
        QCOMPARE(r.dlg->replyTxt->toPlainText().size(), 500);
    }

    void editCheckRoad()
    {
        ReplyPage r(QStringLiteral("50"));
        r.opened(10, 2, 2);
        // In this mode setEditProb answers differently: code 2, which the field already has, is
        // refused, and 41, which it lacks, is accepted.
        r.dlg->ecMode = true;
        r.dlg->setFieldWidget(r.widget(10), r.p.record.get());
        QVERIFY(!r.dlg->setEditProb(2));
        QVERIFY(!r.dlg->setEditProb(22));
        QVERIFY(r.dlg->setEditProb(41));
        // Usage comes before type; the values 1 and 2 differ, so the checks below would notice a
        // swap.
        r.dlg->setEcOptions(41, QStringLiteral("Too early?"), 1, 2, QStringLiteral("check visit"));
        // It returns true with the dialog still hidden, and the query is already in the copy.
        QVERIFY(r.dlg->showEcDialog());
        QVERIFY(r.dlg->isHidden());
        QC_record *q = r.working->getQC2(10, 41);
        QVERIFY(q);
        QCOMPARE(q->status, 1);
        QCOMPARE(q->created, qcfixture::now());
        QCOMPARE(q->modified, q->created);
        QCOMPARE(q->reply, QString());
        QCOMPARE(q->query, QStringLiteral("Too early?"));
        QCOMPARE(q->note, QStringLiteral("check visit"));
        QCOMPARE(q->usage, 1);
        QCOMPARE(q->type, 2);
        // Value and name are not among the options passed in; they match the field's content and
        // description.
        QCOMPARE(q->value, QStringLiteral("50"));
        QCOMPARE(q->name, QStringLiteral("Weight <kg>"));
        QCOMPARE(q->pid, 1001LL);
        QVERIFY(q->changed);
        QCOMPARE(q->resolveMethod, 0);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output must be included here, after the class
// is complete.
OST_TEST(TestReplyQuery)
#include "tst_replyquery.moc"
