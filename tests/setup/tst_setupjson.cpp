/*
 * Tests the JSON side of a Study in both directions: one class loads setup texts and examines the
 * model they produce, the other saves models and examines the text. Reader tests mostly wrap a few
 * members with setupDocument(), load them through loadText() and compare values, repair messages
 * or the refusal; the demo study is the large example. Writer tests either load, save and load
 * again to compare two studies, or build objects in code and parse the saved text with Qt's own
 * JSON classes, which keeps the reader out of the result. Each test creates its own studies, so no
 * state passes between tests.
 */
#include "OstTest.h"

#include "SetupTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

using namespace setuptest;

namespace {

// A module of one Number field and a plate placing it, the smallest setup
// that needs no repair beyond the default styles.
const QByteArray kModule = R"("modules": [{"id": 1, "name": "M", "fields": [
    {"id": 11, "name": "A", "alias": "A", "styleName": "SimpleNumber", "store": 2}]}])";

} // namespace

// The last argument of loadText() decides what a repair means: with false the setup loads and the
// message stays in recoveryMessages, with true the load fails. Table tests pair a method ending in
// _data with the method named without it, which Qt Test runs once per row.
class SetupJsonReaderTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the test methods, so the category's debug output is off for
    // the whole class.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false")); }

    void demoStudyReadsIntoTheModel()
    {
        const QByteArray text = demoSetup();
        QVERIFY(!text.isEmpty());
        Study study;
        // Validation is on, so success here already means that the demo needs no repair, not even
        // an added default style. The counts and values below belong to the demo file and have to
        // change along with it.
        QVERIFY(loadText(study, text, true));
        QVERIFY(study.setupVersionCurrent);
        QVERIFY(!study.setupVersionNewer);
        QCOMPARE(study.name, QStringLiteral("Ostrella demo study"));
        QCOMPARE(study.styles.size(), 8);
        QVERIFY(study.recoveryMessages.isEmpty());
        // The medication page places its module twice; plate 501 holds the
        // QC report module.
        QCOMPARE(study.modules.size(), 6);
        QCOMPARE(study.plates.size(), 5);
        QCOMPARE(study.autoReason, 1); // "never"
        QCOMPARE(study.levelLabels.value(3), QStringLiteral("Monitored"));
        QCOMPARE(study.foregroundColor, QColor(0, 0, 0x80));
        QVERIFY(study.descriptionLen40);
        QCOMPARE(study.nextModuleID, 7u);

        Plate *enrolment = study.getPlate(1);
        QVERIFY(enrolment);
        QCOMPARE(enrolment->setupOrder, 1u);
        QCOMPARE(enrolment->icr, ICR_NONE);
        const QList<Field *> fields = enrolment->getFieldList(true);
        QCOMPARE(fields.size(), 7);
        Field *visit = fields.first();
        QCOMPARE(visit->number, 1u); // record position 6 on a plate without sequence coding
        QCOMPARE(visit->id, 10001u);
        // A pointer comparison: the placed field must lead to the very field object that the study
        // holds under module 1, field 101, not to a copy with the same values.
        QCOMPARE(visit->getSourceField(), study.getModuleByID(1)->getFieldByID(101));
        QCOMPARE(visit->getType(), Field::TYPE_NUMBER);
        QCOMPARE(visit->rects.size(), 1);
        QCOMPARE(*visit->rects.first(), QRect(380, 170, 60, 32));
        QVERIFY(visit->hasCrfRect);
        QCOMPARE(visit->getCrfRect(), QRect(380, 170, 60, 32));
        QCOMPARE(visit->getStoreLen(), 3u);
        QCOMPARE(visit->getLegalString(), QStringLiteral("0-99"));
        Field *sex = enrolment->findField(QStringLiteral("Sex"), false);
        QVERIFY(sex);
        QCOMPARE(sex->getType(), Field::TYPE_CHOICE);
        QCOMPARE(sex->getValue(0), 0); // the no-choice code
        QVERIFY(sex->getLabel(0).isEmpty());
        QCOMPARE(sex->getLabel(2), QStringLiteral("Female"));
        QCOMPARE(sex->getValue(2), 2);
        QVERIFY(study.getPlate(3)->termPlate);
    }

    // The placed fields take what they do not set themselves from their
    // module field, so each reads as the module defines it.
    void demoPlacedFieldsInheritFromTheirModuleField()
    {
        Study study;
        QVERIFY(loadText(study, demoSetup(), true));
        Plate *vitals = study.getPlate(2);
        Plate *ae = study.getPlate(3);
        QVERIFY(vitals && ae);

        Field *pain = vitals->findField(QStringLiteral("Pain"), false);
        QVERIFY(pain);
        QCOMPARE(pain->getType(), Field::TYPE_VAS);
        QCOMPARE(pain->getLeftValue(), 0);
        QCOMPARE(pain->getRightValue(), 100);
        QCOMPARE(pain->getMaxValue(), 100);

        // The next three fields have three different hidden states, so a reader that gave them all
        // the same one would be noticed.
        Field *weight = vitals->findField(QStringLiteral("Weight"), false);
        QVERIFY(weight);
        QCOMPARE(weight->getHidden(), Field::HIDDEN_MASKED);
        QCOMPARE(weight->getFormat(), QStringLiteral("nnn.n"));
        QCOMPARE(weight->getLegalString(), QStringLiteral("30-250"));
        Field *sysbp = vitals->findField(QStringLiteral("SystolicBP"), false);
        QVERIFY(sysbp);
        QCOMPARE(sysbp->getHidden(), Field::HIDDEN_YES);
        Field *smoker = vitals->findField(QStringLiteral("Smoker"), false);
        QVERIFY(smoker);
        QCOMPARE(smoker->getHidden(), Field::HIDDEN_NO);

        Field *severity = ae->findField(QStringLiteral("Severity"), false);
        QVERIFY(severity);
        QCOMPARE(severity->getType(), Field::TYPE_CHOICE);
        // Four entries for three choices: index 0 is the no-choice code with an empty label, so
        // the choice with code k sits at index k.
        QCOMPARE(severity->getCodings()->values.size(), 4);
        const QList<QPair<int, QString>> codes
            = { { 0, QString() }, { 1, "Mild" }, { 2, "Moderate" }, { 3, "Severe" } };
        for (int k = 0; k < codes.size(); ++k) {
            QCOMPARE(severity->getValue(k), codes.at(k).first);
            QCOMPARE(severity->getLabel(k), codes.at(k).second);
        }

        Field *start = ae->findField(QStringLiteral("AEStart"), false);
        QVERIFY(start);
        QCOMPARE(start->getType(), Field::TYPE_DATE);
        QCOMPARE(start->getFormat(), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(start->getPreProc(), QStringLiteral("default_ae_start()"));
        Field *time = ae->findField(QStringLiteral("AETime"), false);
        QVERIFY(time);
        QCOMPARE(time->getFormat(), QStringLiteral("hh:mm"));
        // Set only on the module field, so only inheritance brings it here.
        Field *lab = ae->findField(QStringLiteral("LabTest"), false);
        QVERIFY(lab);
        QCOMPARE(lab->getHelp(), QStringLiteral("Pick a code from the labtests lookup table"));
    }

    void emptyAndUnreadableTexts()
    {
        // One study takes the three texts in turn, so a load also has to clear what the one before
        // it left: setupEmpty is true after the empty text and must be false again after "{}".
        Study study;
        QVERIFY(!loadText(study, QByteArray(), false));
        QVERIFY(study.setupEmpty);
        // An empty text fails without a message; setupEmpty is what tells it from a broken one.
        QVERIFY(study.loadError.isEmpty());

        QVERIFY(!loadText(study, "{}", false));
        QVERIFY(!study.setupEmpty);
        QCOMPARE(study.loadError, QStringLiteral("Error: study object not found."));

        // The text ends inside the array. The checks fix the line number at the start and the full
        // stop at the end, and leave the parser's wording between them open.
        QVERIFY(!loadText(study, R"({"study": [1, 2)", false));
        QVERIFY(study.loadError.startsWith(QStringLiteral("Error: on line 1: ")));
        QVERIFY(study.loadError.endsWith(QLatin1Char('.')));
    }

    void versions_data()
    {
        // The rows that load begin with 2014.0 and do not go beyond 2014.0.0. Only a higher
        // version within 2014.0 counts as newer: 2015.0.0 and 2014.1.0 are refused with both flags
        // false, just like an older year or a missing version.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("newer");
        QTest::newRow("exact") << QByteArray(R"("version": "2014.0.0")") << true << true << false;
        QTest::newRow("older 2014.0") << QByteArray(R"("version": "2014.0")") << true << false << false;
        QTest::newRow("newer patch") << QByteArray(R"("version": "2014.0.1")") << false << false << true;
        // The first three numbers are equal, so the extra ".0" alone makes this version newer.
        QTest::newRow("newer longer") << QByteArray(R"("version": "2014.0.0.0")") << false << false << true;
        QTest::newRow("other major") << QByteArray(R"("version": "2015.0.0")") << false << false << false;
        QTest::newRow("other minor") << QByteArray(R"("version": "2014.1.0")") << false << false << false;
        QTest::newRow("older year") << QByteArray(R"("version": "2013.1.0")") << false << false << false;
        QTest::newRow("absent") << QByteArray() << false << false << false;
        QTest::newRow("not a string") << QByteArray(R"("version": 2014)") << false << false << false;
    }

    void versions()
    {
        QFETCH(QByteArray, members);
        QFETCH(bool, loads);
        QFETCH(bool, exact);
        QFETCH(bool, newer);
        Study study;
        // An earlier load's flags never survive the next one.
        study.setupVersionNewer = true;
        study.setupVersionCurrent = true;
        // The document is put together by hand, because setupDocument() adds a version of its own
        // and the row without one could not be formed.
        QCOMPARE(loadText(study, "{\"study\": {" + members + "}}", false), loads);
        QCOMPARE(study.setupVersionCurrent, exact);
        QCOMPARE(study.setupVersionNewer, newer);
        // A refused version sets no loadError, so a newer setup shows itself only through
        // setupVersionNewer.
        QVERIFY(study.loadError.isEmpty());
    }

    void studySettings()
    {
        Study study;
        QVERIFY(loadText(study, setupDocument(R"("developmentStudy": 300, "productionStudy": 12, "startYear": 1999,
                "dateRounding": "Middle", "foregroundColor": "no colour", "variablesColor": "#102030",
                "levels": [{"level": 1, "label": "Entered by the first data entry clerk"}])"),
            false));
        // 300 is not accepted as a study number and ends as 0, while the 12 beside it is kept. A
        // bad value here neither fails the load nor affects the other settings.
        QCOMPARE(study.developmentStudy, 0);
        QCOMPARE(study.productionStudy, 12);
        QCOMPARE(study.startYear, 1999);
        QCOMPARE(study.dateRounding, 2);
        QCOMPARE(study.foregroundColor, QColor(255, 255, 0)); // an unknown name leaves the colour
        QCOMPARE(study.variablesColor, QColor(0x10, 0x20, 0x30));
        // The label is cut to its first 20 characters, which end just after "first".
        QCOMPARE(study.levelLabels.value(1), QStringLiteral("Entered by the first"));
    }

    void reasonModes_data()
    {
        // Words are matched with their case, so "Always" is not "always". An unknown word gives
        // mode 1, the same as "never", whereas a missing key gives mode 0; a misspelt setting
        // therefore does not behave like an absent one.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("nonBlank");
        QTest::addColumn<int>("level");
        // Without the key the study asks per field, as a new study does.
        QTest::newRow("absent") << QByteArray() << 0 << false << 1;
        QTest::newRow("per field") << QByteArray(R"("autoReason": "per field")") << 0 << false << 1;
        QTest::newRow("never") << QByteArray(R"("autoReason": "never")") << 1 << false << 1;
        QTest::newRow("unknown word") << QByteArray(R"("autoReason": "Always")") << 1 << false << 1;
        QTest::newRow("always") << QByteArray(R"("autoReason": "always", "reasonIfNonBlank": true, "level": 3)") << 2
                                << true << 3;
        // Outside mode 2 the two extra keys have no effect: the flag stays false and the level
        // stays 1, although the text says true and 3.
        QTest::newRow("level only with always")
            << QByteArray(R"("autoReason": "never", "reasonIfNonBlank": true, "level": 3)") << 1 << false << 1;
    }

    void reasonModes()
    {
        QFETCH(QByteArray, members);
        QFETCH(int, mode);
        QFETCH(bool, nonBlank);
        QFETCH(int, level);
        Study study;
        // Starting from 1 gives the "absent" row its meaning: the load has to set 0 itself and
        // cannot just leave what was there.
        study.autoReason = 1;
        QVERIFY(loadText(study, setupDocument(members), false));
        QCOMPARE(study.autoReason, mode);
        QCOMPARE(study.reasonIfNonBlank, nonBlank);
        QCOMPARE(study.reasonLevel, level);
    }

    // Each repair leaves one message, and a load that asks for validation
    // fails on it while the same setup read on its own loads.
    void repairs_data()
    {
        // The rows hold the whole message, which names the object as it is called after the
        // repair: the second "Weight" is reported as "Weight_1". A change to the wording or to the
        // renaming scheme shows up here.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate style") << QByteArray(R"("styles": [{"styleName": "Weight", "type": "Number"},
                                        {"styleName": "Weight", "type": "Number"}])")
                                         << QStringLiteral(
                                                "Style: Weight_1: Duplicate/Blank style name has been renamed.");
        // A blank name offers nothing to add a number to, so "Recovered" serves as the base of the
        // new name.
        QTest::newRow("blank style") << QByteArray(R"("styles": [{"type": "Number"}])")
                                     << QStringLiteral(
                                            "Style: Recovered_1: Duplicate/Blank style name has been renamed.");
        // Type words are matched with their case, so "number" is an unknown type and the style
        // ends up as a String.
        QTest::newRow("style type in lower case")
            << QByteArray(R"("styles": [{"styleName": "Weight", "type": "number"}])")
            << QStringLiteral("Style: Weight: Style with invalid type has been defined as String.");
        QTest::newRow("style reason level")
            << QByteArray(R"("styles": [{"styleName": "Weight", "type": "Number", "level": 9}])")
            << QStringLiteral("Style: Weight: Invalid reason level has been changed to None.");
        QTest::newRow("impossible validation level")
            << QByteArray(R"("levels": [{"level": 9, "label": "x"}])")
            << QStringLiteral("Definition for impossible validation level '9' has been discarded.");
        QTest::newRow("negative validation level")
            << QByteArray(R"("levels": [{"level": -1, "label": "x"}])")
            << QStringLiteral("Definition for impossible validation level '-1' has been discarded.");
        QTest::newRow("duplicate module")
            << QByteArray(R"("modules": [{"id": 1, "name": "M"}, {"id": 2, "name": "M"}])")
            << QStringLiteral("Module: M_1: Duplicate/Blank module name has been renamed.");
        QTest::newRow("duplicate field name")
            << QByteArray(R"("modules": [{"id": 1, "name": "M", "fields": [
                    {"id": 11, "name": "A", "styleName": "SimpleNumber"},
                    {"id": 12, "name": "A", "styleName": "SimpleNumber"}]}])")
            << QStringLiteral("Module: M, Field: A_1: Duplicate/Blank field name has been renamed.");
        // The same id twice means a second copy of one field, and it is dropped. In the row above
        // the ids are 11 and 12, so both fields stay and one is renamed.
        QTest::newRow("duplicate field") << QByteArray(R"("modules": [{"id": 1, "name": "M", "fields": [
                    {"id": 11, "name": "A", "styleName": "SimpleNumber"},
                    {"id": 11, "name": "A", "styleName": "SimpleNumber"}]}])")
                                         << QStringLiteral(
                                                "Module: M, Field: A: CRITICAL: Discarded duplicate module field.");
        // The type given with the field picks the replacement style: "Choice" leads to
        // SimpleChoice, so the field keeps its kind although its style is unknown.
        QTest::newRow("unknown field style")
            << QByteArray(R"("modules": [{"id": 1, "name": "M", "fields": [
                    {"id": 11, "name": "A", "styleName": "Nowhere", "type": "Choice"}]}])")
            << QStringLiteral(
                   "Module: M, Field: A: Field with invalid style has been assigned the SimpleChoice style.");
        QTest::newRow("module field reason level")
            << QByteArray(R"("modules": [{"id": 1, "name": "M", "fields": [
                    {"id": 11, "name": "A", "styleName": "SimpleNumber", "level": 8}]}])")
            << QStringLiteral("Module: M, Field: A: Invalid reason level has been changed to None.");
        // The message counts fields, not record positions. The reference has number 17, and the
        // reader takes off 5, which makes it field 12.
        QTest::newRow("plate field reason level")
            << kModule + R"(, "plates": [{"number": 3, "moduleRefs": [{"id": 30, "moduleId": 1, "number": 1,
                    "fieldRefs": [{"fieldId": 11, "id": 31, "number": 17, "level": 8}]}]}])"
            << QStringLiteral("Plate 3 Field 12: Invalid reason level has been changed to None.");
    }

    void repairs()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, message);
        Study study;
        QVERIFY(loadText(study, setupDocument(members), false));
        QStringList own = study.recoveryMessages;
        // These setups bring no default styles, and adding them is reported too. Those messages
        // are taken out so that the comparison below can demand exactly one message, the repair
        // under test.
        own.erase(std::remove_if(own.begin(), own.end(),
                      [](const QString &m) { return m.contains(QLatin1String("default style")); }),
            own.end());
        QCOMPARE(own, QStringList { message });

        // A fresh study, so that messages from the first load cannot satisfy the check. The list
        // is not filtered here, hence contains() instead of a full comparison.
        Study validated;
        QVERIFY(!loadText(validated, setupDocument(members), true));
        QVERIFY(validated.recoveryMessages.contains(message));
    }

    void renamesGiveWayToTheRealName()
    {
        // The second style is renamed to "A_1"; when a style really named
        // "A_1" arrives, the renamed one moves on and the real one keeps it.
        Study study;
        // The aliases tell the three styles apart: getName() returns the alias, so it shows which
        // style ended up under which style name.
        QVERIFY(loadText(study, setupDocument(R"("styles": [{"styleName": "A", "type": "Number", "alias": "first"},
                                        {"styleName": "A", "type": "Number", "alias": "second"},
                                        {"styleName": "A_1", "type": "Number", "alias": "third"}])"),
            false));
        QCOMPARE(study.getStyle(QStringLiteral("A"))->getName(), QStringLiteral("first"));
        QCOMPARE(study.getStyle(QStringLiteral("A_1"))->getName(), QStringLiteral("third"));
        QVERIFY(study.getStyle(QStringLiteral("A_1_1")));
        QCOMPARE(study.getStyle(QStringLiteral("A_1_1"))->getName(), QStringLiteral("second"));
        QVERIFY(study.recoveryMessages.contains(
            QStringLiteral("Style: A_1_1: Duplicate/Blank style name has been renamed.")));
        // The message has to follow the second rename. One that still spoke of "A_1" would point
        // the user at the style that really has that name.
        QVERIFY(!study.recoveryMessages.contains(
            QStringLiteral("Style: A_1: Duplicate/Blank style name has been renamed.")));
        // Ids follow the order in the text and are not disturbed by the renaming: the real "A_1"
        // came third and has id 3.
        QCOMPARE(study.getStyle(QStringLiteral("A"))->id, 1u);
        QCOMPARE(study.getStyle(QStringLiteral("A_1"))->id, 3u);

        // A field repeating a short name takes its free alias instead.
        Study fields;
        QVERIFY(loadText(fields, setupDocument(R"("modules": [{"id": 1, "name": "M", "fields": [
                    {"id": 11, "name": "A", "styleName": "SimpleNumber"},
                    {"id": 12, "name": "A", "alias": "B", "styleName": "SimpleNumber"}]}])"),
            false));
        // Without a free alias the field would have become "A_1", as in the "duplicate field name"
        // row of repairs_data().
        QCOMPARE(fields.getModuleByID(1)->getFieldByID(12)->getShortName(), QStringLiteral("B"));
    }

    void failures_data()
    {
        // Unlike the setups in repairs_data(), these cannot be mended: the load fails even though
        // no validation is asked for.
        QTest::addColumn<QByteArray>("members");
        QTest::newRow("plate 512") << QByteArray(R"("plates": [{"number": 512}])");
        QTest::newRow("plate without number") << QByteArray(R"("plates": [{"description": "x"}])");
        QTest::newRow("missing root module")
            << QByteArray(R"("plates": [{"number": 1, "moduleRefs": [{"moduleId": 7, "name": "X"}]}])");
        // The reference has a position but does not say which module field it places, so there is
        // nothing to link it to. The next row names a field, 99, that module 1 does not have; the
        // outcome is the same.
        QTest::newRow("field ref without field id") << kModule
                + R"(, "plates": [{"number": 1, "moduleRefs": [{"moduleId": 1, "fieldRefs": [{"number": 6}]}]}])";
        QTest::newRow("field ref to a missing field")
            << kModule + R"(, "plates": [{"number": 1, "moduleRefs": [{"moduleId": 1,
                    "fieldRefs": [{"fieldId": 99, "number": 6}]}]}])";
        // Plate 510 keeps itself off the plate list on deletion: the failed
        // plate must still leave the list.
        QTest::newRow("plate 510 with broken reference")
            << kModule + R"(, "plates": [{"number": 510, "moduleRefs": [{"moduleId": 1,
                    "fieldRefs": [{"fieldId": 99}]}]}])";
    }

    void failures()
    {
        QFETCH(QByteArray, members);
        Study study;
        QVERIFY(!loadText(study, setupDocument(members), false));
        // No plate that was only partly read may stay in the list, where other code would find it
        // and follow its incomplete references.
        QVERIFY(study.plates.isEmpty());
    }

    void skipsAndLimits()
    {
        Study study;
        // Two of the four module references survive. Module id 0 is the id under which the writer
        // puts out its own system module, as systemObjects() shows, so the reader skips it instead
        // of failing on a missing module; the null entry is passed over as well.
        QVERIFY(loadText(study,
            setupDocument(kModule + R"(, "plates": [{"number": 2, "sequenceCoded": "Barcode", "icr": "Merge",
                    "eligibleForSigning": "Final or Incomplete",
                    "moduleRefs": [{"moduleId": 0, "name": "DOVOROZU"}, null,
                                   {"id": 20, "moduleId": 1, "instance": 10000, "number": 1,
                                    "fieldRefs": [{"fieldId": 11, "id": 21, "number": 8, "display": 2, "store": 2,
                                                   "rects": [{"x": 10, "y": 20, "w": 30, "h": 40}, null]},
                                                  {"fieldId": 11, "id": 22, "number": 5}]},
                                   {"id": 21, "moduleId": 1, "instance": -1, "number": 2}]}])"),
            false));
        Plate *plate = study.getPlate(2);
        QVERIFY(plate->sequenceCoded);
        QCOMPARE(plate->icr, ICR_MERGE);
        QCOMPARE(plate->eligibleForSigning, EFS_FINAL_OR_INCOMPLETE);
        QCOMPARE(plate->moduleRefs.size(), 2);
        // The instances 10000 and -1 are both outside the accepted range and fall back to 1. The
        // references themselves are kept.
        QCOMPARE(plate->moduleRefs.at(0)->instanceNumber, 1u);
        QCOMPARE(plate->moduleRefs.at(1)->instanceNumber, 1u);
        // The reference has no name in the text and takes the one of its module.
        QCOMPARE(plate->moduleRefs.at(0)->name, QStringLiteral("M"));
        const QList<Field *> refs = plate->moduleRefs.at(0)->moduleFields;
        QCOMPARE(refs.size(), 2);
        QCOMPARE(refs.at(0)->number, 2u); // 8 - 5, less one on a sequence-coded plate
        QCOMPARE(refs.at(1)->number, 0u); // 5 leaves the number as constructed
        QCOMPARE(refs.at(0)->rects.size(), 1);
        // QRect counts its last pixel in: 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59. The null entry
        // beside this rectangle adds nothing to the list.
        QCOMPARE(refs.at(0)->rects.first()->bottomRight(), QPoint(39, 59));
        QVERIFY(!refs.at(0)->hasCrfRect); // no "onCrfRect" key clears the flag
        QCOMPARE(refs.at(0)->getDisplayLen(), 2u);
        // The link goes both ways: the plate lists the reference, and the module has to know it
        // too.
        QVERIFY(study.getModuleByID(1)->instanceRefs.contains(plate->moduleRefs.at(0)));
    }

    void fieldValues()
    {
        Study study;
        QVERIFY(loadText(study, setupDocument(R"("styles": [{"styleName": "Day", "type": "Date"}],
                "modules": [{"id": 1, "name": "M", "fields": [
                {"id": 11, "name": "C", "styleName": "SimpleChoice", "store": 9, "format": "nn",
                 "codes": [{"number": 1, "label": "Yes"}, null, {"number": 70000, "label": "No"}],
                 "blinded": "Masked", "required": "Essential", "mapping": "To Upper", "use": "Visit Date"},
                {"id": 12, "name": "T", "styleName": "SimpleTime", "store": 9, "format": "HH:MM",
                 "use": "eSignature Time", "dateRounding": "End"},
                {"id": 13, "name": "D", "styleName": "Day", "store": 10, "yearCutoff": 1950,
                 "dateRounding": "End", "description": "a description longer than forty characters!"}]}])"),
            false));
        Module *m = study.getModuleByID(1);
        Field *choice = m->getFieldByID(11);
        // A null among the codes keeps its place: index 1 stays unset and the third entry is still
        // at index 2. Values are held in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
        QCOMPARE(choice->getValue(0), 1);
        QCOMPARE(choice->getLabel(0), QStringLiteral("Yes"));
        QVERIFY(!choice->codings.values.contains(1));
        QCOMPARE(choice->getValue(2), 70000 & 0xffff);
        QCOMPARE(choice->getHidden(), Field::HIDDEN_MASKED);
        QCOMPARE(choice->getValueRequired(), Field::VALUE_ESSENTIAL);
        QCOMPARE(choice->getMapType(), MAP_TO_UPPER);
        QCOMPARE(choice->getUtility(), UTILITY_STANDARD); // no "use" for Choice fields
        // Read from the member and not through getStoreLen(), so that an inherited value cannot
        // hide what the field itself holds.
        QCOMPARE(choice->storeLen, 1u); // nor "store" and "format"
        QVERIFY(choice->format.isEmpty());
        Field *time = m->getFieldByID(12);
        QCOMPARE(time->format, QStringLiteral("HH:MM"));
        // A Time field takes its format and use from the text, but neither the store length 9 nor
        // the rounding "End". The Date field below does take its rounding, and a cutoff year as
        // well.
        QCOMPARE(time->storeLen, 1u);
        QCOMPARE(time->getUtility(), UTILITY_ESIG_TIME);
        QCOMPARE(time->rounding, IMPUTE_NONE);
        Field *date = m->getFieldByID(13);
        QCOMPARE(date->getRounding(), IMPUTE_END);
        QCOMPARE(date->getCutoffYear(), 1950u);
        // The description in the text has 43 characters and is cut to 40.
        QCOMPARE(date->getDesc().size(), 40);
    }

    void fieldKeysMatchWholeNamesOnly()
    {
        // Keys that differ from a read key by a letter, a case, or a length
        // are not that key.
        Study study;
        // The near misses stand on both sides of the real keys: "names" and "alia" before "name"
        // and "alias", "stores" after "store". A reader that compared only the beginnings of keys
        // would therefore be caught whether the first or the last match won; with "stores" taken
        // for "store", the length would be 9 instead of 2.
        QVERIFY(loadText(study, setupDocument(R"("modules": [{"id": 1, "name": "M", "fields": [
                {"id": 11, "names": "X", "name": "A", "alia": "Y", "alias": "B", "Help": "W", "helper": "Z",
                 "prompts": "P", "styleName": "SimpleNumber", "store": 2, "stores": 9}]}])"),
            false));
        Field *field = study.getModuleByID(1)->getFieldByID(11);
        QCOMPARE(field->getShortName(), QStringLiteral("A"));
        QCOMPARE(field->getName(), QStringLiteral("B"));
        QVERIFY(field->getHelp().isEmpty());
        QVERIFY(field->getPrompt().isEmpty());
        QCOMPARE(field->getStoreLen(), 2u);
    }

    void cutsNeverSplitACharacter()
    {
        // Fourteen letters and a character outside the basic plane: a cut to
        // 15 units would leave half of it.
        Study study;
        QVERIFY(loadText(
            study, setupDocument(u8R"("styles": [{"styleName": "abcdefghijklmn😀x", "type": "Number"}])"), false));
        // The character needs two UTF-16 units and only one would fit, so it is dropped whole and
        // the name is 14 units long instead of 15.
        QVERIFY(study.getStyle(QStringLiteral("abcdefghijklmn")));
    }

    void bitmaps()
    {
        Study study;
        QVERIFY(loadText(study, setupDocument(R"("styles": [{"styleName": "S", "type": "Number",
                "lockedBitmap": "10000000000000000000000001000101", "inheritedBitmap": "12"}])"),
            false));
        Field *s = study.getStyle(QStringLiteral("S"));
        // The string is read with the highest bit first: the leading 1 is bit 31, and the last
        // eight digits, 01000101, make 0x45.
        QCOMPARE(s->lockedBitmap, 0x80000045u);
        // "12" is neither 32 digits long nor made of 0 and 1 alone. It gives a bitmap with no bit
        // set and does not fail the load.
        QCOMPARE(s->inheritedBitmap, 0u);
    }
};
OST_TEST(SetupJsonReaderTest)

class SetupJsonWriterTest : public QObject
{
    Q_OBJECT
private slots:
    // Both loads validate, so the written text must not need a repair either. Modules, fields and
    // plates are compared by position, which makes their order part of the check. Sizes come
    // before the loops because a failed QCOMPARE leaves the test, and so no loop runs past the end
    // of a shorter list.
    void writtenDemoReadsBackTheSame()
    {
        Study first;
        QVERIFY(loadText(first, demoSetup(), true));
        const QString written = saveJson(first, true);
        // The line break and the two spaces show that the indent argument has reached the output.
        QVERIFY(written.contains(QLatin1String("\n  \"study\"")));

        Study second;
        QVERIFY(loadText(second, written.toUtf8(), true));
        QVERIFY(second.setupVersionCurrent);
        QCOMPARE(second.styleNames(), first.styleNames());
        for (const QString &name : first.styleNames()) {
            const Field *a = first.getStyle(name);
            const Field *b = second.getStyle(name);
            QCOMPARE(b->getType(), a->getType());
            QCOMPARE(b->lockedBitmap, a->lockedBitmap);
            QCOMPARE(b->getFormat(), a->getFormat());
            QCOMPARE(b->getLabel(1), a->getLabel(1));
        }
        QCOMPARE(second.modules.size(), first.modules.size());
        for (int i = 0; i < first.modules.size(); ++i) {
            const Module *a = first.modules.at(i);
            const Module *b = second.modules.at(i);
            QCOMPARE(b->id, a->id);
            QCOMPARE(b->name, a->name);
            QCOMPARE(b->moduleFields.size(), a->moduleFields.size());
            for (int k = 0; k < a->moduleFields.size(); ++k) {
                const Field *fa = a->moduleFields.at(k);
                const Field *fb = b->moduleFields.at(k);
                QCOMPARE(fb->id, fa->id);
                QCOMPARE(fb->getShortName(), fa->getShortName());
                QCOMPARE(fb->getStyle(), fa->getStyle());
                QCOMPARE(fb->getLegalString(), fa->getLegalString());
            }
        }
        QCOMPARE(second.plates.size(), first.plates.size());
        for (int i = 0; i < first.plates.size(); ++i) {
            Plate *a = first.plates.at(i);
            Plate *b = second.plates.at(i);
            QCOMPARE(b->number, a->number);
            QCOMPARE(b->description, a->description);
            QCOMPARE(b->termPlate, a->termPlate);
            QCOMPARE(b->help, a->help);
            QCOMPARE(b->moduleRefs.size(), a->moduleRefs.size());
            const QList<Field *> fa = a->getFieldList(true);
            const QList<Field *> fb = b->getFieldList(true);
            QCOMPARE(fb.size(), fa.size());
            for (int k = 0; k < fa.size(); ++k) {
                QCOMPARE(fb.at(k)->number, fa.at(k)->number);
                QCOMPARE(fb.at(k)->id, fa.at(k)->id);
                // The source fields are different objects in the two studies, so their ids are
                // compared and not their pointers.
                QCOMPARE(fb.at(k)->getSourceField()->id, fa.at(k)->getSourceField()->id);
                // Needs at least one rectangle on every placed field of the demo, as first() must
                // not be called on an empty list.
                QCOMPARE(*fb.at(k)->rects.first(), *fa.at(k)->rects.first());
                // The flag read back has to agree with what onCrfRect() says about the field in
                // the first study, not with the stored flag of that field.
                QCOMPARE(fb.at(k)->hasCrfRect, fa.at(k)->onCrfRect());
                QCOMPARE(fb.at(k)->getValue(1), fa.at(k)->getValue(1));
                QCOMPARE(fb.at(k)->getLabel(1), fa.at(k)->getLabel(1));
            }
        }
        QCOMPARE(second.levelLabels, first.levelLabels);
        QCOMPARE(second.foregroundColor, first.foregroundColor);
        QCOMPARE(second.autoReason, first.autoReason);
    }

    // The demo's field ids pass the unique-id check, so the writer that
    // checks them writes the setup, and it reads back with its values.
    void demoWritesWithTheIdCheck()
    {
        Study first;
        QVERIFY(loadText(first, demoSetup(), true));
        QString code;
        // Checked on its own before saving, so that a clash in the demo's ids is reported with the
        // text in code and not just as a false from saveJSON().
        QVERIFY2(first.verifyUniqueIds(code), qPrintable(code));
        QString written;
        QTextStream stream(&written, QIODevice::WriteOnly);
        // Called directly, because the helper saveJson() passes false for the id check and drops
        // the return value.
        QVERIFY(first.saveJSON(stream, true, true));
        stream.flush();
        QVERIFY(!written.isEmpty());

        Study second;
        QVERIFY(loadText(second, written.toUtf8(), true));
        QVERIFY(second.verifyUniqueIds(code));
        QVERIFY(second.nextFieldID > 10000u);
        // The ids travel with the text: the first field of plate 1 has the same 10001 here as in
        // demoStudyReadsIntoTheModel().
        QCOMPARE(second.getPlate(1)->getFieldList(true).first()->id, 10001u);
        Field *pain = second.getPlate(2)->findField(QStringLiteral("Pain"), false);
        QVERIFY(pain);
        QCOMPARE(pain->getRightValue(), 100);
        Field *sex = second.getPlate(1)->findField(QStringLiteral("Sex"), false);
        QVERIFY(sex);
        QCOMPARE(sex->getLabel(1), QStringLiteral("Male"));
        QCOMPARE(sex->getValue(1), 1);
    }

    void systemObjects()
    {
        // The study is built by hand to show what the writer adds on its own: a system module, key
        // fields on the plates and entries for levels without a label. The constructors enter
        // modules and plates in the study's lists, so no call here adds them.
        Study study;
        study.number = 254;
        study.levelLabels.clear();
        study.levelLabels.insert(1, QStringLiteral("One"));
        study.levelLabels.insert(2, QStringLiteral("Two"));
        Plate *plain = new Plate(&study);
        plain->number = 7;
        Module *m = new Module(&study, true, true);
        m->name = QStringLiteral("M");
        // The 20 fields matter for the numbers further down, since the key fields are counted on
        // from the fields of the plate.
        for (int i = 0; i < 20; ++i)
            new Field(m, true, false);
        ModuleRef *ref = new ModuleRef(m, plain, true);
        for (Field *f : ref->moduleFields)
            f->addRect(QRect(0, 0, 10, 10));
        // This plate has no fields, so its key fields are numbered from the start. Sequence coding
        // gives it nine key fields, where plate 7 has eight.
        Plate *barcode = new Plate(&study);
        barcode->number = 8;
        barcode->sequenceCoded = true;

        const QJsonObject s = QJsonDocument::fromJson(saveJson(study).toUtf8()).object().value("study").toObject();
        // With no styles in the study the key is left out altogether; an empty array would fail
        // this check.
        QVERIFY(!s.contains("styles"));
        // Labels exist for levels 1 and 2 only, yet eight entries are written.
        QCOMPARE(s.value("levels").toArray().size(), 8);
        // The study has no creation version and is not marked as empty, so it gets this
        // placeholder. After setupEmpty is set at the end of the test, the same study is written
        // with the current version instead.
        QCOMPARE(s.value("createVersion").toString(), QStringLiteral("PRE.4.2"));
        QCOMPARE(s.value("modifyVersion").toString(), QStringLiteral("2016.0.1"));
        const QJsonObject system = s.value("modules").toArray().first().toObject();
        QCOMPARE(system.value("id").toInt(), 0);
        QCOMPARE(system.value("fields").toArray().size(), 9);

        const QJsonArray plates = s.value("plates").toArray();
        const QJsonArray keys7 = plates.at(0)["moduleRefs"].toArray().first()["fieldRefs"].toArray();
        QCOMPARE(keys7.size(), 8);
        // A key field's id is ten times the plate number plus its index: 7 * 10 + 0 = 70 for the
        // first and 77 for the eighth. The ninth on plate 8 gets 88.
        QCOMPARE(keys7.first()["id"].toInt(), 70);
        QCOMPARE(keys7.last()["id"].toInt(), 77);
        QCOMPARE(keys7.at(1)["codes"].toArray().size(), 2);
        // The alias and the legal value both carry the plate number, so this key field differs
        // from plate to plate and cannot simply be copied from the system module.
        QCOMPARE(keys7.at(4)["alias"].toString(), QStringLiteral("VXplate7"));
        QCOMPARE(keys7.at(4)["legal"].toString(), QStringLiteral("7"));
        // With the highest bit first, as in bitmaps(), this is 0x0FFFFFF5: of the lower 28 bits
        // only bits 1 and 3 are clear, which marks those two properties as not inherited.
        QCOMPARE(keys7.at(4)["inheritedBitmap"].toString(), QStringLiteral("00001111111111111111111111110101"));
        QCOMPARE(keys7.at(5)["name"].toString(), QStringLiteral("VXSCREEN"));
        // The plate's field count plus the index plus one: 20 + 5 + 1 = 26. The same sum gives 28
        // for index 7.
        QCOMPARE(keys7.at(5)["number"].toInt(), 26);
        QCOMPARE(keys7.at(7)["number"].toInt(), 28);
        const QJsonArray keys8 = plates.at(1)["moduleRefs"].toArray().first()["fieldRefs"].toArray();
        QCOMPARE(keys8.size(), 9);
        QCOMPARE(keys8.at(6)["number"].toInt(), 7); // no fields: 0 + 6 + 1
        QCOMPARE(keys8.last()["id"].toInt(), 88);

        study.setupEmpty = true;
        const QJsonObject again = QJsonDocument::fromJson(saveJson(study).toUtf8()).object().value("study").toObject();
        QCOMPARE(again.value("createVersion").toString(), QStringLiteral("2016.0.1"));
    }

    void choiceCodesFollowTheBoxes()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = new Module(&study, true, true);
        m->name = QStringLiteral("M");
        Field *choice = new Field(m, true, false);
        choice->setStylePtr(study.getStyle(QStringLiteral("SimpleChoice")), false);
        // Codes 0 to 5 are the no-choice code and five choices, more than the three boxes placed
        // further down can show.
        for (int c = 0; c < 6; ++c) {
            choice->setValue(c, static_cast<unsigned short>(c));
            choice->setLabel(c, QString::number(c));
        }
        Field *text = new Field(m, true, false);
        text->setStylePtr(study.getStyle(QStringLiteral("SimpleString")), false);
        text->setValue(0, 1);
        Plate *plate = new Plate(&study);
        plate->number = 1;
        ModuleRef *ref = new ModuleRef(m, plate, true);
        Field *placed = ref->moduleFields.first();
        // The placed field takes its codes from the module field. The writer still puts codes into
        // the reference, cut to fit the boxes, so inheriting does not mean that the key is left
        // out.
        placed->setInherited(Field::PROP_CODINGS, true);
        for (int b = 0; b < 3; ++b)
            placed->addRect(QRect(b * 20, 0, 10, 10));
        ref->moduleFields.at(1)->addRect(QRect(0, 40, 10, 10));

        const QJsonObject s = QJsonDocument::fromJson(saveJson(study).toUtf8()).object().value("study").toObject();
        // The first reference on a plate holds the key fields, so the one made above is at index
        // 1. The module list further down starts with the system module in the same way.
        const QJsonArray refs = s["plates"].toArray().first()["moduleRefs"].toArray().at(1)["fieldRefs"].toArray();
        // Three boxes and the no-choice code make four codes; 4 and 5 have no box on this plate
        // and are left out.
        QCOMPARE(refs.at(0)["codes"].toArray().size(), 4);
        QVERIFY(!refs.at(1).toObject().contains("codes"));
        // The codes are gone from the model and not just from the text: saving changes the study
        // here, so code that still needs them must read them before it saves.
        QVERIFY(text->codings.values.isEmpty()); // a String field loses its codes when written
        const QJsonArray moduleFields = s["modules"].toArray().at(1)["fields"].toArray();
        // The module field is still written with all six codes. The cut concerns the reference
        // alone, so another plate with more boxes could use the rest.
        QCOMPARE(moduleFields.at(0)["codes"].toArray().size(), 6);
    }
};
OST_TEST(SetupJsonWriterTest)

#include "tst_setupjson.moc"
