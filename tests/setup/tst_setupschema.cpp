/*
 * Fills a Study from the small.json fixture and compares the text it writes about itself, as
 * schema, style schema and file map, with expected lines. A study test gets a fresh Study from
 * loadSmall, may change it in memory, and catches the output in a string through written. Because
 * the expected lines hold exact ids, positions and widths, a change to the fixture or to the order
 * of fields shows up here at once. The format rows at the end need no study and call a static
 * function of Field.
 */
#include "OstTest.h"

#include "SetupTestUtil.h"

#include <QLoggingCategory>

using namespace setuptest;

namespace {

bool loadSmall(Study &study)
{
    // The expected texts repeat this number, as %S 77 in the headers and as the legal value %L 77
    // of the reason plate's study field.
    study.number = 77;
    return loadText(study, ost::readFixture(QStringLiteral("setup/small.json")), false);
}

template <typename Write> QString written(Write write)
{
    // The stream keeps a pointer to text, so text is declared first and outlives it.
    QString text;
    QTextStream out(&text, QIODevice::WriteOnly);
    write(out);
    out.flush();
    return text;
}

} // namespace

class SetupSchemaTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false")); }

    void studySchema()
    {
        Study study;
        QVERIFY(loadSmall(study));
        // A QVERIFY inside the lambda returns from the lambda alone. On failure the test is marked
        // failed, but the comparisons below still run on whatever was written.
        const QString text = written([&](QTextStream &o) { QVERIFY(study.saveSchema(o, true)); });
        QVERIFY(text.startsWith(QStringLiteral(
            "%S 77\n%U PRE.4.2\n%u 2016.0.1\n%Q 0\n%N 3\n%B 2020\n%Y 0\n%Z 40\n%M 3\n%m 1\n%e 0\n\n"
            "%P 7\n%p Seven\n%n 12\n%t simple\n%E 2\n\n"
            "%I 1\n%i 70\n%V VXstatus7\n%v VXSTATUS\n%D Vessaro Record Status\n%T choice SimpleChoice\n"
            "%r DOVOROZU 1 DOVOROZU\n%A required\n%W 1\n%w 1\n%L 0~6\n%C 0 lost\n%C 1 final\n%C 2 incomplete\n"
            "%C 3 pending\n%C 4 secondary\n%C 5 secondary\n%C 6 secondary\n\n"
            "%I 2\n%i 71\n%V VXvalid7\n%v VXVALID\n%D Vessaro Validation Level\n%T int SimpleNumber\n"
            "%r DOVOROZU 1 DOVOROZU\n%A required\n%W 1\n%w 1\n%L 0~7\n%C 1 Entered\n%C 2 Reviewed\n\n")));
        // The plate's own fields, positions 6 to 9 after the five key fields.
        QVERIFY(text.contains(
            QStringLiteral("%I 6\n%i 10701\n%V Amount\n%v A\n%D An amount\n%T int SimpleNumber\n%r M1 1 First here\n"
                           "%A essential\n%g 2 0\n%W 3\n%w 3\n%L 1~9\n%H Between 1 and 9\n\n")));
        // A Choice with three boxes writes codes 0 to 3, the unlabelled one with its value.
        QVERIFY(text.contains(QStringLiteral("%l 0\n%c 0 blank\n%C 1 yes\n%C 2 no\n%C 0 0\n\n")));
        // The format snn.n is five characters long, which matches both widths of 5. It is also
        // what getVASFormat gives for -10 to 10 with one decimal.
        QVERIFY(text.contains(QStringLiteral("%W 5\n%w 5\n%F snn.n\n\n")));
        QVERIFY(text.contains(QStringLiteral("%T date SimpleDate 1940 0 VisitDate\n")));
        QVERIFY(text.contains(QStringLiteral("%s 12\tA == 1\n")));
        // The ids of the system fields run on across the plate's own fields: position 4 has id 73,
        // positions 6 to 9 belong to the plate, and position 10 goes on with id 75. Position 12 is
        // the last, as %n 12 says.
        QVERIFY(text.contains(QStringLiteral("%I 4\n%i 73\n%V VXstudy7\n")));
        QVERIFY(text.contains(QStringLiteral("%I 10\n%i 75\n%V VXscreenstat7\n")));
        QVERIFY(text.contains(QStringLiteral("%I 12\n%i 77\n%V VXmodify7\n")));
        // The sequence-coded plate 8: sequence field at 6, its fields after it.
        QVERIFY(text.contains(QStringLiteral("%P 8\n%p \n%n 11\n%t term\n%E 1\n\n")));
        QVERIFY(text.contains(QStringLiteral("%I 6\n%i 85\n%V VXseq8\n")));
        QVERIFY(text.contains(QStringLiteral("%I 7\n%i 10801\n%V Extra\n")));
        // Plate 9 has no placed field: counted, not written.
        QVERIFY(!text.contains(QStringLiteral("%P 9\n")));
        QVERIFY(
            text.contains(QStringLiteral("%P 510\n%p Data Change Reasons\n%n 12\n%t simple\n%E 1\n\n%I 1\n%i 6000\n")));
        QVERIFY(text.contains(QStringLiteral("%V VXstudy510\n%v VXSTUDY\n%D Reason Study Number\n"
                                             "%T int SimpleNumber\n%r DOVOROZU 1 DOVOROZU\n%A required\n%W 3\n"
                                             "%w 3\n%L 77\n\n")));
        QVERIFY(text.contains(QStringLiteral("%I 7\n%i 6006\n%V VXpid\n%v VXPID\n%D Reason Patient Number\n"
                                             "%T int SimpleNumber\n%r VXRSNPLTMOD 1 Reasons Plate System Module\n")));
        QVERIFY(text.endsWith(QStringLiteral("%I 22\n%i 6033\n%V VXqc_usage\n%v VXQCUSE\n%D QC Usage\n"
                                             "%T choice SimpleChoice\n%r VXQCPLTMOD 1 QC Plate System Module\n"
                                             "%A required\n%W 1\n%w 1\n%L 1~2\n%c 0 blank\n%C 1 send_to_center\n"
                                             "%C 2 internal\n\n")));
        // Writing the schema leaves the study's own creation version as it was loaded.
        QCOMPARE(study.createVersion, QStringLiteral("PRE.4.2"));
    }

    void studyHeaderVariants()
    {
        Study study;
        QVERIFY(loadSmall(study));
        study.setupEmpty = true;
        study.autoReason = 2;
        study.reasonIfNonBlank = true;
        study.reasonLevel = 3;
        study.productionStudy = 12;
        study.developmentStudy = 13;
        const QString text = written([&](QTextStream &o) { study.saveSchema(o, false); });
        // Here %U carries the same version as %u, unlike in studySchema. The production and
        // development study numbers add the lines %a and %b, which must stand between %u and %Q.
        QVERIFY(text.startsWith(QStringLiteral("%S 77\n%U 2016.0.1\n%u 2016.0.1\n%a 12\n%b 13\n%Q 0\n")));
        // The three values are autoReason 2, reasonIfNonBlank as 1 and reasonLevel 3. The
        // unchanged fixture writes just %Y 0.
        QVERIFY(text.contains(QStringLiteral("\n%Y 2 1 3\n")));
    }

    void failedVerificationWritesNothing()
    {
        Study study;
        QVERIFY(loadSmall(study));
        // 10701 is the id that the schema shows for Amount, so two fields now share one id. The
        // empty text below proves that the check comes before the first line is written.
        study.getPlate(7)->getFieldList(true).at(1)->id = 10701;
        const QString text = written([&](QTextStream &o) { QVERIFY(!study.saveSchema(o, true)); });
        QVERIFY(text.isEmpty());
    }

    void styleSchema()
    {
        Study study;
        QVERIFY(loadSmall(study));
        study.styles.insert(QStringLiteral("Ghost"), nullptr);
        const int names = int(study.styleNames().size());
        const QString text = written([&](QTextStream &o) { study.saveStyleSchema(o); });
        QVERIFY(text.startsWith(QStringLiteral("%S 77\n%Q 0\n%N %1\n\n%I 1\n").arg(names)));
        QCOMPARE(text.count(QStringLiteral("\n%I ")), names - 1);
        QVERIFY(!text.contains(QStringLiteral("%i ")));
        study.styles.remove(QStringLiteral("Ghost"));
    }

    void fileMap()
    {
        Study study;
        QVERIFY(loadSmall(study));
        const QString text = written([&](QTextStream &o) { study.saveFileMap(o); });
        // Plate numbers are padded to three digits and a plate without a label is written as
        // NoName. Plate 9 is listed here although the schema leaves it out.
        QCOMPARE(text, QStringLiteral("007|Seven|2|2\n008|NoName|1|1\n009|Nine|2|2\n"));
    }

    void vasFormat_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("format");
        // The larger limit sets the digits before the point and the precision those after it: 100
        // needs nnn, and 5 with two decimals gives n.nn. A range that crosses zero starts with s,
        // one that lies wholly below zero with S.
        QTest::newRow("0..100") << 0 << 100 << 0 << "nnn";
        QTest::newRow("-10..10 by 0.1") << -10 << 10 << 1 << "snn.n";
        QTest::newRow("all negative") << -20 << -5 << 0 << "Snn";
        QTest::newRow("0..5 by 0.01") << 0 << 5 << 2 << "n.nn";
    }

    void vasFormat()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, precision);
        QTEST(Field::getVASFormat(min, max, precision), "format");
    }
};
// The .moc include has to come after the class, because Q_OBJECT is used in a .cpp file and the
// generated code needs the full class definition.
OST_TEST(SetupSchemaTest)

#include "tst_setupschema.moc"
