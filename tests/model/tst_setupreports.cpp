/*
 * Checks the text the model produces about a setup: HTML rows for a placed field or a style, a
 * table of differences between two modules, a list of differences between two studies, and the
 * values a page label reads from a plate. Each test builds its own Study objects with the default
 * styles and fills them through the fixture helpers, so no state passes from one test to the next.
 * The results are compared with literal markup or whole rows, so a change of wording, column order
 * or spacing in the model fails here.
 */
#include "OstTest.h"

#include "ModelFixture.h"

#include "model/PlateLabel.h"

#include <QRegularExpression>

// The field and style detail rows, the module and field difference table
// and the setup comparison rows on a small setup.
class SetupReportsTest : public QObject
{
    Q_OBJECT

private slots:
    // The steps build on each other: locks set on the style and the study's autoReason stay in
    // force for the later checks, so moving a block changes which rows appear.
    void fieldReport()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("DEMOG"));
        Field *name = fixture::moduleField(m, QStringLiteral("NAME"), QStringLiteral("SimpleString"), 20);
        // The less-than sign and the line break must come out as an entity and a break tag in the
        // first row, otherwise the description would disturb the markup around it.
        name->desc = QStringLiteral("a<b\nc");
        Plate *plate = fixture::plate(study, 1, true);
        ModuleRef *ref = fixture::place(m, plate);
        Field *placed = ref->moduleFields.first();
        Field *style = study.getStyle(QStringLiteral("SimpleString"));

        // Styles and placed fields have separate reports. Asking either one for the other's rows
        // gives an empty string.
        QVERIFY(style->printFieldDetails(true).isEmpty());
        QVERIFY(placed->printStyleDetails().isEmpty());

        const QString all = placed->printFieldDetails(true);
        // Barcode plate, field 1: record index 6, shown as 7.
        QVERIFY2(
            all.startsWith(QStringLiteral("<tr><td align=right><b>7&nbsp;</b>String</td><td>&nbsp;</td><td>"
                                          "<b>NAME[NAME]</b>&nbsp;&nbsp;&nbsp;&nbsp;<i>a&lt;b<br>c</i></td></tr>")),
            qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("<tr><td align=right><i>Module:</i></td><td>&nbsp;</td><td>DEMOG [")));
        QVERIFY(all.contains(
            QStringLiteral("<tr><td align=right><i>Style:</i></td><td>&nbsp;</td><td>SimpleString</td></tr>")));
        QVERIFY(all.contains(QStringLiteral("<tr><td align=right><i>Reason:</i></td><td>&nbsp;</td><td> ")));
        // The length 20 passed to moduleField ends up as both the display and the store length,
        // and the two share one row.
        QVERIFY(all.contains(QStringLiteral("<tr><td align=right><i>Display:</i></td><td>&nbsp;</td><td>20"
                                            "&nbsp;&nbsp;&nbsp;&nbsp;<i>Store:</i> 20</td></tr>")));
        QVERIFY(all.contains(QStringLiteral("<tr><td align=right><i>Legal:</i>")));

        // A property the style locks is left out unless all are asked for.
        style->setLocked(Field::PROP_LEGAL, true);
        style->setLocked(Field::PROP_HIDDEN, true);
        const QString own = placed->printFieldDetails(false);
        QVERIFY(!own.contains(QStringLiteral("<i>Legal:</i>")));
        QVERIFY(placed->printFieldDetails(true).contains(QStringLiteral("<i>Legal:</i>")));
        // Value is without Hidden closes its row at once.
        QVERIFY(own.contains(QRegularExpression(
            QStringLiteral("<i>Value is:</i></td><td>&nbsp;</td><td>\\w+&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>"))));

        // With autoReason at 2 the Reason row is gone from the field report even when all
        // properties are asked for. The style report below still shows it once it is locked.
        study.autoReason = 2;
        QVERIFY(!placed->printFieldDetails(true).contains(QStringLiteral("<i>Reason:</i>")));
        style->setLocked(Field::PROP_REASON_LEVEL, true);
        // Locked properties show up in the style report: Legal was locked further up and Reason
        // just now, so both have a row, while Prompt was left unlocked and has none.
        const QString styleRows = style->printStyleDetails();
        QVERIFY(styleRows.startsWith(
            QStringLiteral("<tr><td align=right>String</td><td>&nbsp;</td><td><b>SimpleString</b></td></tr>")));
        QVERIFY(styleRows.contains(QStringLiteral("<i>Reason:</i>")));
        QVERIFY(styleRows.contains(QStringLiteral("<i>Legal:</i>")));
        QVERIFY(!styleRows.contains(QStringLiteral("<i>Prompt:</i>")));
    }

    void choiceRows_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QStringList>("labels");
        // The test defines five codes, 0 to 4. With three boxes, code 0 stands for no box and
        // codes 1 to 3 go to one box each, so code 4 gets no row of this form. With a single box
        // the rows are headed as choices and all five appear.
        QTest::newRow("three boxes") << 3 << QStringList { "No Box", "Box 1", "Box 2", "Box 3" };
        QTest::newRow("one box") << 1 << QStringList { "No Choice", "Choice 1", "Choice 2", "Choice 3", "Choice 4" };
    }

    void choiceRows()
    {
        QFETCH(int, boxes);
        QFETCH(QStringList, labels);
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *choice = fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleChoice"));
        for (int i = 0; i < 5; ++i) {
            choice->setValue(i, i);
            choice->setLabel(i, QStringLiteral("L%1").arg(i));
        }
        Plate *plate = fixture::plate(study, 1);
        Field *placed = fixture::place(m, plate, 100, boxes)->moduleFields.first();
        const QString rows = placed->printFieldDetails(true);
        QStringList found;
        // The back reference ties each label to its code: code 2 matches only when L2 follows. A
        // row pairing a code with another code's label is therefore not found, and the list of
        // headings comes out too short.
        const QRegularExpression code(QStringLiteral("<tr><td align=right>([^<:]+):</td><td>&nbsp;</td><td>(\\d+)"
                                                     "&nbsp;&nbsp;L\\2</td></tr>"));
        for (auto it = code.globalMatch(rows); it.hasNext();)
            found.append(it.next().captured(1));
        QCOMPARE(found, labels);
    }

    // The page labels read a plate's fields by record index.
    void plateAsPageLabel()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::keyModule(study);
        Field *check = fixture::moduleField(m, QStringLiteral("DONE"), QStringLiteral("SimpleCheck"));
        check->setValue(0, 0);
        check->setLabel(0, QStringLiteral("no"));
        check->setValue(1, 7);
        check->setLabel(1, QStringLiteral("yes"));
        Plate *plate = fixture::plate(study, 12);
        plate->description = QStringLiteral("Vitals");
        fixture::place(m, plate);
        const PlateLabel label(plate);
        QCOMPARE(label.labelPlateNumber(), 12u);
        QCOMPARE(label.labelDescription(), QStringLiteral("Vitals"));
        QVERIFY(!label.labelSequenceCoded());
        // On this plate without a barcode the placed fields start at record index 5. The two key
        // fields take 5 and 6, the check field takes 7, and 8 is past the last field.
        QCOMPARE(label.labelFieldKind(5), PageLabelPlate::OtherField);
        QCOMPARE(label.labelFieldStoreLen(5), 5);
        QCOMPARE(label.labelFieldKind(7), PageLabelPlate::CheckField);
        QCOMPARE(label.labelCodingCount(7), 2);
        // The second argument is the position in the coding list, not the code itself: position 1
        // holds code 7.
        QCOMPARE(label.labelCodingValue(7, 1), 7);
        QCOMPARE(label.labelCodingLabel(7, 1), QStringLiteral("yes"));
        QCOMPARE(label.labelFieldKind(8), PageLabelPlate::NoField);
        QCOMPARE(label.labelCodingLabel(8, 0), QString());
    }

    // The fourth column shows the value of the module the method is called on, the fifth that of
    // the argument. The study comparison below has it the other way round, with the older value
    // first.
    void moduleDifferences()
    {
        Study study;
        study.addDefaultStyles();
        Module *a = fixture::module(study, QStringLiteral("A"));
        fixture::moduleField(a, QStringLiteral("X"), QStringLiteral("SimpleString"), 10);
        fixture::moduleField(a, QStringLiteral("Y"), QStringLiteral("SimpleNumber"), 3);
        Module *b = fixture::module(study, QStringLiteral("A"));
        fixture::moduleField(b, QStringLiteral("X"), QStringLiteral("SimpleString"), 10);
        Field *y = fixture::moduleField(b, QStringLiteral("Y"), QStringLiteral("SimpleNumber"), 3);

        QString html;
        QVERIFY(!a->isDifferent(b, html));
        QVERIFY(html.isEmpty());
        // A null argument is accepted and counts as a difference, reported in one row across all
        // five columns.
        QVERIFY(a->isDifferent(nullptr, html));
        QCOMPARE(html, QStringLiteral("<tr><td colspan=5>Module not exist!</td></tr>"));

        // The string is emptied before each new comparison so that the checks see the rows of that
        // call alone.
        html.clear();
        y->prompt = QStringLiteral("Old");
        y->setValue(0, 1);
        y->setLabel(0, QStringLiteral("one"));
        QVERIFY(a->isDifferent(b, html));
        QVERIFY2(html.contains(QStringLiteral("<tr><td>A</td><td>Y</td><td>Prompt</td><td></td><td>Old</td></tr>")),
            qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<td>Coding</td><td></td><td>[1=one] </td></tr>")));

        // A changed description hides the field pairs.
        html.clear();
        b->description = QStringLiteral("older");
        QVERIFY(a->isDifferent(b, html));
        QCOMPARE(html, QStringLiteral("<tr><td>A</td><td></td><td>Description</td><td></td><td>older</td></tr>"));

        html.clear();
        b->description.clear();
        // Y still differs in prompt and coding, but an unequal number of fields hides the field
        // pairs as well, leaving just the row with 2 against 3.
        fixture::moduleField(b, QStringLiteral("Z"), QStringLiteral("SimpleString"), 10);
        QVERIFY(a->isDifferent(b, html));
        QCOMPARE(html, QStringLiteral("<tr><td>A</td><td></td><td>Number of fields</td><td>2</td><td>3</td></tr>"));
    }

    void setupComparison()
    {
        Study newer;
        newer.addDefaultStyles();
        Module *m = fixture::module(newer, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("X"), QStringLiteral("SimpleString"), 10);
        fixture::place(m, fixture::plate(newer, 1));

        QList<QStringList> rows;
        // Columns are plate, module or instance, field or style, property, old value, new value
        // and message. With a null older study the whole setup is reported as created.
        newer.getDiffsLog(nullptr, rows);
        QCOMPARE(rows.first(), QStringList({ "", "", "", "", "", "", "NEW STUDY CREATED" }));
        for (const QStringList &r : rows) {
            QCOMPARE(r.size(), 7);
            QVERIFY2(r.at(6).contains(QLatin1String("CREATED")), qPrintable(r.join(QLatin1Char('|'))));
        }
        QVERIFY(rows.contains(QStringList({ "", "M", "", "", "", "", "MODULE CREATED M" })));
        QVERIFY(rows.contains(QStringList({ "", "M", "X", "", "", "", "FIELD CREATED" })));
        QVERIFY(rows.contains(QStringList({ "1", "", "", "", "", "", "PLATE CREATED 1" })));
        QVERIFY(rows.contains(QStringList({ "1", "M[1]", "", "", "", "", "MODULE INSTANCE CREATED" })));
        QVERIFY(rows.contains(QStringList({ "1", "M[1]", "X", "", "", "", "FIELD CREATED" })));
        QVERIFY(rows.contains(QStringList({ "", "", "SimpleDate", "", "", "", "STYLE CREATED SimpleDate" })));

        // Against itself: nothing.
        rows.clear();
        newer.getDiffsLog(&newer, rows);
        QCOMPARE(rows.size(), 0);

        Study older;
        older.addDefaultStyles();
        older.uniqueFieldNames = true;
        // Without this entry the older label for level 3 is reported as empty, against the default
        // text in the newer study.
        older.levelLabels.remove(3);
        Plate *gone = fixture::plate(older, 9);
        Q_UNUSED(gone);
        // The study no longer owns a style it gave up.
        Field *vas = older.getStyle(QStringLiteral("SimpleVAS"));
        // The pointer is fetched while the style can still be found by name, and the style is
        // deleted only after removal, so the study is not left pointing at freed memory.
        older.removeStyle(QStringLiteral("SimpleVAS"));
        delete vas;
        rows.clear();
        newer.getDiffsLog(&older, rows);
        // Changed global settings lead the list in a fixed order, so they are checked by position.
        // The rows further down are looked up anywhere in the list.
        QCOMPARE(rows.at(0),
            QStringList({ "", "", "", "Field Names must be unique across all module definitions", "true", "false",
                "GLOBAL SETTING CHANGED" }));
        QCOMPARE(rows.at(1),
            QStringList({ "", "", "", "Workflow Label for Level 3", "", "Level 3", "GLOBAL SETTING CHANGED" }));
        // The direction is from older to newer: a style missing from the older study counts as
        // created, and a plate found only there counts as deleted.
        QVERIFY(rows.contains(QStringList({ "", "", "SimpleVAS", "", "", "", "STYLE CREATED SimpleVAS" })));
        QVERIFY(rows.contains(QStringList({ "9", "", "", "", "", "", "PLATE DELETED" })));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file. Without it the class's meta-object code would be missing at link time.
OST_TEST(SetupReportsTest)
#include "tst_setupreports.moc"
