#include "OstTest.h"

#include "DemoSession.h"
#include "ImpWizard.h"
#include "MisfitReply.h"
#include "import/gui/ImpForm.h"
#include "widgets/ModalSeam.h"

#include <QTemporaryDir>

#include <numeric>

// The import wizard's run of a record row over 1001's baseline vital signs
// against vxserver, the server answering the page's getrecord with its
// lines reshaped so that they no longer fit the page (ost::misfit): the
// run merges nothing from such a reply and writes nothing over the page,
// its log says which page's line did not fit, and the row is counted once,
// as an error; the page's own lines, served the same way, merge and save.
class ImpMisfitTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession demo;
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void init() { ModalSeam::clear(); }
    void cleanup() { server.clearFaults(); }

    void aLineThatDoesNotFitIsNotMergedFrom_data()
    {
        using ost::misfit::Shape;
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cause");
        // A visit date of its own for each mode, which no earlier row of it
        // stored.
        QTest::addColumn<QByteArray>("date");
        const QString shifted = QStringLiteral("the server's record line of page [1001,1,2] does not fit plate 2");
        const QString notes = QStringLiteral("the server's query line of page [1001,1,2] does not fit plate 2");
        const struct
        {
            const char *name;
            Shape shape;
            QString cause;
        } rows[] = { { "whole", Shape::Whole, QString() },
            { "record one field long", Shape::OneField,
                QStringLiteral("the server sent a record line that names no page for page [1001,1,2]") },
            { "record one field short", Shape::OneShort, shifted },
            { "record field added after the first value", Shape::AddedInMiddle, shifted },
            { "record first value missing", Shape::MissingInMiddle, shifted },
            { "record under another visit's keys", Shape::OtherVisitKeys,
                QStringLiteral("the server sent a record line of page [1001,3,2] for page [1001,1,2]") },
            { "record under another plate's keys", Shape::OtherPlateKeys,
                QStringLiteral("the server sent a record line of page [1001,1,1] for page [1001,1,2]") },
            { "notes field added after the patient id", Shape::NotesAddedAfterPatient, notes },
            { "notes field number missing", Shape::NotesFieldMissing, notes },
            { "notes under another visit's keys", Shape::NotesOtherVisitKeys,
                QStringLiteral("the server sent a query line of page [1001,3,2] for page [1001,1,2]") } };
        for (const auto &r : rows)
            QTest::addRow("merge, %s", r.name) << int(r.shape) << 2 << r.cause << QByteArray("07/12/2026");
        // Replace takes the page's stamps and image from the server's line
        // the same way.
        QTest::newRow("replace, whole") << int(Shape::Whole) << 1 << QString() << QByteArray("08/12/2026");
        QTest::newRow("replace, record under another visit's keys")
            << int(Shape::OtherVisitKeys) << 1
            << QStringLiteral("the server sent a record line of page [1001,3,2] for page [1001,1,2]")
            << QByteArray("08/12/2026");
    }

    void aLineThatDoesNotFitIsNotMergedFrom()
    {
        QFETCH(int, shape);
        QFETCH(int, mode);
        QFETCH(QString, cause);
        QFETCH(QByteArray, date);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        QVERIFY(before.startsWith("d|"));
        // The row: the page as stored with the row's visit date.
        QList<QByteArray> row = ost::misfit::fieldsOf(before.left(before.indexOf('\n')).trimmed());
        QVERIFY(row.size() == 15);
        row[7] = date;
        // Visit 3's values, as the server would hold them there, and their
        // creation stamp.
        QList<QByteArray> other { "09/09/2026", "99.9", "199", "99", "0", "1", "siteuser 26/09/09 09:09:09" };
        const QByteArray served = ost::misfit::reply(before, ost::misfit::Shape(shape), other);
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), served, QStringLiteral("id=1001;visit=1;plate=2")));

        ImpForm form;
        QVERIFY(impwizard::loadRows(form, demo.study.get(), dir.filePath(QStringLiteral("rows.dat")),
            QStringLiteral("002"), QString::fromLatin1(row.join('|')) + QLatin1Char('\n')));
        form.setSaveRun(mode, 0, nullptr);
        QVERIFY(server.clearLog());
        bool taskBuilt = false;
        QVERIFY(form.runImport(taskBuilt));
        server.clearFaults();
        const QString log = form.runLog();
        const QByteArray sent = server.requestLog();
        const QByteArray after = server.storedPage(keys);
        const QList<int> counted = form.runCounters();
        // Each row is counted once: imported, or (last) an error.
        QCOMPARE(std::accumulate(counted.cbegin(), counted.cend(), 0), 1);
        if (cause.isEmpty()) {
            QCOMPARE(counted.value(0), 1);
            QVERIFY2(after.contains(QByteArray("|" + date + "|")), after.constData());
            return;
        }
        QCOMPARE(counted.value(5), 1);
        QCOMPARE(after, before);
        QVERIFY2(!sent.contains("cmd=putrecord"), sent.constData());
        QVERIFY2(log.contains(QStringLiteral("|") + cause), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("99.9")) && !log.contains(QLatin1String("26/09/09")), qPrintable(log));
    }
};

OST_TEST(ImpMisfitTest)
#include "tst_impmisfit.moc"
