#include "OdmFixture.h"
#include "OstTest.h"
#include "TestSupport.h"

#include "model/VXdateTime.h"
#include "odm/OdmBlockOutput.h"
#include "odm/OdmMetaData.h"
#include "odm/VXodm.h"
#include "util/OutputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Every pair of a plate and a visit that the demo visit map allows.
const QList<QPair<unsigned, unsigned>> demoEvents
    = { { 0, 1 }, { 1, 2 }, { 1, 3 }, { 2, 2 }, { 3, 3 }, { 4, 2 }, { 90, 3 }, { 90, 2 }, { 99, 2 }, { 99, 3 } };

int count(const QByteArray &xml, const char *what)
{
    return int(xml.count(what));
}
} // namespace

// The document: its frame with the moment of setStudy, the stylesheet
// instruction, the metadata of the demo study and the failures to write.
class OdmWriterTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Study> study;

    QString write(
        VXodm &odm, const QString &name, const QList<QPair<unsigned, unsigned>> &events, bool *ended = nullptr)
    {
        const QString path = dir.filePath(name);
        odm.setOutputFile(path);
        for (const auto &e : events)
            odm.addMetaData(e.first, e.second);
        odm.createMetaData();
        if (!odm.saveOdmStart())
            return QString();
        odm.saveMetaData();
        const bool ok = odm.saveOdmEnd();
        if (ended)
            *ended = ok;
        return path;
    }

    // An export of the demo's metadata to path, ready to start.
    void prepare(VXodm &odm, const QString &path)
    {
        odm.setStudy(study.get());
        odm.setOutputFile(path);
        for (const auto &e : demoEvents)
            odm.addMetaData(e.first, e.second);
        odm.createMetaData();
    }

private slots:
    void initTestCase()
    {
        study = odmtest::demoStudy();
        QVERIFY(study);
        QVERIFY(study->getPlate(1));
        QVERIFY(study->visitMap.getVisitRecord(0));
        QVERIFY(study->visitMap.getVisitRecord(0)->getPlateAll().contains(1));
        study->levelLabels = { { 0, "New" }, { 1, "Entered" }, { 2, "Reviewed" }, { 7, "Locked" } };
        if (!odmtest::haveXmllint())
            QSKIP("xmllint is not installed (Debian: libxml2-utils)");
    }

    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void theFrameCarriesTheMomentOfSetStudy()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2014, 3, 5), QTime(14, 7, 9, 123)));
        VXodm odm;
        odm.setStudy(study.get());
        // Writing later keeps the moment of setStudy.
        VXdateTime::setClockForTests(QDateTime(QDate(2015, 1, 1), QTime(1, 1, 1)));
        odm.setStudyDescription(QStringLiteral("Demo & co"));
        odm.setStylesheet(QStringLiteral("odm \"view\" <1>&.xsl"));
        const QString path = write(odm, QStringLiteral("frame.xml"), {});
        QCOMPARE(odm.getFileOID(), QStringLiteral("Study254_20140305_140709123"));
        const QByteArray xml = odmtest::readAll(path);
        QVERIFY2(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet type=\"text/xsl\" "
                                "href=\"odm &quot;view&quot; &lt;1&gt;&amp;.xsl\"?>\n<ODM "),
            xml.left(300).constData());
        QVERIFY(xml.contains("FileOID=\"Study254_20140305_140709123\""));
        QVERIFY(xml.contains("CreationDateTime=\"2014-03-05T14:07:09\""));
        QVERIFY(xml.contains("Description=\"\""));
        QVERIFY(xml.contains("ODMVersion=\"1.3.2\" FileOID="));
        QVERIFY(xml.contains("xsi:schemaLocation=\"http://www.cdisc.org/ns/odm/v1.3 ODM1-3-2.xsd\""));
        QVERIFY(xml.contains("<StudyDescription>Demo &amp; co</StudyDescription>"));
        QVERIFY(xml.contains("<ProtocolName>Study-254</ProtocolName>"));
        QVERIFY(xml.contains("<Study OID=\"STUDY.254\">"));
        // Nothing chosen: no Protocol, an empty BasicDefinitions, and a
        // MetaDataVersion with its OID and Name only.
        QVERIFY(!xml.contains("<Protocol>"));
        QVERIFY(xml.contains("<BasicDefinitions/>"));
        QVERIFY(xml.contains("<MetaDataVersion OID=\"v1.0.0\" Name=\"Version 1.0.0\"/>"));
        // One blank per level.
        QVERIFY(xml.contains("\n <Study "));
        QCOMPARE(odmtest::schemaErrors(path), QString());
    }

    void noStylesheetNoInstructionAndNoLeadingZeros()
    {
        study->number = 7;
        VXodm odm;
        odm.setStudy(study.get());
        study->number = 254;
        const QString path = write(odm, QStringLiteral("seven.xml"), {});
        QVERIFY(odm.getFileOID().startsWith(QStringLiteral("Study7_")));
        QVERIFY(!odmtest::readAll(path).contains("xml-stylesheet"));
    }

    void theDemoMetadataIsValidAndEveryReferenceResolves()
    {
        VXodm odm;
        odm.setStudy(study.get());
        bool ended = false;
        const QString path = write(odm, QStringLiteral("demo.xml"), demoEvents, &ended);
        QVERIFY(ended);
        QCOMPARE(odm.eventCount(), 7);
        QCOMPARE(odm.formCount(), 3);
        const QByteArray xml = odmtest::readAll(path);
        QCOMPARE(odmtest::schemaErrors(path), QString());
        QCOMPARE(odmtest::unresolvedOids(xml), QStringList());
        QCOMPARE(count(xml, "<StudyEventRef "), 7);
        QCOMPARE(count(xml, "<FormDef "), 3);
        // The system group and its two coded items.
        QVERIFY(xml.contains("<ItemGroupDef OID=\"IG.0\" Name=\"DOVOROZU\" Repeating=\"No\">"));
        QCOMPARE(odmtest::codeListItems(xml, QStringLiteral("CL.0")),
            QStringList({ "1=Final", "2=Incomplete", "3=Pending" }));
        // Level labels the study leaves out are empty decodes.
        QCOMPARE(odmtest::codeListItems(xml, QStringLiteral("CL.1")),
            QStringList({ "0=New", "1=Entered", "2=Reviewed", "3=", "4=", "5=", "6=", "7=Locked" }));
        QCOMPARE(odmtest::attributesOf(xml, QStringLiteral("ItemDef"), QStringLiteral("IT.8")),
            QStringList({ "OID=IT.8", "Name=VXMODIFY", "DataType=text", "Length=17" }));
    }

    void withoutSystemFieldsNoFormRefersToTheSystemGroup()
    {
        VXodm odm;
        odm.setStudy(study.get());
        odm.setSystemModule(false);
        const QString path = write(odm, QStringLiteral("nosys.xml"), demoEvents);
        const QByteArray xml = odmtest::readAll(path);
        QVERIFY(!xml.contains("IG.0"));
        QVERIFY(!xml.contains("VXSTATUS"));
        QVERIFY(!xml.contains("CL.0"));
        QCOMPARE(odmtest::schemaErrors(path), QString());
        QCOMPARE(odmtest::unresolvedOids(xml), QStringList());
        // A new writer switches the system fields on again.
        VXodm next;
        QVERIFY(incl_sys_module);
    }

    void aFileThatCannotBeOpenedIsRefused()
    {
        VXodm odm;
        odm.setStudy(study.get());
        odm.setOutputFile(dir.path());
        QVERIFY(!odm.saveOdmStart());
        QCOMPARE(
            odm.getErrorString(), QStringLiteral("Error: unable to write file '%1': Is a directory").arg(dir.path()));
        QVERIFY(!odm.saveOdmEnd());
        // Without a study there is no writer and no message.
        VXodm none;
        none.setOutputFile(dir.filePath(QStringLiteral("none.xml")));
        QVERIFY(!none.saveOdmStart());
        QVERIFY(none.getErrorString().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.xml"))));
    }

    void aFullDeviceFailsAtTheEnd()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full");
        full.close();
        VXodm odm;
        odm.setStudy(study.get());
        odm.setOutputFile(QStringLiteral("/dev/full"));
        for (const auto &e : demoEvents)
            odm.addMetaData(e.first, e.second);
        odm.createMetaData();
        QVERIFY(odm.saveOdmStart());
        odm.saveMetaData();
        QVERIFY(!odm.saveOdmEnd());
        QCOMPARE(
            odm.getErrorString(), QStringLiteral("Error: unable to write file '/dev/full': No space left on device"));
    }

    // The writer's pieces reach the file whole and in order across the
    // blocks they are gathered in: small ones, one that fills a block to
    // its last byte, and one longer than a block.
    void gatheredPiecesReachTheFileInOrder()
    {
        QFile file(dir.filePath(QStringLiteral("blocks.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        QByteArray expected;
        {
            OdmBlockOutput out(&file);
            const auto put = [&](const QByteArray &piece) {
                QCOMPARE(out.write(piece), piece.size());
                expected += piece;
            };
            for (int i = 0; i < 30000; ++i)
                put(QByteArray::number(i) + ' ');
            put(QByteArray(256 * 1024 - expected.size() % (256 * 1024), 'f'));
            QByteArray longPiece;
            for (int i = 0; longPiece.size() < 600 * 1024; ++i)
                longPiece += QByteArray::number(i, 16);
            put(longPiece);
            put("end");
            QVERIFY(out.writeGathered());
        }
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    // The disk filling at the export's first write, its second, and so on
    // until the export ends (the last failing as the file is put in place):
    // each says the disk's cause and leaves the old file as it was.
    void aDiskThatFillsLeavesTheOldExport()
    {
        const QString path = dir.filePath(QStringLiteral("short.xml"));
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "the export never ended");
            {
                QFile old(path);
                QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("old") == 3);
            }
            OutputFile::failWriteForTests(n);
            VXodm odm;
            odm.setStudy(study.get());
            odm.setOutputFile(path);
            for (const auto &e : demoEvents)
                odm.addMetaData(e.first, e.second);
            odm.createMetaData();
            const bool started = odm.saveOdmStart();
            odm.saveMetaData();
            const bool ended = odm.saveOdmEnd();
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            QVERIFY(started);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            if (!reached) {
                QVERIFY2(ended, qPrintable(odm.getErrorString()));
                QVERIFY(file.readAll().trimmed().endsWith("</ODM>"));
                break;
            }
            QVERIFY(!ended);
            QCOMPARE(odm.getErrorString(),
                QStringLiteral("Error: unable to write file '%1': No space left on device").arg(path));
            QCOMPARE(file.readAll(), QByteArray("old"));
            QCOMPARE(QDir(dir.path()).entryList({ QStringLiteral(".short.xml*") }, QDir::Files | QDir::Hidden),
                QStringList());
        }
    }

    // The export ends with its file let go, while the export handler still
    // holds the writer: one that is no export (a lost connection) leaves the
    // old file byte for byte and nothing beside it, no temporary file and
    // no handle on one; one that is whole is all there, closed.
    void anEndedExportHoldsNoFile()
    {
        const QString path = dir.filePath(QStringLiteral("ended.xml"));
        const auto openHandles = [] {
            QStringList held;
            for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
                if (fd.symLinkTarget().contains(QLatin1String("ended.xml")))
                    held << fd.symLinkTarget();
            return held;
        };
        for (const bool discarded : { true, false }) {
            QVERIFY(ost::writeFileBytes(path, "old"));
            VXodm odm;
            prepare(odm, path);
            QVERIFY(odm.saveOdmStart());
            QVERIFY(odm.saveMetaData());
            if (discarded)
                odm.discardOutput();
            QVERIFY(odm.saveOdmEnd());
            QCOMPARE(ost::filesIn(dir.path()).filter(QStringLiteral("ended.xml")),
                QStringList { QStringLiteral("ended.xml") });
            QCOMPARE(openHandles(), QStringList());
            const QByteArray now = ost::fileBytes(path);
            if (discarded)
                QCOMPARE(now, QByteArray("old"));
            else
                QVERIFY2(now.trimmed().endsWith("</ODM>"), now.right(100).constData());
        }
    }

    // A second start that cannot open its file, after a first one opened
    // and gathered, and then the end the export handler calls after a failed
    // start, and the writer's end: nothing is written through the first
    // file's output, which went with that file (the sanitizer build sees a
    // write through a freed output or file), and the first file's old bytes
    // stay with nothing beside them.
    void aStartThatFailsAfterAnOpenWritesThroughNothingFreed()
    {
        const QString path = dir.filePath(QStringLiteral("first.xml"));
        QVERIFY(ost::writeFileBytes(path, "old"));
        {
            VXodm odm;
            prepare(odm, path);
            QVERIFY(odm.saveOdmStart());
            odm.setOutputFile(dir.path());
            QVERIFY(!odm.saveOdmStart());
            QVERIFY(!odm.saveOdmEnd());
            QCOMPARE(odm.getErrorString(),
                QStringLiteral("Error: unable to write file '%1': Is a directory").arg(dir.path()));
        }
        QCOMPARE(ost::fileBytes(path), QByteArray("old"));
        QCOMPARE(
            ost::filesIn(dir.path()).filter(QStringLiteral("first.xml")), QStringList { QStringLiteral("first.xml") });
    }

    // What is still gathered when the output goes is not written: the file
    // it wrote into may be gone by then (a commit that failed freed it).
    void theOutputWritesNothingAsItGoes()
    {
        QFile file(dir.filePath(QStringLiteral("left.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        {
            OdmBlockOutput out(&file);
            QCOMPARE(out.write("gathered"), qint64(8));
        }
        QCOMPARE(file.size(), qint64(0));
    }
};
OST_TEST(OdmWriterTest)

#include "tst_odmwriter.moc"
