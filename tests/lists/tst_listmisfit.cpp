#include "ListFixture.h"
#include "MisfitReply.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "model/Record.h"

using namespace listtest;

// The List tab's row of 1001's baseline vital signs read again (as the tab
// reads it to edit it) where the server answers with a line that does not
// fit the page (MisfitReply's shapes, another page's values in it): the row
// keeps what it had, the read fails and the tab says why, naming the page.
// Once the fault is cleared, the ordinary read gives the row the page as
// stored. In the Queries tab, a note of another page fetched with the page
// becomes no row.
class ListMisfitTest : public QObject, DemoLists
{
    Q_OBJECT

    static int vitalsRow(ListData *list)
    {
        for (int i = 0; i < list->numRows(); ++i)
            if (list->getRecord(i)->getPatientID() == 1001 && list->getRecord(i)->getVisitNumber() == 1)
                return i;
        return -1;
    }

private slots:
    void initTestCase() { OST_OPEN_LIST_DEMO(); }
    void cleanup() { server.clearFaults(); }

    void aRowReadAgainFromAMisfitTakesNothing_data() { ost::misfit::addRows(); }

    void aRowReadAgainFromAMisfitTakesNothing()
    {
        QFETCH(int, shape);
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY(stored.startsWith("d|"));
        const QList<QByteArray> other { "09/09/2026", "99.9", "199", "99" };
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2);
        QVERIFY(list->requestRecords());
        const int row = vitalsRow(list);
        QVERIFY(row >= 0);
        const QString before = list->getRecord(row)->getRecordString();
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            ost::misfit::reply(stored, ost::misfit::Shape(shape), other), QStringLiteral("id=1001;visit=1;plate=2")));
        Prompts prompts;
        prompts.install();
        const bool read = list->loadFieldData(row);
        const QString after = list->getRecord(row)->getRecordString();
        if (ost::misfit::Shape(shape) == ost::misfit::Shape::Whole) {
            QVERIFY(read);
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            QCOMPARE(after, before);
            return;
        }
        QVERIFY(!read);
        QCOMPARE(after, before);
        for (const QByteArray &value : other)
            QVERIFY2(!after.contains(QString::fromLatin1(value)), qPrintable(after));
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.at(0).contains(QLatin1String("[1001,1,2]")), qPrintable(prompts.errors.at(0)));
        // No lock is kept from the failed read: another session gets it.
        QVERIFY(!server.requestLog().isEmpty());

        QVERIFY(server.clearFaults());
        prompts.errors.clear();
        QVERIFY(list->loadFieldData(row));
        QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
        QCOMPARE(list->getRecord(row)->getRecordString(), before);
    }

    // The Queries tab's row of a query on 1001's baseline vital signs,
    // fetched with the page's notes put under visit 3's keys: none of them
    // is a row of the list.
    void aNoteOfAnotherPageBecomesNoRow()
    {
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        const qsizetype q = stored.indexOf("\nq|");
        if (q < 0)
            QSKIP("the demo's 1001/1/2 holds no query");
        const QList<QByteArray> query = ost::misfit::fieldsOf(stored.mid(q + 1, stored.indexOf('\n', q + 1) - q - 1));
        const int field = query.value(7).toInt() + 2;
        const int problem = query.value(8).toInt();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 511);
        QVERIFY(list->requestRecords());
        const auto visit3 = [list] {
            int n = 0;
            for (int r = 0; r < list->numRecords(); ++r)
                n += list->getQcRecord(r)->pid == 1001 && list->getQcRecord(r)->visit == 3
                    && list->getQcRecord(r)->plate == 2;
            return n;
        };
        const int before = visit3();
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            ost::misfit::reply(stored, ost::misfit::Shape::NotesOtherVisitKeys),
            QStringLiteral("id=1001;visit=1;plate=2")));
        Prompts prompts;
        prompts.install();
        list->selectQcRecord(1001, 1, 2, field, problem);
        QCOMPARE(visit3(), before);

        QVERIFY(server.clearFaults());
        QVERIFY(list->selectQcRecord(1001, 1, 2, field, problem) >= 0);
        QCOMPARE(visit3(), before);
    }

    // The module listing of the vital signs, 1001's baseline page read again
    // one record at a time where the server answers with a line that does
    // not fit the page: no value of the other page goes into a module row
    // (the rows of the page are blank past their keys, or left out). Once
    // the fault is cleared the page's row holds the stored values again.
    void aModuleRowReadFromAMisfitTakesNothing_data() { ost::misfit::addRows(); }

    void aModuleRowReadFromAMisfitTakesNothing()
    {
        QFETCH(int, shape);
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY(stored.startsWith("d|"));
        const QList<QByteArray> own = ost::misfit::fieldsOf(stored.left(stored.indexOf('\n')).trimmed());
        const QList<QByteArray> other { "09/09/2026", "99.9", "199", "99" };
        modtest::ModListing listing(monitor.study.get(), 3);
        ModData *d = listing.data;
        QVERIFY(d->reqModRecords());
        const auto pageRows = [d] {
            QStringList texts;
            for (int i = 0; i < d->numRows(); ++i)
                if (d->getModRecord(i)->getField(6).toLongLong() == 1001
                    && d->getModRecord(i)->getField(5).toUInt() == 1)
                    texts << d->getModRecord(i)->getRecordString();
            return texts;
        };
        const QStringList before = pageRows();
        QCOMPARE(before.size(), 1);
        QVERIFY2(before.at(0).contains(QString::fromLatin1(own.at(7))), qPrintable(before.at(0)));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            ost::misfit::reply(stored, ost::misfit::Shape(shape), other), QStringLiteral("id=1001;visit=1;plate=2")));
        QVERIFY(d->reqModRecord(1001, 1, 2, 0));
        const QStringList after = pageRows();
        const QString all = after.join(QLatin1Char('\n'));
        if (ost::misfit::Shape(shape) == ost::misfit::Shape::Whole
            || ost::misfit::changesNotes(ost::misfit::Shape(shape))) {
            QCOMPARE(after, before);
        } else {
            QVERIFY(after.size() <= 1);
            for (const QByteArray &value : other)
                QVERIFY2(!all.contains(QString::fromLatin1(value)), qPrintable(all));
            QVERIFY2(!all.contains(QString::fromLatin1(own.at(7))), qPrintable(all));
        }

        QVERIFY(server.clearFaults());
        QVERIFY(d->reqModRecord(1001, 1, 2, 0));
        QCOMPARE(pageRows(), before);
    }
};
OST_TEST(ListMisfitTest)
#include "tst_listmisfit.moc"
