/*
 * Checks what a field data object says about a record's value: whether it is blank, which label
 * and colour it gets, whether the user may see it, and what would be saved. The helpers build a
 * record with the value under test at position 10 and hang queries and reasons on that same
 * position, where the object looks for them. The tables mostly vary the value, the field's flags
 * and the attached queries or reasons, and each row starts from a new StudyFixture. The last tests
 * go through the object's own value states and the facts it derives from its plate and position.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "EntryFixture.h"
#include "model/ModRecord.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QSignalSpy>
#include <QTextStream>

using entryfixture::StudyFixture;

namespace {

// A plate-1 record of patient 1500 at visit 0 with the value at position 10.
std::unique_ptr<Record> recordWith(const QString &value, int status = 1)
{
    // Starts with fourteen empty strings, so unset positions still yield their separators and the
    // value stays at position 10. A value that held a | itself would shift everything behind it.
    QStringList fields(14);
    fields[0] = QString::number(status);
    fields[1] = QStringLiteral("1");
    fields[4] = QStringLiteral("1");
    fields[5] = QStringLiteral("0");
    fields[6] = QStringLiteral("1500");
    fields[10] = value;
    return std::make_unique<Record>(LocalLine::ofFile(fields.join(QLatin1Char('|'))));
}

void addQuery(Record &rec, int status)
{
    QC_record *q = new QC_record(10u);
    q->status = status;
    // Counted before the query is added, so that several queries on one field get different
    // problem codes: the first gets 1, the second 2.
    q->problem = 1 + rec.getQcList(10).size();
    rec.addQC(q);
}

// Uses position 10 like addQuery and recordWith. A different number would leave the reason unseen
// by the field under test.
void addReason(Record &rec, int status)
{
    RSN_record *r = new RSN_record(10u);
    r->status = status;
    rec.addRSN(r);
}

// Codings 0 "none", 1 "Yes", 7 "Seven".
void codeField(Field *f)
{
    f->setValue(0, 0);
    f->setLabel(0, QStringLiteral("none"));
    f->setValue(1, 1);
    f->setLabel(1, QStringLiteral("Yes"));
    // The code 7 sits at index 2, so a lookup that mistook the index for the code would be caught
    // by the rows that use 7.
    f->setValue(2, 7);
    f->setLabel(2, QStringLiteral("Seven"));
}

} // namespace

class FieldDataTest : public QObject
{
    Q_OBJECT
private slots:
    // For coded types, blank means more than empty: the unchosen code 0 counts as blank, and so
    // does 5, which matches no coding. The text 07 is read as code 7 and is not blank.
    void blanks_data()
    {
        QTest::addColumn<int>("edcType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("blank");
        QTest::newRow("check empty") << int(EDC_TYPE_CHECK) << "" << true;
        QTest::newRow("check unticked code") << int(EDC_TYPE_CHECK) << "0" << true;
        QTest::newRow("check ticked code") << int(EDC_TYPE_CHECK) << "1" << false;
        QTest::newRow("choice unchosen code") << int(EDC_TYPE_CHOICE) << "0" << true;
        QTest::newRow("choice coding") << int(EDC_TYPE_CHOICE) << "7" << false;
        QTest::newRow("choice no code") << int(EDC_TYPE_CHOICE) << "5" << true;
        QTest::newRow("combo coding") << int(EDC_TYPE_COMBO) << "07" << false;
        QTest::newRow("string value") << int(EDC_TYPE_STRING) << "x" << false;
        QTest::newRow("unknown type") << int(EDC_TYPE_UNKNOWN) << "x" << true;
    }
    void blanks()
    {
        QFETCH(int, edcType);
        QFETCH(QString, value);
        QFETCH(bool, blank);
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_CHOICE);
        codeField(f);
        auto data = fx.data(EDC_FieldType(edcType), f);
        QCOMPARE(data->isNullValue(value), blank);
        // The flag is set after the data object was built, so the object has to consult the field
        // at the time of the call. With the flag set, isBlankRequired must give the same answer as
        // isNullValue.
        f->required = true;
        auto rec = recordWith(value);
        QCOMPARE(data->isBlankRequired(rec.get()), blank);
    }

    // Without a field, plate number and column decide the label. An unknown code in a column that
    // has labels is shown as itself, as with 4 on plate 0, while a column without labels gives an
    // empty text.
    void labels_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("edcType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("new page") << 0 << 0 << int(EDC_TYPE_CHOICE) << "0"
                                  << "new";
        QTest::newRow("new page other") << 0 << 0 << int(EDC_TYPE_CHOICE) << "4"
                                        << "4";
        QTest::newRow("reason approved") << 510 << 0 << int(EDC_TYPE_CHOICE) << "1"
                                         << "approved";
        QTest::newRow("reason other column") << 510 << 3 << int(EDC_TYPE_CHOICE) << "1"
                                             << "";
        QTest::newRow("query pending") << 511 << 0 << int(EDC_TYPE_CHOICE) << "0"
                                       << "pending";
        QTest::newRow("query sent") << 511 << 0 << int(EDC_TYPE_CHOICE) << "6"
                                    << "new, in report and sent";
        QTest::newRow("query deleted") << 511 << 0 << int(EDC_TYPE_CHOICE) << "7"
                                       << "deleted";
        QTest::newRow("query status unknown") << 511 << 0 << int(EDC_TYPE_CHOICE) << "9"
                                              << "9";
        QTest::newRow("problem label") << 511 << 14 << int(EDC_TYPE_CHOICE) << "30"
                                       << "Out of window";
        // An unknown problem code gets a generated text that contains the number, where other
        // unknown codes are shown as the bare number.
        QTest::newRow("problem without label") << 511 << 14 << int(EDC_TYPE_CHOICE) << "31"
                                               << "QC Problem Code 31";
        QTest::newRow("refax yes") << 511 << 15 << int(EDC_TYPE_CHOICE) << "2"
                                   << "yes";
        QTest::newRow("usage internal") << 511 << 21 << int(EDC_TYPE_CHOICE) << "2"
                                        << "internal";
        QTest::newRow("lost page") << 999 << 0 << int(EDC_TYPE_CHOICE) << "0"
                                   << "lost";
        QTest::newRow("lost reason") << 999 << 7 << int(EDC_TYPE_CHOICE) << "7"
                                     << "Patient died";
        QTest::newRow("lost reason unknown") << 999 << 7 << int(EDC_TYPE_CHOICE) << "11"
                                             << "11";
        QTest::newRow("record final") << 1 << 0 << int(EDC_TYPE_CHOICE) << "1"
                                      << "final";
        QTest::newRow("record secondary") << 1 << 0 << int(EDC_TYPE_CHOICE) << "5"
                                          << "secondary";
        // Same plate, column and value as "record final", but a column that is not a choice gets
        // no label.
        QTest::newRow("record status not choice") << 1 << 0 << int(EDC_TYPE_NUMBER) << "1"
                                                  << "";
        QTest::newRow("validation level") << 1 << 1 << int(EDC_TYPE_CHOICE) << "2"
                                          << "Level two";
        // The whole text has to be a number. Lenient reading would turn both " 1" and "1a" into 1
        // and label them final.
        QTest::newRow("leading blank") << 1 << 0 << int(EDC_TYPE_CHOICE) << " 1"
                                       << "";
        QTest::newRow("letter behind digits") << 1 << 0 << int(EDC_TYPE_CHOICE) << "1a"
                                              << "";
    }
    void labels()
    {
        QFETCH(int, plate);
        QFETCH(int, column);
        QFETCH(int, edcType);
        QFETCH(QString, value);
        QFETCH(QString, label);
        StudyFixture fx;
        fx.study.levelLabels.insert(2, QStringLiteral("Level two"));
        // The study's own problem code, as its problem map reply reads.
        QString problems = QStringLiteral("30|Out of window|0|1\n");
        // The stream reads straight from the string, so problems has to stay alive until load has
        // finished.
        QTextStream problemLines(&problems);
        fx.study.qcProbMap.load(problemLines);
        // The plate is made by hand because the table needs numbers such as 0 and 999, and the
        // labels depend on the number alone.
        Plate *p = new Plate(&fx.study);
        p->number = unsigned(plate);
        auto data = fx.column(EDC_FieldType(edcType), p, column);
        QCOMPARE(data->getFieldLabel(value), label);
    }

    // With a field, labels come from its codings. An unknown code then gives an empty text, unlike
    // the plate columns above, which show the code itself.
    void codingLabels()
    {
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_CHOICE);
        codeField(f);
        auto data = fx.data(EDC_TYPE_CHOICE, f);
        QCOMPARE(data->getFieldLabel(QStringLiteral("07")), QStringLiteral("Seven"));
        QCOMPARE(data->getFieldLabel(QStringLiteral("0")), QStringLiteral("none"));
        QCOMPARE(data->getFieldLabel(QStringLiteral("5")), QString());
        QCOMPARE(data->getFieldLabel(QStringLiteral(" 7")), QString());
        // Changes the type of the same object, which shows that the type is looked at on each
        // call: 7 was Seven as a choice and has no label as a string.
        data->type = EDC_TYPE_STRING;
        QCOMPARE(data->getFieldLabel(QStringLiteral("7")), QString());
    }

    // The rows fix the order of precedence: an open query or rejected reason comes first, then
    // pending, then resolved or approved, and the value itself counts only when none of these is
    // present.
    void colours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("essential");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QList<int>>("queries");
        QTest::addColumn<int>("reason"); // -1 none
        QTest::addColumn<int>("colour");
        const QList<int> none;
        QTest::newRow("legal") << "3" << false << false << none << -1 << int(EDC_COLOR_NORMAL);
        QTest::newRow("illegal") << "9" << false << false << none << -1 << int(EDC_COLOR_ILLEGAL);
        QTest::newRow("blank optional") << "" << false << false << none << -1 << int(EDC_COLOR_BLANK);
        QTest::newRow("blank required") << "" << false << true << none << -1 << int(EDC_COLOR_ILLEGAL);
        QTest::newRow("missing code") << "NA" << false << false << none << -1 << int(EDC_COLOR_RESOLVED);
        // NA is an accepted answer in an ordinary field and is coloured as resolved. An essential
        // field needs a real value, so there the same text is illegal.
        QTest::newRow("missing code essential") << "NA" << true << false << none << -1 << int(EDC_COLOR_ILLEGAL);
        QTest::newRow("outstanding over approved")
            << "3" << false << false << QList<int> { 1 } << 1 << int(EDC_COLOR_UNRESOLVED);
        QTest::newRow("rejected reason") << "3" << false << false << none << 2 << int(EDC_COLOR_UNRESOLVED);
        // The value 9 is outside the legal range 1-5 and would be shown as illegal, but the
        // pending query takes precedence.
        QTest::newRow("pending query") << "9" << false << false << QList<int> { 0 } << -1 << int(EDC_COLOR_PENDING);
        QTest::newRow("pending reason") << "3" << false << false << none << 3 << int(EDC_COLOR_PENDING);
        QTest::newRow("resolved query") << "9" << false << false << QList<int> { 5 } << -1 << int(EDC_COLOR_RESOLVED);
        QTest::newRow("approved reason") << "9" << false << false << none << 1 << int(EDC_COLOR_RESOLVED);
        // A reason with status 4 counts as absent, so the illegal 9 shows through. With the
        // approved reason in the row above it did not.
        QTest::newRow("reason pending delete is none") << "9" << false << false << none << 4 << int(EDC_COLOR_ILLEGAL);
    }
    void colours()
    {
        QFETCH(QString, value);
        QFETCH(bool, essential);
        QFETCH(bool, required);
        QFETCH(QList<int>, queries);
        QFETCH(int, reason);
        QFETCH(int, colour);
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("n"));
        f->legal = QStringLiteral("1-5");
        f->essential = essential;
        f->required = required;
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        auto rec = recordWith(value);
        for (int status : queries)
            addQuery(*rec, status);
        if (reason >= 0)
            addReason(*rec, reason);
        QCOMPARE(int(data->getColorCode(rec.get(), false)), colour);

        // The same decision on a module row cut from the record.
        MOD_record row(1);
        row.setField(0, value);
        row.setFieldNumber(0, 10);
        // The row carries the value but none of the queries and reasons added to the record, so
        // the two colours can be compared only when there are none.
        if (queries.isEmpty() && reason < 0)
            QCOMPARE(int(data->getColorCode(&row)), colour);

        // Judges the value alone, so 9 stays illegal even under an approved reason, and a blank
        // required field is not an illegal value although it is coloured like one.
        QCOMPARE(data->isIllegalValue(rec.get()),
            value == QLatin1String("9") || (value == QLatin1String("NA") && essential));
    }

    // With true as the last argument, the colour depends on the user's preference: it is normal
    // until ShowFieldColor is set. With false the preference is ignored.
    void colourPreferenceAndLostPages()
    {
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("n"));
        f->legal = QStringLiteral("1-5");
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        auto rec = recordWith(QStringLiteral("9"));
        QCOMPARE(data->getColorCode(rec.get(), true), EDC_COLOR_NORMAL);
        QCOMPARE(data->getColorCode(rec.get(), false), EDC_COLOR_ILLEGAL);
        data->preferences = FieldData::ShowFieldColor;
        data->record = rec.get();
        QCOMPARE(data->getColorCode(true), EDC_COLOR_ILLEGAL);

        // Status 0 marks the page as lost. There is no data to judge on such a page, so the 9 that
        // was illegal a moment ago is now normal.
        auto lost = recordWith(QStringLiteral("9"), 0);
        QCOMPARE(data->getColorCode(lost.get(), false), EDC_COLOR_NORMAL);
        auto status = fx.column(EDC_TYPE_CHOICE, fx.plate, 6);
        QCOMPARE(status->getColorCode(lost.get(), false), EDC_COLOR_NORMAL);
        Field *pid = fx.field(Field::TYPE_NUMBER, QString(), 9, 6);
        // The record's patient id is 1500, above the legal 999. A lost page still belongs to a
        // patient, so this key field is judged even there.
        pid->legal = QStringLiteral("1-999");
        auto pidData = fx.data(EDC_TYPE_NUMBER, pid);
        QCOMPARE(pidData->getColorCode(lost.get(), false), EDC_COLOR_ILLEGAL);
        // The cast selects the Record overload, since getColorCode also takes a pointer to a
        // module row. A null record gives the normal colour.
        QCOMPARE(data->getColorCode(static_cast<Record *>(nullptr), false), EDC_COLOR_NORMAL);
    }

    void hiddenValuesGiveNothingAway_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("blindedRight");
        QTest::addColumn<bool>("shown");
        QTest::newRow("blinded, may not see") << int(Field::HIDDEN_YES) << false << false;
        QTest::newRow("blinded, may see") << int(Field::HIDDEN_YES) << true << true;
        QTest::newRow("masked, may not see") << int(Field::HIDDEN_MASKED) << false << false;
        QTest::newRow("masked, may see") << int(Field::HIDDEN_MASKED) << true << true;
        QTest::newRow("not hidden") << int(Field::HIDDEN_NO) << false << true;
    }
    // The right is the study's permission set's, read from the select-study
    // reply: the blinded right of the record's role covers hidden and masked
    // fields alike.
    void hiddenValuesGiveNothingAway()
    {
        QFETCH(int, hidden);
        QFETCH(bool, blindedRight);
        QFETCH(bool, shown);
        StudyFixture fx;
        // Stops the row at once if the permission could not be set up, because the comparisons
        // below would then say nothing about the right.
        QVERIFY(fx.setBlindedRight(blindedRight));
        Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("n"));
        f->legal = QStringLiteral("1-5");
        f->hidden = Field::Hidden_Type(hidden);
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        auto rec = recordWith(QStringLiteral("9"));
        QCOMPARE(data->mayShowValue(rec.get()), shown);
        // The value 9 is illegal for 1-5. Showing that colour to a user who may not see the value
        // would reveal that it is out of range, so the colour has to stay normal.
        QCOMPARE(data->getColorCode(rec.get(), false), shown ? EDC_COLOR_ILLEGAL : EDC_COLOR_NORMAL);
        // Masking is a property of the field alone and stays true for a user who holds the blinded
        // right.
        QCOMPARE(data->isMasked(), hidden == Field::HIDDEN_MASKED);
    }

    // The steps build on each other, so their order matters: the stored value, then the edited
    // one, then a missing code, and finally a reset that must leave nothing behind.
    void valueStates()
    {
        StudyFixture fx;
        Field *f = fx.field(Field::TYPE_NUMBER, QStringLiteral("nn"));
        auto data = fx.data(EDC_TYPE_NUMBER, f);
        data->initDbValue(QStringLiteral("12"), QString());
        QCOMPARE(data->last_value, QStringLiteral("12"));
        data->initMemValue(QStringLiteral("13"));
        QCOMPARE(data->fieldValueToSave(), QStringLiteral("13"));
        // The edited value 13 is still there, but a missing code takes precedence over it when
        // saving.
        data->missing_value = QStringLiteral("NA");
        QVERIFY(data->isMissingValue());
        QCOMPARE(data->fieldValueToSave(), QStringLiteral("NA"));
        data->updateLastValue();
        QCOMPARE(data->last_value, QStringLiteral("NA"));
        QCOMPARE(data->last_missing, QStringLiteral("NA"));
        data->reset();
        QVERIFY(!data->record);
        QVERIFY(data->last_value.isEmpty() && data->mem_value.isEmpty() && !data->isMissingValue());
        // Passing a value in brings it into the format, 5 to 05 for nn. This also shows that the
        // field's format survives the reset.
        QCOMPARE(data->fieldValueToSave(QStringLiteral("5")), QStringLiteral("05"));

        // The spy has to exist before the slot is called, as it records only signals emitted after
        // it was connected.
        QSignalSpy changed(data.get(), &FieldData::FieldDataChanged);
        data->slotFieldDataChanged();
        QCOMPARE(changed.count(), 1);
    }

    void columnFacts()
    {
        StudyFixture fx;
        QCOMPARE(fx.column(EDC_TYPE_STRING, fx.queries, 3)->fieldCount(), 22);
        QCOMPARE(fx.column(EDC_TYPE_STRING, fx.reasons, 3)->fieldCount(), 12);
        QCOMPARE(fx.column(EDC_TYPE_STRING, fx.plate, 3)->fieldCount(), 8);
        // A sequence-coded plate has one column more, 9 instead of 8. The flag stays set on the
        // fixture's plate for the rest of this test.
        fx.plate->sequenceCoded = true;
        QCOMPARE(fx.column(EDC_TYPE_STRING, fx.plate, 3)->fieldCount(), 9);
        // An object with no plate must still answer: no columns, and -1 for the size, which can't
        // be confused with a real length.
        FieldData orphan(EDC_TYPE_STRING, 3, false);
        QCOMPARE(orphan.fieldCount(), 0);
        QCOMPARE(orphan.maxMissingCodeSize(), -1);
        QCOMPARE(fx.column(EDC_TYPE_STRING, fx.plate, 3)->maxMissingCodeSize(), 2);

        auto numbers = fx.column(EDC_TYPE_NUMBER, fx.plate, 9);
        // Without a field the format decides. No format, one point, a sign or fixed digits still
        // make a number; a colon, a second point or a format without n does not.
        for (const char *f : { "", "nn.n", "Snn", "19nn" }) {
            numbers->format = QString::fromLatin1(f);
            QVERIFY2(numbers->isNumberType(), f);
        }
        for (const char *f : { "nn:nn", "n.n.n", "hh" }) {
            numbers->format = QString::fromLatin1(f);
            QVERIFY2(!numbers->isNumberType(), f);
        }

        // Position 5 is the visit, a key of the record. Being a key outweighs the constant flag,
        // so the same settings make a constant of the field at the default position but not of
        // this one.
        Field *visit = fx.field(Field::TYPE_NUMBER, QStringLiteral("nn"), 2, 5);
        visit->constant = true;
        visit->constantValue = QStringLiteral("3");
        QVERIFY(fx.data(EDC_TYPE_NUMBER, visit)->isKeyField());
        QVERIFY(!fx.data(EDC_TYPE_NUMBER, visit)->isConstant());
        Field *other = fx.field(Field::TYPE_NUMBER, QStringLiteral("nn"));
        other->constant = true;
        other->constantValue = QStringLiteral("3");
        QVERIFY(fx.data(EDC_TYPE_NUMBER, other)->isConstant());
        QVERIFY(!fx.data(EDC_TYPE_NUMBER, other)->isKeyField());
    }
};

// As with any Q_OBJECT class defined in a .cpp file, the moc output is included after the class,
// since it needs the complete definition.
OST_TEST(FieldDataTest)
#include "tst_fielddata.moc"
