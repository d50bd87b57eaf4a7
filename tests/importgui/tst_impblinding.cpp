#include "OstTest.h"
#include "ShiftedLines.h"

#include "BlindedReply.h"
#include "CutLines.h"
#include "DemoSession.h"
#include "ImpWizard.h"
#include "import/gui/DocData.h"
#include "import/gui/DocImage.h"
#include "import/gui/DocTable.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "model/Record.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

// The import wizard's run against vxserver, the server sending 1001's
// baseline vital signs with the masked weight's value, the hidden
// pressure's missing-value code and a query and a reason on each, as a
// server may send them to any reader. The run's messages tell the monitor
// that a query on the masked weight already exists and that a row holding
// the weight's value would change nothing; to the site user, who may not
// see blinded fields, they say neither.
class ImpBlindingTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;
    QList<unsigned int> blinded;
    QByteArray reply;

    // Loads the lines into the plate whose choice starts with the text, as
    // the user does.
    bool load(ImpForm &form, Study *study, const QString &choice, const QString &text)
    {
        return impwizard::loadRows(form, study, dir.filePath(QStringLiteral("rows.dat")), choice, text);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        DemoSession monitor;
        QVERIFY(monitor.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        blinded = ost::blindedVitals(*monitor.study);
        QCOMPARE(blinded.size(), 2);
        reply = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!reply.isEmpty());
        QStringList record = QString::fromUtf8(reply.left(reply.indexOf('\n'))).split(QLatin1Char('|'));
        record[int(blinded.at(0)) + 1] = QStringLiteral("82.5");
        reply = record.join(QLatin1Char('|')).toUtf8() + reply.mid(reply.indexOf('\n'));
    }

    void init()
    {
        ModalSeam::clear();
        // Nothing the run would write reaches the store.
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 404, QStringLiteral("Not Found")));
    }
    void cleanup() { server.clearFaults(); }

    // Each row is the wizard's own: loaded from a file, mapped, applied and
    // run. A query on the masked weight of the problem the server's has,
    // in mode New; a reason on it, in mode New; the page's own record line
    // with the weight's value, in mode Merge. The monitor is told what the
    // server holds; the site user's row is taken for a change and goes on
    // to its putrecord (which the fault refuses). The site user may not
    // import queries, nor the reviewer anything: their rows never reach
    // the server.
    void theRunsMessagesTellNothingBlinded_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("told");
        const QString query
            = QStringLiteral("1|1|0000/0000000|254|2|1|1001|%1|0|260101|1||Field||3|1|Please check|||||1");
        const QString reason = QStringLiteral("2|1|0000/0000000|254|2|1|1001|%1|OTH|In kilograms|||");
        const QString record = QStringLiteral("record");
        QTest::newRow("monitor, query") << "monitor"
                                        << "Monitor254!"
                                        << "511" << query << 0 << "QC on field %1: QC already exists";
        QTest::newRow("monitor, reason") << "monitor"
                                         << "Monitor254!"
                                         << "510" << reason << 0 << "Reason on field %1: Reason already exists";
        QTest::newRow("monitor, record") << "monitor"
                                         << "Monitor254!"
                                         << "002" << record << 2 << "import would make no changes to current record";
        QTest::newRow("site user, reason") << "siteuser"
                                           << "Site254go"
                                           << "510" << reason << 0 << QString();
        QTest::newRow("site user, record") << "siteuser"
                                           << "Site254go"
                                           << "002" << record << 2 << QString();
    }

    void theRunsMessagesTellNothingBlinded()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, choice);
        QFETCH(QString, row);
        QFETCH(int, mode);
        QFETCH(QString, told);
        DemoSession session;
        QVERIFY(session.openStudy(server.port(), login, password));
        const unsigned int weight = blinded.at(0);
        QByteArray page = reply;
        QString line = row;
        if (row == QLatin1String("record")) {
            // The hidden pressure blank, and its column left out of the
            // file of a user without the right, whose wizard maps no
            // column to it: the row then differs from the page only in what
            // the page's masked weight holds.
            QStringList record = QString::fromUtf8(page.left(page.indexOf('\n'))).split(QLatin1Char('|'));
            record[int(blinded.at(1)) + 1] = QString();
            page = record.join(QLatin1Char('|')).toUtf8() + page.mid(page.indexOf('\n'));
            if (login != QLatin1String("monitor"))
                record.removeAt(int(blinded.at(1)) + 1);
            line = record.mid(1).join(QLatin1Char('|'));
        } else {
            line = row.arg(weight - 2);
        }
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), page, QStringLiteral("id=1001;visit=1;plate=2")));
        ImpForm form;
        QVERIFY(load(form, session.study.get(), choice, line + QLatin1Char('\n')));
        form.setSaveRun(mode, 0, nullptr);
        bool taskBuilt = false;
        QVERIFY(form.runImport(taskBuilt));
        const QString log = form.runLog();
        if (!told.isEmpty()) {
            QVERIFY2(log.contains(told.contains(QLatin1String("%1")) ? told.arg(weight) : told), qPrintable(log));
        } else {
            QVERIFY2(log.contains(QStringLiteral("|unable to save record")), qPrintable(log));
            QVERIFY2(!log.contains(QStringLiteral("exists")) && !log.contains(QStringLiteral("no changes")),
                qPrintable(log));
        }
        QVERIFY2(!log.contains(QStringLiteral("82.5")) && !log.contains(QStringLiteral("pounds")), qPrintable(log));
    }

    // The wizard's record row of 1001's baseline vital signs, a new visit
    // date over the page the server sends cut short after any of its
    // fields or longer than its plate: neither the site user's run log nor
    // the page its run sends on (putrecord, which the fault refuses) names
    // the masked weight, the hidden pressure or their notes. The monitor's
    // run goes the same road.
    void aCutPageTellsTheImportRunNothingBlinded_data() { ost::cutline::addRows(6); }

    void aCutPageTellsTheImportRunNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        for (const bool sees : { false, true }) {
            DemoSession session;
            QVERIFY(sees ? session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                         : session.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
            QStringList row = ost::cutline::wholeFields(1001);
            row[ost::cutline::visitDateAt] = QStringLiteral("07/11/2026");
            row[ost::cutline::weightAt] = QString();
            row[ost::cutline::pressureAt] = QString();
            // The site user's wizard maps no column to the hidden pressure.
            if (!sees)
                row.removeAt(ost::cutline::pressureAt);
            ImpForm form;
            QVERIFY(
                load(form, session.study.get(), QStringLiteral("002"), row.join(QLatin1Char('|')) + QLatin1Char('\n')));
            form.setSaveRun(2, 0, nullptr);
            server.clearLog();
            bool taskBuilt = false;
            QVERIFY(form.runImport(taskBuilt));
            const QString log = form.runLog();
            const QString sent = QString::fromUtf8(server.requestLog());
            const QString who = sees ? QStringLiteral("monitor: ") : QStringLiteral("site user: ");
            // A line that does not fit its plate is refused before any
            // write, in the page's own words; the whole one goes on to the
            // putrecord the fault refuses.
            if (last == ost::cutline::width - 1) {
                QVERIFY2(log.contains(QStringLiteral("|unable to save record")), qPrintable(who + log));
            } else {
                QVERIFY2(log.contains(QStringLiteral("|the server's record line of page [1001,1,2] does not fit "
                                                     "plate 2")),
                    qPrintable(who + log));
                QVERIFY2(!sent.contains(QLatin1String("cmd=putrecord")), qPrintable(who + sent));
            }
            QVERIFY2(ost::cutline::blindedIn(log).isEmpty(), qPrintable(who + log));
            if (!sees)
                QVERIFY2(ost::cutline::blindedIn(sent).isEmpty(), qPrintable(who + sent));
        }
    }

    // The same import run as the server sends the stored page with its
    // lines shifted (one field long, one short, a field added after the
    // visit date, the visit date missing, under plate 501's keys, a lost
    // page's status with fields past the plate, its notes shifted): neither
    // the run's messages nor what it sends name the masked weight (300), the
    // hidden pressure (163) or a note's text for the site user.
    void aShiftedPageTellsTheImportRunNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedPageTellsTheImportRunNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        QVERIFY(ost::shifted::serve(server, ost::shifted::Record(record), ost::shifted::Notes(notes)));
        DemoSession session;
        QVERIFY(session.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        QStringList row = ost::cutline::wholeFields(1001);
        row[ost::cutline::visitDateAt] = QStringLiteral("07/11/2026");
        row[ost::cutline::weightAt] = QString();
        // The site user's wizard maps no column to the hidden pressure.
        row.removeAt(ost::cutline::pressureAt);
        ImpForm form;
        QVERIFY(load(form, session.study.get(), QStringLiteral("002"), row.join(QLatin1Char('|')) + QLatin1Char('\n')));
        form.setSaveRun(2, 0, nullptr);
        server.clearLog();
        bool taskBuilt = false;
        form.runImport(taskBuilt);
        const QString told = form.runLog() + '\n' + QString::fromUtf8(server.requestLog());
        QVERIFY2(ost::shifted::blindedIn(told).isEmpty(), qPrintable(told));
    }

    // The Import Patient CRFs grid files a page image into 1001's baseline
    // vital signs, the server sending the page with the masked weight's
    // value, the hidden pressure's missing-value code and their notes, or
    // the cut-short or longer line of it: the site user's record of the
    // row holds nothing blinded, and the page the import writes back as the
    // image's record names none of it; the monitor's record holds every
    // value the line holds.
    void theDocumentImportReadsNothingBlinded_data()
    {
        ost::cutline::addRows(6);
        QTest::newRow("stored page with its notes") << -1;
    }

    void theDocumentImportReadsNothingBlinded()
    {
        QFETCH(int, last);
        const QByteArray page = last < 0 ? reply : ost::cutline::reply(last);
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), page, QStringLiteral("id=1001;visit=1;plate=2")));
        QImage picture(200, 260, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString file = dir.filePath(QStringLiteral("crf.png"));
        QVERIFY(picture.save(file, "PNG"));
        for (const bool sees : { false, true }) {
            DemoSession session;
            QVERIFY(sees ? session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                         : session.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
            EdcTask task(session.study.get());
            DocData data;
            DocImage viewer;
            DocTable table;
            data.rows << QStringLiteral("1001|2|1||") + file;
            table.setStudy(session.study.get());
            table.setEdcTask(&task);
            table.setImageViewer(&viewer);
            table.setDataSource(&data);
            table.setImportMode(1);
            QVERIFY(table.selectRow(0));
            const Record *r = table.rowRecord(0);
            QVERIFY(r);
            const QString who = sees ? QStringLiteral("monitor: ") : QStringLiteral("site user: ");
            if (last >= 0) {
                // The grid keeps the page's record line alone.
                const QStringList amiss = ost::cutline::amissIn(*r, last, sees, false);
                QVERIFY2(amiss.isEmpty(), qPrintable(who + amiss.join(QStringLiteral("; "))));
            } else {
                QCOMPARE(r->getField(blinded.at(0)), sees ? QStringLiteral("82.5") : QString());
            }
            if (sees)
                continue;
            // The image's record as the import sends it: the server refuses
            // it (the fault), and what it was sent is in its log.
            server.clearLog();
            table.setDocImpOpt(1);
            bool taskCreated = false;
            table.startImport(taskCreated);
            const QString sent = QString::fromUtf8(server.requestLog());
            // A line that does not fit its plate becomes no page written,
            // nor an image stored for it: the log says which line.
            const bool fits = last < 0 || last == ost::cutline::width - 1;
            QCOMPARE(sent.contains(QLatin1String("cmd=putrecord")), fits);
            QCOMPARE(sent.contains(QLatin1String("cmd=putimage")), fits);
            if (!fits)
                QVERIFY2(table.getDocImpLog().contains(QLatin1String(
                             "rejected: the server's record line of page [1001,1,2] does not fit plate 2")),
                    qPrintable(table.getDocImpLog()));
            QVERIFY2(ost::cutline::blindedIn(sent).isEmpty() && !sent.contains(QLatin1String("82.5"))
                    && !sent.contains(QLatin1String("pounds")),
                qPrintable(who + sent));
            table.clear();
        }
    }
};

OST_TEST(ImpBlindingTest)
#include "tst_impblinding.moc"
