#include "BlindedReply.h"
#include "ListFixture.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "model/Record.h"

using namespace listtest;

// The List tab's plate list and module listing of 1001's baseline vital
// signs, whose export reply carries a query, a reason and a missing-value
// code on the masked weight and on the hidden systolic pressure, as a
// server may send them to any reader. The reviewer, without the right to
// blinded fields, gets rows with none of them: the rows' queries and
// reasons (which the tab's panes and colours read) and the cells. The
// monitor gets them all.
class ListBlindingTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session reviewer;
    Session monitor;
    FakeTask task;

    QList<unsigned int> blinded;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
        QVERIFY(reviewer.open(server, QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        blinded = ost::blindedVitals(*monitor.study);
        QCOMPARE(blinded.size(), 2);
    }

    void cleanup() { server.clearFaults(); }

    // Which fields of a page a reader is kept from: the masked and hidden
    // fields for one without the right to blinded fields, never the keys or
    // a plain field, every field after the keys of a plate the study lacks,
    // nothing with the right or without a permission set.
    void whatAReaderIsKeptFrom_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("plate");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("blinded");
        QTest::newRow("masked weight") << "reviewer" << 2 << "weight" << true;
        QTest::newRow("hidden systolic pressure") << "reviewer" << 2 << "systolic" << true;
        QTest::newRow("plain visit date") << "reviewer" << 2 << "7" << false;
        QTest::newRow("patient id key") << "reviewer" << 2 << "6" << false;
        QTest::newRow("a plate the study lacks") << "reviewer" << 77 << "8" << true;
        QTest::newRow("with the right") << "monitor" << 2 << "weight" << false;
        QTest::newRow("without a permission set") << "" << 2 << "weight" << false;
    }

    void whatAReaderIsKeptFrom()
    {
        QFETCH(QString, user);
        QFETCH(int, plate);
        QFETCH(QString, field);
        QFETCH(bool, blinded);
        modtest::OfflineStudy offline(user.isEmpty() ? "reviewer" : qPrintable(user));
        if (user.isEmpty())
            offline.study.userPerm = nullptr;
        const QList<unsigned int> vitals = ost::blindedVitals(offline.study);
        QCOMPARE(vitals.size(), 2);
        const unsigned int index = field == QLatin1String("weight") ? vitals.at(0)
            : field == QLatin1String("systolic")                    ? vitals.at(1)
                                                                    : field.toUInt();
        QCOMPARE(offline.study.blindsField(1001, 1, unsigned(plate), index), blinded);
    }

    void aBlindedFieldsNotesStayOutOfTheRow()
    {
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));

        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            ListDataMap map(s->study.get(), &task);
            ListData *list = addList(map, 2);
            QVERIFY(list->requestRecords());
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            QCOMPARE(list->numRows(), 1);
            const Record *r = list->getRecord(0);
            QVERIFY(r);
            for (unsigned int index : blinded) {
                QCOMPARE(r->getQcList(index).size(), sees ? 1 : 0);
                QCOMPARE(r->getRSN(index, true) != nullptr, sees);
                QCOMPARE(list->cell(0, int(index)).isEmpty(), !sees);
            }
            QCOMPARE(r->problemCount(true) > 0, sees);
        }
    }

    void aBlindedFieldsNotesStayOutOfTheModuleRows()
    {
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));
        // The vital signs module, placed on plate 2.
        constexpr int vitals = 3;
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            ListDataMap lists(s->study.get(), nullptr);
            ReqModData request(nullptr);
            request.setStudy(s->study.get());
            ModDataMap map(s->study.get(), nullptr);
            map.setListDataMap(&lists);
            map.setReqModData(&request);
            map.addModData(new ModData(vitals));
            ModData *d = map.getModData(vitals);
            QVERIFY(d->reqModRecords());
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            QVERIFY(d->numRows() > 0);
            qsizetype queries = 0;
            qsizetype reasons = 0;
            for (int row = 0; row < d->numRows(); ++row) {
                queries += d->getModRecord(row)->getQcList().size();
                reasons += d->getModRecord(row)->reasons.size();
            }
            QCOMPARE(queries, sees ? 2 : 0);
            QCOMPARE(reasons, sees ? 2 : 0);
        }
    }

    // The module listing of the vital signs, read from the plate's export
    // and read again one record at a time, as the server sends them with
    // the codes: the reviewer's rows hold neither the notes nor the
    // missing-value code of the masked weight and the hidden pressure, the
    // monitor's hold them all; the visible fields read alike for both.
    void aBlindedFieldStaysOutOfTheModuleRows()
    {
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        // The vital signs module, placed on plate 2.
        constexpr int vitals = 3;
        QMap<int, QString> visible[2];
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            ListDataMap lists(s->study.get(), nullptr);
            ReqModData request(nullptr);
            request.setStudy(s->study.get());
            ModDataMap map(s->study.get(), nullptr);
            map.setListDataMap(&lists);
            map.setReqModData(&request);
            map.addModData(new ModData(vitals));
            ModData *d = map.getModData(vitals);
            for (const bool again : { false, true }) {
                const QByteArray step = again ? "read again" : "plate export";
                if (again)
                    QVERIFY(d->reqModRecord(1001, 1, 2, 0));
                else
                    QVERIFY(d->reqModRecords());
                QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
                QVERIFY(d->numRows() > 0);
                qsizetype queries = 0;
                qsizetype reasons = 0;
                int codes = 0;
                for (int row = 0; row < d->numRows(); ++row) {
                    MOD_record *r = d->getModRecord(row);
                    queries += r->getQcList().size();
                    reasons += r->reasons.size();
                    for (int i = 10; i < r->count() - 2; ++i) {
                        const int n = r->getFieldNumber(unsigned(i));
                        if (n >= 0 && blinded.contains(unsigned(n)))
                            codes += r->getField(unsigned(i)) == QLatin1String(".U");
                        else if (n >= 0)
                            visible[sees].insert(n, r->getField(unsigned(i)));
                    }
                }
                QVERIFY2(queries == (sees ? 2 : 0), step.constData());
                QVERIFY2(reasons == (sees ? 2 : 0), step.constData());
                QVERIFY2(codes == (sees ? 2 : 0), step.constData());
            }
        }
        QVERIFY(!visible[0].isEmpty());
        QCOMPARE(visible[0], visible[1]);
    }
};

OST_TEST(ListBlindingTest)
#include "tst_listblinding.moc"
