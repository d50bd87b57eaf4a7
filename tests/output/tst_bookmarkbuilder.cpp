// The bookmarked-PDF builder against vxserver: which records it fetches,
// which pages each gives and of which kind, the options summary, the change
// history, failures and Cancel. Every file it writes goes through qpdf.

#include "OstTest.h"
#include "ShiftedLines.h"

#include "BlindedReply.h"
#include "CutLines.h"
#include "DemoSession.h"
#include "MisfitReply.h"
#include "PdfTools.h"
#include "VxServerProcess.h"

#include "output/FlateEncode.h"
#include "output/core/BookmarkBuilder.h"

#include "login/EdcUserPerm.h"
#include "model/Record.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every page gets a small picture; the kinds are noted in order.
class TestBuilder : public BookmarkBuilder
{
public:
    using BookmarkBuilder::BookmarkBuilder;
    QList<int> kinds;

protected:
    bool makePagePicture(PageInfo *page, PagePicture &picture) override
    {
        kinds << int(page->kind);
        picture.image = QImage(16, 20, QImage::Format_ARGB32);
        picture.image.fill(Qt::white);
        return flateEncode(picture.image, picture.samples, false);
    }
};

// A progress window that says Cancel at its n-th question (0: never).
class Progress : public BookmarkProgress
{
public:
    int cancelAt = 0;
    int asked = 0;
    QStringList labels;
    bool closed = false;
    void open(bool, int, const QString &label, const QString &) override { labels << label; }
    void present() override { ++shown; }
    int shown = 0;
    void setMaximum(int) override { }
    void setValue(int) override { }
    void setLabel(const QString &label) override { labels << label; }
    bool cancelRequested() override { return ++asked == cancelAt; }
    void cancel() override { }
    void close() override { closed = true; }
};

} // namespace

class BookmarkBuilderTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir dir;

    bool initBuilder(BookmarkBuilder &b, const QString &file, const QString &blinds = QString(), bool sort = false)
    {
        return b.init(dir.filePath(file), QString(), QString(), QString(), QString(), QString(), blinds, QString(),
            QString(), QString(), 3, 1, sort);
    }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        server.clearFaults();
        BookmarkWriter::sortmap = nullptr;
    }

    void keyLines()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        BookmarkBuilder b(s.study.get());
        // Two parts add nothing, a fourth is ignored, plate 77 is not defined.
        b.setRecords({ QStringLiteral("1001|1"), QStringLiteral("1001|1|0|x"), QStringLiteral("1001|77|0"),
            QStringLiteral("abc|2|1") });
        QCOMPARE(b.records.size(), 2);
        const Record *r = b.records.first();
        QVERIFY(r->isNew);
        QCOMPARE(r->getImageName(), QStringLiteral("0000/0000000"));
        QCOMPARE(r->getField(6), QStringLiteral("1001"));
        QCOMPARE(b.records.at(1)->getField(6), QStringLiteral("0"));
        QCOMPARE(b.findRecord(1001, 1, 0), b.records.first());
        QCOMPARE(b.findRecord(5, 1001, 1, 0), -1);
        b.keyClear();
        QVERIFY(b.records.isEmpty());
    }

    void pagesByRecordKind()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        TestBuilder b(s.study.get());
        QVERIFY(initBuilder(b, QStringLiteral("kinds.pdf")));
        // An incomplete faxed page, a final one with a secondary image, a
        // record entered on screen, a lost page and a key the server does
        // not hold.
        b.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("3001|3|1"), QStringLiteral("1001|1|0"),
            QStringLiteral("1001|2|2"), QStringLiteral("9999|1|0") });
        server.clearLog();
        const int pages = b.create(true, true, true, true, true, false, false, 3001, QString(), QString());
        QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
        QCOMPARE(int(server.requestLog().count("cmd=getrecord")), 5);
        QCOMPARE(pages, 7);
        QCOMPARE(b.kinds, QList<int>({ 0, 2, 0, 2, 2, 1, 0 }));
        const QString path = dir.filePath(QStringLiteral("kinds.pdf"));
        QCOMPARE(qpdfCheck(path), 0);
        QCOMPARE(outlineOf(path),
            // Groups by plate with the study's file map, pages by its page
            // map.
            QStringLiteral("ID, Visit, Plate[ID 3001[Enrolment[Enrolment of 3001 (data)|Enrolment of 3001]|"
                           "Adverse event[Adverse event 03/1 (data)|Adverse event 03/1|Adverse event 03/1*]]|"
                           "ID 1001[Enrolment[Enrolment of 1001 (data)]|Vital signs[Vital signs, visit 2 (lost)]]]"));
        QVERIFY(b.details.contains(QLatin1String("Faxed Data Records: Included<br>")));
        QVERIFY(b.details.contains(QLatin1String("CRF Images: All images<br>")));
        QVERIFY(b.details.contains(QLatin1String("Nesting: Visits within plates<br>")));

        // Plates within visits: pages whose plate is in the visit's plan
        // group by visit under the visit map's labels.
        TestBuilder byVisit(s.study.get());
        QVERIFY(byVisit.init(dir.filePath(QStringLiteral("visits.pdf")), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), 3, 0, false));
        byVisit.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("3001|3|1"), QStringLiteral("1001|1|0"),
            QStringLiteral("1001|2|2") });
        QCOMPARE(byVisit.create(true, true, true, true, true, false, false, 0, QString(), QString()), 7);
        QCOMPARE(outlineOf(dir.filePath(QStringLiteral("visits.pdf"))),
            QStringLiteral("ID, Visit, Plate[ID 3001[Screening[Enrolment of 3001 (data)|Enrolment of 3001]|"
                           "Baseline[Adverse event 03/1 (data)|Adverse event 03/1|Adverse event 03/1*]]|"
                           "ID 1001[Screening[Enrolment of 1001 (data)]|Week 2[Vital signs, visit 2 (lost)]]]"));

        // Without images and lost records: one data page each for the faxed
        // records, nothing for the lost and imageless ones.
        TestBuilder plain(s.study.get());
        QVERIFY(initBuilder(plain, QStringLiteral("plain.pdf")));
        plain.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("3001|3|1"), QStringLiteral("1001|2|2") });
        QCOMPARE(plain.create(false, false, false, true, false, false, false, 0, QString(), QString()), 2);
        QCOMPARE(plain.kinds, QList<int>({ 0, 0 }));
        QVERIFY(plain.details.contains(QLatin1String("CRF Images: Not included<br>")));

        // Nothing to place: nothing written.
        TestBuilder none(s.study.get());
        QVERIFY(initBuilder(none, QStringLiteral("none.pdf")));
        none.setRecords({ QStringLiteral("1001|2|2") });
        QCOMPARE(none.create(false, false, false, true, false, false, false, 0, QString(), QString()), 0);
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("none.pdf"))).size(), 0);
        QVERIFY(none.errorText.isEmpty());
    }

    // A colour PDF or package of 1001's baseline vital signs, whose reply
    // carries a query, a reason and a missing-value code on the masked
    // weight and on the hidden systolic pressure, as a server may send them:
    // the page it draws holds none of them for the reviewer, who has no
    // right to blinded fields, and all of them for the monitor.
    void aColourPdfHoldsNothingOfABlindedFieldsNotes()
    {
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            const QList<unsigned int> blinded = ost::blindedVitals(*s.study);
            const QByteArray body = ost::blindedVitalsReply(server, blinded);
            QVERIFY(!body.isEmpty());
            QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
            TestBuilder b(s.study.get());
            QVERIFY(initBuilder(b, QStringLiteral("blinded.pdf")));
            b.setRecords({ QStringLiteral("1001|2|1") });
            QCOMPARE(b.create(false, false, true, true, false, true, false, 0, QString(), QString()), 1);
            QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
            const Record *r = b.records.value(0);
            QVERIFY(r);
            for (unsigned int index : blinded) {
                QCOMPARE(r->getQcList(index).size(), sees ? 1 : 0);
                QCOMPARE(r->getRSN(index, true) != nullptr, sees);
                QCOMPARE(r->getField(index), sees ? QStringLiteral(".U") : QString());
            }
            server.clearFaults();
        }
    }

    // The same page as the server sends it cut short after any of its
    // fields, or longer than its plate: the record a bookmarked PDF draws
    // holds every value of the whole line for the monitor and nothing
    // blinded for the reviewer; a line cut short or longer than its plate
    // does not fit the page, so nothing of it is drawn, for either reader,
    // and the run stops saying why.
    void aCutLineReachesNoColourPdf_data() { ost::cutline::addRows(6); }

    void aCutLineReachesNoColourPdf()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            TestBuilder b(s.study.get());
            QVERIFY(initBuilder(b, QStringLiteral("cut.pdf")));
            b.setRecords({ QStringLiteral("1001|2|1") });
            QFile::remove(dir.filePath(QStringLiteral("cut.pdf")));
            const int pages = b.create(false, false, true, true, false, true, false, 0, QString(), QString());
            const Record *r = b.records.value(0);
            QVERIFY(r);
            if (last == ost::cutline::width - 1) {
                QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
                QCOMPARE(pages, 1);
                const QStringList amiss = ost::cutline::amissIn(*r, last, sees);
                QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(QStringLiteral("; "))));
                continue;
            }
            QCOMPARE(pages, 0);
            QVERIFY2(b.errorText.startsWith(QStringLiteral("<br><b>Error:</b> Creating PDF process stopped: the "
                                                           "record of page [1001,1,2] was not read: the server")),
                qPrintable(b.errorText));
            QVERIFY(r->isNew);
            QVERIFY(b.kinds.isEmpty());
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("cut.pdf"))));
        }
    }

    // The same page as the server sends it with its lines shifted (one
    // field long, one short, a field added after the visit date, the visit
    // date missing, under plate 501's keys, a lost page's status with fields
    // past the plate, its notes shifted): the record the reviewer's
    // bookmarked PDF draws holds no masked weight (300), hidden pressure
    // (163) or note text; the monitor's holds the whole page's.
    void aShiftedLineReachesNoColourPdf_data() { ost::shifted::addRows(); }

    void aShiftedLineReachesNoColourPdf()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            TestBuilder b(s.study.get());
            QVERIFY(initBuilder(b, QStringLiteral("shifted.pdf")));
            b.setRecords({ QStringLiteral("1001|2|1") });
            const int pages = b.create(false, false, true, true, false, true, false, 0, QString(), QString());
            // Only the whole page fits: every other shape draws nothing and
            // stops the run naming the page. The reviewer is not given a
            // shifted note of a page with a field blinded to him at all: his
            // page, its record line whole, is drawn without it.
            const bool whole
                = shape == ost::shifted::Record::Whole && ost::shifted::Notes(notes) == ost::shifted::Notes::Whole;
            const bool drawn = whole || (!sees && shape == ost::shifted::Record::Whole);
            if (drawn) {
                QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
                QCOMPARE(pages, 1);
            } else {
                QCOMPARE(pages, 0);
                QVERIFY2(b.errorText.startsWith(QStringLiteral("<br><b>Error:</b> Creating PDF process stopped: the "
                                                               "record of page [1001,1,2] was not read: the server")),
                    qPrintable(b.errorText));
                QVERIFY(b.records.value(0) && b.records.value(0)->isNew);
                QVERIFY(b.kinds.isEmpty());
            }
            QString held;
            for (const Record *r : std::as_const(b.records))
                if (r)
                    held += ost::shifted::heldBy(*r) + '\n';
            const QStringList shown = ost::shifted::blindedIn(held);
            if (!sees)
                QVERIFY2(shown.isEmpty(), qPrintable(held));
            else if (whole)
                QVERIFY2(shown.size() >= 2, qPrintable(held));
        }
    }

    // 1001's enrolment and baseline vital signs, the vital signs' getrecord
    // answered with the stored page's lines in each shape that does not fit
    // it (under another visit's or plate's keys with that page's values,
    // shifted, its notes shifted or another page's): nothing of the reply is
    // filed or drawn, the run stops with the lead every stop says and names
    // the page asked and the line that did not fit, and writes no file. The
    // ordinary run after it writes the PDF with the stored page's values.
    void aLineThatDoesNotFitIsDrawnNowhere_data() { ost::misfit::addRows(); }

    void aLineThatDoesNotFitIsDrawnNowhere()
    {
        QFETCH(int, shape);
        // Why the line of each shape does not fit 1001/1/2; none for the
        // whole page.
        using ost::misfit::Shape;
        const QString asked = QStringLiteral(" for page [1001,1,2]");
        const QString cause = [&]() -> QString {
            switch (Shape(shape)) {
            case Shape::Whole:
                return QString();
            case Shape::OneField:
                return QStringLiteral("the server sent a record line that names no page") + asked;
            case Shape::OtherVisitKeys:
                return QStringLiteral("the server sent a record line of page [1001,3,2]") + asked;
            case Shape::OtherPlateKeys:
                return QStringLiteral("the server sent a record line of page [1001,1,1]") + asked;
            case Shape::NotesOtherVisitKeys:
                return QStringLiteral("the server sent a query line of page [1001,3,2]") + asked;
            default:
                return QStringLiteral("the server's %1 line of page [1001,1,2] does not fit plate 2")
                    .arg(ost::misfit::changesNotes(Shape(shape)) ? "query" : "record");
            }
        }();
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY(stored.startsWith("d|"));
        const QList<QByteArray> own = ost::misfit::fieldsOf(stored.left(stored.indexOf('\n')).trimmed());
        QCOMPARE(own.size(), 15);
        // Another page's values: its visit date, weight, pressure and
        // creation stamp are none the stored page holds.
        const QList<QByteArray> other { "09/09/2026", "99.9", "199", "99", "0", "1", "siteuser 26/09/09 09:09:09" };
        const QList<QByteArray> telling { other.at(0), other.at(1), other.at(2), other.at(6) };
        for (const QByteArray &value : telling)
            QVERIFY(!own.mid(7).contains(value));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            ost::misfit::reply(stored, ost::misfit::Shape(shape), other), QStringLiteral("id=1001;visit=1;plate=2")));

        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const QString path = dir.filePath(QStringLiteral("misfit.pdf"));
        QFile::remove(path);
        TestBuilder b(s.study.get());
        QVERIFY(initBuilder(b, QStringLiteral("misfit.pdf")));
        b.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1") });
        const int pages = b.create(false, false, true, true, false, true, false, 0, QString(), QString());
        QCOMPARE(b.records.size(), 2);
        QString held;
        for (const Record *r : std::as_const(b.records))
            held += ost::shifted::heldBy(*r) + QLatin1Char('\n');
        if (cause.isEmpty()) {
            QVERIFY2(b.errorText.isEmpty(), qPrintable(b.errorText));
            QCOMPARE(pages, 2);
            QCOMPARE(qpdfCheck(path), 0);
            QCOMPARE(b.records.at(1)->getField(8), QString::fromLatin1(own.at(8)));
            return;
        }
        QCOMPARE(pages, 0);
        QVERIFY(!b.cancelled);
        QCOMPARE(b.errorText,
            QStringLiteral(
                "<br><b>Error:</b> Creating PDF process stopped: the record of page [1001,1,2] was not read: %1.<br>")
                .arg(cause));
        // The page read before it is filed; nothing of the misfit reply is,
        // and no page is drawn or written.
        QVERIFY(!b.records.at(0)->isNew);
        QVERIFY(b.records.at(1)->isNew);
        QVERIFY2(b.records.at(1)->getQcList().isEmpty(), qPrintable(held));
        for (const QByteArray &value : telling)
            QVERIFY2(!held.contains(QString::fromLatin1(value)), qPrintable(held));
        QVERIFY(b.kinds.isEmpty());
        QVERIFY(!QFile::exists(path));

        // The ordinary run after the stop writes the stored page.
        QVERIFY(server.clearFaults());
        TestBuilder again(s.study.get());
        QVERIFY(initBuilder(again, QStringLiteral("misfit.pdf")));
        again.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1") });
        QCOMPARE(again.create(false, false, true, true, false, true, false, 0, QString(), QString()), 2);
        QVERIFY2(again.errorText.isEmpty(), qPrintable(again.errorText));
        QCOMPARE(qpdfCheck(path), 0);
        QCOMPARE(again.records.at(1)->getField(8), QString::fromLatin1(own.at(8)));
    }

    void changeHistory()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        TestBuilder b(s.study.get());
        b.historyLabel = QStringLiteral("Audit trail");
        QVERIFY(initBuilder(b, QStringLiteral("history.pdf")));
        b.setRecords({ QStringLiteral("1001|1|0") });
        server.clearLog();
        QCOMPARE(
            b.create(false, false, true, true, true, false, true, 1001, QStringLiteral("1-2"), QStringLiteral("3")), 3);
        const QByteArray log = server.requestLog();
        QVERIFY2(log.contains("type=vxreport&name=VX_ATmods&param=-t%20"), log.constData());
        QVERIFY2(log.contains("0101~today%20-I%201001%20-S%201-2%20-P%203&compress"), log.constData());
        // The report's form feed line ends the first page and is dropped.
        QCOMPARE(b.historyPages.size(), 2);
        QVERIFY(!b.historyPages.join(QString()).contains(QChar(12)));
        QCOMPARE(b.kinds.last(), 3);
        QCOMPARE(outlineOf(dir.filePath(QStringLiteral("history.pdf"))),
            QStringLiteral(
                "ID, Visit, Plate[ID 1001[Enrolment[Enrolment of 1001 (data)]|Audit trail[PAGE 1|PAGE 2]]]"));
    }

    void optionsAndTheirFailures()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        {
            BookmarkBuilder b(s.study.get());
            QVERIFY(!b.init(QStringLiteral("/nonexistent/<x>.pdf"), QString(), QString(), QString(), QString(),
                QString(), QString(), QString(), QString(), QString(), 3, 0, false));
            QCOMPARE(b.errorText,
                QStringLiteral("Error: unable to create file '/nonexistent/&lt;x&gt;.pdf': No such file or directory"));
        }
        {
            BookmarkBuilder b(s.study.get());
            QVERIFY(!b.init(QString(), QString(), QString(), QStringLiteral("/nonexistent/sort&map"), QString(),
                QString(), QString(), QString(), QString(), 3, 0, true));
            QCOMPARE(b.errorText, QStringLiteral("Error: unable to load '/nonexistent/sort&amp;map'"));
        }
        {
            BookmarkBuilder b(s.study.get());
            QVERIFY(!initBuilder(b, QStringLiteral("blind.pdf"), QStringLiteral("3:1~5")));
            QCOMPARE(b.errorText, QStringLiteral("Error: invalid blind fields specified."));
        }
        {
            BookmarkBuilder b(s.study.get());
            QVERIFY(b.init(QStringLiteral("pw"), QString(), QString(), QString(), QString(), QStringLiteral("1:*"),
                QStringLiteral("<T>"), QStringLiteral("%VXCONTEXT"), QString(), 3, 0, false));
            QVERIFY(b.encrypted);
            QVERIFY(b.contextUsed);
            QVERIFY2(b.details.startsWith(QLatin1String("<br>File Map (server): defined in ZOvozav (")),
                qPrintable(b.details));
            for (const char *line : { "Visit Map (server): VXvisit_map (", "Page Map (server): VXpage_map (",
                     "Sort Map: Not specified, No sorting<br><br>Title: &lt;T&gt;<br>Header: %VXCONTEXT<br>"
                     "Footer: Not specified<br>Blinded Fields: 1:*<br>Nesting: Plates within visits<br>" })
                QVERIFY2(b.details.contains(QLatin1String(line)), line);
        }
        {
            // The server's query sort map, for a role with the tool.
            BookmarkBuilder b(s.study.get());
            server.clearLog();
            QVERIFY(b.init(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                QString(), 3, 0, true));
            const bool allowed = s.study->getUserPerm() && s.study->getUserPerm()->hasToolPerm(EDC_TOOL_BOOKMARK_PDF);
            QCOMPARE(b.details.contains(QLatin1String("Sort Map (server): VXqcsort (")), allowed);
            if (allowed)
                QCOMPARE(BookmarkWriter::sortmap, &s.study->sortMap);
        }
    }

    void failedRequestsAndCancel()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        {
            TestBuilder b(s.study.get());
            QVERIFY(initBuilder(b, QStringLiteral("fail.pdf")));
            b.setRecords({ QStringLiteral("3001|1|0") });
            QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Record store <down>")));
            // A refusal fails the document with the server's text; it is no
            // cancel, and a package run goes on.
            QCOMPARE(b.create(true, false, false, true, false, false, false, 0, QString(), QString()), 0);
            QVERIFY(!b.cancelled);
            QCOMPARE(b.errorText, QStringLiteral("Record store &lt;down&gt;"));
            server.clearFaults();
        }
        if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
            // A disk that takes nothing fails the document with the file's
            // name and the disk's cause; it is no cancel.
            TestBuilder b(s.study.get());
            QVERIFY(b.init(QStringLiteral("/dev/full"), QString(), QString(), QString(), QString(), QString(),
                QString(), QString(), QString(), QString(), 3, 0, false));
            b.setRecords({ QStringLiteral("3001|1|0") });
            QCOMPARE(b.create(true, false, false, true, false, false, false, 0, QString(), QString()), 0);
            QVERIFY(!b.cancelled);
            QCOMPARE(b.errorText, QStringLiteral("Error: unable to write file '/dev/full': No space left on device"));
        }
        for (int at : { 1, 2, 3 }) {
            // Cancel while fetching, while preparing and while writing.
            TestBuilder b(s.study.get());
            Progress p;
            p.cancelAt = at;
            b.setProgressDialog(&p);
            QVERIFY(initBuilder(b, QStringLiteral("cancel.pdf")));
            b.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("3001|3|1") });
            QCOMPARE(b.create(true, false, false, true, false, false, false, 0, QString(), QString()), 0);
            QVERIFY(b.cancelled);
            QCOMPARE(
                b.errorText, QStringLiteral("<br><b>Error:</b> Creating PDF process terminated by user action.<br>"));
            b.setProgressDialog(nullptr);
        }
    }

    // A connection lost part way stops the run with the lead every stop
    // says and the loss's cause, whether the failed reply said the loss or
    // the connection was lost before the run asked anything; no file is
    // put in place, and it is no cancel, so a package run counts the
    // patient failed.
    void aLostConnectionStopsTheRunSayingWhy()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const QString stopped = QStringLiteral("<br><b>Error:</b> Creating PDF process stopped: the connection to "
                                               "the server is lost (The remote host closed the connection).<br>");
        {
            TestBuilder b(s.study.get());
            QVERIFY(initBuilder(b, QStringLiteral("dropped.pdf")));
            b.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("3001|1|0") });
            QVERIFY(server.faultDropWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("3001")));
            QCOMPARE(b.create(true, false, false, true, false, false, false, 0, QString(), QString()), 0);
            QVERIFY(!s.db->connected);
            QVERIFY(!b.cancelled);
            QCOMPARE(b.errorText, stopped);
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dropped.pdf"))));
        }
        QVERIFY(server.clearFaults());
        // The next run finds the connection gone before its first request.
        TestBuilder b(s.study.get());
        QVERIFY(initBuilder(b, QStringLiteral("after.pdf")));
        b.setRecords({ QStringLiteral("1001|1|0") });
        QCOMPARE(b.create(true, false, false, true, false, false, false, 0, QString(), QString()), 0);
        QVERIFY(!b.cancelled);
        QCOMPARE(b.errorText, stopped);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("after.pdf"))));
    }

    void packageRun()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        TestBuilder b(s.study.get());
        Progress p;
        b.setProgressDialog(&p);
        b.packageCount = 2;
        QVERIFY(b.init(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QString(), 3, 0, false));
        int pages = 0;
        for (quint64 id : { 3001ull, 1001ull }) {
            b.setRecord(id, 1, 0);
            QVERIFY(b.setOutputPdf(dir.filePath(QStringLiteral("pkg%1.pdf").arg(id))));
            pages += b.create(true, false, true, true, true, false, false, qint64(id), QString(), QString());
            QVERIFY(!b.cancelled);
            b.keyClear();
        }
        QCOMPARE(pages, 3);
        QCOMPARE(b.packagesDone, 2);
        QCOMPARE(p.shown, 2);
        QVERIFY(p.closed);
        // Each file numbers its own objects from 1.
        for (const char *name : { "pkg3001.pdf", "pkg1001.pdf" })
            QCOMPARE(qpdfCheck(dir.filePath(QLatin1String(name))), 0);
        QVERIFY(p.labels.contains(
            QStringLiteral("Creating package for patient 1001...<br><br>Completed 1 of 2 patients. Please wait!")));
        b.setProgressDialog(nullptr);
    }

    // A package made with a local visit map and page map: their entries
    // label the outline, a second init reads the files anew instead of
    // adding to what it read, and the builder frees them (the sanitizer
    // build reports any left behind).
    void packageWithLocalMaps()
    {
        const QString visits = dir.filePath(QStringLiteral("local.visitmap"));
        const QString pages = dir.filePath(QStringLiteral("local.pagemap"));
        QFile v(visits);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("0|X|Local screening|||||1\n2-4|S|Local week %S|||||2|3\n");
        v.close();
        QFile m(pages);
        QVERIFY(m.open(QIODevice::WriteOnly));
        m.write("1|0-99|Local enrolment of %7\n");
        m.close();

        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        TestBuilder b(s.study.get());
        Progress p;
        b.setProgressDialog(&p);
        b.packageCount = 1;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(b.init(QString(), visits, QString(), QString(), pages, QString(), QString(), QString(), QString(),
                3, 0, false));
            QCOMPARE(b.localVisitMap.records.size(), 2);
            QCOMPARE(b.localPageMap.records.size(), 1);
        }
        QVERIFY(b.details.contains(QStringLiteral("Visit Map (local): %1 (2 entries)<br>").arg(visits)));
        const QString path = dir.filePath(QStringLiteral("local-maps.pdf"));
        b.setRecord(1001, 1, 0);
        QVERIFY(b.setOutputPdf(path));
        QCOMPARE(b.create(true, false, true, true, true, false, false, 1001, QString(), QString()), 1);
        b.keyClear();
        b.setPackageDone();
        b.setProgressDialog(nullptr);
        QCOMPARE(qpdfCheck(path), 0);
        QCOMPARE(outlineOf(path),
            QStringLiteral("ID, Visit, Plate[ID 1001[Local screening[Local enrolment of 1001 (data)]]]"));
    }
};

OST_TEST(BookmarkBuilderTest)

#include "tst_bookmarkbuilder.moc"
