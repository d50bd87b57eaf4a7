#include "CutLines.h"
#include "DemoSession.h"
#include "MisfitReply.h"
#include "OdmFixture.h"
#include "OstTest.h"
#include "ShiftedLines.h"
#include "VxServerProcess.h"

#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Record.h"
#include "odm/OdmClinicalData.h"
#include "odm/OdmMetaData.h"
#include "odm/VXodm.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
// Presses Cancel once the given number of subjects has been shown.
class CancelAfter : public OdmProgress
{
public:
    explicit CancelAfter(int subjects, QList<int> *values)
        : after(subjects)
        , values(values)
    { }
    void setLabelText(const QString &) override { }
    void setValue(int v) override
    {
        value = v;
        values->append(v);
    }
    bool wasCanceled() const override { return after >= 0 && value >= after; }

    int after;
    int value = 0;
    QList<int> *values;
};

const QList<QPair<unsigned, unsigned>> demoEvents
    = { { 0, 1 }, { 1, 2 }, { 1, 3 }, { 2, 2 }, { 3, 3 }, { 4, 2 }, { 90, 3 }, { 90, 2 }, { 99, 2 }, { 99, 3 } };

int count(const QByteArray &xml, const QByteArray &what)
{
    return int(xml.count(what));
}
} // namespace

// The clinical data against vxserver and the demo study: the subject
// search, the records of each status, blinded values, Cancel, a dropped
// connection and no records at all.
class OdmClinicalTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;

    // One export of every demo study event for the subjects the criteria
    // name; the subjects written, or -1/-2.
    int exportAs(DemoSession &s, const QString &name, const QString &sites, const QString &patients,
        QString *path = nullptr, int *found = nullptr, QString *message = nullptr, QStringList *unread = nullptr)
    {
        VXodm odm;
        odm.setStudy(s.study.get());
        odm.setOutputFile(dir.filePath(name));
        const int subjects = odm.getSubjects(sites, patients, QString(), QString());
        if (found)
            *found = subjects;
        for (const auto &e : demoEvents)
            odm.addMetaData(e.first, e.second);
        odm.createMetaData();
        odm.createClinicalData();
        if (!odm.saveOdmStart())
            return -3;
        odm.saveMetaData();
        const int written = odm.saveClinicalData();
        odm.saveOdmEnd();
        if (path)
            *path = dir.filePath(name);
        if (message)
            *message = odm.getClinicalData() ? odm.getClinicalData()->getMessage() : QString();
        if (unread)
            *unread = odm.getClinicalData() ? odm.getClinicalData()->getUnreadForms() : QStringList();
        return written;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        if (!odmtest::haveXmllint())
            QSKIP("xmllint is not installed (Debian: libxml2-utils)");
    }

    void cleanup()
    {
        server.clearFaults();
        OdmClinicalData::setProgressFactory(nullptr);
    }

    void theSubjectSearchSendsItsCriteria()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        server.clearLog();
        VXodm odm;
        odm.setStudy(s.study.get());
        QCOMPARE(odm.getSubjects(QStringLiteral("1,3"), QString(), QString(), QStringLiteral("1,2")), 3);
        const QByteArray log = server.requestLog();
        QVERIFY2(log.contains("cmd=taskbyfields"), log.constData());
        QVERIFY2(log.contains("  body centers 1,3\\r\\nplates 1,2\\r\\ntype data\\r\\n"), log.constData());
        QList<quint64> ids = odm.getClinicalData()->getSubjectList();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<quint64> { 1001, 1002, 3001 }));
        QCOMPARE(
            OdmClinicalData::subjectsBody(QString(), QStringLiteral("1001-1002"), QStringLiteral("0~2"), QString()),
            QByteArray("pids 1001-1002\r\nvisits 0~2\r\ntype data\r\n"));
        // A refused search is a failure with the server's message.
        QVERIFY(server.faultStatus(QStringLiteral("taskbyfields"), 500, QStringLiteral("Search failed")));
        QCOMPARE(odm.getSubjects(QString(), QString(), QString(), QString()), -1);
        QCOMPARE(odm.getClinicalData()->getMessage(), QStringLiteral("Search failed"));
    }

    void everySubjectWithRecordsIsWrittenValid()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QString path;
        int found = 0;
        server.clearLog();
        const int written = exportAs(s, QStringLiteral("all.xml"), QString(), QString(), &path, &found);
        const QByteArray xml = odmtest::readAll(path);
        QCOMPARE(odmtest::schemaErrors(path), QString());
        QCOMPARE(odmtest::unresolvedOids(xml), QStringList());
        // Subjects with records only on plates not exported write nothing.
        QVERIFY(found > written);
        QCOMPARE(count(xml, "<SubjectData "), written);
        QVERIFY(xml.contains("<SubjectData SubjectKey=\"1001\">"));
        // One record request per subject, event and form.
        QCOMPARE(int(server.requestLog().count("cmd=getrecord")), found * demoEvents.size());
        // 1001: final at screening, incomplete and pending at baseline; the
        // week 2 record of status 0 is left out with its event.
        const qsizetype at = xml.indexOf("<SubjectData SubjectKey=\"1001\">");
        const QByteArray subject = xml.mid(at, xml.indexOf("</SubjectData>", at) - at);
        QCOMPARE(count(subject, "<StudyEventData "), 2);
        QVERIFY(!subject.contains("VISIT.2"));
        QCOMPARE(count(subject, "<FormData "), 3);
        QVERIFY(subject.contains("<ItemData ItemOID=\"IT.0\" Value=\"1\"/>"));
        QVERIFY(subject.contains("<ItemData ItemOID=\"IT.0\" Value=\"2\"/>"));
        QVERIFY(subject.contains("<ItemData ItemOID=\"IT.0\" Value=\"3\"/>"));
        QVERIFY(subject.contains("<ItemData ItemOID=\"IT.7\" Value=\"monitor 26/11/02 10:00:00\"/>"));
        // The monitor sees the masked weight.
        QVERIFY(subject.contains("Value=\"72.5\""));
    }

    // Patient 1001's masked weight (72.5) and hidden systolic pressure (128)
    // never reach the file of a user without the blinded right: neither
    // when the server blanks them nor when its reply carries them (the
    // monitor's connection, with the client holding no blinded right).
    void blindedValuesStayOut_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("serverSendsThem");
        QTest::newRow("site user") << "siteuser"
                                   << "Site254go" << false;
        QTest::newRow("output reviewer") << "reviewer"
                                         << "Review254!" << false;
        QTest::newRow("a reply that carries them") << "monitor"
                                                   << "Monitor254!" << true;
    }

    void blindedValuesStayOut()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, serverSendsThem);
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), user, password));
        if (serverSendsThem) {
            const QByteArray stored = server.storedPage("id=1001&plate=2&visit=1");
            QVERIFY2(stored.contains("|72.5|128|"), stored.constData());
            for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
                row->setBlindedVar(false);
        }
        QVERIFY(!s.study->getUserPerm()->accessBlinded(1001, 1, 2));
        QString path;
        QVERIFY(exportAs(s, QStringLiteral("blind-%1.xml").arg(user), QString(), QStringLiteral("1001"), &path) == 1);
        const QByteArray xml = odmtest::readAll(path);
        QCOMPARE(odmtest::schemaErrors(path), QString());
        QVERIFY(xml.contains("<FormData FormOID=\"PLATE.2\">"));
        // The page's other values are written.
        QVERIFY(xml.contains("Value=\"05/11/2026\""));
        QVERIFY(!xml.contains("Value=\"72.5\""));
        QVERIFY(!xml.contains("Value=\"128\""));
    }

    // The export of 1001's baseline vital signs as the server sends the
    // page with its lines shifted: one field long,
    // one short, a field added after the visit date, the visit date
    // missing, under plate 501's keys, a lost page's status with fields
    // past the plate, and its notes shifted. The reviewer's file holds none
    // of the masked weight (300), the hidden pressure (163) or the notes'
    // texts, as a value or as a stamp (IT.7, IT.8); the monitor's holds the
    // whole page's values.
    void aShiftedLineWritesNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedLineWritesNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            QString path;
            QCOMPARE(exportAs(s, QStringLiteral("shifted-%1-%2-%3.xml").arg(record).arg(notes).arg(sees), QString(),
                         QStringLiteral("1001"), &path),
                1);
            const QByteArray xml = odmtest::readAll(path);
            QCOMPARE(odmtest::schemaErrors(path), QString());
            // Every page of plate 2 is looked at: the monitor's whole pages
            // show the values, the reviewer's no page anything blinded.
            qsizetype at = 0;
            QStringList shown;
            while ((at = xml.indexOf("<FormData FormOID=\"PLATE.2\"", at)) >= 0) {
                const QByteArray form = xml.mid(at, xml.indexOf("</FormData>", at) - at);
                at += form.size();
                shown += ost::shifted::blindedIn(QString::fromUtf8(form));
            }
            if (sees)
                QVERIFY2(shape != ost::shifted::Record::Whole || shown.size() == 2,
                    qPrintable(shown.join(QLatin1Char(','))));
            else
                QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral(", ")) + '\n' + xml));
        }
    }

    // The export of 1001's baseline vital signs as the server sends the page
    // whole, under plate 501's keys, and under another visit's and
    // patient's keys, by the monitor and by the reviewer: the file passes
    // the schema, and read back, the page's form (plate 2 at visit 1 of
    // subject 1001) names its own page in its key items (VXPLATE, VXSEQ,
    // VXPID), never the line's.
    void aFormNamesItsOwnPage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("sees");
        QTest::addColumn<QString>("cause");
        using ost::shifted::Notes;
        using ost::shifted::Record;
        QStringList otherPage = ost::shifted::wholeFields(1002);
        otherPage[5] = QStringLiteral("3");
        const QByteArray otherLine = "d|" + otherPage.join(QLatin1Char('|')).toUtf8() + "|\n";
        for (const bool sees : { true, false }) {
            const char *who = sees ? "monitor" : "reviewer";
            QTest::addRow("whole, %s", who) << ost::shifted::reply(Record::Whole, Notes::Whole) << sees << QString();
            QTest::addRow("under plate 501's keys, %s", who)
                << ost::shifted::reply(Record::OtherPlateKeys, Notes::Whole) << sees
                << QStringLiteral("the server sent a record line of page [1001,1,501] for page [1001,1,2]");
            QTest::addRow("under 1002's visit 3 keys, %s", who)
                << otherLine << sees
                << QStringLiteral("the server sent a record line of page [1002,3,2] for page [1001,1,2]");
        }
    }

    void aFormNamesItsOwnPage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, sees);
        QFETCH(QString, cause);
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), reply, QStringLiteral("id=1001;visit=1;plate=2")));
        DemoSession s;
        QVERIFY(ost::cutline::signIn(s, server.port(), sees));
        QString path;
        QStringList unread;
        QCOMPARE(exportAs(s, QStringLiteral("keys-%1.xml").arg(QTest::currentDataTag()), QString(),
                     QStringLiteral("1001"), &path, nullptr, nullptr, &unread),
            1);
        QCOMPARE(unread, cause.isEmpty() ? QStringList() : QStringList { cause });
        QCOMPARE(odmtest::schemaErrors(path), QString());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString subject;
        QString event;
        QString form;
        QString group;
        QHash<QString, QString> keys;
        QStringList plates;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("SubjectData"))
                subject = a.value(QLatin1String("SubjectKey")).toString();
            else if (xml.name() == QLatin1String("StudyEventData"))
                event = a.value(QLatin1String("StudyEventOID")).toString();
            else if (xml.name() == QLatin1String("FormData"))
                form = a.value(QLatin1String("FormOID")).toString();
            else if (xml.name() == QLatin1String("ItemGroupData"))
                group = a.value(QLatin1String("ItemGroupOID")).toString();
            else if (xml.name() == QLatin1String("ItemData") && group == QLatin1String("IG.0")) {
                const QString item = a.value(QLatin1String("ItemOID")).toString();
                const QString value = a.value(QLatin1String("Value")).toString();
                if (item == QLatin1String("IT.4"))
                    plates << form + QLatin1Char('=') + value;
                if (subject == QLatin1String("1001") && event == QLatin1String("VISIT.1")
                    && form == QLatin1String("PLATE.2"))
                    keys.insert(item, value);
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // A line of another page is no record of the form: the form is
        // left out, its keys with it.
        if (cause.isEmpty()) {
            QCOMPARE(keys.value(QStringLiteral("IT.4")), QStringLiteral("2"));
            QCOMPARE(keys.value(QStringLiteral("IT.5")), QStringLiteral("1"));
            QCOMPARE(keys.value(QStringLiteral("IT.6")), QStringLiteral("1001"));
        } else {
            QVERIFY(keys.isEmpty());
        }
        // Every form of the file names its own plate.
        for (const QString &written : std::as_const(plates))
            QCOMPARE(written.section(QLatin1Char('='), 1), written.section(QLatin1Char('='), 0, 0).mid(6));
    }

    // The export of 1001 with its baseline vital signs answered by a line
    // that does not fit the page (MisfitReply's shapes, another page's
    // values in it): the file passes the schema and holds no form of that
    // page and none of the other values, and the export names the page
    // whose line did not fit. Notes are not exported: a page whose notes
    // alone do not fit is written whole. The ordinary export after the
    // fault is cleared writes the page as stored.
    void aMisfitLineExportsNothingOfItsForm_data() { ost::misfit::addRows(); }

    void aMisfitLineExportsNothingOfItsForm()
    {
        QFETCH(int, shape);
        const auto form = [](const QByteArray &xml) {
            const qsizetype event = xml.indexOf("<StudyEventData StudyEventOID=\"VISIT.1\">");
            const qsizetype at = event < 0 ? -1 : xml.indexOf("<FormData FormOID=\"PLATE.2\"", event);
            const qsizetype eventEnd = event < 0 ? -1 : xml.indexOf("</StudyEventData>", event);
            return at < 0 || at > eventEnd ? QByteArray() : xml.mid(at, xml.indexOf("</FormData>", at) - at);
        };
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY(stored.startsWith("d|"));
        const QList<QByteArray> own = ost::misfit::fieldsOf(stored.left(stored.indexOf('\n')).trimmed());
        const QList<QByteArray> other { "09/09/2026", "99.9", "199", "99" };
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            ost::misfit::reply(stored, ost::misfit::Shape(shape), other), QStringLiteral("id=1001;visit=1;plate=2")));
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QString path;
        QStringList unread;
        QCOMPARE(exportAs(s, QStringLiteral("misfit-%1.xml").arg(shape), QString(), QStringLiteral("1001"), &path,
                     nullptr, nullptr, &unread),
            1);
        QCOMPARE(odmtest::schemaErrors(path), QString());
        const QByteArray xml = odmtest::readAll(path);
        const bool whole = ost::misfit::Shape(shape) == ost::misfit::Shape::Whole
            || ost::misfit::changesNotes(ost::misfit::Shape(shape));
        if (whole) {
            QCOMPARE(unread, QStringList());
            QVERIFY2(form(xml).contains(QByteArray("Value=\"" + own.at(8) + "\"")), xml.constData());
        } else {
            QCOMPARE(unread.size(), 1);
            QVERIFY2(unread.at(0).contains(QLatin1String("[1001,1,2]")), qPrintable(unread.at(0)));
            QVERIFY2(form(xml).isEmpty(), form(xml).constData());
            for (const QByteArray &value : other)
                QVERIFY2(!xml.contains(QByteArray("Value=\"" + value + "\"")), value.constData());
        }

        QVERIFY(server.clearFaults());
        QCOMPARE(exportAs(s, QStringLiteral("misfit-%1-again.xml").arg(shape), QString(), QStringLiteral("1001"), &path,
                     nullptr, nullptr, &unread),
            1);
        QCOMPARE(unread, QStringList());
        QCOMPARE(odmtest::schemaErrors(path), QString());
        QVERIFY2(
            form(odmtest::readAll(path)).contains(QByteArray("Value=\"" + own.at(8) + "\"")), own.at(8).constData());
    }

    // Rights that differ by page: the monitor's blinded right made to cover
    // plate 2 at every visit but 1, whose own row gives none. A line is the
    // record of a form only where it is of the form's own page (one of
    // another page is refused by the one page reader), so the form's page
    // and the line's have the same rights wherever a value is written. The
    // form's own line, carrying the masked weight and the hidden pressure,
    // writes neither, its other values written; a line of visit 3 (whose
    // blinded values the user may see) for the form writes nothing of the
    // form, and the export names both pages.
    void aFormWithoutTheBlindedRightWritesNothingBlinded_data()
    {
        QTest::addColumn<bool>("lineOfAnotherPage");
        QTest::newRow("the form's own line") << false;
        QTest::newRow("a line of a page the right covers") << true;
    }

    void aFormWithoutTheBlindedRightWritesNothingBlinded()
    {
        QFETCH(bool, lineOfAnotherPage);
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY2(stored.contains("|05/11/2026|72.5|128|"), stored.constData());
        const QList<QByteArray> other { "09/09/2026", "99.9", "199", "99" };
        if (lineOfAnotherPage)
            QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
                ost::misfit::reply(stored, ost::misfit::Shape::OtherVisitKeys, other),
                QStringLiteral("id=1001;visit=1;plate=2")));
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EdcUserPerm *perm = s.study->getUserPerm();
        QCOMPARE(perm->getRolePermList().size(), 1);
        perm->getRolePermList().first()->setVisits(QStringLiteral("0,2-65535"));
        QString error;
        QVERIFY(perm->loadXml("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
                              "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS>"
                              "<VISITS>1</VISITS><PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC>"
                              "<REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS>"
                              "<WRITELEVELS>1-7</WRITELEVELS><BLINDEDVAR>0</BLINDEDVAR><INTERNALQC>2</INTERNALQC>"
                              "<OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>",
            false, error, nullptr));
        QVERIFY(!perm->accessBlinded(1001, 1, 2) && perm->accessBlinded(1001, 3, 2) && perm->accessBlinded(1001, 0, 1));
        QVERIFY(perm->isRecordVisible(1001, 1, 2, 1));

        QString path;
        QStringList unread;
        QCOMPARE(exportAs(s, QStringLiteral("rights-%1.xml").arg(lineOfAnotherPage), QString(), QStringLiteral("1001"),
                     &path, nullptr, nullptr, &unread),
            1);
        QCOMPARE(odmtest::schemaErrors(path), QString());
        const QByteArray xml = odmtest::readAll(path);
        const qsizetype event = xml.indexOf("<StudyEventData StudyEventOID=\"VISIT.1\">");
        const qsizetype at = event < 0 ? -1 : xml.indexOf("<FormData FormOID=\"PLATE.2\"", event);
        const bool written = at >= 0 && at < xml.indexOf("</StudyEventData>", event);
        for (const QByteArray &value : { QByteArray("72.5"), QByteArray("128") })
            QVERIFY2(!xml.contains(QByteArray("Value=\"" + value + "\"")), xml.constData());
        if (lineOfAnotherPage) {
            QCOMPARE(unread,
                QStringList { QStringLiteral("the server sent a record line of page [1001,3,2] for page [1001,1,2]") });
            QVERIFY2(!written, xml.constData());
            for (const QByteArray &value : other)
                QVERIFY2(!xml.contains(QByteArray("Value=\"" + value + "\"")), value.constData());
        } else {
            QCOMPARE(unread, QStringList());
            QVERIFY2(written, xml.constData());
            QVERIFY2(
                xml.mid(at, xml.indexOf("</FormData>", at) - at).contains("Value=\"05/11/2026\""), xml.constData());
        }
    }

    // The export of 1001's baseline vital signs, as the server sends the
    // page cut short after any of its fields or longer than its plate: such
    // a line does not fit its plate, so neither the reviewer's nor the
    // monitor's file holds a form of the page, and the export names the
    // page. Sent whole, the reviewer's file holds none of the masked weight,
    // the hidden pressure or their notes, and the plate's stamps; the
    // monitor's every value and the stamps.
    void aCutLineWritesNothingBlinded_data() { ost::cutline::addRows(); }

    void aCutLineWritesNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            QString path;
            QStringList unread;
            QCOMPARE(exportAs(s, QStringLiteral("cut-%1-%2.xml").arg(last).arg(sees), QString(), QStringLiteral("1001"),
                         &path, nullptr, nullptr, &unread),
                1);
            const QByteArray xml = odmtest::readAll(path);
            QCOMPARE(odmtest::schemaErrors(path), QString());
            const qsizetype event = xml.indexOf("<StudyEventData StudyEventOID=\"VISIT.1\">");
            const qsizetype at = xml.indexOf("<FormData FormOID=\"PLATE.2\"", event);
            if (last != ost::cutline::width - 1) {
                QCOMPARE(unread.size(), 1);
                QVERIFY2(unread.at(0).contains(QLatin1String("[1001,1,2]")), qPrintable(unread.at(0)));
                QVERIFY2(event < 0 || at < 0 || at > xml.indexOf("</StudyEventData>", event), xml.constData());
                continue;
            }
            QCOMPARE(unread, QStringList());
            QVERIFY2(event >= 0 && at >= 0, xml.constData());
            const QByteArray form = xml.mid(at, xml.indexOf("</FormData>", at) - at);
            const QString who = sees ? QStringLiteral("monitor: ") : QStringLiteral("reviewer: ");
            const QStringList shown = ost::cutline::blindedIn(QString::fromUtf8(form));
            QVERIFY2(sees ? shown.size() == (last >= ost::cutline::pressureAt ? 2 : last == ost::cutline::weightAt)
                          : shown.isEmpty(),
                qPrintable(who + QString::fromUtf8(form)));
            QCOMPARE(form.contains(ost::cutline::visitDate.toUtf8()),
                ost::cutline::shown(last, ost::cutline::visitDateAt, sees));
            // The stamps: where the line holds keys to place them.
            if (last >= 6) {
                const auto item = [&form](const char *oid) {
                    const QByteArray start = QByteArray("<ItemData ItemOID=\"") + oid + "\" Value=\"";
                    const qsizetype from = form.indexOf(start);
                    return from < 0
                        ? QByteArray("none")
                        : form.mid(from + start.size(), form.indexOf('"', from + start.size()) - from - start.size());
                };
                QCOMPARE(QString::fromUtf8(item("IT.7")),
                    ost::cutline::shown(last, ost::cutline::width - 2, sees) ? ost::cutline::created : QString());
                QCOMPARE(QString::fromUtf8(item("IT.8")),
                    ost::cutline::shown(last, ost::cutline::width - 1, sees) ? ost::cutline::modified : QString());
            }
        }
    }

    void cancelAfterTheFirstSubjectKeepsTheFileWellFormed()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QList<int> values;
        int n = 0;
        OdmClinicalData::setProgressFactory([&](int subjects, const QString &first) {
            n = subjects;
            Q_UNUSED(first);
            return std::make_unique<CancelAfter>(1, &values);
        });
        QString path;
        QString message;
        int found = 0;
        QCOMPARE(
            exportAs(s, QStringLiteral("cancel.xml"), QString(), QStringLiteral("1001,1002"), &path, &found, &message),
            -1);
        QCOMPARE(found, 2);
        QCOMPARE(message, QStringLiteral("Export CDISC ODM data was canceled."));
        QCOMPARE(values, (QList<int> { 1, 3 })); // the first subject, then n + 1 closes
        QCOMPARE(n, 2);
        const QByteArray xml = odmtest::readAll(path);
        QCOMPARE(count(xml, "<SubjectData "), 1);
        QCOMPARE(odmtest::schemaErrors(path), QString());
    }

    void aDroppedConnectionEndsTheExport()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(server.faultDrop(QStringLiteral("getrecord")));
        QString path;
        QString message;
        QCOMPARE(
            exportAs(s, QStringLiteral("drop.xml"), QString(), QStringLiteral("1001"), &path, nullptr, &message), -2);
        QVERIFY(!message.isEmpty());
        // What was written is still a closed document.
        QCOMPARE(odmtest::unresolvedOids(odmtest::readAll(path)), QStringList());
    }

    // The next request is pushed out while the record before it is still
    // to be written; a reply that comes in during that push is kept for its
    // wait, which then does not begin. A loop kept busy (a timer of no
    // interval taking a millisecond a time) makes the push last until the
    // reply is in: the file is the one a quiet loop writes.
    void aReplyInBeforeItsWaitIsKept()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const QString patients = QStringLiteral("1001,1002");
        const auto clinical = [](const QString &path) {
            const QByteArray xml = odmtest::readAll(path);
            const qsizetype at = xml.indexOf("<ClinicalData ");
            return at < 0 ? QByteArray() : xml.mid(at);
        };
        QString quietPath;
        const int quiet = exportAs(s, QStringLiteral("quiet.xml"), QString(), patients, &quietPath);
        QCOMPARE(quiet, 2);
        QTimer busy;
        busy.setInterval(0);
        connect(&busy, &QTimer::timeout, [] { QThread::usleep(1000); });
        busy.start();
        QString busyPath;
        server.clearLog();
        const int written = exportAs(s, QStringLiteral("busy.xml"), QString(), patients, &busyPath);
        busy.stop();
        QCOMPARE(written, quiet);
        QCOMPARE(int(server.requestLog().count("cmd=getrecord")), 2 * int(demoEvents.size()));
        QVERIFY(clinical(busyPath).contains("<FormData "));
        QCOMPARE(clinical(busyPath), clinical(quietPath));
        QCOMPARE(odmtest::schemaErrors(busyPath), QString());
    }

    void noRecordsIsAnEmptyClinicalData()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QString path;
        int found = -5;
        QCOMPARE(exportAs(s, QStringLiteral("none.xml"), QString(), QStringLiteral("9999"), &path, &found), 0);
        QCOMPARE(found, 0);
        const QByteArray xml = odmtest::readAll(path);
        QVERIFY(xml.contains("<ClinicalData StudyOID=\"STUDY.254\" MetaDataVersionOID=\"v1.0.0\"/>"));
        QCOMPARE(odmtest::schemaErrors(path), QString());
    }
};
OST_TEST(OdmClinicalTest)

// The reply parsing and the value rules, without a server.
class OdmClinicalRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void subjectLines()
    {
        OdmClinicalData data;
        QByteArray body("1001|0|1|1|1|\n# comment|1|2|\n1001|1|2|1|1|\n 2001|0|1|\nx7|0|1|\n3001|\n"
                        "18446744073709551615|0|1|\n");
        QTextStream s(body);
        data.buildSubjects(s);
        QCOMPARE(data.getSubjectList(), (QList<quint64> { 1001, 2001, 18446744073709551615ull }));
    }

    void recordLines()
    {
        OdmClinicalData data;
        const auto take = [&](const QByteArray &body) -> QString {
            data.buildRecord(body);
            return data.getRecord() ? data.getRecord()->getField(7) : QStringLiteral("none");
        };
        QCOMPARE(take("q|1|\nd|1|1|r|254|1|0|1001|ABC|x|y|z|\n"), QStringLiteral("ABC"));
        QCOMPARE(take("d|9|1|r|254|1|0|1001||x|y|z|\n"), QStringLiteral("none")); // hidden level
        QCOMPARE(take("d|0|1|r|254|1|0|1001|ABC|x|y|z|\n"), QStringLiteral("none"));
        QCOMPARE(take("d|3|1|r|254|1|0|1001|P|x|y|z|\n"), QStringLiteral("P"));
        QCOMPARE(take("i|1|1|r|254|1|0|1001|ABC|\n"), QStringLiteral("none"));
        // Line ends of either kind, the last line without one, and text
        // that is not ASCII.
        QCOMPARE(take("q|1|\r\nd|1|1|r|254|1|0|1001|\xc3\xa9t\xc3\xa9|x|y|z|\r\n"), QStringLiteral("\u00e9t\u00e9"));
        QCOMPARE(take("r|1|\nd|1|1|r|254|1|0|1001|Last|x|y|z|"), QStringLiteral("Last"));
        QCOMPARE(take(""), QStringLiteral("none"));
    }

    void valueRules_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        // The field's hidden setting and whether the user may see blinded
        // values of the page.
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("seesBlinded");
        QTest::newRow("text value") << 7 << 2 << "ABC" << true << 0 << true;
        QTest::newRow("empty data field") << 7 << 2 << "" << false << 0 << true;
        QTest::newRow("missing-value code") << 7 << 1 << ".U" << false << 0 << true;
        QTest::newRow("choice at its code-0 value") << 7 << 5 << "0" << false << 0 << true;
        QTest::newRow("choice code") << 7 << 5 << "2" << true << 0 << true;
        QTest::newRow("check not a number") << 7 << 6 << "x" << false << 0 << true;
        QTest::newRow("system item, empty") << 2 << 0 << "" << true << 0 << true;
        QTest::newRow("creation stamp, empty") << 99998 << 0 << "" << true << 0 << true;
        QTest::newRow("plain field, no blinded right") << 7 << 1 << "72.5" << true << 0 << false;
        QTest::newRow("hidden field, no blinded right") << 7 << 1 << "128" << false << 1 << false;
        QTest::newRow("masked field, no blinded right") << 7 << 1 << "72.5" << false << 2 << false;
        QTest::newRow("masked field, blinded right") << 7 << 1 << "72.5" << true << 2 << true;
        QTest::newRow("hidden field, blinded right") << 7 << 1 << "128" << true << 1 << true;
    }

    void valueRules()
    {
        QFETCH(int, position);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(int, hidden);
        QFETCH(bool, seesBlinded);
        Study study;
        Module module(&study, false, false);
        auto *f = new Field(&module, false, false);
        f->type = Field::Field_Type(type);
        f->hidden = Field::Hidden_Type(hidden);
        f->codings.values.insert(0, 0);
        MissingMap missing;
        missing.map.insert(QStringLiteral(".U"), QStringLiteral("Unknown"));
        OdmItemRef ref;
        ref.recordPosition = position;
        ref.system = type == 0;
        ref.field = type == 0 ? nullptr : f;
        OdmItemData *item = new OdmItemData;
        item->ItemOID = QStringLiteral("IT.1");
        item->ref = &ref;
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        OdmItemGroupData group;
        group.ItemGroupOID = QStringLiteral("IG.1");
        group.writer = &w;
        group.missingMap = &missing;
        group.items.append(item);
        // Status, level, raster, study, plate, visit, id, one data field,
        // the screen status and the two stamps.
        QStringList fields = { "1", "1", "", "254", "1", "0", "1001", "v", "", "", "" };
        if (position == 7)
            fields[7] = value;
        Record rec(LocalLine::ofFile(fields.join(QLatin1Char('|')) + QLatin1Char('|')));
        QCOMPARE(rec.count(), 11);
        group.writeItemGroupData(&rec, seesBlinded, { 1001, 0, 1 });
        const QByteArray expected = "<ItemData ItemOID=\"IT.1\" Value=\"" + value.toUtf8() + "\"/>";
        const bool written = out.contains(expected);
        QTEST(written, "written");
        QVERIFY(out.startsWith("<ItemGroupData ItemGroupOID=\"IG.1\">")
            || out.startsWith("<ItemGroupData ItemGroupOID=\"IG.1\"/>"));
    }

    void aShortRecordWritesAFormWithoutGroups()
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        OdmFormData form;
        form.FormOID = QStringLiteral("PLATE.1");
        form.writer = &w;
        auto *group = new OdmItemGroupData;
        group->writer = &w;
        form.groups.append(group);
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|r|254|")));
        form.writeFormData(&rec, true, { 1001, 0, 1 });
        QCOMPARE(out, QByteArray("<FormData FormOID=\"PLATE.1\"/>"));
    }
};
OST_TEST(OdmClinicalRulesTest)

#include "tst_odmclinical.moc"
