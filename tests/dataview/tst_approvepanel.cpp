#include "DataFormFixture.h"
#include "OstTest.h"

#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "net/DB.h"
#include "qc/gui/ApproveForm.h"

#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QTextEdit>

#include <algorithm>

namespace {

// The field row of the panel's field tree for a record position; -1 when
// the panel lists no such field.
int fieldRow(ApproveForm *panel, int position)
{
    const QList<Field *> &fields = panel->listedFields();
    for (int i = 0; i < fields.size(); ++i)
        if (int(fields.at(i)->getNumber(true)) == position)
            return i;
    return -1;
}

// The query lines ("q|...") the server holds for a page.
QList<QByteArray> storedQueries(const ost::VxServerProcess &server, const QByteArray &keys)
{
    QList<QByteArray> out;
    for (const QByteArray &line : server.storedPage(keys).split('\n'))
        if (line.startsWith("q|"))
            out << line.trimmed();
    return out;
}

} // namespace

// The Data page's approve and review panel against vxserver: the queries
// it lists by the user's rights to internal queries, the level it saves
// at, and a save that cannot reach the server.
class ApprovePanelTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Patient 1001's initials (visit 0, page 1) hold a pending reason and a
    // pending internal query.
    bool addInternalQuery(QString *why)
    {
        std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
        if (!c) {
            *why = QStringLiteral("no session on the server");
            return false;
        }
        const QByteArray body
            = "q|0|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|Initials differ from the "
              "screening log|Internal check|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||2|\r\n"
              "r|3|1|0000/0000000|254|1|0|1001|5|OTH|Initials checked|siteuser 26/11/05 11:00:00|"
              "siteuser 26/11/05 11:00:00|\r\n";
        if (c->post("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1", body).status != 200) {
            *why = QStringLiteral("the server refused the query");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase() { OST_START_SEEDED_SERVER(server, addInternalQuery); }

    void cleanup() { ModalSeam::clear(); }

    // A field listed for its pending reason shows an internal query beside
    // it only to a user who may see internal queries. The server sends the
    // stored one to the monitor (INTERNALQC 2) alone. A real server may send
    // it to a role without the right as well, and vxserver never does: the
    // site user's rows (INTERNALQC 0) put it on the page's working copy
    // through the page's own slot for new queries, which is where any query
    // the page holds comes from, so that the panel's own rule is what keeps
    // it out; the site user sees the reason alone, in approve and in review
    // mode.
    void internalQueriesFollowTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("rows");
        QTest::newRow("site user, review") << "siteuser"
                                           << "Site254go" << false << QString();
        QTest::newRow("site user, approve") << "siteuser"
                                            << "Site254go" << true << QString();
        QTest::newRow("monitor, review") << "monitor"
                                         << "Monitor254!" << false << "1:Internal - Pending";
    }
    void internalQueriesFollowTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, approve);
        QFETCH(QString, rows);
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray(), user, password));
        QVERIFY(s.openPage(1, 1001, 0, 1));
        if (user == QLatin1String("siteuser")) {
            auto *q = new QC_record(QStringLiteral("0|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|"
                                                   "Initials unlike the log|Site note|*|*||2|"));
            s.form->slotNewQuery(q);
        }
        if (approve)
            s.form->slotApprove(nullptr);
        else
            s.form->slotReview(nullptr);
        ApproveForm *panel = s.form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 7);
        QVERIFY2(row >= 0, "the initials are listed for their reason");
        panel->selectFieldItem(row);
        QStringList shown;
        for (int i = 0; i < panel->queryTreeWidget()->topLevelItemCount(); ++i)
            shown << panel->queryTreeWidget()->topLevelItem(i)->text(0).trimmed();
        QCOMPARE(shown.join(QLatin1Char('|')), rows);
        if (rows.isEmpty()) {
            QVERIFY(!panel->shownQuery());
            QVERIFY(panel->detailVal->toPlainText().isEmpty());
        } else {
            QCOMPARE(panel->detailVal->toPlainText(), QStringLiteral("Initials differ from the screening log"));
        }
        panel->close();
    }

    // In Validate mode at level 3 the panel saves at the page's level: its
    // Save Now of the page's level-1 query writes the query at level 3.
    void thePanelSavesAtThePagesLevel()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.task->workMode = EDC_WORK_VALIDATE;
        s.task->signLevel = 3;
        s.task->signLevelChosen = true;
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QCOMPARE(s.form->signLevel, 3);
        ApproveForm *panel = s.form->approvePanel();
        QCOMPARE(panel->saveLevel, 3);
        s.form->slotReview(nullptr);
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 8);
        QVERIFY2(row >= 0, "the weight is listed for its query");
        panel->selectFieldItem(row);
        QVERIFY(panel->shownQuery());
        QCOMPARE(panel->shownQuery()->level, 1);
        panel->slotSaveQc();
        const QList<QByteArray> queries = storedQueries(server, "id=1001&visit=1&plate=2");
        QCOMPARE(queries.size(), 1);
        QVERIFY2(queries.first().startsWith("q|1|3|"), queries.first().constData());
        panel->close();
    }

    // The initials of 1001's enrolment with a second query added on the
    // page, both listed by the panel: the stored one set Resolved NA, the
    // new one Pending delete and shown. A save the server refuses frees
    // nothing: the new query stays on the page's working copy and shown,
    // takes an edit, and the next save stores the resolution and drops the
    // new query. With the new query the only change nothing is sent and
    // the panel shows no query that went.
    void aRefusedSaveKeepsANewQueryMarkedDeleted_data()
    {
        QTest::addColumn<bool>("withStored");
        QTest::newRow("beside a stored change") << true;
        QTest::newRow("the only change") << false;
    }
    void aRefusedSaveKeepsANewQueryMarkedDeleted()
    {
        QFETCH(bool, withStored);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(s.openPage(1, 1001, 0, 1));
        s.form->slotNewQuery(new QC_record(QStringLiteral("1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|31|2|"
                                                          "Please check the initials|Added today|*|*||1|")));
        Record *working = s.form->imageView()->getWorkingRecord();
        QVERIFY(working && working->getQC2(7, 31));
        s.form->slotReview(nullptr);
        ApproveForm *panel = s.form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 7);
        QVERIFY(row >= 0);
        panel->selectFieldItem(row);
        VXtreeWidget *queries = panel->queryTreeWidget();
        QCOMPARE(queries->topLevelItemCount(), 2);
        auto choose = [panel](int code) {
            for (QAction *a : panel->queryEntries())
                if (a->data().toInt() == code)
                    a->trigger();
        };
        auto select = [panel, queries](int problem) {
            for (int i = 0; i < queries->topLevelItemCount(); ++i)
                if (queries->topLevelItem(i)->text(2).toInt() == problem)
                    panel->selectQcItem(i);
            return panel->shownQuery() && panel->shownQuery()->problem == problem;
        };
        if (withStored) {
            QVERIFY(select(3));
            choose(3);
        }
        QVERIFY(select(31));
        choose(7);
        // The panel follows the page back to the field's first row: the
        // new query is clicked again.
        QVERIFY(select(31));
        QCOMPARE(panel->shownQuery(), working->getQC2(7, 31));
        QCOMPARE(working->getQC2(7, 31)->status, 7);

        if (withStored) {
            QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            panel->slotSave();
            QVERIFY(server.clearFaults());
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QCOMPARE(queries->topLevelItemCount(), 2);
            QC_record *kept = working->getQC2(7, 31);
            QVERIFY(kept && kept->changed && kept->status == 7);
            QCOMPARE(panel->shownQuery(), kept);
            panel->noteVal->setPlainText(QStringLiteral("Not needed after all"));
            QCOMPARE(kept->note, QStringLiteral("Not needed after all"));
        }

        // Saved: from the Save button, or as the only change from Done's
        // Save Now, which closes the panel.
        server.clearLog();
        if (withStored) {
            panel->slotSave();
        } else {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            panel->slotDone();
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        }
        QVERIFY(!working->getQC2(7, 31));
        QC_record *shown = panel->shownQuery();
        QVERIFY(!shown || working->getQcList().contains(shown)
            || s.form->imageView()->getRecord()->getQcList().contains(shown));
        const QList<QByteArray> stored = storedQueries(server, "id=1001&visit=0&plate=1");
        for (const QByteArray &line : stored)
            QVERIFY2(!line.contains("Please check the initials"), line.constData());
        if (withStored) {
            QCOMPARE(int(server.requestLog().count("cmd=putrecord")), 1);
            QVERIFY(std::any_of(stored.begin(), stored.end(),
                [](const QByteArray &l) { return l.startsWith("q|3|") && l.contains("|Initials|ABC|3|"); }));
        } else {
            QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        }
        if (panel->isVisible())
            panel->close();
    }

    // A new reason on 1001's birth date, beside a new query there, marked
    // deleted on the panel: a save the server refuses keeps it on the
    // page's working copy and shown; the next save stores the query and
    // no reason.
    void aRefusedSaveKeepsANewReasonMarkedDeleted()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(s.openPage(1, 1001, 0, 1));
        Record *working = s.form->imageView()->getWorkingRecord();
        QVERIFY(working && !working->getRSN(8u, true));
        auto *reason = new RSN_record(8u);
        reason->setKeys(1001, 1, 0);
        reason->status = 3;
        reason->setText(QStringLiteral("Date from the clinic notes"));
        working->addRSN(reason);
        s.form->slotNewQuery(new QC_record(QStringLiteral("1|1|0000/0000000|254|1|0|1001|6|1||||BirthDate||31|2|"
                                                          "Please check the birth date|Added today|*|*||1|")));
        QVERIFY(working->getQC2(8, 31));
        s.form->slotReview(nullptr);
        ApproveForm *panel = s.form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 8);
        QVERIFY(row >= 0);
        panel->selectFieldItem(row);
        QCOMPARE(panel->shownReason(), reason);
        QVERIFY(panel->shownQuery() && panel->shownQuery()->problem == 31);
        for (QAction *a : panel->queryEntries())
            if (a->data().toInt() == 3)
                a->trigger();
        QAction *remove = panel->reasonEntries().isEmpty() ? nullptr : panel->reasonEntries().last();
        QVERIFY(remove && remove->isEnabled());
        remove->trigger();
        QCOMPARE(reason->status, 4);

        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        panel->slotSave();
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(working->getRSN(8u, true), reason);
        QVERIFY(reason->changed && reason->status == 4);
        QCOMPARE(panel->shownReason(), reason);

        panel->slotSave();
        QVERIFY(!working->getRSN(8u, true));
        QVERIFY(panel->shownReason() != reason);
        const QByteArray stored = server.storedPage("id=1001&visit=0&plate=1");
        QVERIFY2(stored.contains("|BirthDate|") && stored.contains("Please check the birth date"), stored.constData());
        QVERIFY2(!stored.contains("Date from the clinic notes"), stored.constData());
        panel->close();
    }

    // A query resolved on the panel shows the stamps the server stored it
    // with, on the page and on its working copy, taken from the save's own
    // reply: one putrecord, no read after.
    void aSavedQueryTakesTheStampsOfTheSavesReply()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
        QVERIFY(page);
        s.form->slotReview(nullptr);
        ApproveForm *panel = s.form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 8);
        QVERIFY(row >= 0);
        panel->selectFieldItem(row);
        QVERIFY(panel->shownQuery());
        const unsigned field = unsigned(panel->shownQuery()->field);
        const int problem = panel->shownQuery()->problem;
        for (QAction *a : panel->queryEntries())
            if (a->data().toInt() == 3)
                a->trigger();
        QVERIFY(server.clearLog());
        panel->slotSaveQc();
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=putrecord")), 1);
        QVERIFY2(!log.contains("cmd=getrecord"), log.constData());

        const QList<QByteArray> lines = storedQueries(server, "id=1001&visit=1&plate=2");
        QCOMPARE(lines.size(), 1);
        const QC_record held(QString::fromUtf8(lines.first().mid(2)));
        QCOMPARE(held.status, 3);
        QVERIFY(!held.resolved.isEmpty() && held.resolved != QLatin1String("*"));
        Record *working = s.form->imageView()->getWorkingRecord();
        for (Record *r : { page->getRecord(), working }) {
            const QC_record *shown = r ? r->getQC2(field, problem) : nullptr;
            QVERIFY(shown);
            QCOMPARE(shown->resolved, held.resolved);
            QCOMPARE(shown->modified, held.modified);
            QCOMPARE(shown->created, held.created);
        }
        panel->close();
    }

    // Done with Save Now while the connection is down keeps the panel open
    // and says why nothing was saved.
    void saveNowWithoutAConnectionSaysWhy()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        // The vital signs page: its weight holds an open query.
        QVERIFY(s.openPage(1, 1001, 1, 2));
        s.form->slotReview(nullptr);
        ApproveForm *panel = s.form->approvePanel();
        QTRY_VERIFY(panel->isVisible());
        const int row = fieldRow(panel, 8);
        QVERIFY(row >= 0);
        panel->selectFieldItem(row);
        QVERIFY(panel->shownQuery());
        panel->detailVal->setPlainText(QStringLiteral("Please check the source document again"));
        QString message;
        QVERIFY(panel->isValueChanged(message));

        server.clearLog();
        s.db->connected = false;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        panel->slotDone();
        s.db->connected = true;
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Not connected")), qPrintable(ModalSeam::lastText()));
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isValueChanged(message));
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        panel->close();
    }
};

OST_TEST(ApprovePanelTest)
#include "tst_approvepanel.moc"
