/*
 * Checks the tips text in both directions: LoadTips reads it and marks fields as having a CRF
 * rectangle, and saveTips writes it from a loaded study. Reading depends on the order of lines,
 * since a FIELD line belongs to the PLATE line before it and a TYPE line to the FIELD line before
 * that. The flag hasCrfRect on a field is the visible result of reading, so the tests look at it
 * before and after.
 */
#include "OstTest.h"

#include "SetupTestUtil.h"

#include <QLoggingCategory>

using namespace setuptest;

class TipsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false")); }

    void readingSetsTheCrfRectangle()
    {
        Study study;
        study.number = 77;
        QVERIFY(loadText(study, ost::readFixture(QStringLiteral("setup/small.json")), false));
        Plate *plate = study.getPlate(7);
        Field *amount = plate->findField(QStringLiteral("Amount"), false);
        Field *pain = plate->findField(QStringLiteral("Pain"), false);
        Field *seen = plate->findField(QStringLiteral("Seen"), false);
        QVERIFY(amount && pain && seen);
        // Loading the setup with false as last argument sets no rectangle, so a flag found later
        // comes from LoadTips.
        QVERIFY(!amount->hasCrfRect);

        // Amount is the only field here with a TYPE line free of the word skip under a plate that
        // can be found. Pain is skipped by that word, and both entries for Seen follow a PLATE
        // line that leads nowhere, first "seven" and then 99.
        QString tips = QStringLiteral("# comment\n"
                                      "PLATE\t7\t# Seven\n"
                                      "FIELD\t1 # Amount\nTYPE\tint\n"
                                      "FIELD\t3 # Pain\nTYPE\tvas\tskip\n"
                                      "PAGE\t2\n"
                                      "PLATE\tseven\n"
                                      "FIELD\t4 # Seen\nTYPE\tdate\n"
                                      "PLATE\t99\n"
                                      "FIELD\t4 # Seen\nTYPE\tdate\n");
        QTextStream in(&tips, QIODevice::ReadOnly);
        study.LoadTips(in);
        QVERIFY(amount->hasCrfRect);
        // The rectangle is that of the field's first box, even though Amount has several.
        QCOMPARE(amount->getCrfRect(), *amount->rects.first());
        QVERIFY(!pain->hasCrfRect);
        // After an unreadable or unknown plate only the next "PLATE" line counts.
        QVERIFY(!seen->hasCrfRect);

        QString again = QStringLiteral("PLATE\t7\nFIELD Seen\nTYPE\tdate\n");
        QTextStream second(&again, QIODevice::ReadOnly);
        study.LoadTips(second);
        QVERIFY(!seen->hasCrfRect); // a "FIELD" line without "#" names a field by the whole line
    }

    void demoStudyTips()
    {
        Study study;
        QVERIFY(loadText(study, demoSetup(), true));
        // Clears the flags left from loading, so that those checked below can only come from the
        // tips file.
        for (Plate *plate : std::as_const(study.plates))
            for (Field *f : plate->getFieldList(true))
                f->hasCrfRect = false;
        QFile file(QDir::cleanPath(ost::testDataDir() + QStringLiteral("/../../demo/studies/254/tips")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream in(&file);
        study.LoadTips(in);
        Plate *enrolment = study.getPlate(1);
        QVERIFY(enrolment->findField(QStringLiteral("Visit"), false)->hasCrfRect);
        QVERIFY(!enrolment->findField(QStringLiteral("Initials"), false)->hasCrfRect);
        QVERIFY(study.getPlate(3)->findField(QStringLiteral("Severity"), false)->hasCrfRect);
    }

    void writing()
    {
        Study study;
        study.number = 77;
        QVERIFY(loadText(study, ost::readFixture(QStringLiteral("setup/small.json")), false));
        QString text;
        QTextStream out(&text, QIODevice::WriteOnly);
        QVERIFY(study.saveTips(out));
        out.flush();
        // The comparison stops at "Created: " and leaves open what follows it.
        QVERIFY(
            text.startsWith(QStringLiteral("# Study Number: 77\n# Study Name: Small\n# Total Pages: 3\n# Created: ")));
        QVERIFY(text.contains(QStringLiteral("\nDELIMITER \t|\nPAGE\t1\nPLATE\t7\t# Seven\nSEQ_CODE\t2\nDO_ICR\t2\n"
                                             "# FAX: plt007\n")));
        // Boxes 2 pixels apart form one group; the far one its own.
        QVERIFY(text.contains(QStringLiteral("FIELD\t1 # Amount\nTYPE\tint\tskip\nLEGAL\t1~9\n"
                                             "PART\t92 110 2 60 19\nPART\t192 110 1 28 19\n.\n")));
        // The blank code has no box on the page and is written with five zeros. The box without a
        // label gets no # remark after its numbers.
        QVERIFY(text.contains(QStringLiteral("FIELD\t2 # Answer\nTYPE\tchoice\nPART\t0 0 0 0 0 # blank\n"
                                             "PART\t92 210 1 1 19 # yes\nPART\t132 210 1 2 19 # no\n"
                                             "PART\t172 210 1 0 19\n.\n")));
        // The last three numbers, -10, 10 and 1, are the same limits and precision for which
        // getVASFormat gives snn.n.
        QVERIFY(text.contains(QStringLiteral("PART\t92 319 299 -10 10 1\n")));
        QVERIFY(text.contains(QStringLiteral("PAGE\t2\nPLATE\t8\t# (no label)\nSEQ_CODE\t1\n")));
        QVERIFY(text.contains(QStringLiteral("FIELD\t1 # Extra\nTYPE\tstring\tskip\n")));
        // Both check codes storing 0: the second value is written as 1.
        QVERIFY(text.contains(QStringLiteral("FIELD\t2 # Flag\nTYPE\tcheck\tskip\nPART\t2 60 1 0 1 20\n.\n")));
        // Plate 9 is left out here, as in the schema, while saveFileMap still lists it.
        QVERIFY(!text.contains(QStringLiteral("PLATE\t9")));
    }
};
OST_TEST(TipsTest)

#include "tst_tips.moc"
