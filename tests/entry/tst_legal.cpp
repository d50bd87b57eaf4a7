/*
 * Checks whether a value is legal for a field, given the field's type, format, legal range and
 * constant. The tests make their fields inside a StudyFixture, set the properties that matter and
 * then ask isLegalFieldValue. The byType table also asks isLegalValue of a data object and expects
 * the same answer from both. The remaining slots cover ranges with $(...) variables, constants,
 * missing codes and the report date of plate 501, each with a fresh fixture.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "EntryFixture.h"
#include "entry/LegalValue.h"
#include "model/Module.h"

#include <QDate>

using entryfixture::StudyFixture;

class LegalValueTest : public QObject
{
    Q_OBJECT
private slots:
    // Rows come in pairs or small groups that differ in one respect, so a failing row points at
    // the rule it is named after. Both ends of a range belong to it: 1-5 takes 1 and 5 but neither
    // 0 nor 6.
    void byType_data()
    {
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        const int num = Field::TYPE_NUMBER;
        QTest::newRow("number low end") << num << "n"
                                        << "1-5"
                                        << "1" << true;
        QTest::newRow("number inside") << num << "n"
                                       << "1-5"
                                       << "3" << true;
        QTest::newRow("number high end") << num << "n"
                                         << "1-5"
                                         << "5" << true;
        QTest::newRow("number below") << num << "n"
                                      << "1-5"
                                      << "0" << false;
        QTest::newRow("number above") << num << "n"
                                      << "1-5"
                                      << "6" << false;
        QTest::newRow("number no digits") << num << "n"
                                          << "1-5"
                                          << "abc" << false;
        // The same dash serves as sign and as range mark. In -10--5 the first and third are signs
        // and the second separates the ends, so -7 lies inside and -4 just above.
        QTest::newRow("negative range") << num << "snn"
                                        << "-10--5"
                                        << "-7" << true;
        QTest::newRow("outside negative range") << num << "snn"
                                                << "-10--5"
                                                << "-4" << false;
        QTest::newRow("decimal format") << num << "nn.n"
                                        << "0~10"
                                        << "9.5" << true;
        // The format does not decide here: 9.5 lies in 0~10 and is legal even though nn has no
        // decimal place.
        QTest::newRow("decimal value, whole format") << num << "nn"
                                                     << "0~10"
                                                     << "9.5" << true;
        // A missing end does not mean unbounded. The range ~10 refuses 5, and 10~ in the next row
        // refuses 11.
        QTest::newRow("open low end reads 0") << num << "nn"
                                              << "~10"
                                              << "5" << false;
        QTest::newRow("open high end accepts nothing") << num << "nn"
                                                       << "10~"
                                                       << "11" << false;
        // Items are separated by commas, with spaces around them ignored, and one matching item is
        // enough: 4 fits 3~5. The tilde works as a range mark just like the dash.
        QTest::newRow("list of items") << num << "nn"
                                       << "1, 3~5, 9"
                                       << "4" << true;
        // The ends are not swapped. No number is both at least 5 and at most 1, so 3 is refused.
        QTest::newRow("descending range holds nothing") << num << "n"
                                                        << "5-1"
                                                        << "3" << false;
        // The value is exactly 2^48 and lies well inside the range, so the refusal comes from a
        // limit on size and not from the range.
        QTest::newRow("beyond 2^48") << num << ""
                                     << "0-999999999999999"
                                     << "281474976710656" << false;
        // An empty range does not let everything through for a number: 12 passes, while abc and
        // the empty value are refused because they hold no digit.
        QTest::newRow("empty format needs a digit") << num << ""
                                                    << ""
                                                    << "abc" << false;
        QTest::newRow("empty format, empty range") << num << ""
                                                   << ""
                                                   << "12" << true;
        QTest::newRow("empty value") << num << ""
                                     << ""
                                     << "" << false;
        const int str = Field::TYPE_STRING;
        // Quotes protect the comma, so this list has two items, a,b and c. The three rows after it
        // use the same list to show that an item must match as a whole and in the same case.
        QTest::newRow("quoted item keeps comma") << str << ""
                                                 << "\"a,b\", c"
                                                 << "a,b" << true;
        QTest::newRow("plain item") << str << ""
                                    << "\"a,b\", c"
                                    << "c" << true;
        QTest::newRow("half of quoted item") << str << ""
                                             << "\"a,b\", c"
                                             << "a" << false;
        QTest::newRow("case counts") << str << ""
                                     << "\"a,b\", c"
                                     << "C" << false;
        // A quote in the middle of an item spoils the range, so even a value spelled exactly like
        // the range text is refused.
        QTest::newRow("malformed range") << str << ""
                                         << "a\"b"
                                         << "a\"b" << false;
        // Unlike a number, a string with no range accepts arbitrary text.
        QTest::newRow("string without range") << str << ""
                                              << ""
                                              << "anything" << true;
        const int date = Field::TYPE_DATE;
        // With an empty format a default one applies, and the length has to fit it: 09/12/31
        // passes with eight characters, 9/12/31 fails with seven.
        QTest::newRow("date default format") << date << ""
                                             << ""
                                             << "09/12/31" << true;
        QTest::newRow("date other length") << date << ""
                                           << ""
                                           << "9/12/31" << false;
        // The text fits the format, but February has no 30th day, so the calendar is checked too
        // and not just the shape.
        QTest::newRow("date no such day") << date << "yy/mm/dd"
                                          << ""
                                          << "09/02/30" << false;
        QTest::newRow("date in range") << date << "yy/mm/dd"
                                       << "09/01/01-09/12/31"
                                       << "09/06/15" << true;
        // The first day after the high end, which a wrong comparison at the turn of the year would
        // let through.
        QTest::newRow("date out of range") << date << "yy/mm/dd"
                                           << "09/01/01-09/12/31"
                                           << "10/01/01" << false;
        // Qt writes the month as MM, since its mm means minutes, while the field format uses mm
        // for months. Both texts are therefore laid out as the field's yy/mm/dd expects, with the
        // current date as the word today in the range must read it.
        const QString today = QDate::currentDate().toString(QStringLiteral("yy/MM/dd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yy/MM/dd"));
        QTest::newRow("date up to today") << date << "yy/mm/dd"
                                          << "09/01/01~today" << today << true;
        QTest::newRow("date after today") << date << "yy/mm/dd"
                                          << "09/01/01~today" << tomorrow << false;
        const int choice = Field::TYPE_CHOICE;
        // With no range a choice accepts even text that is no number.
        QTest::newRow("choice without range") << choice << ""
                                              << ""
                                              << "x" << true;
        QTest::newRow("choice in range") << choice << ""
                                         << "1,2"
                                         << "2" << true;
        QTest::newRow("choice out of range") << choice << ""
                                             << "1,2"
                                             << "3" << false;
        // As a number 1.0 equals 1, but a choice takes only whole number codes, so the decimal
        // point is enough to refuse it.
        QTest::newRow("choice not whole") << choice << ""
                                          << "1,2"
                                          << "1.0" << false;
        QTest::newRow("check in range") << int(Field::TYPE_CHECK) << ""
                                        << "0~1"
                                        << "1" << true;
        const int time = Field::TYPE_TIME;
        QTest::newRow("time valid") << time << "hh:mm"
                                    << ""
                                    << "12:30" << true;
        // There is no range here; 24:00 fails because the hours end at 23.
        QTest::newRow("time no such hour") << time << "hh:mm"
                                           << ""
                                           << "24:00" << false;
        QTest::newRow("time in range") << time << "hh:mm"
                                       << "08:00-17:00"
                                       << "12:00" << true;
        QTest::newRow("time out of range") << time << "hh:mm"
                                           << "08:00-17:00"
                                           << "18:00" << false;
        // A type without rules of its own refuses the value, although there is no range that could
        // exclude it.
        QTest::newRow("unknown type") << int(Field::TYPE_UNKNOWN) << ""
                                      << ""
                                      << "1" << false;
    }
    void byType()
    {
        QFETCH(int, fieldType);
        QFETCH(QString, format);
        QFETCH(QString, legal);
        QFETCH(QString, value);
        QFETCH(bool, expected);
        StudyFixture fx;
        Field *f = fx.field(Field::Field_Type(fieldType), format, 20);
        f->cutoffYear = 0;
        f->legal = legal;
        // The data object is of string type whatever the row's field type is, so the expected
        // answer has to follow from the field passed in.
        auto data = fx.data(EDC_TYPE_STRING, f);
        QCOMPARE(data->isLegalValue(f, value), expected);
        QCOMPARE(isLegalFieldValue(&fx.study, f, value), expected);
    }

    void visualAnalogueRange()
    {
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_VAS);
        // The scale runs downwards, from 10 on the left to 0 on the right. $(min) and $(max) must
        // still resolve to 0 and 10, because a range of 10~0 would hold nothing and refuse 5.
        f->leftValue = 10;
        f->rightValue = 0;
        f->legal = QStringLiteral("$(min)~$(max)");
        QVERIFY(isLegalFieldValue(&fx.study, f, QStringLiteral("5")));
        QVERIFY(!isLegalFieldValue(&fx.study, f, QStringLiteral("11")));
        QVERIFY(!isLegalFieldValue(&fx.study, f, QStringLiteral("5.5")));
        // The precision sets how many decimals are allowed: 5.5 is refused while it is still unset
        // and accepted once it is 1.
        f->precision = 1;
        QVERIFY(isLegalFieldValue(&fx.study, f, QStringLiteral("5.5")));
    }

    void patientIds_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("site one") << "1500" << true;
        QTest::newRow("error monitor's own range") << "2500" << false;
        QTest::newRow("no site falls to the monitor") << "5000" << false;
        QTest::newRow("not a number") << "15a" << false;
    }
    void patientIds()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        StudyFixture fx;
        Field *pid = fx.field(Field::TYPE_NUMBER, QString(), 9, 6);
        // With $(ids) the legal numbers come from the study set up by the fixture and not from the
        // field itself. The rows expect 1500 to belong to a site that counts, 2500 and 5000 not
        // to, and 15a to fail for its letter.
        pid->legal = QStringLiteral("$(ids)");
        QCOMPARE(isLegalFieldValue(&fx.study, pid, value), expected);
    }

    void constants()
    {
        StudyFixture fx;
        Field *visit = fx.field(Field::TYPE_NUMBER, QStringLiteral("nn"), 2, 5);
        visit->constant = true;
        visit->constantValue = QStringLiteral("7");
        // This field compares its constant as a number, so the leading zero of 07 does not matter.
        QVERIFY(isLegalFieldValue(&fx.study, visit, QStringLiteral("07")));
        QVERIFY(!isLegalFieldValue(&fx.study, visit, QStringLiteral("8")));

        Field *other = fx.field(Field::TYPE_NUMBER, QStringLiteral("nn"));
        other->constant = true;
        other->constantValue = QStringLiteral("7");
        // The range is wide enough for both values below, which shows that the constant decides:
        // 07 lies in 0~99 but is refused, as this field wants the constant's exact text.
        other->legal = QStringLiteral("0~99");
        QVERIFY(isLegalFieldValue(&fx.study, other, QStringLiteral("7")));
        QVERIFY(!isLegalFieldValue(&fx.study, other, QStringLiteral("07")));

        // A missing-value constant on an essential field gives way to the range.
        other->constantValue = QStringLiteral("-1");
        other->essential = true;
        other->legal = QStringLiteral("1-5");
        QVERIFY(isLegalFieldValue(&fx.study, other, QStringLiteral("3")));
        QVERIFY(!isLegalFieldValue(&fx.study, other, QStringLiteral("-1")));
        // Once the field is no longer essential the constant is in force again, and -1 is legal
        // although 1-5 excludes it.
        other->essential = false;
        QVERIFY(isLegalFieldValue(&fx.study, other, QStringLiteral("-1")));
    }

    void missingCodesAndBlanks()
    {
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("n"));
        f->legal = QStringLiteral("1-5");
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        // The two overloads differ. With a field passed in, a missing code or a blank is judged
        // like any other value and fails the range; without one, both count as legal.
        QVERIFY(!data->isLegalValue(f, QStringLiteral("NA")));
        QVERIFY(data->isLegalValue(QStringLiteral("NA")));
        QVERIFY(!data->isLegalValue(f, QString()));
        QVERIFY(data->isLegalValue(QString()));
        // The overload without a field still applies the range of the data object's own field, so
        // 7 is refused by 1-5.
        QVERIFY(!data->isLegalValue(QStringLiteral("7")));
        // A null field is answered with false and not dereferenced.
        QVERIFY(!isLegalFieldValue(&fx.study, nullptr, QStringLiteral("1")));
    }

    void controlNumberReportDate()
    {
        StudyFixture fx;
        Plate *plate = new Plate(&fx.study);
        plate->number = 501;
        Module *module = new Module(&fx.study, true, true);
        module->setName(QStringLiteral("QCNUM"));
        // The pointers are not kept; the fields belong to the module and are reached again through
        // the ModuleRef. They must exist before the reference is made, because its moduleFields
        // are numbered and placed next.
        for (const char *name : { "VXControlNum", "VXSiteNum", "VXReportDate" }) {
            Field *f = new Field(module, true, false);
            f->type = Field::TYPE_NUMBER;
            f->name = f->shortName = QString::fromLatin1(name);
        }
        ModuleRef *ref = new ModuleRef(module, plate, true);
        unsigned int number = 2;
        for (Field *f : ref->moduleFields) {
            // Numbers 2, 3 and 4 put the boxes at x = 80, 120 and 160. With a width of 30 they
            // stand side by side without touching.
            f->addRect(QRect(int(number) * 40, 100, 30, 20));
            f->setNumber(number++);
        }
        // Passing true has the plate build its field list anew, now that the reference and its
        // numbers are in place; the calls below rely on that list.
        plate->getFieldList(true);
        QVERIFY(plate->isNew501Plate());
        Field *reportDate = nullptr;
        for (Field *f : plate->getFieldList(false))
            if (f->getNumber(true) == 8)
                reportDate = f;
        QVERIFY(reportDate);
        reportDate->legal = QStringLiteral("1-5");
        // The leap day of 2000 is a valid report date; the range plays no part.
        QVERIFY(isLegalFieldValue(&fx.study, reportDate, QStringLiteral("000229")));
        // The six digits are read as year, month and day. 010229 fails because year 01 has no 29
        // February, and 91231 fails because it is one digit short.
        QVERIFY(isLegalFieldValue(&fx.study, reportDate, QStringLiteral("091231")));
        QVERIFY(!isLegalFieldValue(&fx.study, reportDate, QStringLiteral("010229")));
        QVERIFY(!isLegalFieldValue(&fx.study, reportDate, QStringLiteral("91231")));
    }
};

OST_TEST(LegalValueTest)
#include "tst_legal.moc"
