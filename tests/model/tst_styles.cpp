/*
 * Checks how a Study keeps its styles, which are Field objects found by name, and what it derives
 * from them: generated names, fixed visit numbers, the eSignature module and a debug listing. Each
 * test builds its own Study in memory. A Field constructed with the study and a style name enters
 * itself in the study's table, so no separate call adds it. Styles have to exist before the steps
 * that use them, which is why addDefaultStyles() comes first wherever modules are built.
 */
#include "OstTest.h"

#include "ModelFixture.h"

class StylesTest : public QObject
{
    Q_OBJECT
private slots:
    // Covers three cases: a study without styles gets all eight and one message for each, a second
    // call adds nothing, and a style the study already has is kept as it is.
    void defaultStyles()
    {
        Study study;
        study.addDefaultStyles();
        const QStringList order = { "SimpleCheck", "SimpleChoice", "SimpleDate", "SimpleDateYYYY", "SimpleNumber",
            "SimpleString", "SimpleTime", "SimpleVAS" };
        QCOMPARE(study.styles.size(), 8);
        QCOMPARE(study.recoveryMessages.size(), 8);
        // The messages come in the alphabetical order of the style names, so they can be compared
        // by position.
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(study.recoveryMessages.at(i),
                QStringLiteral("Style: %1: This default style was not found in the study setup and has been "
                               "recovered.")
                    .arg(order.at(i)));
        Field *check = study.getStyle(QStringLiteral("SimpleCheck"));
        QCOMPARE(check->getType(), Field::TYPE_CHECK);
        QCOMPARE(check->getValue(0), 0);
        QCOMPARE(check->getLabel(0), QStringLiteral("Unchecked"));
        QCOMPARE(check->getValue(1), 1);
        QCOMPARE(check->getLabel(1), QStringLiteral("Checked"));
        Field *date = study.getStyle(QStringLiteral("SimpleDateYYYY"));
        QCOMPARE(date->getFormat(), QStringLiteral("yyyy/mm/dd"));
        QCOMPARE(date->getStoreLen(), 10u);
        QCOMPARE(date->getDisplayLen(), 10u);
        QCOMPARE(study.getStyle(QStringLiteral("SimpleTime"))->getFormat(), QStringLiteral("hh:mm:ss"));
        QCOMPARE(study.getStyle(QStringLiteral("SimpleVAS"))->getType(), Field::TYPE_VAS);

        // The messages are cleared first, so that any new one must come from the second call.
        study.recoveryMessages.clear();
        study.addDefaultStyles();
        QCOMPARE(study.styles.size(), 8);
        QVERIFY(study.recoveryMessages.isEmpty());

        // A study with its own SimpleDate gets only the other seven. The same object with its own
        // format must still be there afterwards, as replacing it would change the study's dates.
        Study own;
        Field *mine = new Field(&own, QStringLiteral("SimpleDate"), true);
        mine->type = Field::TYPE_DATE;
        mine->format = QStringLiteral("dd/mm/yyyy");
        own.addDefaultStyles();
        QCOMPARE(own.getStyle(QStringLiteral("SimpleDate")), mine);
        QCOMPARE(mine->getFormat(), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(own.recoveryMessages.size(), 7);
    }

    void generatedNames()
    {
        Study study;
        QCOMPARE(study.generateStyleName(QString()), QStringLiteral("Recovered_1"));
        // The 17 letters are cut to 11 before the suffix is added, which gives 13 characters in
        // all.
        QCOMPARE(study.generateStyleName(QStringLiteral("ABCDEFGHIJKLMNOPQ")), QStringLiteral("ABCDEFGHIJK_1"));
        new Field(&study, QStringLiteral("Recovered_1"), true);
        // With _1 taken, the next name offered is _3 and not _2. The modules and field short names
        // below count in the same way.
        QCOMPARE(study.generateStyleName(QString()), QStringLiteral("Recovered_3"));

        Module *m = fixture::module(study, QStringLiteral("Vitals"));
        QCOMPARE(study.generateModuleName(QStringLiteral("Vitals")), QStringLiteral("Vitals_1"));
        // Renaming the module makes Vitals_1 the taken name, while Vitals itself is free again.
        m->setName(QStringLiteral("Vitals_1"));
        QCOMPARE(study.generateModuleName(QStringLiteral("Vitals")), QStringLiteral("Vitals_3"));

        const QString base(90, QLatin1Char('b'));
        // A short name has more room than a style name: 76 of the 90 letters stay, and the suffix
        // brings it to 78.
        QCOMPARE(m->generateFieldShortName(base), base.left(76) + QStringLiteral("_1"));
        Field *f = new Field(m, true, false);
        f->shortName = QStringLiteral("HR_1");
        QCOMPARE(m->generateFieldShortName(QStringLiteral("HR")), QStringLiteral("HR_3"));
    }

    // Renaming a style to a name in use replaces the style that had it: a is now found as B, and b
    // is no longer in the table.
    void renaming()
    {
        Study study;
        Field *a = new Field(&study, QStringLiteral("A"), true);
        Field *b = new Field(&study, QStringLiteral("B"), true);
        study.renameStyle(QStringLiteral("A"), QStringLiteral("B"));
        QCOMPARE(study.styles.size(), 1);
        QCOMPARE(study.getStyle(QStringLiteral("B")), a);
        QCOMPARE(a->getStyle(), QStringLiteral("B"));
        // Renaming a style that does not exist changes nothing and does not create the new name.
        study.renameStyle(QStringLiteral("missing"), QStringLiteral("C"));
        QCOMPARE(study.styleNames(), QStringList { QStringLiteral("B") });
        // Returns the number of styles removed. The field itself is not deleted, and b left the
        // table with the rename, so the test deletes both.
        QCOMPARE(study.removeStyle(QStringLiteral("B")), 1);
        delete a;
        delete b;
    }

    // A visit number is fixed only if the field has a number style, its format is made of digits
    // and the plate is not barcoded. The format "05" then gives visit 5, while the mask "n" leaves
    // the visit open.
    void fixedVisitNumbers_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("visit");
        QTest::newRow("digits") << "SimpleNumber"
                                << "05" << false << true << 5;
        QTest::newRow("mask") << "SimpleNumber"
                              << "n" << false << false << 0;
        QTest::newRow("string") << "SimpleString"
                                << "05" << false << false << 0;
        QTest::newRow("barcode") << "SimpleNumber"
                                 << "05" << true << false << 0;
    }

    void fixedVisitNumbers()
    {
        QFETCH(QString, styleName);
        QFETCH(QString, format);
        QFETCH(bool, barcode);
        QFETCH(bool, fixed);
        QFETCH(int, visit);
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("K"));
        Field *v = fixture::moduleField(m, QStringLiteral("V"), styleName, 2);
        v->format = format;
        fixture::moduleField(m, QStringLiteral("P"), QStringLiteral("SimpleNumber"), 5);
        Plate *p = fixture::plate(study, 1, barcode);
        // V was added to the module first, so the first placed field is the visit field.
        Field *visitField = fixture::place(m, p)->moduleFields.first();
        // The fixed visit is worked out in this call, from the format set above; the plate and its
        // visit field must agree on it.
        study.applyFieldStyle();
        QCOMPARE(p->fixVisit, fixed);
        QCOMPARE(p->fixVisitNumber, visit);
        QCOMPARE(visitField->isFixVisitNumber(), fixed);
        QCOMPARE(visitField->getFixVisitNumber(), barcode ? 0 : visit);

        // The styles are numbered 1 to n in the order of their names.
        const QStringList names = study.styleNames();
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(study.getStyle(names.at(i))->id, unsigned(i + 1));
    }

    // The module is built from the default styles: its three fields hold the name, date and time
    // of a signature.
    void eSignatureModule()
    {
        Study study;
        study.addDefaultStyles();
        study.addESignatureModule();
        Module *sig = study.getModule(QStringLiteral("eSignature"));
        QVERIFY(sig);
        QCOMPARE(sig->getDescription(), QStringLiteral("Module for eSignature"));
        QCOMPARE(sig->moduleFields.size(), 3);
        const Field *name = sig->moduleFields.at(0);
        QCOMPARE(name->getName(), QStringLiteral("SigName"));
        QCOMPARE(name->getShortName(), QStringLiteral("SigName"));
        QCOMPARE(name->getDesc(), QStringLiteral("eSignature Name"));
        QCOMPARE(name->getUtility(), UTILITY_ESIG_NAME);
        QVERIFY(name->isLocked(Field::PROP_UTILITY));
        // The field takes its format from its style, while its utility is locked.
        QVERIFY(name->isInherited(Field::PROP_FORMAT));
        QCOMPARE(sig->moduleFields.at(1)->getFormat(), QStringLiteral("yyyy/mm/dd"));
        QCOMPARE(sig->moduleFields.at(2)->getUtility(), UTILITY_ESIG_TIME);

        // The module is added only once, however often this is called.
        study.addESignatureModule();
        QCOMPARE(study.modules.size(), 1);

        // With only SimpleString present, the module is still made but holds just the name field.
        Study bare;
        new Field(&bare, QStringLiteral("SimpleString"), true);
        // ignoreMessage() has to come before the call that prints, and the test fails if the
        // message does not appear.
        QTest::ignoreMessage(QtDebugMsg, "Error: SimpleDateYYYY style is not defined");
        bare.addESignatureModule();
        QCOMPARE(bare.getModule(QStringLiteral("eSignature"))->moduleFields.size(), 1);
    }

    void dump()
    {
        Study study;
        Field *s = new Field(&study, QStringLiteral("Blind"), true);
        // A hidden style is listed as blind=true. The lines for cutoff, round and the others show
        // the values of a new Field that nothing has set.
        s->hidden = Field::HIDDEN_YES;
        s->format = QStringLiteral("nn");
        QTest::ignoreMessage(QtDebugMsg, "style: Blind");
        QTest::ignoreMessage(QtDebugMsg, "  mapping=0");
        QTest::ignoreMessage(QtDebugMsg, "  format=nn");
        QTest::ignoreMessage(QtDebugMsg, "  cutoff=1940");
        QTest::ignoreMessage(QtDebugMsg, "  round=0");
        QTest::ignoreMessage(QtDebugMsg, "  legal=");
        QTest::ignoreMessage(QtDebugMsg, "  blind=true");
        QTest::ignoreMessage(QtDebugMsg, "  essential=false");
        study.dumpStyles();
    }
};

OST_TEST(StylesTest)
#include "tst_styles.moc"
