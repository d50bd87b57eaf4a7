/*
 * Hands filled-in InputMaskSource records to planInputMask and checks the InputMaskPlan that comes
 * back, so no editor widget takes part. The table-driven pair lineMasks_data and lineMasks covers
 * fields that end up with a line mask. The other slots cover the cases where a validator, a tool
 * tip, a text template or nothing at all takes its place. Every slot builds its own source, so
 * they share no state and can run in any order.
 */
#include "OstTest.h"

#include "entry/InputMask.h"

#include <QRegularExpression>

// What a field's format makes of its editor's input mask.
class InputMaskPlanTest : public QObject
{
    Q_OBJECT
private slots:
    // The first five columns go into the source, the last four are expected in the plan. An empty
    // maskBlank means that setHasMask must be false, not that the blank is an empty character.
    void lineMasks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("storeLen");
        QTest::addColumn<int>("mapType");
        QTest::addColumn<int>("recordPos");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("typeAfter");
        QTest::addColumn<QString>("maskBlank");
        // In a Qt input mask the character after the semicolon is shown in unfilled places. These
        // rows expect the no-break space there, so a plain space would fail them.
        const QString B(QChar(0x00A0));
        const int num = EDC_TYPE_NUMBER, str = EDC_TYPE_STRING, date = EDC_TYPE_DATE, time = EDC_TYPE_TIME;
        QTest::newRow("nnn") << num << "nnn" << 3 << 0 << 10 << "999" << false << num << "";
        QTest::newRow("snn.nn") << num << "snn.nn" << 6 << 0 << 10 << "#99.99" << false << num << "";
        // The comma becomes X, a place for any character, so the editor can hold text that is no
        // number; the plan's type changes from number to string with it.
        QTest::newRow("nn,nnn") << num << "nn,nnn" << 6 << 0 << 10 << QString("99X999;" + B) << true << str << "n";
        // A bare 9 in a Qt mask asks for a digit, so the format's literal 9 has to come out
        // escaped: n, 9, n gives 9, \9, 9.
        QTest::newRow("n9n literal digit") << num << "n9n" << 3 << 0 << 10 << "9\\99" << true << num << "";
        QTest::newRow("hh:mm") << time << "hh:mm" << 5 << 0 << 10 << QString("99X99;" + B) << true << time << "n";
        // Position 5 makes this a key field, which gets one 9 per stored character when it has no
        // format. A field at position 10 gets a validator instead, see
        // numberWithoutFormatGetsValidator.
        QTest::newRow("key empty format") << num << "" << 5 << 0 << 5 << "99999" << false << num << "";
        // The dash is left out of the mask: the eight characters of nnn-nnnn give seven digit
        // places, the store length.
        QTest::newRow("patient id dash") << num << "nnn-nnnn" << 7 << 0 << 6 << "9999999" << false << num << "";
        // A and B are mask characters in Qt and must be escaped to stand for themselves.
        QTest::newRow("string AB^^") << str << "AB^^" << 4 << 0 << 10 << QString("\\A\\Bxx;" + B) << true << str << "";
        // Map type 1 puts > in front, which makes Qt turn the letters after it to upper case.
        QTest::newRow("string AB^^ upper")
            << str << "AB^^" << 4 << 1 << 10 << QString(">\\A\\Bxx;" + B) << true << str << "";
        QTest::newRow("string ^-^") << str << "^-^" << 3 << 0 << 10 << QString("xxx;" + B) << true << str << "^";
        QTest::newRow("string ID^ padded")
            << str << "ID^" << 6 << 0 << 10 << QString("I\\Dxxxx;" + B) << true << str << "";
        QTest::newRow("date yy/mm/dd") << date << "yy/mm/dd" << 8 << 0 << 10 << "99/99/99" << false << date << "";
        QTest::newRow("date month name") << date << "dd-mmm-yyyy" << 11 << 0 << 10 << "99-NNN-9999" << false << date
                                         << "";
        QTest::newRow("date upper") << date << "mm/dd/yy" << 8 << 1 << 10 << ">99/99/99" << false << date << "";
    }
    void lineMasks()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(int, storeLen);
        QFETCH(int, mapType);
        QFETCH(int, recordPos);
        InputMaskSource src;
        src.type = EDC_FieldType(type);
        src.format = format;
        src.storeLen = storeLen;
        src.displayLen = storeLen;
        src.mapType = mapType;
        src.recordPos = recordPos;
        // Positions 4 to 6 count as key fields here, so a row chooses the key field path through
        // its recordPos alone.
        src.keyField = recordPos >= 4 && recordPos <= 6;
        const InputMaskPlan plan = planInputMask(src);
        QVERIFY(plan.lineEditor);
        QTEST(plan.mask, "mask");
        QTEST(plan.maskRestore, "restore");
        QTEST(int(plan.type), "typeAfter");
        QFETCH(QString, maskBlank);
        QCOMPARE(plan.setHasMask, !maskBlank.isEmpty());
        if (!maskBlank.isEmpty())
            QCOMPARE(QString(plan.maskBlank), maskBlank);
        QVERIFY(plan.centre);
        QVERIFY(!plan.validator);
    }

    void timeFormatIsRewritten()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_TIME;
        src.format = QStringLiteral("hh:mm");
        // The plan carries a format of its own in which the letters of a time have become digit
        // places.
        QCOMPARE(planInputMask(src).format, QStringLiteral("nn:nn"));
    }

    void numberWithoutFormatGetsValidator()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_NUMBER;
        src.storeLen = 5;
        src.recordPos = 10;
        const InputMaskPlan plan = planInputMask(src);
        QVERIFY(plan.validator);
        QVERIFY(plan.mask.isEmpty());
        // Without a mask to bound the input, the store length becomes the editor's limit.
        QCOMPARE(plan.maxLength, 5);
        QVERIFY(!plan.centre);
        // Anchoring makes the pattern cover the whole text. Unanchored, 1.2.3 could match on its
        // 1.2 alone.
        const QRegularExpression re(QRegularExpression::anchoredPattern(numberValidatorPattern()));
        QVERIFY(re.match(QStringLiteral("-12.5")).hasMatch());
        QVERIFY(re.match(QStringLiteral("+3")).hasMatch());
        QVERIFY(!re.match(QStringLiteral("1.2.3")).hasMatch());
        // The bar never passes, not even in the sign position.
        QVERIFY(!re.match(QStringLiteral("|5")).hasMatch());
    }

    void fixedVisitGetsToolTipNoMask()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_NUMBER;
        src.format = QStringLiteral("nn");
        src.storeLen = 2;
        src.recordPos = 5;
        src.keyField = true;
        src.fixVisit = true;
        src.fixVisitNumber = 7;
        const InputMaskPlan plan = planInputMask(src);
        // The field has a usable format, yet a fixed visit gets no mask from it; the tool tip
        // names the one allowed number.
        QVERIFY(plan.mask.isEmpty());
        QCOMPARE(plan.toolTip, QStringLiteral("Value must be 7"));
    }

    void new501DateIgnoresDefinition()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_DATE;
        src.format = QStringLiteral("dd/mm/yyyy");
        src.recordPos = 8;
        src.new501Date = true;
        // The flag wins over the format: six digit places without separators, although dd/mm/yyyy
        // has ten characters.
        QCOMPARE(planInputMask(src).mask, QStringLiteral("999999"));
    }

    void textFields()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_TEXT;
        src.hasLineEditor = false;
        src.hasTextEditor = true;
        src.storeLen = 12;
        // Seven literal characters and four carets make 11, one short of the store length of 12,
        // so the expected template has a fifth caret. The text before the first caret becomes the
        // blank text.
        src.format = QStringLiteral("Visit: ^^^^");
        InputMaskPlan plan = planInputMask(src);
        QVERIFY(plan.textEditor);
        QCOMPARE(plan.maxLength, 12);
        QVERIFY(plan.setBlankText);
        QCOMPARE(plan.blankText, QStringLiteral("Visit: "));
        QCOMPARE(plan.textTemplate, QStringLiteral("Visit: ^^^^^"));
        QVERIFY(plan.mask.isEmpty());

        // With literals after the carets there is no leading text to keep, so neither blank text
        // nor template is set; the length limit stays.
        src.format = QStringLiteral("^^abc");
        plan = planInputMask(src);
        QCOMPARE(plan.maxLength, 12);
        QVERIFY(!plan.setBlankText);
        QVERIFY(plan.textTemplate.isEmpty());

        // A store length of 0 leaves nothing to type, and the plan then has no text editor even
        // though the source has one.
        src.storeLen = 0;
        QVERIFY(!planInputMask(src).textEditor);
    }

    void otherTypesGetNothing()
    {
        InputMaskSource src;
        src.type = EDC_TYPE_VAS;
        // The format would give a number field a mask; for this type it must have no effect.
        src.format = QStringLiteral("nnn");
        const InputMaskPlan plan = planInputMask(src);
        QVERIFY(!plan.lineEditor);
        QVERIFY(!plan.textEditor);
    }
};

OST_TEST(InputMaskPlanTest)
#include "tst_inputmask.moc"
