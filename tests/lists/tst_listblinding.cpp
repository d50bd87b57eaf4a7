#include "ListFixture.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "model/Field.h"
#include "model/Plate.h"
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

    QList<int> blinded;

    // The export reply of plate 2: 1001's page with the missing code, a
    // query and a reason on each blinded field.
    QByteArray exportReply()
    {
        const QByteArray stored = server.storedPage("id=1001&plate=2&visit=1");
        QStringList line = QString::fromUtf8(stored.left(stored.indexOf('\n'))).split(QLatin1Char('|'));
        if (line.value(0) != QLatin1String("d") || line.size() < 10)
            return QByteArray();
        QByteArray body;
        for (int index : blinded)
            line[index + 1] = QStringLiteral(".U");
        body += line.join(QLatin1Char('|')).toUtf8() + '\n';
        for (int index : blinded) {
            const QByteArray field = QByteArray::number(index - 2);
            body += "q|1|1|0000/0000000|254|2|1|1001|" + field
                + "|1||||Field|300|3|1|Out of range||monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\n";
            body += "r|2|1|0000/0000000|254|2|1|1001|" + field
                + "|OTH|In pounds|siteuser 26/11/05 11:00:00|siteuser 26/11/05 11:00:00|\n";
        }
        return body;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(nettest::trustServer());
        QVERIFY(monitor.open(server, nettest::monitor, nettest::monitorPassword));
        QVERIFY(reviewer.open(server, QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        for (const char *alias : { "Weight", "SystolicBP" }) {
            const Field *f = monitor.study->getPlate(2)->findField(QString::fromLatin1(alias), false);
            QVERIFY(f && f->getHidden() != Field::HIDDEN_NO);
            blinded.append(int(f->getNumber(true)));
        }
    }

    void cleanup() { server.clearFaults(); }

    void aBlindedFieldsNotesStayOutOfTheRow()
    {
        const QByteArray body = exportReply();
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
            for (int index : blinded) {
                QCOMPARE(r->getQcList(unsigned(index)).size(), sees ? 1 : 0);
                QCOMPARE(r->getRSN(unsigned(index), true) != nullptr, sees);
                QCOMPARE(list->cell(0, index).isEmpty(), !sees);
            }
            QCOMPARE(r->problemCount(true) > 0, sees);
        }
    }

    void aBlindedFieldsNotesStayOutOfTheModuleRows()
    {
        const QByteArray body = exportReply();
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
};

OST_TEST(ListBlindingTest)
#include "tst_listblinding.moc"
