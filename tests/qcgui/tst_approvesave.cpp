/*
 * Drives the approve form's save through requests to a local server process, then fetches the page
 * again to compare what the server holds with what the form keeps in memory. The test functions
 * build on each other's saved state and must run in the order written: the first takes the query
 * from status 1 to 3, the second reopens it and leaves the record at status 2, level 2, and the
 * third starts from there. One connection and one reply collector serve the whole class.
 */
#include "OstTest.h"

#include "../entrygui/EntryGuiFixture.h"
#include "../net/NetTestHelpers.h"

#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "qc/gui/ApproveForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QSignalSpy>

// The approve page's save against the stand-in server, on the demo page
// 1001, visit 0, plate 1 (final, level 1) whose internal query on record
// field 7, problem 3, is outstanding.
class TestApproveSave : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DB db;
    Collector c;

    // The stored record and its queries as the server now holds them.
    std::unique_ptr<Record> fetch()
    {
        // Replies pile up in the collector, so the count before the request is also the index of
        // the reply to it.
        const int before = int(c.got.size());
        db.getRecord(&c, 1001, 1, 0);
        if (!c.waitFor(before + 1) || c.got.at(before).status != 200)
            return nullptr;
        std::unique_ptr<Record> r;
        // The first d| line becomes the record and the q| lines after it become its queries. A q|
        // line ahead of it is ignored, and a body without a d| line gives null.
        for (QString line : QString::fromUtf8(c.got.at(before).body).split(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            if (line.startsWith(QLatin1String("d|")) && !r) {
                r = std::make_unique<Record>(LocalLine::ofFile(line.mid(2)));
            } else if (line.startsWith(QLatin1String("q|")) && r) {
                r->addQC(new QC_record(line.mid(2)));
            }
        }
        return r;
    }

    struct Page
    {
        // Members are destroyed from last to first, so the form goes before the records and the
        // study it was given pointers to.
        entrygui::Page p;
        std::unique_ptr<Record> stored;
        std::unique_ptr<Record> working;
        std::unique_ptr<ApproveForm> page;
    };

    std::unique_ptr<Page> open(int saveLevel)
    {
        auto page = std::make_unique<Page>();
        page->p.s.study.db = &db;
        Field *f = page->p.field(Field::TYPE_STRING, 7, { QRect(10, 10, 80, 22) }, QString(), 3);
        f->desc = QStringLiteral("Initials");
        page->stored = fetch();
        if (!page->stored)
            return nullptr;
        // The working record is rebuilt from the stored one's text, so marks set on it leave the
        // stored record alone until a save succeeds.
        page->working = std::make_unique<Record>(LocalLine::ofFile(page->stored->getRecordString()));
        page->stored->setNewRecPtr(page->working.get());
        page->page = std::make_unique<ApproveForm>(&page->p.s.study, nullptr, false);
        page->page->setWorkMode(EDC_WORK_MODIFY);
        page->page->saveLevel = saveLevel;
        page->page->setApprove(false);
        page->page->setRecord(page->stored.get(), false, true);
        return page;
    }

    static void choose(ApproveForm *page, int code)
    {
        // A code that no entry carries triggers nothing, which the caller notices only in its
        // later checks.
        for (QAction *a : page->queryEntries()) {
            if (a->data().toInt() == code) {
                a->trigger();
                return;
            }
        }
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase skips the test functions as well, so a machine that cannot start
        // the server reports no failures.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(nettest::trustServer());
        QVERIFY(nettest::signIn(db, c, server, nettest::monitor, nettest::monitorPassword));
    }

    void init() { ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1); }
    void cleanup() { ModalSeam::clear(); }

    void statusOnlyKeepsStamps()
    {
        // At the record's own level.
        auto s = open(1);
        QVERIFY(s);
        const QC_record *before = s->stored->getQC2(7, 3);
        QVERIFY(before && before->status == 1);
        // The stamps are copied out before the save, because the save updates the queries of the
        // stored record.
        const QString created = before->created;
        const QString modified = before->modified;
        QCOMPARE(s->page->shownQuery()->problem, 3);
        choose(s->page.get(), 3);
        QSignalSpy changed(s->page.get(), &ApproveForm::RecordStatusChanged);
        QVERIFY(s->page->saveChange(false));
        QCOMPARE(changed.count(), 0);
        // After a successful save the working record may have dropped the query or kept it, but it
        // must no longer be marked as changed.
        QVERIFY(!s->working->getQC2(7, 3) || !s->working->getQC2(7, 3)->changed);
        QCOMPARE(s->stored->getQC2(7, 3)->status, 3);

        auto after = fetch();
        QVERIFY(after);
        const QC_record *q = after->getQC2(7, 3);
        QVERIFY(q);
        QCOMPARE(q->status, 3);
        QCOMPARE(q->level, 1);
        QCOMPARE(q->created, created);
        QCOMPARE(q->modified, modified);
        QVERIFY(!q->resolved.isEmpty() && q->resolved != QLatin1String("*"));
        QCOMPARE(after->getStatus(), 1);
    }

    void reopeningMakesTheRecordIncomplete()
    {
        // The record comes in at level 1 and is saved at level 2, so the level checks below show
        // that the save level was applied.
        auto s = open(2);
        QVERIFY(s);
        QCOMPARE(s->stored->getQC2(7, 3)->status, 3);
        choose(s->page.get(), 101);
        // The stored record changes only once the server has saved.
        QCOMPARE(s->stored->getStatus(), 1);
        QSignalSpy changed(s->page.get(), &ApproveForm::RecordStatusChanged);
        QVERIFY(server.clearLog());
        QVERIFY(s->page->saveChange(false));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(s->stored->getStatus(), 2);
        QCOMPARE(s->stored->getLevel(), 2);

        auto after = fetch();
        QVERIFY(after);
        QCOMPARE(after->getStatus(), 2);
        QCOMPARE(after->getLevel(), 2);
        QCOMPARE(after->getQC2(7, 3)->status, 1);
        QVERIFY(after->getQC2(7, 3)->resolved.isEmpty());
    }

    void refusedSaveKeepsTheMarks()
    {
        auto s = open(2);
        QVERIFY(s);
        choose(s->page.get(), 4);
        // Only the save request is made to fail, after open() has fetched the page. The mark must
        // then stay on the working record for another try, while the stored one keeps status 1.
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 409, QStringLiteral("Page is locked by another user")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s->page->saveChange(false));
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("locked by another user")));
        QVERIFY(s->working->getQC2(7, 3)->changed);
        QCOMPARE(s->stored->getQC2(7, 3)->status, 1);
        QCOMPARE(s->stored->getStatus(), 2);
    }
};

OST_TEST(TestApproveSave)
#include "tst_approvesave.moc"
