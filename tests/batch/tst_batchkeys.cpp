/*
 * Checks how a batch's criteria become a server request and how the reply becomes record keys.
 * batchKeysBody() is compared byte by byte, while replies go through buildKeysByBatch() with a
 * BatchKeyFilter that can narrow them by edit checks or by a retrieval file's keys. The filter
 * looks up the plates in a small study built by Setup, and remembers its answers until reset().
 * readDrfKeys() is tested beside the reply reader because the two treat numbers differently.
 */
#include "OstTest.h"

#include "../model/ModelFixture.h"

#include "batch/BatchKeys.h"

#include <QTest>
#include <QTextStream>

// The key selection by criteria: the request body for each criteria row,
// the plate filter by the batch's edit checks, and the reply reader.
class BatchKeysTest : public QObject
{
    Q_OBJECT

    // Plate 1 calls "check_ae(1,2)" on exit of a field, plate 2 calls
    // "Other" when it opens, plate 3 calls nothing.
    struct Setup
    {
        Study study;
        Setup()
        {
            study.addDefaultStyles();
            Module *keys = fixture::keyModule(study);
            Module *ae = fixture::module(study, QStringLiteral("AE"));
            Field *term = fixture::moduleField(ae, QStringLiteral("TERM"), QStringLiteral("SimpleString"), 10);
            // Two calls in one procedure text, one without parentheses and one with arguments. The
            // filter has to match either by bare name, so both "default_ae_start" and "check_ae"
            // select plate 1.
            term->postProc = QStringLiteral("default_ae_start; check_ae(1,2)");
            Module *other = fixture::module(study, QStringLiteral("OTHER"));
            Field *o = fixture::moduleField(other, QStringLiteral("O"), QStringLiteral("SimpleNumber"), 3);
            o->pageBeginProc = QStringLiteral("Other()");
            Plate *p1 = fixture::plate(study, 1);
            fixture::place(keys, p1);
            fixture::place(ae, p1, 200);
            Plate *p2 = fixture::plate(study, 2);
            fixture::place(keys, p2);
            fixture::place(other, p2, 200);
            // Carries just the key fields, so it is the plate that is known to the study but has
            // no check.
            Plate *p3 = fixture::plate(study, 3);
            fixture::place(keys, p3);
        }
    };

    // Flattens the keys to "id/visit/plate/image" words in reply order. A key without an image
    // ends in a slash, as in "1001/1/1/". pidsOut may be null.
    static QString read(const Study *study, BatchKeyFilter &filter, const QByteArray &reply, QList<qint64> *pidsOut)
    {
        QTextStream in(reply);
        RecKeyList keys;
        QList<qint64> pids;
        buildKeysByBatch(in, study, filter, keys, pids);
        QStringList out;
        for (const RecKey &k : keys)
            out << QStringLiteral("%1/%2/%3/%4").arg(k.id).arg(k.visit).arg(k.plate).arg(k.image);
        if (pidsOut)
            *pidsOut = pids;
        return out.join(QLatin1Char(' '));
    }

private slots:
    void body_data()
    {
        QTest::addColumn<QStringList>("criteria"); // pids visits plates levels statuses creations modifications sites
        QTest::addColumn<QByteArray>("body");

        // An empty criterion and "*" both mean no limit and send no line; the type line is sent
        // even so.
        QTest::newRow("nothing") << QStringList { "", "*", "", "*", "", "", "*", "" } << QByteArray("type data\r\n");
        // Sites count when the ids are empty or "*". As the next row shows, real ids make the
        // sites drop out.
        QTest::newRow("sites when no ids")
            << QStringList { "*", "", "", "", "", "", "", "1-3" } << QByteArray("centers 1-3\r\ntype data\r\n");
        QTest::newRow("ids, sites never") << QStringList { "1001-1010", "", "", "", "", "", "", "1-3" }
                                          << QByteArray("pids 1001-1010\r\ntype data\r\n");
        // The lines don't follow the argument order: levels are passed before statuses but go out
        // after them, as "validations".
        QTest::newRow("all, in order")
            << QStringList { "5", "0-2", "1,3", "1-4", "1", "2020/01/01-2020/12/31", "2021/01/01", "9" }
            << QByteArray("pids 5\r\nvisits 0-2\r\nplates 1,3\r\nstatuses 1\r\nvalidations 1-4\r\n"
                          "creations 2020/01/01-2020/12/31\r\nmodifications 2021/01/01\r\ntype data\r\n");
        QTest::newRow("utf-8") << QStringList { "", "", "", "", "", "", "", "\u00e9" }
                               << QByteArray("centers \xc3\xa9\r\ntype data\r\n");
    }

    void body()
    {
        QFETCH(QStringList, criteria);
        QFETCH(QByteArray, body);
        QCOMPARE(batchKeysBody(criteria.at(0), criteria.at(1), criteria.at(2), criteria.at(3), criteria.at(4),
                     criteria.at(5), criteria.at(6), criteria.at(7)),
            body);
    }

    void reader_data()
    {
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("drf"); // null: no retrieval file
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("keys");

        // Spaces around fields and a trailing carriage return are stripped, and a fifth field is
        // ignored. Comment lines, blank lines, a non-numeric id and lines with fewer than three
        // fields are passed over.
        const QByteArray mixed = "# header\n"
                                 "  1001|0|1|img1 \n"
                                 "1001 | 1 | 1\n"
                                 "x12|0|1|bad id\n"
                                 "1002|1\n"
                                 "\n"
                                 "1002|0|2|a|extra\n"
                                 "1003|0|3|\r\n"
                                 "1004|0|99|nosuch\n";
        // With no checks named the study isn't consulted, so even plate 99, which it doesn't have,
        // is kept.
        QTest::newRow("no checks: every parsed line")
            << QStringList() << QStringList() << mixed
            << "1001/0/1/img1 1001/1/1/ 1002/0/2/a 1003/0/3/ 1004/0/99/nosuch";
        QTest::newRow("check with arguments")
            << QStringList { "check_ae" } << QStringList() << mixed << "1001/0/1/img1 1001/1/1/";
        QTest::newRow("case matters") << QStringList { "Check_ae" } << QStringList() << mixed << "";
        QTest::newRow("two checks") << QStringList { "Other", "default_ae_start" } << QStringList() << mixed
                                    << "1001/0/1/img1 1001/1/1/ 1002/0/2/a";
        // Retrieval keys are matched on id, visit and plate, without the image.
        QTest::newRow("retrieval file") << QStringList() << QStringList { "1001|1|1", "1003|0|3" } << mixed
                                        << "1001/1/1/ 1003/0/3/";
        // Taking mid(1) of a one-item list gives an empty one. An empty retrieval list lets
        // nothing through, the opposite of an empty check list.
        QTest::newRow("empty retrieval file") << QStringList() << QStringList { "" }.mid(1) << mixed << "";
        QTest::newRow("nothing usable") << QStringList() << QStringList() << QByteArray("#\n|\n1|2\n\n") << "";
        // The reply's keys read signed: a visit past the int range is passed over.
        QTest::newRow("signed keys") << QStringList() << QStringList() << QByteArray("-5|0|1\n1003|4294967295|1\n")
                                     << "-5/0/1/";
    }

    void reader()
    {
        QFETCH(QStringList, checks);
        QFETCH(QStringList, drf);
        QFETCH(QByteArray, reply);
        QFETCH(QString, keys);
        Setup s;
        BatchKeyFilter filter;
        filter.reset(checks);
        // The row's name switches the retrieval filter on, so a new row that needs it must have
        // "retrieval" in its name.
        const bool useDrf = QByteArray(QTest::currentDataTag()).contains("retrieval");
        filter.drfOnly = useDrf;
        filter.drfKeys = drf;
        QList<qint64> pids;
        QCOMPARE(read(&s.study, filter, reply, &pids), keys);
        // Each patient once, in the order first seen.
        QList<qint64> expected;
        // Derives the patients from the expected keys: "1001/0/1/img1 1001/1/1/ 1002/0/2/a" gives
        // 1001, 1002. A patient whose lines were all filtered out must therefore be missing from
        // pids too.
        for (const QString &k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!expected.contains(k.section(QLatin1Char('/'), 0, 0).toLongLong()))
                expected << k.section(QLatin1Char('/'), 0, 0).toLongLong();
        QCOMPARE(pids, expected);
    }

    // A retrieval file's key lines pass the same lines over as the reply's,
    // but read unsigned: a negative key is passed over, a large visit kept.
    void retrievalFileKeys()
    {
        const QByteArray file = "# keys\n 1001|1|1|img \n-5|0|1\n1002 | 2 | 3\n1|2\n\nx|0|1\n1003|4294967295|1\n";
        QStringList keys;
        QString pids;
        QString visits;
        QString plates;
        QVERIFY(readDrfKeys(file, keys, pids, visits, plates));
        QCOMPARE(keys, QStringList({ "1001|1|1", "1002|2|3", "1003|4294967295|1" }));
        // The three consecutive ids are folded into one range, ready to be used as a criterion.
        QCOMPARE(pids, QStringLiteral("1001-1003"));
        // A file without a usable key returns false, and the keys left in the list by the call
        // above must be cleared.
        QVERIFY(!readDrfKeys("# none\n-1|2|3\n", keys, pids, visits, plates));
        QVERIFY(keys.isEmpty());
    }

    void plateCacheAndReset()
    {
        Setup s;
        BatchKeyFilter filter;
        filter.reset({ QStringLiteral("check_ae") });
        QVERIFY(filter.isEcExists(&s.study, 1));
        QVERIFY(!filter.isEcExists(&s.study, 3));
        // Plate 42 isn't in the study: the answer is no, and it enters neither of the lists
        // checked next. Plate 2 is missing from them because it hasn't been asked for yet.
        QVERIFY(!filter.isEcExists(&s.study, 42));
        QCOMPARE(filter.ecPlates, QList<int>({ 1 }));
        QCOMPARE(filter.noEcPlates, QList<int>({ 3 }));
        // No study: no plate carries a check, and nothing is cached.
        QVERIFY(!filter.isEcExists(nullptr, 2));
        // Cached answers hold for one set of check names. Without clearing them, plate 1 would
        // still pass for "Other" because it once matched "check_ae".
        filter.reset({ QStringLiteral("Other") });
        QVERIFY(filter.ecPlates.isEmpty());
        QVERIFY(filter.isEcExists(&s.study, 2));
    }
};

OST_TEST(BatchKeysTest)
#include "tst_batchkeys.moc"
