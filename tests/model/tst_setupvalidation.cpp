/*
 * Checks the rules that decide whether a study setup is valid, and the exact messages given when
 * it is not. Most whole-study tests start from a ValidSetup, break one or more things in it and
 * compare the complete message text, so an extra line fails as surely as a missing one.
 * Single-field rules are table driven: each row carries a function that changes a module field,
 * which is then placed on a plate and validated there. Throughout, a plain message is told apart
 * from a critical one. Plain messages leave the study's result true, while a critical one turns it
 * false.
 */
#include "OstTest.h"

#include "ModelFixture.h"

#include <functional>

using FieldSetup = std::function<void(Field *)>;
// The setup functions travel through the test table as a column, and Qt Test needs the type
// registered with the meta-type system to store and fetch them.
Q_DECLARE_METATYPE(FieldSetup)

namespace {

// A study with one valid plate 1: the key fields and a data module "DATA"
// with the field AGE.
struct ValidSetup
{
    Study study;
    // These pointers refer to objects built inside the study above and are used by the tests to
    // alter it. They must not be used after the study is gone.
    Module *keys = nullptr;
    Module *data = nullptr;
    Plate *plate1 = nullptr;

    ValidSetup()
    {
        study.addDefaultStyles();
        study.recoveryMessages.clear();
        keys = fixture::keyModule(study);
        data = fixture::module(study, QStringLiteral("DATA"));
        fixture::moduleField(data, QStringLiteral("AGE"), QStringLiteral("SimpleNumber"), 3);
        plate1 = fixture::plate(study, 1);
        // The keys come ahead of the data module, giving record indices 5 and 6 to the key fields
        // and 7 to AGE. Messages show the index plus one, so AGE is Field 8 on this plate.
        fixture::place(keys, plate1);
        fixture::place(data, plate1, 200);
    }

    // Returns the message text and, if asked, the result. Both are needed: a true result can still
    // come with plain messages.
    QString validate(bool *result = nullptr)
    {
        QString messages;
        const bool ok = study.isValidSetup(messages);
        if (result)
            *result = ok;
        return messages;
    }
};

// Prefix that marks a critical message. Expected texts without it are plain messages.
const QString critical = QStringLiteral("CRITICAL Error: ");

} // namespace

class SetupValidationTest : public QObject
{
    Q_OBJECT
private slots:
    void validSetupPasses()
    {
        ValidSetup s;
        bool ok = false;
        QCOMPARE(s.validate(&ok), QString());
        QVERIFY(ok);
        QString code = QStringLiteral("untouched");
        // On success the code argument is left as it was, so callers must look at the return value
        // and not at the string.
        QVERIFY(s.study.verifyUniqueIds(code));
        QCOMPARE(code, QStringLiteral("untouched"));

        // A study with no styles, modules or plates is valid and gives no messages.
        Study empty;
        QString messages;
        QVERIFY(empty.isValidSetup(messages));
        QCOMPARE(messages, QString());
    }

    void levelLabelsAndStyles()
    {
        ValidSetup s;
        // There are two pairs of equal labels, one of them blank, yet the message about unique
        // labels appears once for the whole study.
        s.study.levelLabels
            = { { 0, QString() }, { 1, QString() }, { 2, QStringLiteral("Same") }, { 3, QStringLiteral("Same") } };
        // Constructing a field with the study and true is enough for it to be validated as a
        // style. The test does not register it in another way.
        Field *meta = new Field(&s.study, QStringLiteral("Meta"), true);
        meta->shortName = QStringLiteral("X$(plate)");
        Field *dup = new Field(&s.study, QStringLiteral("Dup"), true);
        dup->type = Field::TYPE_NUMBER;
        dup->setValue(0, 1);
        // Both positions hold code 1. No labels are set, and the missing labels do not lead to a
        // message about duplicate labels.
        dup->setValue(1, 1);
        bool ok = false;
        const QString messages = s.validate(&ok);
        // Problems in labels and styles are plain here, so the setup as a whole still counts as
        // valid.
        QVERIFY(ok);
        QVERIFY(messages.startsWith(QStringLiteral("Workflow labels for Vessaro validation levels must be unique.\n")));
        QVERIFY(
            messages.contains(QStringLiteral("Style: Meta: Meta-words cannot be used in the definition of Name!\n")));
        QVERIFY(messages.contains(QStringLiteral("Style: Dup: Duplicate codes defined.\n")));
        QCOMPARE(messages.count(QLatin1Char('\n')), 3);

        QStringList list;
        bool flag = true;
        // The style's own check follows a different contract from the study's: it returns false
        // for a plain message too, and reports through the flag whether a critical one was among
        // them.
        QVERIFY(!dup->isValidStyle(list, &flag));
        QVERIFY(!flag);
    }

    void moduleFieldNames()
    {
        {
            ValidSetup s;
            // This module is not placed on a plate. Its fields are checked all the same, and the
            // message is given for the later module and names the earlier one.
            Module *other = fixture::module(s.study, QStringLiteral("DATA2"));
            fixture::moduleField(other, QStringLiteral("AGE"), QStringLiteral("SimpleNumber"), 3);
            bool ok = false;
            QCOMPARE(s.validate(&ok), QString());
            QVERIFY(ok);
            // The same setup passes until the study asks for unique names. The clash between
            // modules then becomes critical.
            s.study.uniqueFieldNames = true;
            QCOMPARE(s.validate(&ok),
                QStringLiteral("Module: DATA2, Field: AGE: CRITICAL Error: non-unique field name. "
                               "Field name also exists in Module: DATA\n"));
            QVERIFY(!ok);
        }
        {
            ValidSetup s;
            Module *blank = fixture::module(s.study, QStringLiteral("EMPTY"));
            // Clearing just the short name is enough to trigger the message, although its text
            // speaks of both name and alias.
            fixture::moduleField(blank, QStringLiteral("A"), QStringLiteral("SimpleNumber"))->shortName.clear();
            fixture::moduleField(blank, QStringLiteral("B"), QStringLiteral("SimpleNumber"))->shortName.clear();
            bool ok = true;
            const QString noName
                = QStringLiteral("Module: EMPTY, Field: : CRITICAL Error: Field name and alias must be specified!\n");
            // Field A gives one line for the missing name. Field B gives the same line and then a
            // second one, because two blank names within a module also count as duplicates.
            QCOMPARE(s.validate(&ok),
                noName + noName
                    + QStringLiteral("Module: EMPTY, Field: : CRITICAL Error: duplicate field name. "
                                     "Field name already exists in the module\n"));
            QVERIFY(!ok);
        }
    }

    void duplicateInstances()
    {
        ValidSetup s;
        ModuleRef *again = fixture::place(s.data, s.plate1, 300);
        // The first placement already has instance number 1, so forcing 1 here makes two copies of
        // DATA[1] on the plate.
        again->setInstanceNumber(1);
        bool ok = false;
        // The keys show as Field 6 and 7 and the two AGE fields as 8 and 9. The clash is reported
        // on the later one, and neither line is critical.
        QCOMPARE(s.validate(&ok),
            QStringLiteral("Plate: 1, ModuleRef: DATA[1]: duplicate instance number. Multiple module instances on "
                           "a plate must be unique\n"
                           "Plate 1 Field 9: Description does not uniquely identify this field on QC reports\n"));
        QVERIFY(ok);
    }

    void plateKeyFields()
    {
        ValidSetup s;
        // Plates 3 and 2 are created out of order and hold no fields, but the messages come out by
        // plate number. The barcode plate lacks just the ID, the other lacks both keys, and both
        // lines are plain.
        fixture::plate(s.study, 3, true);
        fixture::plate(s.study, 2, false);
        Module *visitOnly = fixture::module(s.study, QStringLiteral("V"));
        fixture::moduleField(visitOnly, QStringLiteral("VISIT"), QStringLiteral("SimpleNumber"), 5);
        // With one field placed, the first key position is filled and the second is not. The
        // missing ID is critical here, unlike on the empty plates.
        fixture::place(visitOnly, fixture::plate(s.study, 4));
        Module *textKeys = fixture::module(s.study, QStringLiteral("T"));
        // A text field in the first key position is critical even though the second one is
        // numeric.
        fixture::moduleField(textKeys, QStringLiteral("TV"), QStringLiteral("SimpleString"), 5);
        fixture::moduleField(textKeys, QStringLiteral("TP"), QStringLiteral("SimpleNumber"), 9)->legal
            = QStringLiteral("1~999999999");
        fixture::place(textKeys, fixture::plate(s.study, 5));
        bool ok = true;
        QCOMPARE(s.validate(&ok),
            QStringLiteral("Plate 2: Sequence and ID fields are not defined.\n"
                           "Plate 3: ID field is not defined.\n"
                           "Plate 4: CRITICAL Error: ID field is not defined.\n"
                           "Plate 5: CRITICAL Error: Key field with non-numeric type.\n"));
        QVERIFY(!ok);
        QCOMPARE(s.study.plates.first()->number, 1u);

        QString message = QStringLiteral("old");
        bool flag = true;
        // The plate's check returns false for plain messages as well, and the flag stays false
        // because none of them is critical. Plate 2 does not make the study invalid by itself.
        QVERIFY(!s.study.getPlate(2)->isValid(message, &flag));
        QVERIFY(!flag);
        // The output string is replaced and not appended to: after a valid plate it is empty,
        // whatever it held before.
        QVERIFY(s.study.getPlate(1)->isValid(message, &flag));
        QCOMPARE(message, QString());

        // A key field that fails its check is critical with the check's message;
        // the references that inherit the module field's legal range fail too.
        ValidSetup bad;
        // The upper end 70000 lies above the limit of 65535. The change is made on the module
        // field after plate 1 was placed, and that plate still reports it.
        bad.keys->moduleFields.first()->legal = QStringLiteral("0~70000");
        Plate *p = fixture::plate(bad.study, 6);
        fixture::place(bad.keys, p);
        const QString rangeLine
            = QStringLiteral(": CRITICAL Error: Sequence field has invalid legal range (Range limits: 0~65535).\n");
        QCOMPARE(bad.validate(&ok), QStringLiteral("Plate 1") + rangeLine + QStringLiteral("Plate 6") + rangeLine);
        QVERIFY(!ok);
    }

    void patientIdAgreement()
    {
        ValidSetup s;
        Module *keys2 = fixture::module(s.study, QStringLiteral("KEYS2"));
        fixture::moduleField(keys2, QStringLiteral("VISIT2"), QStringLiteral("SimpleNumber"), 5);
        Field *pid = fixture::moduleField(keys2, QStringLiteral("PID2"), QStringLiteral("SimpleNumber"), 8);
        pid->format = QStringLiteral("nnnnnnnn");
        pid->legal = QStringLiteral("1~99");
        // Plate 501 carries the same differing ID field as plate 2 but gets no lines, so the
        // comparison with plate 1 does not report it.
        fixture::place(keys2, fixture::plate(s.study, 501));
        fixture::place(keys2, fixture::plate(s.study, 2));
        bool ok = false;
        // Format, legal range and store length are each compared with the ID field on plate 1, in
        // this order. Field 7 is the ID at record index 6. Disagreement is plain, so the setup
        // stays valid.
        QCOMPARE(s.validate(&ok),
            QStringLiteral("Plate 2 Field 7: Format is different on plate 1\n"
                           "Plate 2 Field 7: Legal is different on plate 1\n"
                           "Plate 2 Field 7: Store is different on plate 1\n"));
        QVERIFY(ok);
    }

    void fieldLinesAndUniqueIds()
    {
        ValidSetup s;
        // The date field is added after plate 1 was built, so the DATA reference there still has
        // AGE alone. Plate 2 is placed afterwards and gets both fields, which puts the date at
        // index 8, shown as Field 9.
        Field *date = fixture::moduleField(s.data, QStringLiteral("DT"), QStringLiteral("SimpleDate"), 8);
        date->format.clear();
        Plate *p = fixture::plate(s.study, 2);
        fixture::place(s.keys, p);
        fixture::place(s.data, p, 200);
        bool ok = true;
        QCOMPARE(s.validate(&ok),
            QStringLiteral("Plate 2 Field 9: CRITICAL Error: Format must be specified for date fields!\n"));
        QVERIFY(!ok);

        Study ids;
        ids.addDefaultStyles();
        Plate *barcode = fixture::plate(ids, 1, true);
        ModuleRef *ref = fixture::place(fixture::keyModule(ids), barcode);
        QString code;
        // The code ends with the plate number and the shown field number: plate 1, field 7, the
        // first placed field on a barcode plate.
        ref->moduleFields.first()->id = 10000;
        QVERIFY(!ids.verifyUniqueIds(code));
        QCOMPARE(code, QStringLiteral("[INV_UNQ_ID_10000_1_7]"));
        // Both fields now share an id, and the later one is named as the duplicate, hence field 8
        // and not 7.
        ref->moduleFields.first()->id = ref->moduleFields.at(1)->id;
        QVERIFY(!ids.verifyUniqueIds(code));
        QCOMPARE(code, QStringLiteral("[DUP_UNQ_ID_%1_1_8]").arg(ref->moduleFields.at(1)->id));
        // The new id removes the duplicate first. Otherwise that fault would still be present when
        // the next free id is set to a rejected value.
        ref->moduleFields.first()->id = 20000;
        ids.nextFieldID = 10000;
        QVERIFY(!ids.verifyUniqueIds(code));
        QCOMPARE(code, QStringLiteral("[INV_NE_UNQ_ID_10000]"));
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("onIdField");
        QTest::addColumn<FieldSetup>("setup");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("isCritical");

        const QString number = QStringLiteral("SimpleNumber");
        // The values must be streamed in the order of the addColumn calls above, which differs
        // from the order of the parameters here. The last parameter has a default because few rows
        // test the ID field.
        auto row = [](const char *name, const QString &style, int boxes, FieldSetup setup, QStringList messages,
                       bool isCritical, bool onIdField = false) {
            QTest::newRow(name) << style << boxes << onIdField << setup << messages << isCritical;
        };

        row(
            "no alias", number, 1, [](Field *f) { f->name.clear(); },
            { critical + "Field name and alias must be specified!" }, true);
        // Display remains 3 and so exceeds Store, but a Store of zero is the only thing reported.
        row(
            "store zero", number, 1, [](Field *f) { f->storeLen = 0; },
            { critical + "Store must be greater than zero." }, true);
        // The field is created with length 3 for both Store and Display, so 5 is too wide.
        row(
            "display above store", number, 1, [](Field *f) { f->displayLen = 5; }, { "Display must not exceed Store!" },
            false);
        row(
            "display zero", number, 1, [](Field *f) { f->displayLen = 0; }, { "Display must be greater than zero." },
            false);
        row(
            "date without format", "SimpleDate", 1, [](Field *f) { f->format.clear(); },
            { critical + "Format must be specified for date fields!" }, true);
        row(
            "date legal", "SimpleDate", 1, [](Field *f) { f->legal = "99/99/99"; },
            { critical + "Legal, Format and Year specifications are incompatible!" }, true);
        // This range ending in today gives a plain message, whereas the impossible date in the row
        // before is critical. A later row shows that the form itself is accepted.
        row(
            "date legal today", "SimpleDate", 1,
            [](Field *f) {
                f->legal = "50/01/01-today";
                f->cutoffYear = 1900;
            },
            { "Legal range 50/01/01-today evaluates to be invalid." }, false);
        row(
            "date range", "SimpleDate", 1, [](Field *f) { f->legal = "09/03/01-09/03/31, 10/01/01"; }, {}, false);
        row(
            "date legal today alone", "SimpleDate", 1, [](Field *f) { f->legal = "today"; }, {}, false);
        row(
            "date range to today", "SimpleDate", 1, [](Field *f) { f->legal = "09/01/01-today"; }, {}, false);
        // Blanks around the hyphen make the range invalid, and critically so, although a blank
        // after the comma between two entries was accepted above.
        row(
            "date range with blanks", "SimpleDate", 1, [](Field *f) { f->legal = "09/03/01 - 09/03/31"; },
            { critical + "Legal, Format and Year specifications are incompatible!" }, true);
        row(
            "date range with tilde", "SimpleDate", 1, [](Field *f) { f->legal = "09/03/01~09/03/31"; }, {}, false);
        row(
            "time format", "SimpleTime", 1, [](Field *f) { f->format = "hh:mm"; }, {}, false);
        // The format is case sensitive: the upper-case form is treated as no valid format, while
        // the lower-case one passes.
        row(
            "time format case", "SimpleTime", 1, [](Field *f) { f->format = "HH:MM"; },
            { "A value for the Format property of Time fields/styles must be specified." }, false);
        // Fills the coding list by position, with an empty label where the list of labels is
        // shorter. Rows capture this helper by value because their functions run later, when this
        // method has already returned.
        auto codes = [](Field *f, QList<int> values, QStringList labels) {
            for (int i = 0; i < values.size(); ++i) {
                f->setValue(i, static_cast<unsigned short>(values.at(i)));
                f->setLabel(i, labels.value(i));
            }
        };
        row(
            "check two boxes three codes", "SimpleCheck", 2,
            [codes](Field *f) {
                codes(f, { 0, 1, 2 }, { "a", "b", "c" });
            },
            { "Check fields should be assigned one box only." }, false);
        // Code 0 belongs to no box, so two boxes need three codes. With two codes the second box
        // has none, which adds the first message. The row above has enough codes and gets just the
        // other one.
        row(
            "check two boxes two codes", "SimpleCheck", 2,
            [codes](Field *f) {
                codes(f, { 0, 1 }, { "a", "b" });
            },
            { "Field boxes are not assigned valid codes", "Check fields should be assigned one box only." }, false);
        row(
            "choice without codes", "SimpleChoice", 1, [](Field *) {},
            { critical + "At least one choice code must be specified." }, true);
        // A label made of a single space counts as blank.
        row(
            "choice blank label", "SimpleChoice", 1,
            [codes](Field *f) {
                codes(f, { 0, 1 }, { "none", " " });
            },
            { "Drop-down choice fields cannot have blank labels." }, false);
        // Repeated codes are critical for a choice field, but the same mistake on a number field
        // further down is plain.
        row(
            "choice duplicate code", "SimpleChoice", 1,
            [codes](Field *f) {
                codes(f, { 0, 1, 1 }, { "a", "b", "c" });
            },
            { critical + "Choices must be assigned a unique code." }, true);
        row(
            "choice duplicate label", "SimpleChoice", 1,
            [codes](Field *f) {
                codes(f, { 0, 1 }, { "a", "a" });
            },
            { "Choices must be assigned unique labels." }, false);
        row(
            "number codes", number, 1,
            [codes](Field *f) {
                codes(f, { 1, 1 }, { "a", "a" });
            },
            { "Duplicate codes defined.", "Duplicate coding label defined." }, false);
        // The text is three characters long, equal to Store, so the length check stays silent and
        // only the characters are reported.
        row(
            "number format characters", number, 1, [](Field *f) { f->format = "abc"; },
            { "Format contains invalid characters for numeric field." }, false);
        row(
            "number format length", number, 1, [](Field *f) { f->format = "nn"; },
            { "Store value does not match length of Format specification." }, false);
        // Keeps Store and Display equal to the length of the format, so that the rows using it do
        // not also trigger the length mismatch of the row above.
        auto digits = [](Field *f, const QString &format) {
            f->format = format;
            f->storeLen = unsigned(format.length());
            f->displayLen = f->storeLen;
        };
        row(
            "ten digits", number, 1, [digits](Field *f) { digits(f, QString(10, 'n')); },
            { "Maximum allowable value is 2147483647." }, false);
        // The sign makes Store 11, but the limit of ten is not reported. The message gives the
        // signed range instead.
        row(
            "signed ten digits", number, 1, [digits](Field *f) { digits(f, "S" + QString(10, 'n')); },
            { "Allowable range of possible values is -2147483648-2147483647" }, false);
        row(
            "eleven digits", number, 1, [digits](Field *f) { digits(f, QString(11, 'n')); },
            { "Invalid store length for numeric field (Max: 10)." }, false);
        // Store is 13 here, yet with a decimal point the digits before it are what is limited: 11
        // against 10.
        row(
            "long integer part", number, 1, [digits](Field *f) { digits(f, QString(11, 'n') + ".n"); },
            { "The integer part of the format must not exceed 10 digits." }, false);
        row(
            "legal over ten digits", number, 1,
            [digits](Field *f) {
                digits(f, QString(11, 'n'));
                f->legal = "1~99999999999";
            },
            { "Invalid store length for numeric field (Max: 10).",
                "Invalid legal range specified. Legal ranges exceeding ten (10) digits are only supported for Patient "
                "ID "
                "fields." },
            false);
        // The upper end 4000000000 is beyond the integer maximum, but the range is accepted. The
        // one message comes from the ten-digit Store.
        row(
            "ten digit patient range", number, 1,
            [](Field *f) {
                f->storeLen = f->displayLen = 10;
                f->legal = "1~4000000000";
            },
            { "Maximum allowable value is 2147483647." }, false);
        // The upper end is one above 281474976710655, the largest value allowed for a patient ID.
        // On an ordinary field this is plain, while the same range on the ID field below is
        // critical.
        row(
            "ten digit bad patient range", number, 1,
            [](Field *f) {
                f->storeLen = f->displayLen = 10;
                f->legal = "1~281474976710656";
            },
            { "Maximum allowable value is 2147483647.",
                "Invalid Patient ID legal range specified. Please enter a valid legal range." },
            false);
        row(
            "bad legal", number, 1, [](Field *f) { f->legal = "abc"; },
            { "Invalid legal range specified. Please enter a valid legal range." }, false);
        // A legal text starting with a dollar sign is accepted though it is no numeric range,
        // unlike the plain word in the row above.
        row(
            "dollar legal", number, 1, [](Field *f) { f->legal = "$(ids)x"; }, {}, false);
        // The format has no sign position, so it cannot hold the -5 that the range allows.
        row(
            "negative unsigned", number, 1,
            [](Field *f) {
                f->format = "nnn";
                f->legal = "-5~10";
            },
            { "The legal range and format are incompatible." }, false);
        // The ID field may be longer than ten digits. Fifteen digits can still exceed the patient
        // ID maximum, which gives a plain message.
        row(
            "patient id store", number, 1,
            [](Field *f) {
                f->storeLen = f->displayLen = 15;
                f->legal.clear();
            },
            { "Maximum allowable value is 281474976710655." }, false, true);
        row(
            "patient id range", number, 1,
            [](Field *f) {
                f->storeLen = f->displayLen = 15;
                f->legal = "1~281474976710656";
            },
            { "Maximum allowable value is 281474976710655.",
                critical + "Patient ID Legal range '1~281474976710656' evaluates to be invalid." },
            true, true);
        row(
            "patient id negative", number, 1, [](Field *f) { f->legal = "-5~10"; },
            { critical + "Negative values must not be allowed in the key fields." }, true, true);
        // The flag and the value are set together, so that the rows below test the constant
        // against the other properties.
        auto constant = [](Field *f, const QString &value) {
            f->constant = true;
            f->constantValue = value;
        };
        // The letter breaks both the three-digit format and the number check, and both are
        // reported.
        row(
            "constant number format", number, 1,
            [constant](Field *f) {
                f->format = "nnn";
                constant(f, "12a");
            },
            { "Constant value does not match the format specification.", "Constant value must be a valid number." },
            false);
        row(
            "constant number legal", number, 1,
            [constant](Field *f) {
                f->legal = "1~10";
                constant(f, "12");
            },
            { "Constant value is not compatible with Legal specification!" }, false);
        row(
            "constant decimal", number, 1,
            [constant](Field *f) {
                f->legal = "1~10";
                constant(f, "1.5x");
            },
            { "Constant value must be a valid number.", "Constant value is not compatible with Legal specification!" },
            false);
        row(
            "constant patient id", number, 1, [constant](Field *f) { constant(f, "x"); },
            { "Constant value contains invalid Patient ID.",
                "Constant value is not compatible with Legal specification!" },
            false, true);
        // One minute past the end of the range is already outside it. The value itself is a proper
        // time, which the next row's value is not.
        row(
            "constant time", "SimpleTime", 1,
            [constant](Field *f) {
                f->format = "hh:mm";
                f->legal = "08:00-17:00";
                constant(f, "17:01");
            },
            { "Constant value is not compatible with Legal and Format specifications!" }, false);
        row(
            "constant bad time", "SimpleTime", 1,
            [constant](Field *f) {
                f->format = "hh:mm";
                constant(f, "25:00");
            },
            { "Constant value is not compatible with Format or is an invalid time!" }, false);
        // A scale field starts with equal ends, which is an error of its own, as a later row
        // shows. Setting 0 and 100 keeps that message out of the constant rows.
        auto scale = [](Field *f) {
            f->leftValue = 0;
            f->rightValue = 100;
        };
        row(
            "constant scale", "SimpleVAS", 1,
            [constant, scale](Field *f) {
                scale(f);
                constant(f, "200");
            },
            { "Constant value must be within left and right values." }, false);
        row(
            "constant scale decimal", "SimpleVAS", 1,
            [constant, scale](Field *f) {
                scale(f);
                f->precision = 1;
                constant(f, "5.5.5");
            },
            { "Constant value must be a valid decimal number." }, false);
        // Without the precision set in the row above, a constant with a decimal part is refused.
        // Precision thus decides which number check applies and which message is given.
        row(
            "constant scale integer", "SimpleVAS", 1,
            [constant, scale](Field *f) {
                scale(f);
                constant(f, "5.5");
            },
            { "Constant value must be a valid number." }, false);
        row(
            "constant choice", "SimpleChoice", 1,
            [codes, constant](Field *f) {
                codes(f, { 1, 2 }, { "a", "b" });
                constant(f, "x");
            },
            { "Constant value must be a valid number.", "Constant value does not exist in codings table." }, false);
        // Code 2 exists in the codings, but the legal text names 1 alone, so being a defined code
        // is not enough.
        row(
            "constant choice legal", "SimpleChoice", 1,
            [codes, constant](Field *f) {
                codes(f, { 1, 2 }, { "a", "b" });
                f->legal = "1";
                constant(f, "2");
            },
            { "Constant value is not compatible with Legal specification!" }, false);
        row(
            "constant date", "SimpleDate", 1, [constant](Field *f) { constant(f, "99/99/99"); },
            { "Constant value is not compatible with Legal, Format and Year specifications!" }, false);
        row(
            "constant date in range", "SimpleDate", 1,
            [constant](Field *f) {
                f->legal = "09/01/01-09/12/31";
                constant(f, "09/06/15");
            },
            {}, false);
        row(
            "scale ends equal", "SimpleVAS", 1, [](Field *) {},
            { "Left and Right values for VAS field cannot be same!" }, false);
        row(
            "signature name on choice", "SimpleChoice", 1,
            [codes](Field *f) {
                codes(f, { 1 }, { "a" });
                f->utility = UTILITY_ESIG_NAME;
            },
            {}, false);
        row(
            "signature name on number", number, 1, [](Field *f) { f->utility = UTILITY_ESIG_NAME; },
            { critical + "Field Use is not compatible with field Type!" }, true);
        // A plain and a critical message come together here. One critical message is enough to set
        // the flag for the field.
        row(
            "signature date on time", "SimpleTime", 1,
            [](Field *f) {
                f->format = "HH:MM";
                f->utility = UTILITY_ESIG_DATE;
            },
            { "A value for the Format property of Time fields/styles must be specified.",
                critical + "Field Use is not compatible with field Type!" },
            true);
    }

    void fieldRules()
    {
        QFETCH(QString, style);
        QFETCH(int, boxes);
        QFETCH(bool, onIdField);
        QFETCH(FieldSetup, setup);
        QFETCH(QStringList, messages);
        QFETCH(bool, isCritical);

        Study study;
        study.addDefaultStyles();
        Module *keys = fixture::keyModule(study);
        Module *data = fixture::module(study, QStringLiteral("DATA"));
        // The ID is the second field of the key module. For other rows a new field of length 3 is
        // added in its own module, and the keys are still placed so that the plate is complete.
        Field *mf = onIdField ? keys->moduleFields.at(1) : fixture::moduleField(data, QStringLiteral("F"), style, 3);
        // The format must be set before the row's function runs, because one of the rows clears it
        // again.
        if (style == QLatin1String("SimpleDate"))
            mf->format = QStringLiteral("yy/mm/dd");
        // The function changes the module field before it is placed, and the checks then run on
        // the placed field, so these rows also rely on the properties passing from one to the
        // other.
        setup(mf);
        Plate *p = fixture::plate(study, 1);
        ModuleRef *keyRef = fixture::place(keys, p);
        Field *field
            = onIdField ? keyRef->moduleFields.at(1) : fixture::place(data, p, 200, boxes)->moduleFields.first();
        // Guards the layout: the ID must be at record index 6 and the data field at 7. If
        // placement changed, the rows would be testing another position without notice.
        QCOMPARE(field->getNumber(true), onIdField ? 6u : 7u);

        QStringList found;
        bool flag = false;
        const bool ok = field->isValid(found, &flag);
        QCOMPARE(found, messages);
        // A single plain message already makes the field's check return false, unlike the check of
        // the whole study.
        QCOMPARE(ok, messages.isEmpty());
        // The flag is compared only for failing fields, so the last column has no effect in rows
        // that expect no messages.
        if (!ok)
            QCOMPARE(flag, isCritical);
    }
};

OST_TEST(SetupValidationTest)
#include "tst_setupvalidation.moc"
