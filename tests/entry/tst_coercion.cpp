/*
 * Runs typed text through the coercion of field data objects and checks two results each time: the
 * text that would be stored and the code that says what happened to it. Slots ending in _data fill
 * a table, and Qt Test calls the slot of the same name once for each row. The test bodies build
 * their own StudyFixture, so no setting on a field or column leaks from one row into the next.
 * Objects made with fx.data are bound to a field, while those made with fx.column stand for a bare
 * plate column, and the two follow partly different rules. Enums cross the tables as int and are
 * cast back in the test bodies.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "EntryFixture.h"

using entryfixture::StudyFixture;

// Lets QVariant hold the enum. The tables still carry codes as int, so a new QFETCH of a code has
// to ask for int, because Qt Test checks the fetched type against the declared column type.
Q_DECLARE_METATYPE(EDC_DataCode)

namespace {

// The order here must match the order in which row() streams its values. Qt Test checks types as
// the values arrive, but two neighbouring columns of the same type, such as fieldType and edcType,
// could be swapped without a complaint.
void addCoerceColumns()
{
    QTest::addColumn<int>("edcType");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("storeLen");
    QTest::addColumn<int>("mapping");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("code");
}

// Keeps the enum casts in one place so that a table line stays short. An expected "" also matches
// a null result, because QString's == makes no difference between null and empty.
void row(const char *name, EDC_FieldType edc, Field::Field_Type ft, const char *format, int storeLen, MapType mapping,
    const char *value, const char *expected, EDC_DataCode code)
{
    QTest::newRow(name) << int(edc) << int(ft) << QString::fromUtf8(format) << storeLen << int(mapping)
                        << QString::fromUtf8(value) << QString::fromUtf8(expected) << int(code);
}

} // namespace

// Apart from emptyValueUntouched and codesWithoutField, which hold their own values, each test
// here is a table and a body. A new case normally needs one more row and no new code.
class CoercionTest : public QObject
{
    Q_OBJECT
private slots:
    // The rows show how number formats are read: n takes a digit, S a sign that is written for
    // plus and minus alike, s a minus or else one more digit, and any digit in the format must
    // appear in the value as it stands.
    void coerceValue_data()
    {
        addCoerceColumns();
        const auto N = EDC_TYPE_NUMBER;
        const auto NF = Field::TYPE_NUMBER;
        // Numbers against their formats.
        row("pad decimals", N, NF, "nn.nn", 0, MAP_NONE, "5", "05.00", EDC_DATA_OK);
        // The format has one decimal place, so the 4 of 3.14 is cut, and the integer part is
        // padded to two digits: 03.1. The code reports the loss because the stored value now
        // differs from the typed one.
        row("drop a decimal", N, NF, "nn.n", 0, MAP_NONE, "3.14", "03.1", EDC_DATA_DECIMALS_DROPPED);
        // Rounding 99.999 would give 100.00, which no longer fits two integer digits. Cutting
        // keeps the result within the format.
        row("drop never rounds", N, NF, "nn.nn", 0, MAP_NONE, "99.999", "99.99", EDC_DATA_DECIMALS_DROPPED);
        // Cutting 1.500 to one decimal removes two zeros and leaves the value unchanged, so the
        // code stays OK. The code depends on what was lost, not on whether the text got shorter.
        row("drop zeros only", N, NF, "nn.n", 0, MAP_NONE, "1.500", "01.5", EDC_DATA_OK);
        // Lost decimals are tolerated with a warning code, but lost integer digits are not: 100.5
        // needs three places before the point and has two, so nothing is stored.
        row("integer too wide", N, NF, "nn.n", 0, MAP_NONE, "100.5", "", EDC_DATA_TOO_LARGE);
        row("too many digits", N, NF, "nn", 0, MAP_NONE, "123", "", EDC_DATA_TOO_LARGE);
        row("decimals into whole", N, NF, "nnn", 0, MAP_NONE, "7.25", "007", EDC_DATA_DECIMALS_DROPPED);
        row("zero decimals into whole", N, NF, "nnn", 0, MAP_NONE, "7.0", "007", EDC_DATA_OK);
        row("zero", N, NF, "nn", 0, MAP_NONE, "0", "00", EDC_DATA_OK);
        // Three characters go into two places here because the width is judged after leading zeros
        // are set aside: 007 is 7, written as 07.
        row("leading zeros fit", N, NF, "nn", 0, MAP_NONE, "007", "07", EDC_DATA_OK);
        row("not a number", N, NF, "nn", 0, MAP_NONE, "abc", "", EDC_DATA_NOT_NUMBER);
        // Signs.
        row("no sign allowed", N, NF, "nn", 0, MAP_NONE, "-5", "", EDC_DATA_BAD_FORMAT);
        // A plus carries no information, so it is removed even where the format has no sign place,
        // while -5 in the same format is refused.
        row("plus dropped", N, NF, "nn", 0, MAP_NONE, "+5", "05", EDC_DATA_OK);
        row("sign shown", N, NF, "Snn", 0, MAP_NONE, "5", "+05", EDC_DATA_OK);
        row("minus shown", N, NF, "Snn", 0, MAP_NONE, "-5", "-05", EDC_DATA_OK);
        // Without a minus the s place is filled like a digit, so 5 becomes 005. With a minus it
        // holds the sign, so -5 becomes -05.
        row("optional sign", N, NF, "snn", 0, MAP_NONE, "5", "005", EDC_DATA_OK);
        row("optional minus", N, NF, "snn", 0, MAP_NONE, "-5", "-05", EDC_DATA_OK);
        // Here 012 fills all three places, and its leading zero gives way to the sign. The next
        // row has no zero to give up: 123 would need four places for +123.
        row("zero becomes sign", N, NF, "Snn", 0, MAP_NONE, "012", "+12", EDC_DATA_OK);
        row("no room for sign", N, NF, "Snn", 0, MAP_NONE, "123", "", EDC_DATA_TOO_LARGE);
        row("negative fraction", N, NF, "snn.nn", 0, MAP_NONE, "-0.5", "-00.50", EDC_DATA_OK);
        // Fixed digits.
        row("fixed century", N, NF, "19nn", 0, MAP_NONE, "1999", "1999", EDC_DATA_OK);
        // The value has the right length, but its first two digits are 20 where the format demands
        // 19. That is a format error, not a size error.
        row("wrong century", N, NF, "19nn", 0, MAP_NONE, "2005", "", EDC_DATA_BAD_FORMAT);
        // Without a format: the store length.
        row("store 3 drops", N, NF, "", 3, MAP_NONE, "0012.5", "012", EDC_DATA_DECIMALS_DROPPED);
        // 0012.50 is seven characters for a length of 4. Removing the outer zeros gives 12.5,
        // which fits with nothing lost. With a length of 3, as in the row before, the decimal has
        // to go and the code says so.
        row("store 4 trailing zero", N, NF, "", 4, MAP_NONE, "0012.50", "12.5", EDC_DATA_OK);
        row("store 4 too large", N, NF, "", 4, MAP_NONE, "123456", "", EDC_DATA_TOO_LARGE);
        row("store 1 plus", N, NF, "", 1, MAP_NONE, "+5", "5", EDC_DATA_OK);
        // Leading zeros are removed just as far as the length demands and the sign stays in front:
        // -0005 becomes -05, not -5.
        row("store 3 minus", N, NF, "", 3, MAP_NONE, "-0005", "-05", EDC_DATA_OK);
        row("store fits", N, NF, "", 5, MAP_NONE, "12.5", "12.5", EDC_DATA_OK);
        // The text already fits in three characters, so it is kept as typed, point included. With
        // a format, as in the next row, the digits are laid out anew and the point disappears.
        row("store keeps a last point", N, NF, "", 3, MAP_NONE, "80.", "80.", EDC_DATA_OK);
        row("whole format drops a last point", N, NF, "nnn", 0, MAP_NONE, "80.", "080", EDC_DATA_OK);
        // Times: digits are never moved into another part unannounced.
        const auto T = EDC_TYPE_TIME;
        const auto TF = Field::TYPE_TIME;
        // Padding a time reports MODIFIED, while padding a plain number reports OK. Each part is
        // padded on its own, so the 5 becomes 05 minutes and not 50.
        row("time padded at the left", T, TF, "hh:mm", 0, MAP_NONE, "9:5", "09:05", EDC_DATA_MODIFIED);
        // Digits without a separator are filled in from the right: 9 is minutes, 930 is 09:30,
        // 1230 is 12:30. Five digits are more than hh:mm has places for and are refused.
        row("time bare minutes", T, TF, "hh:mm", 0, MAP_NONE, "9", "00:09", EDC_DATA_MODIFIED);
        row("time bare four digits", T, TF, "hh:mm", 0, MAP_NONE, "1230", "12:30", EDC_DATA_MODIFIED);
        row("time bare three digits", T, TF, "hh:mm", 0, MAP_NONE, "930", "09:30", EDC_DATA_MODIFIED);
        row("time bare too many", T, TF, "hh:mm", 0, MAP_NONE, "12345", "", EDC_DATA_BAD_FORMAT);
        row("time as typed", T, TF, "hh:mm", 0, MAP_NONE, "12:30", "12:30", EDC_DATA_OK);
        // A study may spell the time letters in capitals: the value is still read, never dropped.
        row("time format in capitals", T, TF, "HH:MM", 0, MAP_NONE, "09:30", "09:30", EDC_DATA_OK);
        row("time capitals padded", T, TF, "HH:MM", 0, MAP_NONE, "9:5", "09:05", EDC_DATA_MODIFIED);
        // A surplus at the end may be cut, as with the seconds here or the 5 of 12:345. A surplus
        // in the hours is refused, since cutting 123:45 would change the hour.
        row("time seconds cut", T, TF, "hh:mm", 0, MAP_NONE, "12:30:15", "12:30", EDC_DATA_TRUNCATED);
        row("time long minutes cut", T, TF, "hh:mm", 0, MAP_NONE, "12:345", "12:34", EDC_DATA_TRUNCATED);
        row("time long hours", T, TF, "hh:mm", 0, MAP_NONE, "123:45", "", EDC_DATA_BAD_FORMAT);
        row("time letter", T, TF, "hh:mm", 0, MAP_NONE, "12:3x", "", EDC_DATA_BAD_FORMAT);
        // The letter n marks a digit place in formats, so this row makes sure that one typed into
        // the value does not pass as a digit.
        row("time typed digit mark", T, TF, "hh:mm", 0, MAP_NONE, "n:5", "", EDC_DATA_BAD_FORMAT);
        row("time seconds bare", T, TF, "hh:mm:ss", 0, MAP_NONE, "5", "00:00:05", EDC_DATA_MODIFIED);
        // Once a separator is typed, the parts count from the left: 9 is hours, 5 is minutes, and
        // the seconds are added as 00. A bare 5, as in the row above, counts from the right and
        // becomes seconds.
        row("time seconds appended", T, TF, "hh:mm:ss", 0, MAP_NONE, "9:5", "09:05:00", EDC_DATA_MODIFIED);
        row("time six digits", T, TF, "hh:mm:ss", 0, MAP_NONE, "123045", "12:30:45", EDC_DATA_MODIFIED);
        // A number field with a pattern, and a numeral string treated as one.
        row("number pattern", N, NF, "nn/nn", 0, MAP_NONE, "12/34", "12/34", EDC_DATA_OK);
        // A number pattern insists on its own separator. Dates are more lenient: the row "date
        // separators" turns dashes into slashes and reports MODIFIED.
        row("number pattern mismatch", N, NF, "nn/nn", 0, MAP_NONE, "12-34", "", EDC_DATA_BAD_FORMAT);
        // The data type is string but the field is a number field, so 7:3 is padded part by part
        // as a time would be, with the same MODIFIED code.
        row("numeral string pattern", EDC_TYPE_STRING, NF, "nn:nn", 0, MAP_NONE, "7:3", "07:03", EDC_DATA_MODIFIED);
        // Strings and text.
        const auto S = EDC_TYPE_STRING;
        const auto SF = Field::TYPE_STRING;
        row("string cut", S, SF, "", 5, MAP_NONE, "abcdefg", "abcde", EDC_DATA_TRUNCATED);
        row("template full", S, SF, "^^^-^^", 0, MAP_NONE, "abc-de", "abc-de", EDC_DATA_OK);
        // A value may stop early in a template. Here ab ends before the dash is reached, so there
        // is nothing to conflict with it.
        row("template short", S, SF, "^^^-^^", 0, MAP_NONE, "ab", "ab", EDC_DATA_OK);
        row("template mismatch", S, SF, "^^^-^^", 0, MAP_NONE, "abcxde", "", EDC_DATA_BAD_FORMAT);
        // The template is four long, so abcdef is first cut to abcd, and then the c stands where
        // the dash must be. The mismatch decides the code, not the cut.
        row("template cut then mismatch", S, SF, "^^-^", 0, MAP_NONE, "abcdef", "", EDC_DATA_BAD_FORMAT);
        // The three characters of the template limit the value, although the store length would
        // allow eight. ABcdefgh therefore keeps ABc.
        row("field template sets the length", S, SF, "AB^", 8, MAP_NONE, "ABcdefgh", "ABc", EDC_DATA_TRUNCATED);
        row("to lower", S, SF, "", 5, MAP_TO_LOWER, "AbC", "abc", EDC_DATA_MODIFIED);
        // Both steps change the value: abcd is cut to abc and then mapped to ABC. One code can be
        // returned, and the later MODIFIED replaces TRUNCATED.
        row("cut then upper", S, SF, "", 3, MAP_TO_UPPER, "abcd", "ABC", EDC_DATA_MODIFIED);
        row("text cut", EDC_TYPE_TEXT, SF, "", 4, MAP_NONE, "line one", "line", EDC_DATA_TRUNCATED);
        // Dates.
        const auto D = EDC_TYPE_DATE;
        const auto DF = Field::TYPE_DATE;
        row("date separators", D, DF, "yy/mm/dd", 0, MAP_NONE, "09-12-31", "09/12/31", EDC_DATA_MODIFIED);
        row("date partial", D, DF, "yy/mm/dd", 0, MAP_NONE, "09/12", "09/12", EDC_DATA_OK);
        // Unlike a time, a date with a surplus digit at the end is refused and not cut, although
        // 09/12/31 would be left.
        row("date too long", D, DF, "yy/mm/dd", 0, MAP_NONE, "09/12/310", "", EDC_DATA_BAD_FORMAT);
        row("date letter", D, DF, "yy/mm/dd", 0, MAP_NONE, "09/1a/31", "", EDC_DATA_BAD_FORMAT);
        row("date month name", D, DF, "yy/mmm/dd", 0, MAP_NONE, "09/dec/31", "09/dec/31", EDC_DATA_OK);
        row("date month name upper", D, DF, "yy/mmm/dd", 0, MAP_TO_UPPER, "09/dec/31", "09/DEC/31", EDC_DATA_MODIFIED);
        // The word today is refused in an ordinary date field. The user and record stamps tested
        // in stamps() do accept it.
        row("date keyword", D, DF, "yy/mm/dd", 0, MAP_NONE, "today", "", EDC_DATA_BAD_FORMAT);
        // Without a format there is nothing to check the text against except the length, and
        // "anything" is exactly eight characters.
        row("date without format", D, DF, "", 8, MAP_NONE, "anything", "anything", EDC_DATA_OK);
    }
    // Runs coerceValue and then formatValue on the same input. No value in the table is a missing
    // code, so both must agree in text and code.
    void coerceValue()
    {
        QFETCH(int, edcType);
        QFETCH(int, fieldType);
        QFETCH(QString, format);
        QFETCH(int, storeLen);
        QFETCH(int, mapping);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, code);

        StudyFixture fx;
        Field *f = fx.field(Field::Field_Type(fieldType), format, unsigned(storeLen));
        f->mapType = MapType(mapping);
        auto data = fx.data(EDC_FieldType(edcType), f);
        // No row of this table expects BAD_CODE, so a coerceValue that returned without setting
        // its code would fail the comparison below.
        EDC_DataCode got = EDC_DATA_BAD_CODE;
        QCOMPARE(data->coerceValue(value, got), expected);
        QCOMPARE(int(got), code);
        // formatValue adds only the missing-value screening.
        QCOMPARE(data->formatValue(value, got), expected);
        QCOMPARE(int(got), code);
    }

    // An empty value has to stay empty: padding it to 00 would turn "nothing entered" into a zero.
    void emptyValueUntouched()
    {
        StudyFixture fx;
        auto data = fx.data(EDC_TYPE_NUMBER, fx.field(Field::TYPE_NUMBER, QStringLiteral("nn")));
        EDC_DataCode code = EDC_DATA_BAD_CODE;
        QCOMPARE(data->coerceValue(QString(), code), QString());
        QCOMPARE(code, EDC_DATA_OK);
    }

    // Values on a visual analogue scale are checked against the ends of the scale and the field's
    // precision, without a format. The ends here are 0 and 100.
    void visualAnalogue_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        QTest::newRow("one decimal kept") << 1 << "55.5"
                                          << "55.5" << int(EDC_DATA_OK);
        // Cut, not rounded: 55.55 with one decimal gives 55.5, where rounding could give 55.6.
        QTest::newRow("second decimal dropped") << 1 << "55.55"
                                                << "55.5" << int(EDC_DATA_DECIMALS_DROPPED);
        QTest::newRow("above range") << 1 << "101"
                                     << "" << int(EDC_DATA_TOO_LARGE);
        // A value below the scale returns the same TOO_LARGE code as one above it, so callers
        // can't tell from the code which end was passed.
        QTest::newRow("below range") << 0 << "-1"
                                     << "" << int(EDC_DATA_TOO_LARGE);
        QTest::newRow("not a number") << 1 << "abc"
                                      << "" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("zero decimal") << 0 << "50.0"
                                      << "50" << int(EDC_DATA_OK);
        QTest::newRow("half dropped") << 0 << "50.5"
                                      << "50" << int(EDC_DATA_DECIMALS_DROPPED);
        QTest::newRow("no integer part") << 0 << ".5"
                                         << "0" << int(EDC_DATA_DECIMALS_DROPPED);
        QTest::newRow("plus disappears") << 0 << "+7"
                                         << "7" << int(EDC_DATA_OK);
        // The text is read as a number before its decimals are cut: 5e-1 is 0.5 and becomes 0.
        // Cutting the text at the e would have stored 5.
        QTest::newRow("exponent truncated") << 0 << "5e-1"
                                            << "0" << int(EDC_DATA_DECIMALS_DROPPED);
        QTest::newRow("high end") << 0 << "100"
                                  << "100" << int(EDC_DATA_OK);
    }
    // The left end is set higher than the right one, so the range check has to work whichever end
    // is larger. Taking left as the minimum would refuse every value between 0 and 100.
    void visualAnalogue()
    {
        QFETCH(int, precision);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, code);
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_VAS);
        f->precision = ushort(precision);
        f->leftValue = 100; // a scale drawn from its high end
        f->rightValue = 0;
        auto data = fx.data(EDC_TYPE_VAS, f);
        EDC_DataCode got = EDC_DATA_OK;
        QCOMPARE(data->coerceValue(value, got), expected);
        QCOMPARE(int(got), code);
    }

    // A value without a matching code does not come back empty: the field's first coding, 0 here,
    // is returned together with BAD_CODE.
    void codes_data()
    {
        QTest::addColumn<int>("edcType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        const int check = EDC_TYPE_CHECK;
        QTest::newRow("check ticked") << check << "1"
                                      << "1" << int(EDC_DATA_OK);
        // Codes are compared as numbers and returned in their plain form, so 01 matches coding 1
        // and is stored as 1.
        QTest::newRow("check leading zero") << check << "01"
                                            << "1" << int(EDC_DATA_OK);
        QTest::newRow("check unticked") << check << "0"
                                        << "0" << int(EDC_DATA_OK);
        QTest::newRow("check no such code") << check << "2"
                                            << "0" << int(EDC_DATA_BAD_CODE);
        QTest::newRow("check negative") << check << "-1"
                                        << "0" << int(EDC_DATA_BAD_CODE);
        // A fraction must not be cut to make it match: 1.5 would turn into 1, which is a valid
        // code and would tick the box.
        QTest::newRow("check fraction") << check << "1.5"
                                        << "0" << int(EDC_DATA_BAD_CODE);
        QTest::newRow("check letter") << check << "x"
                                      << "0" << int(EDC_DATA_BAD_CODE);
        const int choice = EDC_TYPE_CHOICE;
        QTest::newRow("choice last box") << choice << "30"
                                         << "30" << int(EDC_DATA_OK);
        // 40 is among the codings but has no box to stand for it, so a choice refuses it. The
        // combo row below accepts the same value, as it is not tied to boxes.
        QTest::newRow("choice beyond boxes") << choice << "40"
                                             << "0" << int(EDC_DATA_BAD_CODE);
        const int combo = EDC_TYPE_COMBO;
        QTest::newRow("combo last coding") << combo << "40"
                                           << "40" << int(EDC_DATA_OK);
        QTest::newRow("combo no coding") << combo << "50"
                                         << "0" << int(EDC_DATA_BAD_CODE);
    }
    void codes()
    {
        QFETCH(int, edcType);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, code);
        StudyFixture fx;
        Field *f = fx.field(edcType == EDC_TYPE_CHECK ? Field::TYPE_CHECK : Field::TYPE_CHOICE);
        // Codings 0, 1 / 10, 20, 30 / 40; a choice of three boxes.
        const unsigned short values[] = { 0, 1, 20, 30, 40 };
        for (int i = 0; i < 5; ++i)
            f->setValue(i, values[i]);
        // Index 0 holds the unchosen code, so three boxes cover indexes 1 to 3 with codes 1, 20
        // and 30. Index 4 with code 40 stays without a box.
        if (edcType == EDC_TYPE_CHOICE)
            for (int b = 0; b < 3; ++b)
                f->addRect(QRect(10 * b, 0, 8, 8));
        auto data = fx.data(EDC_FieldType(edcType), f);
        EDC_DataCode got = EDC_DATA_OK;
        QCOMPARE(data->coerceValue(value, got), expected);
        QCOMPARE(int(got), code);
    }

    // Covers columns that have no field and so no codings. The column's legal range takes their
    // place, and a refused value comes back empty, since there is no unchosen code to return.
    void codesWithoutField()
    {
        StudyFixture fx;
        auto status = fx.column(EDC_TYPE_CHOICE, fx.plate, 0);
        // The range reads as 1 to 3, or 7. That makes 07 legal as 7, while 5 lies in the gap and
        // is refused.
        status->legal_range = QStringLiteral("1~3,7");
        EDC_DataCode code = EDC_DATA_OK;
        QCOMPARE(status->coerceValue(QStringLiteral("07"), code), QStringLiteral("7"));
        QCOMPARE(code, EDC_DATA_OK);
        QCOMPARE(status->coerceValue(QStringLiteral("5"), code), QString());
        QCOMPARE(code, EDC_DATA_BAD_CODE);
        QCOMPARE(status->coerceValue(QStringLiteral("x"), code), QString());
        QCOMPARE(code, EDC_DATA_BAD_CODE);
        // A column's own open template reaches to its store length.
        auto text = fx.column(EDC_TYPE_STRING, fx.queries, 16);
        text->format = QStringLiteral("Q^");
        text->store_length = 6;
        // The value has eight characters and the last ^ goes on matching up to the store length of
        // 6, leaving Qabcde. A field's template behaves differently: AB^ stops at three
        // characters.
        QCOMPARE(text->coerceValue(QStringLiteral("Qabcdefg"), code), QStringLiteral("Qabcde"));
        QCOMPARE(code, EDC_DATA_TRUNCATED);
        // A blank typed into a coded column stores the unchosen code.
        Field *check = fx.field(Field::TYPE_CHECK);
        // The unchosen code is the one at index 0, whatever its number. Using 2 there shows that a
        // blank is saved as that code and not as a fixed 0.
        check->setValue(0, 2);
        check->setValue(1, 1);
        QCOMPARE(fx.data(EDC_TYPE_CHECK, check)->fieldValueToSave(QString()), QStringLiteral("2"));
        // A missing code is saved as it stands and is not replaced by the unchosen code, so a
        // field marked NA stays distinct from one left blank.
        QCOMPARE(fx.data(EDC_TYPE_CHECK, check)->fieldValueToSave(QStringLiteral("NA")), QStringLiteral("NA"));
    }

    // The patient id has its own rule for failures: a refused value comes back as typed with
    // NOT_NUMBER, where other number fields return an empty text and a more specific code.
    void patientId_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        QTest::newRow("fixed digits match") << "12nnnn"
                                            << "120345"
                                            << "120345" << int(EDC_DATA_OK);
        // The fixed digits are not added for the user: 345 stays 345 and is not completed to
        // 120345.
        QTest::newRow("fixed digits differ") << "12nnnn"
                                             << "345"
                                             << "345" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("zero padded") << "nnnn"
                                     << "7"
                                     << "0007" << int(EDC_DATA_OK);
        QTest::newRow("too long") << "nnnn"
                                  << "12345"
                                  << "12345" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("not a number") << "nnnn"
                                      << "12a"
                                      << "12a" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("negative") << "nnnn"
                                  << "-7"
                                  << "-7" << int(EDC_DATA_NOT_NUMBER);
        // Taken as a number, -0 equals 0 and could be padded to 0000. The minus itself is enough
        // to refuse it.
        QTest::newRow("negative zero") << "nnnn"
                                       << "-0"
                                       << "-0" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("negative, fixed digits") << "12nnnn"
                                                << "-120345"
                                                << "-120345" << int(EDC_DATA_NOT_NUMBER);
        QTest::newRow("plus sign dropped") << "nnnn"
                                           << "+7"
                                           << "0007" << int(EDC_DATA_OK);
        // With no format, the store length of 5 acts like nnnnn, so 42 becomes 00042. Other number
        // fields without a format are not padded.
        QTest::newRow("store length as format") << ""
                                                << "42"
                                                << "00042" << int(EDC_DATA_OK);
    }
    void patientId()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, code);
        StudyFixture fx;
        // The 5 is the store length and the 6 the position. Position 6 is where a record holds the
        // patient id, and it is this position that brings the special rule into play.
        Field *f = fx.field(Field::TYPE_NUMBER, format, 5, 6);
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        EDC_DataCode got = EDC_DATA_OK;
        QCOMPARE(data->coerceValue(value, got), expected);
        QCOMPARE(int(got), code);
    }

    // Certain columns of the query, reason and data plates hold dates or user stamps, and the
    // position alone selects the check. A text that passes is returned as typed, without padding.
    void stamps_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("report zero") << 511 << 9 << "0" << true;
        QTest::newRow("report none") << 511 << 9 << "000000" << true;
        // Read as six digits with the zero put back, 091231, this is 31 December 2009. In the same
        // way 000229 is a real day in 2000, while 010229 falls in 2001, which had no 29 February.
        QTest::newRow("report padded date") << 511 << 9 << "91231" << true;
        QTest::newRow("report leap day 2000") << 511 << 9 << "000229" << true;
        QTest::newRow("report no such day") << 511 << 9 << "010229" << false;
        QTest::newRow("report seven digits") << 511 << 9 << "1091231" << false;
        QTest::newRow("reply number") << 511 << 11 << "12" << true;
        QTest::newRow("reply stamp") << 511 << 11 << "clerk 09/12/31 14:05:00 more" << true;
        QTest::newRow("reply today") << 511 << 11 << "clerk today" << true;
        // The user name today is refused even though a complete date and time follow it, since the
        // word already stands for a stamp that is still to be filled in.
        QTest::newRow("reply user today") << 511 << 11 << "today 09/12/31 14:05:00" << false;
        QTest::newRow("creator stamp") << 511 << 18 << "clerk 09/12/31 14:05:00" << true;
        QTest::newRow("creator today") << 511 << 18 << "clerk today" << true;
        QTest::newRow("creator named today") << 511 << 18 << "today 09/12/31 14:05:00" << false;
        QTest::newRow("creator short time") << 511 << 18 << "clerk 09/12/31 14:5" << false;
        QTest::newRow("resolver stamp") << 511 << 20 << "clerk 09/12/31 14:05:00" << true;
        QTest::newRow("query usage is no stamp") << 511 << 21 << "1" << true;
        QTest::newRow("reason modifier") << 510 << 11 << "clerk 09/12/31 23:59:59" << true;
        QTest::newRow("reason bad hour") << 510 << 10 << "clerk 09/12/31 24:00:00" << false;
        // The stamps of a data record hold no user name, just the date and time or the word today.
        // A date without a time is refused.
        QTest::newRow("data record modified") << 1 << 7 << "09/12/31 14:05:00" << true;
        QTest::newRow("data record today") << 1 << 6 << "today" << true;
        QTest::newRow("data record no time") << 1 << 7 << "09/12/31" << false;
    }
    void stamps()
    {
        QFETCH(int, plate);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        StudyFixture fx;
        Plate *p = plate == 511 ? fx.queries : plate == 510 ? fx.reasons : fx.plate;
        auto data = fx.column(EDC_TYPE_STRING, p, column);
        // Leaves room for the longest stamp in the table, 28 characters, so that a refusal comes
        // from the stamp check and not from a cut.
        data->store_length = 60;
        EDC_DataCode code = EDC_DATA_OK;
        QCOMPARE(data->coerceValue(value, code), passes ? value : QString());
        QCOMPARE(code, passes ? EDC_DATA_OK : EDC_DATA_BAD_FORMAT);
    }

    // The value -1 is a missing code here. It may be stored in an optional field, but key fields,
    // essential fields and data columns without a field must refuse it.
    void missingScreening_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        QTest::newRow("key field") << 0 << "" << int(EDC_DATA_MISSING_NOT_ALLOWED);
        QTest::newRow("essential field") << 1 << "" << int(EDC_DATA_MISSING_NOT_ALLOWED);
        QTest::newRow("optional field") << 2 << "-1" << int(EDC_DATA_OK);
        QTest::newRow("data column without field") << 3 << "" << int(EDC_DATA_MISSING_NOT_ALLOWED);
        QTest::newRow("query column without field") << 4 << "-1" << int(EDC_DATA_OK);
    }
    void missingScreening()
    {
        QFETCH(int, where);
        QFETCH(QString, expected);
        QFETCH(int, code);
        StudyFixture fx;
        std::unique_ptr<FieldData> data;
        switch (where) {
        case 0:
            data = fx.data(EDC_TYPE_NUMBER, fx.field(Field::TYPE_NUMBER, QStringLiteral("nnnn"), 4, 5));
            break;
        case 1: {
            // This format would take -1 as an ordinary number and store -01, so the refusal
            // expected here can come from nothing but the essential flag.
            Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("snn"));
            f->essential = true;
            data = fx.data(EDC_TYPE_NUMBER, f);
            break;
        }
        case 2:
            // The format nn has no place for a sign, and -5 is a format error there. That -1 comes
            // back unchanged shows that missing codes are recognised before the format is applied.
            data = fx.data(EDC_TYPE_NUMBER, fx.field(Field::TYPE_NUMBER, QStringLiteral("nn")));
            break;
        case 3:
            data = fx.column(EDC_TYPE_STRING, fx.plate, 9);
            break;
        default:
            data = fx.column(EDC_TYPE_STRING, fx.queries, 13);
            data->store_length = 10;
            break;
        }
        EDC_DataCode got = EDC_DATA_OK;
        QCOMPARE(data->formatValue(QStringLiteral("-1"), got), expected);
        QCOMPARE(int(got), code);
        // convertDate screens the same way.
        QCOMPARE(data->convertDate(QStringLiteral("-1"), QStringLiteral("mm/dd/yyyy"), got), expected);
        QCOMPARE(int(got), code);
    }

    void convertDate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        QTest::newRow("us to short iso") << "yy/mm/dd"
                                         << "12/31/2009"
                                         << "mm/dd/yyyy"
                                         << "09/12/31" << int(EDC_DATA_OK);
        // Day and month are both below 13, so a swap would still give a valid date and be noticed
        // only by comparing the text: 3 February must read 03/02/2010.
        QTest::newRow("iso to day first") << "dd/mm/yyyy"
                                          << "2010-02-03"
                                          << "yyyy-mm-dd"
                                          << "03/02/2010" << int(EDC_DATA_OK);
        QTest::newRow("month name") << "dd-mmm-yyyy"
                                    << "2009/12/31"
                                    << "yyyy/mm/dd"
                                    << "31-Dec-2009" << int(EDC_DATA_OK);
        QTest::newRow("leap day") << "yyyy/mm/dd"
                                  << "29/02/2000"
                                  << "dd/mm/yyyy"
                                  << "2000/02/29" << int(EDC_DATA_OK);
        // The source format is ten characters long and the value eight. The two-digit year is not
        // completed, and the whole value is refused.
        QTest::newRow("other length") << "yy/mm/dd"
                                      << "12/31/09"
                                      << "mm/dd/yyyy"
                                      << "" << int(EDC_DATA_BAD_FORMAT);
        QTest::newRow("no such day") << "yy/mm/dd"
                                     << "02/30/2009"
                                     << "mm/dd/yyyy"
                                     << "" << int(EDC_DATA_BAD_FORMAT);
        // With no source format the value is treated as in coerceValue: the dashes become slashes
        // and the code is MODIFIED, where a real conversion reports OK.
        QTest::newRow("no source format") << "yy/mm/dd"
                                          << "09-12-31"
                                          << ""
                                          << "09/12/31" << int(EDC_DATA_MODIFIED);
    }
    void convertDate()
    {
        QFETCH(QString, target);
        QFETCH(QString, value);
        QFETCH(QString, from);
        QFETCH(QString, expected);
        QFETCH(int, code);
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_DATE, target);
        f->cutoffYear = 1990;
        auto data = fx.data(EDC_TYPE_DATE, f);
        EDC_DataCode got = EDC_DATA_OK;
        QCOMPARE(data->convertDate(value, from, got), expected);
        QCOMPARE(int(got), code);
    }
};

// The class is defined in a .cpp file, so the moc output has to be included here, below the full
// class definition, for its signals and slots data to be built.
OST_TEST(CoercionTest)
#include "tst_coercion.moc"
