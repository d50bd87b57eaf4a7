/*
 * Checks how a Study recognises and reads the older binary setup format, using byte arrays built
 * in memory and one fixture that holds a larger setup. Records writes the fixed header and then
 * appends one record per call, returning itself so that a setup reads as a chain; the collected
 * bytes go through load() into Study::LoadV3. Detection is tested apart from reading, on inputs
 * that carry no records after the header. The reading tests cover values, links between objects,
 * id numbering and input that must be refused. Records appear in call order, and the built setups
 * that load end with tag 99.
 */
#include "OstTest.h"

#include "SetupTestUtil.h"

#include <QLoggingCategory>

namespace {

// Records of the older binary setup, written as the format lays them out.
class Records
{
public:
    // The header takes 20 bytes: the 10-character marker, the version, then zero bytes. With "4.2"
    // that is 13 bytes of text and 7 of padding; a version over 10 characters would be cut.
    explicit Records(const QByteArray &version = "4.2")
    {
        QByteArray header = "<ZOvozav v" + version;
        header.resize(20, '\0');
        bytes = header;
    }
    Records &tag(quint16 t)
    {
        // Each call opens a new stream on the same array, so without Append it would write over
        // the header. QDataStream is big-endian by default: tag 99 becomes 00 63.
        QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        s << t;
        return *this;
    }
    // Writes the tag, a 16-bit count and the values at 32 bits each: list32(30, { 7 }) gives 00 1e
    // 00 01 00 00 00 07.
    Records &list32(quint16 t, std::initializer_list<qint32> values)
    {
        QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        s << t << quint16(values.size());
        for (qint32 v : values)
            s << v;
        return *this;
    }
    Records &single32(quint16 t, qint32 v)
    {
        QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        s << t << quint16(1) << v;
        return *this;
    }
    Records &text(quint16 t, const QByteArray &b)
    {
        QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        s << t << quint16(b.size());
        // Appended directly, because streaming a QByteArray would put a 32-bit length of its own
        // after the 16-bit one just written.
        bytes += b;
        return *this;
    }
    // Serves for bytes the other calls cannot produce, such as a length that promises more than
    // follows.
    Records &raw(const QByteArray &b)
    {
        bytes += b;
        return *this;
    }
    QByteArray bytes;
};

bool load(Study &study, const QByteArray &bytes)
{
    // The stream starts at the header and isBinarySetup() is not called first, so LoadV3 has to
    // get past those 20 bytes itself.
    QDataStream in(bytes);
    return study.LoadV3(in);
}

} // namespace

class BinarySetupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false")); }

    // The last three columns count only where binary is true. 3.8 is the edge case: not below 3.8,
    // but still up to it. 4.4 already lies outside the range between, and a header without a
    // version counts as older than 3.8.
    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("below38");
        QTest::addColumn<bool>("upTo38");
        QTest::addColumn<bool>("between");
        QTest::newRow("empty") << QByteArray() << false << true << false << false << false;
        QTest::newRow("short") << QByteArray("<ZOvo") << false << false << false << false << false;
        QTest::newRow("one character off") << QByteArray("<ZOvozav w4.2") << false << false << false << false << false;
        QTest::newRow("JSON") << QByteArray(R"({"study": {}})") << false << false << false << false << false;
        QTest::newRow("3.5") << Records("3.5").bytes << true << false << true << true << false;
        QTest::newRow("3.8") << Records("3.8").bytes << true << false << false << true << false;
        QTest::newRow("4.2") << Records("4.2").bytes << true << false << false << false << true;
        QTest::newRow("4.4") << Records("4.4").bytes << true << false << false << false << false;
        QTest::newRow("no version") << QByteArray("<ZOvozav v") << true << false << true << true << false;
    }

    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        Study study;
        // Set beforehand to show that detection clears the flag, whatever the bytes are.
        study.setupVersionCurrent = true;
        QDataStream in(bytes);
        QCOMPARE(study.isBinarySetup(in), binary);
        QTEST(study.setupEmpty, "empty");
        QVERIFY(!study.setupVersionCurrent);
        QVERIFY(!study.setupVersionNewer);
        if (binary) {
            QTEST(study.binarySetupBefore38, "below38");
            QTEST(study.binarySetupUpTo38, "upTo38");
            QTEST(study.binarySetup38to44, "between");
        }
    }

    void readsAWholeSetup()
    {
        Study study;
        QVERIFY(load(study, ost::readFixture(QStringLiteral("setup/binary42.bin"))));
        QCOMPARE(study.name, QString::fromUtf8("Études"));
        QCOMPARE(study.productionStudy, 5);
        QCOMPARE(study.createVersion, QStringLiteral("4.2")); // up to the zero byte
        QCOMPARE(study.autoReason, 2);
        QCOMPARE(study.startYear, 1999);
        QCOMPARE(study.levelLabels.value(1), QStringLiteral("Entered"));
        QVERIFY(!study.levelLabels.contains(9));
        // Red came for all four slots, green for the last two only.
        QCOMPARE(study.variablesColor, QColor(30, 1, 255));
        QCOMPARE(study.foregroundColor, QColor(40, 2, 0));

        Field *style = study.getStyle(QStringLiteral("Num"));
        QVERIFY(style);
        QCOMPARE(style->type, Field::TYPE_NUMBER);
        QCOMPARE(style->id, 10001u); // the constructor's id, above the counter
        QCOMPARE(style->lockedBitmap, 0x0FFFFFFFu); // locks of a 4.2 setup are inverted
        QCOMPARE(style->codings.values.size(), 1); // the blank code is gone
        QCOMPARE(style->codings.labels.value(0), QStringLiteral("One"));

        Module *module = study.getModuleByID(7);
        QVERIFY(module);
        QCOMPARE(module->name, QStringLiteral("MOD"));
        Field *moduleField = module->getFieldByID(11);
        QVERIFY(moduleField);
        QCOMPARE(moduleField->getStylePtr(), style);
        QCOMPARE(moduleField->codings.values.value(3), 3);
        QCOMPARE(moduleField->codings.labels.value(3), QStringLiteral("drei"));

        Plate *plate = study.getPlate(3);
        QVERIFY(plate);
        QVERIFY(plate->sequenceCoded);
        QVERIFY(plate->termPlate);
        QCOMPARE(plate->icr, ICR_MERGE);
        QCOMPARE(plate->moduleRefs.size(), 1);
        ModuleRef *ref = plate->moduleRefs.first();
        // These checks compare pointers: the reference, its module and the placed field must be
        // tied to the very objects loaded above, not to equal copies.
        QCOMPARE(ref->getRootModule(), module);
        QVERIFY(module->instanceRefs.contains(ref));
        Field *placed = ref->moduleFields.first();
        QCOMPARE(placed->getSourceField(), moduleField);
        QCOMPARE(placed->rects.size(), 1);
        QCOMPARE(placed->rects.first()->topLeft(), QPoint(165, 65));
        // QRect corners are inclusive, so (165, 65) to (215, 85) is a box 51 wide and 21 high.
        QCOMPARE(placed->rects.first()->bottomRight(), QPoint(215, 85));
        QVERIFY(placed->hasCrfRect);
        QCOMPARE(placed->getCrfRect(), *placed->rects.first());
    }

    void studyNameAndColourRecords()
    {
        Study study;
        // A name set before the load wins over record 12. The record's bytes must still be read,
        // or they would be taken for the next tag.
        study.name = QStringLiteral("Named");
        QVERIFY(load(study, Records().text(12, "Other").list32(30, { 7 }).tag(99).bytes));
        QCOMPARE(study.name, QStringLiteral("Named"));
        QCOMPARE(study.productionStudy, 7); // the name's bytes were consumed
    }

    // The two setups differ only in A's id. With A at 0 both ids come out one higher, 0 and 1 as 1
    // and 2; with A at 5, B keeps its 1.
    void styleIds()
    {
        auto style = [](Records &r, const QByteArray &name, int id) {
            r.text(54, name).tag(200).single32(202, 2);
            if (id >= 0)
                r.list32(223, { id });
            r.tag(299);
        };
        Records low;
        low.tag(50);
        style(low, "A", 0);
        style(low, "B", 1);
        low.tag(59).tag(99);
        Study study;
        QVERIFY(load(study, low.bytes));
        QCOMPARE(study.getStyle(QStringLiteral("A"))->id, 1u);
        QCOMPARE(study.getStyle(QStringLiteral("B"))->id, 2u);

        Records high;
        high.tag(50);
        style(high, "A", 5);
        style(high, "B", 1);
        high.tag(59).tag(99);
        Study other;
        QVERIFY(load(other, high.bytes));
        QCOMPARE(other.getStyle(QStringLiteral("A"))->id, 5u);
        QCOMPARE(other.getStyle(QStringLiteral("B"))->id, 1u);
    }

    // The format carries no record lengths: what this reader does not know
    // ends the read with a message instead of reading on out of step.
    void unknownOrCutRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("study tag") << Records().tag(10).tag(4242).tag(99).bytes << QStringLiteral("4242");
        QTest::newRow("field tag") << Records().tag(50).text(54, "S").tag(200).single32(202, 2).tag(304).bytes
                                   << QStringLiteral("304");
        // The length 00 ff announces 255 bytes, and a single one follows.
        QTest::newRow("text past the end") << Records().tag(12).raw(QByteArray::fromHex("00ff41")).bytes << QString();
        // The count says three values, but the input stops three bytes into the first.
        QTest::newRow("list past the end")
            << Records().tag(30).raw(QByteArray::fromHex("0003000000")).bytes << QString();
        // The record itself is whole; running out of input before tag 99 is a failure as well.
        QTest::newRow("no end tag") << Records().list32(30, { 1 }).bytes << QString();
        QTest::newRow("unknown field type") << Records().tag(100).tag(200).single32(202, 9).bytes << QString();
    }

    void unknownOrCutRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Study study;
        QVERIFY(!load(study, bytes));
        // An empty error column means the load fails without a message; only the unknown tags are
        // named in loadError.
        if (error.isEmpty())
            QVERIFY(study.loadError.isEmpty());
        else
            QVERIFY2(study.loadError.contains(error), qPrintable(study.loadError));
        QVERIFY(study.name.isEmpty());
    }
};
OST_TEST(BinarySetupTest)

#include "tst_binarysetup.moc"
