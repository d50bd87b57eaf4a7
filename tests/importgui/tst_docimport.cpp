/*
 * Runs the import of scanned CRF pages from the PDF reader up to the page viewer, one test class
 * per layer. DocReader has a renderer program turn a PDF into PNG files and keeps one
 * bar-separated entry per readable page; DocData turns those entries into key rows; DocModel
 * checks and edits the rows against a study; DocImage and DocHeaderView show and pick pages. Most
 * reader and data tests put a scripted FakeRenderer in gsPath, so the page files, warnings and
 * exit codes are chosen by the test. gsPath has to be set before readPDF, and answers for message
 * boxes have to be queued in ModalSeam before the call that opens the box. Many checks compare
 * whole strings, so a change in field order or wording shows up here.
 */
#include "OstTest.h"

#include "DocFixture.h"
#include "ImpFixture.h"
#include "import/DocPages.h"
#include "import/gui/DocData.h"
#include "import/gui/DocImage.h"
#include "import/gui/DocModel.h"
#include "import/gui/DocReader.h"
#include "widgets/ModalSeam.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>

using docfixture::FakeRenderer;
using docfixture::renderedPage;

namespace {

// Gives bare file names, not paths. QDir lists nothing for a folder that does not exist, so an
// empty result holds both when the files were removed and when their folder went with them.
QStringList pngFiles(const QString &dir)
{
    return QDir(dir).entryList({ QStringLiteral("*.png") }, QDir::Files);
}

} // namespace

// Each test points its own DocReader at a renderer, so no entries or page folder carry over from
// one test to the next.
class DocReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void entriesInPageOrder()
    {
        FakeRenderer gs;
        // The three pages cover a page without a symbol, a symbol with visit 0 and a symbol
        // without a visit. Visit 0 has to stay apart from no visit at all.
        gs.setup({ gs.page(QStringLiteral("blank.png"), renderedPage(-1, 0)),
            gs.page(QStringLiteral("v0.png"), renderedPage(22, 5, 0)),
            gs.page(QStringLiteral("nov.png"), renderedPage(22, 5)) });
        DocReader reader;
        reader.gsPath = gs.script;
        QVERIFY(reader.readPDF(QStringLiteral("/x/doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(reader.numImages(), 3);
        QCOMPARE(reader.getErrMsg(), QString());
        // The page number in the file name counts from 1 while entries count from 0, hence the i +
        // 1 below.
        const QRegularExpression name(QStringLiteral("^Ostrella\\d{6}-00(\\d)\\.png$"));
        for (int i = 0; i < 3; ++i) {
            const QFileInfo file(reader.getImage(i));
            QCOMPARE(file.absolutePath() + QLatin1Char('/'), reader.tmpDir);
            const auto m = name.match(file.fileName());
            QVERIFY2(m.hasMatch(), qPrintable(file.fileName()));
            QCOMPARE(m.captured(1).toInt(), i + 1);
            QVERIFY(file.exists());
        }
        // An entry is plate|visit|study|path. Study 22, plate 5, visit 0 gives "5|0|22|" and the
        // path; without a visit the second field is empty; a page without a symbol keeps its place
        // with three empty fields.
        QCOMPARE(reader.pages.at(0), QStringLiteral("|||") + reader.getImage(0));
        QCOMPARE(reader.pages.at(1), QStringLiteral("5|0|22|") + reader.getImage(1));
        QCOMPARE(reader.pages.at(2), QStringLiteral("5||22|") + reader.getImage(2));
        QCOMPARE(reader.getPlate(1), QStringLiteral("5"));
        QCOMPARE(reader.getVisit(1), QStringLiteral("0"));
        QCOMPARE(reader.getVisit(2), QString());
        QCOMPARE(reader.getStudy(2), QStringLiteral("22"));
        // An index outside the entries, below or above, yields an empty string, so callers need no
        // range check of their own.
        QCOMPARE(reader.getPlate(-1), QString());
        QCOMPARE(reader.getImage(3), QString());
        // The page files lie in the reader's own folder, not the shared one.
        QVERIFY(reader.tmpDir != QDir::tempPath() + QLatin1Char('/'));

        const QStringList args = gs.args();
        // "Ostrella" has 8 characters and the number after it 6, so left(14) keeps the part shared
        // by all pages of one read. The renderer fills %03d with the page number.
        const QString pattern = QFileInfo(reader.getImage(0)).fileName().left(14) + QStringLiteral("-%03d.png");
        // The comparison covers the order as well as the content: options first, the PDF last.
        QCOMPARE(args,
            QStringList({ QStringLiteral("-r204x196"), QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
                QStringLiteral("-sOutputFile=") + reader.tmpDir + pattern, QStringLiteral("/x/doc.pdf") }));

        // The folder is copied before clear(), so the check looks where the pages were written
        // whatever clear() does to tmpDir.
        const QString dir = reader.tmpDir;
        reader.clear();
        QCOMPARE(reader.numImages(), 0);
        QVERIFY(pngFiles(dir).isEmpty());
    }

    // A relative name beginning with "-" reaches the renderer as a path,
    // never as one of its options.
    void dashNameGoesAbsolute()
    {
        FakeRenderer gs;
        gs.setup({ gs.page(QStringLiteral("p.png"), renderedPage(22, 5)) });
        DocReader reader;
        reader.gsPath = gs.script;
        QVERIFY(reader.readPDF(QStringLiteral("-dNOSAFER.pdf"), QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(gs.args().last(), QDir::current().absoluteFilePath(QStringLiteral("-dNOSAFER.pdf")));
        // Exactly one argument may hold the name. "-dSAFER" does not contain "NOSAFER", so it does
        // not count here.
        QCOMPARE(gs.args().filter(QStringLiteral("NOSAFER")).size(), 1);
    }

    void pathWithBarKeptWhole()
    {
        DocReader reader;
        // The path is the last field, so only the first three bars separate; a later bar belongs
        // to the file name.
        reader.pages << QStringLiteral("5||22|/tmp/a|b.png");
        QCOMPARE(reader.getImage(0), QStringLiteral("/tmp/a|b.png"));
        QCOMPARE(reader.getStudy(0), QStringLiteral("22"));
    }

    void stopsAtMissingPageAndSkipsNonPng()
    {
        FakeRenderer gs;
        const QString p = gs.page(QStringLiteral("p.png"), renderedPage(22, 5));
        // The list is in page order, and "-" stands for a page that gets no file. Reading ends at
        // that gap, so the good fourth page does not count either.
        gs.setup({ gs.junk(QStringLiteral("junk.png")), p, QStringLiteral("-"), p });
        DocReader reader;
        reader.gsPath = gs.script;
        QVERIFY(reader.readPDF(QStringLiteral("doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        // Page 1 is no picture (no entry), page 3 is never reached.
        QCOMPARE(reader.numImages(), 1);
        // A skipped page leaves no entry but does not shift the numbering: entry 0 is the file of
        // page 2.
        QVERIFY(reader.getImage(0).endsWith(QLatin1String("-002.png")));
    }

    void rendererWarning()
    {
        FakeRenderer gs;
        // A warning does not fail the read. The message keeps the first line only, trimmed at both
        // ends and prefixed with "VXgs: ", and the page is still there.
        gs.setup({ gs.page(QStringLiteral("p.png"), renderedPage(22, 5)) }, "  ****Warning: something  \nsecond line");
        DocReader reader;
        reader.gsPath = gs.script;
        QVERIFY(reader.readPDF(QStringLiteral("doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(reader.getErrMsg(), QStringLiteral("VXgs: ****Warning: something"));
        QCOMPARE(reader.numImages(), 1);

        // Asterisks on a later line are not taken for a warning; here the output starts with other
        // text.
        QCOMPARE(DocPages::rendererWarning(QByteArray("GPL Ghostscript\n****x")), QString());
        // The length 11 is given because QByteArray would otherwise end at the zero byte: 5
        // characters, the zero, 5 more. The message stops at the zero as well.
        QCOMPARE(DocPages::rendererWarning(QByteArray("****a\0****b", 11)), QStringLiteral("VXgs: ****a"));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crash");
        QTest::newRow("exit 1") << 1 << false;
        QTest::newRow("crash") << 0 << true;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, crash);
        FakeRenderer gs;
        const QString p = gs.page(QStringLiteral("p.png"), renderedPage(22, 5));
        // Two good pages are written before the renderer fails, so the test shows that finished
        // pages are dropped too and not only a half-written one.
        gs.setup({ p, p }, QByteArray(), exitCode, crash);
        DocReader reader;
        reader.gsPath = gs.script;
        QVERIFY(!reader.readPDF(QStringLiteral("doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(reader.numImages(), 0);
        QVERIFY(pngFiles(reader.tmpDir).isEmpty());
        // The progress pointer must be null again after a failed read, not only after a good one.
        QVERIFY(!reader.progress);
    }

    void timeLimit()
    {
        FakeRenderer gs;
        gs.setup({ gs.page(QStringLiteral("p.png"), renderedPage(22, 5)) });
        // The script reads this from the environment, which a child process inherits, so it has to
        // be set before readPDF starts the renderer.
        qputenv("FAKE_SLEEP", "20");
        DocReader reader;
        reader.gsPath = gs.script;
        reader.timeLimitMs = 300;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!reader.readPDF(QStringLiteral("doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        // The bound is far above the 300 ms limit, so a slow machine still passes, but a read that
        // waits for the sleeping script does not.
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(reader.getErrMsg().contains(QLatin1String("did not finish in time")));
        QVERIFY(pngFiles(reader.tmpDir).isEmpty());
    }

    void startError()
    {
        DocReader reader;
        reader.gsPath = QDir::tempPath() + QStringLiteral("/no-such-folder-here/VXgs");
        QVERIFY(!reader.readPDF(QStringLiteral("doc.pdf"), QStringLiteral("Ostrella"), QString(), true));
        // The text is compared as a whole, so a change to the reader's wording has to be made here
        // as well.
        QCOMPARE(reader.getErrMsg(),
            QStringLiteral("Error: unabled to start program VXgs. Check if it is installed correctly."));
        QVERIFY(pngFiles(reader.tmpDir).isEmpty());
    }

    // The real renderer beside the client, on a PDF that Ghostscript makes
    // from PostScript: a registration bar and a V3 symbol of study 22,
    // plate 5 drawn as boxes, on each of three pages.
    void realRenderer()
    {
        // Both programs are needed: gs to make the PDF and VXgs to read it. Where either is absent
        // the test is skipped, not failed.
        const QString vxgs = qEnvironmentVariable("OST_BUILD_DIR") + QStringLiteral("/bin/VXgs");
        if (!QFile::exists(vxgs) || !QFile::exists(QStringLiteral("/usr/bin/gs")))
            QSKIP("no page renderer");
        QTemporaryDir dir;
        const QString ps = dir.filePath(QStringLiteral("pages.ps"));
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        // Coordinates are pixels of the page as the reader reads it
        // (102 dots per inch, y downwards).
        const QByteArray page
            = barrows::psPageBegin() + barrows::psSymbol(barrows::v3Runs(22, 5)) + barrows::psPageEnd();
        const QByteArray text = barrows::psProlog() + page + page + page;
        QFile f(ps);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing writes out the buffered text; gs opens the file by name next and could otherwise
        // find it incomplete.
        f.close();
        // execute() waits for the program and returns its exit code, or a negative number if it
        // crashed or could not start, so the comparison with 0 covers all three.
        QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/gs"),
                     { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                         QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                         QStringLiteral("-sOutputFile=") + pdf, ps }),
            0);

        DocReader reader;
        reader.gsPath = vxgs;
        QVERIFY(reader.readPDF(pdf, QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(reader.numImages(), 3);
        // Fields 0 to 2 are plate, visit and study. The path is left out because its name differs
        // from run to run.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reader.pages.at(i).section(QLatin1Char('|'), 0, 2), QStringLiteral("5||22"));

        // A file the renderer cannot read fails and leaves nothing.
        DocReader bad;
        bad.gsPath = vxgs;
        QVERIFY(!bad.readPDF(ps + QStringLiteral(".missing"), QStringLiteral("Ostrella"), QString(), true));
        QVERIFY(pngFiles(bad.tmpDir).isEmpty());
    }

    // The barcoded CRF pages the demo offers to Import Patient CRFs, written
    // by vxdemodocs with Ghostscript over the demo's plate backgrounds: each
    // page reads back to its plate, visit and study, and under the default
    // keys of patient 1001 to that patient's keys.
    void demoCrfPages()
    {
        QTemporaryDir dir;
        // Declared after dir and therefore destroyed before it, so the folder outlives the object
        // that uses it.
        const docfixture::DemoCrfs crfs(dir);
        if (!crfs.ready())
            QSKIP("no page renderer or no demo document writer");
        const QString vxgs = crfs.vxgs;
        const QString pdf = crfs.pdf;

        DocReader reader;
        reader.gsPath = vxgs;
        QVERIFY(reader.readPDF(pdf, QStringLiteral("Ostrella"), QString(), true));
        QCOMPARE(reader.numImages(), 2);
        QCOMPARE(reader.pages.at(0).section(QLatin1Char('|'), 0, 2), QStringLiteral("2|4|254"));
        QCOMPARE(reader.pages.at(1).section(QLatin1Char('|'), 0, 2), QStringLiteral("3|4|254"));

        DocData data;
        data.reader->gsPath = vxgs;
        // The arguments are study, patient, visit and plate, with -1 for none. Only the patient is
        // given here, so plate and visit have to come from the barcodes.
        data.setDefaultKeys(254, 1001, -1, -1);
        QCOMPARE(data.readPDF(pdf), 2);
        QCOMPARE(data.numBadStudies(), 0);
        // A DocData row is patient|plate|visit|status|path, unlike the reader's
        // plate|visit|study|path: "2|4|254" read for patient 1001 becomes "1001|2|4||" and the
        // path.
        QCOMPARE(data.getKey(0, false), QStringLiteral("1001|2|4||") + data.getImage(0));
        QCOMPARE(data.getKey(1, false), QStringLiteral("1001|3|4||") + data.getImage(1));
        QCOMPARE(ModalSeam::pending(), 0);
    }
};

// These tests also cover the message boxes, which ModalSeam answers in place of a user.
class DocDataTest : public QObject
{
    Q_OBJECT
private:
    // Reads the given pages through the scripted renderer and checks that RunLongJob comes exactly
    // twice, true and then false, even when no page is kept. A failing QCOMPARE returns from this
    // helper only, so the calling test runs on after it.
    static void read(DocData &data, FakeRenderer &gs, const QStringList &pages, int expected)
    {
        gs.setup(pages);
        data.reader->gsPath = gs.script;
        QSignalSpy jobs(&data, &DocData::RunLongJob);
        QCOMPARE(data.readPDF(QStringLiteral("/docs/crf.pdf")), expected);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).at(0).toBool(), true);
        QCOMPARE(jobs.at(1).at(0).toBool(), false);
    }

private slots:
    // Qt Test calls this before each test function. The seam's state is shared, so a leftover
    // answer or text could otherwise satisfy the next test.
    void init() { ModalSeam::clear(); }

    void defaultKeys()
    {
        FakeRenderer gs;
        const QString blank = gs.page(QStringLiteral("blank.png"), renderedPage(-1, 0));
        const QString plate7 = gs.page(QStringLiteral("p7.png"), renderedPage(254, 7));
        DocData data;
        data.setDefaultKeys(254, 1001, 2, 5);
        // A blank page takes patient, plate and visit from the defaults. A page with its own plate
        // keeps it and takes the patient, but not the default visit: plate 7 without a visit gives
        // "1001|7||", not visit 2.
        read(data, gs, { blank, plate7 }, 2);
        QCOMPARE(data.getKey(0, false), QStringLiteral("1001|5|2||") + data.getImage(0));
        QCOMPARE(data.getKey(1, false), QStringLiteral("1001|7|||") + data.getImage(1));
        QCOMPARE(ModalSeam::pending(), 0);

        DocData none;
        none.setDefaultKeys(254, -1, -1, -1);
        // Defaults of -1 become empty fields, never the text "-1".
        read(none, gs, { blank }, 1);
        QCOMPARE(none.getKey(0, false), QStringLiteral("||||") + none.getImage(0));
        // A row has five fields but only patient, plate and visit are columns, so header 3 is
        // already past the end and empty.
        QCOMPARE(none.numCols(), 3);
        QCOMPARE(none.getHeader(1), QStringLiteral("Plate/Page"));
        QCOMPARE(none.getHeader(3), QString());
    }

    void otherStudyPages()
    {
        FakeRenderer gs;
        const QString own = gs.page(QStringLiteral("own.png"), renderedPage(254, 7));
        const QString other = gs.page(QStringLiteral("s12.png"), renderedPage(12, 5, 3));
        const QString other30 = gs.page(QStringLiteral("s30.png"), renderedPage(30, 5));
        DocData data;
        data.setDefaultKeys(254, 1001, 2, 5);
        read(data, gs, { other, own }, 2);
        // A page of study 12 loses the patient, since 1001 belongs to study 254. It keeps its own
        // plate 5 and visit 3 and gets status 5, which marks another study's page.
        QCOMPARE(data.getKey(0, false), QStringLiteral("|5|3|5|") + data.getImage(0));
        QCOMPARE(data.numBadStudies(), 1);

        DocData all;
        all.setDefaultKeys(254, 1001, 2, 5);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // With no page of study 254 the read counts as 0 and the page files are removed. The
        // message names study 12, that of the first page, although the second is of study 30.
        read(all, gs, { other, other30 }, 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Patient CRFs"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("are bar coded for Vessaro study <b>12</b>")));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("into Vessaro study <b>254</b>")));
        QVERIFY(pngFiles(all.reader->tmpDir).isEmpty());
    }

    void readFailures()
    {
        FakeRenderer gs;
        DocData data;
        data.setDefaultKeys(254, 1001, 2, 5);
        // The renderer writes nothing: the file counts as unreadable.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        read(data, gs, {}, 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Error: unable to read file:<br><b>/docs/crf.pdf</b>"));

        // A warning with pages read shows them all and says so first.
        gs.setup({ gs.page(QStringLiteral("p.png"), renderedPage(254, 7)) }, "****Warning: damaged xref");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // The angle brackets in the name have to arrive escaped, because the message is rich text
        // and "<b>" would be taken for markup.
        QCOMPARE(data.readPDF(QStringLiteral("/docs/a<b>.pdf")), 1);
        QVERIFY(ModalSeam::lastText().startsWith(
            QLatin1String("<b>1</b> pages read from file:<br><b>/docs/a&lt;b&gt;.pdf")));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("VXgs: ****Warning: damaged xref")));
    }

    void fixedKeysAndSetters()
    {
        DocData data;
        // Rows are set directly, without a reader: one complete, one with a status and path only,
        // and one empty.
        data.rows << QStringLiteral("1002|7|1||/p/1.png") << QStringLiteral("|||5|/p/2.png") << QString();
        data.setDefaultKeys(254, 1001, 2, 5);
        data.importMode = 0;
        // In import mode 0 the default keys win over the row, so plate 5 is returned although the
        // row holds 7.
        QCOMPARE(data.getPlate(0), QStringLiteral("5"));
        // With true the key is the one in force, patient 1001, plate 5, visit 2; with false it is
        // the row as stored. Status and path come from the row both times.
        QCOMPARE(data.getKey(1, true), QStringLiteral("1001|5|2|5|/p/2.png"));
        QCOMPARE(data.getKey(1, false), QStringLiteral("|||5|/p/2.png"));
        data.setPlate(0, QStringLiteral("9"));
        data.setStatus(0, QStringLiteral("2"));
        // The stored plate is still 7: setPlate changes nothing while mode 0 fixes the plate. The
        // status is not a fixed key, so 2 is written.
        QCOMPARE(data.rows.at(0), QStringLiteral("1002|7|1|2|/p/1.png"));

        // A default of -1 fixes nothing, so even in mode 0 the row's own plate shows through.
        data.setDefaultKeys(254, 1001, 2, -1);
        QCOMPARE(data.getPlate(0), QStringLiteral("7"));

        data.importMode = 1;
        // A bar in a typed value would split the row into more fields, so it is stored as a
        // question mark.
        data.setCell(0, 0, QStringLiteral("10|03"));
        QCOMPARE(data.getPatient(0), QStringLiteral("10?03"));
        // Three writes that must do nothing: a column past the three keys, a row that is empty,
        // and a row that does not exist and must not be added.
        data.setCell(0, 4, QStringLiteral("x"));
        data.setCell(2, 0, QStringLiteral("x"));
        data.setCell(9, 0, QStringLiteral("x"));
        QCOMPARE(data.cell(0, 4), QString());
        QCOMPARE(data.rows.at(2), QString());
        QCOMPARE(data.numRows(), 3);

        data.setCell(0, 0, QStringLiteral("1002"));
        // The order is patient, visit, plate, unlike the row's. Only status 2 counts as selected,
        // so 1003's row with status 1 does not match although its key does.
        QVERIFY(data.isKeySelected(1002, 1, 7));
        QVERIFY(!data.isKeySelected(1002, 1, 8));
        data.rows << QStringLiteral("1003|7|1|1|/p/3.png");
        QVERIFY(!data.isKeySelected(1003, 1, 7));
        QCOMPARE(data.numChecked(), 1);
        QCOMPARE(data.numIdentified(), 1);

        data.clear();
        QCOMPARE(data.numRows(), 0);
        QCOMPARE(data.defaultPlate, -1);
        // clear() returns to mode 1, where each row has its own keys, and does not keep the mode
        // in use before.
        QCOMPARE(data.importMode, 1);
    }
};

class DocModelTest : public QObject
{
    Q_OBJECT
private:
    // A study, its rows and the model over them. The model is given pointers to the other two, so
    // it is declared last and destroyed first.
    struct Fixture
    {
        impfixture::VitalsStudy s;
        DocData data;
        DocModel model;
        Fixture()
        {
            // Plate 5 gets a description while 7 does not, which the label tests rely on.
            fixture::plate(s.study, 5)->description = QStringLiteral("Vitals");
            fixture::plate(s.study, 7);
            fixture::plate(s.study, 501);
            model.setStudy(&s.study);
        }
        void rows(const QStringList &lines)
        {
            data.rows = lines;
            // Setting the source is also what works out the status of each row, so the lines have
            // to be in place first.
            model.setDataSource(&data);
        }
    };

private slots:
    void validity()
    {
        Fixture f;
        QVERIFY(f.model.isValidPatient(1500));
        QVERIFY(!f.model.isValidPatient(2500));
        QVERIFY(!f.model.isValidPatient(0));
        QVERIFY(!f.model.isValidVisit(70000, 501));
        QVERIFY(f.model.isValidVisit(0, 501));
        // Plate 7 is in no visit map entry: any visit the map knows.
        QVERIFY(f.model.isValidVisit(2, 7));
        QVERIFY(!f.model.isValidVisit(9, 7));
        // Plate 3 is not in the study but visit 2 names it; plate 8 neither.
        QVERIFY(f.model.isValidVisit(2, 3));
        QVERIFY(!f.model.isValidVisit(1, 8));
        // Plate 2 is scheduled at visits 1 and 2 only.
        QVERIFY(f.model.isValidVisit(1, 2));
        QVERIFY(f.model.isValidKey(1500, 1, 2));

        // Without a study nothing can be checked, and every key is refused.
        DocModel none;
        QVERIFY(!none.isValidPatient(1500));
        QVERIFY(!none.isValidVisit(1, 2));
    }

    void statusesAndLabels()
    {
        Fixture f;
        f.rows({ QStringLiteral("1001|2|1||/p/1.png"), QStringLiteral("1001|2|||/p/2.png"),
            QStringLiteral("2500|2|1||/p/3.png"), QStringLiteral("|5|3|5|/p/4.png"),
            QStringLiteral("1001|7|2|2|/p/5.png"), QStringLiteral("1001|0|1||/p/6.png") });
        // In row order: a valid key; no visit; a patient out of range; another study's page, whose
        // 5 is kept; a valid key whose stored 2 drops to 1, so a loaded page starts unselected;
        // plate 0, which is no plate.
        const QStringList expected = { "1", "0", "0", "5", "1", "0" };
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(f.data.getStatus(r), expected.at(r));
        QCOMPARE(f.model.rowCount(), 6);
        QCOMPARE(f.model.columnCount(), 3);
        QCOMPARE(f.model.data(f.model.index(0, 2)).toString(), QStringLiteral("1: Baseline"));
        QCOMPARE(f.model.data(f.model.index(3, 1)).toString(), QStringLiteral("5: Vitals"));
        QCOMPARE(f.model.data(f.model.index(4, 1)).toString(), QStringLiteral("7: (none)"));
        QCOMPARE(f.model.data(f.model.index(0, 1)).toString(), QStringLiteral("2: (none)"));
        QCOMPARE(f.model.data(f.model.index(0, 0)).toString(), QStringLiteral("1001"));
        // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
        QCOMPARE(f.model.data(f.model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
        // The row is changed behind the model's back and the next data() call shows it, so labels
        // are not cached. Plate 8 is not in the study and appears as its bare number, without
        // "(none)".
        f.data.rows[0] = QStringLiteral("1001|8|1||/p/1.png");
        QCOMPARE(f.model.data(f.model.index(0, 1)).toString(), QStringLiteral("8"));
        // The plate is found by its number, however the cell writes it.
        f.data.rows[0] = QStringLiteral("1001|005|1||/p/1.png");
        QCOMPARE(f.model.data(f.model.index(0, 1)).toString(), QStringLiteral("5: Vitals"));
        f.data.rows[0] = QStringLiteral("1001|5x|1||/p/1.png");
        QCOMPARE(f.model.data(f.model.index(0, 1)).toString(), QStringLiteral("5x"));

        QCOMPARE(f.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Patient"));
        QCOMPARE(f.model.headerData(1, Qt::Vertical, Qt::ToolTipRole).toString(),
            QStringLiteral("Pages with invalid keys can not be imported"));
        QVERIFY(!f.model.headerData(4, Qt::Vertical, Qt::DecorationRole).isValid());
        QCOMPARE(f.model.headerData(3, Qt::Vertical, Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
        QCOMPARE(f.model.headerData(2, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(24, 24));

        // A user who may see plate 2 only has no right to the plate 7 page.
        delete f.s.study.userPerm;
        f.s.study.userPerm = new EdcUserPerm(&f.s.study, QStringLiteral("jo"));
        QString error;
        f.s.study.userPerm->loadXml(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
            "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>2</PLATES>"
            "<DATA>1,2,3,4</DATA><GETLEVELS>0-7</GETLEVELS><WRITELEVELS>0-7</WRITELEVELS></PERMREC></VESSARO>",
            false, error, nullptr);
        QCOMPARE(f.model.updateKeyStatus(4), int(DocKey_NoPermission));
        // A row that does not exist answers 0 instead of failing.
        QCOMPARE(f.model.updateKeyStatus(9), 0);
    }

    void editsAndKeyChanged()
    {
        Fixture f;
        f.rows({ QStringLiteral("1001|2|1||/p/1.png"), QStringLiteral("||||/p/2.png"),
            QStringLiteral("|5|3|5|/p/3.png") });
        QSignalSpy changed(&f.model, &DocModel::KeyChanged);
        // Marked as selected first, to show that the signal carries the status from before the
        // edit, while the row itself falls back to 1 and has to be selected again.
        f.data.setStatus(0, QStringLiteral("2"));
        QVERIFY(f.model.setData(f.model.index(0, 0), QStringLiteral("1002")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 0);
        QCOMPARE(changed.at(0).at(1).toLongLong(), 1001);
        QCOMPARE(changed.at(0).at(2).value<DocKey_Status>(), DocKey_Selected);
        QCOMPARE(f.data.getStatus(0), QStringLiteral("1"));

        // Writing the value already there is refused and emits nothing, so listeners are not told
        // of a change that did not happen.
        QVERIFY(!f.model.setData(f.model.index(0, 0), QStringLiteral("1002")));
        QCOMPARE(changed.size(), 1);

        QVERIFY(f.model.setData(f.model.index(1, 0), QStringLiteral("1003")));
        // The signal gives the patient before the edit, and -1 if there was none. Changing the
        // plate next therefore reports 1003, the patient just entered.
        QCOMPARE(changed.at(1).at(1).toLongLong(), -1);
        QVERIFY(f.model.setData(f.model.index(1, 1), QStringLiteral("2")));
        QCOMPARE(changed.at(2).at(1).toLongLong(), 1003);

        // The visit waits for a plate; another study's page is never edited.
        QVERIFY(f.model.flags(f.model.index(1, 2)) & Qt::ItemIsEditable);
        f.data.setPlate(1, QString());
        QVERIFY(!(f.model.flags(f.model.index(1, 2)) & Qt::ItemIsEditable));
        QVERIFY(f.model.flags(f.model.index(1, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(f.model.flags(f.model.index(2, 0)) & Qt::ItemIsEditable));
        // Even with a plate of this study written straight into the data, working out the status
        // again leaves 5 in place.
        f.data.setPlate(2, QStringLiteral("2"));
        f.model.updateKeyStatus(2);
        QCOMPARE(f.data.getStatus(2), QStringLiteral("5"));

        // Import mode 0: the current record's keys, nothing editable.
        f.data.setDefaultKeys(254, 1500, 1, 2);
        f.model.setImportMode(0);
        QCOMPARE(f.data.importMode, 0);
        QVERIFY(!(f.model.flags(f.model.index(0, 0)) & Qt::ItemIsEditable));
        // Row 1 stores patient 1003 but shows 1500, the default that mode 0 puts over every row.
        QCOMPARE(f.model.data(f.model.index(1, 0)).toString(), QStringLiteral("1500"));
        QVERIFY(!f.model.setData(f.model.index(0, 0), QStringLiteral("1700")));

        f.model.clear();
        QCOMPARE(f.model.rowCount(), 0);
        QCOMPARE(f.model.getImportMode(), 1);
    }
};

class DocImageTest : public QObject
{
    Q_OBJECT
private slots:
    void turnsAndZoom()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.png"));
        QImage page(1700, 2200, QImage::Format_RGB32);
        page.fill(Qt::white);
        // One black corner pixel on a white page shows which way the image was turned.
        page.setPixel(0, 0, qRgb(0, 0, 0));
        QVERIFY(page.save(file, "PNG"));

        DocImage viewer;
        viewer.rotateLeft();
        viewer.rotateLeft();
        // The rotation counts quarter turns, left being negative, and stays within -2 to 2. A
        // third left turn from -2 gives 1, and a right turn from 2 gives -1; both are the same
        // position reached the other way round.
        QCOMPARE(viewer.rotation, -2);
        viewer.rotateLeft();
        QCOMPARE(viewer.rotation, 1);
        viewer.rotateRight();
        QCOMPARE(viewer.rotation, 2);
        viewer.rotateRight();
        QCOMPARE(viewer.rotation, -1);
        viewer.rotateReset();
        viewer.rotateLeft();
        viewer.rotateLeft();
        viewer.rotateRight();
        QCOMPARE(viewer.rotation, -1);

        // A quarter turn evens out 204 x 196 dpi first: 1633 x 2289, turned.
        viewer.scale = 0.8;
        QImage image;
        QVERIFY(viewer.loadImage(file, image, false));
        // 1700 x 196 / 204 is 1633.3 and 2200 x 204 / 196 is 2289.8, both cut to whole pixels; the
        // quarter turn then swaps width and height.
        QCOMPARE(image.size(), QSize(2289, 1633));
        viewer.rotation = 2;
        QVERIFY(viewer.loadImage(file, image, true));
        QCOMPARE(image.size(), QSize(1700, 2200));
        // With true as the last argument the image also goes to the label, at the current scale:
        // 0.8 of 1700 x 2200. A half turn keeps the sides, so nothing is evened out.
        QCOMPARE(viewer.imageLabel->size(), QSize(1360, 1760));
        // Half a turn brings the top left corner to the bottom right.
        QCOMPARE(qGray(image.pixel(1699, 2199)), 0);

        // A factor multiplies the current scale, 0.8 x 0.5 = 0.4. The factor 1 is an exception and
        // goes back to full size, since multiplying would leave 0.4.
        QCOMPARE(viewer.scaleImage(0.5), 0.4);
        QCOMPARE(viewer.imageLabel->size(), QSize(680, 880));
        QCOMPARE(viewer.scaleImage(1), 1.0);
        QCOMPARE(viewer.imageLabel->size(), QSize(1700, 2200));

        QVERIFY(!viewer.loadImage(dir.filePath(QStringLiteral("none.png")), image, true));
        QVERIFY(viewer.imageLabel->text().contains(QLatin1String("Error: unable to load image from file")));
        // After a failed load the label holds the error text at a size of its own, not that of the
        // image shown before.
        QCOMPARE(viewer.imageLabel->size(), QSize(864, 1100));
        viewer.clear();
        QCOMPARE(viewer.scale, 0.5);
        // clear() resets the scale to 0.5 but leaves the rotation alone.
        QCOMPARE(viewer.rotation, 2);
    }

    void shiftClickAsksForRange()
    {
        DocData data;
        for (int i = 0; i < 10; ++i)
            data.rows << QStringLiteral("1001|2|1|1|/p/%1.png").arg(i);
        DocModel model;
        QTableView view;
        view.setModel(&model);
        auto *heading = new DocHeaderView(Qt::Vertical, &view);
        view.setVerticalHeader(heading);
        model.setDataSource(&data);
        view.resize(300, 600);
        // The view has to be shown at a height that holds row 7, so that the heading is laid out
        // and the position asked for below is a real one.
        view.show();
        // The current row, 3, is where the range of a shift click starts.
        view.setCurrentIndex(model.index(3, 0));
        QSignalSpy ranges(heading, &DocHeaderView::AboutToSelects);
        QSignalSpy clicks(heading, &VXheaderView::AboutToSelect);
        const QPoint at(5, heading->sectionViewportPosition(7) + 2);
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).at(0).toInt(), 3);
        QCOMPARE(ranges.at(0).at(1).toInt(), 7);
        // A shift click asks for the range only: no single-row signal goes out and the current row
        // does not move, so a further shift click would start at row 3 again.
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(view.currentIndex().row(), 3);
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 7);
    }
};

OST_TEST(DocReaderTest)
OST_TEST(DocDataTest)
OST_TEST(DocModelTest)
OST_TEST(DocImageTest)
#include "tst_docimport.moc"
